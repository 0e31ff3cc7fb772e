#include "game/atlas.h"
#include "game/image_check.h"
#include "search_path.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_physfs.h>
#include <physfs.h>

#include <gtest/gtest.h>

#include <cstdio>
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

bool all_null(const TileAtlas& a) {
    for (ALLEGRO_BITMAP* b : every_pointer(a))
        if (b)
            return false;
    return true;
}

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
    void SetUp() override {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_image_addon());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        if (!PHYSFS_isInit()) {
            ASSERT_NE(PHYSFS_init(nullptr), 0) << last_physfs_error();
        }
        PHYSFS_permitSymbolicLinks(1); // as the game's start-up does
        saved = set_search_path_aside();
        char name[] = "/tmp/plumrae_atlas_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        scratch = name;
    }

    void TearDown() override {
        destroy_tile_atlas(atlas);
        al_set_standard_file_interface();
        al_set_standard_fs_interface();
        if (!mounted.empty())
            PHYSFS_unmount(mounted.c_str());
        restore_search_path(saved);
        std::filesystem::remove_all(scratch);
        al_set_new_bitmap_flags(0);
    }

    bool load_from(const std::string& dir) {
        mounted = dir;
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
    ALLEGRO_BITMAP* (*pick)(const TileAtlas&);
    int x, y;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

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

std::pair<int, int> cell_of(ALLEGRO_BITMAP* cut) {
    return {al_get_bitmap_x(cut), al_get_bitmap_y(cut)};
}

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

TEST_F(AtlasFiles, PlayerLooksTheSameInEveryDirection) {
    ASSERT_TRUE(load_from(PLUMRAE_DATA_DIR)) << error;
    for (int d = 1; d < 4; ++d)
        EXPECT_EQ(cell_of(atlas.player_sprite[d]), cell_of(atlas.player_sprite[0])) << d;
}

TEST_F(AtlasFiles, ParticlesFourApartShareAnImage) {
    ASSERT_TRUE(load_from(PLUMRAE_DATA_DIR)) << error;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(cell_of(atlas.particle[k]), cell_of(atlas.particle[k + 4])) << k;
        EXPECT_NE(cell_of(atlas.particle[k]), cell_of(atlas.particle[(k + 1) % 4])) << k;
    }
}

TEST_F(AtlasFiles, DestroyLeavesTheAtlasAllNull) {
    ASSERT_TRUE(load_from(PLUMRAE_DATA_DIR)) << error;
    destroy_tile_atlas(atlas);
    EXPECT_TRUE(all_null(atlas));
    destroy_tile_atlas(atlas); // a second release is harmless
}

TEST(AtlasRelease, SafeOnAnAllNullAtlas) {
    TileAtlas atlas{};
    destroy_tile_atlas(atlas);
    EXPECT_TRUE(all_null(atlas));
}

// --- a sheet the game cannot use ---------------------------------------------

enum class Content { Nothing, Empty, Truncated, Text, Image, Directory, Fifo, DeviceLink };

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
    {"not_an_image",   Content::Text,       0,   0,   "not an image"},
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
        std::string path = scratch + "/tiles.png";
        std::string shipped = read_bytes(std::string(PLUMRAE_DATA_DIR) + "/tiles.png");
        switch (c.content) {
        case Content::Nothing:
            break;
        case Content::Empty:
            write_bytes(path, "");
            break;
        case Content::Truncated:
            ASSERT_GT(shipped.size(), 200u);
            write_bytes(path, shipped.substr(0, shipped.size() / 2));
            break;
        case Content::Text:
            write_bytes(path, "a sprite sheet was promised here\n");
            break;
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
        case Content::Fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            break;
        case Content::DeviceLink:
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
            break;
        }
    }
};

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

// --- an image checked against its header before it is decoded ---------------

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t be32_at(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

void put_le16(std::string& b, size_t at, uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8 & 0xFF);
}

