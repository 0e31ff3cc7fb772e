// libFuzzer target over the image checks, each input checked as every type the
// image add-on identifies. Beyond not crashing and not reading past the bytes
// given, it checks what the atlas counts on: a side over IMAGE_MAX_SIDE is
// never let through, a side the answer names as too large is one, and the
// answer does not depend on how the bytes arrive: all at once, or a few at a
// time, as a slow file or an archive's entry may hand them over.
#include "game/image_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

const char* const TYPES[] = {".png", ".jpg", ".bmp", ".pcx", ".tga", ".dds", ".webp"};

// The bytes handed over at most piece at a time.
struct Trickle {
    const uint8_t* data;
    size_t size;
    size_t at;
    size_t piece;
};

size_t trickle_read(void* context, unsigned char* out, size_t n) {
    Trickle& t = *static_cast<Trickle*>(context);
    if (t.at >= t.size)
        return 0;
    const size_t part = std::min({n, t.piece, t.size - t.at});
    std::memcpy(out, t.data + t.at, part);
    t.at += part;
    return part;
}

bool trickle_skip(void* context, int64_t n) {
    Trickle& t = *static_cast<Trickle*>(context);
    if (n < 0 || uint64_t(n) > SIZE_MAX - t.at)
        return false;
    t.at += size_t(n);
    return true;
}

bool same(const ImageCheck& a, const ImageCheck& b) {
    return a.fault == b.fault && a.width == b.width && a.height == b.height;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t piece = size == 0 ? 1 : 1 + data[size - 1] % 13;
    for (const char* type : TYPES) {
        const ImageCheck whole = check_image_bytes(data, size, type);
        check(whole.fault != ImageFault::UnknownType);
        if (whole.fault == ImageFault::None)
            check(whole.width <= IMAGE_MAX_SIDE && whole.height <= IMAGE_MAX_SIDE);
        if (whole.fault == ImageFault::Oversized)
            check(whole.width > IMAGE_MAX_SIDE || whole.height > IMAGE_MAX_SIDE);

        Trickle trickle{data, size, 0, piece};
        const ImageSource slow{&trickle, trickle_read, trickle_skip, int64_t(size)};
        check(same(whole, check_image(slow, type)));
    }
    return 0;
}
