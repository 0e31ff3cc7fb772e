// al_clear_keyboard_state is still marked unstable in Allegro 5.2 (it has
// been there since 5.2.3). al_init is a macro that hands the library the
// version of the file it is called from, and with ALLEGRO_UNSTABLE defined
// there the library accepts only its own exact release. Defining it here, in
// a file that never calls al_init, exposes the one function and leaves the
// check of al_init in app/start_up.cpp lenient: any 5.2 release will do.
#define ALLEGRO_UNSTABLE

#include "screens/title_menu.h"

#include "files/asset.h"
#include "files/font.h"
#include "files/game_texts.h"
#include "files/search_path.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/messages.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <cmath>

namespace {

// The words and their sizes are the table's (files/game_texts.h), against
// which the font was checked.
const GameTextRow& TITLE = game_text(GameText::Title);
// Item texts: plain when not selected, bracketed when selected.
const char* const PLAY_TEXT = game_text(GameText::Play).text;
const char* const PLAY_SELECTED_TEXT = game_text(GameText::PlayChosen).text;
const char* const QUIT_TEXT = game_text(GameText::Quit).text;
const char* const QUIT_SELECTED_TEXT = game_text(GameText::QuitChosen).text;
const GameTextRow& ITEMS = game_text(GameText::Play);
const GameTextRow* const KEYS_LINES[] = {&game_text(GameText::WalkKeys),
                                         &game_text(GameText::ScreenKeys)};

constexpr bool drawn_alike(GameText a, GameText b) {
    return game_text(a).size == game_text(b).size && game_text(a).flags == game_text(b).flags;
}
static_assert(drawn_alike(GameText::Play, GameText::PlayChosen) &&
                  drawn_alike(GameText::Play, GameText::Quit) &&
                  drawn_alike(GameText::Play, GameText::QuitChosen),
              "the menu draws its items with one font");
static_assert(drawn_alike(GameText::WalkKeys, GameText::ScreenKeys),
              "the menu draws its two lines of keys with one font");

constexpr float KEYS_TOP = 422.0f;
constexpr float KEYS_LINE_HEIGHT = 20.0f;
constexpr float TITLE_TOP = 80.0f;
constexpr float TITLE_LINE_HEIGHT = 80.0f;
constexpr float TITLE_SIDE_ROOM = 20.0f;
constexpr float ROW_GAP = 5.0f;
constexpr float HOVER_RADIUS = 6.0f;

struct MenuResources {
    ALLEGRO_FONT* title_font;
    ALLEGRO_FONT* item_font;
    ALLEGRO_FONT* keys_font;
    ALLEGRO_USTR* title_text;
    ALLEGRO_COLOR background, title, selected, other, hover, keys;
};

bool strictly_inside(const MenuBox& box, float x, float y) {
    return box.left < x && x < box.right && box.top < y && y < box.bottom;
}

// While button 1 is held, hovering survives only on the item it started on.
void hover_item(MenuState& menu, MenuItem item) {
    if (!menu.button_held || menu.hover == item) {
        menu.hover = item;
        menu.selection = item;
    } else {
        menu.hover = MenuItem::None;
    }
}

TextBox measure(const ALLEGRO_FONT* font, const char* text) {
    TextBox box;
    al_get_text_dimensions(font, text, &box.x, &box.y, &box.w, &box.h);
    return box;
}

bool load_fonts(MenuResources& res) {
    // Read once and checked once (files/font.h), then a font at each size.
    std::string why;
    FontFile file;
    res.title_font = res.item_font = res.keys_font = nullptr;
    if (open_font_file(FONT_FILE, {}, file, &why)) {
        res.title_font = load_font_from(file, TITLE.size, TITLE.flags, &why);
        res.item_font =
            res.title_font ? load_font_from(file, ITEMS.size, ITEMS.flags, &why) : nullptr;
        res.keys_font = res.item_font
                            ? load_font_from(file, KEYS_LINES[0]->size, KEYS_LINES[0]->flags, &why)
                            : nullptr;
        close_font_file(file);
    }
    if (res.keys_font)
        return true;
    if (res.item_font)
        al_destroy_font(res.item_font);
    if (res.title_font)
        al_destroy_font(res.title_font);
    // The copy that was read, when there is one: the player's own or the shipped one.
    const std::string path = asset_path(FONT_FILE);
    const std::string where = path == FONT_FILE ? " from the data directory" : "";
    report_error("Cannot run",
                 "The font \"" + path + "\" could not be loaded" + where + " (" + why + ").");
    return false;
}

bool primary_button_down() {
    if (!al_is_mouse_installed())
        return false;
    ALLEGRO_MOUSE_STATE state;
    al_get_mouse_state(&state);
    return al_mouse_button_down(&state, 1);
}

// A native box takes the keyboard while it is up, so the release of a key
// pressed before it (the Return that chose Play) never reaches the library,
// which then takes the next press of that key for a repeat and sends no
// key-down. Clearing its state after a box makes the next press a press.
void forget_keys_held_across_a_box() {
    if (take_error_box_shown() && al_is_keyboard_installed())
        al_clear_keyboard_state(app_display);
}

void make_colours(MenuResources& res) {
    res.background = al_map_rgb(0, 0, 0);
    res.title = al_map_rgb(255, 0, 0);
    res.selected = al_map_rgb(255, 255, 255);
    // Half-transparent under the non-premultiplied blender set at start-up.
    res.other = al_map_rgba(255, 255, 255, 128);
    res.hover = al_map_rgb(0, 0, 128);
    // Dimmer than the item not chosen: it is read once, not played with.
    res.keys = al_map_rgba(255, 255, 255, 96);
}

void draw_hover_box(const MenuBox& box, ALLEGRO_COLOR colour) {
    al_draw_filled_rounded_rectangle(box.left, box.top, box.right, box.bottom, HOVER_RADIUS,
                                     HOVER_RADIUS, colour);
}

void draw_menu(const MenuState& menu, const MenuLayout& layout, const MenuResources& res) {
    // Clearing takes no transform: the strips a narrow target leaves above
    // and below the menu space are cleared too.
    al_clear_to_color(res.background);
    ALLEGRO_TRANSFORM transform;
    al_identity_transform(&transform);
    al_scale_transform(&transform, layout.scale, layout.scale);
    al_translate_transform(&transform, 0, layout.offset_y);
    al_use_transform(&transform);
    al_draw_multiline_ustr(res.title_font, res.title, layout.width / 2, TITLE_TOP,
                           layout.width - TITLE_SIDE_ROOM, TITLE_LINE_HEIGHT, ALLEGRO_ALIGN_CENTRE,
                           res.title_text);
    if (menu.hover == MenuItem::Play)
        draw_hover_box(layout.play_box, res.hover);
    else if (menu.hover == MenuItem::Quit)
        draw_hover_box(layout.quit_box, res.hover);
    // Items after the box, so they lie on top of it.
    if (menu.selection == MenuItem::Play) {
        al_draw_text(res.item_font, res.selected, layout.play_selected_x, MENU_ITEMS_TOP, 0,
                     PLAY_SELECTED_TEXT);
        al_draw_text(res.item_font, res.other, layout.quit_x, layout.quit_top, 0, QUIT_TEXT);
    } else {
        al_draw_text(res.item_font, res.other, layout.play_x, MENU_ITEMS_TOP, 0, PLAY_TEXT);
        al_draw_text(res.item_font, res.selected, layout.quit_selected_x, layout.quit_top, 0,
                     QUIT_SELECTED_TEXT);
    }
    float y = KEYS_TOP;
    for (const GameTextRow* line : KEYS_LINES) {
        al_draw_text(res.keys_font, res.keys, layout.width / 2, y, ALLEGRO_ALIGN_CENTRE,
                     line->text);
        y += KEYS_LINE_HEIGHT;
    }
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    al_use_transform(&identity);
}

void release(MenuResources& res) {
    al_ustr_free(res.title_text);
    al_destroy_font(res.title_font);
    al_destroy_font(res.item_font);
    al_destroy_font(res.keys_font);
}

MenuLayout layout_for_display(const MenuResources& res) {
    const DisplaySize size = follow_display_size();
    const ALLEGRO_FONT* font = res.item_font;
    return make_menu_layout(size.width, size.height, measure(font, PLAY_TEXT),
                            measure(font, PLAY_SELECTED_TEXT), measure(font, QUIT_TEXT),
                            measure(font, QUIT_SELECTED_TEXT));
}

// The picture on the screen was made for another size.
void lay_out_again(MenuState& menu, MenuLayout& layout, DisplaySize size) {
    layout = resize_menu_layout(layout, size.width, size.height);
    menu.redraw = true;
    menu.frame_shown = false;
}

} // namespace

