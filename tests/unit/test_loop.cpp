// The game's loop driven without a display: ticks, endings, the drain-then-draw
// order and the teardown that the title menu relies on.
#include "game/game_state.h"
#include "game/assets.h"
#include "game/loop.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const uint64_t SEED = 1700000000;

ALLEGRO_EVENT make_event(ALLEGRO_EVENT_TYPE type) {
    ALLEGRO_EVENT e{};
    e.type = type;
    return e;
}

ALLEGRO_EVENT key(ALLEGRO_EVENT_TYPE type, int keycode) {
    ALLEGRO_EVENT e = make_event(type);
    e.keyboard.keycode = keycode;
    return e;
}

ALLEGRO_EVENT mouse(ALLEGRO_EVENT_TYPE type, int x, int y, unsigned button = 0) {
    ALLEGRO_EVENT e = make_event(type);
    e.mouse.x = x;
    e.mouse.y = y;
    e.mouse.button = button;
    return e;
}

// A game on a 640 x 480 memory target (pixels are virtual units), with
// `poem_count` blank poems and the board of `level` generated, no asset loaded.
struct LoopGame : ::testing::Test {
    ALLEGRO_BITMAP* target = nullptr;
    GameState game{};

    void SetUp() override {
        ASSERT_TRUE(al_init());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        target = al_create_bitmap(640, 480);
        ASSERT_NE(target, nullptr);
        al_set_target_bitmap(target);
        start(4, 0);
    }

    // On the 640 x 480 target, or on a display of another size: the fit and
    // its inverse are begin_game's, as in the game.
    void start(int poem_count, int level) {
        start(poem_count, level, fit_screen_to_target(VIRTUAL_WIDTH, VIRTUAL_HEIGHT));
    }

    void start(int poem_count, int level, const ScreenFit& fit) {
        destroy_board(game.board);
        Rng rng;
        seed_from_value(rng, SEED);
        begin_game(game, fit, rng);
        game.poems.assign(size_t(poem_count), HaikuEntry{});
        game.level = level;
        generate_level(game.rng, game.board, game.poems, level);
    }

    void TearDown() override {
        destroy_board(game.board);
        al_set_target_bitmap(nullptr);
        al_destroy_bitmap(target);
    }

    void feed(const ALLEGRO_EVENT& event) { handle_game_event(game, event); }
    void tick() { feed(make_event(TICK_EVENT)); }

    void click_at(int x, int y) {
        feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, x, y));
        feed(mouse(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, x, y, 1));
    }

    void reveal_poem(int set) {
        game.flags |= POEM_REVEALED;
        game.revealed_set = set;
        for (int s = 0; s <= set; ++s) {
            game.board.sets[size_t(s)].complete = true;
            for (WordSlot& slot : game.board.sets[size_t(s)].slots)
                slot.collected = true;
        }
    }
};

TEST_F(LoopGame, FreshGameOutlinesNothingAndKeepsRunning) {
    EXPECT_TRUE(game.running);
    EXPECT_FALSE(game.redraw);
    EXPECT_LT(game.hover_column, 0);
    EXPECT_LT(game.hover_row, 0);
    EXPECT_EQ(game.board.columns, 9);
    EXPECT_EQ(game.board_left, 29);
}

TEST_F(LoopGame, TickMapsThePointerThroughTheInverseFit) {
    // A 1920 x 1080 display: 2.25 pixels a unit.
    start(4, 0, fit_screen_to_size(1920, 1080, VIRTUAL_WIDTH, VIRTUAL_HEIGHT));
    feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, 450, 900));
    tick();
    EXPECT_NEAR(game.pointer_x, 200.0f, 1e-3f);
    EXPECT_NEAR(game.pointer_y, 400.0f, 1e-3f);
    EXPECT_TRUE(game.redraw);
}

// The outline of the cell under the pointer shows only where the pointer is
// known to be over the board. On the 640 x 480 target the board spans x 29
// to 605 and y 14 to 398.
enum class PointerNews { None, Moved, MovedThenLeft, Entered };

struct OutlineCase {
    const char* name;
    PointerNews news;
    int x, y;
    bool shown;
    int column, row; // when shown
};

const OutlineCase OUTLINE_CASES[] = {
    // name                   news                          x    y    shown  column row
    {"never_seen", PointerNews::None, 0, 0, false, 0, 0},
    {"over_a_cell", PointerNews::Moved, 29 + 64 * 2 + 5, 14 + 64 * 3 + 60, true, 2, 3},
    {"at_the_screen_corner", PointerNews::Moved, 0, 0, false, 0, 0},
    {"ten_left_of_the_board", PointerNews::Moved, 19, 100, false, 0, 0},
    {"ten_above_the_board", PointerNews::Moved, 253, 4, false, 0, 0},
    {"right_of_the_board", PointerNews::Moved, 605, 100, false, 0, 0},
    {"left_the_display", PointerNews::MovedThenLeft, 100, 100, false, 0, 0},
    {"entered_the_display", PointerNews::Entered, 29, 14, true, 0, 0},
};

void PrintTo(const OutlineCase& c, std::ostream* os) {
    *os << c.name;
}

struct OutlineTable : LoopGame, ::testing::WithParamInterface<OutlineCase> {};

