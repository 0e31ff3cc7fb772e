// Pixel-by-pixel reading of drawn frames, for the tests that draw one game
// state more than one way and compare the results.
#pragma once

#include <allegro5/allegro.h>

#include <cstdint>

struct FrameDifference {
    long pixels = 0; // pixels that differ in any channel
    long lit = 0;    // pixels of the first frame that are not black
    int first_x = -1, first_y = -1;
    // Differing pixels whose colour in the first frame appears nowhere within
    // one pixel of it (itself and its eight neighbours) in the second: a
    // colour the first frame shows that the second lost there.
    long lost = 0;
    int first_lost_x = -1, first_lost_y = -1;
    // The other way round: differing pixels whose colour in the second frame
    // appears nowhere within one pixel in the first.
    long new_colours = 0;
    // Differing pixels that neither way explains: the first frame's colour is
    // nowhere within one pixel in the second, nor the second's in the first.
    long unexplained = 0;
    int first_unexplained_x = -1, first_unexplained_y = -1;
};

// The bound a frame drawn another way (the second) is held to against the
// designed one (the first): under 0.05% of the pixels differ, and every
// differing pixel's colour appears within one pixel of it in the other frame.
// One way round is enough: a texel tie under a half-transparent petal blends
// the petal over the neighbouring floor texel, a shade the other frame may
// have nowhere, and a turned petal's edge pixel may take its neighbour's
// texel, so the designed shade is lost there while the held one is found.
inline bool within_texel_ties(const FrameDifference& d, int width, int height) {
    return d.unexplained == 0 && d.pixels * 10000 < 5 * long(width) * height;
}

namespace frame_pixels_detail {

inline const uint32_t* row(const ALLEGRO_LOCKED_REGION* region, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const char*>(region->data) +
                                             y * region->pitch);
}

inline ALLEGRO_LOCKED_REGION* lock(ALLEGRO_BITMAP* frame) {
    return al_lock_bitmap(frame, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
}

inline bool is_lit(uint32_t pixel) {
    return (pixel & 0x00FFFFFFu) != 0;
}

// Whether colour lies at (x, y) or one of its eight neighbours in a frame of
// w x h pixels.
inline bool appears_near(const ALLEGRO_LOCKED_REGION* region, int w, int h, int x, int y,
                         uint32_t colour) {
    for (int ny = y - 1; ny <= y + 1; ++ny) {
        if (ny < 0 || ny >= h)
            continue;
        const uint32_t* r = row(region, ny);
        for (int nx = x - 1; nx <= x + 1; ++nx)
            if (nx >= 0 && nx < w && r[nx] == colour)
                return true;
    }
    return false;
}

} // namespace frame_pixels_detail

// Two frames of the same size (the first one's size is read), every pixel.
// Frames that cannot be read count as differing everywhere.
inline FrameDifference compare_frames(ALLEGRO_BITMAP* first, ALLEGRO_BITMAP* second) {
    using namespace frame_pixels_detail;
    FrameDifference d;
    const int w = al_get_bitmap_width(first);
    const int h = al_get_bitmap_height(first);
    ALLEGRO_LOCKED_REGION* a = lock(first);
    ALLEGRO_LOCKED_REGION* b = a ? lock(second) : nullptr;
    if (!b) {
        if (a)
            al_unlock_bitmap(first);
        d.pixels = d.lost = d.unexplained = long(w) * h;
        d.first_x = d.first_y = d.first_lost_x = d.first_lost_y = 0;
        d.first_unexplained_x = d.first_unexplained_y = 0;
        return d;
    }
    for (int y = 0; y < h; ++y) {
        const uint32_t* ra = row(a, y);
        const uint32_t* rb = row(b, y);
        for (int x = 0; x < w; ++x) {
            d.lit += is_lit(ra[x]);
            if (ra[x] == rb[x])
                continue;
            if (d.pixels == 0) {
                d.first_x = x;
                d.first_y = y;
            }
            d.pixels += 1;
            const bool found_in_first = appears_near(a, w, h, x, y, rb[x]);
            const bool found_in_second = appears_near(b, w, h, x, y, ra[x]);
            d.new_colours += !found_in_first;
            if (!found_in_second) {
                if (d.lost == 0) {
                    d.first_lost_x = x;
                    d.first_lost_y = y;
                }
                d.lost += 1;
            }
            if (found_in_first || found_in_second)
                continue;
            if (d.unexplained == 0) {
                d.first_unexplained_x = x;
                d.first_unexplained_y = y;
            }
            d.unexplained += 1;
        }
    }
    al_unlock_bitmap(first);
    al_unlock_bitmap(second);
    return d;
}

// Pixels of one frame that are not black; -1 if it cannot be read.
inline long lit_pixels(ALLEGRO_BITMAP* frame) {
    using namespace frame_pixels_detail;
    long lit = 0;
    const int w = al_get_bitmap_width(frame);
    const int h = al_get_bitmap_height(frame);
    ALLEGRO_LOCKED_REGION* a = lock(frame);
    if (!a)
        return -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* r = row(a, y);
        for (int x = 0; x < w; ++x)
            lit += is_lit(r[x]);
    }
    al_unlock_bitmap(frame);
    return lit;
}
