// A font file measured from its own bytes before the font loader sees it.
//
// The game draws with one scalable font, so it takes the containers such a
// font comes in: an OpenType or TrueType font, a collection of them (whose
// first font the loader opens) and the web wrappers WOFF and WOFF2. Whatever
// else the loader could read (Type 1, bitmap fonts, compressed bitmap fonts)
// or any other file is named by its first bytes where they say what it is,
// and refused. check_font_bytes then checks, in this order: the file's size
// against FONT_MAX_BYTES; a WOFF's or WOFF2's declared inflated size against
// the same cap; every table of the directory inside the file; and, from the
// font's own em size and vertical metrics (head, hhea, OS/2, taken as
// FreeType takes them; a WOFF's inflated with zlib into fixed buffers), how
// large its glyphs would be drawn at the size asked for. A WOFF2's tables are
// compressed as one stream and are not read here: its glyph size is measured
// once the font is opened (files/font.h), with the same rule.
//
// No Allegro and no FreeType; nothing is allocated from a size the file
// declares. Every function returns by value and keeps nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// The shipped font is 4.6 MB; the largest CJK fonts in common use, whole
// collections included, are under 40 MB.
constexpr int64_t FONT_MAX_BYTES = 48 * 1024 * 1024;

// How far the glyphs may be drawn from the size asked for. Sizes are asked
// as the game's font loader takes a negative size: the height from the
// font's ascender to its descender, in pixels. Real fonts draw their em (the
// square the glyphs are designed in) between half that height and about the
// whole of it, and their tallest glyph within twice or three times it.
constexpr int64_t FONT_EM_MAX_TIMES = 2;  // the em at most twice the size asked for
constexpr int64_t FONT_EM_MIN_PART = 8;   // and at least an eighth of it
constexpr int64_t FONT_BOX_MAX_TIMES = 4; // the box round every glyph at most four times it

enum class FontFault {
    None,             // within every limit; kind names the container
    Empty,            // no bytes at all
    TooLarge,         // the file is over FONT_MAX_BYTES; bytes says how large
    InflatesTooLarge, // a WOFF or WOFF2 declares more than FONT_MAX_BYTES inflated; bytes says it
    NotAFont,         // no container the game reads; kind names it where the first bytes do
    CutShort,         // the directory or a table runs past the file's end
    Damaged,          // a header, table or table directory the loader would refuse or misread
    GlyphSize,        // the glyphs would be drawn far from the size asked for
};

struct FontCheck {
    FontFault fault;
    const char* kind; // for None the container ("OpenType", "WOFF"...); for NotAFont or nullptr
    int64_t bytes;    // for TooLarge and InflatesTooLarge
    bool measured;    // the glyph size was read from the bytes (false for a WOFF2)
    int64_t em_pixels, box_pixels; // at the size asked, when measured; -1 for lines of no height
};

// Checks size bytes at data as a font to be drawn at pixel_size.
FontCheck check_font_bytes(const unsigned char* data, size_t size, int pixel_size);

// The glyph-size rule alone: None or GlyphSize for an em and a box of
// glyphs (in pixels) at pixel_size, whoever measured them.
FontFault glyph_size_fault(int pixel_size, int64_t em_pixels, int64_t box_pixels);

// The FreeType step alone, over size bytes at data: the font opened from
// memory and sized as the font loader sizes it (size as above), its em and
// glyph box read from the size metrics and put to glyph_size_fault. Damaged
// when FreeType cannot open or size it as a scalable font.
FontCheck measure_open_font(const unsigned char* data, size_t size, int font_size);
