// The sheet's reader over plain bytes: what a file's first bytes say it is,
// every cap at its edge, damage and cuts in each part of a PNG, pixel
// streams that end late or run on past the image, and pixels of every PNG
// colour type read as they were written.
#include "readers/png_reader.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string SIGNATURE("\x89PNG\r\n\x1a\n", 8);

std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}

std::string chunk(const std::string& type, const std::string& data, bool good_crc = true) {
    const std::string body = type + data;
    uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return be32(uint32_t(data.size())) + body + be32(good_crc ? crc : crc ^ 1u);
}

std::string ihdr(uint32_t w, uint32_t h, int depth = 8, int colour = 0, int interlace = 0) {
    return chunk("IHDR",
                 be32(w) + be32(h) + char(depth) + char(colour) + '\0' + '\0' + char(interlace));
}

std::string deflated(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

// The rows of a grey 8-bit image of w x h, each unfiltered, row y all y.
std::string grey_rows(uint32_t w, uint32_t h) {
    std::string raw;
    for (uint32_t y = 0; y < h; ++y)
        raw += '\0' + std::string(w, char(y));
    return raw;
}

std::string grey_idat(uint32_t w, uint32_t h) {
    return chunk("IDAT", deflated(grey_rows(w, h)));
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

PngCheck answer_for(const std::string& bytes, PngPixels& pixels) {
    return read_png_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          pixels);
}

PngCheck answer_for(const std::string& bytes) {
    PngPixels pixels;
    return answer_for(bytes, pixels);
}

// --- zlib streams made by hand -------------------------------------------------

// Blocks that inflate to nothing, for streams of an exact length: an empty
// stored block is 5 bytes; an empty fixed-Huffman block and the stored block
// after it (aligned to a byte again) are 6.
const std::string EMPTY_STORED("\0\0\0\xFF\xFF", 5);
const std::string EMPTY_FIXED_THEN_STORED("\x02\0\0\0\xFF\xFF", 6);

std::string be_adler(const std::string& raw) {
    return be32(uint32_t(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(raw.data()),
                                 uInt(raw.size()))));
}

// n bytes (24 or more) of blocks that inflate to nothing.
std::string padding(size_t n) {
    const size_t sixes = n % 5;
    return repeat(EMPTY_FIXED_THEN_STORED, sixes) + repeat(EMPTY_STORED, (n - 6 * sixes) / 5);
}

// raw (under 64 KB) as a zlib stream of exactly size bytes: the header,
// blocks that inflate to nothing, raw in one final stored block, the checksum.
std::string stream_of_size(const std::string& raw, size_t size) {
    const std::string stored = std::string("\x01", 1) + char(raw.size() & 0xFF) +
                               char(raw.size() >> 8) + char(~raw.size() & 0xFF) +
                               char(~raw.size() >> 8 & 0xFF) + raw;
    return "\x78\x01" + padding(size - 2 - stored.size() - 4) + stored + be_adler(raw);
}

// A stream cut into chunks of at most piece bytes.
std::string idats(const std::string& stream, size_t piece) {
    std::string out;
    for (size_t at = 0; at < stream.size(); at += piece)
        out += chunk("IDAT", stream.substr(at, piece));
    return out;
}

// Each piece deflated in turn with flush after it, and the stream's end.
std::vector<std::string> deflate_pieces(const std::vector<std::string>& pieces, int flush) {
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<std::string> out;
    std::string buffer(1 << 16, '\0');
    auto run = [&](const std::string& in, int mode) {
        std::string part;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = uInt(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(&buffer[0]);
            z.avail_out = uInt(buffer.size());
            deflate(&z, mode);
            part.append(buffer.data(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in > 0);
        out.push_back(part);
    };
    for (const std::string& piece : pieces)
        run(piece, flush);
    run("", Z_FINISH);
    deflateEnd(&z);
    return out;
}

// The rows of a 16 x 16 grey image, one piece a row.
std::vector<std::string> grey_row_pieces() {
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < 16; ++y)
        rows.push_back('\0' + std::string(16, char(y)));
    return rows;
}

// A 16 x 16 grey image, every pixel 0, whose stream goes on after its rows
// with 8 MB of zeros (about 8 KB deflated), cut in IDATs of piece bytes. Its
// rows are 16 of 17 bytes, or interlaced 286 bytes in all.
std::string with_tail_of_zeros(int interlace, size_t piece) {
    const size_t rows = interlace ? 286 : 16 * 17;
    const std::string stream = deflated(std::string(rows + (8 << 20), '\0'));
    return SIGNATURE + ihdr(16, 16, 8, 0, interlace) + idats(stream, piece) + chunk("IEND", "");
}

// --- what the first bytes say --------------------------------------------------

// Another kind of file is named from the one table of kinds (readers/file_kind,
// whose own tests go through it row by row).
TEST(PngKind, AnotherKindIsNamedByItsFirstBytes) {
    const PngCheck jpeg =
        answer_for(std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) + std::string(32, '\0'));
    EXPECT_EQ(jpeg.fault, PngFault::NotPng);
    EXPECT_STREQ(jpeg.kind, "a JPEG image");
    const PngCheck text = answer_for("This is a sprite sheet, honestly.\n");
    EXPECT_EQ(text.fault, PngFault::NotPng);
    EXPECT_EQ(text.kind, nullptr);
}

