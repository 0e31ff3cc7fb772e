#include "readers/png_reader.h"

#include "readers/bytes.h"
#include "readers/file_kind.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// libpng takes the pixel data in pieces of this size, so what it holds
// unread when the last row is out is small.
const size_t PIXEL_READ_SIZE = 1024;

bool is_type(const unsigned char* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

bool is_chunk_type(const unsigned char* type) {
    return std::all_of(type, type + 4, [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// One pass of the image's rows through the stream: an interlaced image
// sends seven, each a sparser grid of its pixels; a plain one a single pass.
struct Pass {
    uint32_t x0, y0, dx, dy;
};

// clang-format off
const Pass PLAIN[1] = {
    // x0 y0 dx dy
    {0,  0,  1, 1},
};
const Pass ADAM7[7] = {
    // x0 y0 dx dy
    {0,  0,  8, 8},
    {4,  0,  8, 8},
    {0,  4,  4, 8},
    {2,  0,  4, 4},
    {0,  2,  2, 4},
    {1,  0,  2, 2},
    {0,  1,  1, 2},
};
// clang-format on

// Bits a pixel, by colour type and depth; 0 for a colour type that does not
// exist, which libpng refuses on its own.
uint64_t pixel_bits(unsigned colour, unsigned depth) {
    const unsigned channels[7] = {1, 0, 3, 1, 2, 0, 4};
    return colour < 7 ? uint64_t(channels[colour]) * depth : 0;
}

// The most pixel data an image of the 13 IHDR bytes may declare: the exact
// size its rows inflate to (need), and on top of it what the least thrifty
// real encoder spends, measured over zlib's levels and strategies, a flush
// after every row and fixed Huffman codes alone; a filter byte a row counts
// in need. need / 1000 is exceeded by real encoders; this never.
uint64_t pixel_data_bound(const unsigned char* ihdr) {
    const uint32_t width = be32(ihdr), height = be32(ihdr + 4);
    const uint64_t bits = pixel_bits(ihdr[9], ihdr[8]);
    const bool interlaced = ihdr[12] == 1;
    const Pass* passes = interlaced ? ADAM7 : PLAIN;
    const size_t count = interlaced ? std::size(ADAM7) : std::size(PLAIN);
    uint64_t need = 0, rows = 0;
    for (size_t i = 0; i < count; ++i) {
        const Pass& p = passes[i];
        if (width <= p.x0 || height <= p.y0)
            continue;
        const uint64_t pass_width = (width - p.x0 + p.dx - 1) / p.dx;
        const uint64_t pass_rows = (height - p.y0 + p.dy - 1) / p.dy;
        need += pass_rows * (1 + (pass_width * bits + 7) / 8);
        rows += pass_rows;
    }
    return need + need / 8 + 16 * rows + 1024;
}

// What the read callback knows, in one plain record that outlives libpng's
// jumps: the answer so far, and what the chunk headers and IHDR it served
// said.
struct Feed {
    const PngSource* source;
    PngCheck answer;        // fault: the cap that stopped the read, else None
    int64_t passed;         // bytes read from the source, the signature's too
    uint32_t chunks;        // chunk headers served
    uint32_t optional;      // of which optional
    unsigned char type[4];  // the type of the chunk being read
    bool interlaced;        // from IHDR
    uint64_t pixel_bound;   // from IHDR (pixel_data_bound); 0 before it
    uint64_t past_last_row; // pixel data served once every row was out
};

// Up to n bytes, as many as the source has.
size_t take_some(Feed& f, unsigned char* out, size_t n) {
    size_t total = 0;
    while (total < n) {
        const size_t got = f.source->read(f.source->context, out + total, n - total);
        if (got == 0)
            break;
        total += got;
    }
    f.passed += int64_t(total);
    return total;
}

// The signature is read here, not by libpng, so that a file of another kind
// is named and one cut or altered in its first bytes is told apart. True for
// a PNG's signature; otherwise the answer says what the file is.
bool check_signature(Feed& f) {
    unsigned char head[32];
    const size_t n = take_some(f, head, 8);
    if (n == 8 && std::memcmp(head, SIGNATURE, 8) == 0)
        return true;
    if (n == 0) {
        f.answer.fault = PngFault::Empty;
    } else if (std::memcmp(head, SIGNATURE, n) == 0) {
        f.answer.fault = PngFault::CutShort;
    } else if (n >= 4 && head[0] == 0x89 && std::memcmp(head + 1, "PNG", 3) == 0) {
        // A PNG copied as text has its line ends changed: its own, damaged.
        f.answer.fault = PngFault::Damaged;
    } else {
        const size_t more = n == 8 ? take_some(f, head + 8, sizeof head - 8) : 0;
        f.answer.fault = PngFault::NotPng;
        f.answer.kind = file_kind(head, n + more);
    }
    return false;
}

// Stops libpng: its error handler jumps back to the step that called it.
[[noreturn]] void stop(png_structp png, Feed& f, PngFault fault) {
    f.answer.fault = fault;
    png_error(png, "over the sheet's limits");
}

void take_exactly(png_structp png, Feed& f, unsigned char* out, size_t n) {
    if (f.passed + int64_t(n) > PNG_MAX_BYTES)
        stop(png, f, PngFault::TooManyBytes);
    if (take_some(f, out, n) < n)
        stop(png, f, PngFault::CutShort);
}

// A chunk's header, checked against the caps before libpng reads its data.
void check_chunk_header(png_structp png, Feed& f, const unsigned char* head) {
    const uint32_t length = be32(head);
    const unsigned char* type = head + 4;
    std::memcpy(f.type, type, 4);
    if (++f.chunks > PNG_MAX_CHUNKS)
        stop(png, f, PngFault::TooManyChunks);
    // libpng refuses these itself, as damage; a type that is not four letters
    // would be no name to show.
    if (length > PNG_UINT_31_MAX || !is_chunk_type(type))
        return;
    const bool optional = type[0] & 0x20;
    if (optional && ++f.optional > PNG_MAX_OPTIONAL_CHUNKS)
        stop(png, f, PngFault::TooManyOptional);
    if (optional && length > PNG_MAX_OPTIONAL_CHUNK_BYTES) {
        std::memcpy(f.answer.chunk, type, 4);
        stop(png, f, PngFault::OptionalTooLarge);
    }
    if (int64_t(length) + 4 > PNG_MAX_BYTES - f.passed)
        stop(png, f, PngFault::TooManyBytes);
    if (is_type(type, "IDAT") && f.pixel_bound > 0) {
        f.answer.pixel_bytes += length;
        if (f.answer.pixel_bytes > f.pixel_bound)
            stop(png, f, PngFault::PixelDataTooLarge);
    }
}

// IHDR's 13 bytes: the size for the answer and the bound on pixel data.
// libpng judges them; a side over PNG_MAX_SIDE it refuses (its user limits),
// and no bound is set for it.
void note_image_header(Feed& f, const unsigned char* ihdr) {
    f.answer.width = be32(ihdr);
    f.answer.height = be32(ihdr + 4);
    f.interlaced = ihdr[12] == 1;
    if (f.answer.width <= PNG_MAX_SIDE && f.answer.height <= PNG_MAX_SIDE)
        f.pixel_bound = pixel_data_bound(ihdr);
}

// Every row is out once the row count reaches the height, or an interlaced
// image's seventh pass is done; whatever libpng asks for then is the stream's
// end, or a tail that would be inflated for nothing.
bool rows_are_out(png_structp png, const Feed& f) {
    if (f.interlaced)
        return png_get_current_pass_number(png) >= 7;
    return png_get_current_row_number(png) >= f.answer.height;
}

// libpng's read function. During a header read libpng's own idea of the
// chunk type still names the chunk before, so the feed keeps the type from
// the header it served.
void serve(png_structp png, png_bytep out, size_t n) {
    Feed& f = *static_cast<Feed*>(png_get_io_ptr(png));
    const png_uint_32 where = png_get_io_state(png) & PNG_IO_MASK_LOC;
    const bool pixel_data = where == PNG_IO_CHUNK_DATA && is_type(f.type, "IDAT");
    if (pixel_data && f.pixel_bound > 0 && rows_are_out(png, f)) {
        f.past_last_row += n;
        if (f.past_last_row > PNG_PAST_ROWS_ALLOWANCE)
            stop(png, f, PngFault::PixelDataPastEnd);
    }
    take_exactly(png, f, out, n);
    if (where == PNG_IO_CHUNK_HDR && n == 8)
        check_chunk_header(png, f, out);
    else if (where == PNG_IO_CHUNK_DATA && n == 13 && is_type(f.type, "IHDR"))
        note_image_header(f, out);
}

// libpng's own handlers print to stderr; the game says what went wrong itself.
[[noreturn]] void stop_on_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// The two steps that call into libpng, each under its own setjmp and holding
// nothing that needs a destructor, so a jump out of libpng leaves nothing
// behind; what they learn lives in the feed. The first reads up to the pixel
// data and asks for RGBA at 8 bits a channel.
bool read_header(png_structp png, png_infop info, Feed& feed) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &feed, serve);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    // Every optional chunk libpng knows but tRNS, and every one it does not,
    // is skipped unread: nothing is inflated or stored.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_compression_buffer_size(png, PIXEL_READ_SIZE);
    png_read_info(png, info);
    png_set_expand(png); // palette and low bit depths to 8 bits, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == size_t(png_get_image_width(png, info)) * 4;
}

// The rows, and nothing after them: png_read_end would read on to the end chunk.
bool read_rows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

// The feed's answer once libpng is done; a refusal of libpng's own is damage,
// or a side over the limit that its user limits caught.
PngCheck final_answer(const Feed& feed, bool read) {
    PngCheck answer = feed.answer;
    if (!read && answer.fault == PngFault::None)
        answer.fault = answer.width > PNG_MAX_SIDE || answer.height > PNG_MAX_SIDE
                           ? PngFault::Oversized
                           : PngFault::Damaged;
    return answer;
}

} // namespace

PngCheck read_png(const PngSource& source, PngPixels& pixels) {
    pixels = PngPixels{};
    Feed feed{&source, PngCheck{PngFault::None, 0, 0, nullptr, "", 0}, 0, 0, 0, {}, false, 0, 0};
    if (!check_signature(feed))
        return feed.answer;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_on_error, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool read = info && read_header(png, info, feed);
    std::vector<png_bytep> rows;
    if (read) {
        pixels.width = png_get_image_width(png, info);
        pixels.height = png_get_image_height(png, info);
        pixels.rgba.resize(size_t(pixels.width) * pixels.height * 4);
        for (uint32_t y = 0; y < pixels.height; ++y)
            rows.push_back(pixels.rgba.data() + size_t(y) * pixels.width * 4);
        read = read_rows(png, rows.data());
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    const PngCheck answer = final_answer(feed, read);
    if (answer.fault != PngFault::None)
        pixels = PngPixels{};
    return answer;
}

namespace {

struct Bytes {
    const unsigned char* data;
    size_t size;
    size_t at;
};

size_t read_bytes(void* context, unsigned char* out, size_t n) {
    Bytes& b = *static_cast<Bytes*>(context);
    const size_t part = std::min(n, b.size - b.at);
    if (part > 0)
        std::memcpy(out, b.data + b.at, part);
    b.at += part;
    return part;
}

} // namespace

PngCheck read_png_bytes(const unsigned char* data, size_t size, PngPixels& pixels) {
    Bytes bytes{data, size, 0};
    const PngSource source{&bytes, read_bytes};
    return read_png(source, pixels);
}