void put_le32(std::string& b, size_t at, uint32_t v) {
    put_le16(b, at, v & 0xFFFF);
    put_le16(b, at + 2, v >> 16);
}

void put_be16(std::string& b, size_t at, uint32_t v) {
    b[at] = char(v >> 8 & 0xFF);
    b[at + 1] = char(v & 0xFF);
}

void put_be32(std::string& b, size_t at, uint32_t v) {
    put_be16(b, at, v >> 16);
    put_be16(b, at + 2, v & 0xFFFF);
}

// A 128 x 128 block-compressed texture of the kind the add-on reads.
std::string dds_sheet(uint32_t width = 128, uint32_t height = 128) {
    std::string b(128, '\0');
    b.replace(0, 4, "DDS ");
    put_le32(b, 4, 124);
    put_le32(b, 8, 0x1007);
    put_le32(b, 12, height);
    put_le32(b, 16, width);
    put_le32(b, 76, 32);
    put_le32(b, 80, 4); // the four-character code below is in use
    b.replace(84, 4, "DXT1");
    put_le32(b, 108, 0x1000);
    return b + std::string(size_t((width + 3) / 4) * ((height + 3) / 4) * 8, '\x55');
}

// The shipped sheet, written out in the given format by the image add-on.
std::string sheet_as(const char* type) {
    if (std::string(type) == ".dds")
        return dds_sheet();
    ALLEGRO_FILE_INTERFACE const* old = al_get_new_file_interface();
    al_set_standard_file_interface();
    ALLEGRO_BITMAP* sheet = al_load_bitmap(PLUMRAE_DATA_DIR "/tiles.png");
    char name[] = "/tmp/plumrae_sheet_XXXXXX";
    int fd = mkstemp(name);
    std::string path = std::string(name) + type;
    std::string bytes;
    if (sheet && fd >= 0 && al_save_bitmap(path.c_str(), sheet))
        bytes = read_file(path);
    al_destroy_bitmap(sheet);
    if (fd >= 0) {
        close(fd);
        std::remove(name);
    }
    std::remove(path.c_str());
    al_set_new_file_interface(old);
    return bytes;
}

// Where the format keeps the width, to claim 16384 pixels there.
std::string claim_16384_wide(std::string b, const std::string& type) {
    if (type == ".png") {
        put_be32(b, 16, 16384);
    } else if (type == ".jpg") {
        size_t sof = b.find("\xFF\xC0");
        put_be16(b, sof + 7, 16384);
    } else if (type == ".bmp") {
        put_le32(b, 18, 16384);
    } else if (type == ".pcx") {
        put_le16(b, 8, 16383); // xmax; xmin is 0
    } else if (type == ".tga") {
        put_le16(b, 12, 16384);
    } else if (type == ".dds") {
        put_le32(b, 16, 16384);
    } else if (type == ".webp") {
        b[21] = char(0xFF); // the lossless stream's 14 bits of width - 1
        b[22] = char(uint8_t(b[22]) | 0x3F);
    }
    return b;
}