TEST_P(OutlineTable, ShowsOnlyWhereThePointerIsOverTheBoard) {
    const OutlineCase& c = GetParam();
    if (c.news == PointerNews::Entered)
        feed(mouse(ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY, c.x, c.y));
    if (c.news == PointerNews::Moved || c.news == PointerNews::MovedThenLeft)
        feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, c.x, c.y));
    if (c.news == PointerNews::MovedThenLeft)
        feed(mouse(ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY, c.x, c.y));
    tick();
    EXPECT_EQ(game.hover_shown, c.shown);
    if (c.shown) {
        EXPECT_EQ(game.hover_column, c.column);
        EXPECT_EQ(game.hover_row, c.row);
    }
}

INSTANTIATE_TEST_SUITE_P(Pointer, OutlineTable, ::testing::ValuesIn(OUTLINE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A refit, as after F11, maps the pointer's last known pixel through the new
// fit before any tick: the frame it asks for outlines the cell under it.
TEST_F(LoopGame, ARefitOutlinesTheCellUnderThePointerAtOnce) {
    feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, 29 + 64 * 4 + 32, 14 + 64 * 2 + 32));
    tick();
    ASSERT_TRUE(game.hover_shown);
    ASSERT_EQ(game.hover_column, 4);
    ASSERT_EQ(game.hover_row, 2);
    ALLEGRO_EVENT resize = make_event(ALLEGRO_EVENT_DISPLAY_RESIZE);
    resize.display.width = 1280; // two pixels a unit, the canvas from x = 0
    resize.display.height = 960;
    feed(resize);
    EXPECT_NEAR(game.pointer_x, (29 + 64 * 4 + 32) / 2.0f, 1e-3f);
    EXPECT_TRUE(game.hover_shown);
    EXPECT_EQ(game.hover_column, 2); // x 158.5: (158.5 - 29) / 64
    EXPECT_EQ(game.hover_row, 1);    // y 87: (87 - 14) / 64
    // Shrunk again, the same pixel lies right of the board.
    resize.display.width = 320;
    resize.display.height = 240;
    feed(resize);
    EXPECT_FALSE(game.hover_shown);
}

TEST_F(LoopGame, EscapePressedAndReleasedBetweenTicksEndsTheGameOnTheNextTick) {
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ESCAPE));
    feed(key(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_ESCAPE));
    EXPECT_TRUE(game.running) << "only a tick acts on a key";
    tick();
    EXPECT_FALSE(game.running);
    EXPECT_TRUE(game.redraw) << "the ending tick still asks for its frame";
}

TEST_F(LoopGame, EscapeWhileAPoemIsShownEndsTheGame) {
    reveal_poem(0);
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ESCAPE));
    tick();
    EXPECT_FALSE(game.running);
}

TEST_F(LoopGame, ButtonReleaseBetweenTicksDoesNothing) {
    const Player before = game.board.player;
    feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, 40, 420));
    feed(mouse(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 40, 420, 1));
    tick();
    EXPECT_TRUE(game.running);
    EXPECT_TRUE(game.button_hover);
    // Over a free board cell a release sets no destination either.
    feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, 29 + 64 * 3 + 10, 14 + 64 * 0 + 10));
    feed(mouse(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 0, 0, 1));
    tick();
    EXPECT_EQ(game.board.player.target_column, before.target_column);
    EXPECT_EQ(game.board.player.target_row, before.target_row);
}

TEST_F(LoopGame, OtherMouseButtonsDoNotPressTheExitButton) {
    feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, 35, 445));
    feed(mouse(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 35, 445, 2));
    tick();
    EXPECT_TRUE(game.running);
}

// The exit button's box, both ends included, as the tick sees the pointer
// through the inverse of the fit of a display of that size.
struct ExitCase {
    const char* name;
    int display_width, display_height;
    int mouse_x, mouse_y;
    bool hover;
};

const ExitCase EXIT_CASES[] = {
    // name                 display          mouse x  mouse y  hover
    {"top_left_corner", 640, 480, 3, 413, true},
    {"bottom_right_corner", 640, 480, 67, 477, true},
    {"right_by_a_hundredth", 64000, 48000, 6701, 47700, false},
    {"left_of_the_box", 640, 480, 2, 440, false},
    {"above_the_box", 640, 480, 30, 412, false},
    {"below_the_box", 640, 480, 30, 478, false},
    {"full_hd_inside", 1920, 1080, 150, 1073, true},   // (66.7, 476.9)
    {"full_hd_outside", 1920, 1080, 152, 1073, false}, // (67.6, 476.9)
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

struct ExitTable : LoopGame, ::testing::WithParamInterface<ExitCase> {
    void start_on_display(const ExitCase& c) {
        start(4, 0,
              fit_screen_to_size(c.display_width, c.display_height, VIRTUAL_WIDTH, VIRTUAL_HEIGHT));
    }
};

TEST_P(ExitTable, PointerHighlightsAndPressEnds) {
    const ExitCase& c = GetParam();
    start_on_display(c);
    feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, c.mouse_x, c.mouse_y));
    tick();
    EXPECT_EQ(game.button_hover, c.hover)
        << "pointer at " << game.pointer_x << ", " << game.pointer_y;
    EXPECT_TRUE(game.running) << "hovering alone never ends the game";

    feed(mouse(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, c.mouse_x, c.mouse_y, 1));
    tick();
    EXPECT_EQ(game.running, !c.hover);
}

