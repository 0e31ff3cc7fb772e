// The font's checks: over plain bytes, the shipped font changed one field or
// table at a time, wrapped as a collection and as a WOFF, and other files;
// then the same fonts measured by FreeType, and loaded by name as the menu,
// the game and the checker load them.
#include "readers/font_check.h"
#include "files/font.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_ttf.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Bytes = std::string;

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

const Bytes& shipped_font() {
    static const Bytes font = read_file(PLUMRAE_DATA_DIR "/jap.otf");
    return font;
}

uint32_t be16_at(const Bytes& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]);
}
uint32_t be32_at(const Bytes& b, size_t at) {
    return be16_at(b, at) << 16 | be16_at(b, at + 2);
}
void put16(Bytes& b, size_t at, int v) {
    b[at] = char(v >> 8 & 0xFF);
    b[at + 1] = char(v & 0xFF);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, int(v >> 16));
    put16(b, at + 2, int(v & 0xFFFF));
}
Bytes be32(uint32_t v) {
    Bytes b(4, '\0');
    put32(b, 0, v);
    return b;
}

using Tables = std::vector<std::pair<Bytes, Bytes>>; // tag, data

Tables tables_of(const Bytes& font) {
    Tables tables;
    for (uint32_t i = 0; i < be16_at(font, 4); ++i) {
        const size_t entry = 12 + 16 * i;
        tables.emplace_back(font.substr(entry, 4),
                            font.substr(be32_at(font, entry + 8), be32_at(font, entry + 12)));
    }
    return tables;
}

// An sfnt font of the tables; base is where it will stand in its file (a
// collection's fonts count their tables' offsets from the file's start).
Bytes sfnt_of(const Tables& tables, const Bytes& version = Bytes("\0\1\0\0", 4), size_t base = 0) {
    Bytes head = version + Bytes(8, '\0'), body;
    put16(head, 4, int(tables.size()));
    const size_t start = base + 12 + 16 * tables.size();
    for (const auto& t : tables) {
        head += t.first + be32(0) + be32(uint32_t(start + body.size())) +
                be32(uint32_t(t.second.size()));
        body += t.second + Bytes((4 - t.second.size() % 4) % 4, '\0');
    }
    return head + body;
}

// The shipped font with one table changed.
Bytes with_table(const char* tag, const std::function<void(Bytes&)>& change) {
    Tables tables = tables_of(shipped_font());
    for (auto& t : tables)
        if (t.first == tag)
            change(t.second);
    return sfnt_of(tables);
}

// hhea's ascender and descender, and OS/2's typographic and Windows ones.
Bytes with_hhea(int ascender, int descender) {
    return with_table("hhea", [=](Bytes& t) {
        put16(t, 4, ascender);
        put16(t, 6, descender);
    });
}

void set_os2(Bytes& t, int ascender, int descender) {
    put16(t, 68, ascender);
    put16(t, 70, descender);
    put16(t, 74, ascender);
    put16(t, 76, -descender);
}

// As a font editor that scales one field leaves it: every vertical metric alike.
Bytes with_all_metrics(int ascender, int descender) {
    Tables tables = tables_of(shipped_font());
    for (auto& t : tables) {
        if (t.first == "hhea") {
            put16(t.second, 4, ascender);
            put16(t.second, 6, descender);
        }
        if (t.first == "OS/2")
            set_os2(t.second, ascender, descender);
    }
    return sfnt_of(tables);
}

// hhea's and OS/2's typographic metrics all zero, so that FreeType falls back
// to the Windows ascent, which is tiny.
Bytes all_zero_but_windows_tiny() {
    Tables tables = tables_of(with_hhea(0, 0));
    for (auto& t : tables)
        if (t.first == "OS/2") {
            set_os2(t.second, 0, 0);
            put16(t.second, 74, 4);
        }
    return sfnt_of(tables);
}

Bytes deflated(const Bytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 1);
    out.resize(size);
    return out;
}

