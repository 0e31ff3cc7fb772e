// Why no display could be made, in words a player can act on.
//
// When the library gives no display it says nothing of why. The X server is
// asked instead, over a connection of its own: whether it answers at all,
// whether it has OpenGL (the GLX extension), and whether it offers a visual
// the game can draw on (true colour, with OpenGL, double-buffered). The first
// fact that stops a display is the one named.
// display_failure_cause reads those facts and display_cause_text puts them in
// words; the second is plain, so a test can give it any facts.
#pragma once

#include <string>

struct DisplayFacts {
    std::string display_name; // as DISPLAY names it; "" when unset
    bool server_answers;      // a connection could be opened
    bool has_glx;             // the GLX extension is there
    int screen_depth;         // the default screen's depth in bits
    int deepest_true_colour;  // the deepest TrueColor visual's depth; 0 when none
    bool has_gl_visual;       // an RGBA, double-buffered OpenGL visual of 24 bits or more
};

// "" when the facts show nothing wrong (the cause is then unknown); otherwise
// a sentence such as "The X server :1 offers no OpenGL (its GLX extension is
// missing)."
std::string display_cause_text(const DisplayFacts& facts);

// The facts of this process's X server, and their words.
std::string display_failure_cause();
