#include "platform/events.h"

#include "platform/display.h"
#include "platform/messages.h"

TickSource* frame_ticks = nullptr;
ALLEGRO_EVENT_QUEUE* event_queue = nullptr;

// The menu and the game pass both to the library without looking, so a
// start-up without them cannot go on.
bool create_ticks_and_queue() {
    event_queue = al_create_event_queue();
    if (!event_queue) {
        report_error("Cannot run", "The event queue could not be created.");
        return false;
    }
    frame_ticks = create_tick_source(event_queue);
    if (!frame_ticks) {
        report_error("Cannot run", "The frame timer could not be created.");
        return false;
    }
    // A driver that failed to install has no source; registering null would crash.
    if (al_is_keyboard_installed())
        al_register_event_source(event_queue, al_get_keyboard_event_source());
    al_register_event_source(event_queue, al_get_display_event_source(app_display));
    if (al_is_mouse_installed())
        al_register_event_source(event_queue, al_get_mouse_event_source());
    return true;
}