TEST_P(ExitTable, PressWhileAPoemIsShownEndsTheGameOnlyInTheBox) {
    const ExitCase& c = GetParam();
    start_on_display(c);
    reveal_poem(0);
    feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, c.mouse_x, c.mouse_y));
    feed(mouse(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, c.mouse_x, c.mouse_y, 1));
    tick();
    EXPECT_EQ(game.running, !c.hover);
    // The same click also dismissed the poem (board 0 was done: board 1 is up).
    EXPECT_EQ(game.flags & POEM_REVEALED, 0u);
    EXPECT_EQ(game.level, 1);
}

INSTANTIATE_TEST_SUITE_P(Box, ExitTable, ::testing::ValuesIn(EXIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoopGame, ExitClickWithAPoemOfAnUnfinishedBoardShownEndsTheGame) {
    start(4, 1);
    reveal_poem(0); // poem 1 of board 1 still to find
    click_at(35, 445);
    tick();
    EXPECT_FALSE(game.running);
}

TEST_F(LoopGame, ClickAfterTheLastBoardStopsTheTickBeforeItsFrame) {
    start(4, LAST_LEVEL);
    reveal_poem(LAST_LEVEL);
    click_at(320, 300);
    tick();
    EXPECT_FALSE(game.running);
    EXPECT_NE(game.flags & POEM_REVEALED, 0u) << "the poem stays up for the last frame";
    EXPECT_FALSE(game.redraw) << "the tick stopped before asking for a frame";
}

// Enter and Space put a poem away as a click does; Alt+Enter asks for the
// switch between full screen and a window and puts nothing away; other keys
// leave the poem up.
struct PoemKeyCase {
    const char* name;
    int level;             // the board, its poems all complete but the last
    std::vector<int> keys; // pressed in order before one tick
    bool running;          // after the tick
    bool poem_shown;       // after the tick
    int level_after;
    bool switch_asked;
};

const PoemKeyCase POEM_KEY_CASES[] = {
    // name                      level  keys                                     running  poem level
    // switch
    {"enter_brings_the_next_board", 0, {ALLEGRO_KEY_ENTER}, true, false, 1, false},
    {"space_brings_the_next_board", 0, {ALLEGRO_KEY_SPACE}, true, false, 1, false},
    {"enter_on_the_last_board_ends_the_game",
     LAST_LEVEL,
     {ALLEGRO_KEY_ENTER},
     false,
     true,
     LAST_LEVEL + 1,
     false},
    {"alt_enter_keeps_the_poem", 0, {ALLEGRO_KEY_ALT, ALLEGRO_KEY_ENTER}, true, true, 0, true},
    {"f11_keeps_the_poem", 0, {ALLEGRO_KEY_F11}, true, true, 0, true},
    {"a_direction_key_keeps_the_poem", 0, {ALLEGRO_KEY_RIGHT}, true, true, 0, false},
    {"keypad_enter_keeps_the_poem", 0, {ALLEGRO_KEY_PAD_ENTER}, true, true, 0, false},
};

void PrintTo(const PoemKeyCase& c, std::ostream* os) {
    *os << c.name;
}

struct PoemKeyTable : LoopGame, ::testing::WithParamInterface<PoemKeyCase> {};

TEST_P(PoemKeyTable, KeysOnARevealedPoem) {
    const PoemKeyCase& c = GetParam();
    start(4, c.level);
    reveal_poem(c.level);
    for (int keycode : c.keys)
        feed(key(ALLEGRO_EVENT_KEY_DOWN, keycode));
    tick();
    EXPECT_EQ(game.running, c.running);
    EXPECT_EQ((game.flags & POEM_REVEALED) != 0, c.poem_shown);
    EXPECT_EQ(game.level, c.level_after);
    EXPECT_EQ(game.switch_asked, c.switch_asked);
}

INSTANTIATE_TEST_SUITE_P(Keys, PoemKeyTable, ::testing::ValuesIn(POEM_KEY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoopGame, EnterOnAPoemOfAnUnfinishedBoardPutsItAway) {
    start(4, 1);
    reveal_poem(0); // poem 1 of board 1 still to find
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ENTER));
    tick();
    EXPECT_EQ(game.flags & POEM_REVEALED, 0u);
    EXPECT_EQ(game.level, 1) << "the same board goes on";
    EXPECT_TRUE(game.running);
}

// The walk by keys through the game's own tick: a tile is picked up where the
// character stops, not where it passes, and a key held as a poem comes up
// walks nothing after it.
struct KeyWalkGame : LoopGame {
    // Board 0 cleared, the character at (0, 0), the poem's three tiles at the
    // cells given (slot 0, 1, 2).
    void lay_tiles(std::vector<std::pair<int, int>> cells) {
        for (auto& column : game.board.cells)
            for (CellCode& cell : column)
                cell = 0;
        Player& p = game.board.player;
        p = Player{};
        p.direction = Direction::Down;
        for (int slot = 0; slot < int(cells.size()); ++slot)
            game.board
                .cells[size_t(cells[size_t(slot)].first)][size_t(cells[size_t(slot)].second)] =
                word_tile_code(0, slot);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            tick();
    }
    CellCode at(int c, int r) const { return game.board.cells[size_t(c)][size_t(r)]; }
};