// A WOFF of the font's tables, every one compressed; change may alter each
// directory entry (tag, offset, packed and inflated lengths) and the header.
Bytes woff_of(const Bytes& font,
              const std::function<void(Bytes& header, Bytes& entry)>& change = nullptr) {
    const Tables tables = tables_of(font);
    Bytes header(44, '\0'), entries, body;
    header.replace(0, 4, "wOFF");
    header.replace(4, 4, font.substr(0, 4));
    put16(header, 12, int(tables.size()));
    uint32_t total = 12 + 16 * uint32_t(tables.size());
    const size_t start = 44 + 20 * tables.size();
    for (const auto& t : tables) {
        // A table that does not shrink is stored as it is, as the format asks.
        Bytes packed = deflated(t.second);
        if (packed.size() >= t.second.size())
            packed = t.second;
        Bytes entry = t.first + be32(uint32_t(start + body.size())) +
                      be32(uint32_t(packed.size())) + be32(uint32_t(t.second.size())) + be32(0);
        body += packed + Bytes((4 - packed.size() % 4) % 4, '\0');
        total += uint32_t(t.second.size() + (4 - t.second.size() % 4) % 4);
        if (change)
            change(header, entry);
        entries += entry;
    }
    put32(header, 16, total);
    if (change) {
        Bytes none;
        change(header, none);
    }
    put32(header, 8, uint32_t(44 + entries.size() + body.size()));
    return header + entries + body;
}

Bytes woff2_claiming(uint32_t inflated) {
    Bytes header(48, '\0');
    header.replace(0, 4, "wOF2");
    header.replace(4, 4, Bytes("\0\1\0\0", 4));
    put32(header, 16, inflated);
    return header + Bytes(1000, '\0');
}

FontCheck check(const Bytes& font, int pixel_size = 80) {
    return check_font_bytes(reinterpret_cast<const unsigned char*>(font.data()), font.size(),
                            pixel_size);
}

// --- the checks over bytes ---------------------------------------------------

struct FontCase {
    const char* name;
    std::function<Bytes()> make;
    FontFault fault;
    const char* kind; // as the answer names it; nullptr: none
};

void PrintTo(const FontCase& c, std::ostream* os) {
    *os << c.name;
}

const int UPEM = 2048; // the shipped font's, and its ascender less its descender

