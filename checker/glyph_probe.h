// Whether a font draws a character with a glyph of its own, for the tools and
// tests that check a collection's characters against the game font.
//
// Needs the font add-on, no display: the glyphs are drawn into two memory
// bitmaps of its own, which it destroys before it returns; the caller's
// drawing target is in use again on return.
#pragma once

#include <allegro5/allegro_font.h>
#include <cstdint>

// True when the font has a glyph of its own for the character rather than
// drawing its "missing glyph" box.
bool font_has_glyph(ALLEGRO_FONT* font, int32_t codepoint);
