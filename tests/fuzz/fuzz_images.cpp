// libFuzzer target over the sprite sheet's walk and its decoder. Beyond not
// crashing and not reading past the bytes given, it checks what the atlas
// counts on: a side over PNG_MAX_SIDE never passes the walk, and one the
// answer names as too large is one; what passes decodes to the size the walk
// read, or is refused by the decoder without a trace; and the answer and the
// bytes kept for the decoder do not depend on how the bytes arrive: all at
// once, or a few at a time, as a slow file or an archive's entry may hand
// them over.
#include "readers/image_check.h"
#include "readers/png_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// The bytes handed over at most piece at a time.
struct Trickle {
    const uint8_t* data;
    size_t size;
    size_t at;
    size_t piece;
};

size_t trickle_read(void* context, unsigned char* out, size_t n) {
    Trickle& t = *static_cast<Trickle*>(context);
    const size_t part = std::min({n, t.piece, t.size - t.at});
    if (part > 0)
        std::memcpy(out, t.data + t.at, part);
    t.at += part;
    return part;
}

bool same(const PngCheck& a, const PngCheck& b) {
    return a.fault == b.fault && a.width == b.width && a.height == b.height && a.kind == b.kind &&
           std::strcmp(a.chunk, b.chunk) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t piece = size == 0 ? 1 : 1 + data[size - 1] % 13;
    std::vector<unsigned char> image;
    const PngCheck whole = check_png_bytes(data, size, &image);
    if (whole.fault == PngFault::None)
        check(whole.width <= PNG_MAX_SIDE && whole.height <= PNG_MAX_SIDE);
    if (whole.fault == PngFault::Oversized)
        check(whole.width > PNG_MAX_SIDE || whole.height > PNG_MAX_SIDE);
    check(image.size() <= size_t(PNG_MAX_BYTES));

    Trickle trickle{data, size, 0, piece};
    const PngSource slow{&trickle, trickle_read};
    std::vector<unsigned char> slow_image;
    check(same(whole, check_png(slow, &slow_image)));
    if (whole.fault != PngFault::None)
        return 0;
    check(slow_image == image);

    PngPixels pixels;
    if (decode_png(image.data(), image.size(), pixels)) {
        check(pixels.width == whole.width && pixels.height == whole.height);
        check(pixels.rgba.size() == size_t(pixels.width) * pixels.height * 4);
    } else {
        check(pixels.rgba.empty());
    }
    return 0;
}