TEST_F(KeyWalkGame, AHeldKeyPassesATileByAndAStopPicksItUp) {
    lay_tiles({{1, 0}, {5, 5}, {6, 5}});
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_D));
    ticks(20); // held past the delay: on past (1, 0), into the second step
    feed(key(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_D));
    ticks(30);
    EXPECT_EQ(game.board.player.column, 2) << "the step under way finished";
    EXPECT_EQ(at(1, 0), word_tile_code(0, 0)) << "passed by, not picked up";
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_A));
    feed(key(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_A));
    ticks(12);
    EXPECT_EQ(game.board.player.column, 1);
    EXPECT_EQ(at(1, 0), 0) << "stopped on, picked up";
    EXPECT_TRUE(game.board.sets[0].slots[0].collected);
}

TEST_F(KeyWalkGame, ATapStillDownAsItsStepEndsPicksTheTileUpOnceLetGo) {
    lay_tiles({{1, 0}, {5, 5}, {6, 5}});
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_RIGHT));
    ticks(13); // the step ends on tick 11: down since, short of the delay
    EXPECT_EQ(game.board.player.column, 1);
    EXPECT_EQ(at(1, 0), word_tile_code(0, 0)) << "waiting on the tile, not stopped";
    feed(key(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_RIGHT));
    ticks(20);
    EXPECT_EQ(game.board.player.column, 1) << "a tap walks one cell";
    EXPECT_EQ(at(1, 0), 0) << "stopped on, picked up";
}

TEST_F(KeyWalkGame, AKeyHeldAsTheWindowLosesTheKeyboardStopsAfterItsStep) {
    lay_tiles({{5, 5}, {6, 5}, {7, 5}});
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_RIGHT));
    ticks(5);
    // Alt+Tab: the key is let go in another window, and no key-up comes.
    feed(make_event(ALLEGRO_EVENT_DISPLAY_SWITCH_OUT));
    ticks(40);
    EXPECT_EQ(game.board.player.column, 1);
    EXPECT_FALSE(game.board.player.stepping);
}

TEST_F(KeyWalkGame, AKeyHeldAsAPoemComesUpWalksNothingAfterIt) {
    lay_tiles({{1, 0}, {1, 1}, {1, 2}});
    game.board.sets[0].slots[0].collected = true;
    game.board.sets[0].slots[1].collected = true;
    game.board.cells[1][0] = 0;
    game.board.cells[1][1] = 0;
    game.board.cells[1][3] = 3; // scenery stops the walk on the last tile
    game.board.player.column = game.board.player.target_column = 1;
    game.board.player.row = game.board.player.target_row = 1;
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_DOWN));
    ticks(12);
    ASSERT_NE(game.flags & POEM_REVEALED, 0u) << "blocked on the tile, the poem is up";
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_RIGHT)); // held with Down
    ticks(2);
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ENTER));
    ticks(1);
    ASSERT_EQ(game.level, 1) << "Enter brought the next board";
    const Player before = game.board.player;
    ticks(40); // both keys still held
    EXPECT_EQ(game.board.player.column, before.column);
    EXPECT_EQ(game.board.player.row, before.row);
    // The next board leaves the character's row free: a new press walks.
    feed(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_RIGHT));
    ticks(12);
    EXPECT_EQ(game.board.player.column, before.column + 1) << "a new press walks";
}

// A game under way follows the display's size: a resize event refits its
// canvas, with its board and columns, into the new size, centred, and the
// pointer maps by the new fit, so a click lands on the cell drawn under it.
struct RefitCase {
    const char* name;
    int began_width, began_height;
    int width, height;
    int columns;     // the board's, from the size the game began at
    float left, top; // where column 0's top-left corner is drawn, in pixels
    float unit;      // pixels a unit
};

const RefitCase REFIT_CASES[] = {
    // name                    began        resized to   columns  left    top     scale
    {"wide_into_4_3", 1920, 1080, 1024, 768, 13, 8.4f, 112.8f, 1.2f},
    {"wide_into_5_4", 1920, 1080, 1280, 1024, 13, 10.5f, 173.0f, 1.5f},
    {"wide_into_portrait", 1920, 1080, 768, 1366, 13, 6.3f, 479.6f, 0.9f},
    {"narrow_into_wide", 1024, 768, 1920, 1080, 9, 305.25f, 31.5f, 2.25f},
    {"narrow_into_wider_still", 1024, 768, 3840, 1080, 9, 1265.25f, 31.5f, 2.25f},
    {"wide_back_to_its_own_size", 1920, 1080, 1920, 1080, 13, 15.75f, 31.5f, 2.25f},
    {"tall_back_to_its_own_size", 1280, 1024, 1280, 1024, 9, 58.0f, 28.0f, 2.0f},
};

void PrintTo(const RefitCase& c, std::ostream* os) {
    *os << c.name;
}

