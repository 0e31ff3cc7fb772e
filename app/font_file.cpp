/*
 * Loads a font with al_load_ttf_font only after the file has passed every check. The name must
 * resolve to a plain file no larger than FONT_MAX_BYTES. Its bytes must pass check_font_bytes, and
 * FreeType's own metrics at the requested size must pass glyph_size_fault. Any failure is turned
 * into a sentence by fault_text and returned through why in place of a font. The bytes are read
 * into memory for the checks and released before Allegro opens the file again by name.
 */
#include "app/font_file.h"

#include "app/asset_file.h"
#include "app/font_check.h"

#include <allegro5/allegro_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

namespace {

std::string megabytes(int64_t bytes) {
    // This rounds up to whole megabytes: 1 byte shows as "1 MB" and 1048577 bytes as "2 MB".
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

std::string glyph_size_text(int pixel_size, int64_t em, int64_t box) {
    const std::string at = "the font's vertical metrics are broken: at the game's " +
                           std::to_string(pixel_size) + "-pixel size ";
    // A negative em gets its own sentence before the range test below can describe it.
    if (em < 0)
        return at + "its lines would have no height";
    // The em must be no more than FONT_EM_MAX_TIMES times the pixel size and no less than one
    // FONT_EM_MIN_PART of it. Both tests are written as multiplications, so no division truncates.
    if (em > FONT_EM_MAX_TIMES * pixel_size || em * FONT_EM_MIN_PART < pixel_size)
        return at + "its letters would be " + std::to_string(em) + " pixels high";
    // When the em is in range, the fault lies in the height of the bounding box.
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
        // check.kind, when check_font_bytes recognised the bytes, names what they are instead of a
        // font.
        if (check.kind)
            return std::string("the file is ") + check.kind + "; " + kinds;
        return "the file is not a font; " + kinds;
    case FontFault::CutShort:
        return "the font is cut short: its tables run past the file's end";
    case FontFault::GlyphSize:
        return glyph_size_text(pixel_size, check.em_pixels, check.box_pixels);
    // Damaged and None fall through to the general sentence after the switch.
    case FontFault::Damaged:
    case FontFault::None:
        break;
    }
    return "the file is not a font the game can read";
}

// The whole file, when it is within the cap; the size is asked before
// anything is read.
bool read_font_file(const char* name, std::vector<unsigned char>& bytes, std::string& why) {
    // al_fopen resolves the name the same way check_asset_file just did, through PhysicsFS when
    // its interface is in use.
    ALLEGRO_FILE* file = al_fopen(name, "rb");
    if (!file) {
        why = "cannot be opened";
        return false;
    }
    const int64_t size = al_fsize(file);
    // A negative size is al_fsize's failure. The cap is tested before the buffer is sized, so a
    // file over it is never read.
    bool ok = size >= 0 && size <= FONT_MAX_BYTES;
    if (size > FONT_MAX_BYTES)
        why = fault_text({FontFault::TooLarge, nullptr, size, false, 0, 0}, 0);
    if (ok) {
        bytes.resize(size_t(size));
        // A short read fails, even when the file shrank after its size was asked.
        ok = al_fread(file, bytes.data(), bytes.size()) == bytes.size();
        if (!ok)
            why = "the file cannot be read to its end";
    } else if (size < 0) {
        why = "the file's size cannot be told";
    }
    al_fclose(file);
    return ok;
}

} // namespace

// For a font whose metrics the bytes already gave, this asks the same rule of
// FreeType's own reading of them; for a WOFF2 it is the only measure.
FontCheck measure_open_font(const unsigned char* data, size_t data_size, int size) {
    // Damaged is the default, so a failure at any FreeType step, or a face that cannot be scaled,
    // leaves this fault.
    FontCheck check{FontFault::Damaged, nullptr, 0, false, 0, 0};
    const int pixel_size = size < 0 ? -size : size;
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return check;
    FT_Face face;
    if (FT_New_Memory_Face(library, data, FT_Long(data_size), 0, &face) == 0) {
        FT_Error sized;
        if (size < 0) {
            // The width and height are 26.6 fixed point, so 24 pixels becomes 1536. With
            // resolutions of zero they count as pixels.
            FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, FT_Long(pixel_size) << 6,
                                       FT_Long(pixel_size) << 6, 0, 0};
            sized = FT_Request_Size(face, &request);
        } else {
            sized = FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        }
        if (sized == 0 && FT_IS_SCALABLE(face)) {
            const FT_Fixed scale = face->size->metrics.y_scale;
            check.measured = true;
            // FT_MulFix with y_scale turns font units into 26.6 pixels, and the shift by 6 drops
            // the fraction. A 2048-unit em at the scale for 24 pixels gives 24.
            check.em_pixels = FT_MulFix(face->units_per_EM, scale) >> 6;
            check.box_pixels = FT_MulFix(face->bbox.yMax - face->bbox.yMin, scale) >> 6;
            check.fault = glyph_size_fault(pixel_size, check.em_pixels, check.box_pixels);
        }
        // The face is released before the library. The data stays the caller's, since a memory
        // face reads it in place.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return check;
}

ALLEGRO_FONT* load_checked_font(const char* name, int size, int flags, std::string* why) {
    std::string reason;
    const AssetFileCheck file = check_asset_file(name);
    std::vector<unsigned char> bytes;
    const int pixel_size = size < 0 ? -size : size;
    // An Unreadable reason is wrapped, and other states that are not Plain use their reason as it
    // is. An empty reason means every check so far has passed.
    if (file.state == AssetFileState::Unreadable) {
        reason = "cannot be opened (" + file.reason + ")";
    } else if (file.state != AssetFileState::Plain) {
        reason = file.reason;
    } else if (read_font_file(name, bytes, reason)) {
        FontCheck check = check_font_bytes(bytes.data(), bytes.size(), pixel_size);
        // Only bytes that passed reach FreeType, and its result replaces the whole check.
        if (check.fault == FontFault::None)
            check = measure_open_font(bytes.data(), bytes.size(), size);
        if (check.fault != FontFault::None)
            reason = fault_text(check, pixel_size);
    }
    // The buffer is emptied before Allegro reads the file again, so the bytes are not held twice.
    bytes = {};
    ALLEGRO_FONT* font = reason.empty() ? al_load_ttf_font(name, size, flags) : nullptr;
    // A font that fails to load despite the checks still gets a reason, so a null font always
    // comes with a non-empty reason.
    if (!font && reason.empty())
        reason = "the file is not a font the game can read";
    if (why)
        *why = reason;
    return font;
}
