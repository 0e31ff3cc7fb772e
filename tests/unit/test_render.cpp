// Frames drawn into a memory bitmap, checked at the pixels a player looks at.
// The sheet is synthetic: every 16 x 16 cell of it is one solid colour of its
// own, so a pixel tells which sprite was drawn there. It is cut by the game's
// own atlas code, and the colour a sprite shows is read from where its cut
// lies in the sheet (test_atlas checks where each cut lies).
#include "game/game_state.h"
#include "game/render.h"
#include "drawing_setup.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

const Rgb BLACK = {0, 0, 0};
const Rgb WHITE = {255, 255, 255};
const Rgb RED = {255, 0, 0};
const Rgb BLUE = {0, 0, 255};

// The colour of the sheet's cell at (16 * cx, 16 * cy).
Rgb cell_colour(int cx, int cy) {
    return {20 + 30 * cx, 20 + 30 * cy, 77};
}

// The colour a sprite of the synthetic sheet shows: that of its cell.
Rgb of(ALLEGRO_BITMAP* sprite) {
    return cell_colour(al_get_bitmap_x(sprite) / 16, al_get_bitmap_y(sprite) / 16);
}

// A frame's target and a game on it. Sizes whose aspect is 4:3 or wider give
// a scale of height / 480; the 853 x 480 target is a 13-column board at one
// pixel a unit.
struct Frame : ::testing::Test {
    ALLEGRO_BITMAP* target = nullptr;
    ALLEGRO_BITMAP* sheet = nullptr;
    GameState game{};

    static void SetUpTestSuite() { ASSERT_TRUE(init_drawing_addons()); }

    void SetUp() override { open(640, 480); }

    void open(int width, int height) {
        close();
        use_memory_drawing();
        target = al_create_bitmap(width, height);
        ASSERT_NE(target, nullptr);
        al_set_target_bitmap(target);
        Rng rng;
        seed_from_value(rng, 1);
        begin_game(game, fit_screen_to_target(VIRTUAL_WIDTH, VIRTUAL_HEIGHT), rng);
        make_atlas();
        al_set_target_bitmap(target);
        game.board.sets.clear();
        game.board.set_count = 0;
    }

    void make_atlas() {
        sheet = al_create_bitmap(128, 128);
        al_set_target_bitmap(sheet);
        for (int cy = 0; cy < 8; ++cy) {
            for (int cx = 0; cx < 8; ++cx) {
                const Rgb c = cell_colour(cx, cy);
                const float x = float(16 * cx);
                const float y = float(16 * cy);
                al_draw_filled_rectangle(x, y, x + 16, y + 16, al_map_rgb(c.r, c.g, c.b));
            }
        }
        ASSERT_TRUE(cut_tile_atlas(game.atlas, sheet, nullptr));
        // The exit icon is opaque on its left half only, so its highlight
        // can show through the right half.
        al_set_target_bitmap(game.atlas.exit_button);
        al_set_clipping_rectangle(8, 0, 8, 16);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        al_reset_clipping_rectangle();
    }

    Rgb floor_of(int level) const { return of(game.atlas.floor[level]); }
    Rgb scenery_of(int code, int level) const { return of(game.atlas.scenery[code - 1][level]); }
    // By shape: 0 first, 1 middle, 2 last.
    Rgb word_of(int shape) const {
        ALLEGRO_BITMAP* const words[] = {game.atlas.word_first, game.atlas.word_middle,
                                         game.atlas.word_last};
        return of(words[shape]);
    }
    Rgb particle_of(int i) const { return of(game.atlas.particle[i]); }
    Rgb player_colour() const { return of(game.atlas.player_sprite[0]); }
    Rgb exit_colour() const { return of(game.atlas.exit_button); }

    void close() {
        if (!target)
            return;
        end_game(game, nullptr, nullptr);
        al_set_target_bitmap(nullptr);
        al_destroy_bitmap(target);
        target = nullptr;
    }

    void TearDown() override { close(); }

