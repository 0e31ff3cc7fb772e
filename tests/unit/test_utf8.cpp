/*
 * Checks the UTF-8 reader next_utf8 against a table of byte strings, and the writer append_utf8
 * against the reader. The table test calls next_utf8 over and over, each call returning one
 * character and moving pos on, until the bytes run out, then compares the whole result. The second
 * test writes one character of each byte length and reads it back.
 */
#include "readers/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One table row: input bytes and the characters expected, where a NUL byte also reads as U+FFFD,
// as the "nul" row shows.
struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string characters; // as next_utf8 reads them
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Utf8Case UTF8_CASES[] = {
    // name                 bytes                               characters
    {"ascii",               "gate",                             U"gate"},
    {"two_bytes",           "\xC3\xA9t\xC3\xA9",                U"\u00E9t\u00E9"},
    {"kana",                "\xE3\x81\xAF\xE3\x82\x8B",         U"\u306F\u308B"},
    {"outside_the_bmp",     "\xF0\x9F\x8C\xB8",                 U"\U0001F338"},
    {"overlong_slash",      "\xC0\xAF",                         U"\uFFFD\uFFFD"},
    {"overlong_three",      "\xE0\x80\xAF",                     U"\uFFFD\uFFFD\uFFFD"},
    {"surrogate",           "\xED\xA0\x80",                     U"\uFFFD\uFFFD\uFFFD"},
    {"past_10ffff",         "\xF4\x90\x80\x80",                 U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lone_continuation",   "a\x80z",                           U"a\uFFFDz"},
    {"cut_at_the_end",      "a\xE3\x81",                        U"a\uFFFD\uFFFD"},
    {"nul",                 std::string("a\0b", 3),             U"a\uFFFDb"},
};
// clang-format on

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

// A byte that starts no well-formed character is one U+FFFD, and reading
// goes on at the next byte.
TEST_P(Utf8, ReadsWellFormedCharactersOnly) {
    const Utf8Case& c = GetParam();
    std::u32string read;
    // The loop has no step of its own: next_utf8 moves pos past what it reads.
    for (size_t pos = 0; pos < c.bytes.size();)
        read += next_utf8(c.bytes, pos);
    EXPECT_EQ(read, c.characters);
}

// The lambda names each instance after its case, so every name must be a valid test name.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8, ::testing::ValuesIn(UTF8_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, EveryLengthWritesWhatItReads) {
    // U+10FFFF is the largest code point, so the four-byte case reaches the top of the range.
    for (char32_t c : {U'a', U'\u00E9', U'\u306F', U'\U0001F338', U'\U0010FFFF'}) {
        std::string bytes;
        append_utf8(bytes, c);
        size_t pos = 0;
        EXPECT_EQ(next_utf8(bytes, pos), c);
        // pos equal to the size shows the reader took exactly the bytes the writer wrote.
        EXPECT_EQ(pos, bytes.size());
    }
}

} // namespace
