/*
 * Checks `file_kind`, which names a file's kind from its first bytes or returns null. Each row of
 * `KIND_CASES` pairs a signature with the words expected for it. The parameterised test passes
 * each row's bytes and length to `file_kind` and compares the strings. A plain test checks that a
 * signature cut short, or no bytes at all, names nothing.
 */
#include "readers/file_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: a name for the test, the bytes of a file, and the words `file_kind` should
// answer with.
struct KindCase {
    const char* name;
    std::string bytes;
    const char* kind; // nullptr: not named
};

// Gives gtest the case's name to print instead of the raw bytes of the whole row.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds a file from a signature plus 32 zero bytes, so every signature is checked with bytes
// after it; `bytes("GIF87a", 6)` gives 38 bytes. The rows `text` and `one_byte` skip it and stay
// at their own lengths.
std::string bytes(const char* s, size_t n) {
    // Taking `n` keeps embedded zeros, which a plain `const char*` string would stop at; the JPEG
    // row would end after four bytes.
    return std::string(s, n) + std::string(32, '\0');
}

// clang-format off
const KindCase KIND_CASES[] = {
    // name               first bytes                                          named as
    {"jpeg",              bytes("\xFF\xD8\xFF\xE0\0\x10JFIF", 10),              "a JPEG image"},
    {"gif87",             bytes("GIF87a", 6),                                   "a GIF image"},
    {"gif89",             bytes("GIF89a", 6),                                   "a GIF image"},
    {"webp",              bytes("RIFF\x10\0\0\0WEBPVP8L", 16),                  "a WebP image"},
    {"riff_wave",         bytes("RIFF\x10\0\0\0WAVEfmt ", 16),                  nullptr},
    {"bmp",               bytes("BM\x36\x10\0\0\0\0\0\0\x36\0\0\0", 14),         "a BMP image"},
    {"text_starting_bm",  bytes("BMX sprites, version 2", 22),                  nullptr},
    {"dds",               bytes("DDS \x7C\0\0\0", 8),                           "a DDS texture"},
    {"tiff_intel",        bytes("II*\0\x08\0\0\0", 8),                          "a TIFF image"},
    {"tiff_motorola",     bytes("MM\0*\0\0\0\x08", 8),                          "a TIFF image"},
    {"qoi",               bytes("qoif\0\0\0\x80", 8),                           "a QOI image"},
    {"jpeg_xl_stream",    bytes("\xFF\x0A\xFA", 3),                             "a JPEG XL image"},
    {"jpeg_xl_box",       bytes("\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12),          "a JPEG XL image"},
    {"jpeg_2000",         bytes("\0\0\0\x0CjP  \x0D\x0A\x87\x0A", 12),          "a JPEG 2000 image"},
    {"avif",              bytes("\0\0\0\x1C" "ftypavif", 12),                   "an AVIF image"},
    {"heic",              bytes("\0\0\0\x18" "ftypheic", 12),                   "a HEIF image"},
    {"mng",               bytes("\x8AMNG\r\n\x1A\n", 8),                        "an MNG animation"},
    {"photoshop",         bytes("8BPS\0\x01", 6),                               "a Photoshop document"},
    {"gimp",              bytes("gimp xcf v011", 13),                           "a GIMP image (XCF)"},
    {"pdf",               bytes("%PDF-1.7", 8),                                 "a PDF document"},
    {"svg",               bytes("<svg xmlns=", 11),                             "an SVG drawing"},
    {"xml",               bytes("<?xml version=", 14),                          "an XML file"},
    {"zip",               bytes("PK\3\4\x14\0", 6),                             "a zip archive"},
    {"icon",              bytes("\0\0\1\0\1\0", 6),                             "a Windows icon"},
    {"png",               bytes("\x89PNG\r\n\x1A\n", 8),                        "a PNG image"},
    {"type1_pfb",         bytes("\x80\x01\x10\0\0\0%!PS-AdobeFont-1.0", 24),      "a Type 1 font"},
    {"type1_pfa",         bytes("%!FontType1-1.0: Cheese", 23),                  "a Type 1 font"},
    {"bdf",               bytes("STARTFONT 2.1\n", 14),                          "a BDF bitmap font"},
    {"pcf",               bytes("\1fcp\x08\0\0\0", 8),                            "a PCF bitmap font"},
    {"windows_fon",       bytes("MZ\x90\0", 4),                                  "a Windows font resource"},
    {"gzip",              bytes("\x1F\x8B\x08\0", 4),                            "a gzip-compressed file"},
    {"truetype",          bytes("\0\1\0\0\0\x10", 6),                            nullptr},
    {"woff",              bytes("wOFF\0\1\0\0", 8),                               nullptr},
    {"text",              "This is a sprite sheet, honestly.\n",                nullptr},
    {"one_byte",          "x",                                                  nullptr},
};
// clang-format on

class FileKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(FileKind, NamedByItsFirstBytes) {
    const std::string& b = GetParam().bytes;
    // Passes the string's full size, embedded zeros and padding included.
    const char* kind = file_kind(reinterpret_cast<const unsigned char*>(b.data()), b.size());
    // For a row that expects a name, a null answer stops the test here with the expected name in
    // the message.
    if (GetParam().kind) {
        ASSERT_NE(kind, nullptr) << "expected " << GetParam().kind;
    }
    // gtest counts two null strings as equal, so a row expecting `nullptr` passes only if
    // `file_kind` names nothing.
    EXPECT_STREQ(kind, GetParam().kind);
}

// Names each instance after its row, for example `Kinds/FileKind.NamedByItsFirstBytes/webp`. This
// is why the row names keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, FileKind, ::testing::ValuesIn(KIND_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A signature cut short names nothing: a two-byte file is no WebP image.
TEST(FileKind, BytesShortOfTheSignatureNameNothing) {
    // Ten bytes: a RIFF header and the first two letters of "WEBP", short of the sixteen the WebP
    // row gives.
    const unsigned char riff[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E'};
    EXPECT_EQ(file_kind(riff, sizeof riff), nullptr);
    // A length of zero with a valid pointer must also name nothing.
    EXPECT_EQ(file_kind(riff, 0), nullptr);
}

} // namespace