struct RefitTable : LoopGame, ::testing::WithParamInterface<RefitCase> {
    void begin_on(int width, int height) {
        destroy_board(game.board);
        Rng rng;
        seed_from_value(rng, SEED);
        begin_game(game, fit_screen_to_size(width, height, VIRTUAL_WIDTH, VIRTUAL_HEIGHT), rng);
        game.poems.assign(4, HaikuEntry{});
        generate_level(game.rng, game.board, game.poems, 0);
    }

    void resize_to(int width, int height) {
        ALLEGRO_EVENT e = make_event(ALLEGRO_EVENT_DISPLAY_RESIZE);
        e.display.width = width;
        e.display.height = height;
        feed(e);
    }
};

TEST_P(RefitTable, BoardKeptAndPointerMappedByTheNewFit) {
    const RefitCase& c = GetParam();
    begin_on(c.began_width, c.began_height);
    if (c.began_width == c.width) // there and back: the way there first
        resize_to(c.height, c.width);
    resize_to(c.width, c.height);
    EXPECT_EQ(game.board.columns, c.columns);
    float x = float(game.board_left), y = float(BOARD_TOP);
    al_transform_coordinates(&game.fit.transform, &x, &y);
    EXPECT_NEAR(x, c.left, 0.01f);
    EXPECT_NEAR(y, c.top, 0.01f);
    EXPECT_FLOAT_EQ(game.fit.transform.m[0][0], c.unit);
    EXPECT_TRUE(game.redraw) << "a frame at the new size is due";
    // A click at the middle of each corner cell, in pixels, names that cell.
    for (const auto& cell : {std::pair<int, int>{0, 0}, {c.columns - 1, BOARD_ROWS - 1}}) {
        feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, int(c.left + float(64 * cell.first + 32) * c.unit),
                   int(c.top + float(64 * cell.second + 32) * c.unit)));
        tick();
        EXPECT_EQ(game.hover_column, cell.first);
        EXPECT_EQ(game.hover_row, cell.second);
    }
    // And the exit button, drawn at (3, 413) to (67, 477) units, is under it.
    feed(mouse(ALLEGRO_EVENT_MOUSE_AXES, int(c.left + float(35 - game.board_left) * c.unit),
               int(c.top + (445 - BOARD_TOP) * c.unit)));
    tick();
    EXPECT_TRUE(game.button_hover);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RefitTable, ::testing::ValuesIn(REFIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Every member equal: a transform's bytes may differ in padding alone.
bool same_transform(const ALLEGRO_TRANSFORM& a, const ALLEGRO_TRANSFORM& b) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (a.m[row][column] != b.m[row][column])
                return false;
    return true;
}

TEST_F(RefitTable, BackAtTheSizeItBeganTheFitIsTheOneItBeganWith) {
    begin_on(1280, 1024);
    const ScreenFit began = game.fit;
    resize_to(800, 600);
    EXPECT_FALSE(same_transform(game.fit.transform, began.transform));
    resize_to(1280, 1024);
    EXPECT_TRUE(same_transform(game.fit.transform, began.transform))
        << "the room below the canvas, as when the game began";
}

TEST_F(RefitTable, ASizeOfNoPixelsOrTheSameSizeChangesNothing) {
    begin_on(1024, 768);
    game.redraw = false;
    for (auto size : {std::pair<int, int>{0, 0}, {1024, 0}, {1024, 768}}) {
        EXPECT_FALSE(refit_game(game, size.first, size.second));
        resize_to(size.first, size.second);
        EXPECT_FALSE(game.redraw) << size.first << " x " << size.second;
        EXPECT_FLOAT_EQ(game.fit.transform.m[0][0], 1.6f);
    }
}

// What run_game does around its asset loading, from a given second, with blank
// poems and no asset: begin_game, then start_play's pre-warm and board 0.
void begin_without_assets(GameState& game, uint64_t seconds) {
    Rng rng;
    seed_from_value(rng, seconds);
    begin_game(game, fit_screen_to_target(VIRTUAL_WIDTH, VIRTUAL_HEIGHT), rng);
    game.poems.assign(4, HaikuEntry{});
    start_play(game, nullptr);
}

bool same_particles(const GameState& a, const GameState& b) {
    auto same = [](const Particle& p, const Particle& q) {
        return p.alive == q.alive && p.x == q.x && p.y == q.y && p.vx == q.vx && p.vy == q.vy &&
               p.scale == q.scale && p.angle == q.angle;
    };
    const std::deque<Particle>& pa = a.falling.particles;
    const std::deque<Particle>& pb = b.falling.particles;
    return std::equal(pa.begin(), pa.end(), pb.begin(), pb.end(), same);
}

TEST_F(LoopGame, GamesBegunInTheSameSecondAreOneGame) {
    // Same second, same display: the same pre-warmed particles and board 0.
    GameState first{}, again{}, next_second{};
    begin_without_assets(first, SEED);
    begin_without_assets(again, SEED);
    begin_without_assets(next_second, SEED + 1);
    EXPECT_FALSE(first.falling.particles.empty());
    EXPECT_TRUE(same_particles(first, again));
    EXPECT_EQ(first.board.cells, again.board.cells);
    // The second is the seed: one later, another game.
    EXPECT_FALSE(same_particles(first, next_second));
    EXPECT_NE(first.board.cells, next_second.board.cells);
    for (GameState* game : {&first, &again, &next_second})
        end_game(*game, nullptr, nullptr);
}