// --- the caps and libpng's judgement -------------------------------------------

struct ReadCase {
    const char* name;
    std::function<std::string()> make;
    PngFault fault;
    uint32_t width, height; // as the answer gives them
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string TEXT = chunk("tEXt", std::string("Comment\0made by hand", 20));

std::string empty_chunks(const char* type, size_t n) {
    return repeat(chunk(type, ""), n);
}

// A 16 x 16 grey image whose pixels come in the given chunks (with empty
// IDATs in between, as an attacker may send them).
std::string with_pixels_in(const std::string& pixel_chunks) {
    return SIGNATURE + ihdr(16, 16) + pixel_chunks + chunk("IEND", "");
}

// The chunk count counts IHDR too; IEND, after the last row, is never read.
const size_t IDATS_AT_LIMIT = PNG_MAX_CHUNKS - 1;

// A 16 x 16 grey image after text chunks that bring everything read (the
// signature, every chunk up to the pixel chunk's CRC) to exactly bytes.
std::string with_bytes_read(int64_t bytes) {
    const std::string head = SIGNATURE + ihdr(16, 16);
    const std::string pixels = grey_idat(16, 16);
    int64_t left = bytes - int64_t(head.size() + pixels.size());
    std::string texts;
    while (left > 0) {
        const int64_t data = std::min<int64_t>(left - 12, PNG_MAX_OPTIONAL_CHUNK_BYTES);
        texts += chunk("tEXt", std::string("Comment\0", 8) + std::string(size_t(data) - 8, 'x'));
        left -= data + 12;
    }
    return head + texts + pixels + chunk("IEND", "");
}

// The most pixel data a 17 x 16 grey image may declare: it needs 16 rows of
// 1 + 17 bytes, 288; then 288 / 8 + 16 a row + 1024.
const size_t PLAIN_BOUND = 288 + 36 + 16 * 16 + 1024;
// Interlaced, its seven passes have 2, 2, 2, 4, 4, 8, 8 rows of 3, 2, 5, 4,
// 9, 8, 17 pixels: 302 bytes in 30 rows.
const size_t INTERLACED_BOUND = 302 + 37 + 16 * 30 + 1024;

std::string grey_17x16_of_stream_size(int interlace, size_t size) {
    const std::string rows(interlace ? 302 : 288, '\0');
    return SIGNATURE + ihdr(17, 16, 8, 0, interlace) + chunk("IDAT", stream_of_size(rows, size)) +
           chunk("IEND", "");
}

// A 16 x 16 grey image whose rows come in one chunk and whose stream's end,
// blocks that inflate to nothing, the last block and the checksum, in a
// later one of the given size.
std::string with_end_in_a_chunk_of(size_t size) {
    const std::string rows = grey_rows(16, 16);
    const std::string stored = std::string("\0", 1) + char(rows.size() & 0xFF) +
                               char(rows.size() >> 8) + char(~rows.size() & 0xFF) +
                               char(~rows.size() >> 8 & 0xFF) + rows;
    const std::string end = padding(size - 9) + std::string("\x01\0\0\xFF\xFF", 5) + be_adler(rows);
    return with_pixels_in(chunk("IDAT", "\x78\x01" + stored) + chunk("IDAT", end));
}

const ReadCase READ_CASES[] = {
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
    // Nothing after the last row is asked for, the end chunk included.
    {"no_end_chunk", [] { return SIGNATURE + ihdr(16, 16) + grey_idat(16, 16); }, PngFault::None,
     16, 16},
    {"line_ends_changed", [] { return "\x89PNG\n\x1a\n" + grey_png(16, 16).substr(8); },
     PngFault::Damaged, 0, 0},
    // libpng skips an optional chunk before IHDR as it skips any other.
    {"text_before_the_header", [] { return SIGNATURE + TEXT + grey_png(16, 16).substr(8); },
     PngFault::None, 16, 16},
    {"zero_wide", [] { return grey_png(0, 16); }, PngFault::Damaged, 0, 16},
    {"palette_of_16_bits", [] { return SIGNATURE + ihdr(16, 16, 16, 3); }, PngFault::Damaged, 16,
     16},
    {"unknown_interlace", [] { return SIGNATURE + ihdr(16, 16, 8, 0, 2); }, PngFault::Damaged, 16,
     16},
    {"header_crc_wrong",
     [] {
         std::string b = grey_png(16, 16);
         b[32] ^= 1;
         return b;
     },
     PngFault::Damaged, 16, 16},
    {"pixel_crc_wrong",
     [] { return with_pixels_in(chunk("IDAT", deflated(grey_rows(16, 16)), false)); },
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
         return grey_png(16, 16, chunk("zTXt", std::string(PNG_MAX_OPTIONAL_CHUNK_BYTES + 1, 'z')));
     },
     PngFault::OptionalTooLarge, 16, 16},
    {"optional_chunk_claims_2_gb", [] { return grey_png(16, 16, be32(0x7FFFFFF0u) + "tEXt"); },
     PngFault::OptionalTooLarge, 16, 16},
    {"pixel_chunk_claims_2_gb",
     [] { return SIGNATURE + ihdr(16, 16) + be32(0x7FFFFFF0u) + "IDAT"; }, PngFault::TooManyBytes,
     16, 16},
    {"bytes_at_the_limit", [] { return with_bytes_read(PNG_MAX_BYTES); }, PngFault::None, 16, 16},
    {"a_byte_over_the_limit", [] { return with_bytes_read(PNG_MAX_BYTES + 1); },
     PngFault::TooManyBytes, 16, 16},
    {"pixel_data_at_its_bound", [] { return grey_17x16_of_stream_size(0, PLAIN_BOUND); },
     PngFault::None, 17, 16},
    {"pixel_data_a_byte_over", [] { return grey_17x16_of_stream_size(0, PLAIN_BOUND + 1); },
     PngFault::PixelDataTooLarge, 17, 16},
    {"interlaced_pixel_data_at_its_bound",
     [] { return grey_17x16_of_stream_size(1, INTERLACED_BOUND); }, PngFault::None, 17, 16},
    {"interlaced_pixel_data_a_byte_over",
     [] { return grey_17x16_of_stream_size(1, INTERLACED_BOUND + 1); }, PngFault::PixelDataTooLarge,
     17, 16},
    // What follows the last row: the stream's end a few bytes on, in a later
    // chunk of its own, is read; 8 MB of zeros after the rows is refused at the
    // door in one chunk, and once the rows are out in many.
    {"stream_end_in_a_later_chunk",
     [] {
         const std::string stream = deflated(grey_rows(16, 16));
         const size_t rows_part = stream.size() - 4;
         return with_pixels_in(chunk("IDAT", stream.substr(0, rows_part)) +
                               chunk("IDAT", stream.substr(rows_part)) + empty_chunks("IDAT", 3));
     },
     PngFault::None, 16, 16},
    {"a_chunk_for_each_row",
     [] {
         std::string pixel_chunks;
         for (const std::string& part : deflate_pieces(grey_row_pieces(), Z_SYNC_FLUSH))
             pixel_chunks += chunk("IDAT", part);
         return with_pixels_in(pixel_chunks);
     },
     PngFault::None, 16, 16},
    {"stream_end_at_the_allowance", [] { return with_end_in_a_chunk_of(PNG_PAST_ROWS_ALLOWANCE); },
     PngFault::None, 16, 16},
    {"stream_end_a_byte_past_the_allowance",
     [] { return with_end_in_a_chunk_of(PNG_PAST_ROWS_ALLOWANCE + 1); }, PngFault::PixelDataPastEnd,
     16, 16},
    {"tail_of_zeros_in_one_chunk", [] { return with_tail_of_zeros(0, 1 << 20); },
     PngFault::PixelDataTooLarge, 16, 16},
    {"tail_of_zeros_in_many_chunks", [] { return with_tail_of_zeros(0, 100); },
     PngFault::PixelDataPastEnd, 16, 16},
    {"interlaced_tail_of_zeros_in_many_chunks", [] { return with_tail_of_zeros(1, 100); },
     PngFault::PixelDataPastEnd, 16, 16},
};

class PngRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PngRead, AnswersWithinTheCaps) {
    const ReadCase& c = GetParam();
    PngPixels pixels;
    const PngCheck answer = answer_for(c.make(), pixels);
    EXPECT_EQ(answer.fault, c.fault);
    EXPECT_EQ(answer.width, c.width);
    EXPECT_EQ(answer.height, c.height);
    // Pixels only for an image read whole, and then every one of them.
    if (c.fault == PngFault::None)
        EXPECT_EQ(pixels.rgba.size(), size_t(c.width) * c.height * 4);
    else
        EXPECT_TRUE(pixels.rgba.empty());
}

INSTANTIATE_TEST_SUITE_P(Caps, PngRead, ::testing::ValuesIn(READ_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngRead, NamesTheOptionalChunkThatIsTooLarge) {
    const PngCheck c = answer_for(grey_png(16, 16, be32(0x7FFFFFF0u) + "zTXt"));
    EXPECT_STREQ(c.chunk, "zTXt");
}

TEST(PngRead, SaysHowMuchPixelDataIsDeclared) {
    const PngCheck c = answer_for(grey_17x16_of_stream_size(0, PLAIN_BOUND + 1));
    EXPECT_EQ(c.pixel_bytes, PLAIN_BOUND + 1);
}

// A source that hands out a file and counts what it was asked for.
struct Counted {
    std::string bytes;
    size_t at = 0;
};

size_t read_counted(void* context, unsigned char* out, size_t n) {
    Counted& c = *static_cast<Counted*>(context);
    const size_t part = std::min(n, c.bytes.size() - c.at);
    // Bytes, not a string: no terminator belongs after them.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(out, c.bytes.data() + c.at, part);
    c.at += part;
    return part;
}

// Nothing after the last row is read: not the end chunk, not whatever a
// file holds after it (a sheet with a 100 GB sparse tail still plays).
TEST(PngRead, ReadsNothingAfterTheLastRow) {
    const std::string image = SIGNATURE + ihdr(16, 16) + TEXT + grey_idat(16, 16);
    Counted file{image + chunk("IEND", "") + std::string(100000, 'x')};
    PngPixels pixels;
    EXPECT_EQ(read_png(PngSource{&file, read_counted}, pixels).fault, PngFault::None);
    EXPECT_EQ(file.at, image.size());
}

// Endless optional chunks, each summing up: the read stops at the byte limit.
TEST(PngRead, ReadsNoFurtherThanTheByteLimit) {
    struct Endless {
        std::string head = SIGNATURE + ihdr(16, 16);
        std::string text = chunk("tEXt", std::string("Comment\0", 8) + std::string(100000, 'x'));
        size_t at = 0;
        int64_t given = 0;
    } endless;
    const PngSource source{&endless, [](void* context, unsigned char* out, size_t n) {
                               Endless& e = *static_cast<Endless*>(context);
                               const std::string& from = e.at < e.head.size() ? e.head : e.text;
                               const size_t at = e.at < e.head.size()
                                                     ? e.at
                                                     : (e.at - e.head.size()) % e.text.size();
                               const size_t part = std::min(n, from.size() - at);
                               // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
                               std::memcpy(out, from.data() + at, part);
                               e.at += part;
                               e.given += int64_t(part);
                               return part;
                           }};
    PngPixels pixels;
    EXPECT_EQ(read_png(source, pixels).fault, PngFault::TooManyBytes);
    EXPECT_LE(endless.given, PNG_MAX_BYTES);
}

// --- pixels ----------------------------------------------------------------------

// A PNG written here, pixel by pixel, in any colour type, depth and
// interlacing, and the RGBA each of its pixels must decode to.
struct Art {
    uint32_t w, h;
    int depth, colour, interlace;
    std::vector<uint16_t> samples; // channels of each pixel, row by row
    std::string palette, transparency;
};

int channels(int colour) {
    const int count[] = {1, 0, 3, 1, 2, 0, 4};
    return count[colour];
}

// The rows of one pass (or of the whole image), each with filter byte 0.
std::string pass_rows(const Art& a, uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy) {
    std::string raw;
    const int n = channels(a.colour);
    for (uint32_t y = y0; y < a.h; y += dy) {
        if (x0 >= a.w)
            break;
        raw += '\0';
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
                    bits = bits << a.depth | v;
                    filled += a.depth;
                    if (filled == 8) {
                        raw += char(bits);
                        bits = filled = 0;
                    }
                }
            }
        if (filled > 0)
            raw += char(bits << (8 - filled));
    }
    return raw;
}

