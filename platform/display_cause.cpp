/*
 * Opens a connection of its own to the X server that DISPLAY names, reads a few facts about it,
 * closes it, and turns the first fact that rules out a display into one sentence.
 * display_failure_cause runs read_facts and then display_cause_text, whose checks go in order:
 * DISPLAY unset, no answer, no true-colour visual of 15 bits or more, no GLX, no usable OpenGL
 * visual.
 */
#include "platform/display_cause.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The depth a true-colour screen has, 8 bits a channel, named to the player;
// a screen of fewer than 15 bits (colour maps, or 8-bit true colour) is none.
constexpr int TRUE_COLOUR_DEPTH = 24;
constexpr int LEAST_DEPTH = 15;

// Lists every TrueColor visual of the default screen and keeps the greatest depth; when there is
// none, count stays 0 and the result is 0.
int deepest_true_colour(Display* display) {
    XVisualInfo wanted{};
    wanted.screen = DefaultScreen(display);
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* visuals =
        XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count);
    int deepest = 0;
    for (int i = 0; i < count; ++i)
        deepest = std::max(deepest, visuals[i].depth);
    if (visuals)
        XFree(visuals);
    return deepest;
}

// Asks for RGBA, double-buffered, at least 8 bits a channel; the chosen visual is only probed,
// then freed.
bool has_gl_visual(Display* display) {
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual)
        return false;
    XFree(visual);
    return true;
}

DisplayFacts read_facts() {
    const char* name = std::getenv("DISPLAY");
    // Starts with every fact false or 0, so a server that does not answer reports only its name.
    DisplayFacts facts{name ? name : "", false, false, 0, 0, false};
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return facts;
    facts.server_answers = true;
    int error_base = 0, event_base = 0;
    facts.has_glx = glXQueryExtension(display, &error_base, &event_base);
    facts.screen_depth = DefaultDepth(display, DefaultScreen(display));
    facts.deepest_true_colour = deepest_true_colour(display);
    // glXChooseVisual is asked only when GLX is there.
    facts.has_gl_visual = facts.has_glx && has_gl_visual(display);
    XCloseDisplay(display);
    return facts;
}

} // namespace

std::string display_cause_text(const DisplayFacts& facts) {
    if (facts.display_name.empty())
        return "No X server is named (DISPLAY is not set).";
    const std::string server = "The X server " + facts.display_name;
    if (!facts.server_answers)
        return server + " does not answer.";
    // Asked before OpenGL: a screen of colour maps offers none either, and
    // its depth is what the player can change.
    if (facts.deepest_true_colour < LEAST_DEPTH)
        return server + " has a screen of " + std::to_string(facts.screen_depth) +
               "-bit colour; the game needs a true-colour screen (" +
               std::to_string(TRUE_COLOUR_DEPTH) + " bits).";
    if (!facts.has_glx)
        return server + " offers no OpenGL (its GLX extension is missing).";
    if (!facts.has_gl_visual)
        return server + " offers no OpenGL visual the game can use.";
    return "";
}

std::string display_failure_cause() {
    return display_cause_text(read_facts());
}
