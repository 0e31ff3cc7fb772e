#include "files/font.h"

#include "files/asset.h"
#include "files/game_texts.h"
#include "readers/utf8.h"

#include <allegro5/allegro_ttf.h>

#include <cmath>
#include <cstdio>

namespace {

const char* const KINDS_TAKEN =
    "the game reads OpenType, TrueType, WOFF and WOFF2 fonts and font collections";

std::string megabytes(int64_t bytes) {
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

std::string freetype_says(int error) {
    return std::string("(FreeType: ") + font_error_text(error) + ")";
}

std::string at_size(int size) {
    return "at the game's " + std::to_string(size < 0 ? -size : size) + "-pixel size";
}

// "'P' (U+0050)"; a control by its number alone.
std::string character_words(char32_t c) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", unsigned(c));
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return number;
    std::string utf8;
    append_utf8(utf8, c);
    return "'" + utf8 + "' (" + number + ")";
}

// The glyph at fault, and the poem it is drawn in when it is not the game's
// own words.
std::string glyph_words(const FontCheck& check, const std::vector<FontText>& texts) {
    if (check.notdef)
        return "its glyph for the characters it lacks";
    std::string words = "its glyph for " + character_words(check.character);
    if (check.text < texts.size() && !texts[check.text].own)
        words += " in " + std::string(texts[check.text].name);
    return words;
}

bool is_own_letter(const FontCheck& check, const std::vector<FontText>& texts) {
    const char32_t c = check.character;
    return !check.notdef && check.text < texts.size() && texts[check.text].own &&
           ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

std::string glyph_size_text(int size, int64_t em, int64_t box) {
    const int pixel_size = size < 0 ? -size : size;
    const std::string at = "the font's vertical metrics are broken: " + at_size(size) + " ";
    if (em < 0)
        return at + "its lines would have no height";
    if (em > FONT_EM_MAX_TIMES * pixel_size || em * FONT_EM_MIN_PART < pixel_size)
        return at + "its letters would be " + std::to_string(em) + " pixels high";
    return at + "its glyphs would reach " + std::to_string(box) + " pixels";
}

// Letters drawn far wider than high are told by how much; one glyph too wide
// among letters of a common shape, by its width.
std::string too_wide_text(const FontCheck& check, const std::vector<FontText>& texts) {
    if (check.letter_ratio >= 2)
        return "its letters are " + std::to_string(std::lround(check.letter_ratio)) +
               " times wider than they are high";
    return glyph_words(check, texts) + " would be " + std::to_string(check.pixels) +
           " pixels wide " + at_size(check.size);
}

std::string drawing_text(const FontCheck& check, const std::vector<FontText>& texts) {
    switch (check.fault) {
    case FontFault::HintingFails:
        if (is_own_letter(check, texts))
            return "its letters draw empty: its hinting fails " + freetype_says(check.error);
        return glyph_words(check, texts) + " cannot be drawn: its hinting fails " +
               freetype_says(check.error);
    case FontFault::CannotDraw:
        return glyph_words(check, texts) + " cannot be drawn " + at_size(check.size) + " " +
               (check.error != 0 ? freetype_says(check.error)
                                 : std::string("(FreeType gives it a size but no pixels)"));
    case FontFault::NoInk:
        return "its letters draw empty: " + glyph_words(check, texts) + " has no pixels " +
               at_size(check.size);
    case FontFault::TooWide:
        return too_wide_text(check, texts);
    case FontFault::TooTall:
        return glyph_words(check, texts) + " would be " + std::to_string(check.pixels) +
               " pixels high " + at_size(check.size);
    default:
        return "the file is not a font the game can read";
    }
}

bool read_font_bytes(const char* name, std::vector<unsigned char>& bytes, std::string& why) {
    AssetBytes file;
    if (!read_asset(name, size_t(FONT_MAX_BYTES), file, why))
        return false;
    if (file.too_large) {
        FontCheck check{};
        check.fault = FontFault::TooLarge;
        check.bytes = file.size;
        why = font_fault_text(check, {});
        return false;
    }
    bytes = std::move(file.bytes);
    return true;
}

} // namespace

std::string font_fault_text(const FontCheck& check, const std::vector<FontText>& texts) {
    switch (check.fault) {
    case FontFault::Empty:
        return "the file is empty";
    case FontFault::TooLarge:
        return "the file is " + megabytes(check.bytes) + ", larger than the " +
               megabytes(FONT_MAX_BYTES) + " the game reads as a font";
    case FontFault::InflatesTooLarge:
        return "the font inflates to " + megabytes(check.bytes) + ", more than the " +
               megabytes(FONT_MAX_BYTES) + " the game reads as a font";
    case FontFault::NotAFont:
        return std::string("the file is ") + (check.kind ? check.kind : "not a font") + "; " +
               KINDS_TAKEN;
    case FontFault::CutShort:
        return "the font is cut short: its tables run past the file's end";
    case FontFault::Unreadable:
        return "the file is not a font the game can read " + freetype_says(check.error);
    case FontFault::NoOutlines:
        return "the font has no outlines, only pictures of its glyphs at fixed sizes (as a "
               "colour emoji font has), and the game draws letters it can scale";
    case FontFault::Unsized:
        return "the font cannot be sized to the game's " +
               std::to_string(check.size < 0 ? -check.size : check.size) + "-pixel size " +
               freetype_says(check.error);
    case FontFault::GlyphSize:
        return glyph_size_text(check.size, check.em_pixels, check.box_pixels);
    case FontFault::NoLatin:
        return "the font has no Latin letters, which the title menu is written in";
    case FontFault::NoGlyph:
        return "the font has no " + character_words(check.character) + ", which " +
               std::string(check.text < texts.size() ? texts[check.text].name : "the game") +
               " draws";
    case FontFault::None:
        return "";
    default:
        return drawing_text(check, texts);
    }
}

bool open_font_file(const char* name, const std::vector<FontText>& texts, FontFile& file,
                    std::string* why) {
    file = FontFile{};
    std::vector<FontText> all = texts;
    const std::vector<FontText> own = game_font_texts();
    all.insert(all.end(), own.begin(), own.end());
    std::string reason;
    std::vector<unsigned char> bytes;
    bool passed = false;
    if (read_font_bytes(name, bytes, reason)) {
        file.bytes = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
        const unsigned char* data = file.bytes->data();
        const size_t size = file.bytes->size();
        FontCheck check = check_font_bytes(data, size);
        if (check.fault == FontFault::None)
            check = open_font_face(data, size, file.face);
        if (check.fault == FontFault::None)
            check = check_font_texts(file.face, all);
        passed = check.fault == FontFault::None;
        reason = font_fault_text(check, all);
    }
    if (why)
        *why = reason;
    if (!passed) {
        close_font_file(file);
        return false;
    }
    file.name = name;
    return true;
}

ALLEGRO_FONT* load_font_from(const FontFile& file, int size, int flags, std::string* why) {
    // The font loader keeps the file, and closes it when the font is
    // destroyed or, when it cannot open it, at once.
    ALLEGRO_FILE* bytes = open_shared_memfile(file.bytes);
    ALLEGRO_FONT* font =
        bytes ? al_load_ttf_font_f(bytes, file.name.c_str(), size, flags) : nullptr;
    if (!font && why)
        *why = "the font loader cannot open it";
    return font;
}

void close_font_file(FontFile& file) {
    close_font_face(file.face);
    file = FontFile{};
}

ALLEGRO_FONT* load_checked_font(const char* name, int size, int flags, std::string* why) {
    FontFile file;
    if (!open_font_file(name, {}, file, why))
        return nullptr;
    ALLEGRO_FONT* font = load_font_from(file, size, flags, why);
    close_font_file(file);
    return font;
}
