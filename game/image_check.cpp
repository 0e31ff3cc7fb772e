#include "game/image_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const size_t BUFFER_SIZE = 64 * 1024;

// The source read forward through one buffer, counting every byte passed, so
// that no check reads past IMAGE_READ_MAX_BYTES.
struct Stream {
    const ImageSource* source;
    std::vector<unsigned char> buffer;
    size_t at, filled;
    int64_t passed;    // bytes taken or skipped since the image's start
    int64_t file_size; // from the image's start to the file's end, as the source says
    bool ended;        // the source ran out
    bool over_limit;
};

bool refill(Stream& s) {
    s.at = 0;
    s.filled = s.ended ? 0 : s.source->read(s.source->context, s.buffer.data(), s.buffer.size());
    s.ended = s.filled == 0;
    return !s.ended;
}

bool within_limit(Stream& s, int64_t more) {
    if (more <= IMAGE_READ_MAX_BYTES - s.passed)
        return true;
    s.over_limit = true;
    return false;
}

// The next byte, or -1 once the file has ended or the limit is reached.
int next_byte(Stream& s) {
    if (!within_limit(s, 1) || (s.at == s.filled && !refill(s)))
        return -1;
    ++s.passed;
    return s.buffer[s.at++];
}

bool take(Stream& s, unsigned char* out, size_t n) {
    if (!within_limit(s, int64_t(n)))
        return false;
    while (n > 0) {
        if (s.at == s.filled && !refill(s))
            return false;
        const size_t part = std::min(n, s.filled - s.at);
        std::memcpy(out, s.buffer.data() + s.at, part);
        s.at += part;
        s.passed += int64_t(part);
        out += part;
        n -= part;
    }
    return true;
}

// Passes over n bytes; true if the source holds them all. Beyond the buffer it
// skips to the last of them and reads it: a plain file lets a seek go past its
// end, and an archive's entry may be shorter than its directory claims.
bool skip(Stream& s, int64_t n) {
    if (n <= 0)
        return true;
    if (!within_limit(s, n))
        return false;
    const int64_t buffered = int64_t(s.filled - s.at);
    if (n <= buffered) {
        s.at += size_t(n);
        s.passed += n;
        return true;
    }
    s.at = s.filled = 0;
    const int64_t rest = n - buffered;
    unsigned char last;
    if ((rest > 1 && !s.source->skip(s.source->context, rest - 1)) ||
        s.source->read(s.source->context, &last, 1) != 1) {
        s.ended = true;
        return false;
    }
    s.passed += n;
    return true;
}

ImageCheck failed(const Stream& s, uint32_t width = 0, uint32_t height = 0) {
    return {s.over_limit ? ImageFault::TooMuchData : ImageFault::CutShort, width, height};
}

ImageCheck fault(ImageFault f, uint32_t width = 0, uint32_t height = 0) {
    return {f, width, height};
}

bool oversized(uint64_t width, uint64_t height) {
    return width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE;
}

// Sides are clamped for the report: a header may claim more than 32 bits hold.
ImageCheck too_large(uint64_t width, uint64_t height) {
    return {ImageFault::Oversized, uint32_t(std::min<uint64_t>(width, UINT32_MAX)),
            uint32_t(std::min<uint64_t>(height, UINT32_MAX))};
}

uint32_t le16(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t le24(const unsigned char* p) {
    return le16(p) | uint32_t(p[2]) << 16;
}
uint32_t le32(const unsigned char* p) {
    return le24(p) | uint32_t(p[3]) << 24;
}
uint32_t be16(const unsigned char* p) {
    return uint32_t(p[0]) << 8 | uint32_t(p[1]);
}
uint32_t be32(const unsigned char* p) {
    return be16(p) << 16 | be16(p + 2);
}

// --- PNG ------------------------------------------------------------------

struct CrcTable {
    uint32_t entry[256];
};

constexpr CrcTable make_crc_table() {
    CrcTable table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table.entry[n] = c;
    }
    return table;
}

constexpr CrcTable CRC_TABLE = make_crc_table();