MenuLayout make_menu_layout(int target_width, int target_height, const TextBox& play,
                            const TextBox& play_selected, const TextBox& quit,
                            const TextBox& quit_selected) {
    MenuLayout layout;
    // Divided in double precision, kept as a float.
    layout.scale = float(double(target_height) / double(MENU_HEIGHT));
    layout.width = float(target_width) / layout.scale;
    layout.offset_y = 0.0f;
    if (layout.width < MENU_MIN_WIDTH) {
        layout.scale = float(double(target_width) / double(MENU_MIN_WIDTH));
        layout.width = MENU_MIN_WIDTH;
        layout.offset_y = std::round((float(target_height) - MENU_HEIGHT * layout.scale) / 2);
    }
    layout.play_text = play;
    layout.play_selected_text = play_selected;
    layout.quit_text = quit;
    layout.quit_selected_text = quit_selected;
    layout.play_x = (layout.width - float(play.w)) / 2;
    layout.play_selected_x = (layout.width - float(play_selected.w)) / 2;
    layout.play_box = {layout.play_selected_x, MENU_ITEMS_TOP,
                       layout.play_selected_x + float(play_selected.w),
                       MENU_ITEMS_TOP + float(play_selected.h)};
    layout.quit_top = layout.play_box.bottom + ROW_GAP;
    // The Quit row is centred on its width less the x offset (integer subtraction
    // first), unlike the Play row; kept so both rows sit where players know them.
    layout.quit_x = (layout.width - float(quit.w - quit.x)) / 2;
    layout.quit_selected_x = (layout.width - float(quit_selected.w - quit_selected.x)) / 2;
    layout.quit_box = {layout.quit_selected_x, layout.quit_top,
                       layout.quit_selected_x + float(quit_selected.w),
                       layout.quit_top + float(quit_selected.h)};
    return layout;
}

