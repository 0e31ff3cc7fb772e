// libFuzzer target over the sprite sheet's reader. Beyond not crashing and not
// reading past the bytes given, it checks what the atlas counts on: a side
// over PNG_MAX_SIDE never passes, and one the answer names as too large is
// one; an image read whole comes with every one of its pixels, and any other
// answer with none; no more than PNG_MAX_BYTES are ever asked of the source;
// and the answer and the pixels do not depend on how the bytes arrive: all at
// once, or a few at a time, as a slow file or an archive's entry may hand
// them over.
#include "readers/png_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
           std::strcmp(a.chunk, b.chunk) == 0 && a.pixel_bytes == b.pixel_bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t piece = size == 0 ? 1 : 1 + data[size - 1] % 13;
    PngPixels pixels;
    const PngCheck whole = read_png_bytes(data, size, pixels);
    if (whole.fault == PngFault::None) {
        check(whole.width <= PNG_MAX_SIDE && whole.height <= PNG_MAX_SIDE);
        check(pixels.width == whole.width && pixels.height == whole.height);
        check(pixels.rgba.size() == size_t(pixels.width) * pixels.height * 4);
    } else {
        check(pixels.rgba.empty());
    }
    if (whole.fault == PngFault::Oversized)
        check(whole.width > PNG_MAX_SIDE || whole.height > PNG_MAX_SIDE);

    Trickle trickle{data, size, 0, piece};
    PngPixels slow_pixels;
    check(same(whole, read_png(PngSource{&trickle, trickle_read}, slow_pixels)));
    check(trickle.at <= size_t(PNG_MAX_BYTES));
    check(slow_pixels.rgba == pixels.rgba);
    return 0;
}
