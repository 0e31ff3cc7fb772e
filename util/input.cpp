#include "util/input.h"

// Physical key -> logical slot. Two keys may drive one slot; they share its
// word and are not told apart. The keypad's Enter is deliberately absent.
// clang-format off
static const struct {
    int keycode;
    KeySlot slot;
} KEY_MAP[] = {
    // keycode             slot
    {ALLEGRO_KEY_W, KeySlot::Up},
    {ALLEGRO_KEY_UP, KeySlot::Up},
    {ALLEGRO_KEY_S, KeySlot::Down},
    {ALLEGRO_KEY_DOWN, KeySlot::Down},
    {ALLEGRO_KEY_A, KeySlot::Left},
    {ALLEGRO_KEY_LEFT, KeySlot::Left},
    {ALLEGRO_KEY_D, KeySlot::Right},
    {ALLEGRO_KEY_RIGHT, KeySlot::Right},
    {ALLEGRO_KEY_ENTER, KeySlot::Confirm},
    {ALLEGRO_KEY_SPACE, KeySlot::Confirm},
    {ALLEGRO_KEY_ESCAPE, KeySlot::Cancel},
};
// clang-format on

namespace {

// The slot a library key code drives, or -1 for a key the game does not use.
int key_slot_for(int keycode) {
    for (const auto& entry : KEY_MAP) {
        if (entry.keycode == keycode)
            return int(entry.slot);
    }
    return -1;
}

bool is_alt(int keycode) {
    return keycode == ALLEGRO_KEY_ALT || keycode == ALLEGRO_KEY_ALTGR;
}

} // namespace

void on_key_down(InputState& input, const ALLEGRO_EVENT& event) {
    if (event.type != ALLEGRO_EVENT_KEY_DOWN)
        return;
    if (is_alt(event.keyboard.keycode))
        input.alt = INPUT_HELD;
    int slot = key_slot_for(event.keyboard.keycode);
    if (slot >= 0)
        input.keys[slot] = INPUT_HELD | INPUT_PRESSED;
}

void on_key_up(InputState& input, const ALLEGRO_EVENT& event) {
    if (event.type != ALLEGRO_EVENT_KEY_UP)
        return;
    // Either Alt let go ends the chord: the two are not told apart.
    if (is_alt(event.keyboard.keycode))
        input.alt = 0;
    int slot = key_slot_for(event.keyboard.keycode);
    // The pressed latch survives the release: the next tick must still see it.
    if (slot >= 0)
        input.keys[slot] &= ~INPUT_HELD;
}

void on_mouse_axes(InputState& input, const ALLEGRO_EVENT& event) {
    if (event.type != ALLEGRO_EVENT_MOUSE_AXES)
        return;
    input.mouse_x = event.mouse.x;
    input.mouse_y = event.mouse.y;
    input.pointer_known = true;
}

void on_mouse_crossing(InputState& input, const ALLEGRO_EVENT& event) {
    if (event.type == ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY) {
        input.pointer_known = false;
    } else if (event.type == ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY) {
        input.mouse_x = event.mouse.x;
        input.mouse_y = event.mouse.y;
        input.pointer_known = true;
    }
}

void on_mouse_button_down(InputState& input, const ALLEGRO_EVENT& event) {
    if (event.type != ALLEGRO_EVENT_MOUSE_BUTTON_DOWN)
        return;
    // A click acts at the position of the last axes event, not the button's.
    unsigned button = event.mouse.button;
    if (button >= 1 && button <= MOUSE_BUTTON_COUNT)
        input.buttons[button - 1] = INPUT_HELD | INPUT_PRESSED;
}

void on_keyboard_lost(InputState& input, const ALLEGRO_EVENT& event) {
    if (event.type != ALLEGRO_EVENT_DISPLAY_SWITCH_OUT)
        return;
    for (uint32_t& word : input.keys)
        word &= ~INPUT_HELD;
    input.alt = 0;
}

void on_input_event(InputState& input, const ALLEGRO_EVENT& event) {
    // Each handler looks at its own type only, so every one may see every event.
    on_key_down(input, event);
    on_key_up(input, event);
    on_mouse_axes(input, event);
    on_mouse_crossing(input, event);
    on_mouse_button_down(input, event);
    on_keyboard_lost(input, event);
}

void clear_pressed(InputState& input) {
    for (uint32_t& word : input.keys)
        word &= ~INPUT_PRESSED;
    for (uint32_t& word : input.buttons)
        word &= ~INPUT_PRESSED;
}

void take_pointer_state(InputState& input, ALLEGRO_DISPLAY* display) {
    if (!display || !al_is_mouse_installed())
        return;
    ALLEGRO_MOUSE_STATE state;
    al_get_mouse_state(&state);
    if (state.display != display)
        return;
    input.mouse_x = state.x;
    input.mouse_y = state.y;
    input.pointer_known = true;
}

bool is_full_screen_switch(const InputState& input, const ALLEGRO_EVENT& event) {
    if (event.type != ALLEGRO_EVENT_KEY_DOWN)
        return false;
    const int keycode = event.keyboard.keycode;
    return keycode == ALLEGRO_KEY_F11 || (keycode == ALLEGRO_KEY_ENTER && is_held(input.alt));
}
