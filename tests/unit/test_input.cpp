/*
 * Tests for the input record: Allegro events go through the key, mouse and crossing handlers, or
 * through on_input_event, into per-slot words that carry a held bit and a pressed bit.
 * clear_pressed drops the pressed bits between ticks. Together these keep a press that is released
 * before the next tick visible for exactly one tick. Table-driven suites check which keys set
 * which slot, and which event sequences make is_full_screen_switch ask for the screen switch.
 */
#include "util/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Zero-initialised, so every field the handlers might read but the helper does not set reads as
// zero.
ALLEGRO_EVENT key_event(ALLEGRO_EVENT_TYPE type, int keycode) {
    ALLEGRO_EVENT e{};
    e.type = type;
    e.keyboard.keycode = keycode;
    return e;
}

ALLEGRO_EVENT mouse_event(ALLEGRO_EVENT_TYPE type, int x, int y, unsigned button) {
    ALLEGRO_EVENT e{};
    e.type = type;
    e.mouse.x = x;
    e.mouse.y = y;
    e.mouse.button = button;
    return e;
}

// A slot of -1 means every slot must stay zero after the key goes down.
struct KeyCase {
    const char* name;
    int keycode;
    int slot; // -1: not mapped
};

// Each direction has a letter key and an arrow key. Enter and Space both confirm. The keypad
// Enter, F1 and Q must set no slot.
const KeyCase KEY_CASES[] = {
    {"w", ALLEGRO_KEY_W, int(KeySlot::Up)},
    {"up", ALLEGRO_KEY_UP, int(KeySlot::Up)},
    {"s", ALLEGRO_KEY_S, int(KeySlot::Down)},
    {"down", ALLEGRO_KEY_DOWN, int(KeySlot::Down)},
    {"a", ALLEGRO_KEY_A, int(KeySlot::Left)},
    {"left", ALLEGRO_KEY_LEFT, int(KeySlot::Left)},
    {"d", ALLEGRO_KEY_D, int(KeySlot::Right)},
    {"right", ALLEGRO_KEY_RIGHT, int(KeySlot::Right)},
    {"enter", ALLEGRO_KEY_ENTER, int(KeySlot::Confirm)},
    {"space", ALLEGRO_KEY_SPACE, int(KeySlot::Confirm)},
    {"escape", ALLEGRO_KEY_ESCAPE, int(KeySlot::Cancel)},
    {"pad_enter", ALLEGRO_KEY_PAD_ENTER, -1},
    {"f1", ALLEGRO_KEY_F1, -1},
    {"q", ALLEGRO_KEY_Q, -1},
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

// Example: for ALLEGRO_KEY_UP, only keys[Up] should equal INPUT_HELD | INPUT_PRESSED. For an
// unmapped key, s == -1 never holds, so every slot is expected to be 0.
TEST_P(KeyTable, KeyDownSetsOnlyItsSlot) {
    const KeyCase& c = GetParam();
    InputState input{};
    on_key_down(input, key_event(ALLEGRO_EVENT_KEY_DOWN, c.keycode));
    for (int s = 0; s < KEY_SLOT_COUNT; ++s)
        EXPECT_EQ(input.keys[s], s == c.slot ? INPUT_HELD | INPUT_PRESSED : 0u) << "slot " << s;
}

// The case names become the test names, so each one must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(KEY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The release clears held but keeps pressed, so the next tick still sees the tap. After
// clear_pressed nothing is left.
TEST(Input, PressAndReleaseBetweenTicksIsSeenByOneTick) {
    InputState input{};
    on_key_down(input, key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ESCAPE));
    on_key_up(input, key_event(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_ESCAPE));
    uint32_t word = key_word(input, KeySlot::Cancel);
    EXPECT_TRUE(is_pressed(word));
    EXPECT_FALSE(is_held(word));
    clear_pressed(input);
    EXPECT_EQ(key_word(input, KeySlot::Cancel), 0u);
}

// A key still down after clear_pressed keeps only its held bit.
TEST(Input, HeldKeyIsPressedForOneTickOnly) {
    InputState input{};
    on_key_down(input, key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_SPACE));
    clear_pressed(input);
    EXPECT_EQ(key_word(input, KeySlot::Confirm), INPUT_HELD);
}

