/*
 * Names a file from its first bytes by walking a fixed table of signatures in order and returning
 * the phrase of the first entry that matches. Each entry pairs the bytes expected at one offset
 * with an optional second run at another, for formats whose first bytes alone are shared with
 * others. Every comparison goes through one bounds-checked helper, so a short head simply matches
 * fewer entries. Nothing is allocated; the phrase returned points into the table itself.
 */
#include "readers/file_kind.h"

#include <cstring>
#include <string_view>

namespace {

using namespace std::literals;

// The bytes at one place, and at a second one where the first alone says too
// little (a RIFF file is a WebP image only with "WEBP" at 8).
struct KindSignature {
    // The phrase handed back to the caller, article included, ready to go into a message.
    const char* kind;
    // Offset into the head where bytes must appear; most entries test offset 0, the box-based
    // formats offset 4.
    size_t at;
    std::string_view bytes;
    // Entries needing no second test keep 0 here with an empty run, which has_at matches for any
    // n, since 0 + 0 <= n.
    size_t also_at;
    std::string_view also;
};

// clang-format off
const KindSignature KIND_SIGNATURES[] = {
    // kind                               at  bytes                                also at  also
    {"a PNG image",                       0,  "\x89PNG"sv,                         0,       ""sv},
    {"a JPEG image",                      0,  "\xFF\xD8\xFF"sv,                    0,       ""sv},
    {"a GIF image",                       0,  "GIF8"sv,                            0,       ""sv},
    {"a WebP image",                      0,  "RIFF"sv,                            8,       "WEBP"sv},
    {"a BMP image",                       0,  "BM"sv,                              6,       "\0\0\0\0"sv},
    {"a DDS texture",                     0,  "DDS "sv,                            0,       ""sv},
    {"a TIFF image",                      0,  "II*\0"sv,                           0,       ""sv},
    {"a TIFF image",                      0,  "MM\0*"sv,                           0,       ""sv},
    {"a QOI image",                       0,  "qoif"sv,                            0,       ""sv},
    {"a JPEG XL image",                   0,  "\xFF\x0A"sv,                        0,       ""sv},
    {"a JPEG XL image",                   4,  "JXL "sv,                            0,       ""sv},
    {"a JPEG 2000 image",                 4,  "jP  "sv,                            0,       ""sv},
    {"an AVIF image",                     4,  "ftypavi"sv,                         0,       ""sv},
    {"a HEIF image",                      4,  "ftyphei"sv,                         0,       ""sv},
    {"a HEIF image",                      4,  "ftypmif1"sv,                        0,       ""sv},
    {"an MNG animation",                  0,  "\x8AMNG"sv,                         0,       ""sv},
    {"a Photoshop document",              0,  "8BPS"sv,                            0,       ""sv},
    {"a GIMP image (XCF)",                0,  "gimp xcf"sv,                        0,       ""sv},
    {"a Windows icon",                    0,  "\0\0\1\0"sv,                        0,       ""sv},
    {"a Type 1 font",                     0,  "\x80\x01"sv,                        0,       ""sv},
    {"a Type 1 font",                     0,  "%!PS-AdobeFont"sv,                  0,       ""sv},
    {"a Type 1 font",                     0,  "%!FontType1"sv,                     0,       ""sv},
    {"a Type 42 font",                    0,  "%!PS-TrueTypeFont"sv,               0,       ""sv},
    {"a CID-keyed font",                  0,  "%!PS-Adobe-3.0 Resource-CIDFont"sv, 0,       ""sv},
    {"a BDF bitmap font",                 0,  "STARTFONT"sv,                       0,       ""sv},
    {"a PCF bitmap font",                 0,  "\1fcp"sv,                           0,       ""sv},
    {"a PFR font",                        0,  "PFR0"sv,                            0,       ""sv},
    {"a Windows font resource",           0,  "MZ"sv,                              0,       ""sv},
    {"a gzip-compressed file",            0,  "\x1F\x8B"sv,                        0,       ""sv},
    {"a bzip2-compressed file",           0,  "BZh"sv,                             0,       ""sv},
    {"a compressed (.Z) file",            0,  "\x1F\x9D"sv,                        0,       ""sv},
    {"a zip archive",                     0,  "PK\3\4"sv,                          0,       ""sv},
    {"a PDF document",                    0,  "%PDF"sv,                            0,       ""sv},
    {"an SVG drawing",                    0,  "<svg"sv,                            0,       ""sv},
    {"an XML file",                       0,  "<?xml"sv,                           0,       ""sv},
};
// clang-format on

bool has_at(const unsigned char* head, size_t n, size_t at, std::string_view bytes) {
    // The bounds test comes first, so memcmp never reads past the n bytes given: for a 10-byte
    // RIFF head, "WEBP" at 8 needs 8 + 4 = 12 > 10 bytes, so the WebP entry fails rather than
    // reading beyond the head.
    return at + bytes.size() <= n && std::memcmp(head + at, bytes.data(), bytes.size()) == 0;
}

} // namespace

const char* file_kind(const unsigned char* head, size_t n) {
    // The first matching entry wins, so an entry placed earlier takes precedence over any later
    // one whose bytes overlap it.
    for (const KindSignature& k : KIND_SIGNATURES) {
        if (has_at(head, n, k.at, k.bytes) && has_at(head, n, k.also_at, k.also))
            return k.kind;
    }
    // Also the answer for n = 0: every entry's first run is non-empty, so none can match an empty
    // head.
    return nullptr;
}
