// What the game tells the player: a line on standard error, and for what
// stops something, a native message box too.
//
// The native dialog add-on is not linked: it brings up GTK and some fifty
// libraries besides, which would be loaded and relocated at every launch for a
// box that only a failure shows. Its library is opened the first time a box is
// to be shown and kept until the process ends.
#pragma once

#include <string>

// The line "plumrae: <heading>: <text>" on standard error, and nothing else:
// for what the player should know but that stops nothing.
void say(const char* heading, const std::string& text);

// Says what went wrong: the line "plumrae: <heading>: <text>" on standard
// error, then a native error box titled "Error" over app_display, if there is
// one. Blocks until the box is dismissed; shows no box when the native dialog
// add-on cannot run or its library cannot be found.
void report_error(const char* heading, const std::string& text);

// True once after each error box (then false until the next one): the box
// had the keyboard, so keys let go while it was up never reached the game.
bool take_error_box_shown();
