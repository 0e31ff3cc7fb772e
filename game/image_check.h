// An image file measured against its own header before any decoder sees it.
//
// The image add-on trusts what a file says of itself: a header that claims
// 16384 x 16384 costs a gigabyte before the first pixel is read, and most of
// its decoders fill whatever a short file lacks with black or grey and call
// the image loaded. check_image reads the header of each format the add-on
// identifies (".bmp", ".pcx", ".tga", ".dds", ".png", ".jpg", ".webp"), turns
// away a side over IMAGE_MAX_SIDE at once, and then makes sure the file holds
// the data the header promises, reading no more than IMAGE_READ_MAX_BYTES.
// It allocates one fixed read buffer, never a size taken from the file, and
// makes no Allegro call: the bytes come through an ImageSource, which the
// atlas makes over its open file (game/atlas.h) and the tests and the fuzzer
// over bytes in memory (check_image_bytes).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t IMAGE_MAX_SIDE = 4096;
// The rows of a 4096 x 4096 PNG at 16 bits a channel, filter bytes included,
// stored without compression, and 16 MB more for its chunks: no image the
// game reads is larger in any of the formats.
constexpr int64_t IMAGE_READ_MAX_BYTES =
    int64_t(IMAGE_MAX_SIDE) * (int64_t(IMAGE_MAX_SIDE) * 8 + 1) + 16 * 1024 * 1024;

enum class ImageFault {
    None,        // the file holds what its header promises
    Oversized,   // a side over IMAGE_MAX_SIDE; width and height say how large
    CutShort,    // the file ends before the data its header promises
    Damaged,     // a header or a structure the decoder would refuse or misread
    TooMuchData, // the data goes on past IMAGE_READ_MAX_BYTES
    UnknownType, // a type this check does not know
};

struct ImageCheck {
    ImageFault fault;
    uint32_t width, height; // as the header gives them; 0 if it was not read
};

// Where an image's bytes come from, read forward from its first byte.
struct ImageSource {
    void* context; // handed to read and skip
    // Reads up to n bytes into out; how many it read, 0 at the end or on an error.
    size_t (*read)(void* context, unsigned char* out, size_t n);
    // Moves n bytes on without reading them; false if it cannot. It may move
    // past the end, where the next read then gives 0.
    bool (*skip)(void* context, int64_t n);
    int64_t size; // bytes from the image's first byte to the file's end; -1 if unknown
};

// Checks the image of the given type (the extension al_identify_bitmap_f
// gives) whose bytes source gives. The source is anywhere on return.
ImageCheck check_image(const ImageSource& source, const char* type);

// The same over size bytes at data.
ImageCheck check_image_bytes(const unsigned char* data, size_t size, const char* type);
