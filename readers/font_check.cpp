#include "readers/font_check.h"

#include "readers/bytes.h"
#include "readers/file_kind.h"
#include "readers/utf8.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace std::literals;

bool starts_with(const unsigned char* data, size_t size, std::string_view bytes) {
    return size >= bytes.size() && std::memcmp(data, bytes.data(), bytes.size()) == 0;
}

bool is_sfnt_version(uint32_t v) {
    return v == 0x00010000u || v == 0x74727565u /* true */ || v == 0x4F54544Fu /* OTTO */;
}

FontCheck answer(FontFault fault) {
    FontCheck check{};
    check.fault = fault;
    return check;
}

FontCheck answer(FontFault fault, const char* kind, int64_t bytes = 0) {
    FontCheck check = answer(fault);
    check.kind = kind;
    check.bytes = bytes;
    return check;
}

// The table directory of the sfnt font at base, and every table it
// declares, inside the file. A font of no tables is FreeType's to refuse.
bool sfnt_within(const unsigned char* data, size_t size, size_t base) {
    if (base > size || size - base < 12)
        return false;
    const unsigned char* header = data + base;
    const size_t count = be16(header + 4);
    if ((size - base - 12) / 16 < count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = header + 12 + 16 * i;
        if (uint64_t(be32(entry + 8)) + be32(entry + 12) > size)
            return false;
    }
    return true;
}

// A WOFF's directory: each table, as stored, inside the file.
bool woff_within(const unsigned char* data, size_t size) {
    const size_t count = be16(data + 12);
    if ((size - 44) / 20 < count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = data + 44 + 20 * i;
        if (uint64_t(be32(entry + 4)) + be32(entry + 8) > size)
            return false;
    }
    return true;
}

// A web font's header: what it declares inflated, then whether its tables
// lie inside the file. A WOFF2's tables are one compressed stream whose
// directory gives no places: the length its header declares stands for them.
FontCheck check_web_font(const unsigned char* data, size_t size, bool woff2) {
    const size_t header = woff2 ? 48 : 44;
    if (size < header)
        return answer(FontFault::CutShort);
    const int64_t inflated = be32(data + 16);
    if (inflated > FONT_MAX_BYTES)
        return answer(FontFault::InflatesTooLarge, nullptr, inflated);
    const bool within = woff2 ? be32(data + 8) <= size : woff_within(data, size);
    if (!within)
        return answer(FontFault::CutShort);
    return answer(FontFault::None, woff2 ? "WOFF2" : "WOFF");
}

FontCheck check_collection(const unsigned char* data, size_t size) {
    if (size < 16)
        return answer(FontFault::CutShort);
    // A collection of no fonts is FreeType's to refuse.
    if (be32(data + 8) != 0 && !sfnt_within(data, size, be32(data + 12)))
        return answer(FontFault::CutShort);
    return answer(FontFault::None, "font collection");
}

// ---- FreeType ----------------------------------------------------------------

// FreeType's own words for its errors, from its list.
struct ErrorText {
    int error;
    const char* text;
};

// FreeType's header is read again for its list alone, as its documentation
// shows.
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST
#define FT_ERROR_END_LIST
const ErrorText ERROR_TEXTS[] = {
#include FT_ERRORS_H
};

// The bytecode interpreter's errors, Invalid_Opcode to
// Too_Many_Instruction_Defs: the font's hinting programs failed.
constexpr int HINTING_ERRORS_FIRST = 0x80;
constexpr int HINTING_ERRORS_LAST = 0x8D;

bool is_hinting_error(FT_Error error) {
    const int base = FT_ERROR_BASE(error);
    return base >= HINTING_ERRORS_FIRST && base <= HINTING_ERRORS_LAST;
}

int pixels_of(int size) {
    return size < 0 ? -size : size;
}

