// The sheet's walk and its decoder over plain bytes: what a file's first bytes
// say it is, every limit at its edge, damage and cuts in each part of a PNG,
// and pixels of every PNG colour type decoded as they were written.
#include "readers/image_check.h"
#include "readers/png_decode.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The eight-byte PNG signature; the length is given so the constructor takes exactly these bytes.
const std::string SIGNATURE("\x89PNG\r\n\x1a\n", 8);

// Big-endian, as PNG stores every length and size: 300 gives the bytes 00 00 01 2C.
std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}

// A PNG chunk: length (counting the data only), type, data, then a CRC over type and data; a false
// good_crc flips the CRC's lowest bit, so the chunk is whole but does not sum up.
std::string chunk(const std::string& type, const std::string& data, bool good_crc = true) {
    const std::string body = type + data;
    // zlib's crc32 seeded with 0 is the CRC that PNG chunks carry.
    uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return be32(uint32_t(data.size())) + body + be32(good_crc ? crc : crc ^ 1u);
}

// IHDR data is 13 bytes: width, height, bit depth, colour type, compression 0, filter 0,
// interlace; the defaults give 8-bit grey without interlacing.
std::string ihdr(uint32_t w, uint32_t h, int depth = 8, int colour = 0, int interlace = 0) {
    return chunk("IHDR",
                 be32(w) + be32(h) + char(depth) + char(colour) + '\0' + '\0' + char(interlace));
}

// compressBound gives room for the worst case; compress2 at level 9 writes a zlib stream and sets
// size to what it used, which the resize keeps.
std::string deflated(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

// A grey 8-bit image of w x h, every row unfiltered.
std::string grey_idat(uint32_t w, uint32_t h) {
    // Each row is a filter byte 0 and w bytes of value y, so 16 x 16 makes 16 rows of 17 bytes,
    // the 16 * 17 that pixel_crc_wrong deflates.
    std::string raw;
    for (uint32_t y = 0; y < h; ++y)
        raw += '\0' + std::string(w, char(y));
    return chunk("IDAT", deflated(raw));
}

// A whole grey image with the given chunks between IHDR and IDAT.
std::string grey_png(uint32_t w, uint32_t h, const std::string& before_pixels = "") {
    return SIGNATURE + ihdr(w, h) + before_pixels + grey_idat(w, h) + chunk("IEND", "");
}

std::string repeat(const std::string& part, size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += part;
    return out;
}

// Passes a string's bytes to the checker; when image is given, the checker fills it with the bytes
// it keeps.
PngCheck check(const std::string& bytes, std::vector<unsigned char>* image = nullptr) {
    return check_png_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                           image);
}

// --- what the first bytes say ------------------------------------------------

// Another kind of file is named from the one table of kinds (readers/file_kind,
// whose own tests go through it row by row).
TEST(PngKind, AnotherKindIsNamedByItsFirstBytes) {
    // A JPEG file's opening bytes, followed by 32 zero bytes.
    const PngCheck jpeg =
        check(std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) + std::string(32, '\0'));
    EXPECT_EQ(jpeg.fault, PngFault::NotPng);
    EXPECT_STREQ(jpeg.kind, "a JPEG image");
    // Text matches no kind: still NotPng, but with no kind name.
    const PngCheck text = check("This is a sprite sheet, honestly.\n");
    EXPECT_EQ(text.fault, PngFault::NotPng);
    EXPECT_EQ(text.kind, nullptr);
}

// --- the walk ----------------------------------------------------------------

