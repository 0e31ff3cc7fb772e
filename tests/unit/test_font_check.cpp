// The font's judgement: what its bytes say before FreeType starts (the kinds,
// the caps, a cut), then FreeType's verdicts on the shipped font changed one
// table, glyph or mapping at a time, with the player's words for each; then
// fonts loaded as the menu, the game and the checker load them, from the very
// bytes judged.
#include "files/font.h"
#include "files/game_texts.h"
#include "readers/font_check.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_ttf.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

const unsigned char* data_of(const Bytes& b) {
    return reinterpret_cast<const unsigned char*>(b.data());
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
Bytes be16(int v) {
    Bytes b(2, '\0');
    put16(b, 0, v);
    return b;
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

Bytes& table(Tables& tables, const char* tag) {
    for (auto& t : tables)
        if (t.first == tag)
            return t.second;
    static Bytes none;
    ADD_FAILURE() << "no table " << tag;
    return none;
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
    change(table(tables, tag));
    return sfnt_of(tables);
}

// hhea's ascender and descender, and OS/2's typographic and Windows ones.
void set_os2(Bytes& t, int ascender, int descender) {
    put16(t, 68, ascender);
    put16(t, 70, descender);
    put16(t, 74, ascender);
    put16(t, 76, -descender);
}

// As a font editor that scales one field leaves it: every vertical metric alike.
Bytes with_all_metrics(int ascender, int descender) {
    Tables tables = tables_of(shipped_font());
    put16(table(tables, "hhea"), 4, ascender);
    put16(table(tables, "hhea"), 6, descender);
    set_os2(table(tables, "OS/2"), ascender, descender);
    return sfnt_of(tables);
}

// hhea's and OS/2's typographic metrics all zero, so that FreeType falls back
// to the Windows ascent, which is tiny.
Bytes all_zero_but_windows_tiny() {
    Tables tables = tables_of(shipped_font());
    put16(table(tables, "hhea"), 4, 0);
    put16(table(tables, "hhea"), 6, 0);
    set_os2(table(tables, "OS/2"), 0, 0);
    put16(table(tables, "OS/2"), 74, 4);
    return sfnt_of(tables);
}

// --- glyphs and mappings of the shipped font -----------------------------------

// The shipped font's glyph for a character, as FreeType maps it.
uint32_t glyph_of(char32_t c) {
    FontFace face;
    EXPECT_EQ(open_font_face(data_of(shipped_font()), shipped_font().size(), face).fault,
              FontFault::None);
    const uint32_t glyph = FT_Get_Char_Index(face.face, c);
    close_font_face(face);
    return glyph;
}

std::vector<uint32_t> glyphs_of(const std::u32string& text) {
    std::vector<uint32_t> glyphs;
    for (char32_t c : text)
        glyphs.push_back(glyph_of(c));
    return glyphs;
}

// The shipped font with change made to every glyph's outline data (glyf
// table, loca written again, long).
Bytes with_glyphs(const std::function<void(uint32_t glyph, Bytes& data)>& change,
                  Tables tables = tables_of(shipped_font())) {
    Bytes& head = table(tables, "head");
    Bytes& loca = table(tables, "loca");
    Bytes& glyf = table(tables, "glyf");
    const bool long_loca = be16_at(head, 50) == 1;
    const uint32_t count = be16_at(table(tables, "maxp"), 4);
    const auto at = [&](uint32_t g) {
        return long_loca ? be32_at(loca, 4 * g) : 2 * be16_at(loca, 2 * g);
    };
    Bytes new_glyf, new_loca;
    for (uint32_t g = 0; g < count; ++g) {
        Bytes data = glyf.substr(at(g), at(g + 1) - at(g));
        change(g, data);
        new_loca += be32(uint32_t(new_glyf.size()));
        new_glyf += data + Bytes((4 - data.size() % 4) % 4, '\0');
    }
    new_loca += be32(uint32_t(new_glyf.size()));
    put16(head, 50, 1);
    glyf = new_glyf;
    loca = new_loca;
    return sfnt_of(tables);
}

// A simple glyph's points with x times sx and y times sy, its bounds too;
// every point written again with two-byte coordinates. A composite glyph is
// left as it is.
void scale_glyph(Bytes& g, double sx, double sy) {
    const int contours = g.size() < 10 ? -1 : int16_t(be16_at(g, 0));
    if (contours <= 0)
        return;
    size_t at = 10 + 2 * size_t(contours);
    const size_t points = be16_at(g, at - 2) + 1;
    // Its hinting is dropped too, which would fit the points to the font's
    // heights again.
    Bytes out = g.substr(0, at) + be16(0), xd, yd;
    at += 2 + be16_at(g, at);
    std::vector<uint8_t> flags;
    while (flags.size() < points) {
        const uint8_t f = uint8_t(g[at++]);
        flags.push_back(f);
        if (f & 8)
            flags.insert(flags.end(), uint8_t(g[at++]), f);
    }
    const auto read = [&](uint8_t short_bit, uint8_t same_bit) {
        std::vector<int> values;
        int v = 0;
        for (uint8_t f : flags) {
            if (f & short_bit) {
                const int d = uint8_t(g[at++]);
                v += (f & same_bit) ? d : -d;
            } else if (!(f & same_bit)) {
                v += int16_t(be16_at(g, at));
                at += 2;
            }
            values.push_back(v);
        }
        return values;
    };
    const std::vector<int> xs = read(2, 16), ys = read(4, 32);
    const auto clamp = [](double v) { return int(std::clamp(std::lround(v), -32768L, 32767L)); };
    int x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768, px = 0, py = 0;
    for (size_t i = 0; i < points; ++i) {
        const int x = clamp(xs[i] * sx), y = clamp(ys[i] * sy);
        out += char(flags[i] & 1);
        xd += be16(x - px);
        yd += be16(y - py);
        px = x, py = y;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    out += xd + yd;
    put16(out, 2, x0);
    put16(out, 4, y0);
    put16(out, 6, x1);
    put16(out, 8, y1);
    g = out;
}

int clamp_advance(double advance) {
    return int(std::min(65535.0, std::round(advance)));
}

// The shipped font with the glyphs of text scaled, their advances by sx too.
Bytes scaled(const std::u32string& text, double sx, double sy) {
    const std::vector<uint32_t> chosen = glyphs_of(text);
    const auto is_chosen = [&](uint32_t g) {
        return std::find(chosen.begin(), chosen.end(), g) != chosen.end();
    };
    Tables tables = tables_of(shipped_font());
    Bytes& hmtx = table(tables, "hmtx");
    for (uint32_t g : chosen)
        put16(hmtx, 4 * g, clamp_advance(be16_at(hmtx, 4 * g) * sx));
    return with_glyphs(
        [&](uint32_t g, Bytes& data) {
            if (is_chosen(g))
                scale_glyph(data, sx, sy);
        },
        tables);
}

// The shipped font with one glyph's advance set.
Bytes with_advance(uint32_t glyph, int advance) {
    return with_table("hmtx", [=](Bytes& t) { put16(t, 4 * glyph, advance); });
}

// The shipped font with one cmap subtable, its format 12 one (which FreeType
// chooses of the four) without the characters of unmapped.
Bytes without_characters(const std::u32string& unmapped) {
    return with_table("cmap", [&](Bytes& cmap) {
        size_t sub = 0;
        for (uint32_t i = 0; i < be16_at(cmap, 2); ++i)
            if (be16_at(cmap, be32_at(cmap, 8 + 8 * i)) == 12)
                sub = be32_at(cmap, 8 + 8 * i);
        ASSERT_NE(sub, 0u);
        Bytes groups;
        uint32_t count = 0;
        for (uint32_t i = 0; i < be32_at(cmap, sub + 12); ++i) {
            const size_t at = sub + 16 + 12 * i;
            const uint32_t first = be32_at(cmap, at), last = be32_at(cmap, at + 4);
            for (uint32_t c = first; c <= last; ++c) {
                if (unmapped.find(char32_t(c)) != std::u32string::npos)
                    continue;
                groups += be32(c) + be32(c) + be32(be32_at(cmap, at + 8) + c - first);
                ++count;
            }
        }
        cmap = be16(0) + be16(1) + be16(3) + be16(10) + be32(12) + be16(12) + be16(0) +
               be32(16 + 12 * count) + be32(0) + be32(count) + groups;
    });
}

std::u32string latin_letters() {
    std::u32string letters;
    for (char32_t c = 'A'; c <= 'Z'; ++c)
        letters += {c, char32_t(c + 32)};
    return letters;
}

// A colour emoji font as such fonts are made: no outlines, a 16-pixel PNG
// of one glyph in CBDT, its place in CBLC; the shipped font's header, OS/2
// and names.
Bytes colour_emoji() {
    Tables shipped = tables_of(shipped_font());
    const Bytes png = read_file(PLUMRAE_DATA_DIR "/tiles.png");
    const Bytes cbdt =
        be16(3) + be16(0) + Bytes("\x10\x10\x00\x10\x10", 5) + be32(uint32_t(png.size())) + png;
    const Bytes line = Bytes("\x10\x00\x10\x01", 4) + Bytes(8, '\0');
    const Bytes array = be16(1) + be16(1) + be32(8);
    const Bytes subtable = be16(1) + be16(17) + be32(4) + be32(0) + be32(uint32_t(cbdt.size() - 4));
    const Bytes size = be32(8 + 48) + be32(uint32_t(array.size() + subtable.size())) + be32(1) +
                       be32(0) + line + line + be16(1) + be16(1) + Bytes("\x10\x10\x20\x01", 4);
    Bytes hhea = table(shipped, "hhea");
    put16(hhea, 34, 2);
    const Bytes cmap = be16(0) + be16(1) + be16(3) + be16(10) + be32(12) + be16(12) + be16(0) +
                       be32(28) + be32(0) + be32(1) + be32(0x1F600) + be32(0x1F600) + be32(1);
    return sfnt_of({{"CBDT", cbdt},
                    {"CBLC", be16(3) + be16(0) + be32(1) + size + array + subtable},
                    {"OS/2", table(shipped, "OS/2")},
                    {"cmap", cmap},
                    {"head", table(shipped, "head")},
                    {"hhea", hhea},
                    {"hmtx", be16(2048) + be16(0) + be16(2048) + be16(0)},
                    {"maxp", be32(0x5000) + be16(2)},
                    {"name", table(shipped, "name")},
                    {"post", be32(0x30000) + Bytes(28, '\0')}});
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
// directory entry (tag, offset, packed and inflated lengths) and, called
// last with an empty entry, the header.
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

Bytes woff2_claiming(uint32_t inflated, uint32_t length = 1048) {
    Bytes header(48, '\0');
    header.replace(0, 4, "wOF2");
    header.replace(4, 4, Bytes("\0\1\0\0", 4));
    put32(header, 8, length);
    put32(header, 16, inflated);
    return header + Bytes(1000, '\0');
}

Bytes collection_of(const Bytes& font) {
    return Bytes("ttcf\0\1\0\0", 8) + be32(1) + be32(16) +
           sfnt_of(tables_of(font), font.substr(0, 4), 16);
}

const int UPEM = 2048; // the shipped font's, and its ascender less its descender

// --- what the bytes say ----------------------------------------------------------

struct BytesCase {
    const char* name;
    std::function<Bytes()> make;
    FontFault fault;
    const char* kind; // as the answer names it; nullptr: none
};

void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.name;
}

const BytesCase BYTES_CASES[] = {
    {"truetype", [] { return shipped_font(); }, FontFault::None, "TrueType"},
    {"opentype", [] { return sfnt_of(tables_of(shipped_font()), "OTTO"); }, FontFault::None,
     "OpenType"},
    {"collection", [] { return collection_of(shipped_font()); }, FontFault::None,
     "font collection"},
    {"woff", [] { return woff_of(shipped_font()); }, FontFault::None, "WOFF"},
    {"woff2", [] { return woff2_claiming(1000); }, FontFault::None, "WOFF2"},
    // The caps, at their edges.
    {"empty", [] { return Bytes(); }, FontFault::Empty, nullptr},
    {"over_the_size_limit", [] { return Bytes(size_t(FONT_MAX_BYTES) + 1, '\0'); },
     FontFault::TooLarge, nullptr},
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
    {"woff2_inflating_to_the_limit", [] { return woff2_claiming(uint32_t(FONT_MAX_BYTES)); },
     FontFault::None, "WOFF2"},
    {"woff2_inflating_a_byte_over", [] { return woff2_claiming(uint32_t(FONT_MAX_BYTES + 1)); },
     FontFault::InflatesTooLarge, nullptr},
    // Cut short: the directory, or a table it declares, past the end.
    {"directory_cut", [] { return shipped_font().substr(0, 100); }, FontFault::CutShort, nullptr},
    {"header_cut", [] { return shipped_font().substr(0, 8); }, FontFault::CutShort, nullptr},
    {"last_table_cut", [] { return shipped_font().substr(0, shipped_font().size() - 100000); },
     FontFault::CutShort, nullptr},
    {"cut_at_64_kb", [] { return shipped_font().substr(0, 65536); }, FontFault::CutShort, nullptr},
    {"table_claims_4_gb",
     [] {
         Bytes font = shipped_font();
         put32(font, 12 + 12, 0xFFFFFFF0u);
         return font;
     },
     FontFault::CutShort, nullptr},
    {"collection_pointing_past_the_end",
     [] { return Bytes("ttcf\0\1\0\0", 8) + be32(1) + be32(1u << 30); }, FontFault::CutShort,
     nullptr},
    {"collection_cut", [] { return collection_of(shipped_font()).substr(0, 300000); },
     FontFault::CutShort, nullptr},
    {"woff_table_past_the_end", [] { return woff_of(shipped_font()).substr(0, 2000); },
     FontFault::CutShort, nullptr},
    {"woff2_shorter_than_declared", [] { return woff2_claiming(1000, 1049); }, FontFault::CutShort,
     nullptr},
    {"woff2_header_cut", [] { return woff2_claiming(1000).substr(0, 40); }, FontFault::CutShort,
     nullptr},
    // Other files, named where their first bytes say what they are.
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

class FontBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(FontBytes, AnsweredBeforeFreeTypeSeesThem) {
    const Bytes font = GetParam().make();
    const FontCheck c = check_font_bytes(data_of(font), font.size());
    EXPECT_EQ(c.fault, GetParam().fault);
    if (GetParam().kind) {
        ASSERT_NE(c.kind, nullptr);
        EXPECT_STREQ(c.kind, GetParam().kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontBytes, ::testing::ValuesIn(BYTES_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontBytes, SayHowLargeAWoffWouldInflate) {
    const Bytes woff = woff_of(shipped_font(), [](Bytes& header, Bytes& entry) {
        if (entry.empty())
            put32(header, 16, 250u << 20);
    });
    const FontCheck c = check_font_bytes(data_of(woff), woff.size());
    EXPECT_EQ(c.fault, FontFault::InflatesTooLarge);
    EXPECT_EQ(c.bytes, int64_t(250) << 20);
}

// --- the em and the box at the size asked -----------------------------------------

struct GlyphSizeCase {
    int size;
    int64_t em, box;
    FontFault fault;
};

TEST(GlyphSizeRule, EachLimitAtItsEdge) {
    const GlyphSizeCase cases[] = {
        // size em    box   fault
        {80, 80, 80, FontFault::None},
        {80, 160, 80, FontFault::None}, // the em twice the size
        {80, 161, 80, FontFault::GlyphSize},
        {80, 10, 80, FontFault::None}, // an eighth of it
        {80, 9, 80, FontFault::GlyphSize},
        {80, 80, 320, FontFault::None}, // the box four times it
        {80, 80, 321, FontFault::GlyphSize},
        {30, -1, -1, FontFault::GlyphSize}, // lines of no height
    };
    for (const GlyphSizeCase& c : cases)
        EXPECT_EQ(glyph_size_fault(c.size, c.em, c.box), c.fault)
            << "size " << c.size << ", em " << c.em << ", box " << c.box;
}

// --- FreeType's verdicts, in the player's words ----------------------------------

// What the game asks of a font: a poem's verse at the game's size, then the
// game's own words.
const char VERSE[] = "\xE9\x9B\xAA\xE3\x81\xAE\xE7\x94\xBA plum"; // 雪の町 plum

std::vector<FontText> game_texts() {
    std::vector<FontText> texts = {font_text_at(GameText::Poems, "verse 1 of poem 4", VERSE)};
    const std::vector<FontText> own = game_font_texts();
    texts.insert(texts.end(), own.begin(), own.end());
    return texts;
}

struct VerdictCase {
    const char* name;
    std::function<Bytes()> make;
    FontFault fault;
    const char* words; // what the message says, in part; "" for a font that passes
};

void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.name;
}

const VerdictCase VERDICT_CASES[] = {
    {"shipped", [] { return shipped_font(); }, FontFault::None, ""},
    {"as_a_collection", [] { return collection_of(shipped_font()); }, FontFault::None, ""},
    {"as_a_woff", [] { return woff_of(shipped_font()); }, FontFault::None, ""},
    // Sized as the font loader sizes it: the em and the box at every size,
    // the poems' first, as the game loads them.
    {"ascender_4", [] { return with_all_metrics(4, 0); }, FontFault::GlyphSize,
     "the font's vertical metrics are broken: at the game's 30-pixel size its letters would be "
     "15360 pixels high"},
    {"ascender_40", [] { return with_all_metrics(40, 0); }, FontFault::GlyphSize,
     "at the game's 30-pixel size its letters would be 1536 pixels high"},
    {"lines_of_no_height", [] { return with_all_metrics(0, 0); }, FontFault::Unsized,
     "the font cannot be sized to the game's 30-pixel size (FreeType: invalid pixel size)"},
    {"lines_upside_down", [] { return with_all_metrics(-200, 200); }, FontFault::GlyphSize,
     "at the game's 30-pixel size its letters would be 153 pixels high"},
    // The glyph bounds take every font the em's rule takes: its glyphs, drawn
    // twice as large as the shipped font's, stand within them.
    {"em_twice_the_size", [] { return with_all_metrics(UPEM / 2, 0); }, FontFault::None, ""},
    {"em_over_twice_the_size", [] { return with_all_metrics(UPEM / 2 - 40, 0); },
     FontFault::GlyphSize, "its letters would be 62 pixels high"},
    {"all_zero_but_windows_tiny", all_zero_but_windows_tiny, FontFault::GlyphSize,
     "its letters would be 15360 pixels high"},
    {"glyph_box_four_times",
     [] {
         return with_table("head", [](Bytes& t) {
             put16(t, 38, -UPEM * 2);
             put16(t, 42, UPEM * 2 - 1);
         });
     },
     FontFault::None, ""},
    {"glyph_box_over_four_times",
     [] {
         return with_table("head", [](Bytes& t) {
             put16(t, 38, -UPEM * 2);
             put16(t, 42, UPEM * 2 + 64);
         });
     },
     FontFault::GlyphSize, "at the game's 80-pixel size its glyphs would reach 322 pixels"},
    // What FreeType will not open.
    {"no_tables", [] { return sfnt_of({}); }, FontFault::Unreadable,
     "the file is not a font the game can read (FreeType: "},
    {"no_hhea",
     [] {
         Tables tables = tables_of(shipped_font());
         for (auto& t : tables)
             if (t.first == "hhea")
                 t.first = "hheb";
         return sfnt_of(tables);
     },
     FontFault::Unreadable, "(FreeType: horizontal header (hhea) table missing)"},
    {"head_too_short", [] { return with_table("head", [](Bytes& t) { t.resize(40); }); },
     FontFault::Unreadable, "the file is not a font the game can read"},
    {"colour_emoji", colour_emoji, FontFault::NoOutlines, "the font has no outlines"},
    // The game's own words.
    {"no_latin_letters", [] { return without_characters(latin_letters()); }, FontFault::NoLatin,
     "the font has no Latin letters"},
    {"no_greater_than", [] { return without_characters(U">"); }, FontFault::NoGlyph,
     "the font has no '>' (U+003E), which the title menu draws"},
    {"no_capital_q", [] { return without_characters(U"Q"); }, FontFault::NoGlyph,
     "the font has no 'Q' (U+0051), which the title menu draws"},
    {"endless_hinting",
     [] { return with_table("prep", [](Bytes& t) { t = Bytes("\xB8\xFF\xFD\x1C", 4); }); },
     FontFault::HintingFails,
     "its letters draw empty: its hinting fails (FreeType: execution context too long)"},
    {"letters_12_times_wider", [] { return scaled(latin_letters(), 12, 1); }, FontFault::TooWide,
     "its letters are 9 times wider than they are high"},
    {"one_letter_wide", [] { return with_advance(glyph_of('Q'), UPEM * 3); }, FontFault::TooWide,
     "its glyph for 'Q' (U+0051) would be 90 pixels wide at the game's 30-pixel size"},
    {"missing_glyph_wide", [] { return with_advance(0, UPEM * 3); }, FontFault::TooWide,
     "its glyph for the characters it lacks would be 90 pixels wide"},
    {"verse_character_wide", [] { return with_advance(glyph_of(U'\u753A'), UPEM * 3); },
     FontFault::TooWide,
     "its glyph for '\xE7\x94\xBA' (U+753A) in verse 1 of poem 4 would be 90 pixels wide at the "
     "game's 30-pixel size"},
    {"letter_tall", [] { return scaled(U"P", 1, 5); }, FontFault::TooTall,
     "its glyph for 'P' (U+0050) would be 122 pixels high at the game's 30-pixel size"},
    {"letter_empty",
     [] {
         const uint32_t p = glyph_of('P');
         return with_glyphs([=](uint32_t g, Bytes& data) {
             if (g == p)
                 data.clear();
         });
     },
     FontFault::NoInk, "its letters draw empty: its glyph for 'P' (U+0050) has no pixels"},
    {"letter_broken",
     [] {
         const uint32_t p = glyph_of('P');
         return with_glyphs([=](uint32_t g, Bytes& data) {
             if (g == p)
                 data = be16(1) + Bytes(8, '\0') + be16(0xFFFF) + be16(0);
         });
     },
     FontFault::CannotDraw, "its glyph for 'P' (U+0050) cannot be drawn at the game's"},
};

class FontVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(FontVerdict, JudgedByFreeTypeInThePlayersWords) {
    const Bytes font = GetParam().make();
    const std::vector<FontText> texts = game_texts();
    const FontCheck c = check_font(data_of(font), font.size(), texts);
    const std::string words = font_fault_text(c, texts);
    EXPECT_EQ(c.fault, GetParam().fault) << words;
    EXPECT_NE(words.find(GetParam().words), std::string::npos) << words;
    if (GetParam().fault == FontFault::None) {
        EXPECT_EQ(words, "");
        EXPECT_NE(c.kind, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontVerdict, ::testing::ValuesIn(VERDICT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The words of what the bytes say, each once.
TEST(FontWords, OfTheBytes) {
    FontCheck c{};
    c.fault = FontFault::TooLarge;
    c.bytes = (125 << 20) + 1;
    EXPECT_EQ(font_fault_text(c, {}),
              "the file is 126 MB, larger than the 48 MB the game reads as a font");
    c.fault = FontFault::InflatesTooLarge;
    c.bytes = 250 << 20;
    EXPECT_EQ(font_fault_text(c, {}),
              "the font inflates to 250 MB, more than the 48 MB the game reads as a font");
    c.fault = FontFault::NotAFont;
    c.kind = "a PNG image";
    EXPECT_EQ(font_fault_text(c, {}),
              "the file is a PNG image; the game reads OpenType, TrueType, WOFF and WOFF2 fonts "
              "and font collections");
    c.kind = nullptr;
    EXPECT_EQ(font_fault_text(c, {}).substr(0, 29), "the file is not a font; the g");
    c.fault = FontFault::CutShort;
    EXPECT_EQ(font_fault_text(c, {}), "the font is cut short: its tables run past the file's end");
}

// The poems' lines as the font's check takes them: named for the message, at
// the size and style of their row, not the game's own words.
TEST(PoemTexts, NamedAndSizedByTheirRow) {
    const std::vector<PoemRecord> records = {{"Plum", {"a", "b", "c"}}, {"Snow", {"d", "e", "f"}}};
    std::vector<std::string> names;
    const std::vector<FontText> lines = poem_font_texts(records, GameText::Poems, true, names);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4].name, "the title of poem 2");
    EXPECT_EQ(lines[4].text, "Snow");
    EXPECT_EQ(lines[7].name, "verse 3 of poem 2");
    EXPECT_EQ(lines[7].text, "f");
    EXPECT_EQ(lines[7].size, GAME_TEXTS[size_t(GameText::Poems)].size);
    EXPECT_TRUE(lines[7].monochrome);
    EXPECT_FALSE(lines[7].own);
    const std::vector<FontText> titles = poem_font_texts(records, GameText::Captions, false, names);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1].name, "the title of poem 2");
    EXPECT_EQ(titles[1].size, -16);
    EXPECT_FALSE(titles[1].monochrome);
}

// --- loaded from the bytes judged ------------------------------------------------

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

    void put(const Bytes& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

    ALLEGRO_FONT* load(const Bytes& bytes, int size = -80, int flags = 0) {
        put(bytes);
        return load_checked_font(path.c_str(), size, flags, &why);
    }

    std::string path, why;
};

// The alpha of every pixel of text drawn in white on a clear bitmap.
std::vector<uint8_t> drawn(ALLEGRO_FONT* font, const char* text) {
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(900, 120);
    ALLEGRO_BITMAP* was = al_get_target_bitmap();
    al_set_target_bitmap(bitmap);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    al_draw_text(font, al_map_rgb(255, 255, 255), 10, 10, 0, text);
    std::vector<uint8_t> alpha;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 900; ++x)
            alpha.push_back(uint8_t(al_get_pixel(bitmap, x, y).a * 255));
    al_set_target_bitmap(was);
    al_destroy_bitmap(bitmap);
    return alpha;
}

bool inked(const std::vector<uint8_t>& alpha) {
    return std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 0; });
}

// From the memory file, every text of the game's own draws to the pixel as
// the font loader draws it from the file by name.
TEST_F(FontLoad, DrawsAsTheLoaderDrawsTheFileByName) {
    put(shipped_font());
    for (const GameTextRow& row : GAME_TEXTS) {
        const char* text = row.id == GameText::Poems ? VERSE : row.text;
        ALLEGRO_FONT* checked = load_checked_font(path.c_str(), row.size, row.flags, &why);
        ALLEGRO_FONT* by_name = al_load_ttf_font(path.c_str(), row.size, row.flags);
        ASSERT_NE(checked, nullptr) << why;
        ASSERT_NE(by_name, nullptr);
        EXPECT_EQ(al_get_font_line_height(checked), al_get_font_line_height(by_name));
        const std::vector<uint8_t> pixels = drawn(checked, text);
        EXPECT_TRUE(inked(pixels)) << text;
        EXPECT_EQ(pixels, drawn(by_name, text)) << text;
        al_destroy_font(checked);
        al_destroy_font(by_name);
    }
}

// The loader reads glyphs as they are first drawn: from the bytes judged, not
// from whatever stands at the name by then.
TEST_F(FontLoad, DrawsTheBytesItJudged) {
    ALLEGRO_FONT* font = load(shipped_font());
    ASSERT_NE(font, nullptr) << why;
    put(read_file(PLUMRAE_DATA_DIR "/tiles.png"));
    EXPECT_TRUE(inked(drawn(font, "Quit")));
    al_destroy_font(font);
}

TEST_F(FontLoad, ManySizesFromOneReading) {
    put(shipped_font());
    FontFile file;
    ASSERT_TRUE(open_font_file(path.c_str(), {}, file, &why)) << why;
    ALLEGRO_FONT* title = load_font_from(file, -80, 0, &why);
    ALLEGRO_FONT* items = load_font_from(file, -30, ALLEGRO_TTF_MONOCHROME, &why);
    close_font_file(file);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(items, nullptr);
    EXPECT_NEAR(al_get_font_line_height(title), 80, 2);
    EXPECT_NEAR(al_get_font_line_height(items), 30, 2);
    EXPECT_TRUE(inked(drawn(items, "Play")));
    al_destroy_font(title);
    EXPECT_TRUE(inked(drawn(items, "Quit")));
    al_destroy_font(items);
}

TEST_F(FontLoad, RefusedWithTheReasonInWords) {
    EXPECT_EQ(load(with_all_metrics(4, 0)), nullptr);
    EXPECT_EQ(why, "the font's vertical metrics are broken: at the game's 80-pixel size its "
                   "letters would be 40960 pixels high");
    EXPECT_EQ(load(read_file(PLUMRAE_DATA_DIR "/tiles.png")), nullptr);
    EXPECT_EQ(why, "the file is a PNG image; the game reads OpenType, TrueType, WOFF and WOFF2 "
                   "fonts and font collections");
    EXPECT_EQ(load(""), nullptr);
    EXPECT_EQ(why, "the file is empty");
    std::remove(path.c_str());
    EXPECT_EQ(load_checked_font(path.c_str(), -30, 0, &why), nullptr);
    EXPECT_EQ(why, "not found");
}

// The caller's texts are judged too, and named when they fail.
TEST_F(FontLoad, RefusedForAPoemsCharacter) {
    put(with_advance(glyph_of(U'\u753A'), UPEM * 3));
    FontFile file;
    std::vector<FontText> texts = {font_text_at(GameText::Poems, "verse 1 of poem 4", VERSE)};
    EXPECT_FALSE(open_font_file(path.c_str(), texts, file, &why));
    EXPECT_NE(why.find("in verse 1 of poem 4 would be 90 pixels wide"), std::string::npos) << why;
    EXPECT_EQ(file.bytes, nullptr);
    EXPECT_TRUE(open_font_file(path.c_str(), {}, file, &why)) << why;
    close_font_file(file);
}

} // namespace