// The sheet with a chunk put in right after IHDR (which ends at byte 33).
std::string with_chunk_after_header(std::string b, const char* type, const std::string& data,
                                    bool good_crc) {
    std::string chunk = std::string(4, '\0') + type + data + std::string(4, '\0');
    put_be32(chunk, 0, uint32_t(data.size()));
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 4; i < 8 + data.size(); ++i) {
        crc ^= uint8_t(chunk[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put_be32(chunk, 8 + data.size(), good_crc ? ~crc : ~crc ^ 1u);
    return b.insert(33, chunk);
}

struct Formats : ::testing::Test {
    static void SetUpTestSuite() {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_image_addon());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    }

    // Checks bytes as the atlas does: identified, then checked from the start.
    // The same bytes checked in memory, as the fuzzer checks them, must come
    // to the same answer.
    static ImageCheck check_bytes(const std::string& bytes, std::string* identified = nullptr) {
        char name[] = "/tmp/plumrae_check_XXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        ALLEGRO_FILE_INTERFACE const* old = al_get_new_file_interface();
        al_set_standard_file_interface();
        ALLEGRO_FILE* file = al_fopen(name, "rb");
        const char* type = file ? al_identify_bitmap_f(file) : nullptr;
        if (identified)
            *identified = type ? type : "";
        ImageCheck check{ImageFault::UnknownType, 0, 0};
        if (type) {
            check = check_image_file(file, type);
            const ImageCheck in_memory = check_image_bytes(
                reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), type);
            EXPECT_EQ(int(in_memory.fault), int(check.fault)) << type << " in memory";
            EXPECT_EQ(in_memory.width, check.width) << type << " in memory";
            EXPECT_EQ(in_memory.height, check.height) << type << " in memory";
        }
        if (file)
            al_fclose(file);
        al_set_new_file_interface(old);
        std::remove(name);
        return check;
    }
};

// Every format the image add-on identifies, as the add-on itself writes it.
const char* const IMAGE_TYPES[] = {".png", ".jpg", ".bmp", ".pcx", ".tga", ".dds", ".webp"};

struct DamageCase {
    const char* name;
    std::string (*damage)(std::string bytes, const std::string& type);
    ImageFault fault;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// Every damage takes the bytes by value, as most change them; those that do
// not share the signature.
// NOLINTBEGIN(performance-unnecessary-value-param)
// clang-format off
const DamageCase DAMAGE_CASES[] = {
    // name                 damage to a sheet of each format                                   fault
    {"whole",               [](std::string b, const std::string&) { return b; },              ImageFault::None},
    {"trailing_bytes",      [](std::string b, const std::string&) { return b + std::string(70000, '\0'); },
                                                                                               ImageFault::None},
    {"last_byte_missing",   [](std::string b, const std::string&) { return b.substr(0, b.size() - 1); },
                                                                                               ImageFault::CutShort},
    {"half_the_file",       [](std::string b, const std::string&) { return b.substr(0, b.size() / 2); },
                                                                                               ImageFault::CutShort},
    {"header_only",         [](std::string b, const std::string&) { return b.substr(0, 30); },
                                                                                               ImageFault::CutShort},
    {"claims_16384_wide",   claim_16384_wide,                                                  ImageFault::Oversized},
};
// clang-format on
// NOLINTEND(performance-unnecessary-value-param)

class ImageDamage : public Formats,
                    public ::testing::WithParamInterface<std::tuple<const char*, DamageCase>> {};

TEST_P(ImageDamage, IsFoundFromTheHeaderBeforeDecoding) {
    const std::string type = std::get<0>(GetParam());
    const DamageCase& c = std::get<1>(GetParam());
    const std::string whole = sheet_as(type.c_str());
    ASSERT_GT(whole.size(), 100u) << "the add-on wrote no " << type;
    std::string identified;
    const ImageCheck check = check_bytes(c.damage(whole, type), &identified);
    ASSERT_EQ(identified, type) << "still identified as the same format";
    EXPECT_EQ(check.fault, c.fault);
    if (c.fault == ImageFault::Oversized) {
        EXPECT_EQ(check.width, 16384u);
        EXPECT_EQ(check.height, 128u);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageDamage,
                         ::testing::Combine(::testing::ValuesIn(IMAGE_TYPES),
                                            ::testing::ValuesIn(DAMAGE_CASES)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) + 1) + "_" +
                                    std::get<1>(info.param).name;
                         });

