// Start-up and shutdown: the library, the display, the timer and queue, and
// the search path through which every asset is found.
//
// start_up leaves behind what every screen relies on: app_display (a
// resizable full-screen window on the first monitor, or the window the player
// asked for), frame_timer (1/60 s, stopped) and event_queue
// (platform/display.h, platform/events.h), the non-premultiplied blender, and
// PhysicsFS's search path (the player's own folder when it exists and can be
// used, then "data" beside the executable) with file access switched to it,
// and "extradata.zip" opened behind it when it may be used (a folder or
// archive passed over is named in one line on standard error). Sound is started only through a
// driver that writes no file. The X server's loss ends the process from then on
// (platform/display_lost.h). shut_down releases whatever start_up managed to
// create, so it is safe after a start-up that failed part-way.
#pragma once

#include "platform/display.h"

// The first thing main does, before anything opens a file: each of the
// descriptors 0, 1 and 2 that is closed is opened on /dev/null, so the next
// file or socket opened (the X connection) never takes the place of standard
// error, where every message of the game goes; and SIGPIPE is ignored, so a
// write to a connection that has gone (the X server's) fails with EPIPE and
// is handled, instead of ending the process by a signal.
void prepare_process();

// True when everything the game cannot do without is ready; what was not is
// said in a line and a box. On false the caller still calls shut_down.
bool start_up(const char* argv0, const DisplayRequest& request = DisplayRequest{});
void shut_down();
