// The frame ticks and the one event queue every screen reads.
//
// create_ticks_and_queue makes event_queue, which hears the keyboard,
// app_display and the mouse, and frame_ticks (platform/ticks.h: 60 a second,
// stopped), which feeds it while started. Start-up calls it and shutdown
// destroys both, the ticks first; the title menu and the game start and stop
// the ticks, and every screen borrows both and never destroys them.
#pragma once

#include "platform/ticks.h"

#include <allegro5/allegro.h>

extern TickSource* frame_ticks;
extern ALLEGRO_EVENT_QUEUE* event_queue;

// False, with a line and a box that say which, when either cannot be made.
bool create_ticks_and_queue();
