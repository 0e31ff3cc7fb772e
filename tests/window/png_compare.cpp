// Compares two pictures of the same size pixel by pixel with the frame tests'
// measure (tests/frame_pixels.h) and says how they differ. The first is the
// reference: a screenshot of the game.
//
//   plumrae_png_compare REFERENCE.png OTHER.png [MAX_PIXELS]
//
// Exit status 0 when no more than MAX_PIXELS pixels differ (0 by default) and
// every one of them is explained: one picture's colour lies within a pixel of
// it in the other. 1 when they break that bound, 2 when a picture cannot be
// read or the sizes differ. Needs no display.
#include "tests/frame_pixels.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s REFERENCE.png OTHER.png [MAX_PIXELS]\n", argv[0]);
        return 2;
    }
    const long max_pixels = argc == 4 ? std::atol(argv[3]) : 0;
    if (!al_init() || !al_init_image_addon())
        return 2;
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP* reference = al_load_bitmap(argv[1]);
    ALLEGRO_BITMAP* other = al_load_bitmap(argv[2]);
    if (!reference || !other) {
        std::fprintf(stderr, "cannot read %s\n", reference ? argv[2] : argv[1]);
        return 2;
    }
    const int w = al_get_bitmap_width(reference), h = al_get_bitmap_height(reference);
    if (al_get_bitmap_width(other) != w || al_get_bitmap_height(other) != h) {
        std::fprintf(stderr, "%dx%d against %dx%d\n", w, h, al_get_bitmap_width(other),
                     al_get_bitmap_height(other));
        return 2;
    }
    const FrameDifference d = compare_frames(reference, other);
    std::printf("%ld of %ld pixels differ", d.pixels, long(w) * h);
    if (d.pixels > 0)
        std::printf(", first at (%d, %d)", d.first_x, d.first_y);
    if (d.unexplained > 0)
        std::printf(", %ld unexplained (neither colour within a pixel in the other), first at "
                    "(%d, %d)",
                    d.unexplained, d.first_unexplained_x, d.first_unexplained_y);
    std::printf("; %ld lit pixels in the reference\n", d.lit);
    return d.pixels <= max_pixels && d.unexplained == 0 ? 0 : 1;
}
