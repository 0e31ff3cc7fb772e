/*
 * Tests the tile atlas loader against the shipped sheet and against sheets it must refuse. Every
 * test of the AtlasFiles fixture empties the PhysicsFS search path, mounts one directory alone,
 * switches Allegro to the PhysicsFS file interface and calls load_tile_atlas, and TearDown undoes
 * all of it in reverse. The cut tables check where each sprite sits on the sheet, the bad-sheet
 * and format tables check that a refusal leaves every pointer null and names the cause, and the
 * last part checks which cells of the shipped art carry pixels and how.
 */
#include "game/atlas.h"
#include "search_path.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_physfs.h>
#include <physfs.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Gathers the sheet and every cut: words, exit, a floor per level, each scenery kind per level,
// the player sprites and the particles. all_null and the sharing test both walk this one list.
std::vector<ALLEGRO_BITMAP*> every_pointer(const TileAtlas& a) {
    std::vector<ALLEGRO_BITMAP*> all = {a.sheet, a.word_first, a.word_middle, a.word_last,
                                        a.exit_button};
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        all.push_back(a.floor[level]);
        for (int kind = 0; kind < SCENERY_KINDS; ++kind)
            all.push_back(a.scenery[kind][level]);
    }
    for (ALLEGRO_BITMAP* b : a.player_sprite)
        all.push_back(b);
    for (ALLEGRO_BITMAP* b : a.particle)
        all.push_back(b);
    return all;
}

// True only when no pointer of every_pointer is set, so a partly loaded or partly freed atlas
// fails.
bool all_null(const TileAtlas& a) {
    for (ALLEGRO_BITMAP* b : every_pointer(a))
        if (b)
            return false;
    return true;
}

// Reads the whole file as raw bytes; a missing file gives an empty string, since the stream then
// yields nothing.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const char* last_physfs_error() {
    return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

// Loads "tiles.png" through PhysicsFS from one directory alone, as the game
// does from its data directory. Whatever search path another test set up is
// put back afterwards, together with the standard file interface.
class AtlasFiles : public ::testing::Test {
  protected:
    // Memory bitmaps let the atlas load with no display. PhysicsFS is started once for the process
    // and kept, since other tests in it may use it too.
    void SetUp() override {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_image_addon());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        if (!PHYSFS_isInit()) {
            ASSERT_NE(PHYSFS_init(nullptr), 0) << last_physfs_error();
        }
        // Symbolic links must be followed for LinkedSheetLoads and for the link to /dev/zero,
        // which must then be refused as a device rather than not found.
        PHYSFS_permitSymbolicLinks(1); // as the game's start-up does
        saved = set_search_path_aside();
        // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array, not a
        // literal.
        char name[] = "/tmp/plumrae_atlas_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        scratch = name;
    }

    void TearDown() override {
        // The atlas is freed first, while the file interfaces it was loaded through are still set;
        // destroying an atlas already freed by a test is expected to do nothing.
        destroy_tile_atlas(atlas);
        al_set_standard_file_interface();
        al_set_standard_fs_interface();
        // Scratch is unmounted before the saved path returns, so no later test finds it; mounted
        // stays empty if load_from was never called.
        if (!mounted.empty())
            PHYSFS_unmount(mounted.c_str());
        restore_search_path(saved);
        std::filesystem::remove_all(scratch);
        al_set_new_bitmap_flags(0);
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions work only in functions
    // returning void; a failed mount still goes on to the load, which then reports its own error.
    bool load_from(const std::string& dir) {
        mounted = dir;
        // Appending is enough here: the search path was emptied in SetUp, so this directory is the
        // only one.
        EXPECT_NE(PHYSFS_mount(dir.c_str(), nullptr, 1), 0) << last_physfs_error();
        al_set_physfs_file_interface();
        return load_tile_atlas(atlas, &error);
    }

    SavedSearchPath saved;
    std::string scratch;
    std::string mounted;
    TileAtlas atlas{};
    std::string error;
};

// --- every cut at its cell ---------------------------------------------------