// As the font loader sizes its face: a negative size is the height from the
// ascender to the descender, a positive one the em's.
FT_Error size_face(FT_Face face, int size) {
    if (size > 0)
        return FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, FT_Long(-size) * 64, 0, 0};
    return FT_Request_Size(face, &request);
}

// The em and the box round every glyph, from the size metrics.
FontCheck check_size(FT_Face face, int size, size_t text) {
    FontCheck check = answer(FontFault::None);
    check.size = size;
    check.text = text;
    check.error = size_face(face, size);
    if (check.error != 0) {
        check.fault = FontFault::Unsized;
        return check;
    }
    const FT_Fixed scale = face->size->metrics.y_scale;
    check.em_pixels = FT_MulFix(face->units_per_EM, scale) >> 6;
    check.box_pixels = FT_MulFix(face->bbox.yMax - face->bbox.yMin, scale) >> 6;
    check.fault = glyph_size_fault(pixels_of(size), check.em_pixels, check.box_pixels);
    return check;
}

// The characters of text as the font loader reads them: it stops at bytes
// that start no character (the poem reader has put '?' in their place).
std::u32string characters_of(std::string_view text) {
    const std::string bytes(text);
    std::u32string characters;
    for (size_t at = 0; at < bytes.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        if (utf8_length(p, bytes.size() - at) == 0)
            break;
        characters += next_utf8(bytes, at);
    }
    return characters;
}

bool is_latin_letter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool needs_ink(char32_t c) {
    return is_latin_letter(c) || (c >= '0' && c <= '9');
}

FontCheck missing(const std::vector<FontText>& texts, size_t text, char32_t c) {
    FontCheck check = answer(FontFault::NoGlyph);
    check.text = text;
    check.size = texts[text].size;
    check.character = c;
    return check;
}

// Every character of the game's own words in the font: NoLatin when not one
// of their Latin letters is, else the first missing character.
FontCheck check_own_characters(FT_Face face, const std::vector<FontText>& texts) {
    FontCheck first = answer(FontFault::None);
    bool any_letter = false, letter_missing = false;
    for (size_t t = 0; t < texts.size(); ++t) {
        if (!texts[t].own)
            continue;
        for (char32_t c : characters_of(texts[t].text)) {
            const bool there = FT_Get_Char_Index(face, c) != 0;
            if (is_latin_letter(c)) {
                any_letter = any_letter || there;
                letter_missing = letter_missing || !there;
            }
            if (!there && first.fault == FontFault::None)
                first = missing(texts, t, c);
        }
    }
    if (letter_missing && !any_letter)
        first.fault = FontFault::NoLatin;
    return first;
}

bool has_ink(const FT_Bitmap& bitmap) {
    if (!bitmap.buffer)
        return false;
    const size_t row = size_t(std::abs(bitmap.pitch));
    for (size_t y = 0; y < bitmap.rows; ++y) {
        const unsigned char* p = bitmap.buffer + y * row;
        for (size_t x = 0; x < row; ++x) {
            if (p[x] != 0)
                return true;
        }
    }
    return false;
}

int64_t whole_pixels(FT_Pos pos) {
    return int64_t(pos < 0 ? -pos : pos) >> 6;
}

// The mean width over height of the outlines of a-z, in font units, as the
// designer drew them: about 0.75 in a common font.
double letter_ratio(FT_Face face) {
    double sum = 0;
    int letters = 0;
    for (char32_t c = 'a'; c <= 'z'; ++c) {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        if (box.yMax > box.yMin) {
            sum += double(box.xMax - box.xMin) / double(box.yMax - box.yMin);
            ++letters;
        }
    }
    return letters > 0 ? sum / letters : 0;
}

// The place of one glyph in what is checked, and what its check needs.
struct GlyphAsked {
    FT_UInt glyph;
    size_t text;
    char32_t character;
    bool notdef;
    bool inked; // must have ink
};