const FontCase FONT_CASES[] = {
    {"shipped", [] { return shipped_font(); }, FontFault::None, "TrueType"},
    {"opentype_version", [] { return sfnt_of(tables_of(shipped_font()), "OTTO"); }, FontFault::None,
     "OpenType"},
    {"ascender_4", [] { return with_all_metrics(4, 0); }, FontFault::GlyphSize, nullptr},
    {"ascender_40", [] { return with_all_metrics(40, 0); }, FontFault::GlyphSize, nullptr},
    {"lines_of_no_height", [] { return with_all_metrics(0, 0); }, FontFault::GlyphSize, nullptr},
    {"ascender_under_descender", [] { return with_all_metrics(-200, 200); }, FontFault::GlyphSize,
     nullptr},
    {"em_twice_the_size", [] { return with_all_metrics(UPEM / 2, 0); }, FontFault::None,
     "TrueType"},
    {"em_over_twice_the_size", [] { return with_all_metrics(UPEM / 2 - 40, 0); },
     FontFault::GlyphSize, nullptr},
    {"em_an_eighth", [] { return with_all_metrics(UPEM * 4, -UPEM * 4); }, FontFault::None,
     "TrueType"},
    {"em_under_an_eighth", [] { return with_all_metrics(UPEM * 4 + 100, -UPEM * 4); },
     FontFault::GlyphSize, nullptr},
    // FreeType's order: hhea, then (hhea zero) OS/2's typographic metrics,
    // then (those zero too) its Windows ones; OS/2's typographic ones first
    // when the font asks for them.
    {"hhea_zero_os2_typo_good", [] { return with_hhea(0, 0); }, FontFault::None, "TrueType"},
    {"windows_tiny_but_hhea_good",
     [] {
         return with_table("OS/2", [](Bytes& t) {
             put16(t, 68, 0);
             put16(t, 70, 0);
             put16(t, 74, 4);
             put16(t, 76, 0);
         });
     },
     FontFault::None, "TrueType"},
    {"all_zero_but_windows_tiny", all_zero_but_windows_tiny, FontFault::GlyphSize, nullptr},
    {"typo_asked_for_and_tiny",
     [] {
         return with_table("OS/2", [](Bytes& t) {
             put16(t, 62, 0x80);
             put16(t, 68, 4);
             put16(t, 70, 0);
         });
     },
     FontFault::GlyphSize, nullptr},
    {"hhea_tiny_but_typo_asked_for",
     [] {
         Tables tables = tables_of(with_hhea(4, 0));
         for (auto& t : tables)
             if (t.first == "OS/2")
                 put16(t.second, 62, 0x80);
         return sfnt_of(tables);
     },
     FontFault::None, "TrueType"},
    {"glyph_box_four_times",
     [] {
         return with_table("head", [](Bytes& t) {
             put16(t, 38, -UPEM * 2);
             put16(t, 42, UPEM * 2 - 1);
         });
     },
     FontFault::None, "TrueType"},
    {"glyph_box_over_four_times",
     [] {
         return with_table("head", [](Bytes& t) {
             put16(t, 38, -UPEM * 2);
             put16(t, 42, UPEM * 2 + 64);
         });
     },
     FontFault::GlyphSize, nullptr},
    {"em_of_15_units", [] { return with_table("head", [](Bytes& t) { put16(t, 18, 15); }); },
     FontFault::Damaged, nullptr},
    {"em_of_16385_units", [] { return with_table("head", [](Bytes& t) { put16(t, 18, 16385); }); },
     FontFault::Damaged, nullptr},
    {"head_too_short", [] { return with_table("head", [](Bytes& t) { t.resize(40); }); },
     FontFault::Damaged, nullptr},
    {"no_hhea",
     [] {
         Tables tables = tables_of(shipped_font());
         for (auto& t : tables)
             if (t.first == "hhea")
                 t.first = "hheb";
         return sfnt_of(tables);
     },
     FontFault::Damaged, nullptr},
    {"no_tables", [] { return sfnt_of({}); }, FontFault::Damaged, nullptr},
    {"directory_cut", [] { return shipped_font().substr(0, 100); }, FontFault::CutShort, nullptr},
    {"last_table_cut", [] { return shipped_font().substr(0, shipped_font().size() - 100000); },
     FontFault::CutShort, nullptr},
    {"table_claims_4_gb",
     [] {
         Bytes font = shipped_font();
         put32(font, 12 + 12, 0xFFFFFFF0u);
         return font;
     },
     FontFault::CutShort, nullptr},
    {"collection_of_one",
     [] {
         return Bytes("ttcf\0\1\0\0", 8) + be32(1) + be32(16) +
                sfnt_of(tables_of(shipped_font()), Bytes("\0\1\0\0", 4), 16);
     },
     FontFault::None, "font collection"},
    {"collection_of_none", [] { return Bytes("ttcf\0\1\0\0", 8) + be32(0) + be32(16); },
     FontFault::Damaged, nullptr},
    {"collection_pointing_past_the_end",
     [] { return Bytes("ttcf\0\1\0\0", 8) + be32(1) + be32(1u << 30); }, FontFault::CutShort,
     nullptr},
    {"woff", [] { return woff_of(shipped_font()); }, FontFault::None, "WOFF"},
    {"woff_ascender_4", [] { return woff_of(with_all_metrics(4, 0)); }, FontFault::GlyphSize,
     nullptr},
    {"woff_inflating_to_the_limit",
     [] {
         return woff_of(shipped_font(), [](Bytes& header, Bytes& entry) {
             if (entry.empty())
                 put32(header, 16, uint32_t(FONT_MAX_BYTES));
         });
     },
     FontFault::None, "WOFF"},
    {"woff_inflating_a_byte_over",
     [] {
         return woff_of(shipped_font(), [](Bytes& header, Bytes& entry) {
             if (entry.empty())
                 put32(header, 16, uint32_t(FONT_MAX_BYTES + 1));
         });
     },
     FontFault::InflatesTooLarge, nullptr},
    {"woff_table_larger_than_declared",
     [] {
         return woff_of(shipped_font(), [](Bytes& header, Bytes& entry) {
             if (entry.empty())
                 put32(header, 16, 1000);
         });
     },
     FontFault::Damaged, nullptr},
    {"woff_packed_larger_than_inflated",
     [] {
         return woff_of(shipped_font(), [](Bytes&, Bytes& entry) {
             if (!entry.empty() && entry.substr(0, 4) == "head")
                 put32(entry, 12, 10);
         });
     },
     FontFault::Damaged, nullptr},
    {"woff_metrics_not_deflate",
     [] {
         Bytes woff = woff_of(shipped_font());
         const size_t hhea = woff.find("hhea");
         woff[be32_at(woff, hhea + 4) + 2] ^= 0x55;
         return woff;
     },
     FontFault::Damaged, nullptr},
    {"woff_table_past_the_end", [] { return woff_of(shipped_font()).substr(0, 2000); },
     FontFault::CutShort, nullptr},
    {"woff2_within_the_limit", [] { return woff2_claiming(uint32_t(FONT_MAX_BYTES)); },
     FontFault::None, "WOFF2"},
    {"woff2_inflating_a_byte_over", [] { return woff2_claiming(uint32_t(FONT_MAX_BYTES + 1)); },
     FontFault::InflatesTooLarge, nullptr},
    {"empty", [] { return Bytes(); }, FontFault::Empty, nullptr},
    {"over_the_size_limit", [] { return Bytes(size_t(FONT_MAX_BYTES) + 1, '\0'); },
     FontFault::TooLarge, nullptr},
    {"png_image", [] { return read_file(PLUMRAE_DATA_DIR "/tiles.png"); }, FontFault::NotAFont,
     "a PNG image"},
    {"type1_pfb", [] { return Bytes("\x80\x01\x10\0\0\0%!PS-AdobeFont-1.0", 24); },
     FontFault::NotAFont, "a Type 1 font"},
    {"bdf", [] { return Bytes("STARTFONT 2.1\n"); }, FontFault::NotAFont, "a BDF bitmap font"},
    {"pcf", [] { return Bytes("\1fcp\x08\0\0\0", 8); }, FontFault::NotAFont, "a PCF bitmap font"},
    {"gzip", [] { return Bytes("\x1F\x8B\x08\0", 4); }, FontFault::NotAFont,
     "a gzip-compressed file"},
    {"text", [] { return Bytes("a font was promised here\n"); }, FontFault::NotAFont, nullptr},
};