struct CutCase {
    const char* name;
    // A captureless lambda from INDEXED, converted to a plain function pointer so the table can be
    // a constant array.
    ALLEGRO_BITMAP* (*pick)(const TileAtlas&);
    int x, y;
};

// Lets gtest print a case by its name rather than by its bytes when a test fails.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

// Pastes expr after "a." so a case can index the atlas arrays, as in floor[2] or scenery[4][3].
#define INDEXED(name, expr, x, y)                                                                  \
    {                                                                                              \
        name, [](const TileAtlas& a) { return a.expr; }, x, y                                      \
    }

// clang-format off
const CutCase CUT_CASES[] = {
    // name                   sprite                              x    y
    INDEXED("floor_spring",   floor[0],                           0,   0),
    INDEXED("floor_summer",   floor[1],                           0,   16),
    INDEXED("floor_autumn",   floor[2],                           0,   32),
    INDEXED("floor_winter",   floor[3],                           0,   48),
    // the scenery columns run codes 1, 4, 3, 2, 5 from left to right
    INDEXED("code1_level0",   scenery[0][0],                      16,  0),
    INDEXED("code2_level0",   scenery[1][0],                      64,  0),
    INDEXED("code3_level0",   scenery[2][0],                      48,  0),
    INDEXED("code4_level0",   scenery[3][0],                      32,  0),
    INDEXED("code5_level0",   scenery[4][0],                      80,  0),
    INDEXED("code1_level1",   scenery[0][1],                      16,  16),
    INDEXED("code2_level1",   scenery[1][1],                      64,  16),
    INDEXED("code3_level2",   scenery[2][2],                      48,  32),
    INDEXED("code4_level2",   scenery[3][2],                      32,  32),
    INDEXED("code5_level2",   scenery[4][2],                      80,  32),
    INDEXED("code1_level3",   scenery[0][3],                      16,  48),
    INDEXED("code2_level3",   scenery[1][3],                      64,  48),
    INDEXED("code3_level3",   scenery[2][3],                      48,  48),
    INDEXED("code4_level3",   scenery[3][3],                      32,  48),
    INDEXED("code5_level3",   scenery[4][3],                      80,  48),
    INDEXED("word_first",     word_first,                         16,  112),
    INDEXED("word_middle",    word_middle,                        32,  112),
    INDEXED("word_last",      word_last,                          48,  112),
    INDEXED("exit_button",    exit_button,                        112, 112),
    INDEXED("player_up",      player_sprite[0],                   0,   80),
    INDEXED("player_left",    player_sprite[3],                   0,   80),
    INDEXED("particle_0",     particle[0],                        0,   64),
    INDEXED("particle_1",     particle[1],                        16,  64),
    INDEXED("particle_2",     particle[2],                        32,  64),
    INDEXED("particle_3",     particle[3],                        48,  64),
    INDEXED("particle_4",     particle[4],                        0,   64),
    INDEXED("particle_7",     particle[7],                        48,  64),
};
// clang-format on

class AtlasCuts : public AtlasFiles, public ::testing::WithParamInterface<CutCase> {};

// Each cut must be a sub-bitmap of the sheet at the table's offset, one SPRITE_SIZE square in
// size.
TEST_P(AtlasCuts, CutShowsItsCellOfTheSheet) {
    const CutCase& c = GetParam();
    ASSERT_TRUE(load_from(PLUMRAE_DATA_DIR)) << error;
    ALLEGRO_BITMAP* cut = c.pick(atlas);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(al_get_parent_bitmap(cut), atlas.sheet);
    EXPECT_EQ(al_get_bitmap_x(cut), c.x);
    EXPECT_EQ(al_get_bitmap_y(cut), c.y);
    EXPECT_EQ(al_get_bitmap_width(cut), SPRITE_SIZE);
    EXPECT_EQ(al_get_bitmap_height(cut), SPRITE_SIZE);
}

