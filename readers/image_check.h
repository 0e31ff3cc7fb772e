// The sprite sheet's bytes walked chunk by chunk before any decoder sees them.
//
// The sheet is a PNG and nothing else. check_png reads the file forward from
// its first byte through a PngSource: a file of another kind is named by its
// signature and turned away; a side over PNG_MAX_SIDE, more chunks than
// PNG_MAX_CHUNKS (or optional ones than PNG_MAX_OPTIONAL_CHUNKS), an optional
// chunk over PNG_MAX_OPTIONAL_CHUNK_BYTES, or a file that goes on past
// PNG_MAX_BYTES before its end chunk, each stops the walk there. The critical
// chunks must sum to their CRCs. What the walk keeps for the decoder is the
// image alone: the signature and the chunks that draw it (IHDR, PLTE, tRNS,
// IDAT, IEND); text, colour profiles and every other optional chunk are read
// past and dropped, so no decoder ever inflates or stores them.
//
// Nothing is allocated from a size the file declares: the kept bytes grow as
// they are read, and never past PNG_MAX_BYTES. There is no Allegro call here;
// the atlas makes the source over its open file (game/atlas.h), the tests and
// the fuzzer over bytes in memory (check_png_bytes).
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

enum class PngFault {
    None,             // a whole PNG; width and height are its size
    Empty,            // no bytes at all
    NotPng,           // another kind of file; kind names it when its signature does
    Oversized,        // a side over PNG_MAX_SIDE; width and height say how large
    CutShort,         // the file ends before the image does
    Damaged,          // a header or a chunk the decoder would refuse or misread
    TooManyBytes,     // no end chunk within PNG_MAX_BYTES
    TooManyChunks,    // more than PNG_MAX_CHUNKS chunks
    TooManyOptional,  // more than PNG_MAX_OPTIONAL_CHUNKS optional chunks
    OptionalTooLarge, // an optional chunk over PNG_MAX_OPTIONAL_CHUNK_BYTES; chunk names it
};

struct PngCheck {
    PngFault fault;
    uint32_t width, height; // from IHDR; 0 if it was not read
    const char* kind;       // for NotPng: "a JPEG image"..., or nullptr when unknown
    char chunk[5];          // for OptionalTooLarge: the chunk's type
};

// Where the bytes come from, read forward from the file's first byte.
struct PngSource {
    void* context; // handed to read
    // Reads up to n bytes into out; how many it read, 0 at the end or on an error.
    size_t (*read)(void* context, unsigned char* out, size_t n);
};

// Walks the file. When the answer is None and image is given, it holds the
// cleaned PNG (signature, IHDR, PLTE, tRNS, IDAT, IEND) to decode.
PngCheck check_png(const PngSource& source, std::vector<unsigned char>* image);

// The same over size bytes at data.
PngCheck check_png_bytes(const unsigned char* data, size_t size,
                         std::vector<unsigned char>* image = nullptr);