class FontBytes : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontBytes, AnsweredBeforeTheLoaderSeesThem) {
    const FontCheck c = check(GetParam().make());
    EXPECT_EQ(c.fault, GetParam().fault);
    if (GetParam().kind) {
        ASSERT_NE(c.kind, nullptr);
        EXPECT_STREQ(c.kind, GetParam().kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontBytes, ::testing::ValuesIn(FONT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontBytes, GiveTheGlyphSizeAtTheSizeAsked) {
    const FontCheck shipped = check(shipped_font(), 30);
    EXPECT_TRUE(shipped.measured);
    EXPECT_EQ(shipped.em_pixels, 30);
    EXPECT_EQ(shipped.box_pixels, 30);
    const FontCheck tiny = check(with_all_metrics(4, 0), 80);
    EXPECT_EQ(tiny.em_pixels, 80 * UPEM / 4);
    EXPECT_FALSE(check(woff2_claiming(1000)).measured);
}

TEST(FontBytes, SayHowLargeAWoffWouldInflate) {
    const FontCheck c = check(woff_of(shipped_font(), [](Bytes& header, Bytes& entry) {
        if (entry.empty())
            put32(header, 16, 250u << 20);
    }));
    EXPECT_EQ(c.fault, FontFault::InflatesTooLarge);
    EXPECT_EQ(c.bytes, int64_t(250) << 20);
}

// --- the same fonts through FreeType, sized as the font loader sizes them -----

struct MeasureCase {
    const char* name;
    std::function<Bytes()> make;
    FontFault fault;
};

void PrintTo(const MeasureCase& c, std::ostream* os) {
    *os << c.name;
}

const MeasureCase MEASURE_CASES[] = {
    {"shipped", [] { return shipped_font(); }, FontFault::None},
    {"woff", [] { return woff_of(shipped_font()); }, FontFault::None},
    {"ascender_4", [] { return with_all_metrics(4, 0); }, FontFault::GlyphSize},
    {"ascender_40", [] { return with_all_metrics(40, 0); }, FontFault::GlyphSize},
    {"woff_ascender_4", [] { return woff_of(with_all_metrics(4, 0)); }, FontFault::GlyphSize},
    {"all_zero_but_windows_tiny", all_zero_but_windows_tiny, FontFault::GlyphSize},
    {"glyph_box_over_four_times",
     [] {
         return with_table("head", [](Bytes& t) {
             put16(t, 38, -UPEM * 2);
             put16(t, 42, UPEM * 2 + 64);
         });
     },
     FontFault::GlyphSize},
    {"not_a_font", [] { return Bytes("a font was promised here\n"); }, FontFault::Damaged},
};

class FontMeasure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(FontMeasure, FreeTypeAgreesWithTheBytes) {
    const Bytes font = GetParam().make();
    const FontCheck c =
        measure_open_font(reinterpret_cast<const unsigned char*>(font.data()), font.size(), -80);
    EXPECT_EQ(c.fault, GetParam().fault) << "em " << c.em_pixels << ", box " << c.box_pixels;
    if (GetParam().fault == FontFault::None) {
        EXPECT_EQ(c.em_pixels, 80);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontMeasure, ::testing::ValuesIn(MEASURE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- loaded by name ----------------------------------------------------------

class FontLoad : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_font_addon());
        ASSERT_TRUE(al_init_ttf_addon());
    }

    void SetUp() override {
        al_set_standard_file_interface();
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        char name[] = "/tmp/plumrae_font_XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path = name;
    }

    void TearDown() override {
        std::remove(path.c_str());
        al_set_new_bitmap_flags(0);
    }

    ALLEGRO_FONT* load(const Bytes& bytes, int size = -80) {
        std::ofstream(path, std::ios::binary) << bytes;
        return load_checked_font(path.c_str(), size, 0, &why);
    }

    std::string path, why;
};

TEST_F(FontLoad, TheShippedFontAtTheGamesSizes) {
    for (int size : {-80, -30}) {
        ALLEGRO_FONT* font = load(shipped_font(), size);
        ASSERT_NE(font, nullptr) << why;
        EXPECT_NEAR(al_get_font_line_height(font), -size, 2);
        al_destroy_font(font);
    }
}

TEST_F(FontLoad, AWoffOfIt) {
    ALLEGRO_FONT* font = load(woff_of(shipped_font()));
    ASSERT_NE(font, nullptr) << why;
    al_destroy_font(font);
}

TEST_F(FontLoad, RefusedWithTheReasonInWords) {
    EXPECT_EQ(load(with_all_metrics(4, 0)), nullptr);
    EXPECT_EQ(why, "the font's vertical metrics are broken: at the game's 80-pixel size its "
                   "letters would be 40960 pixels high");
    EXPECT_EQ(load(read_file(PLUMRAE_DATA_DIR "/tiles.png")), nullptr);
    EXPECT_EQ(why, "the file is a PNG image; the game reads OpenType, TrueType and WOFF fonts");
}

} // namespace