MenuLayout resize_menu_layout(const MenuLayout& layout, int target_width, int target_height) {
    return make_menu_layout(target_width, target_height, layout.play_text,
                            layout.play_selected_text, layout.quit_text, layout.quit_selected_text);
}

MenuState new_menu_state(bool button_held) {
    MenuState menu{};
    menu.selection = MenuItem::Play;
    menu.hover = MenuItem::None;
    menu.button_held = button_held;
    menu.running = true;
    menu.redraw = true;
    return menu;
}

void menu_pointer_moved(MenuState& menu, const MenuLayout& layout, int mouse_x, int mouse_y) {
    float x = float(mouse_x) / layout.scale;
    float y = (float(mouse_y) - layout.offset_y) / layout.scale;
    if (strictly_inside(layout.play_box, x, y))
        hover_item(menu, MenuItem::Play);
    else if (strictly_inside(layout.quit_box, x, y))
        hover_item(menu, MenuItem::Quit);
    else
        menu.hover = MenuItem::None;
}

void menu_tick(MenuState& menu) {
    const InputState& keys = menu.keys;
    if (is_pressed(key_word(keys, KeySlot::Cancel)))
        menu.running = false;
    // Up and Down in one tick flip the selection once, not twice.
    if (is_pressed(key_word(keys, KeySlot::Up)) || is_pressed(key_word(keys, KeySlot::Down)))
        menu.selection = menu.selection == MenuItem::Play ? MenuItem::Quit : MenuItem::Play;
    if (is_pressed(key_word(keys, KeySlot::Confirm))) {
        menu.running = false;
        if (menu.selection == MenuItem::Play)
            menu.result = true;
    }
    clear_pressed(menu.keys);
    if (menu.button_released) {
        menu.button_released = false;
        if (menu.hover != MenuItem::None)
            menu.running = false;
        if (menu.hover == MenuItem::Play)
            menu.result = true;
    }
    menu.redraw = true;
}