// How large the glyph would be drawn: from its bitmap, or, when rendering
// failed, from its outline loaded again without rendering.
void measure_glyph(FT_Face face, FT_UInt glyph, FT_Int32 flags, FT_Error rendered, int64_t& width,
                   int64_t& height) {
    const FT_GlyphSlot slot = face->glyph;
    width = std::max<int64_t>(whole_pixels(slot->advance.x), slot->bitmap.width);
    height = slot->bitmap.rows;
    if (rendered == 0 || FT_Load_Glyph(face, glyph, flags & ~FT_Int32(FT_LOAD_RENDER)) != 0 ||
        slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    width = std::max({width, whole_pixels(slot->advance.x), whole_pixels(box.xMax - box.xMin)});
    height = std::max(height, whole_pixels(box.yMax - box.yMin));
}

// One glyph loaded as the font loader loads it to draw it.
FontCheck check_glyph(FT_Face face, const GlyphAsked& asked, int size, bool monochrome) {
    FontCheck check = answer(FontFault::None);
    check.size = size;
    check.text = asked.text;
    check.character = asked.character;
    check.notdef = asked.notdef;
    const FT_Int32 flags =
        FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | (monochrome ? FT_LOAD_TARGET_MONO : 0);
    check.error = FT_Load_Glyph(face, asked.glyph, flags);
    int64_t width = 0, height = 0;
    measure_glyph(face, asked.glyph, flags, check.error, width, height);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (width > FONT_GLYPH_MAX_WIDTH_TIMES * pixels_of(size)) {
        check.fault = FontFault::TooWide;
        check.pixels = width;
        check.letter_ratio = letter_ratio(face);
    } else if (height > FONT_GLYPH_MAX_HEIGHT_TIMES * pixels_of(size)) {
        check.fault = FontFault::TooTall;
        check.pixels = height;
    } else if (check.error != 0) {
        check.fault =
            is_hinting_error(check.error) ? FontFault::HintingFails : FontFault::CannotDraw;
    } else if (!bitmap.buffer && bitmap.width > 0 && bitmap.rows > 0) {
        check.fault = FontFault::CannotDraw;
    } else if (asked.inked && !has_ink(bitmap)) {
        check.fault = FontFault::NoInk;
    }
    return check;
}

// The glyphs to load at one size and style, each once: the game's own words
// first, whose faults say most of the font, then glyph 0, then the others.
std::vector<GlyphAsked> glyphs_at(FT_Face face, const std::vector<FontText>& texts, int size,
                                  bool monochrome) {
    std::vector<GlyphAsked> glyphs;
    std::vector<bool> seen(size_t(face->num_glyphs) + 1, false);
    const auto add = [&](const GlyphAsked& asked) {
        if (asked.glyph < seen.size() && !seen[asked.glyph]) {
            seen[asked.glyph] = true;
            glyphs.push_back(asked);
        }
    };
    for (bool own : {true, false}) {
        if (!own)
            add({0, 0, 0, true, false});
        for (size_t t = 0; t < texts.size(); ++t) {
            const FontText& text = texts[t];
            if (text.own != own || text.size != size || text.monochrome != monochrome)
                continue;
            for (char32_t c : characters_of(text.text)) {
                const FT_UInt glyph = FT_Get_Char_Index(face, c);
                // A character the font lacks is drawn as glyph 0.
                if (glyph != 0)
                    add({glyph, t, c, false, own && needs_ink(c)});
            }
        }
    }
    return glyphs;
}

bool seen_before(const std::vector<FontText>& texts, size_t t) {
    for (size_t i = 0; i < t; ++i) {
        if (texts[i].size == texts[t].size && texts[i].monochrome == texts[t].monochrome)
            return true;
    }
    return false;
}

FontCheck check_glyphs(FT_Face face, const std::vector<FontText>& texts) {
    for (size_t t = 0; t < texts.size(); ++t) {
        if (seen_before(texts, t))
            continue;
        const int size = texts[t].size;
        const bool monochrome = texts[t].monochrome;
        const FT_Error sized = size_face(face, size);
        if (sized != 0) {
            FontCheck check = answer(FontFault::Unsized);
            check.size = size;
            check.text = t;
            check.error = sized;
            return check;
        }
        for (const GlyphAsked& asked : glyphs_at(face, texts, size, monochrome)) {
            const FontCheck check = check_glyph(face, asked, size, monochrome);
            if (check.fault != FontFault::None)
                return check;
        }
    }
    return answer(FontFault::None);
}

} // namespace

