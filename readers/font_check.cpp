#include "readers/font_check.h"

#include "readers/file_kind.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using namespace std::literals;

uint32_t be16(const unsigned char* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t be32(const unsigned char* p) {
    return be16(p) << 16 | be16(p + 2);
}
int32_t signed16(const unsigned char* p) {
    return int16_t(uint16_t(be16(p)));
}

bool starts_with(const unsigned char* data, size_t size, std::string_view bytes) {
    return size >= bytes.size() && std::memcmp(data, bytes.data(), bytes.size()) == 0;
}

bool is_sfnt_version(uint32_t v) {
    return v == 0x00010000u || v == 0x74727565u /* true */ || v == 0x4F54544Fu /* OTTO */;
}

FontCheck answer(FontFault fault, const char* kind = nullptr, int64_t bytes = 0) {
    return {fault, kind, bytes, false, 0, 0};
}

// The three tables the glyph size is reckoned from, copied out of the file
// (or inflated) into buffers of their own, each as long as its table is up
// to the buffer's size.
struct MetricTables {
    unsigned char head[64], hhea[64], os2[128];
    size_t head_size, hhea_size, os2_size;
};

bool is_tag(const unsigned char* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// Where a table's bytes go, if it is one of the three.
unsigned char* metric_slot(MetricTables& m, const unsigned char* tag, size_t*& size,
                           size_t& capacity) {
    if (is_tag(tag, "head")) {
        size = &m.head_size;
        capacity = sizeof m.head;
        return m.head;
    }
    if (is_tag(tag, "hhea")) {
        size = &m.hhea_size;
        capacity = sizeof m.hhea;
        return m.hhea;
    }
    if (is_tag(tag, "OS/2")) {
        size = &m.os2_size;
        capacity = sizeof m.os2;
        return m.os2;
    }
    return nullptr;
}

// The table directory of the sfnt font at base: every table inside the file.
FontFault read_sfnt(const unsigned char* data, size_t size, size_t base, MetricTables& m) {
    if (base > size || size - base < 12)
        return FontFault::CutShort;
    const unsigned char* header = data + base;
    if (!is_sfnt_version(be32(header)))
        return FontFault::Damaged;
    const size_t count = be16(header + 4);
    if (count == 0)
        return FontFault::Damaged;
    if ((size - base - 12) / 16 < count)
        return FontFault::CutShort;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = header + 12 + 16 * i;
        const uint64_t offset = be32(entry + 8), length = be32(entry + 12);
        if (offset + length > size)
            return FontFault::CutShort;
        size_t* kept = nullptr;
        size_t capacity = 0;
        if (unsigned char* slot = metric_slot(m, entry, kept, capacity)) {
            *kept = size_t(std::min<uint64_t>(length, capacity));
            std::memcpy(slot, data + offset, *kept);
        }
    }
    return FontFault::None;
}

// A WOFF's directory: each table inside the file, no larger inflated than
// declared, and the inflated whole within the cap. The metric tables are
// inflated here; they are a few dozen bytes in any font.
FontCheck read_woff(const unsigned char* data, size_t size, MetricTables& m) {
    if (size < 44)
        return answer(FontFault::CutShort);
    const int64_t inflated = be32(data + 16);
    if (inflated > FONT_MAX_BYTES)
        return answer(FontFault::InflatesTooLarge, nullptr, inflated);
    const size_t count = be16(data + 12);
    if (count == 0 || !is_sfnt_version(be32(data + 4)))
        return answer(FontFault::Damaged);
    if ((size - 44) / 20 < count)
        return answer(FontFault::CutShort);
    int64_t tables = 12 + 16 * int64_t(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* entry = data + 44 + 20 * i;
        const uint64_t offset = be32(entry + 4), packed = be32(entry + 8);
        const uint64_t length = be32(entry + 12);
        if (offset + packed > size)
            return answer(FontFault::CutShort);
        if (packed > length)
            return answer(FontFault::Damaged);
        tables += int64_t((length + 3) & ~uint64_t(3));
        if (tables > inflated)
            return answer(FontFault::Damaged);
        size_t* kept = nullptr;
        size_t capacity = 0;
        unsigned char* slot = metric_slot(m, entry, kept, capacity);
        if (!slot)
            continue;
        if (length > capacity)
            return answer(FontFault::Damaged);
        uLongf got = uLongf(length);
        if (packed == length)
            std::memcpy(slot, data + offset, length);
        else if (uncompress(slot, &got, data + offset, uLong(packed)) != Z_OK || got != length)
            return answer(FontFault::Damaged);
        *kept = size_t(length);
    }
    return answer(FontFault::None, "WOFF");
}

// The ascender and descender FreeType sizes the font by: the OS/2 table's
// typographic ones when the font asks for them, else the horizontal
// header's, else (both zero) OS/2's typographic or, those zero too, its
// Windows ones. OS/2 counts only as long as FreeType reads it.
void vertical_metrics(const MetricTables& m, int64_t& ascender, int64_t& descender) {
    const bool os2 = m.os2_size >= 78;
    const unsigned char* o = m.os2;
    if (os2 && (be16(o + 62) & 0x80)) {
        ascender = signed16(o + 68);
        descender = signed16(o + 70);
        return;
    }
    ascender = signed16(m.hhea + 4);
    descender = signed16(m.hhea + 6);
    if (ascender != 0 || descender != 0 || !os2)
        return;
    ascender = signed16(o + 68);
    descender = signed16(o + 70);
    if (ascender == 0 && descender == 0) {
        ascender = be16(o + 74);
        descender = -int64_t(be16(o + 76));
    }
}

FontCheck measure(const MetricTables& m, const char* kind, int pixel_size) {
    if (m.head_size < 54 || m.hhea_size < 36)
        return answer(FontFault::Damaged);
    const int64_t em = be16(m.head + 18);
    // The range the format allows; FreeType turns away a font outside it.
    if (em < 16 || em > 16384)
        return answer(FontFault::Damaged);
    int64_t ascender, descender;
    vertical_metrics(m, ascender, descender);
    const int64_t height = ascender - descender;
    const int64_t box = int64_t(signed16(m.head + 42)) - signed16(m.head + 38);
    FontCheck check = answer(FontFault::None, kind);
    check.measured = true;
    check.em_pixels = height > 0 ? pixel_size * em / height : -1;
    check.box_pixels = height > 0 ? pixel_size * box / height : -1;
    check.fault = glyph_size_fault(pixel_size, check.em_pixels, check.box_pixels);
    return check;
}

const char* sfnt_kind(const unsigned char* data) {
    return be32(data) == 0x4F54544Fu ? "OpenType" : "TrueType";
}

} // namespace