// W and Up share the Up slot, and the slot has no count of the keys holding it. Releasing W
// therefore clears held even though Up is still down.
TEST(Input, TwoKeysShareOneWord) {
    InputState input{};
    on_key_down(input, key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_W));
    on_key_down(input, key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_UP));
    on_key_up(input, key_event(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_W));
    EXPECT_FALSE(is_held(key_word(input, KeySlot::Up)));
}

// Keys let go while another window has the keyboard send no key-up: losing
// the keyboard lets every key go, and the presses not yet seen stay.
TEST(Input, LosingTheKeyboardLetsEveryKeyGo) {
    InputState input{};
    on_input_event(input, key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_RIGHT));
    clear_pressed(input);
    on_input_event(input, key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_W));
    on_input_event(input, key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ALT));
    on_mouse_button_down(input, mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 0, 0, 1));
    // Before this point: Right is held only (its press was cleared), W is freshly pressed, Alt is
    // down and button 1 is down. The switch-out must clear every held bit, keep W's pressed bit
    // and Alt's record, and leave the mouse button alone.
    ALLEGRO_EVENT lost{};
    lost.type = ALLEGRO_EVENT_DISPLAY_SWITCH_OUT;
    on_input_event(input, lost);
    EXPECT_EQ(key_word(input, KeySlot::Right), 0u);
    EXPECT_EQ(key_word(input, KeySlot::Up), INPUT_PRESSED) << "the press is still seen once";
    EXPECT_EQ(input.alt, 0u);
    EXPECT_EQ(input.buttons[0], INPUT_HELD | INPUT_PRESSED) << "buttons are not keys";
}

// Button numbers start at 1, so button 1 lands in buttons[0].
TEST(Input, MouseButtonsAndAxes) {
    InputState input{};
    on_mouse_axes(input, mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 120, 340, 0));
    // The button event's own position is not stored.
    on_mouse_button_down(input, mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 5, 5, 1));
    // Button 6 and, on the next line, an up event sent to the down handler must both leave buttons
    // 2 onward at zero.
    on_mouse_button_down(input, mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 5, 5, 6));
    on_mouse_button_down(input, mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 5, 5, 2));
    EXPECT_EQ(input.mouse_x, 120);
    EXPECT_EQ(input.mouse_y, 340);
    EXPECT_EQ(input.buttons[0], INPUT_HELD | INPUT_PRESSED);
    for (int b = 1; b < MOUSE_BUTTON_COUNT; ++b)
        EXPECT_EQ(input.buttons[b], 0u) << "button " << b + 1;
    clear_pressed(input);
    EXPECT_EQ(input.buttons[0], INPUT_HELD);
    EXPECT_EQ(input.mouse_x, 120);
}

// A leave event clears pointer_known but keeps the old coordinates. An enter event sets both the
// flag and the position.
TEST(Input, PointerKnownFromAMoveOrEntryUntilItLeaves) {
    InputState input{};
    EXPECT_FALSE(input.pointer_known) << "no position read yet";
    on_input_event(input, mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 120, 340, 0));
    EXPECT_TRUE(input.pointer_known);
    on_input_event(input, mouse_event(ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY, 700, 20, 0));
    EXPECT_FALSE(input.pointer_known);
    EXPECT_EQ(input.mouse_x, 120) << "the last position inside is kept";
    on_input_event(input, mouse_event(ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY, 15, 25, 0));
    EXPECT_TRUE(input.pointer_known);
    EXPECT_EQ(input.mouse_x, 15);
    EXPECT_EQ(input.mouse_y, 25);
}

// Each handler must ignore events of other types. A KEY_CHAR event is ignored even when it carries
// a mapped keycode.
TEST(Input, HandlersIgnoreOtherEventTypes) {
    InputState input{};
    ALLEGRO_EVENT timer{};
    timer.type = ALLEGRO_EVENT_TIMER;
    on_key_down(input, timer);
    on_key_up(input, timer);
    on_mouse_axes(input, timer);
    on_mouse_crossing(input, timer);
    on_mouse_button_down(input, timer);
    on_key_down(input, key_event(ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_W));
    // Field by field: the flag leaves padding that a byte comparison would read.
    const InputState zero{};
    EXPECT_TRUE(std::equal(std::begin(input.keys), std::end(input.keys), std::begin(zero.keys)));
    EXPECT_TRUE(
        std::equal(std::begin(input.buttons), std::end(input.buttons), std::begin(zero.buttons)));
    EXPECT_EQ(input.mouse_x, 0);
    EXPECT_EQ(input.mouse_y, 0);
    EXPECT_FALSE(input.pointer_known);
    EXPECT_EQ(input.alt, 0u);
}

