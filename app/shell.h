// The program-wide objects and the start-up and shutdown that own them.
//
// start_up creates app_display, frame_timer (1/60 s, stopped) and event_queue
// (keyboard, display, timer, mouse, in that order), sets the non-premultiplied
// blender and mounts the "data" directory beside the executable (and the
// optional "extradata.zip") as the PhysicsFS search path, then switches file
// access to PhysicsFS. Screens borrow these objects and never destroy them.
// shut_down releases whatever start_up managed to create, so it is safe after
// a start-up that failed part-way.
#pragma once

#include <allegro5/allegro.h>
#include <string>

extern ALLEGRO_DISPLAY* app_display;
extern ALLEGRO_TIMER* frame_timer;
extern ALLEGRO_EVENT_QUEUE* event_queue;
extern ALLEGRO_PATH* resources_path;

// True when everything the game cannot do without is ready. On false the
// caller still calls shut_down.
bool start_up(const char* argv0);
void shut_down();

// Drops one trailing build-configuration directory ("Debug", "RelWithDebInfo",
// "Release" or "Profile", exact case) from a directory path. Returns true if
// one was removed.
bool trim_build_config_dir(ALLEGRO_PATH* path);

// Says what went wrong: the line "plumrae: <heading>: <text>" on standard
// error, then a native error box titled "Error". Blocks until the box is
// dismissed; shows no box when the native dialog add-on cannot run or its
// library (looked up only then, not linked) cannot be found.
void report_error(const char* heading, const std::string& text);
