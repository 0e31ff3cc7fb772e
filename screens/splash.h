// The logo splash, shown once after start-up: the maker's mark fades in,
// holds for a second and fades out. It uses neither the frame ticks nor the
// event queue, so input made during it waits in the queue for the title menu.
// Its frames are paced by al_rest, a sleep of so long that the kernel measures
// on the monotonic clock: a wall clock set back or forward leaves it alone,
// and a process stopped mid-splash goes on from the frame it was at.
// It creates and destroys its own logo bitmap; if that bitmap cannot be made
// it returns at once without drawing.
#pragma once

#include "platform/screen_fit.h"

constexpr float LOGO_WIDTH = 207.0f;
constexpr float LOGO_HEIGHT = 108.0f;

// Where the logo bitmap goes on the display, in pixels.
struct LogoPlacement {
    int width, height; // the bitmap: the canvas corner mapped through the fit, truncated
    float x, y;        // its top-left corner: the fit's margins times its scale
};

LogoPlacement place_logo(const ScreenFit& logo_fit);

// Draws the two red glyphs of the mark on the current target, mapping logo
// units through logo_fit's transform. The target is not cleared.
void draw_logo_mark(const ScreenFit& logo_fit);

void run_splash_screen();