// F11, or Enter with an Alt key held, asks for the switch between full screen
// and a window. The library's key-downs carry no modifiers, so the record
// follows the Alt keys' own events; each case feeds its keys in order and asks
// about the last.
struct SwitchCase {
    const char* name;
    std::vector<ALLEGRO_EVENT> before; // fed to the record first
    // Passed only to is_full_screen_switch, never fed to the record. A key-up here therefore asks
    // about a release.
    ALLEGRO_EVENT last;
    bool switches;
};

// Stands for the window losing the keyboard. Like any other input, it is fed through
// on_input_event.
ALLEGRO_EVENT keyboard_lost() {
    ALLEGRO_EVENT e{};
    e.type = ALLEGRO_EVENT_DISPLAY_SWITCH_OUT;
    return e;
}

// Shorthand so each case in the table fits on one line.
ALLEGRO_EVENT down(int keycode) {
    return key_event(ALLEGRO_EVENT_KEY_DOWN, keycode);
}
ALLEGRO_EVENT up(int keycode) {
    return key_event(ALLEGRO_EVENT_KEY_UP, keycode);
}

// The record keeps one state for both Alt keys: releasing either one, or losing the keyboard, ends
// it. The keypad Enter, Space and Ctrl never combine with Alt into a switch. F11 switches with or
// without Alt.
const SwitchCase SWITCH_CASES[] = {
    // name, the keys fed first, the key asked about, whether it switches
    {"f11", {}, down(ALLEGRO_KEY_F11), true},
    {"f11_released", {}, up(ALLEGRO_KEY_F11), false},
    {"enter_alone", {}, down(ALLEGRO_KEY_ENTER), false},
    {"alt_enter", {down(ALLEGRO_KEY_ALT)}, down(ALLEGRO_KEY_ENTER), true},
    {"altgr_enter", {down(ALLEGRO_KEY_ALTGR)}, down(ALLEGRO_KEY_ENTER), true},
    {"alt_let_go_first",
     {down(ALLEGRO_KEY_ALT), up(ALLEGRO_KEY_ALT)},
     down(ALLEGRO_KEY_ENTER),
     false},
    {"either_alt_let_go_ends_it",
     {down(ALLEGRO_KEY_ALT), down(ALLEGRO_KEY_ALTGR), up(ALLEGRO_KEY_ALTGR)},
     down(ALLEGRO_KEY_ENTER),
     false},
    {"alt_space", {down(ALLEGRO_KEY_ALT)}, down(ALLEGRO_KEY_SPACE), false},
    {"alt_keypad_enter", {down(ALLEGRO_KEY_ALT)}, down(ALLEGRO_KEY_PAD_ENTER), false},
    {"alt_f11", {down(ALLEGRO_KEY_ALT)}, down(ALLEGRO_KEY_F11), true},
    {"ctrl_enter", {down(ALLEGRO_KEY_LCTRL)}, down(ALLEGRO_KEY_ENTER), false},
    {"alt_let_go_in_another_window",
     {down(ALLEGRO_KEY_ALT), keyboard_lost()},
     down(ALLEGRO_KEY_ENTER),
     false},
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class SwitchTable : public ::testing::TestWithParam<SwitchCase> {};

// Each case starts from a zeroed record, so no Alt state leaks in from an earlier case.
TEST_P(SwitchTable, F11OrAltEnterAsksForTheSwitch) {
    const SwitchCase& c = GetParam();
    InputState input{};
    for (const ALLEGRO_EVENT& e : c.before)
        on_input_event(input, e);
    EXPECT_EQ(is_full_screen_switch(input, c.last), c.switches);
}

// Shares the "Keys" prefix with the key table, which is allowed because the two fixtures differ.
INSTANTIATE_TEST_SUITE_P(Keys, SwitchTable, ::testing::ValuesIn(SWITCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