INSTANTIATE_TEST_SUITE_P(Cuts, AtlasCuts, ::testing::ValuesIn(CUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A cut's cell as its offset on the parent sheet, so two cuts compare equal when they show the
// same cell.
std::pair<int, int> cell_of(ALLEGRO_BITMAP* cut) {
    return {al_get_bitmap_x(cut), al_get_bitmap_y(cut)};
}

// The sheet must be at least ATLAS_MIN_SIZE wide, and every other pointer must be set and share it
// as parent.
TEST_F(AtlasFiles, EveryCutIsMadeAndSharesTheSheet) {
    ASSERT_TRUE(load_from(PLUMRAE_DATA_DIR)) << error;
    EXPECT_GE(al_get_bitmap_width(atlas.sheet), ATLAS_MIN_SIZE);
    for (ALLEGRO_BITMAP* b : every_pointer(atlas)) {
        ASSERT_NE(b, nullptr);
        if (b != atlas.sheet) {
            EXPECT_EQ(al_get_parent_bitmap(b), atlas.sheet);
        }
    }
}

// Directions 1 to 3 must cut the same cell as direction 0, which the cut table puts at (0, 80).
TEST_F(AtlasFiles, PlayerLooksTheSameInEveryDirection) {
    ASSERT_TRUE(load_from(PLUMRAE_DATA_DIR)) << error;
    for (int d = 1; d < 4; ++d)
        EXPECT_EQ(cell_of(atlas.player_sprite[d]), cell_of(atlas.player_sprite[0])) << d;
}

// Particles k and k + 4 show one image while neighbouring images differ, e.g. particle 3 matches
// particle 7 at (48, 64) and differs from particle 0 at (0, 64).
TEST_F(AtlasFiles, ParticlesFourApartShareAnImage) {
    ASSERT_TRUE(load_from(PLUMRAE_DATA_DIR)) << error;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(cell_of(atlas.particle[k]), cell_of(atlas.particle[k + 4])) << k;
        EXPECT_NE(cell_of(atlas.particle[k]), cell_of(atlas.particle[(k + 1) % 4])) << k;
    }
}

// Destroy must null every pointer it frees; the second call then meets only nulls, as TearDown's
// will after it.
TEST_F(AtlasFiles, DestroyLeavesTheAtlasAllNull) {
    ASSERT_TRUE(load_from(PLUMRAE_DATA_DIR)) << error;
    destroy_tile_atlas(atlas);
    EXPECT_TRUE(all_null(atlas));
    destroy_tile_atlas(atlas); // a second release is harmless
}

// An atlas that was never loaded must survive destroy without any library being started.
TEST(AtlasRelease, SafeOnAnAllNullAtlas) {
    TileAtlas atlas{};
    destroy_tile_atlas(atlas);
    EXPECT_TRUE(all_null(atlas));
}

// --- a sheet the game cannot use ---------------------------------------------

enum class Content { Nothing, Empty, Truncated, Text, Image, Directory, Fifo, DeviceLink };

// says is a fragment that must appear in the error, next to the file name.
struct BadSheetCase {
    const char* name;
    Content content;
    int width, height; // for Content::Image
    const char* says;  // part of the error
};

void PrintTo(const BadSheetCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const BadSheetCase BAD_SHEET_CASES[] = {
    // name            content              w    h    error mentions
    {"missing",        Content::Nothing,    0,   0,   "not found"},
    {"zero_bytes",     Content::Empty,      0,   0,   "empty"},
    {"truncated",      Content::Truncated,  0,   0,   "cut short"},
    {"not_an_image",   Content::Text,       0,   0,   "not a PNG image"},
    {"image_64x64",    Content::Image,      64,  64,  "64 x 64"},
    {"one_row_short",  Content::Image,      128, 127, "smaller than the 128 x 128"},
    {"wide_but_short", Content::Image,      256, 64,  "256 x 64"},
    {"a_directory",    Content::Directory,  0,   0,   "a directory, not a file"},
    {"a_named_pipe",   Content::Fifo,       0,   0,   "a named pipe (FIFO), not a file"},
    {"link_to_zeros",  Content::DeviceLink, 0,   0,   "a device, not a file"},
};
// clang-format on

class AtlasBadSheet : public AtlasFiles, public ::testing::WithParamInterface<BadSheetCase> {
  protected:
    // Written with the standard file interface, before PhysicsFS takes over.
    void write_sheet(const BadSheetCase& c) {
        // The shipped bytes are read for every case; only Truncated uses them.
        std::string path = scratch + "/tiles.png";
        std::string shipped = read_bytes(std::string(PLUMRAE_DATA_DIR) + "/tiles.png");
        switch (c.content) {
        case Content::Nothing:
            break;
        case Content::Empty:
            write_bytes(path, "");
            break;
        // Half the shipped file keeps a start that reads as PNG but ends before the image does;
        // the size check keeps that half from being trivially small.
        case Content::Truncated:
            ASSERT_GT(shipped.size(), 200u);
            write_bytes(path, shipped.substr(0, shipped.size() / 2));
            break;
        case Content::Text:
            write_bytes(path, "a sprite sheet was promised here\n");
            break;
        // Saved under the .png name, so the image add-on writes a real PNG of the wrong size: 64 x
        // 64 is small both ways, 128 x 127 is short by one row, 256 x 64 is wide enough but short.
        case Content::Image: {
            ALLEGRO_BITMAP* small = al_create_bitmap(c.width, c.height);
            ASSERT_NE(small, nullptr);
            ASSERT_TRUE(al_save_bitmap(path.c_str(), small));
            al_destroy_bitmap(small);
            break;
        }
        case Content::Directory:
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
            break;
        // A FIFO with no writer, which an ordinary open for reading would wait on; the loader must
        // refuse it by kind.
        case Content::Fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            break;
        // A link to a device that never ends; with links permitted it is followed and must be
        // refused as a device.
        case Content::DeviceLink:
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
            break;
        }
    }
};

// Each bad sheet must fail, leave no pointer set, and name both tiles.png and the cause.
TEST_P(AtlasBadSheet, FailsWithAReasonAndAnAllNullAtlas) {
    const BadSheetCase& c = GetParam();
    write_sheet(c);
    EXPECT_FALSE(load_from(scratch));
    EXPECT_TRUE(all_null(atlas));
    EXPECT_NE(error.find("tiles.png"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(BadSheets, AtlasBadSheet, ::testing::ValuesIn(BAD_SHEET_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the sheet in another format, and the sheet's own pixels -----------------

// The shipped sheet, written out in the given format by the image add-on.
std::string sheet_as(const char* type) {
    // The interface in use is saved and put back, so a caller that had switched to PhysicsFS keeps
    // it.
    ALLEGRO_FILE_INTERFACE const* old = al_get_new_file_interface();
    al_set_standard_file_interface();
    ALLEGRO_BITMAP* sheet = al_load_bitmap(PLUMRAE_DATA_DIR "/tiles.png");
    char name[] = "/tmp/plumrae_sheet_XXXXXX";
    // mkstemp only reserves a unique name; the image is written to that name plus the extension,
    // which picks the format al_save_bitmap writes, and both files are removed afterwards.
    int fd = mkstemp(name);
    std::string path = std::string(name) + type;
    std::string bytes;
    // Any failure leaves bytes empty, which the size check of IsRefusedAndNamed reports.
    if (sheet && fd >= 0 && al_save_bitmap(path.c_str(), sheet))
        bytes = read_bytes(path);
    al_destroy_bitmap(sheet);
    if (fd >= 0) {
        close(fd);
        std::remove(name);
    }
    std::remove(path.c_str());
    al_set_new_file_interface(old);
    return bytes;
}

// Writes v big-endian, as PNG stores lengths and CRCs: v = 10 gives the bytes 00 00 00 0A.
void put_be32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = char(v >> (24 - 8 * i) & 0xFF);
}

// The sheet with a chunk put in right after IHDR (which ends at byte 33).
std::string with_chunk_after_header(std::string b, const char* type, const std::string& data,
                                    bool good_crc) {
    // A chunk is length, four-byte type, data and CRC; the length and CRC slots start as zeros and
    // are filled in below.
    std::string chunk = std::string(4, '\0') + type + data + std::string(4, '\0');
    put_be32(chunk, 0, uint32_t(data.size()));
    uint32_t crc = 0xFFFFFFFFu;
    // The bitwise CRC-32 that PNG uses, taken over the type and the data only, which run from byte
    // 4 to byte 8 + size.
    for (size_t i = 4; i < 8 + data.size(); ++i) {
        crc ^= uint8_t(chunk[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // Flipping the lowest bit gives a CRC that is wrong by one bit when good_crc is false.
    put_be32(chunk, 8 + data.size(), good_crc ? ~crc : ~crc ^ 1u);
    return b.insert(33, chunk);
}

struct FormatCase {
    const char* type; // as the image add-on saves it
    const char* kind; // as the message names it; nullptr: it has no signature to name it by
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.type;
}

// clang-format off
const FormatCase OTHER_FORMATS[] = {
    // type    named as
    {".jpg",   "a JPEG image"},
    {".bmp",   "a BMP image"},
    {".pcx",   nullptr},
    {".tga",   nullptr},
    {".webp",  "a WebP image"},
};
// clang-format on

class AtlasOtherFormat : public AtlasFiles, public ::testing::WithParamInterface<FormatCase> {};

// Each as an image program writes it, whole and valid: refused by its kind.
TEST_P(AtlasOtherFormat, IsRefusedAndNamed) {
    // The format is set by the saved file's extension, yet the bytes are written as tiles.png, so
    // only the content can show what it is.
    const std::string bytes = sheet_as(GetParam().type);
    ASSERT_GT(bytes.size(), 100u) << "the add-on wrote no " << GetParam().type;
    write_bytes(scratch + "/tiles.png", bytes);
    EXPECT_FALSE(load_from(scratch));
    EXPECT_TRUE(all_null(atlas));
    // Formats with no kind fall back to the generic wording.
    const std::string named = GetParam().kind ? GetParam().kind : "not a PNG image";
    EXPECT_NE(error.find("tiles.png: the file is " + named + "; the game reads PNG only"),
              std::string::npos)
        << error;
}

// Skips the dot, since gtest test names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, AtlasOtherFormat, ::testing::ValuesIn(OTHER_FORMATS),
                         [](const auto& info) { return std::string(info.param.type + 1); });

// The sheet the game decodes holds the very colours the image add-on reads
// from the file, alpha not multiplied in.
TEST_F(AtlasFiles, SheetHoldsTheFilesOwnColours) {
    // After loading through PhysicsFS, the reference is read straight from disk with the standard
    // interface.
    ASSERT_TRUE(load_from(PLUMRAE_DATA_DIR)) << error;
    al_set_standard_file_interface();
    ALLEGRO_BITMAP* reference =
        al_load_bitmap_flags(PLUMRAE_DATA_DIR "/tiles.png", ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    ASSERT_NE(reference, nullptr);
    const int w = al_get_bitmap_width(reference), h = al_get_bitmap_height(reference);
    ASSERT_EQ(al_get_bitmap_width(atlas.sheet), w);
    ASSERT_EQ(al_get_bitmap_height(atlas.sheet), h);
    int differ = 0, translucent = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char a[4], b[4];
            al_unmap_rgba(al_get_pixel(atlas.sheet, x, y), &a[0], &a[1], &a[2], &a[3]);
            al_unmap_rgba(al_get_pixel(reference, x, y), &b[0], &b[1], &b[2], &b[3]);
            // A pixel counts as differing if any of its four channels does.
            differ += std::memcmp(a, b, 4) != 0;
            translucent += a[3] > 0 && a[3] < 255;
        }
    al_destroy_bitmap(reference);
    EXPECT_EQ(differ, 0);
    // Without translucent pixels, premultiplied and plain alpha would give the same colours and
    // the comparison would prove nothing.
    EXPECT_GT(translucent, 0) << "the sheet has soft edges whose colour must stay as drawn";
}

// A tEXt chunk with a wrong CRC is optional, so the sheet must still load. The string is built
// with length 10 so that its NUL separator is kept.
TEST_F(AtlasFiles, PngWithABadOptionalChunkLoads) {
    const std::string shipped = read_bytes(std::string(PLUMRAE_DATA_DIR) + "/tiles.png");
    write_bytes(scratch + "/tiles.png",
                with_chunk_after_header(shipped, "tEXt", std::string("Comment\0hi", 10), false));
    EXPECT_TRUE(load_from(scratch)) << error;
}

// A player's own sheet, linked into the data directory, is followed.
TEST_F(AtlasFiles, LinkedSheetLoads) {
    ASSERT_EQ(symlink(PLUMRAE_DATA_DIR "/tiles.png", (scratch + "/tiles.png").c_str()), 0);
    EXPECT_TRUE(load_from(scratch)) << error;
}

// --- what a refusal says --------------------------------------------------------

struct FaultWords {
    // check holds the reader's answer in the order its type takes it: the fault, width and height,
    // a named kind, a chunk type and a byte count.
    const char* name;
    PngCheck check;
    const char* words;
};

void PrintTo(const FaultWords& c, std::ostream* os) {
    *os << c.name;
}

// Every answer of the reader in the words the box shows, with the caps and
// sizes in them, as the bad-data tables and the reliability notes quote them.
const FaultWords FAULT_WORDS[] = {
    {"empty", {PngFault::Empty, 0, 0, nullptr, "", 0}, "the file is empty"},
    {"named_kind",
     {PngFault::NotPng, 0, 0, "a JPEG image", "", 0},
     "the file is a JPEG image; the game reads PNG only (save the sheet as PNG)"},
    {"unnamed_kind",
     {PngFault::NotPng, 0, 0, nullptr, "", 0},
     "the file is not a PNG image; the game reads PNG only"},
    {"oversized",
     {PngFault::Oversized, 16384, 16384, nullptr, "", 0},
     "the image is 16384 x 16384 pixels, larger than the 1024 x 1024 the game reads"},
    {"cut_short",
     {PngFault::CutShort, 128, 128, nullptr, "", 0},
     "the image is cut short: the file ends before the image does"},
    {"damaged",
     {PngFault::Damaged, 128, 128, nullptr, "", 0},
     "the image is damaged and cannot be decoded"},
    {"too_many_bytes",
     {PngFault::TooManyBytes, 128, 128, nullptr, "", 0},
     "the image does not end within 32 MB, more than a sheet of 1024 x 1024 pixels can need"},
    {"too_many_chunks",
     {PngFault::TooManyChunks, 128, 128, nullptr, "", 0},
     "the image is cut into more than 16384 chunks, far more than any painting program writes"},
    {"too_many_optional",
     {PngFault::TooManyOptional, 128, 128, nullptr, "", 0},
     "the image carries more than 512 optional chunks (text, metadata), far more than any "
     "painting program writes"},
    {"optional_too_large",
     {PngFault::OptionalTooLarge, 128, 128, nullptr, "zTXt", 0},
     "the image carries a \"zTXt\" chunk of more than 4 MB, far more than any painting program "
     "writes"},
    {"pixel_data_in_megabytes",
     {PngFault::PixelDataTooLarge, 128, 128, nullptr, "", 31378753},
     "the image's pixel data runs to 30 MB, far more than a 128 x 128 image can need"},
    {"pixel_data_in_kilobytes",
     {PngFault::PixelDataTooLarge, 17, 16, nullptr, "", 1605},
     "the image's pixel data runs to 2 KB, far more than a 17 x 16 image can need"},
    {"pixel_data_in_bytes",
     {PngFault::PixelDataTooLarge, 4, 4, nullptr, "", 1023},
     "the image's pixel data runs to 1023 bytes, far more than a 4 x 4 image can need"},
    {"pixel_data_past_the_end",
     {PngFault::PixelDataPastEnd, 128, 128, nullptr, "", 66708},
     "the image's pixel data goes on past its last row, more than a 128 x 128 image can need"},
};

// Plain TestWithParam, with no fixture: png_fault_text needs no library, file or search path.
class AtlasFaultWords : public ::testing::TestWithParam<FaultWords> {};

TEST_P(AtlasFaultWords, SayWhatIsWrong) {
    // The byte count is shown in the largest unit it reaches, rounded: 31378753 bytes is about
    // 29.9 MB and reads 30 MB, 1605 bytes is about 1.6 KB and reads 2 KB, and 1023 bytes stays in
    // bytes.
    EXPECT_EQ(png_fault_text(GetParam().check), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Faults, AtlasFaultWords, ::testing::ValuesIn(FAULT_WORDS),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the shipped art -----------------------------------------------------------

enum class Fill { Opaque, Sprite, Soft, Clear };

struct CellArt {
    int x, y;
    Fill fill;
};

// Which cells of the shipped sheet are drawn, and how. Floors cover the whole
// cell; sprites drawn over a floor need a clear background round them; the
// falling petals are small and partly see-through.
std::vector<CellArt> designed_cells() {
    // Every cell starts as Clear, so a cell left unmarked must be fully transparent.
    std::vector<CellArt> cells;
    for (int y = 0; y < ATLAS_MIN_SIZE; y += SPRITE_SIZE)
        for (int x = 0; x < ATLAS_MIN_SIZE; x += SPRITE_SIZE)
            cells.push_back({x, y, Fill::Clear});
    // Counts 16-pixel cells eight to a row: (32, 112) is cell 7 * 8 + 2 = 58.
    auto mark = [&](int x, int y, Fill fill) { cells[(y / 16) * 8 + x / 16].fill = fill; };
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        // Each level's row gets an opaque floor in column 0 and scenery sprites in columns 16 to
        // 80.
        mark(0, 16 * level, Fill::Opaque);
        for (int x = 16; x <= 80; x += 16)
            mark(x, 16 * level, Fill::Sprite);
    }
    // The four particle images in row 64 are soft; the player is at (0, 80), the words at row 112
    // and the exit at (112, 112).
    for (int x = 0; x <= 48; x += 16)
        mark(x, 64, Fill::Soft);
    mark(0, 80, Fill::Sprite);
    for (int x = 16; x <= 48; x += 16)
        mark(x, 112, Fill::Sprite);
    mark(112, 112, Fill::Sprite);
    return cells;
}

TEST_F(AtlasFiles, ShippedSheetDrawsExactlyTheDesignedCells) {
    ASSERT_TRUE(load_from(PLUMRAE_DATA_DIR)) << error;
    ASSERT_EQ(al_get_bitmap_width(atlas.sheet), ATLAS_MIN_SIZE);
    ASSERT_EQ(al_get_bitmap_height(atlas.sheet), ATLAS_MIN_SIZE);
    for (const CellArt& cell : designed_cells()) {
        // opaque counts alpha 255, clear counts alpha 0, and drawn counts any alpha above 0, so a
        // soft pixel is drawn but neither opaque nor clear.
        int opaque = 0, clear = 0, drawn = 0;
        for (int y = 0; y < SPRITE_SIZE; ++y)
            for (int x = 0; x < SPRITE_SIZE; ++x) {
                unsigned char r, g, b, a;
                al_unmap_rgba(al_get_pixel(atlas.sheet, cell.x + x, cell.y + y), &r, &g, &b, &a);
                opaque += a == 255;
                clear += a == 0;
                drawn += a != 0;
            }
        std::string where = std::to_string(cell.x) + ", " + std::to_string(cell.y);
        // A floor must cover all 256 pixels; a sprite needs more than 20 opaque pixels and some
        // clear border; a petal needs more than 12 drawn pixels and some clear; an unused cell
        // allows no pixel at all.
        switch (cell.fill) {
        case Fill::Opaque:
            EXPECT_EQ(opaque, SPRITE_SIZE * SPRITE_SIZE) << where;
            break;
        case Fill::Sprite:
            EXPECT_GT(opaque, 20) << where;
            EXPECT_GT(clear, 0) << where;
            break;
        case Fill::Soft:
            EXPECT_GT(drawn, 12) << where;
            EXPECT_GT(clear, 0) << where;
            break;
        case Fill::Clear:
            EXPECT_EQ(clear, SPRITE_SIZE * SPRITE_SIZE) << where;
            break;
        }
    }
}

} // namespace
