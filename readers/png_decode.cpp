#include "readers/png_decode.h"

#include "readers/image_check.h"

#include <png.h>

#include <cstring>

namespace {

struct Reader {
    const unsigned char* data;
    size_t size;
    size_t at;
};

void read_from_memory(png_structp png, png_bytep out, size_t n) {
    Reader& r = *static_cast<Reader*>(png_get_io_ptr(png));
    if (n > r.size - r.at)
        png_error(png, "the image ends early");
    std::memcpy(out, r.data + r.at, n);
    r.at += n;
}

// libpng's own handlers print to stderr; the game says what went wrong itself.
[[noreturn]] void stop_on_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// The two steps that call into libpng, each under its own setjmp and holding
// nothing that needs a destructor, so a jump out of libpng leaves nothing
// behind. The first reads the header and asks for RGBA at 8 bits a channel.
bool read_header(png_structp png, png_infop info, Reader& reader, uint32_t& w, uint32_t& h) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &reader, read_from_memory);
    png_set_user_limits(png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    png_set_chunk_cache_max(png, 1);
    png_set_chunk_malloc_max(png, 1024 * 1024);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_read_info(png, info);
    png_set_expand(png); // palette and low bit depths to 8 bits, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    return png_get_rowbytes(png, info) == size_t(w) * 4;
}

bool read_rows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

} // namespace

bool decode_png(const unsigned char* data, size_t size, PngPixels& out) {
    out = PngPixels{};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_on_error, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    Reader reader{data, size, 0};
    uint32_t w = 0, h = 0;
    bool ok =
        info && read_header(png, info, reader, w, h) && w <= PNG_MAX_SIDE && h <= PNG_MAX_SIDE;
    std::vector<png_bytep> rows;
    if (ok) {
        out.rgba.resize(size_t(w) * h * 4);
        for (uint32_t y = 0; y < h; ++y)
            rows.push_back(out.rgba.data() + size_t(y) * w * 4);
        ok = read_rows(png, rows.data());
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        out = PngPixels{};
        return false;
    }
    out.width = w;
    out.height = h;
    return true;
}