// The loop itself, on an event queue of the test's own: events are posted
// from a user source, and the frame function only counts.
struct LoopRun : LoopGame {
    ALLEGRO_EVENT_QUEUE* queue = nullptr;
    TickSource* ticks = nullptr;
    ALLEGRO_EVENT_SOURCE source{};
    static int frames;
    static int ticks_at_frame;
    int ticks_before = 0;

    static void count_frame(const GameState& game, BoardLayer& /*layer*/) {
        ++frames;
        ticks_at_frame = game.falling.tick_count;
    }

    void SetUp() override {
        LoopGame::SetUp();
        queue = al_create_event_queue();
        ASSERT_NE(queue, nullptr);
        al_init_user_event_source(&source);
        al_register_event_source(queue, &source);
        frames = 0;
        ticks_at_frame = -1;
        ticks_before = game.falling.tick_count;
    }

    void TearDown() override {
        destroy_tick_source(ticks);
        al_destroy_event_queue(queue);
        al_destroy_user_event_source(&source);
        LoopGame::TearDown();
    }

    void post(ALLEGRO_EVENT event) { al_emit_user_event(&source, &event, nullptr); }

    // Ticks running on the queue, as in a real game, so late ticks pile up
    // behind the ending.
    void start_running_ticks() {
        ticks = create_tick_source(queue);
        ASSERT_NE(ticks, nullptr);
        start_ticks(*ticks);
    }
};

int LoopRun::frames = 0;
int LoopRun::ticks_at_frame = 0;

TEST_F(LoopRun, TwoQueuedTicksRunThenOneFrameIsDrawn) {
    post(make_event(TICK_EVENT));
    post(make_event(TICK_EVENT));
    post(make_event(ALLEGRO_EVENT_DISPLAY_CLOSE));
    run_game_loop(game, queue, count_frame);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(ticks_at_frame, ticks_before + 2) << "both ticks ran before the frame";
    EXPECT_FALSE(game.redraw);
}

TEST_F(LoopRun, ExposeAloneDrawsAFrameAndMovesNothing) {
    post(make_event(ALLEGRO_EVENT_DISPLAY_EXPOSE));
    post(make_event(ALLEGRO_EVENT_DISPLAY_CLOSE));
    run_game_loop(game, queue, count_frame);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(ticks_at_frame, ticks_before);
}

TEST_F(LoopRun, CloseWithNothingDueDrawsNoFrame) {
    post(make_event(ALLEGRO_EVENT_DISPLAY_CLOSE));
    run_game_loop(game, queue, count_frame);
    EXPECT_EQ(frames, 0);
}

TEST_F(LoopRun, EventsAfterTheEndingAreStillHandled) {
    post(make_event(ALLEGRO_EVENT_DISPLAY_CLOSE));
    post(make_event(TICK_EVENT));
    run_game_loop(game, queue, count_frame);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(ticks_at_frame, ticks_before + 1);
}

// The click that ends the last board stops its tick with the poem up and the
// click still pressed, and the loop goes on to the events queued behind it: a
// tick there meets the same click again. The game stays over on its poem and
// no board is made for a poem the collection does not have.
struct LastBoardCase {
    const char* name;
    int poems;
    int last_level;
};

const LastBoardCase LAST_BOARD_CASES[] = {
    // name        poems  last board
    {"two_poems", 2, 1},
    {"six_poems", 6, LAST_LEVEL},
};

void PrintTo(const LastBoardCase& c, std::ostream* os) {
    *os << c.name;
}

struct LastBoardTable : LoopRun, ::testing::WithParamInterface<LastBoardCase> {
    static int board_frames;
    static void count_board_frame(const GameState& game, BoardLayer& /*layer*/) {
        board_frames += !(game.flags & POEM_REVEALED);
    }
};

int LastBoardTable::board_frames = 0;

TEST_P(LastBoardTable, ATickBehindTheEndingClickLeavesTheGameOver) {
    const LastBoardCase& c = GetParam();
    start(c.poems, c.last_level);
    reveal_poem(c.last_level);
    const std::vector<std::vector<CellCode>> cells = game.board.cells;
    post(mouse(ALLEGRO_EVENT_MOUSE_AXES, 320, 240));
    post(mouse(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 320, 240, 1));
    post(make_event(TICK_EVENT));
    post(make_event(TICK_EVENT));
    board_frames = 0;
    run_game_loop(game, queue, count_board_frame);
    EXPECT_FALSE(game.running);
    EXPECT_NE(game.flags & POEM_REVEALED, 0u) << "the last poem stays up";
    EXPECT_EQ(board_frames, 0);
    EXPECT_EQ(game.board.set_count, c.last_level + 1);
    EXPECT_EQ(game.board.cells, cells) << "no board after the last";
}

