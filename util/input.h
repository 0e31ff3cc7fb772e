// Keyboard and mouse state of one screen.
//
// A screen owns one zeroed InputState, feeds it every event it takes from the
// queue and reads it once per timer tick. Each logical key and each mouse
// button is a word of two flag bits: INPUT_HELD (down now) and INPUT_PRESSED
// (went down since the last clear_pressed). Handlers ignore events of other
// types, so a caller may pass every event without sorting it first. Nothing
// here allocates or fails.
//
// A key let go while the window has not the keyboard (Alt+Tab to another
// window, say) sends the game no key-up, so losing the keyboard counts as
// letting every key go: a held key never walks on, nor Alt stays held, behind
// the player's back.
//
// The record also follows the Alt keys, for the one chord the game knows: F11,
// or Enter with Alt held, switches between full screen and a window
// (is_full_screen_switch). A screen hands such a key-down to neither
// on_key_down nor its own rules, so Alt+Enter never chooses or confirms.
#pragma once

#include <allegro5/allegro.h>
#include <cstdint>

constexpr uint32_t INPUT_HELD = 1;
constexpr uint32_t INPUT_PRESSED = 2;

enum class KeySlot : int32_t { Up = 0, Down = 1, Left = 2, Right = 3, Confirm = 4, Cancel = 5 };

constexpr int KEY_SLOT_COUNT = 6;
constexpr int MOUSE_BUTTON_COUNT = 5;

struct InputState {
    uint32_t keys[KEY_SLOT_COUNT];
    int32_t mouse_x;
    int32_t mouse_y;
    // mouse_x and mouse_y say where the pointer is: a position has been read
    // (a move, the pointer entering the display, or the library's state at a
    // screen's start) and the pointer has not left the display since.
    bool pointer_known;
    uint32_t buttons[MOUSE_BUTTON_COUNT]; // index = library button number - 1
    // INPUT_HELD while either Alt key is down. The library's key-down events
    // carry no modifiers, so the record follows the Alt keys' own events.
    uint32_t alt;
};

// Feeds any event to the record: key presses and releases, pointer moves,
// the pointer entering or leaving the display, button presses and the window
// losing the keyboard are taken; every other type is left alone.
void on_input_event(InputState& input, const ALLEGRO_EVENT& event);

void on_key_down(InputState& input, const ALLEGRO_EVENT& event);
void on_key_up(InputState& input, const ALLEGRO_EVENT& event);
void on_mouse_axes(InputState& input, const ALLEGRO_EVENT& event);
// ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY: the pointer's position, known again;
// ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY: no longer known.
void on_mouse_crossing(InputState& input, const ALLEGRO_EVENT& event);
void on_mouse_button_down(InputState& input, const ALLEGRO_EVENT& event);
// ALLEGRO_EVENT_DISPLAY_SWITCH_OUT: every key and Alt let go (the pressed
// latches stay, for the next tick).
void on_keyboard_lost(InputState& input, const ALLEGRO_EVENT& event);
void clear_pressed(InputState& input);

// Where the library has the pointer now, taken when it is over display: a
// screen that starts under a pointer at rest knows it before any move.
void take_pointer_state(InputState& input, ALLEGRO_DISPLAY* display);

// True for the key-down that asks to switch between full screen and a window:
// F11, or Enter while input says an Alt key is held. False for every other
// event, a key-up of either too.
bool is_full_screen_switch(const InputState& input, const ALLEGRO_EVENT& event);

inline uint32_t& key_word(InputState& input, KeySlot slot) {
    return input.keys[int(slot)];
}
inline uint32_t key_word(const InputState& input, KeySlot slot) {
    return input.keys[int(slot)];
}
inline bool is_pressed(uint32_t word) {
    return (word & INPUT_PRESSED) != 0;
}
inline bool is_held(uint32_t word) {
    return (word & INPUT_HELD) != 0;
}