FontFault glyph_size_fault(int pixel_size, int64_t em_pixels, int64_t box_pixels) {
    const int64_t asked = pixel_size;
    if (em_pixels < 0 || em_pixels > FONT_EM_MAX_TIMES * asked ||
        em_pixels * FONT_EM_MIN_PART < asked || box_pixels > FONT_BOX_MAX_TIMES * asked)
        return FontFault::GlyphSize;
    return FontFault::None;
}

FontCheck check_font_bytes(const unsigned char* data, size_t size) {
    if (size == 0)
        return answer(FontFault::Empty);
    if (int64_t(size) > FONT_MAX_BYTES)
        return answer(FontFault::TooLarge, nullptr, int64_t(size));
    if (starts_with(data, size, "wOF2"sv))
        return check_web_font(data, size, true);
    if (starts_with(data, size, "wOFF"sv))
        return check_web_font(data, size, false);
    if (starts_with(data, size, "ttcf"sv))
        return check_collection(data, size);
    if (size >= 4 && is_sfnt_version(be32(data))) {
        if (!sfnt_within(data, size, 0))
            return answer(FontFault::CutShort);
        return answer(FontFault::None, be32(data) == 0x4F54544Fu ? "OpenType" : "TrueType");
    }
    return answer(FontFault::NotAFont, file_kind(data, size));
}

FontCheck open_font_face(const unsigned char* data, size_t size, FontFace& face) {
    face = FontFace{nullptr, nullptr};
    FontCheck check = answer(FontFault::Unreadable);
    check.error = FT_Init_FreeType(&face.library);
    if (check.error == 0)
        check.error = FT_New_Memory_Face(face.library, data, FT_Long(size), 0, &face.face);
    if (check.error == 0)
        check.fault = FT_IS_SCALABLE(face.face) ? FontFault::None : FontFault::NoOutlines;
    if (check.fault != FontFault::None)
        close_font_face(face);
    return check;
}

FontCheck check_font_texts(const FontFace& face, const std::vector<FontText>& texts) {
    for (size_t t = 0; t < texts.size(); ++t) {
        if (seen_before(texts, t))
            continue;
        const FontCheck sized = check_size(face.face, texts[t].size, t);
        if (sized.fault != FontFault::None)
            return sized;
    }
    const FontCheck own = check_own_characters(face.face, texts);
    if (own.fault != FontFault::None)
        return own;
    return check_glyphs(face.face, texts);
}

bool font_has_character(const FontFace& face, char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    const bool selector = (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
    return control || selector || FT_Get_Char_Index(face.face, c) != 0;
}

const char* font_error_text(int error) {
    const int base = FT_ERROR_BASE(error);
    for (const ErrorText& e : ERROR_TEXTS) {
        if (e.error == base)
            return e.text;
    }
    return "an error of its own";
}

void close_font_face(FontFace& face) {
    if (face.face)
        FT_Done_Face(face.face);
    if (face.library)
        FT_Done_FreeType(face.library);
    face = FontFace{nullptr, nullptr};
}

FontCheck check_font(const unsigned char* data, size_t size, const std::vector<FontText>& texts) {
    FontCheck check = check_font_bytes(data, size);
    if (check.fault != FontFault::None)
        return check;
    const char* kind = check.kind;
    FontFace face;
    check = open_font_face(data, size, face);
    if (check.fault == FontFault::None)
        check = check_font_texts(face, texts);
    close_font_face(face);
    check.kind = check.fault == FontFault::None ? kind : nullptr;
    return check;
}
