// Fitting a virtual canvas onto a real target by one uniform scale.
//
// A ScreenFit is a value: the scale transform and the spare room on the
// relatively longer axis, as margin_x or margin_y in virtual units. At most
// one margin is non-zero. The fits made at a screen's start hold no
// translation, so virtual (0, 0) is the target's top-left pixel and the room
// lies right of or below the canvas, where the game widens its board; a
// centred fit, for a canvas that can no longer widen, moves the canvas by the
// margins so the room lies evenly on both sides. Building a fit changes no
// library state.
#pragma once

#include <allegro5/allegro.h>

constexpr float VIRTUAL_WIDTH = 640.0f;
constexpr float VIRTUAL_HEIGHT = 480.0f;

struct ScreenFit {
    ALLEGRO_TRANSFORM transform;
    float margin_y;
    float margin_x;
    int width, height; // the target's size, in pixels, the fit was made for
};

// The fit of a virtual_width x virtual_height canvas on a width x height target.
ScreenFit fit_screen_to_size(int width, int height, float virtual_width, float virtual_height);

// The same scale and margins, the canvas moved into the middle of the target
// by the margins, rounded to whole pixels.
ScreenFit fit_screen_centred(int width, int height, float virtual_width, float virtual_height);

// Reads the size of the current target bitmap.
ScreenFit fit_screen_to_target(float virtual_width, float virtual_height);

// Reads the size of app_display, whatever the current target is.
ScreenFit fit_screen_to_display(float virtual_width, float virtual_height);