// The image's rows as its stream carries them.
std::string art_rows(const Art& a) {
    if (!a.interlace)
        return pass_rows(a, 0, 0, 1, 1);
    const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::string raw;
    for (const auto& p : passes)
        raw += pass_rows(a, p[0], p[1], p[2], p[3]);
    return raw;
}

// The image's PNG with its pixel chunks as given.
std::string png_of(const Art& a, const std::string& pixel_chunks) {
    std::string png = SIGNATURE + ihdr(a.w, a.h, a.depth, a.colour, a.interlace);
    if (!a.palette.empty())
        png += chunk("PLTE", a.palette);
    if (!a.transparency.empty())
        png += chunk("tRNS", a.transparency);
    return png + pixel_chunks + chunk("IEND", "");
}

std::string encode(const Art& a) {
    return png_of(a, chunk("IDAT", deflated(art_rows(a))));
}

// What pixel (x, y) is as 8-bit RGBA.
std::vector<unsigned char> expected_rgba(const Art& a, uint32_t x, uint32_t y) {
    const int n = channels(a.colour);
    const uint16_t* s = &a.samples[(size_t(y) * a.w + x) * n];
    auto to8 = [&](uint16_t v) {
        return a.depth == 16 ? (unsigned(v) * 255 + 32895) >> 16
                             : unsigned(v) * 255 / ((1u << a.depth) - 1);
    };
    if (a.colour == 3) {
        const unsigned char* rgb = reinterpret_cast<const unsigned char*>(&a.palette[3 * s[0]]);
        const unsigned char alpha = s[0] < a.transparency.size() ? a.transparency[s[0]] : char(255);
        return {rgb[0], rgb[1], rgb[2], alpha};
    }
    const unsigned grey = to8(s[0]);
    switch (a.colour) {
    case 0:
        return {(unsigned char)grey, (unsigned char)grey, (unsigned char)grey, 255};
    case 4:
        return {(unsigned char)grey, (unsigned char)grey, (unsigned char)grey,
                (unsigned char)to8(s[1])};
    case 2:
        return {(unsigned char)to8(s[0]), (unsigned char)to8(s[1]), (unsigned char)to8(s[2]), 255};
    default:
        return {(unsigned char)to8(s[0]), (unsigned char)to8(s[1]), (unsigned char)to8(s[2]),
                (unsigned char)to8(s[3])};
    }
}