    // The window resized under a game under way: a target of the new size,
    // and the game refitted to it.
    void resize_target(int width, int height) {
        al_set_target_bitmap(nullptr);
        al_destroy_bitmap(target);
        target = al_create_bitmap(width, height);
        ASSERT_NE(target, nullptr);
        al_set_target_bitmap(target);
        ASSERT_TRUE(refit_game(game, width, height));
    }

    // One word set of three slots; its tiles are placed by the test.
    WordSet& add_set() {
        game.board.sets.push_back(WordSet{{{0, false}, {1, false}, {2, false}}, false, 3});
        game.board.set_count = int(game.board.sets.size());
        return game.board.sets.back();
    }

    void draw() { draw_game_scene(game); }

    Rgb pixel(int x, int y) const {
        unsigned char r, g, b;
        al_unmap_rgb(al_get_pixel(target, x, y), &r, &g, &b);
        return {r, g, b};
    }

    // Centre of board cell (c, r), in pixels at one pixel a unit.
    int cx(int c) const { return game.board_left + 64 * c + 32; }
    static int cy(int r) { return BOARD_TOP + 64 * r + 32; }

    int count_colour(Rgb colour) const {
        int n = 0;
        for (int y = 0; y < al_get_bitmap_height(target); ++y)
            for (int x = 0; x < al_get_bitmap_width(target); ++x)
                n += pixel(x, y) == colour;
        return n;
    }
};

TEST_F(Frame, FrameEndsWithTheIdentityTransform) {
    open(1024, 768);
    draw();
    const ALLEGRO_TRANSFORM* used = al_get_current_transform();
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(used->m[row][column], identity.m[row][column]) << row << ", " << column;
}

// What an ordinary cell shows, by level and cell code.
struct CellCase {
    const char* name;
    int level;
    CellCode code;
    bool floor_only;
    int scenery_code; // when not floor_only
};

const CellCase CELL_CASES[] = {
    // name               level  code  floor only  looks like code
    {"empty_level0", 0, 0, true, 0},
    {"empty_level3", 3, 0, true, 0},
    {"code1_level0", 0, 1, false, 1},
    {"code2_level1", 1, 2, false, 2},
    {"code3_level2", 2, 3, false, 3},
    {"code4_level2", 2, 4, false, 4},
    {"code5_level3", 3, 5, false, 5},
    {"code6_as_code1", 1, 6, false, 1},
    {"code7_as_code1", 2, 7, false, 1},
    {"code8_nothing", 2, 8, true, 0},
    {"word_of_missing_set", 1, word_tile_code(3, 0), true, 0},
    {"code_0x200_nothing", 0, 0x200, true, 0},
};

void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.name;
}

struct CellTable : Frame, ::testing::WithParamInterface<CellCase> {};

TEST_P(CellTable, CellShowsTheLevelsRowOfTheAtlas) {
    const CellCase& c = GetParam();
    game.level = c.level;
    game.board.cells[4][3] = c.code;
    draw();
    EXPECT_EQ(pixel(cx(4), cy(3)),
              c.floor_only ? floor_of(c.level) : scenery_of(c.scenery_code, c.level));
    // Its neighbour is bare floor of the same level.
    EXPECT_EQ(pixel(cx(5), cy(3)), floor_of(c.level));
}

