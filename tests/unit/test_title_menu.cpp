#include "screens/title_menu.h"

#include "platform/ticks.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// Boxes as a font might measure them; "Quit" has an x offset of 1 to show the
// Quit row's different centring.
const TextBox PLAY_BOX{0, 2, 40, 20};
const TextBox PLAY_SELECTED_BOX{0, 2, 100, 20};
const TextBox QUIT_BOX{1, 2, 41, 20};
const TextBox QUIT_SELECTED_BOX{1, 2, 101, 20};

MenuLayout layout_for(int width, int height) {
    return make_menu_layout(width, height, PLAY_BOX, PLAY_SELECTED_BOX, QUIT_BOX,
                            QUIT_SELECTED_BOX);
}

struct LayoutCase {
    const char* name;
    int width, height;
    float scale, menu_width, offset_y;
};

// Narrower than MENU_MIN_WIDTH (600) at its full height, a target gets the
// menu space at 600 units wide, centred on its height, so the title, the
// items and the keys line stay whole.
const LayoutCase LAYOUT_CASES[] = {
    // name        w     h     scale       menu width  offset y
    {"xga", 1024, 768, 1.6f, 640.0f, 0.0f},
    {"full_hd", 1920, 1080, 2.25f, 853.3333f, 0.0f},
    {"tall_5_4", 1280, 1024, 2.1333333f, 600.0f, 0.0f},
    {"just_wide_enough", 750, 600, 1.25f, 600.0f, 0.0f},
    {"portrait", 600, 800, 1.0f, 600.0f, 160.0f},
    {"portrait_full_hd", 1080, 1920, 1.8f, 600.0f, 528.0f},
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, RowsAreCentredAndStacked) {
    const LayoutCase& c = GetParam();
    MenuLayout layout = layout_for(c.width, c.height);
    EXPECT_FLOAT_EQ(layout.scale, c.scale);
    EXPECT_NEAR(layout.width, c.menu_width, 1e-3);
    EXPECT_FLOAT_EQ(layout.offset_y, c.offset_y);
    // The menu space lies whole on the target.
    EXPECT_LE(layout.width * layout.scale, float(c.width) + 0.01f);
    EXPECT_LE(layout.offset_y + MENU_HEIGHT * layout.scale, float(c.height) + 0.5f);
    const float middle = c.menu_width / 2;
    EXPECT_NEAR(layout.play_x, middle - 20, 1e-3);
    EXPECT_NEAR(layout.play_selected_x, middle - 50, 1e-3);
    // Quit: width less the x offset, so 40 and 100 wide.
    EXPECT_NEAR(layout.quit_x, middle - 20, 1e-3);
    EXPECT_NEAR(layout.quit_selected_x, middle - 50, 1e-3);
    EXPECT_FLOAT_EQ(layout.play_box.top, 300.0f);
    EXPECT_FLOAT_EQ(layout.play_box.bottom, 320.0f);
    EXPECT_NEAR(layout.play_box.right - layout.play_box.left, 100.0f, 1e-3);
    EXPECT_FLOAT_EQ(layout.quit_top, 325.0f);
    EXPECT_FLOAT_EQ(layout.quit_box.bottom, 345.0f);
    // The box is the bbw of "> Quit <", not the width used to centre it.
    EXPECT_NEAR(layout.quit_box.right - layout.quit_box.left, 101.0f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Targets, LayoutTable, ::testing::ValuesIn(LAYOUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LayoutTable, ALayoutResizedIsTheLayoutOfTheNewSize) {
    const LayoutCase& c = GetParam();
    const MenuLayout resized = resize_menu_layout(layout_for(1024, 768), c.width, c.height);
    const MenuLayout made = layout_for(c.width, c.height);
    EXPECT_FLOAT_EQ(resized.scale, made.scale);
    EXPECT_FLOAT_EQ(resized.width, made.width);
    EXPECT_FLOAT_EQ(resized.offset_y, made.offset_y);
    EXPECT_FLOAT_EQ(resized.quit_box.left, made.quit_box.left);
    EXPECT_FLOAT_EQ(resized.quit_box.bottom, made.quit_box.bottom);
}

// One thing that reaches the menu's queue. Positions are display pixels on
// 1024 x 768 (1.6 pixels a menu unit): Play's box spans x 270..370 and y
// 300..320 in menu units, Quit's x 270..371 and y 325..345.
enum class Op { KeyDown, KeyUp, Move, Press, Release, Tick, Close, Expose, Resize, KeyboardLost };

struct Step {
    Op op;
    int a, b; // key code, button, pointer x and y, or the display's new size
};

constexpr Step key(int code) {
    return {Op::KeyDown, code, 0};
}
constexpr Step key_up(int code) {
    return {Op::KeyUp, code, 0};
}
constexpr Step move(int x, int y) {
    return {Op::Move, x, y};
}
constexpr Step press(int button = 1) {
    return {Op::Press, button, 0};
}
constexpr Step release(int button = 1) {
    return {Op::Release, button, 0};
}
constexpr Step resize(int width, int height) {
    return {Op::Resize, width, height};
}
constexpr Step TICK{Op::Tick, 0, 0};
constexpr Step CLOSE{Op::Close, 0, 0};
constexpr Step EXPOSE{Op::Expose, 0, 0};
constexpr Step KEYBOARD_LOST{Op::KeyboardLost, 0, 0};

const Step ON_PLAY = move(512, 496);
const Step ON_QUIT = move(512, 536);
const Step OFF_ITEMS = move(10, 10);
// x = 432 px is exactly the boxes' left edge, 270 units: not strictly inside.
const Step ON_PLAY_EDGE = move(432, 496);

ALLEGRO_EVENT event_for(const Step& step) {
    ALLEGRO_EVENT e{};
    switch (step.op) {
    case Op::KeyDown:
    case Op::KeyUp:
        e.type = step.op == Op::KeyDown ? ALLEGRO_EVENT_KEY_DOWN : ALLEGRO_EVENT_KEY_UP;
        e.keyboard.keycode = step.a;
        break;
    case Op::Move:
        e.type = ALLEGRO_EVENT_MOUSE_AXES;
        e.mouse.x = step.a;
        e.mouse.y = step.b;
        break;
    case Op::Press:
    case Op::Release:
        e.type =
            step.op == Op::Press ? ALLEGRO_EVENT_MOUSE_BUTTON_DOWN : ALLEGRO_EVENT_MOUSE_BUTTON_UP;
        e.mouse.button = unsigned(step.a);
        break;
    case Op::Tick:
        e.type = TICK_EVENT;
        break;
    case Op::Close:
        e.type = ALLEGRO_EVENT_DISPLAY_CLOSE;
        break;
    case Op::Expose:
        e.type = ALLEGRO_EVENT_DISPLAY_EXPOSE;
        break;
    case Op::KeyboardLost:
        e.type = ALLEGRO_EVENT_DISPLAY_SWITCH_OUT;
        break;
    case Op::Resize:
        // From no display: the menu takes the size the event carries.
        e.type = ALLEGRO_EVENT_DISPLAY_RESIZE;
        e.display.width = step.a;
        e.display.height = step.b;
        break;
    }
    return e;
}

struct MenuCase {
    const char* name;
    std::vector<Step> steps;
    bool running;
    MenuChoice choice;
    MenuItem selection;
    MenuItem hover;
};

const MenuItem PLAY = MenuItem::Play;
const MenuItem QUIT = MenuItem::Quit;
const MenuItem NONE = MenuItem::None;
const MenuChoice CHOOSE_PLAY = MenuChoice::Play;
const MenuChoice CHOOSE_QUIT = MenuChoice::Quit;

const int UP = ALLEGRO_KEY_UP, DOWN = ALLEGRO_KEY_DOWN, W = ALLEGRO_KEY_W, S = ALLEGRO_KEY_S;
const int ENTER = ALLEGRO_KEY_ENTER, SPACE = ALLEGRO_KEY_SPACE, ESCAPE = ALLEGRO_KEY_ESCAPE;
const int ALT = ALLEGRO_KEY_ALT, F11 = ALLEGRO_KEY_F11;
// Play's box at 1920 x 1080 (2.25 pixels a unit, 853.3 units wide): x 847.5
// to 1072.5 and y 675 to 720 pixels. At 1024 x 768 that spot is off the items.
const Step ON_PLAY_FULL_HD = move(960, 700);

const MenuCase MENU_CASES[] = {
    // name, steps, running, choice, selection, hover
    {"idle_tick", {TICK}, true, CHOOSE_QUIT, PLAY, NONE},
    {"down_flips", {key(DOWN), TICK}, true, CHOOSE_QUIT, QUIT, NONE},
    {"w_and_s_flip_back", {key(S), TICK, key(W), TICK}, true, CHOOSE_QUIT, PLAY, NONE},
    {"up_and_down_in_one_tick_flip_once",
     {key(UP), key(DOWN), TICK},
     true,
     CHOOSE_QUIT,
     QUIT,
     NONE},
    {"held_key_does_not_repeat", {key(DOWN), TICK, TICK, TICK}, true, CHOOSE_QUIT, QUIT, NONE},
    {"press_and_release_between_ticks",
     {key(DOWN), key_up(DOWN), TICK},
     true,
     CHOOSE_QUIT,
     QUIT,
     NONE},
    {"left_and_right_do_nothing",
     {key(ALLEGRO_KEY_LEFT), key(ALLEGRO_KEY_D), TICK},
     true,
     CHOOSE_QUIT,
     PLAY,
     NONE},
    {"enter_on_play", {key(ENTER), TICK}, false, CHOOSE_PLAY, PLAY, NONE},
    {"space_on_play", {key(SPACE), TICK}, false, CHOOSE_PLAY, PLAY, NONE},
    {"down_then_enter", {key(DOWN), TICK, key(ENTER), TICK}, false, CHOOSE_QUIT, QUIT, NONE},
    {"keys_wait_for_the_tick", {key(ENTER)}, true, CHOOSE_QUIT, PLAY, NONE},
    {"escape", {key(ESCAPE), TICK}, false, CHOOSE_QUIT, PLAY, NONE},
    {"escape_and_enter_in_one_tick",
     {key(ESCAPE), key(ENTER), TICK},
     false,
     CHOOSE_PLAY,
     PLAY,
     NONE},
    {"hover_quit_then_enter", {ON_QUIT, key(ENTER), TICK}, false, CHOOSE_QUIT, QUIT, QUIT},
    {"moving_off_keeps_selection", {ON_QUIT, OFF_ITEMS, TICK}, true, CHOOSE_QUIT, QUIT, NONE},
    {"box_edge_is_outside", {ON_PLAY_EDGE, TICK}, true, CHOOSE_QUIT, PLAY, NONE},
    {"click_play", {ON_PLAY, press(), release(), TICK}, false, CHOOSE_PLAY, PLAY, PLAY},
    {"click_quit", {ON_QUIT, press(), release(), TICK}, false, CHOOSE_QUIT, QUIT, QUIT},
    {"release_acts_on_hover_at_next_tick",
     {ON_PLAY, press(), release(), ON_QUIT, TICK},
     false,
     CHOOSE_QUIT,
     QUIT,
     QUIT},
    {"press_drag_off_and_back",
     {ON_PLAY, press(), OFF_ITEMS, ON_PLAY, release(), TICK},
     true,
     CHOOSE_QUIT,
     PLAY,
     NONE},
    {"press_drag_onto_other_item",
     {ON_PLAY, press(), ON_QUIT, release(), TICK},
     true,
     CHOOSE_QUIT,
     PLAY,
     NONE},
    {"press_outside_drag_onto_play",
     {OFF_ITEMS, press(), ON_PLAY, release(), TICK},
     true,
     CHOOSE_QUIT,
     PLAY,
     NONE},
    {"next_move_after_release_hovers",
     {ON_PLAY, press(), OFF_ITEMS, ON_PLAY, release(), TICK, ON_PLAY},
     true,
     CHOOSE_QUIT,
     PLAY,
     PLAY},
    {"drag_within_play_keeps_hover",
     {ON_PLAY, press(), move(520, 500), release(), TICK},
     false,
     CHOOSE_PLAY,
     PLAY,
     PLAY},
    {"release_without_movement", {press(), release(), TICK}, true, CHOOSE_QUIT, PLAY, NONE},
    {"buttons_2_to_5",
     {ON_QUIT, press(2), release(2), press(3), release(3), press(4), release(4), press(5),
      release(5), TICK},
     true,
     CHOOSE_QUIT,
     QUIT,
     QUIT},
    {"close", {CLOSE}, false, CHOOSE_QUIT, PLAY, NONE},
    {"f11_chooses_nothing", {key(F11), TICK}, true, CHOOSE_QUIT, PLAY, NONE},
    {"alt_enter_chooses_nothing", {key(ALT), key(ENTER), TICK}, true, CHOOSE_QUIT, PLAY, NONE},
    {"enter_after_alt_let_go_in_another_window_chooses",
     {key(ALT), KEYBOARD_LOST, key(ENTER), TICK},
     false,
     CHOOSE_PLAY,
     PLAY,
     NONE},
    {"enter_after_alt_let_go_chooses",
     {key(ALT), key_up(ALT), key(ENTER), TICK},
     false,
     CHOOSE_PLAY,
     PLAY,
     NONE},
    {"after_a_resize_the_old_spot_is_off_play",
     {resize(1920, 1080), ON_PLAY, press(), release(), TICK},
     true,
     CHOOSE_QUIT,
     PLAY,
     NONE},
    {"after_a_resize_play_is_where_it_is_drawn",
     {resize(1920, 1080), ON_PLAY_FULL_HD, press(), release(), TICK},
     false,
     CHOOSE_PLAY,
     PLAY,
     PLAY},
    // 600 x 800: 600 units wide at a pixel a unit, 160 pixels down.
    {"on_a_narrow_target_play_is_where_it_is_drawn",
     {resize(600, 800), move(300, 470), press(), release(), TICK},
     false,
     CHOOSE_PLAY,
     PLAY,
     PLAY},
    {"a_resize_back_puts_play_back",
     {resize(1920, 1080), resize(1024, 768), ON_PLAY, press(), release(), TICK},
     false,
     CHOOSE_PLAY,
     PLAY,
     PLAY},
    {"close_keeps_play_from_same_batch", {key(ENTER), TICK, CLOSE}, false, CHOOSE_PLAY, PLAY, NONE},
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuTable : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuTable, EventsLeadToTheExpectedState) {
    const MenuCase& c = GetParam();
    MenuLayout layout = layout_for(1024, 768);
    MenuState menu = new_menu_state();
    for (const Step& step : c.steps)
        menu_handle_event(menu, layout, event_for(step));
    EXPECT_EQ(menu.running, c.running);
    EXPECT_EQ(menu_choice(menu), c.choice);
    EXPECT_EQ(menu.selection, c.selection);
    EXPECT_EQ(menu.hover, c.hover);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuTable, ::testing::ValuesIn(MENU_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The exit button of a game ends it on the press; the menu comes up with the
// button still held. Dragging onto an item and releasing chooses nothing, and
// the next movement after the release hovers again.
TEST(Menu, ButtonHeldOnEntryChoosesNothingOnRelease) {
    MenuLayout layout = layout_for(1024, 768);
    for (const Step& onto : {ON_QUIT, ON_PLAY}) {
        MenuState menu = new_menu_state(true);
        for (const Step& step : {OFF_ITEMS, onto, release(), TICK, TICK})
            menu_handle_event(menu, layout, event_for(step));
        EXPECT_TRUE(menu.running) << "released over the item at y " << onto.b;
        EXPECT_EQ(menu.selection, MenuItem::Play);
        EXPECT_EQ(menu.hover, MenuItem::None);
        menu_handle_event(menu, layout, event_for(onto));
        EXPECT_NE(menu.hover, MenuItem::None) << "the next movement hovers again";
    }
}

TEST(Menu, TickAsksForAFrameAndClearsPressedBits) {
    MenuLayout layout = layout_for(1024, 768);
    MenuState menu = new_menu_state();
    menu.redraw = false;
    menu_handle_event(menu, layout, event_for(key(DOWN)));
    EXPECT_FALSE(menu.redraw);
    menu_handle_event(menu, layout, event_for(TICK));
    EXPECT_TRUE(menu.redraw);
    EXPECT_EQ(key_word(menu.keys, KeySlot::Down), INPUT_HELD);
}

TEST(Menu, ExposeAsksForAFrame) {
    MenuLayout layout = layout_for(1024, 768);
    MenuState menu = new_menu_state();
    menu.redraw = false;
    ALLEGRO_EVENT expose{};
    expose.type = ALLEGRO_EVENT_DISPLAY_EXPOSE;
    menu_handle_event(menu, layout, expose);
    EXPECT_TRUE(menu.redraw);
    EXPECT_TRUE(menu.running);
}

// The key that switches between full screen and a window is only asked for:
// the loop does the switch, and the key reaches no other rule.
TEST(Menu, SwitchKeysAskForTheSwitchAlone) {
    // keys in order                 asks
    const std::vector<std::pair<std::vector<Step>, bool>> CASES = {
        {{key(F11)}, true},
        {{key(ALT), key(ENTER)}, true},
        {{key(ENTER)}, false},
        {{key(ALT), key_up(ALT), key(ENTER)}, false},
    };
    for (const auto& c : CASES) {
        MenuLayout layout = layout_for(1024, 768);
        MenuState menu = new_menu_state();
        for (const Step& step : c.first)
            menu_handle_event(menu, layout, event_for(step));
        EXPECT_EQ(menu.switch_asked, c.second) << "after " << c.first.size() << " keys";
    }
}

// The menu's loop, one pass at a time, on a real event queue fed from a user
// source, with a frame function that records the picture of each frame drawn
// instead of drawing: "P-" is Play selected and nothing hovered, "QQ" Quit
// selected and hovered.
struct MenuFramesCase {
    const char* name;
    std::vector<std::vector<Step>> passes; // the events queued before each pass
    std::vector<const char*> frames;       // the frame each pass draws, "" for none
    bool running;                          // after the last pass
};

const MenuFramesCase MENU_FRAMES_CASES[] = {
    // name, events of each pass, frames drawn, running
    {"first_frame_with_nothing_queued", {{}, {TICK}}, {"P-", ""}, true},
    {"idle_ticks_draw_nothing_more", {{TICK}, {TICK}, {TICK, TICK}}, {"P-", "", ""}, true},
    {"expose_draws_the_same_picture_again", {{TICK}, {EXPOSE}, {TICK}}, {"P-", "P-", ""}, true},
    {"hover_shows_on_the_next_tick",
     {{TICK}, {ON_QUIT}, {TICK}, {TICK}},
     {"P-", "", "QQ", ""},
     true},
    {"moving_within_an_item_draws_nothing",
     {{TICK}, {ON_PLAY, TICK}, {move(520, 500), TICK}},
     {"P-", "PP", ""},
     true},
    {"off_and_back_between_frames_draws_nothing",
     {{TICK}, {ON_PLAY, TICK}, {OFF_ITEMS, ON_PLAY, TICK}},
     {"P-", "PP", ""},
     true},
    {"moving_off_draws_the_box_away",
     {{TICK}, {ON_QUIT, TICK}, {OFF_ITEMS, TICK}},
     {"P-", "QQ", "Q-"},
     true},
    {"key_flips_once_and_the_release_draws_nothing",
     {{TICK}, {key(DOWN), TICK}, {key_up(DOWN), TICK}},
     {"P-", "Q-", ""},
     true},
    {"two_flips_before_one_frame_draw_nothing",
     {{TICK}, {key(DOWN), TICK, key_up(DOWN), key(UP), TICK}},
     {"P-", ""},
     true},
    {"enter_on_play_ends_without_repeating_the_frame",
     {{TICK}, {key(ENTER), TICK}},
     {"P-", ""},
     false},
    {"down_and_enter_in_one_tick_show_the_last_choice",
     {{TICK}, {key(DOWN), key(ENTER), TICK}},
     {"P-", "Q-"},
     false},
    {"close_before_the_first_frame", {{CLOSE}}, {"P-"}, false},
    {"resize_draws_the_picture_again",
     {{TICK}, {resize(1920, 1080)}, {TICK}},
     {"P-", "P-@853", ""},
     true},
    {"f11_is_taken_by_the_pass", {{TICK}, {key(F11), TICK}, {TICK}}, {"P-", "", ""}, true},
};

void PrintTo(const MenuFramesCase& c, std::ostream* os) {
    *os << c.name;
}

char item_letter(MenuItem item) {
    return item == MenuItem::Play ? 'P' : item == MenuItem::Quit ? 'Q' : '-';
}

class MenuFrames : public ::testing::TestWithParam<MenuFramesCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(al_init());
        queue = al_create_event_queue();
        ASSERT_NE(queue, nullptr);
        al_init_user_event_source(&source);
        al_register_event_source(queue, &source);
    }

    void TearDown() override {
        al_destroy_event_queue(queue);
        al_destroy_user_event_source(&source);
    }

    void post(const Step& step) {
        ALLEGRO_EVENT event = event_for(step);
        al_emit_user_event(&source, &event, nullptr);
    }

    ALLEGRO_EVENT_QUEUE* queue = nullptr;
    ALLEGRO_EVENT_SOURCE source{};
};

TEST_P(MenuFrames, AFrameIsDrawnOnlyWhenItsPictureChanges) {
    const MenuFramesCase& c = GetParam();
    MenuLayout layout = layout_for(1024, 768);
    MenuState menu = new_menu_state();
    std::string drawn;
    const auto record = [&drawn](const MenuState& shown, const MenuLayout& at) {
        drawn += item_letter(shown.selection);
        drawn += item_letter(shown.hover);
        // A frame drawn at another width than 640 units says so.
        if (int(at.width) != 640)
            drawn += "@" + std::to_string(int(at.width));
    };
    for (size_t pass = 0; pass < c.passes.size(); ++pass) {
        for (const Step& step : c.passes[pass])
            post(step);
        drawn.clear();
        menu_loop_pass(menu, queue, layout, record);
        EXPECT_EQ(drawn, c.frames[pass]) << "pass " << pass;
        EXPECT_FALSE(menu.redraw) << "pass " << pass;
        EXPECT_FALSE(menu.switch_asked) << "pass " << pass;
    }
    EXPECT_EQ(menu.running, c.running);
    EXPECT_TRUE(al_is_event_queue_empty(queue));
}

INSTANTIATE_TEST_SUITE_P(Passes, MenuFrames, ::testing::ValuesIn(MENU_FRAMES_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
