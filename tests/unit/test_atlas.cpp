#include "game/atlas.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_physfs.h>
#include <physfs.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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
        char** paths = PHYSFS_getSearchPath();
        for (char** p = paths; *p; ++p)
            saved.emplace_back(*p, PHYSFS_getMountPoint(*p));
        PHYSFS_freeList(paths);
        for (const auto& s : saved)
            PHYSFS_unmount(s.first.c_str());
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
        for (const auto& s : saved)
            PHYSFS_mount(s.first.c_str(), s.second.c_str(), 1);
        std::remove((scratch + "/tiles.png").c_str());
        std::remove(scratch.c_str());
        al_set_new_bitmap_flags(0);
    }

    bool load_from(const std::string& dir) {
        mounted = dir;
        EXPECT_NE(PHYSFS_mount(dir.c_str(), nullptr, 1), 0) << last_physfs_error();
        al_set_physfs_file_interface();
        return load_tile_atlas(atlas, &error);
    }

    std::vector<std::pair<std::string, std::string>> saved; // search path, mount point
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

enum class Content { Nothing, Empty, Truncated, Text, Image };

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
    {"truncated",      Content::Truncated,  0,   0,   "cannot be decoded"},
    {"not_an_image",   Content::Text,       0,   0,   "not an image"},
    {"image_64x64",    Content::Image,      64,  64,  "64 x 64"},
    {"one_row_short",  Content::Image,      128, 127, "smaller than the 128 x 128"},
    {"wide_but_short", Content::Image,      256, 64,  "256 x 64"},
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

// --- a PNG file checked whole before it is decoded ------------------------------

struct PngCase {
    const char* name;
    std::string (*damage)(std::string bytes);
    bool complete;
};

void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.name;
}

std::string keep(std::string b, size_t n) {
    return b.substr(0, n);
}

std::string flip(std::string b, size_t at) {
    b[at] = char(b[at] ^ 0x40);
    return b;
}

// clang-format off
const PngCase PNG_CASES[] = {
    // name                 damage to the shipped sheet                                complete
    {"untouched",           [](std::string b) { return b; },                           true},
    {"nothing",             [](std::string b) { return keep(b, 0); },                  false},
    {"half_signature",      [](std::string b) { return keep(b, 4); },                  false},
    {"signature_only",      [](std::string b) { return keep(b, 8); },                  false},
    {"inside_header",       [](std::string b) { return keep(b, 20); },                 false},
    {"half_the_file",       [](std::string b) { return keep(b, b.size() / 2); },       false},
    {"last_byte_missing",   [](std::string b) { return keep(b, b.size() - 1); },       false},
    {"pixel_data_changed",  [](std::string b) { return flip(b, b.size() / 2); },       false},
    {"signature_changed",   [](std::string b) { return flip(b, 1); },                  false},
    {"trailing_bytes",      [](std::string b) { return b + "after the end"; },         true},
};
// clang-format on

class PngTable : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngTable, WholeOnlyWhenEveryChunkIsThere) {
    const PngCase& c = GetParam();
    std::string shipped = read_bytes(std::string(PLUMRAE_DATA_DIR) + "/tiles.png");
    ASSERT_GT(shipped.size(), 100u);
    std::string bytes = c.damage(shipped);
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(png_is_complete(data, bytes.size()), c.complete);
}

INSTANTIATE_TEST_SUITE_P(Png, PngTable, ::testing::ValuesIn(PNG_CASES),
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
