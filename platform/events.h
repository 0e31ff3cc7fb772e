// The frame timer and the one event queue every screen reads.
//
// create_timer_and_queue makes frame_timer (1/60 s, stopped) and event_queue,
// which hears the keyboard, app_display, the timer and the mouse, in that
// order. Start-up calls it and shutdown destroys both; the title menu and the
// game start and stop the timer, and every screen borrows both and never
// destroys them.
#pragma once

#include <allegro5/allegro.h>

extern ALLEGRO_TIMER* frame_timer;
extern ALLEGRO_EVENT_QUEUE* event_queue;

// False, with a line and a box that say which, when either cannot be made.
bool create_timer_and_queue();