INSTANTIATE_TEST_SUITE_P(Codes, CellTable, ::testing::ValuesIn(CELL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frame, NoSeamBetweenCellsAtAFractionalScale) {
    // At 2.25 pixels a unit every row edge falls on a pixel's centre (the one
    // between rows 3 and 4 at 270 * 2.25 = 607.5). A GPU samples such a pixel
    // on the sprite's border and may show the sheet's next row there, a line
    // across the board; so each cell is drawn between the pixel edges nearest
    // its own, and no pixel centre is left on a border. Drawing into memory
    // never samples past a border, so what is checked here is where the cells
    // meet: on a checkerboard of floor and scenery, the pixels either side of
    // every snapped edge belong wholly to their own cell.
    open(1920, 1080);
    const float scale = 2.25f;
    game.board.player.column = -2; // off the board: only the checkerboard is drawn
    for (int c = 0; c < game.board.columns; ++c)
        for (int r = 0; r < BOARD_ROWS; ++r)
            game.board.cells[c][r] = CellCode((c + r) % 2);
    draw();
    auto colour = [this](int c, int r) { return (c + r) % 2 ? scenery_of(1, 0) : floor_of(0); };
    auto pixel_edge = [&](int units) { return int(std::lround(float(units) * scale)); };
    auto middle = [&](int first_unit) { return pixel_edge(first_unit + 32); };
    for (int r = 0; r + 1 < BOARD_ROWS; ++r) {
        const int y = pixel_edge(BOARD_TOP + 64 * (r + 1));
        for (int c = 0; c < game.board.columns; ++c) {
            const int x = middle(game.board_left + 64 * c);
            EXPECT_EQ(pixel(x, y - 1), colour(c, r)) << "cell " << c << ", " << r;
            EXPECT_EQ(pixel(x, y), colour(c, r + 1)) << "cell " << c << ", " << r + 1;
        }
    }
    for (int c = 0; c + 1 < game.board.columns; ++c) {
        const int x = pixel_edge(game.board_left + 64 * (c + 1));
        for (int r = 0; r < BOARD_ROWS; ++r) {
            const int y = middle(BOARD_TOP + 64 * r);
            EXPECT_EQ(pixel(x - 1, y), colour(c, r)) << "cell " << c << ", " << r;
            EXPECT_EQ(pixel(x, y), colour(c + 1, r)) << "cell " << c + 1 << ", " << r;
        }
    }
}

TEST_F(Frame, WordTileShapeFollowsTheSlotsIndex) {
    // Slots stored out of order: the shape goes by each slot's index, not by
    // where the slot sits in its set.
    WordSet& set = add_set();
    set.slots = {{2, false}, {0, false}, {1, false}};
    game.board.cells[2][2] = word_tile_code(0, 0);
    game.board.cells[5][4] = word_tile_code(0, 1);
    game.board.cells[8][5] = word_tile_code(0, 2);
    draw();
    EXPECT_EQ(pixel(cx(2), cy(2)), word_of(2)) << "index 2 of 3 is the last word";
    EXPECT_EQ(pixel(cx(5), cy(4)), word_of(0)) << "index 0 is the first word";
    EXPECT_EQ(pixel(cx(8), cy(5)), word_of(1)) << "index 1 is a middle word";
}

TEST_F(Frame, WordTilesDoNotChangeWithTheLevel) {
    add_set();
    game.level = 3;
    game.board.cells[1][1] = word_tile_code(0, 0);
    draw();
    EXPECT_EQ(pixel(cx(1), cy(1)), word_of(0));
}

TEST_F(Frame, PlayerIsDrawnBetweenCellsWhileStepping) {
    game.board.player.column = 1;
    game.board.player.row = 2;
    game.board.player.direction = Direction::Right;
    game.board.player.step_progress = 0.5f;
    draw();
    const int left = game.board_left + 64 + 32; // half a cell on
    EXPECT_EQ(pixel(left + 1, cy(2)), player_colour());
    EXPECT_EQ(pixel(left + 62, cy(2)), player_colour());
    EXPECT_EQ(pixel(left - 2, cy(2)), floor_of(0));
    EXPECT_EQ(pixel(left + 66, cy(2)), floor_of(0));
}

TEST_F(Frame, PlayerSteppingUpLeavesItsCell) {
    game.board.player.column = 3;
    game.board.player.row = 3;
    game.board.player.direction = Direction::Up;
    game.board.player.step_progress = 0.25f;
    draw();
    const int top = BOARD_TOP + 64 * 3 - 16;
    EXPECT_EQ(pixel(cx(3), top + 1), player_colour());
    EXPECT_EQ(pixel(cx(3), top - 2), floor_of(0));
    EXPECT_EQ(pixel(cx(3), top + 66), floor_of(0));
}

TEST_F(Frame, PileIsEmptyWithNothingCollected) {
    add_set();
    draw();
    for (int x : {81, 139, 197})
        EXPECT_EQ(pixel(x + 32, 395 + 32), BLACK) << "x " << x;
}

TEST_F(Frame, PileShowsFirstAndLastWithTheMiddleBlank) {
    WordSet& set = add_set();
    set.slots[0].collected = true;
    set.slots[2].collected = true;
    draw();
    // Below the board's bottom edge (y 398), where nothing else is drawn.
    EXPECT_EQ(pixel(81 + 1, 430), word_of(0));
    EXPECT_EQ(pixel(81 + 62, 458), word_of(0));
    EXPECT_EQ(pixel(139 + 32, 430), BLACK) << "the middle word is not collected";
    EXPECT_EQ(pixel(197 + 1, 430), word_of(2));
    EXPECT_EQ(pixel(197 + 62, 458), word_of(2));
    EXPECT_EQ(pixel(197 + 66, 430), BLACK);
    EXPECT_EQ(pixel(81 + 32, 395 + 66), BLACK) << "the pile's tiles are 64 tall";
    // The pile is not clipped to the board: its top rows overlap the board's
    // last three pixel rows.
    EXPECT_EQ(pixel(81 + 32, 396), word_of(0));
}

TEST_F(Frame, CompleteSetLeavesThePileAndTheNextTakesItsPlace) {
    WordSet& done = add_set();
    for (WordSlot& slot : done.slots)
        slot.collected = true;
    done.complete = true;
    add_set().slots[1].collected = true;
    WordSet& third = add_set();
    third.slots[0].collected = true;
    draw();
    EXPECT_EQ(pixel(139 + 32, 430), word_of(1)) << "set 1 at the first anchor";
    EXPECT_EQ(pixel(83, 430), BLACK) << "nothing of the finished set";
    // The next unfinished set stands 5 right and 10 lower, over the first.
    EXPECT_EQ(pixel(86 + 1, 405 + 1), word_of(0));
    EXPECT_EQ(pixel(85, 430), BLACK);
}

TEST_F(Frame, ParticlesShowOnlyOverTheBoard) {
    auto particle = [&](float x, float y, bool alive) {
        game.falling.particles.push_back(
            Particle{alive, x, y, 0, 1, game.atlas.particle[1], 1.0f, 0});
    };
    particle(10, 200, true);  // in the strip left of the board (29)
    particle(200, 200, true); // over the board
    particle(300, 14, true);  // across the board's top edge
    particle(615, 300, true); // right of the board's right edge (605)
    particle(400, 300, false);
    draw();
    const Rgb leaf = particle_of(1);
    EXPECT_EQ(pixel(10, 200), BLACK);
    EXPECT_EQ(pixel(200, 200), leaf);
    EXPECT_EQ(pixel(193, 193), leaf) << "16 pixels across at scale 1, centred";
    EXPECT_EQ(pixel(300, 10), BLACK);
    EXPECT_EQ(pixel(300, 18), leaf);
    EXPECT_EQ(pixel(604, 300), floor_of(0));
    EXPECT_EQ(pixel(606, 300), BLACK);
    EXPECT_EQ(pixel(615, 300), BLACK);
    EXPECT_EQ(pixel(400, 300), floor_of(0)) << "a dead particle is not drawn";
}

TEST_F(Frame, ParticlesAreClippedToTheBoardOnAScaledWideScreen) {
    open(1920, 1080); // 2.25 pixels a unit, 13 columns from x = 7
    ASSERT_EQ(game.board.columns, 13);
    game.falling.particles.push_back(Particle{true, 4, 200, 0, 1, game.atlas.particle[2], 1.0f, 0});
    game.falling.particles.push_back(
        Particle{true, 850, 200, 0, 1, game.atlas.particle[2], 1.0f, 0});
    draw();
    // Board from 7 * 2.25 = 15.75 to (7 + 832) * 2.25 = 1887.75 pixels.
    EXPECT_EQ(pixel(14, 450), BLACK);
    EXPECT_EQ(pixel(16, 450), particle_of(2));
    EXPECT_EQ(pixel(1886, 450), floor_of(0));
    EXPECT_EQ(pixel(1890, 450), BLACK);
    EXPECT_EQ(pixel(1912, 450), BLACK) << "the particle beyond the board is hidden";
}

// Refitted, the frame is the canvas the game began on, centred between black
// strips: the 13-column board of 853 x 480 on 1024 x 768 is 1.2 pixels a unit,
// from y = 96 to 672, its board from (8.4, 112.8) to (1006.8, 573.6).
TEST_F(Frame, ARefittedFrameIsTheCanvasCentredAndClippedToItsBoard) {
    open(853, 480);
    ASSERT_EQ(game.board.columns, 13);
    resize_target(1024, 768);
    auto particle = [&](float x, float y) {
        game.falling.particles.push_back(
            Particle{true, x, y, 0, 1, game.atlas.particle[2], 1.0f, 0});
    };
    particle(300, 14);  // across the board's top edge
    particle(300, 405); // below the board's bottom edge
    particle(3, 200);   // left of the board
    draw();
    EXPECT_EQ(pixel(512, 90), BLACK) << "the strip above";
    EXPECT_EQ(pixel(512, 700), BLACK) << "the strip below";
    EXPECT_EQ(pixel(7, 300), BLACK) << "left of the board";
    EXPECT_EQ(pixel(10, 300), floor_of(0));
    EXPECT_EQ(pixel(1005, 300), floor_of(0));
    EXPECT_EQ(pixel(1009, 300), BLACK);
    EXPECT_EQ(pixel(360, 111), BLACK) << "the particle is clipped at the board's top";
    EXPECT_EQ(pixel(360, 115), particle_of(2));
    EXPECT_EQ(pixel(360, 570), floor_of(0));
    EXPECT_EQ(pixel(360, 582), BLACK) << "the particle below the board is hidden";
    EXPECT_EQ(pixel(4, 336), BLACK) << "the particle left of the board is hidden";
    EXPECT_EQ(pixel(int((3 + 8) * 1.2f), int(96 + (413 + 32) * 1.2f)), exit_colour());
}

struct HoverCase {
    const char* name;
    CellCode code;
    Rgb colour;
};

const HoverCase HOVER_CASES[] = {
    // name         code                     outline
    {"empty", 0, BLUE},    {"word_tile", word_tile_code(0, 1), BLUE},
    {"scenery_1", 1, RED}, {"scenery_5", 5, RED},
    {"scenery_7", 7, RED},
};

void PrintTo(const HoverCase& c, std::ostream* os) {
    *os << c.name;
}

struct HoverTable : Frame, ::testing::WithParamInterface<HoverCase> {};

TEST_P(HoverTable, OutlineIs63WideAnd64TallInItsColour) {
    const HoverCase& c = GetParam();
    add_set();
    game.board.cells[2][2] = c.code;
    game.hover_column = 2;
    game.hover_row = 2;
    game.hover_shown = true;
    draw();
    const int x = game.board_left + 128; // 157
    const int y = BOARD_TOP + 128;       // 142
    // A one-unit line on a pixel boundary may land on either pixel beside it,
    // so the outline is found, not assumed, within a pixel of its corner.
    int left = 9999, right = -1, top = 9999, bottom = -1;
    for (int py = y - 4; py <= y + 68; ++py) {
        for (int px = x - 4; px <= x + 68; ++px) {
            if (pixel(px, py) != c.colour)
                continue;
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
    }
    ASSERT_GE(right, 0) << "no outline drawn";
    EXPECT_LE(std::abs(left - x), 1);
    EXPECT_LE(std::abs(top - y), 1);
    EXPECT_EQ(right - left, 63) << "63 units wide";
    EXPECT_EQ(bottom - top, 64) << "64 units tall";
    EXPECT_EQ(pixel(right, y + 32), c.colour) << "a closed outline";
    EXPECT_EQ(pixel(x + 32, bottom), c.colour);
    EXPECT_NE(pixel(x + 32, y + 32), c.colour) << "an outline, not a fill";
    EXPECT_EQ(count_colour(c.colour), 2 * 64 + 2 * 63) << "one cell, nothing else";
}

INSTANTIATE_TEST_SUITE_P(Cells, HoverTable, ::testing::ValuesIn(HOVER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frame, NoOutlineBeforeTheFirstTickOrOffTheBoard) {
    for (int c : {-1, 9}) {
        game.hover_column = c;
        game.hover_row = c < 0 ? -1 : 0;
        game.hover_shown = true;
        draw();
        EXPECT_EQ(count_colour(BLUE), 0) << "hover column " << c;
    }
}

TEST_F(Frame, NoOutlineOnACellThePointerIsNotOver) {
    game.hover_column = 0;
    game.hover_row = 0;
    game.hover_shown = false;
    draw();
    EXPECT_EQ(count_colour(BLUE), 0);
}

TEST_F(Frame, ExitButtonIsHighlightedOnlyUnderThePointer) {
    for (bool hover : {false, true}) {
        game.button_hover = hover;
        draw();
        EXPECT_EQ(pixel(3 + 8, 413 + 32), exit_colour()) << "icon's opaque half";
        EXPECT_EQ(pixel(3 + 48, 413 + 32), hover ? WHITE : BLACK) << "behind the icon";
        EXPECT_EQ(pixel(2, 413 + 32), BLACK);
        EXPECT_EQ(pixel(3 + 48, 479), BLACK);
    }
}

// The poem screen: a title card and three verses, on the visible width.
struct PoemScreen : Frame {
    static constexpr int CARD_W = 101;
    static constexpr int CARD_H = 40;
    const Rgb card_colour = {250, 200, 100};

    void show_poem(const char* verses[3]) {
        game.game_font = al_load_ttf_font(PLUMRAE_DATA_DIR "/jap.otf", -30, ALLEGRO_TTF_MONOCHROME);
        ASSERT_NE(game.game_font, nullptr);
        HaikuEntry poem{};
        poem.card = al_create_bitmap(CARD_W, CARD_H);
        al_set_target_bitmap(poem.card);
        al_clear_to_color(al_map_rgb(card_colour.r, card_colour.g, card_colour.b));
        al_set_target_bitmap(target);
        for (int i = 0; i < VERSES_PER_POEM; ++i)
            std::snprintf(poem.lines[i], VERSE_BUFFER_SIZE, "%s", verses[i]);
        game.poems.push_back(poem);
        game.flags |= POEM_REVEALED;
        game.revealed_set = 0;
    }

    // Leftmost and rightmost white pixel of the rows [top, bottom).
    std::pair<int, int> white_span(int top, int bottom) const {
        int left = -1, right = -1;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < al_get_bitmap_width(target); ++x) {
                if (!(pixel(x, y) == WHITE))
                    continue;
                if (left < 0 || x < left)
                    left = x;
                right = std::max(right, x);
            }
        }
        return {left, right};
    }
};

TEST_F(PoemScreen, CardIsCentredOnTheWideScreenWithItsBottomAt124) {
    open(853, 480); // 13 columns, one pixel a unit, visible width 853
    ASSERT_EQ(game.board.columns, 13);
    const char* verses[3] = {"wide", "", "x"};
    show_poem(verses);
    draw();
    const int left = (853 - CARD_W) / 2; // 376, truncated
    const int top = 124 - CARD_H;
    EXPECT_EQ(pixel(left, top), card_colour);
    EXPECT_EQ(pixel(left + CARD_W - 1, 123), card_colour);
    EXPECT_EQ(pixel(left - 1, top + 5), BLACK);
    EXPECT_EQ(pixel(left + CARD_W, top + 5), BLACK);
    EXPECT_EQ(pixel(left + 5, top - 1), BLACK);
    EXPECT_EQ(pixel(left + 5, 124), BLACK);
}

TEST_F(PoemScreen, ARefittedPoemIsCentredBetweenTheStrips) {
    open(853, 480);
    const char* verses[3] = {"wide", "", "x"};
    show_poem(verses);
    resize_target(1024, 768); // the canvas 1024 wide from y = 96
    draw();
    const int left = int(std::trunc((853.3333f - CARD_W) / 2) * 1.2f); // 451
    const int top = int(96 + (124 - CARD_H) * 1.2f);
    EXPECT_EQ(pixel(left + 2, top + 2), card_colour);
    EXPECT_EQ(pixel(left - 2, top + 2), BLACK);
    EXPECT_EQ(pixel(int(left + CARD_W * 1.2f) - 2, top + 2), card_colour);
    EXPECT_EQ(pixel(int(left + CARD_W * 1.2f) + 2, top + 2), BLACK);
    EXPECT_EQ(pixel(left + 2, int(96 + 124 * 1.2f) + 2), BLACK);
}

TEST_F(PoemScreen, VersesAreCentredAtTheirRowsAndTheBoardIsHidden) {
    open(853, 480);
    const char* verses[3] = {"an old silent pond", "", "splash! silence again"};
    show_poem(verses);
    game.board.cells[4][3] = 2;
    game.falling.particles.push_back(
        Particle{true, 400, 300, 0, 1, game.atlas.particle[0], 1.0f, 0});
    game.hover_column = 1;
    game.hover_row = 1;
    draw();
    const float middle = 853 / 2.0f;
    const auto first = white_span(157, 190);
    ASSERT_GE(first.first, 0) << "first verse drawn";
    EXPECT_NEAR((first.first + first.second) / 2.0f, middle, 4.0f);
    EXPECT_EQ(white_span(190, 223).first, -1) << "an empty verse shows nothing";
    const auto third = white_span(223, 256);
    ASSERT_GE(third.first, 0) << "third verse drawn";
    EXPECT_NEAR((third.first + third.second) / 2.0f, middle, 4.0f);
    EXPECT_EQ(white_span(124, 157).first, -1);
    // Nothing of the board: no floor, scenery, particle or outline.
    EXPECT_EQ(pixel(cx(4), cy(3)), BLACK);
    EXPECT_EQ(pixel(400, 300), BLACK);
    EXPECT_EQ(count_colour(BLUE), 0);
}

// Verses wider than the 4:3 canvas, at one pixel a unit: in Latin letters
// and in kana, which the font draws twice as wide a character.
struct WideVerseCase {
    const char* name;
    const char* verse;
};

// name     verse
const WideVerseCase WIDE_VERSES[] = {
    {"latin", "carries one sleeping nurse home through the rain"},
    {"kana", "\u3086\u304d\u306e\u3088\u308b\u306b\u3072\u3068\u308a\u3057\u305a\u304b\u306b"
             "\u304b\u3048\u308b\u307f\u3061\u306e\u3046\u3048\u306e\u3042\u304b\u308a"},
};

class WideVerse : public PoemScreen, public ::testing::WithParamInterface<WideVerseCase> {};

TEST_P(WideVerse, IsShrunkToTheCanvasWithinItsSideRoomAndCentred) {
    const char* verses[3] = {"an old silent pond", GetParam().verse, "splash! silence again"};
    show_poem(verses);
    draw();
    const auto span = white_span(190, 223);
    ASSERT_GE(span.first, 0) << "second verse drawn within its line";
    const int room = int(POEM_SHRUNK_SIDE_ROOM);
    EXPECT_GE(span.first, room - 1);
    EXPECT_LE(span.second, 640 - room);
    EXPECT_GE(span.second - span.first, 640 - 2 * room - 4) << "shrunk no more than to fit";
    EXPECT_NEAR((span.first + span.second) / 2.0f, 320.0f, 2.0f);
    // The verses either side keep their lines.
    EXPECT_NEAR((white_span(157, 190).first + white_span(157, 190).second) / 2.0f, 320.0f, 4.0f);
    EXPECT_EQ(white_span(256, 300).first, -1);
}

INSTANTIATE_TEST_SUITE_P(Verses, WideVerse, ::testing::ValuesIn(WIDE_VERSES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoemScreen, ACardWiderThanTheCanvasIsShrunkOnItsBottomEdge) {
    const char* verses[3] = {"a", "b", "c"};
    show_poem(verses);
    const int wide = 800;
    al_destroy_bitmap(game.poems[0].card);
    game.poems[0].card = al_create_bitmap(wide, CARD_H);
    al_set_target_bitmap(game.poems[0].card);
    al_clear_to_color(al_map_rgb(card_colour.r, card_colour.g, card_colour.b));
    al_set_target_bitmap(target);
    draw();
    const float scale = (640.0f - 2 * POEM_SHRUNK_SIDE_ROOM) / float(wide);
    const int height = int(std::lround(CARD_H * scale));
    const int room = int(POEM_SHRUNK_SIDE_ROOM);
    EXPECT_EQ(pixel(room + 1, 122), card_colour);
    EXPECT_EQ(pixel(640 - room - 2, 122), card_colour);
    EXPECT_EQ(pixel(room - 2, 122), BLACK);
    EXPECT_EQ(pixel(640 - room + 1, 122), BLACK);
    EXPECT_EQ(pixel(320, 124 - height + 1), card_colour);
    EXPECT_EQ(pixel(320, 124 - height - 2), BLACK);
    EXPECT_EQ(pixel(320, 125), BLACK);
}

TEST_F(PoemScreen, TheLineOfKeysShowsBelowThePoemAndOnlyThere) {
    const Rgb grey = {POEM_KEYS_GREY, POEM_KEYS_GREY, POEM_KEYS_GREY};
    const char* verses[3] = {"an old silent pond", "a frog jumps in", "splash! silence again"};
    show_poem(verses);
    game.keys_font = al_load_ttf_font(PLUMRAE_DATA_DIR "/jap.otf", -15, ALLEGRO_TTF_MONOCHROME);
    ASSERT_NE(game.keys_font, nullptr);
    draw();
    const int top = int(POEM_KEYS_TOP), bottom = top + 20;
    int count = 0, left = 9999, right = -1, outside = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (pixel(x, y) != grey)
                continue;
            ++count;
            outside += y < top || y >= bottom;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    EXPECT_GT(count, 100) << "the line is drawn";
    EXPECT_EQ(outside, 0) << "on its own row, below the third verse";
    EXPECT_NEAR((left + right) / 2.0f, 320.0f, 3.0f);
    EXPECT_GT(white_span(223, 256).first, 0) << "the third verse where it was";
    EXPECT_EQ(white_span(256, 480).first, -1) << "nothing white below it";
    game.flags &= ~POEM_REVEALED;
    draw();
    EXPECT_EQ(count_colour(grey), 0) << "not on the board screen";
}

TEST_F(PoemScreen, ExitHighlightShowsOnThePoemScreenToo) {
    const char* verses[3] = {"a", "b", "c"};
    show_poem(verses);
    game.button_hover = true;
    draw();
    EXPECT_EQ(pixel(3 + 48, 413 + 32), WHITE);
    EXPECT_EQ(pixel(3 + 8, 413 + 32), exit_colour());
}

TEST_F(PoemScreen, ARevealedSetWithNoPoemDrawsNoPoem) {
    const char* verses[3] = {"a", "b", "c"};
    show_poem(verses);
    for (int set : {1, -1, 99}) {
        game.revealed_set = set;
        draw();
        EXPECT_EQ(count_colour(card_colour), 0) << "set " << set;
        EXPECT_EQ(pixel(3 + 8, 413 + 32), exit_colour()) << "set " << set;
    }
}

TEST_F(PoemScreen, MissingCardIsSkipped) {
    const char* verses[3] = {"a", "b", "c"};
    show_poem(verses);
    al_destroy_bitmap(game.poems[0].card);
    game.poems[0].card = nullptr;
    draw();
    EXPECT_EQ(count_colour(card_colour), 0);
    EXPECT_GE(white_span(157, 190).first, 0);
}

} // namespace