uint32_t crc_update(uint32_t crc, const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        crc = CRC_TABLE.entry[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

// Reads a chunk's data and its CRC, and compares.
bool crc_matches(Stream& s, const unsigned char* type, uint32_t length, bool& read_all) {
    read_all = false;
    uint32_t crc = crc_update(0xFFFFFFFFu, type, 4);
    unsigned char piece[4096];
    while (length > 0) {
        const size_t part = std::min<size_t>(length, sizeof piece);
        if (!take(s, piece, part))
            return false;
        crc = crc_update(crc, piece, part);
        length -= uint32_t(part);
    }
    unsigned char stored[4];
    if (!take(s, stored, 4))
        return false;
    read_all = true;
    return ~crc == be32(stored);
}

bool is_chunk_type(const unsigned char* t) {
    return std::all_of(
        t, t + 4, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Every chunk whole, up to IEND. libpng only warns about a bad CRC in an
// ancillary chunk (a lower-case first letter) and loads the image, so only the
// critical ones are summed; the others are passed over.
ImageCheck check_png(Stream& s) {
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char head[8 + 8 + 13];
    if (!take(s, head, sizeof head))
        return failed(s);
    if (std::memcmp(head, SIGNATURE, 8) != 0 || be32(head + 8) != 13 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return fault(ImageFault::Damaged);
    const uint32_t width = be32(head + 16);
    const uint32_t height = be32(head + 20);
    if (oversized(width, height))
        return too_large(width, height);
    if (width == 0 || height == 0)
        return fault(ImageFault::Damaged, width, height);
    uint32_t crc = ~crc_update(0xFFFFFFFFu, head + 12, 4 + 13);
    unsigned char stored[4];
    if (!take(s, stored, 4))
        return failed(s, width, height);
    if (crc != be32(stored))
        return fault(ImageFault::Damaged, width, height);
    for (;;) {
        unsigned char chunk[8];
        if (!take(s, chunk, 8))
            return failed(s, width, height);
        const uint32_t length = be32(chunk);
        const unsigned char* type = chunk + 4;
        if (length > 0x7FFFFFFFu || !is_chunk_type(type))
            return fault(ImageFault::Damaged, width, height);
        bool read_all = true;
        if (type[0] & 0x20) {
            if (!skip(s, int64_t(length) + 4))
                return failed(s, width, height);
        } else if (!crc_matches(s, type, length, read_all)) {
            return read_all ? fault(ImageFault::Damaged, width, height) : failed(s, width, height);
        }
        if (std::memcmp(type, "IEND", 4) == 0)
            return fault(ImageFault::None, width, height);
    }
}

// --- JPEG -----------------------------------------------------------------

const int STREAM_END = -1;
const int NOT_A_MARKER = -2;

// 0xFF, any fill bytes, then the marker's code.
int read_marker(Stream& s) {
    int b = next_byte(s);
    if (b < 0)
        return STREAM_END;
    if (b != 0xFF)
        return NOT_A_MARKER;
    do
        b = next_byte(s);
    while (b == 0xFF);
    return b < 0 ? STREAM_END : b;
}

// Past the entropy-coded data of a scan, to the marker that ends it. Inside
// it, 0xFF is followed by a stuffed zero or a restart marker.
int end_of_scan(Stream& s) {
    for (;;) {
        if (s.at == s.filled && !refill(s))
            return STREAM_END;
        const unsigned char* from = s.buffer.data() + s.at;
        const size_t available = s.filled - s.at;
        const void* ff = std::memchr(from, 0xFF, available);
        const size_t plain = ff ? size_t(static_cast<const unsigned char*>(ff) - from) : available;
        if (!within_limit(s, int64_t(plain)))
            return STREAM_END;
        s.at += plain;
        s.passed += int64_t(plain);
        if (!ff)
            continue;
        const int code = read_marker(s);
        if (code == STREAM_END || !(code == 0x00 || (code >= 0xD0 && code <= 0xD7)))
            return code;
    }
}

bool is_frame_marker(int code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool stands_alone(int code) {
    return code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

// The frame header gives the size; the file must reach its end-of-image
// marker, since libjpeg paints whatever a short file lacks grey and calls it
// loaded.
ImageCheck check_jpeg(Stream& s) {
    unsigned char start[2];
    if (!take(s, start, 2))
        return failed(s);
    if (start[0] != 0xFF || start[1] != 0xD8)
        return fault(ImageFault::Damaged);
    uint32_t width = 0, height = 0;
    int code = read_marker(s);
    for (;;) {
        if (code == STREAM_END)
            return failed(s, width, height);
        if (code == NOT_A_MARKER || code == 0x00)
            return fault(ImageFault::Damaged, width, height);
        if (code == 0xD9)
            return fault(width > 0 ? ImageFault::None : ImageFault::Damaged, width, height);
        if (stands_alone(code)) {
            code = read_marker(s);
            continue;
        }
        unsigned char size[2];
        if (!take(s, size, 2))
            return failed(s, width, height);
        int64_t rest = int64_t(be16(size)) - 2;
        if (rest < 0)
            return fault(ImageFault::Damaged, width, height);
        if (is_frame_marker(code)) {
            unsigned char frame[5];
            if (rest < 5)
                return fault(ImageFault::Damaged, width, height);
            if (!take(s, frame, 5))
                return failed(s, width, height);
            height = be16(frame + 1);
            width = be16(frame + 3);
            if (oversized(width, height))
                return too_large(width, height);
            if (width == 0 || height == 0)
                return fault(ImageFault::Damaged, width, height);
            rest -= 5;
        }
        if (!skip(s, rest))
            return failed(s, width, height);
        if (code == 0xDA && width == 0)
            return fault(ImageFault::Damaged, width, height);
        code = code == 0xDA ? end_of_scan(s) : read_marker(s);
    }
}

// --- BMP ------------------------------------------------------------------

// The info-header sizes the add-on reads: OS/2, then the Windows versions.
const uint32_t BMP_INFO_SIZES[] = {12, 40, 52, 56, 108, 124};
const uint32_t BMP_RGB = 0, BMP_RLE8 = 1, BMP_RLE4 = 2, BMP_BITFIELDS = 3;

// The pixel rows must all be there; the add-on reads a short file as black.
// Run-length data has no size to check: the add-on's decoder fails by itself
// when it runs out.
ImageCheck check_bmp(Stream& s) {
    unsigned char head[18];
    if (!take(s, head, sizeof head))
        return failed(s);
    const uint32_t data_offset = le32(head + 10);
    const uint32_t info_size = le32(head + 14);
    if (head[0] != 'B' || head[1] != 'M' ||
        std::find(std::begin(BMP_INFO_SIZES), std::end(BMP_INFO_SIZES), info_size) ==
            std::end(BMP_INFO_SIZES))
        return fault(ImageFault::Damaged);
    unsigned char info[124];
    if (!take(s, info, info_size - 4))
        return failed(s);
    const bool os2 = info_size == 12;
    const int64_t width = os2 ? le16(info) : int32_t(le32(info));
    const int64_t height = os2 ? le16(info + 2) : int32_t(le32(info + 4));
    const uint32_t bits = le16(info + (os2 ? 6 : 10));
    const uint32_t compression = os2 ? BMP_RGB : le32(info + 12);
    const uint32_t colours_used = os2 ? 0 : le32(info + 28);
    const int64_t rows = height < 0 ? -height : height;
    if (oversized(uint64_t(std::max<int64_t>(width, 0)), uint64_t(rows)))
        return too_large(uint64_t(width), uint64_t(rows));
    if (width < 0 || compression > BMP_BITFIELDS ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 &&
         bits != 32))
        return fault(ImageFault::Damaged, uint32_t(width), uint32_t(rows));
    if (compression == BMP_RLE8 || compression == BMP_RLE4)
        return fault(ImageFault::None, uint32_t(width), uint32_t(rows));
    // Where the add-on starts reading pixels: after the colour masks and the
    // palette, or at the header's data offset if that lies further on.
    int64_t at = 14 + int64_t(info_size);
    if (compression == BMP_BITFIELDS && info_size == 40)
        at += 12;
    const int64_t colour_bytes = os2 ? 3 : 4;
    if (compression != BMP_BITFIELDS && bits <= 8) {
        int64_t colours = colours_used;
        if (colours == 0)
            colours =
                os2 ? std::max<int64_t>(int64_t(data_offset) - 26, 0) / 3 : int64_t(1) << bits;
        at += std::min<int64_t>(colours, 256) * colour_bytes;
    } else if (bits > 8) {
        at += int64_t(colours_used) * colour_bytes;
    }
    const int64_t start = std::max<int64_t>(at, data_offset);
    const int64_t stride = (width * bits + 31) / 32 * 4;
    if (stride * rows > 0 && !skip(s, start + stride * rows - s.passed))
        return failed(s, uint32_t(width), uint32_t(rows));
    return fault(ImageFault::None, uint32_t(width), uint32_t(rows));
}

// --- PCX ------------------------------------------------------------------

const int PCX_PALETTE_MARK = 12;
const int PCX_PALETTE_BYTES = 768;

// The add-on reads PCX run-length data without looking for the file's end,
// and an 8-bit image without its closing palette takes colours from whatever
// memory held: every row must decode in full, and the palette must follow.
ImageCheck check_pcx(Stream& s) {
    unsigned char head[128];
    if (!take(s, head, sizeof head))
        return failed(s);
    const int64_t width = int64_t(int16_t(le16(head + 8))) - int16_t(le16(head + 4)) + 1;
    const int64_t height = int64_t(int16_t(le16(head + 10))) - int16_t(le16(head + 6)) + 1;
    if (width <= 0 || height <= 0)
        return fault(ImageFault::Damaged);
    if (oversized(uint64_t(width), uint64_t(height)))
        return too_large(uint64_t(width), uint64_t(height));
    const int planes = head[65];
    const int64_t line_bytes = int16_t(le16(head + 66));
    if (head[3] != 8 || (planes != 1 && planes != 3) || line_bytes != width)
        return fault(ImageFault::Damaged, uint32_t(width), uint32_t(height));
    const int64_t row_bytes = line_bytes * planes;
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < row_bytes;) {
            const int b = next_byte(s);
            if (b < 0)
                return failed(s, uint32_t(width), uint32_t(height));
            int count = 1;
            if ((b & 0xC0) == 0xC0) {
                count = b & 0x3F;
                if (next_byte(s) < 0)
                    return failed(s, uint32_t(width), uint32_t(height));
            }
            x += count;
        }
    }
    if (planes == 1) {
        int b;
        while ((b = next_byte(s)) != PCX_PALETTE_MARK) {
            if (b < 0)
                return failed(s, uint32_t(width), uint32_t(height));
        }
        if (!skip(s, PCX_PALETTE_BYTES))
            return failed(s, uint32_t(width), uint32_t(height));
    }
    return fault(ImageFault::None, uint32_t(width), uint32_t(height));
}

// --- TGA ------------------------------------------------------------------

int tga_pixel_bytes(int type, int bits) {
    if (type == 1 || type == 3)
        return bits == 8 ? 1 : 0;
    if (type == 2)
        return bits == 15 || bits == 16 ? 2 : bits == 24 ? 3 : bits == 32 ? 4 : 0;
    return 0;
}

int tga_palette_entry_bytes(int bits) {
    return bits == 16 ? 2 : bits == 24 ? 3 : bits == 32 ? 4 : 0;
}

// Run-length data as the add-on reads it: packets never cross a row's end.
bool tga_rows_whole(Stream& s, int64_t width, int64_t height, int pixel_bytes, bool& damaged) {
    damaged = false;
    for (int64_t y = 0; y < height; ++y) {
        int64_t filled = 0;
        do {
            const int b = next_byte(s);
            if (b < 0)
                return false;
            const int64_t count = (b & 0x7F) + 1;
            filled += count;
            if (filled > width) {
                damaged = true;
                return false;
            }
            if (!skip(s, (b & 0x80) ? pixel_bytes : count * pixel_bytes))
                return false;
        } while (filled < width);
    }
    return true;
}

// The add-on reads a short TGA as black: every pixel must be there.
ImageCheck check_tga(Stream& s) {
    unsigned char head[18];
    if (!take(s, head, sizeof head))
        return failed(s);
    const uint32_t width = le16(head + 12);
    const uint32_t height = le16(head + 14);
    if (oversized(width, height))
        return too_large(width, height);
    const int palette_type = head[1];
    const int pixel_bytes = tga_pixel_bytes(head[2] & 7, head[16]);
    if (palette_type > 1 || pixel_bytes == 0)
        return fault(ImageFault::Damaged, width, height);
    const int64_t palette_bytes =
        palette_type == 1 ? int64_t(le16(head + 5)) * tga_palette_entry_bytes(head[7]) : 0;
    if (!skip(s, head[0] + palette_bytes))
        return failed(s, width, height);
    if (width == 0 || height == 0)
        return fault(ImageFault::None, width, height);
    if (!(head[2] & 8)) {
        if (!skip(s, int64_t(width) * height * pixel_bytes))
            return failed(s, width, height);
        return fault(ImageFault::None, width, height);
    }
    bool damaged;
    if (!tga_rows_whole(s, width, height, pixel_bytes, damaged))
        return damaged ? fault(ImageFault::Damaged, width, height) : failed(s, width, height);
    return fault(ImageFault::None, width, height);
}

// --- DDS ------------------------------------------------------------------

// The block-compressed kinds of DDS and the bytes of a 4 x 4 block.
struct DdsKind {
    char fourcc[5];
    int block_bytes;
};

// clang-format off
const DdsKind DDS_KINDS[] = {
    // fourcc  bytes a block
    {"DXT1",   8},
    {"DXT2",   16},
    {"DXT3",   16},
    {"DXT4",   16},
    {"DXT5",   16},
};
// clang-format on

// The first, largest level of the texture must be whole; a kind not listed is
// left to the decoder, which refuses what it does not know.
ImageCheck check_dds(Stream& s) {
    unsigned char head[128];
    if (!take(s, head, sizeof head))
        return failed(s);
    if (std::memcmp(head, "DDS ", 4) != 0 || le32(head + 4) != 124)
        return fault(ImageFault::Damaged);
    const uint32_t height = le32(head + 12);
    const uint32_t width = le32(head + 16);
    if (oversized(width, height))
        return too_large(width, height);
    if (width == 0 || height == 0)
        return fault(ImageFault::Damaged, width, height);
    for (const DdsKind& kind : DDS_KINDS) {
        if (std::memcmp(head + 84, kind.fourcc, 4) != 0)
            continue;
        const int64_t blocks = int64_t((width + 3) / 4) * ((height + 3) / 4);
        if (!skip(s, blocks * kind.block_bytes))
            return failed(s, width, height);
        break;
    }
    return fault(ImageFault::None, width, height);
}

// --- WebP -----------------------------------------------------------------

// The size from the first image chunk (a VP8X header, or a lossy or lossless
// bitstream), and the whole RIFF container present. The add-on reads the
// whole file into memory at once, so the file as a whole must be of a size an
// image the game reads can have.
ImageCheck check_webp(Stream& s) {
    unsigned char head[30];
    if (!take(s, head, sizeof head))
        return failed(s);
    const unsigned char* data = head + 20;
    uint32_t width, height;
    if (std::memcmp(head + 12, "VP8X", 4) == 0) {
        width = le24(data + 4) + 1;
        height = le24(data + 7) + 1;
    } else if (std::memcmp(head + 12, "VP8 ", 4) == 0 && data[3] == 0x9D && data[4] == 0x01 &&
               data[5] == 0x2A) {
        width = le16(data + 6) & 0x3FFF;
        height = le16(data + 8) & 0x3FFF;
    } else if (std::memcmp(head + 12, "VP8L", 4) == 0 && data[0] == 0x2F) {
        const uint32_t bits = le32(data + 1);
        width = (bits & 0x3FFF) + 1;
        height = ((bits >> 14) & 0x3FFF) + 1;
    } else {
        return fault(ImageFault::Damaged);
    }
    if (oversized(width, height))
        return too_large(width, height);
    if (s.file_size < 0 || s.file_size > IMAGE_READ_MAX_BYTES)
        return fault(ImageFault::TooMuchData, width, height);
    if (!skip(s, 8 + int64_t(le32(head + 4)) - s.passed))
        return failed(s, width, height);
    return fault(ImageFault::None, width, height);
}

// The types al_identify_bitmap_f gives and the check of each.
struct TypeCheck {
    const char* type;
    ImageCheck (*check)(Stream&);
};

// clang-format off
const TypeCheck TYPE_CHECKS[] = {
    // type    check
    {".png",   check_png},
    {".jpg",   check_jpeg},
    {".bmp",   check_bmp},
    {".pcx",   check_pcx},
    {".tga",   check_tga},
    {".dds",   check_dds},
    {".webp",  check_webp},
};
// clang-format on

} // namespace

ImageCheck check_image(const ImageSource& source, const char* type) {
    Stream s{};
    s.source = &source;
    s.buffer.resize(BUFFER_SIZE);
    s.file_size = source.size;
    for (const TypeCheck& t : TYPE_CHECKS) {
        if (std::strcmp(type, t.type) == 0)
            return t.check(s);
    }
    return fault(ImageFault::UnknownType);
}

namespace {

struct Bytes {
    const unsigned char* data;
    size_t size;
    size_t at; // may run past size, as a seek past a file's end does
};

size_t read_bytes(void* context, unsigned char* out, size_t n) {
    Bytes& b = *static_cast<Bytes*>(context);
    if (b.at >= b.size)
        return 0;
    const size_t part = std::min(n, b.size - b.at);
    std::memcpy(out, b.data + b.at, part);
    b.at += part;
    return part;
}

bool skip_bytes(void* context, int64_t n) {
    Bytes& b = *static_cast<Bytes*>(context);
    if (n < 0 || uint64_t(n) > SIZE_MAX - b.at)
        return false;
    b.at += size_t(n);
    return true;
}

} // namespace

ImageCheck check_image_bytes(const unsigned char* data, size_t size, const char* type) {
    Bytes bytes{data, size, 0};
    const ImageSource source{&bytes, read_bytes, skip_bytes, int64_t(size)};
    return check_image(source, type);
}
