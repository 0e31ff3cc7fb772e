// A font file judged before anything is drawn with it: what its bytes say
// before FreeType starts, then FreeType's own verdict on the very texts the
// game will draw, at the sizes and in the styles it draws them.
//
// The game draws with one scalable font, so it takes the containers such a
// font comes in: an OpenType or TrueType font, a collection of them (whose
// first font is used) and the web wrappers WOFF and WOFF2. check_font_bytes
// keeps to what a cap or a message needs before FreeType sees the bytes: the
// container named by the first bytes (any other file named by its own,
// readers/file_kind.h), the file's size against FONT_MAX_BYTES, the size a
// WOFF or WOFF2 declares once inflated against the same cap, and whether the
// tables its directory declares lie inside the file. Nothing else of the
// format is read here: FreeType, which draws the font, judges it.
//
// open_font_face hands the bytes to FreeType (FT_New_Memory_Face: it reads
// them in place, so they must outlive the face) and wants outlines.
// check_font_texts then asks, for each text at its size and style, what the
// font loader would ask: the face sized as the loader sizes it (the em and
// the box round the glyphs within glyph_size_fault's rule), and every glyph
// loaded and rendered with the loader's flags (readers draw nothing). The
// game's own words must be whole: every character in the font, the letters
// and digits with ink. Any text's glyphs, and glyph 0, which the loader draws
// for every character the font lacks, must render without an error, with
// pixels wherever they have a size, and within the bounds below (the loader
// caches each glyph on a square page sixteen of its larger side across,
// capped at 8192 pixels, 256 MB: at the game's largest size these bounds
// keep a page within 4096). A character the font lacks is no fault here: it
// is drawn as glyph 0.
//
// No Allegro. The face owns FreeType's library and face and nothing else;
// close_font_face releases both, and is safe on a face that never opened.
// The other functions keep nothing and return by value.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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
// No glyph drawn wider than twice the size, nor advancing further (a
// full-width glyph of a font whose em is twice the size stands just within
// it), nor taller than three times the size, which a tall glyph of such a
// font stays within too.
constexpr int64_t FONT_GLYPH_MAX_WIDTH_TIMES = 2;
constexpr int64_t FONT_GLYPH_MAX_HEIGHT_TIMES = 3;

enum class FontFault {
    None,             // within every limit; kind names the container
    Empty,            // no bytes at all
    TooLarge,         // the file is over FONT_MAX_BYTES; bytes says how large
    InflatesTooLarge, // a WOFF or WOFF2 declares more than FONT_MAX_BYTES inflated; bytes says it
    NotAFont,         // no container the game reads; kind names it where the first bytes do
    CutShort,         // the table directory or a table it declares runs past the file's end
    Unreadable,       // FreeType cannot open it; error is FreeType's
    NoOutlines,       // its glyphs are bitmaps of fixed sizes only
    Unsized,          // FreeType cannot size it as asked; error is FreeType's
    GlyphSize,        // the em or the glyph box would be drawn far from the size asked for
    NoLatin,          // not one of the Latin letters the game's own words need
    NoGlyph,          // another character of the game's own words is missing
    HintingFails,     // the glyph's hinting program fails; error is FreeType's
    CannotDraw,       // an error rendering the glyph (error), or no pixels for its size (0)
    NoInk,            // a letter or digit of the game's own words renders empty
    TooWide, // a glyph wider than FONT_GLYPH_MAX_WIDTH_TIMES the size, or advancing further
    TooTall, // a glyph taller than FONT_GLYPH_MAX_HEIGHT_TIMES the size
};

// A text the font must draw: the game's own words or a poem's line.
struct FontText {
    std::string_view name; // for messages: "the title menu", "verse 2 of poem 3"
    std::string_view text; // UTF-8; drawn up to its first invalid sequence, as the loader does
    int size;              // as the font loader takes it (negative: ascender to descender)
    bool monochrome;       // rendered as one bit a pixel
    bool own;              // the game's own words: every character in the font, letters inked
};

struct FontCheck {
    FontFault fault;
    const char* kind; // for None the container ("OpenType", "WOFF"...); for NotAFont or nullptr
    int64_t bytes;    // for TooLarge and InflatesTooLarge
    int size;         // the size of the text at fault, as asked
    int64_t em_pixels, box_pixels; // for GlyphSize; em -1 for lines of no height
    int error;           // FreeType's, for Unreadable, Unsized, HintingFails and CannotDraw
    size_t text;         // the text at fault, an index into those checked
    char32_t character;  // the character at fault
    bool notdef;         // glyph 0 at fault, rather than the character's own
    int64_t pixels;      // for TooWide the width, for TooTall the height
    double letter_ratio; // for TooWide: the mean width over height of a-z's outlines; 0 if none
};

// FreeType's hold on the bytes of one font.
struct FontFace {
    FT_Library library;
    FT_Face face;
};

// What the bytes say before FreeType sees them.
FontCheck check_font_bytes(const unsigned char* data, size_t size);

// The glyph-size rule alone: None or GlyphSize for an em and a box of
// glyphs (in pixels) at pixel_size, whoever measured them.
FontFault glyph_size_fault(int pixel_size, int64_t em_pixels, int64_t box_pixels);

// Opens the first font of size bytes at data. None with face open, or
// Unreadable or NoOutlines with face closed.
FontCheck open_font_face(const unsigned char* data, size_t size, FontFace& face);

// Every text at its size and style, as described at the top: every size's
// em and box first, then the game's own words' characters, then their
// glyphs, glyph 0 and the other texts' glyphs, a size at a time in the
// order the texts first name them. The first fault found, else None.
FontCheck check_font_texts(const FontFace& face, const std::vector<FontText>& texts);

// True when the font maps the character to a glyph of its own. Controls and
// variation selectors count as present: neither is a character to be seen,
// and a font handles a variation selector through a cmap of its own (format
// 14) though it maps it to no glyph.
bool font_has_character(const FontFace& face, char32_t character);

// FreeType's name for its error: "raster overflow".
const char* font_error_text(int error);

void close_font_face(FontFace& face);

// The whole judgement over bytes: check_font_bytes, open_font_face and
// check_font_texts, the face closed again.
FontCheck check_font(const unsigned char* data, size_t size, const std::vector<FontText>& texts);