// NOLINTBEGIN(performance-unnecessary-value-param)
// clang-format off
const DamageCase PNG_CASES[] = {
    // name                       damage to the shipped sheet                                  fault
    {"pixel_data_changed",        [](std::string b, const std::string&) { b[b.size() / 2] ^= 0x40; return b; },
                                                                                               ImageFault::Damaged},
    {"text_chunk_with_bad_crc",   [](std::string b, const std::string&) {
                                      return with_chunk_after_header(b, "tEXt", std::string("Comment\0hi", 10), false); },
                                                                                               ImageFault::None},
    {"critical_chunk_bad_crc",    [](std::string b, const std::string&) {
                                      return with_chunk_after_header(b, "PLTE", std::string(3, '\0'), false); },
                                                                                               ImageFault::Damaged},
    {"chunk_claims_2_gb",         [](std::string b, const std::string&) { put_be32(b, 33, 0x7FFFFFF0u); return b; },
                                                                                               ImageFault::CutShort},
    {"chunk_type_not_letters",    [](std::string b, const std::string&) { b[37] = '1'; return b; },
                                                                                               ImageFault::Damaged},
};
// clang-format on
// NOLINTEND(performance-unnecessary-value-param)

class PngDamage : public Formats, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PngDamage, OnlyCriticalChunksMustSumUp) {
    const std::string shipped = read_bytes(std::string(PLUMRAE_DATA_DIR) + "/tiles.png");
    ASSERT_EQ(shipped.substr(12, 4), "IHDR");
    ASSERT_EQ(be32_at(shipped, 8), 13u);
    EXPECT_EQ(check_bytes(GetParam().damage(shipped, ".png")).fault, GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(Png, PngDamage, ::testing::ValuesIn(PNG_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A header that promises a huge image, then a sparse gigabyte: found at once
// for the formats whose size is known, and within the read limit for a JPEG
// scan, whose end is found only by reading.
TEST_F(Formats, ReadsNoFurtherThanTheLimit) {
    char name[] = "/tmp/plumrae_sparse_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    std::string jpeg = sheet_as(".jpg");
    const size_t scan = jpeg.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    const size_t scan_header =
        scan + 2 + (size_t(uint8_t(jpeg[scan + 2])) << 8 | uint8_t(jpeg[scan + 3]));
    ASSERT_EQ(write(fd, jpeg.data(), scan_header), ssize_t(scan_header));
    ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0);
    close(fd);
    al_set_standard_file_interface();
    ALLEGRO_FILE* file = al_fopen(name, "rb");
    ASSERT_NE(file, nullptr);
    const ImageCheck check = check_image_file(file, ".jpg");
    const int64_t passed = al_ftell(file);
    al_fclose(file);
    std::remove(name);
    EXPECT_EQ(check.fault, ImageFault::TooMuchData);
    EXPECT_LE(passed, IMAGE_READ_MAX_BYTES + 64 * 1024);
}

// Not one good image of any format is turned away: each loads as the sheet.
TEST_F(AtlasFiles, WholeSheetOfEveryFormatLoads) {
    for (const char* type : IMAGE_TYPES) {
        if (std::string(type) == ".dds")
            continue; // compressed textures need a display to be drawn on
        write_bytes(scratch + "/tiles.png", sheet_as(type));
        EXPECT_TRUE(load_from(scratch)) << type << ": " << error;
        EXPECT_EQ(al_get_bitmap_width(atlas.sheet), ATLAS_MIN_SIZE) << type;
        destroy_tile_atlas(atlas);
        PHYSFS_unmount(scratch.c_str());
        mounted.clear();
    }
}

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
    std::vector<CellArt> cells;
    for (int y = 0; y < ATLAS_MIN_SIZE; y += SPRITE_SIZE)
        for (int x = 0; x < ATLAS_MIN_SIZE; x += SPRITE_SIZE)
            cells.push_back({x, y, Fill::Clear});
    auto mark = [&](int x, int y, Fill fill) { cells[(y / 16) * 8 + x / 16].fill = fill; };
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        mark(0, 16 * level, Fill::Opaque);
        for (int x = 16; x <= 80; x += 16)
            mark(x, 16 * level, Fill::Sprite);
    }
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
