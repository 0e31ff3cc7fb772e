// The sprite sheet read from a PNG file by libpng, within the game's caps.
//
// The sheet is a PNG and nothing else. read_png pulls the file forward from
// its first byte through a PngSource, only as far as libpng's sequential
// reader asks, and libpng judges the format: the chunks, their CRCs, the
// image stream. Ours are the signature, so that a file of another kind is
// named (readers/file_kind.h), and the caps, checked in the read callback as
// each chunk's header passes, before its data is read: a side over
// PNG_MAX_SIDE, more than PNG_MAX_CHUNKS chunks or PNG_MAX_OPTIONAL_CHUNKS
// optional ones, an optional chunk over PNG_MAX_OPTIONAL_CHUNK_BYTES, more
// than PNG_MAX_BYTES in all, and pixel (IDAT) chunks whose lengths add up to
// far more than the image's size can need. Every optional chunk but tRNS is
// skipped unread, so text and colour profiles are never inflated. Reading
// stops at the image's last row: nothing after it is asked for, and a pixel
// stream that goes on past that row by more than PNG_PAST_ROWS_ALLOWANCE
// bytes is refused, not inflated.
//
// The pixels are 8-bit RGBA rows, colours as the file holds them (no gamma
// or colour-profile correction), alpha not multiplied in: the game blends
// non-premultiplied. Nothing is allocated from a size the file declares
// before the caps have passed it, and nothing is kept between calls; the
// pixels belong to the caller's PngPixels. There is no Allegro call here:
// the atlas makes the source over its open file (game/atlas.h), the tests and
// the fuzzer over bytes in memory (read_png_bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The sprites are the 16 x 16 cells of the sheet's top-left 128 x 128 pixels;
// a sheet eight times as wide and high leaves room for any art around them.
constexpr uint32_t PNG_MAX_SIDE = 1024;
// A 1024 x 1024 sheet at 16 bits a channel with alpha, stored without any
// compression, is 8.4 MB of rows; four times that leaves room for the text
// and the colour profile a painting program adds.
constexpr int64_t PNG_MAX_BYTES = 32 * 1024 * 1024;
// Encoders cut the pixel data in pieces of 8 KB (libpng's default) or more:
// the largest sheet takes about 1,030 of them, and one a row at most 1,024.
constexpr uint32_t PNG_MAX_CHUNKS = 16384;
// A painting program writes a dozen optional chunks (text, time, resolution,
// colour profile, metadata), and the largest colour profiles in common use
// are under 1 MB compressed.
constexpr uint32_t PNG_MAX_OPTIONAL_CHUNKS = 512;
constexpr uint32_t PNG_MAX_OPTIONAL_CHUNK_BYTES = 4 * 1024 * 1024;
// After the last row the stream has only its end to give: the last block's
// end code and the checksum, which some encoders put in a chunk of their own.
constexpr uint32_t PNG_PAST_ROWS_ALLOWANCE = 64;

enum class PngFault {
    None,              // the image read whole; width and height are its size
    Empty,             // no bytes at all
    NotPng,            // another kind of file; kind names it when its signature does
    Oversized,         // a side over PNG_MAX_SIDE; width and height say how large
    CutShort,          // the file ends before the image does
    Damaged,           // libpng refuses the image: a chunk, a CRC, the pixel stream
    TooManyBytes,      // more than PNG_MAX_BYTES before the image's last row
    TooManyChunks,     // more than PNG_MAX_CHUNKS chunks
    TooManyOptional,   // more than PNG_MAX_OPTIONAL_CHUNKS optional chunks
    OptionalTooLarge,  // an optional chunk over PNG_MAX_OPTIONAL_CHUNK_BYTES; chunk names it
    PixelDataTooLarge, // the pixel chunks add up to far more than the image can need;
                       // pixel_bytes says how much
    PixelDataPastEnd,  // the pixel stream goes on past the image's last row
};

struct PngCheck {
    PngFault fault;
    uint32_t width, height; // from IHDR; 0 if it was not read
    const char* kind;       // for NotPng: "a JPEG image"..., or nullptr when unknown
    char chunk[5];          // for OptionalTooLarge: the chunk's type
    uint64_t pixel_bytes;   // the pixel chunks' lengths summed, as far as they were read
};

// Where the bytes come from, read forward from the file's first byte.
struct PngSource {
    void* context; // handed to read
    // Reads up to n bytes into out; how many it read, 0 at the end or on an error.
    size_t (*read)(void* context, unsigned char* out, size_t n);
};

struct PngPixels {
    uint32_t width, height;
    std::vector<unsigned char> rgba; // width * 4 bytes a row, top row first
};

// Reads the image. On None, pixels holds it; on any other answer pixels is
// empty and the answer says why.
PngCheck read_png(const PngSource& source, PngPixels& pixels);

// The same over size bytes at data.
PngCheck read_png_bytes(const unsigned char* data, size_t size, PngPixels& pixels);
