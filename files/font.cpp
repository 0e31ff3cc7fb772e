/*
 * Loads a font only once its bytes pass every check that can be made before drawing. read_asset
 * reads the file whole within FONT_MAX_BYTES, check_font_bytes inspects the bytes, and
 * measure_open_font sizes them as the loader will. A fault at any step becomes a sentence from
 * fault_text, which never names the file. The font is opened only when no reason was found, and
 * why receives the reason, which is empty on success.
 */
#include "files/font.h"

#include "files/asset.h"
#include "files/memory_file.h"
#include "readers/font_check.h"

#include <allegro5/allegro_ttf.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

std::string megabytes(int64_t bytes) {
    // Rounds up to whole units of 2^20 bytes: 1 byte gives "1 MB", and 1048577 bytes give "2 MB".
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

std::string glyph_size_text(int pixel_size, int64_t em, int64_t box) {
    const std::string at = "the font's vertical metrics are broken: at the game's " +
                           std::to_string(pixel_size) + "-pixel size ";
    if (em < 0)
        return at + "its lines would have no height";
    // Letters too tall or too short for the pixel size are reported by their height; otherwise the
    // box round the glyphs is blamed.
    if (em > FONT_EM_MAX_TIMES * pixel_size || em * FONT_EM_MIN_PART < pixel_size)
        return at + "its letters would be " + std::to_string(em) + " pixels high";
    return at + "its glyphs would reach " + std::to_string(box) + " pixels";
}

std::string fault_text(const FontCheck& check, int pixel_size) {
    const std::string kinds = "the game reads OpenType, TrueType and WOFF fonts";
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
        if (check.kind)
            return std::string("the file is ") + check.kind + "; " + kinds;
        return "the file is not a font; " + kinds;
    case FontFault::CutShort:
        return "the font is cut short: its tables run past the file's end";
    case FontFault::GlyphSize:
        return glyph_size_text(pixel_size, check.em_pixels, check.box_pixels);
    case FontFault::Damaged:
    case FontFault::None:
        break;
    }
    return "the file is not a font the game can read";
}

// The loader keeps the file it opens and reads glyphs from it while the font
// lives. An archive's entry has no name it could open: it is given the very
// bytes checked, which closing the font frees. A file on disk is opened by
// name, its checked bytes freed first, so a font of several sizes is not held
// in memory once a size.
ALLEGRO_FONT* open_checked_font(const char* name, AssetBytes& checked, int size, int flags) {
    if (!asset_in_archive(name)) {
        checked = {};
        return al_load_ttf_font(name, size, flags);
    }
    ALLEGRO_FILE* bytes = open_owned_memfile(std::move(checked.bytes));
    return bytes ? al_load_ttf_font_f(bytes, name, size, flags) : nullptr;
}

} // namespace

ALLEGRO_FONT* load_checked_font(const char* name, int size, int flags, std::string* why) {
    std::string reason;
    AssetBytes file;
    // The loader takes a negative size for the height from ascender to descender, while the checks
    // take the pixels as a positive count, so -30 becomes 30.
    const int pixel_size = size < 0 ? -size : size;
    // read_asset returns true with too_large set for a file over the cap. When it returns false it
    // has already filled reason, so the byte checks below are skipped.
    if (read_asset(name, size_t(FONT_MAX_BYTES), file, reason) && file.too_large) {
        reason = fault_text({FontFault::TooLarge, nullptr, file.size, false, 0, 0}, 0);
    } else if (reason.empty()) {
        FontCheck check = check_font_bytes(file.bytes.data(), file.bytes.size(), pixel_size);
        if (check.fault == FontFault::None)
            check = measure_open_font(file.bytes.data(), file.bytes.size(), size);
        if (check.fault != FontFault::None)
            reason = fault_text(check, pixel_size);
    }
    ALLEGRO_FONT* font = reason.empty() ? open_checked_font(name, file, size, flags) : nullptr;
    // Frees the checked bytes in case open_checked_font did not already take them or clear them.
    file = {};
    if (!font && reason.empty())
        reason = "the file is not a font the game can read";
    if (why)
        *why = reason;
    return font;
}
