#include "platform/events.h"

#include "platform/display.h"
#include "platform/messages.h"

ALLEGRO_TIMER* frame_timer = nullptr;
ALLEGRO_EVENT_QUEUE* event_queue = nullptr;

// The menu and the game pass both to the library without looking, so a
// start-up without them cannot go on.
bool create_timer_and_queue() {
    frame_timer = al_create_timer(1.0 / 60.0);
    if (!frame_timer) {
        report_error("Cannot run", "The frame timer could not be created.");
        return false;
    }
    event_queue = al_create_event_queue();
    if (!event_queue) {
        report_error("Cannot run", "The event queue could not be created.");
        return false;
    }
    // A driver that failed to install has no source; registering null would crash.
    if (al_is_keyboard_installed())
        al_register_event_source(event_queue, al_get_keyboard_event_source());
    al_register_event_source(event_queue, al_get_display_event_source(app_display));
    al_register_event_source(event_queue, al_get_timer_event_source(frame_timer));
    if (al_is_mouse_installed())
        al_register_event_source(event_queue, al_get_mouse_event_source());
    return true;
}