FontFault glyph_size_fault(int pixel_size, int64_t em_pixels, int64_t box_pixels) {
    const int64_t asked = pixel_size;
    if (em_pixels < 0 || em_pixels > FONT_EM_MAX_TIMES * asked ||
        em_pixels * FONT_EM_MIN_PART < asked || box_pixels > FONT_BOX_MAX_TIMES * asked)
        return FontFault::GlyphSize;
    return FontFault::None;
}

FontCheck check_font_bytes(const unsigned char* data, size_t size, int pixel_size) {
    if (size == 0)
        return answer(FontFault::Empty);
    if (int64_t(size) > FONT_MAX_BYTES)
        return answer(FontFault::TooLarge, nullptr, int64_t(size));
    MetricTables m{};
    if (starts_with(data, size, "wOF2"sv)) {
        if (size < 48)
            return answer(FontFault::CutShort);
        const int64_t inflated = be32(data + 16);
        if (inflated > FONT_MAX_BYTES)
            return answer(FontFault::InflatesTooLarge, nullptr, inflated);
        return answer(FontFault::None, "WOFF2");
    }
    if (starts_with(data, size, "wOFF"sv)) {
        const FontCheck woff = read_woff(data, size, m);
        return woff.fault == FontFault::None ? measure(m, woff.kind, pixel_size) : woff;
    }
    if (starts_with(data, size, "ttcf"sv)) {
        if (size < 16)
            return answer(FontFault::CutShort);
        if (be32(data + 8) == 0)
            return answer(FontFault::Damaged);
        const size_t first = be32(data + 12);
        const FontFault fault = read_sfnt(data, size, first, m);
        return fault == FontFault::None ? measure(m, "font collection", pixel_size) : answer(fault);
    }
    if (size >= 4 && is_sfnt_version(be32(data))) {
        const FontFault fault = read_sfnt(data, size, 0, m);
        return fault == FontFault::None ? measure(m, sfnt_kind(data), pixel_size) : answer(fault);
    }
    return answer(FontFault::NotAFont, file_kind(data, size));
}

// For a font whose metrics the bytes already gave, this asks the same rule of
// FreeType's own reading of them; for a WOFF2 it is the only measure.
FontCheck measure_open_font(const unsigned char* data, size_t data_size, int size) {
    FontCheck check{FontFault::Damaged, nullptr, 0, false, 0, 0};
    const int pixel_size = size < 0 ? -size : size;
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return check;
    FT_Face face;
    if (FT_New_Memory_Face(library, data, FT_Long(data_size), 0, &face) == 0) {
        FT_Error sized;
        if (size < 0) {
            FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, FT_Long(pixel_size) << 6,
                                       FT_Long(pixel_size) << 6, 0, 0};
            sized = FT_Request_Size(face, &request);
        } else {
            sized = FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        }
        if (sized == 0 && FT_IS_SCALABLE(face)) {
            const FT_Fixed scale = face->size->metrics.y_scale;
            check.measured = true;
            check.em_pixels = FT_MulFix(face->units_per_EM, scale) >> 6;
            check.box_pixels = FT_MulFix(face->bbox.yMax - face->bbox.yMin, scale) >> 6;
            check.fault = glyph_size_fault(pixel_size, check.em_pixels, check.box_pixels);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return check;
}
