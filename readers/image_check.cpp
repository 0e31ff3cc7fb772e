#include "readers/image_check.h"

#include "readers/file_kind.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using namespace std::literals;

const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const size_t PIECE = 64 * 1024;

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

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The file read forward, every byte counted against PNG_MAX_BYTES.
struct Walk {
    const PngSource* source;
    int64_t passed;
};

// Exactly n bytes into out; false when the file ends first. The caller has
// made sure n is within the limit.
bool take(Walk& w, unsigned char* out, size_t n) {
    while (n > 0) {
        const size_t got = w.source->read(w.source->context, out, n);
        if (got == 0)
            return false;
        out += got;
        n -= got;
        w.passed += int64_t(got);
    }
    return true;
}

// Up to n bytes, as many as the file has.
size_t take_some(Walk& w, unsigned char* out, size_t n) {
    size_t total = 0;
    while (total < n) {
        const size_t got = w.source->read(w.source->context, out + total, n - total);
        if (got == 0)
            break;
        total += got;
    }
    w.passed += int64_t(total);
    return total;
}

// A chunk's data and CRC, read in pieces. The kept chunk is appended to
// image as it arrives; the others go through a buffer of the walk's own.
// Returns false when the file ends first; crc_ok tells whether the data sums.
bool read_chunk(Walk& w, const unsigned char* head, uint32_t length,
                std::vector<unsigned char>* image, bool& crc_ok) {
    unsigned char scratch[4096];
    uint32_t crc = crc_update(0xFFFFFFFFu, head + 4, 4);
    if (image)
        image->insert(image->end(), head, head + 8);
    for (uint32_t left = length; left > 0;) {
        const size_t part = std::min<size_t>(left, image ? PIECE : sizeof scratch);
        unsigned char* out = scratch;
        if (image) {
            image->resize(image->size() + part);
            out = image->data() + image->size() - part;
        }
        if (!take(w, out, part))
            return false;
        crc = crc_update(crc, out, part);
        left -= uint32_t(part);
    }
    unsigned char stored[4];
    if (!take(w, stored, 4))
        return false;
    if (image)
        image->insert(image->end(), stored, stored + 4);
    crc_ok = ~crc == be32(stored);
    return true;
}

