#include "checker/glyph_probe.h"

namespace {

// A code point in the last private-use plane: no font of ours maps it, so it
// draws the font's "missing glyph" box.
const int32_t UNMAPPED_CODEPOINT = 0x10FFFD;
const int GLYPH_PROBE_SIZE = 64;

// Draws one glyph into a fresh memory bitmap; null on failure.
ALLEGRO_BITMAP* draw_probe(ALLEGRO_FONT* font, int32_t codepoint) {
    int old_flags = al_get_new_bitmap_flags();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP* probe = al_create_bitmap(GLYPH_PROBE_SIZE, GLYPH_PROBE_SIZE);
    al_set_new_bitmap_flags(old_flags);
    if (!probe)
        return nullptr;
    al_set_target_bitmap(probe);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    al_draw_glyph(font, al_map_rgb(255, 255, 255), GLYPH_PROBE_SIZE / 4.0f, GLYPH_PROBE_SIZE / 4.0f,
                  codepoint);
    return probe;
}

bool same_pixels(ALLEGRO_BITMAP* a, ALLEGRO_BITMAP* b) {
    for (int y = 0; y < GLYPH_PROBE_SIZE; ++y) {
        for (int x = 0; x < GLYPH_PROBE_SIZE; ++x) {
            ALLEGRO_COLOR ca = al_get_pixel(a, x, y);
            ALLEGRO_COLOR cb = al_get_pixel(b, x, y);
            if (ca.r != cb.r || ca.g != cb.g || ca.b != cb.b || ca.a != cb.a)
                return false;
        }
    }
    return true;
}

} // namespace

bool font_has_glyph(ALLEGRO_FONT* font, int32_t codepoint) {
    // The library draws the same box for every character the font lacks, and
    // asking it about the glyph answers yes either way; comparing the drawing
    // with that box is what tells them apart.
    ALLEGRO_BITMAP* old_target = al_get_target_bitmap();
    ALLEGRO_BITMAP* glyph = draw_probe(font, codepoint);
    ALLEGRO_BITMAP* missing = draw_probe(font, UNMAPPED_CODEPOINT);
    bool has = glyph && missing &&
               (al_get_glyph_advance(font, codepoint, ALLEGRO_NO_KERNING) !=
                    al_get_glyph_advance(font, UNMAPPED_CODEPOINT, ALLEGRO_NO_KERNING) ||
                !same_pixels(glyph, missing));
    al_destroy_bitmap(glyph);
    al_destroy_bitmap(missing);
    al_set_target_bitmap(old_target);
    return has;
}