Art make_art(uint32_t w, uint32_t h, int depth, int colour, int interlace) {
    Art a{w, h, depth, colour, interlace, {}, {}, {}};
    const uint32_t top = depth == 16 ? 0xFFFF : (1u << depth) - 1;
    const int n = channels(colour);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c)
                a.samples.push_back(
                    uint16_t((x * 7 + y * 13 + uint32_t(c) * 101) * 2654435761u % (top + 1)));
    if (colour == 3) {
        for (uint32_t i = 0; i <= top; ++i)
            a.palette += std::string{char(i * 3), char(255 - i), char(i * 11)};
        for (uint32_t i = 0; i < (top + 1) / 2; ++i)
            a.transparency += char(i * 5);
    }
    return a;
}

// The count of pixels that differ from the art, the first few of them named.
int wrong_pixels(const Art& art, const PngPixels& pixels) {
    int wrong = 0;
    for (uint32_t y = 0; y < art.h; ++y)
        for (uint32_t x = 0; x < art.w; ++x) {
            const unsigned char* got = &pixels.rgba[(size_t(y) * art.w + x) * 4];
            const std::vector<unsigned char> want = expected_rgba(art, x, y);
            if (std::memcmp(got, want.data(), 4) != 0 && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": got " << int(got[0]) << " "
                              << int(got[1]) << " " << int(got[2]) << " " << int(got[3])
                              << ", want " << int(want[0]) << " " << int(want[1]) << " "
                              << int(want[2]) << " " << int(want[3]);
        }
    return wrong;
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

// An odd size, so interlace passes and packed rows end part-way. The stream
// comes in one chunk, and again with its end in a chunk of its own after the
// rows, which the read takes in before it stops.
TEST_P(PngDecode, EveryPixelAsItWasWritten) {
    const DecodeCase& c = GetParam();
    const Art art = make_art(37, 21, c.depth, c.colour, c.interlace);
    std::string pieces;
    for (const std::string& part : deflate_pieces({art_rows(art)}, Z_FULL_FLUSH))
        pieces += chunk("IDAT", part);
    for (const std::string& png : {encode(art), png_of(art, pieces)}) {
        PngPixels pixels;
        ASSERT_EQ(answer_for(png, pixels).fault, PngFault::None);
        ASSERT_EQ(pixels.width, art.w);
        ASSERT_EQ(pixels.height, art.h);
        EXPECT_EQ(wrong_pixels(art, pixels), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PngDecode, ::testing::ValuesIn(DECODE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Transparency is the one optional chunk that changes what is drawn: a tRNS
// that does not sum up is dropped and a good one applied, while text, colour
// profiles (two that would inflate to gigabytes among them) and chunks no one
// knows are skipped unread.
TEST(PngDecode, KeepsOnlyWhatDrawsTheImage) {
    Art art = make_art(37, 21, 8, 3, 0);
    const std::string good = art.transparency;
    art.transparency.clear();
    // A megabyte of zeros, deflated and flushed whole, stands repeated in a
    // stream; without its zlib header.
    const std::string megabyte =
        deflate_pieces({std::string(1 << 20, '\0')}, Z_FULL_FLUSH)[0].substr(2);
    const std::string bomb =
        "\x78\x01" + repeat(megabyte, (PNG_MAX_OPTIONAL_CHUNK_BYTES - 100) / megabyte.size());
    const std::string skipped = TEXT + chunk("zTXt", std::string("Comment\0\0", 9) + bomb) +
                                chunk("iCCP", std::string("profile\0\0", 9) + bomb) +
                                chunk("prVt", "private") + chunk("gAMA", be32(100000));
    std::string png = encode(art);
    const size_t pixel_chunk = png.find("IDAT") - 4;
    png.insert(pixel_chunk, skipped + chunk("tRNS", "\x10\x20", false) + chunk("tRNS", good));
    art.transparency = good;
    PngPixels pixels;
    ASSERT_EQ(answer_for(png, pixels).fault, PngFault::None);
    EXPECT_EQ(wrong_pixels(art, pixels), 0);
}

struct BadStreamCase {
    const char* name;
    std::string idat_data;
};

void PrintTo(const BadStreamCase& c, std::ostream* os) {
    *os << c.name;
}

std::string with_checksum_wrong(std::string stream) {
    stream.back() ^= 1;
    return stream;
}

// Chunks that sum up around pixel data that does not decode: libpng refuses
// it, the end of the stream and its checksum included.
const BadStreamCase BAD_STREAM_CASES[] = {
    {"not_deflate", std::string(64, '\x55')},
    {"rows_missing", deflated(std::string(17 * 8, '\0'))},
    {"unknown_filter", deflated(std::string(17 * 16, '\x07'))},
    {"checksum_wrong", with_checksum_wrong(deflated(grey_rows(16, 16)))},
};

class PngBadStream : public ::testing::TestWithParam<BadStreamCase> {};

TEST_P(PngBadStream, IsDamaged) {
    const std::string png = with_pixels_in(chunk("IDAT", GetParam().idat_data));
    PngPixels pixels;
    EXPECT_EQ(answer_for(png, pixels).fault, PngFault::Damaged);
    EXPECT_TRUE(pixels.rgba.empty());
}

INSTANTIATE_TEST_SUITE_P(Streams, PngBadStream, ::testing::ValuesIn(BAD_STREAM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