bool is_chunk_type(const unsigned char* t) {
    return std::all_of(
        t, t + 4, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool is_type(const unsigned char* t, const char* name) {
    return std::memcmp(t, name, 4) == 0;
}

// The bit depths each colour type allows.
bool valid_depth(unsigned colour_type, unsigned depth) {
    switch (colour_type) {
    case 0: // grey
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: // palette
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: // RGB
    case 4: // grey and alpha
    case 6: // RGB and alpha
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

PngCheck answer(PngFault fault, uint32_t width = 0, uint32_t height = 0) {
    return {fault, width, height, nullptr, ""};
}

PngCheck check_signature(Walk& w, std::vector<unsigned char>* image) {
    unsigned char head[32];
    const size_t n = take_some(w, head, 8);
    if (n == 0)
        return answer(PngFault::Empty);
    if (n == 8 && std::memcmp(head, SIGNATURE, 8) == 0) {
        if (image)
            image->assign(SIGNATURE, SIGNATURE + 8);
        return answer(PngFault::None);
    }
    if (n < 8 && std::memcmp(head, SIGNATURE, n) == 0)
        return answer(PngFault::CutShort);
    // A PNG copied as text has its line ends changed: its own, damaged.
    if (n >= 4 && head[0] == 0x89 && std::memcmp(head + 1, "PNG", 3) == 0)
        return answer(PngFault::Damaged);
    const size_t more = n == 8 ? take_some(w, head + 8, sizeof head - 8) : 0;
    PngCheck check = answer(PngFault::NotPng);
    check.kind = file_kind(head, n + more);
    return check;
}

// IHDR, first after the signature: the size, checked before anything else.
PngCheck check_header(Walk& w, std::vector<unsigned char>* image) {
    unsigned char head[8 + 13 + 4];
    if (!take(w, head, sizeof head))
        return answer(PngFault::CutShort);
    if (be32(head) != 13 || !is_type(head + 4, "IHDR"))
        return answer(PngFault::Damaged);
    const unsigned char* field = head + 8;
    const uint32_t width = be32(field);
    const uint32_t height = be32(field + 4);
    if (width > PNG_MAX_SIDE || height > PNG_MAX_SIDE)
        return answer(PngFault::Oversized, width, height);
    // Compression, filter method and interlacing: 0, 0 and 0 or 1 are all there are.
    if (width == 0 || height == 0 || !valid_depth(field[9], field[8]) || field[10] != 0 ||
        field[11] != 0 || field[12] > 1 ||
        ~crc_update(0xFFFFFFFFu, head + 4, 4 + 13) != be32(head + 21))
        return answer(PngFault::Damaged, width, height);
    if (image)
        image->insert(image->end(), head, head + sizeof head);
    return answer(PngFault::None, width, height);
}

} // namespace

PngCheck check_png(const PngSource& source, std::vector<unsigned char>* image) {
    Walk w{&source, 0};
    PngCheck check = check_signature(w, image);
    if (check.fault != PngFault::None)
        return check;
    check = check_header(w, image);
    if (check.fault != PngFault::None)
        return check;
    const uint32_t width = check.width, height = check.height;
    uint32_t chunks = 1, optional = 0;
    bool pixels = false;
    for (;;) {
        unsigned char head[8];
        if (w.passed + 8 > PNG_MAX_BYTES)
            return answer(PngFault::TooManyBytes, width, height);
        if (!take(w, head, 8))
            return answer(PngFault::CutShort, width, height);
        const uint32_t length = be32(head);
        const unsigned char* type = head + 4;
        const bool critical = !(type[0] & 0x20);
        if (++chunks > PNG_MAX_CHUNKS)
            return answer(PngFault::TooManyChunks, width, height);
        // libpng refuses every critical chunk it does not know.
        if (length > 0x7FFFFFFFu || !is_chunk_type(type) ||
            (critical && !is_type(type, "PLTE") && !is_type(type, "IDAT") &&
             !is_type(type, "IEND")))
            return answer(PngFault::Damaged, width, height);
        if (!critical && ++optional > PNG_MAX_OPTIONAL_CHUNKS)
            return answer(PngFault::TooManyOptional, width, height);
        if (!critical && length > PNG_MAX_OPTIONAL_CHUNK_BYTES) {
            check = answer(PngFault::OptionalTooLarge, width, height);
            std::memcpy(check.chunk, type, 4);
            return check;
        }
        if (int64_t(length) + 4 > PNG_MAX_BYTES - w.passed)
            return answer(PngFault::TooManyBytes, width, height);
        // Transparency is the one optional chunk that changes what is drawn.
        const bool keep = critical || is_type(type, "tRNS");
        const size_t kept_before = image ? image->size() : 0;
        bool crc_ok = false;
        if (!read_chunk(w, head, length, keep ? image : nullptr, crc_ok))
            return answer(PngFault::CutShort, width, height);
        // A damaged optional chunk is dropped, as libpng drops it.
        if (critical && !crc_ok)
            return answer(PngFault::Damaged, width, height);
        if (!critical && !crc_ok && image)
            image->resize(kept_before);
        pixels = pixels || is_type(type, "IDAT");
        if (is_type(type, "IEND"))
            return answer(pixels ? PngFault::None : PngFault::Damaged, width, height);
    }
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

PngCheck check_png_bytes(const unsigned char* data, size_t size,
                         std::vector<unsigned char>* image) {
    Bytes bytes{data, size, 0};
    const PngSource source{&bytes, read_bytes};
    return check_png(source, image);
}
