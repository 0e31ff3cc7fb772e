/*
 * Checks and converts UTF-8 by table, with nothing kept between calls. utf8_length matches the
 * first byte against UTF8_LEADS, tests the second byte's range and then the later continuation
 * bytes. next_utf8 builds a code point from the length it returns, and append_utf8 writes one
 * back, choosing 1 to 4 bytes by its size.
 */
#include "readers/utf8.h"

namespace {

// The lead bytes of multi-byte UTF-8 and the range its second byte must fall
// in; that range is what shuts out overlong forms, surrogates and code points
// past U+10FFFF. Later bytes are always 0x80 to 0xBF.
struct Utf8Lead {
    unsigned char lead_first;
    unsigned char lead_last;
    size_t length;
    unsigned char second_first;
    unsigned char second_last;
};

// clang-format off
const Utf8Lead UTF8_LEADS[] = {
    // lead_first  lead_last  length  second_first  second_last
    {0xC2,         0xDF,      2,      0x80,         0xBF},
    {0xE0,         0xE0,      3,      0xA0,         0xBF},
    {0xE1,         0xEC,      3,      0x80,         0xBF},
    {0xED,         0xED,      3,      0x80,         0x9F},
    {0xEE,         0xEF,      3,      0x80,         0xBF},
    {0xF0,         0xF0,      4,      0x90,         0xBF},
    {0xF1,         0xF3,      4,      0x80,         0xBF},
    {0xF4,         0xF4,      4,      0x80,         0x8F},
};
// clang-format on

bool is_continuation(unsigned char c) {
    return c >= 0x80 && c <= 0xBF;
}

} // namespace

size_t utf8_length(const unsigned char* p, size_t available) {
    if (available == 0)
        return 0;
    // A NUL lies in no lead range either, so it falls through the loop and gets 0.
    if (p[0] != 0 && p[0] < 0x80)
        return 1;
    for (const Utf8Lead& lead : UTF8_LEADS) {
        if (p[0] < lead.lead_first || p[0] > lead.lead_last)
            continue;
        // available is tested before p[1] is read, so a lead at the buffer's end gives 0 without
        // reading past it.
        if (available < lead.length || p[1] < lead.second_first || p[1] > lead.second_last)
            return 0;
        for (size_t i = 2; i < lead.length; ++i) {
            if (!is_continuation(p[i]))
                return 0;
        }
        return lead.length;
    }
    return 0;
}

char32_t next_utf8(const std::string& text, size_t& pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    const size_t length = utf8_length(p, text.size() - pos);
    if (length == 0) {
        // One byte only, so a caller looping on pos always moves on, even through a run of bad
        // bytes.
        ++pos;
        return 0xFFFD;
    }
    // 0x7F >> length keeps the lead's payload bits: for length 3 the mask is 0x0F, so 0xE2 gives
    // 2.
    char32_t c = length == 1 ? p[0] : p[0] & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        c = (c << 6) | (p[i] & 0x3F);
    pos += length;
    return c;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        // For U+10FFFF, c >> 18 is 4, giving the lead 0xF4.
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}