INSTANTIATE_TEST_SUITE_P(Collections, LastBoardTable, ::testing::ValuesIn(LAST_BOARD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The loop one pass at a time: the board screen is drawn after every tick,
// the poem screen only when its picture changes. Each pass's events are
// letters: T a tick, E an expose event, X the pointer into the exit box, O out
// of it, K a click on the board (it puts a poem away), Z a resize to 1024 x
// 768; R reveals the board's first poem and N the next one, before that
// pass's events. Frames drawn: b the board, p the poem, h the poem with the
// exit button lit, . none.
struct PoemFramesCase {
    const char* name;
    int level;
    std::vector<const char*> passes;
    const char* frames; // one letter a pass
};

const PoemFramesCase POEM_FRAMES_CASES[] = {
    // name                              level  events of each pass           frames
    {"board_draws_after_every_tick", 0, {"T", "T", "TT"}, "bbb"},
    {"poem_draws_once", 0, {"T", "RT", "T", "TT"}, "bp.."},
    {"exit_highlight_draws_on_and_off", 0, {"RT", "XT", "T", "OT", "T"}, "ph.p."},
    {"expose_draws_the_poem_again", 0, {"RT", "E", "T"}, "pp."},
    {"next_poem_draws", 1, {"RT", "T", "NT"}, "p.p"},
    {"click_brings_the_next_board", 0, {"RT", "T", "KT", "T"}, "p.bb"},
    {"resize_draws_the_poem_again", 0, {"RT", "T", "Z", "T"}, "p.p."},
};

void PrintTo(const PoemFramesCase& c, std::ostream* os) {
    *os << c.name;
}

struct PoemFrames : LoopRun, ::testing::WithParamInterface<PoemFramesCase> {
    static std::string drawn;

    static void record_frame(const GameState& game, BoardLayer& /*layer*/) {
        if (!(game.flags & POEM_REVEALED))
            drawn += 'b';
        else
            drawn += game.button_hover ? 'h' : 'p';
    }

    void post_events(const char* events) {
        for (const char* e = events; *e; ++e) {
            switch (*e) {
            case 'T':
                post(make_event(TICK_EVENT));
                break;
            case 'E':
                post(make_event(ALLEGRO_EVENT_DISPLAY_EXPOSE));
                break;
            case 'X':
                post(mouse(ALLEGRO_EVENT_MOUSE_AXES, 20, 460));
                break;
            case 'O':
                post(mouse(ALLEGRO_EVENT_MOUSE_AXES, 320, 240));
                break;
            case 'K':
                post(mouse(ALLEGRO_EVENT_MOUSE_AXES, 320, 240));
                post(mouse(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 320, 240, 1));
                break;
            case 'Z': {
                ALLEGRO_EVENT e = make_event(ALLEGRO_EVENT_DISPLAY_RESIZE);
                e.display.width = 1024;
                e.display.height = 768;
                post(e);
                break;
            }
            case 'R':
                reveal_poem(0);
                break;
            case 'N':
                reveal_poem(game.revealed_set + 1);
                break;
            }
        }
    }
};

std::string PoemFrames::drawn;

TEST_P(PoemFrames, APoemIsDrawnOnlyWhenItsPictureChanges) {
    const PoemFramesCase& c = GetParam();
    start(4, c.level);
    std::string frames;
    for (const char* events : c.passes) {
        post_events(events);
        drawn.clear();
        game_loop_pass(game, queue, record_frame);
        EXPECT_LE(drawn.size(), 1u) << "one frame at most a pass";
        frames += drawn.empty() ? "." : drawn;
        EXPECT_FALSE(game.redraw);
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_TRUE(game.running);
}

INSTANTIATE_TEST_SUITE_P(Passes, PoemFrames, ::testing::ValuesIn(POEM_FRAMES_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Every way a game ends, through the real loop with running ticks, then the
// teardown: the title menu must find the ticks stopped and the queue empty,
// and every tick emitted given back.
struct Ending {
    const char* name;
    int level;            // board the game is on
    bool poem_shown;      // the board's last poem is up
    const char* sequence; // E escape, X exit click, C close, K click elsewhere
};

const Ending ENDINGS[] = {
    // name                   level  poem   events
    {"escape", 0, false, "E"},
    {"exit_button", 0, false, "X"},
    {"close_box", 0, false, "C"},
    {"exit_button_on_poem", 2, true, "X"},
    {"after_last_board", LAST_LEVEL, true, "K"},
};

void PrintTo(const Ending& c, std::ostream* os) {
    *os << c.name;
}

struct EndingTable : LoopRun, ::testing::WithParamInterface<Ending> {};

TEST_P(EndingTable, TeardownLeavesTicksStoppedAndQueueEmpty) {
    const Ending& c = GetParam();
    start(4, c.level);
    if (c.poem_shown)
        reveal_poem(c.level);
    start_running_ticks();
    for (const char* p = c.sequence; *p; ++p) {
        switch (*p) {
        case 'E':
            post(key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ESCAPE));
            break;
        case 'X':
            post(mouse(ALLEGRO_EVENT_MOUSE_AXES, 20, 460));
            post(mouse(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 20, 460, 1));
            break;
        case 'C':
            post(make_event(ALLEGRO_EVENT_DISPLAY_CLOSE));
            break;
        case 'K':
            post(mouse(ALLEGRO_EVENT_MOUSE_AXES, 320, 240));
            post(mouse(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 320, 240, 1));
            break;
        }
    }
    run_game_loop(game, queue, count_frame);
    EXPECT_FALSE(game.running);
    // Late ticks and the key-up of the ending key arrive after the loop.
    post(key(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_ESCAPE));
    al_rest(0.05);

    game.poems.clear(); // blank entries own nothing
    end_game(game, ticks, queue);
    EXPECT_FALSE(ticks->running);
    EXPECT_TRUE(al_is_event_queue_empty(queue));
    EXPECT_EQ(ticks->undelivered.load(), 0) << "a tick handled or dropped is given back";
    al_rest(0.05);
    EXPECT_TRUE(al_is_event_queue_empty(queue)) << "no tick after the teardown";
    EXPECT_TRUE(game.falling.particles.empty());
    EXPECT_TRUE(game.poems.empty());
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTable, ::testing::ValuesIn(ENDINGS),
                         [](const auto& info) { return std::string(info.param.name); });

// A game that cannot start names the file at fault, and what it did load is
// released by the same teardown. Run in a scratch directory holding only the
// files a case gives it (the tests use the plain file system, so bare asset
// names resolve in the working directory).
enum class Asset { Missing, Real, Empty, Broken, Small };

struct StartCase {
    const char* name;
    Asset font, poems, tiles;
    const char* named; // file the message must name; null: the game starts
};

const StartCase START_CASES[] = {
    // name               jap.otf         haiku.txt       tiles.png       named
    {"no_font", Asset::Missing, Asset::Real, Asset::Real, "jap.otf"},
    {"empty_font", Asset::Empty, Asset::Real, Asset::Real, "jap.otf"},
    {"not_a_font", Asset::Broken, Asset::Real, Asset::Real, "jap.otf"},
    {"no_poems", Asset::Real, Asset::Missing, Asset::Real, "haiku.txt"},
    {"empty_poems", Asset::Real, Asset::Empty, Asset::Real, "haiku.txt"},
    {"no_complete_poem", Asset::Real, Asset::Broken, Asset::Real, "haiku.txt"},
    {"no_tiles", Asset::Real, Asset::Real, Asset::Missing, "tiles.png"},
    {"tiles_not_an_image", Asset::Real, Asset::Real, Asset::Broken, "tiles.png"},
    {"tiles_too_small", Asset::Real, Asset::Real, Asset::Small, "tiles.png"},
    {"everything_present", Asset::Real, Asset::Real, Asset::Real, nullptr},
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

struct StartTable : LoopGame, ::testing::WithParamInterface<StartCase> {
    std::string old_dir;
    std::string dir;

    void SetUp() override {
        LoopGame::SetUp();
        al_init_primitives_addon(); // the title cards are drawn with it
        al_init_font_addon();
        al_init_ttf_addon();
        al_init_image_addon();
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        old_dir = buffer;
        char name[] = "/tmp/plumrae_start_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    void TearDown() override {
        for (const char* file : {"jap.otf", "haiku.txt", "tiles.png"})
            std::remove(file);
        EXPECT_EQ(chdir(old_dir.c_str()), 0);
        rmdir(dir.c_str());
        LoopGame::TearDown();
    }

    static void write(const char* file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    static void copy_real(const char* file) {
        std::ifstream in(std::string(PLUMRAE_DATA_DIR) + "/" + file, std::ios::binary);
        std::ofstream out(file, std::ios::binary);
        out << in.rdbuf();
    }

    static void place(const char* file, Asset asset, const std::string& broken) {
        switch (asset) {
        case Asset::Missing:
            break;
        case Asset::Real:
            copy_real(file);
            break;
        case Asset::Empty:
            write(file, "");
            break;
        case Asset::Broken:
            write(file, broken);
            break;
        case Asset::Small: {
            ALLEGRO_BITMAP* small = al_create_bitmap(64, 64);
            al_save_bitmap(file, small);
            al_destroy_bitmap(small);
            break;
        }
        }
    }
};

TEST_P(StartTable, FailureNamesTheFileAndLeavesNothingBehind) {
    const StartCase& c = GetParam();
    place("jap.otf", c.font, "this is not a font\n");
    place("haiku.txt", c.poems, "A title\nfirst verse\nsecond verse\n");
    place("tiles.png", c.tiles, "\x89PNG but not really");

    game.poems.clear();
    std::string error;
    const bool started = load_game_assets(game, &error);
    EXPECT_EQ(al_get_target_bitmap(), target) << "loading keeps the drawing target";
    if (c.named) {
        EXPECT_FALSE(started);
        EXPECT_EQ(error.rfind(c.named, 0), 0u) << "message: " << error;
        EXPECT_GT(error.size(), std::string(c.named).size() + 4) << "and says what is wrong";
    } else {
        EXPECT_TRUE(started) << error;
        EXPECT_NE(game.game_font, nullptr);
        EXPECT_NE(game.keys_font, nullptr);
        EXPECT_FALSE(game.poems.empty());
        EXPECT_NE(game.atlas.sheet, nullptr);
    }
    end_game(game, nullptr, nullptr);
    EXPECT_EQ(game.game_font, nullptr);
    EXPECT_EQ(game.keys_font, nullptr);
    EXPECT_TRUE(game.poems.empty());
    EXPECT_EQ(game.atlas.sheet, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Assets, StartTable, ::testing::ValuesIn(START_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