struct WalkCase {
    const char* name;
    std::function<std::string()> make;
    PngFault fault;
    uint32_t width, height; // as the answer gives them
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

// The NUL between keyword and text is part of the data, so the length 20 is given; without it the
// string would end at the NUL.
const std::string TEXT = chunk("tEXt", std::string("Comment\0made by hand", 20));

// n chunks of the type with no data, 12 bytes each.
std::string empty_chunks(const char* type, size_t n) {
    return repeat(chunk(type, ""), n);
}

// A 16 x 16 grey image whose pixels come in the given chunks (with empty
// IDATs in between, as an attacker may send them).
std::string with_pixels_in(const std::string& idats) {
    return SIGNATURE + ihdr(16, 16) + idats + chunk("IEND", "");
}

// The chunk count counts IHDR and IEND too: this many IDATs reach the limit.
const size_t IDATS_AT_LIMIT = PNG_MAX_CHUNKS - 2;

// Width and height are what the check reports even when it fails: header_cut keeps 20 bytes (8 of
// signature, 8 of chunk head, 4 of width), too few for a whole IHDR, so 0 x 0; pixels_cut keeps
// 50, past the 33 that end IHDR, so 16 x 16; claims_4096_square_and_stops is answered from IHDR
// alone, before any pixel chunk is looked for; trailing_bytes and text_crc_wrong show that bytes
// after IEND and a bad CRC on an optional chunk are not faults.
const WalkCase WALK_CASES[] = {
    {"whole", [] { return grey_png(16, 16); }, PngFault::None, 16, 16},
    {"trailing_bytes", [] { return grey_png(16, 16) + std::string(70000, 'x'); }, PngFault::None,
     16, 16},
    {"largest_sheet", [] { return grey_png(PNG_MAX_SIDE, PNG_MAX_SIDE); }, PngFault::None,
     PNG_MAX_SIDE, PNG_MAX_SIDE},
    {"one_pixel_too_wide", [] { return SIGNATURE + ihdr(PNG_MAX_SIDE + 1, 16); },
     PngFault::Oversized, PNG_MAX_SIDE + 1, 16},
    {"one_pixel_too_high", [] { return SIGNATURE + ihdr(16, PNG_MAX_SIDE + 1); },
     PngFault::Oversized, 16, PNG_MAX_SIDE + 1},
    {"claims_4096_square_and_stops", [] { return SIGNATURE + ihdr(4096, 4096); },
     PngFault::Oversized, 4096, 4096},
    {"empty", [] { return std::string(); }, PngFault::Empty, 0, 0},
    {"signature_cut", [] { return SIGNATURE.substr(0, 5); }, PngFault::CutShort, 0, 0},
    {"signature_only", [] { return SIGNATURE; }, PngFault::CutShort, 0, 0},
    {"header_cut", [] { return grey_png(16, 16).substr(0, 20); }, PngFault::CutShort, 0, 0},
    {"pixels_cut", [] { return grey_png(16, 16).substr(0, 50); }, PngFault::CutShort, 16, 16},
    {"no_end_chunk", [] { return SIGNATURE + ihdr(16, 16) + grey_idat(16, 16); },
     PngFault::CutShort, 16, 16},
    {"line_ends_changed", [] { return "\x89PNG\n\x1a\n" + grey_png(16, 16).substr(8); },
     PngFault::Damaged, 0, 0},
    {"header_not_first", [] { return SIGNATURE + TEXT + ihdr(16, 16); }, PngFault::Damaged, 0, 0},
    {"zero_wide", [] { return grey_png(0, 16); }, PngFault::Damaged, 0, 16},
    {"palette_of_16_bits", [] { return SIGNATURE + ihdr(16, 16, 16, 3); }, PngFault::Damaged, 16,
     16},
    {"unknown_interlace", [] { return SIGNATURE + ihdr(16, 16, 8, 0, 2); }, PngFault::Damaged, 16,
     16},
    {"header_crc_wrong",
     [] {
         // Signature 8 + length 4 + type 4 + data 13 puts IHDR's CRC at bytes 29 to 32, so byte 32
         // is its last.
         std::string b = grey_png(16, 16);
         b[32] ^= 1;
         return b;
     },
     PngFault::Damaged, 16, 16},
    {"pixel_crc_wrong",
     [] { return with_pixels_in(chunk("IDAT", deflated(std::string(16 * 17, '\0')), false)); },
     PngFault::Damaged, 16, 16},
    {"text_crc_wrong", [] { return grey_png(16, 16, chunk("tEXt", "Comment", false)); },
     PngFault::None, 16, 16},
    {"unknown_critical_chunk", [] { return grey_png(16, 16, chunk("ABCD", "")); },
     PngFault::Damaged, 16, 16},
    {"chunk_type_not_letters", [] { return grey_png(16, 16, chunk("tE1t", "")); },
     PngFault::Damaged, 16, 16},
    {"no_pixels", [] { return SIGNATURE + ihdr(16, 16) + chunk("IEND", ""); }, PngFault::Damaged,
     16, 16},
    {"chunks_at_the_limit",
     [] { return with_pixels_in(empty_chunks("IDAT", IDATS_AT_LIMIT - 1) + grey_idat(16, 16)); },
     PngFault::None, 16, 16},
    {"one_chunk_over_the_limit",
     [] { return with_pixels_in(empty_chunks("IDAT", IDATS_AT_LIMIT) + grey_idat(16, 16)); },
     PngFault::TooManyChunks, 16, 16},
    {"optional_chunks_at_the_limit",
     [] { return grey_png(16, 16, repeat(TEXT, PNG_MAX_OPTIONAL_CHUNKS)); }, PngFault::None, 16,
     16},
    {"one_optional_chunk_over",
     [] { return grey_png(16, 16, repeat(TEXT, PNG_MAX_OPTIONAL_CHUNKS + 1)); },
     PngFault::TooManyOptional, 16, 16},
    {"optional_chunk_at_its_limit",
     [] { return grey_png(16, 16, chunk("iCCP", std::string(PNG_MAX_OPTIONAL_CHUNK_BYTES, 'p'))); },
     PngFault::None, 16, 16},
    {"optional_chunk_a_byte_over",
     [] {
         // One byte past the optional-chunk size limit; the case before uses exactly the limit and
         // passes.
         return grey_png(16, 16, chunk("zTXt", std::string(PNG_MAX_OPTIONAL_CHUNK_BYTES + 1, 'z')));
     },
     PngFault::OptionalTooLarge, 16, 16},
    {"optional_chunk_claims_2_gb", [] { return grey_png(16, 16, be32(0x7FFFFFF0u) + "tEXt"); },
     PngFault::OptionalTooLarge, 16, 16},
    {"pixel_chunk_claims_2_gb",
     [] { return SIGNATURE + ihdr(16, 16) + be32(0x7FFFFFF0u) + "IDAT"; }, PngFault::TooManyBytes,
     16, 16},
    {"pixels_past_the_byte_limit",
     [] {
         // PNG_MAX_BYTES >> 20 chunks of 1 MiB each, plus 12 bytes of chunk framing apiece and the
         // header, go past the byte limit; their data is not deflate, which does not matter
         // because the walk never decodes.
         return with_pixels_in(
             repeat(chunk("IDAT", std::string(1 << 20, '\0')), size_t(PNG_MAX_BYTES >> 20)));
     },
     PngFault::TooManyBytes, 16, 16},
};

class PngWalk : public ::testing::TestWithParam<WalkCase> {};

// Each case is judged on the walk alone: no image buffer is asked for and nothing is decoded.
TEST_P(PngWalk, AnswersBeforeAnythingIsDecoded) {
    const WalkCase& c = GetParam();
    const PngCheck answer = check(c.make());
    EXPECT_EQ(answer.fault, c.fault);
    EXPECT_EQ(answer.width, c.width);
    EXPECT_EQ(answer.height, c.height);
}

// The case name becomes the test name, so a failure reads as Walk/PngWalk.header_cut and the like.
INSTANTIATE_TEST_SUITE_P(Walk, PngWalk, ::testing::ValuesIn(WALK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A 2 GB length is claimed with no data behind it, yet the fault already names the chunk type.
TEST(PngWalk, NamesTheOptionalChunkThatIsTooLarge) {
    const PngCheck c = check(grey_png(16, 16, be32(0x7FFFFFF0u) + "zTXt"));
    EXPECT_STREQ(c.chunk, "zTXt");
}

// Only what draws the image reaches the decoder: text, profiles and a
// transparency chunk that does not sum up are dropped.
TEST(PngWalk, KeepsOnlyTheChunksThatDrawTheImage) {
    // Two zero bytes are one 16-bit grey value, the form tRNS takes for grey images; the second
    // copy carries a wrong CRC.
    const std::string trns = chunk("tRNS", std::string(2, '\0'));
    const std::string bad_trns = chunk("tRNS", std::string(2, '\1'), false);
    const std::string extras = TEXT + chunk("zTXt", "z") + chunk("iCCP", "p") + trns;
    std::vector<unsigned char> image;
    // The extras make no fault; they only shape what goes into image.
    ASSERT_EQ(check(grey_png(16, 16, extras + bad_trns), &image).fault, PngFault::None);
    const std::string kept(image.begin(), image.end());
    // The kept bytes are the chunks re-emitted unchanged and in order: tEXt, zTXt, iCCP and the
    // tRNS that does not sum up are gone, the good tRNS stays between IHDR and IDAT.
    EXPECT_EQ(kept, SIGNATURE + ihdr(16, 16) + trns + grey_idat(16, 16) + chunk("IEND", ""));
}

// Endless pixel chunks, each summing up: the walk stops at the byte limit.
TEST(PngWalk, ReadsNoFurtherThanTheByteLimit) {
    // A source that yields the signature and IHDR once, then the same valid IDAT chunk over and
    // over with no end.
    struct Endless {
        std::string head = SIGNATURE + ihdr(16, 16);
        std::string idat = chunk("IDAT", std::string(100000, '\0'));
        size_t at = 0;
        int64_t given = 0;
    } endless;
    const PngSource source{&endless, [](void* context, unsigned char* out, size_t n) {
                               Endless& e = *static_cast<Endless*>(context);
                               const std::string& from = e.at < e.head.size() ? e.head : e.idat;
                               // Past the head, the offset wraps round the IDAT chunk: at head
                               // size + 100012 + 5 it reads byte 5 of the chunk again.
                               const size_t at = e.at < e.head.size()
                                                     ? e.at
                                                     : (e.at - e.head.size()) % e.idat.size();
                               // A read never crosses the end of a piece, so it may return fewer
                               // than n bytes even though more follow.
                               const size_t part = std::min(n, from.size() - at);
                               // Bytes, not a string: no terminator belongs after them.
                               // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
                               std::memcpy(out, from.data() + at, part);
                               e.at += part;
                               // Counts every byte handed to the checker, to see afterwards how
                               // far it read.
                               e.given += int64_t(part);
                               return part;
                           }};
    EXPECT_EQ(check_png(source, nullptr).fault, PngFault::TooManyBytes);
    // The walk stopped on its own, having taken no more than PNG_MAX_BYTES from the source.
    EXPECT_LE(endless.given, PNG_MAX_BYTES);
}

// --- the decoder -------------------------------------------------------------

// A PNG written here, pixel by pixel, in any colour type, depth and
// interlacing, and the RGBA each of its pixels must decode to.
struct Art {
    uint32_t w, h;
    int depth, colour, interlace;
    // Stored as uint16_t so 16-bit samples fit; lower depths use only the low bits.
    std::vector<uint16_t> samples; // channels of each pixel, row by row
    // palette holds RGB triples by index; transparency holds one alpha per index from 0.
    std::string palette, transparency;
};

// Channels per PNG colour type, indexed by the type: grey 1, RGB 3, palette 1, grey and alpha 2,
// RGBA 4; 1 and 5 are not colour types and count 0.
int channels(int colour) {
    const int count[] = {1, 0, 3, 1, 2, 0, 4};
    return count[colour];
}

// The rows of one pass (or of the whole image), each with filter byte 0.
std::string pass_rows(const Art& a, uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy) {
    std::string raw;
    const int n = channels(a.colour);
    for (uint32_t y = y0; y < a.h; y += dy) {
        // A pass whose first column lies past the width has no rows at all, not even filter bytes.
        if (x0 >= a.w)
            break;
        raw += '\0';
        // Sub-byte samples are gathered here; both reset each row, since every row starts on a
        // fresh byte.
        uint32_t bits = 0, filled = 0;
        for (uint32_t x = x0; x < a.w; x += dx)
            for (int c = 0; c < n; ++c) {
                const uint16_t v = a.samples[(size_t(y) * a.w + x) * n + c];
                if (a.depth == 16) {
                    raw += char(v >> 8);
                    raw += char(v & 0xFF);
                } else if (a.depth == 8) {
                    raw += char(v);
                } else {
                    // Packed from the high bit down: at depth 2 the samples 1, 2, 3, 0 make
                    // 0b01101100.
                    bits = bits << a.depth | v;
                    filled += a.depth;
                    if (filled == 8) {
                        raw += char(bits);
                        bits = filled = 0;
                    }
                }
            }
        // A row's last part byte is shifted up and padded with zero bits: 37 one-bit pixels give 4
        // whole bytes, then 5 bits shifted left by 3.
        if (filled > 0)
            raw += char(bits << (8 - filled));
    }
    return raw;
}

std::string encode(const Art& a) {
    std::string raw;
    if (a.interlace) {
        // The seven Adam7 passes as {first column, first row, column step, row step}.
        const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        // Passes follow each other in one stream, each row with its own filter byte.
        for (const auto& p : passes)
            raw += pass_rows(a, p[0], p[1], p[2], p[3]);
    } else {
        raw = pass_rows(a, 0, 0, 1, 1);
    }
    std::string png = SIGNATURE + ihdr(a.w, a.h, a.depth, a.colour, a.interlace);
    // PLTE, then tRNS, then IDAT, the order PNG asks for.
    if (!a.palette.empty())
        png += chunk("PLTE", a.palette);
    if (!a.transparency.empty())
        png += chunk("tRNS", a.transparency);
    return png + chunk("IDAT", deflated(raw)) + chunk("IEND", "");
}

// What pixel (x, y) is as 8-bit RGBA.
std::vector<unsigned char> expected_rgba(const Art& a, uint32_t x, uint32_t y) {
    const int n = channels(a.colour);
    const uint16_t* s = &a.samples[(size_t(y) * a.w + x) * n];
    // 16-bit samples scale by (v * 255 + 32895) >> 16, v * 255 / 65535 rounded: 65535 gives 255;
    // lower depths scale exactly to 255, truncating: at depth 2, 1 gives 85, at depth 4, 7 gives
    // 119.
    auto to8 = [&](uint16_t v) {
        return a.depth == 16 ? (unsigned(v) * 255 + 32895) >> 16
                             : unsigned(v) * 255 / ((1u << a.depth) - 1);
    };
    if (a.colour == 3) {
        const unsigned char* rgb = reinterpret_cast<const unsigned char*>(&a.palette[3 * s[0]]);
        // Palette indices beyond the transparency list are opaque.
        const unsigned char alpha = s[0] < a.transparency.size() ? a.transparency[s[0]] : char(255);
        return {rgb[0], rgb[1], rgb[2], alpha};
    }
    // Grey is the first sample for both grey types; the switch adds alpha from the second for type
    // 4.
    const unsigned grey = to8(s[0]);
    switch (a.colour) {
    case 0:
        return {(unsigned char)grey, (unsigned char)grey, (unsigned char)grey, 255};
    case 4:
        return {(unsigned char)grey, (unsigned char)grey, (unsigned char)grey,
                (unsigned char)to8(s[1])};
    case 2:
        return {(unsigned char)to8(s[0]), (unsigned char)to8(s[1]), (unsigned char)to8(s[2]), 255};
    // Colour type 6, RGBA.
    default:
        return {(unsigned char)to8(s[0]), (unsigned char)to8(s[1]), (unsigned char)to8(s[2]),
                (unsigned char)to8(s[3])};
    }
}

Art make_art(uint32_t w, uint32_t h, int depth, int colour, int interlace) {
    Art a{w, h, depth, colour, interlace, {}, {}, {}};
    // The largest sample at this depth: 1 at depth 1, 65535 at 16.
    const uint32_t top = depth == 16 ? 0xFFFF : (1u << depth) - 1;
    const int n = channels(colour);
    // Samples come from a multiplicative hash of position and channel, taken modulo top + 1, so
    // neighbouring pixels and channels spread over the whole range.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c)
                a.samples.push_back(
                    uint16_t((x * 7 + y * 13 + uint32_t(c) * 101) * 2654435761u % (top + 1)));
    if (colour == 3) {
        // top + 1 entries, so every index a sample can hold has a colour.
        for (uint32_t i = 0; i <= top; ++i)
            a.palette += std::string{char(i * 3), char(255 - i), char(i * 11)};
        // Only the first half of the indices get an alpha, so both branches of expected_rgba's
        // alpha choice are used: at depth 2 indices 0 and 1 get alpha 0 and 5, indices 2 and 3
        // stay opaque.
        for (uint32_t i = 0; i < (top + 1) / 2; ++i)
            a.transparency += char(i * 5);
    }
    return a;
}

struct DecodeCase {
    const char* name;
    int depth, colour, interlace;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const DecodeCase DECODE_CASES[] = {
    // name                        depth colour interlace
    {"grey_1",                     1,    0,     0},
    {"grey_4_interlaced",          4,    0,     1},
    {"grey_8",                     8,    0,     0},
    {"grey_16",                    16,   0,     0},
    {"rgb_8",                      8,    2,     0},
    {"rgb_16_interlaced",          16,   2,     1},
    {"palette_2_transparent",      2,    3,     0},
    {"palette_8_transparent",      8,    3,     1},
    {"grey_alpha_8",               8,    4,     0},
    {"grey_alpha_16",              16,   4,     1},
    {"rgba_8",                     8,    6,     0},
    {"rgba_8_interlaced",          8,    6,     1},
    {"rgba_16_interlaced",         16,   6,     1},
};
// clang-format on

class PngDecode : public ::testing::TestWithParam<DecodeCase> {};

// An odd size, so interlace passes and packed rows end part-way.
TEST_P(PngDecode, EveryPixelAsItWasWritten) {
    const DecodeCase& c = GetParam();
    const Art art = make_art(37, 21, c.depth, c.colour, c.interlace);
    const std::string png = encode(art);
    std::vector<unsigned char> image;
    // The decoder is given only what the walk kept, not the written file.
    ASSERT_EQ(check(png, &image).fault, PngFault::None);
    PngPixels pixels;
    ASSERT_TRUE(decode_png(image.data(), image.size(), pixels));
    ASSERT_EQ(pixels.width, art.w);
    ASSERT_EQ(pixels.height, art.h);
    int wrong = 0;
    for (uint32_t y = 0; y < art.h; ++y)
        for (uint32_t x = 0; x < art.w; ++x) {
            // Decoded pixels are RGBA, four bytes each, row by row.
            const unsigned char* got = &pixels.rgba[(size_t(y) * art.w + x) * 4];
            const std::vector<unsigned char> want = expected_rgba(art, x, y);
            // Every mismatch is counted, but only the first three are spelled out.
            if (std::memcmp(got, want.data(), 4) != 0 && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": got " << int(got[0]) << " "
                              << int(got[1]) << " " << int(got[2]) << " " << int(got[3])
                              << ", want " << int(want[0]) << " " << int(want[1]) << " "
                              << int(want[2]) << " " << int(want[3]);
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PngDecode, ::testing::ValuesIn(DECODE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadStreamCase {
    const char* name;
    std::string idat_data;
};

void PrintTo(const BadStreamCase& c, std::ostream* os) {
    *os << c.name;
}

// Chunks that sum up around pixel data that does not decode: the walk cannot
// tell, and the decoder refuses without a trace.
const BadStreamCase BAD_STREAM_CASES[] = {
    {"not_deflate", std::string(64, '\x55')},
    {"rows_missing", deflated(std::string(17 * 8, '\0'))},
    {"unknown_filter", deflated(std::string(17 * 16, '\x07'))},
};

class PngBadStream : public ::testing::TestWithParam<BadStreamCase> {};

TEST_P(PngBadStream, IsRefusedByTheDecoder) {
    // One IDAT whose CRC is right around data that is not: rows_missing deflates 8 rows of 17
    // bytes where the 16 x 16 header asks for 16 rows.
    const std::string png = with_pixels_in(chunk("IDAT", GetParam().idat_data));
    std::vector<unsigned char> image;
    // The walk passes it, since it only checks the chunks and not what they decode to.
    ASSERT_EQ(check(png, &image).fault, PngFault::None);
    PngPixels pixels;
    EXPECT_FALSE(decode_png(image.data(), image.size(), pixels));
    // A refusal leaves no partial image behind.
    EXPECT_TRUE(pixels.rgba.empty());
}

INSTANTIATE_TEST_SUITE_P(Streams, PngBadStream, ::testing::ValuesIn(BAD_STREAM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