void menu_handle_event(MenuState& menu, MenuLayout& layout, const ALLEGRO_EVENT& event) {
    switch (event.type) {
    case ALLEGRO_EVENT_KEY_DOWN:
        // Alt+Enter switches the screen and chooses nothing.
        if (is_full_screen_switch(menu.keys, event))
            menu.switch_asked = true;
        else
            on_key_down(menu.keys, event);
        break;
    case ALLEGRO_EVENT_KEY_UP:
        on_key_up(menu.keys, event);
        break;
    case ALLEGRO_EVENT_MOUSE_AXES:
        menu_pointer_moved(menu, layout, event.mouse.x, event.mouse.y);
        break;
    case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
        if (event.mouse.button == 1)
            menu.button_held = true;
        break;
    case ALLEGRO_EVENT_MOUSE_BUTTON_UP:
        if (event.mouse.button == 1) {
            menu.button_held = false;
            menu.button_released = true;
        }
        break;
    case TICK_EVENT:
        menu_tick(menu);
        break;
    case ALLEGRO_EVENT_DISPLAY_EXPOSE:
        // The window lost what it showed: the same picture is drawn again.
        menu.redraw = true;
        menu.frame_shown = false;
        break;
    case ALLEGRO_EVENT_DISPLAY_RESIZE:
        lay_out_again(menu, layout, acknowledge_display_resize(event));
        break;
    case ALLEGRO_EVENT_DISPLAY_SWITCH_OUT:
        on_keyboard_lost(menu.keys, event);
        break;
    case ALLEGRO_EVENT_DISPLAY_CLOSE:
        menu.running = false; // result keeps its value
        break;
    default:
        break; // key-character events too: holding a key does not repeat
    }
}

bool menu_frame_differs(const MenuState& menu) {
    return menu.redraw && (!menu.frame_shown || menu.selection != menu.shown_selection ||
                           menu.hover != menu.shown_hover);
}

// Handles every queued event before drawing, so a frame shows all of them,
// but sleeps in al_wait_for_event whenever nothing is queued and no frame is
// due. A due frame that would repeat the one on the screen is not drawn: the
// menu costs no CPU while nobody touches it.
void menu_loop_pass(MenuState& menu, ALLEGRO_EVENT_QUEUE* queue, MenuLayout& layout,
                    const std::function<void(const MenuState&, const MenuLayout&)>& draw_frame) {
    ALLEGRO_EVENT event;
    if (!menu.redraw)
        al_wait_for_event(queue, nullptr); // leaves the event queued
    while (al_get_next_event(queue, &event)) {
        menu_handle_event(menu, layout, event);
        release_event(event);
    }
    if (menu.switch_asked) {
        menu.switch_asked = false;
        // When the game itself sizes the window, no resize event follows.
        if (switch_full_screen())
            lay_out_again(menu, layout, follow_display_size());
    }
    if (menu_frame_differs(menu)) {
        draw_frame(menu, layout);
        menu.frame_shown = true;
        menu.shown_selection = menu.selection;
        menu.shown_hover = menu.hover;
    }
    menu.redraw = false;
}

MenuChoice run_title_menu() {
    MenuResources res;
    make_colours(res);
    forget_keys_held_across_a_box();
    // A press that began in the game (on its exit button) is still held: its
    // release over an item must not choose it.
    MenuState menu = new_menu_state(primary_button_down());
    if (!load_fonts(res))
        return MenuChoice::Failed;
    res.title_text = al_ustr_new(TITLE.text);
    MenuLayout layout = layout_for_display(res);

    start_ticks(*frame_ticks);
    const auto draw_frame = [&](const MenuState& shown, const MenuLayout& now) {
        draw_menu(shown, now, res);
        al_flip_display();
    };
    while (menu.running)
        menu_loop_pass(menu, event_queue, layout, draw_frame);
    stop_ticks(*frame_ticks);
    release(res);
    return menu_choice(menu);
}
