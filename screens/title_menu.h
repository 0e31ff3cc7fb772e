// The title menu: the game's title and two items, Play and Quit.
//
// run_title_menu runs its own loop on the shared queue and ticks until the
// player chooses. It returns MenuChoice::Failed (after telling the player)
// when "jap.otf" cannot be loaded, so the program can end with a failure
// status instead of a silent quit. It leaves the ticks stopped and does not
// flush the queue.
//
// The menu's rules live apart from its window: a MenuState record that the
// caller owns, changed only by menu_handle_event (which runs menu_tick on each
// tick), and a MenuLayout built from measured text boxes. Neither
// needs a display, so tests drive them with hand-made events, and
// menu_loop_pass runs one pass of the loop with any frame-drawing function.
//
// The menu follows the display's size: a resize event lays it out again for
// the new size at once, and F11 or Alt+Enter asks the loop to switch between
// full screen and a window, after which it is laid out for the size that
// gives. Under the items two lines name the keys of a game.
//
// A frame is drawn when one is due (a tick or an expose event) and it would
// show something the screen does not: the first frame, a new selection or
// hover, or any frame after an expose event. An idle menu draws nothing.
#pragma once

#include "util/input.h"

#include <allegro5/allegro.h>
#include <functional>

enum class MenuChoice { Quit, Play, Failed };

MenuChoice run_title_menu();

enum class MenuItem { None, Play, Quit };

// An item's text box as al_get_text_dimensions reports it.
struct TextBox {
    int x, y, w, h;
};

// A hit box in menu units; the pointer must lie strictly inside.
struct MenuBox {
    float left, top, right, bottom;
};

// The menu space is 480 units high and as wide as the target's aspect ratio
// allows, but never narrower than MENU_MIN_WIDTH: on a narrower target it is
// that wide, scaled to the target's width and centred on its height, so the
// title and the items are always whole.
struct MenuLayout {
    float scale;    // pixels per menu unit
    float width;    // the menu space's width in menu units
    float offset_y; // pixels above the menu space: 0 unless the target is too narrow
    float play_x, play_selected_x;
    float quit_x, quit_selected_x;
    float quit_top;
    MenuBox play_box, quit_box;
    // The boxes the layout was made from, to lay it out again at another size.
    TextBox play_text, play_selected_text, quit_text, quit_selected_text;
};

struct MenuState {
    MenuItem selection;
    MenuItem hover;
    bool button_held;
    bool button_released;
    bool running;
    bool redraw; // a frame is due
    bool result; // true for Play; never set back once true
    // F11 or Alt+Enter came: the loop switches between full screen and a
    // window once the queue is drained.
    bool switch_asked;
    InputState keys;
    // What the screen shows: the selection and hover of the last frame drawn,
    // valid while frame_shown (false before the first frame and after an
    // expose event).
    bool frame_shown;
    MenuItem shown_selection;
    MenuItem shown_hover;
};

constexpr float MENU_HEIGHT = 480.0f;
constexpr float MENU_MIN_WIDTH = 600.0f;
constexpr float MENU_ITEMS_TOP = 300.0f;

// A target of target_width x target_height pixels and the boxes of "Play",
// "> Play <", "Quit" and "> Quit <" in the item font.
MenuLayout make_menu_layout(int target_width, int target_height, const TextBox& play,
                            const TextBox& play_selected, const TextBox& quit,
                            const TextBox& quit_selected);

// The same layout for a target of another size.
MenuLayout resize_menu_layout(const MenuLayout& layout, int target_width, int target_height);

// The state on entry: Play selected, nothing hovered, running, a frame due,
// and button 1 held as the mouse says it is on entry.
MenuState new_menu_state(bool button_held = false);

// Takes one event from the queue; a tick runs menu_tick, and a resize
// event, once the display has been told (acknowledge_display_resize), lays
// the menu out again for the new size and asks for a frame.
void menu_handle_event(MenuState& menu, MenuLayout& layout, const ALLEGRO_EVENT& event);

// The hover rule for a pointer at (mouse_x, mouse_y) display pixels.
void menu_pointer_moved(MenuState& menu, const MenuLayout& layout, int mouse_x, int mouse_y);

// One tick: reads and clears the pressed keys and a pending release.
void menu_tick(MenuState& menu);

// True when a frame is due and it would differ from the one on the screen.
bool menu_frame_differs(const MenuState& menu);

// One pass of the loop on queue: waits while no frame is due, handles and
// releases every queued event, switches between full screen and a window if that was asked
// for (and lays the menu out for the size that gives), then, if a frame is
// due, draws it with draw_frame (which flips) only when menu_frame_differs,
// and clears redraw.
void menu_loop_pass(MenuState& menu, ALLEGRO_EVENT_QUEUE* queue, MenuLayout& layout,
                    const std::function<void(const MenuState&, const MenuLayout&)>& draw_frame);

// The menu's answer once running is false.
inline MenuChoice menu_choice(const MenuState& menu) {
    return menu.result ? MenuChoice::Play : MenuChoice::Quit;
}
