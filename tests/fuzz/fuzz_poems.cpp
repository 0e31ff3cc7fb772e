// libFuzzer target over the poem parser. Beyond not crashing, it checks what
// the rest of the game counts on: every string is valid UTF-8 without NUL,
// verses and titles fit their limits, a record comes from every four lines,
// max_records is a prefix cut, and well-formed short lines come out as they went
// in, trimmed.
#include "game/levels.h"
#include "readers/poem_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// Decodes by value rather than by byte ranges, so that it does not share the
// parser's view of what UTF-8 is.
bool valid_utf8_without_nul(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = s[i];
        if (b == 0)
            return false;
        size_t length = b < 0x80         ? 1
                        : (b >> 5) == 6  ? 2
                        : (b >> 4) == 14 ? 3
                        : (b >> 3) == 30 ? 4
                                         : 0;
        if (length == 0 || i + length > s.size())
            return false;
        uint32_t cp = length == 1 ? b : b & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            unsigned char c = s[i + k];
            if ((c >> 6) != 2)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        const uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < SMALLEST[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool is_space(char c) {
    return std::strchr(" \t\n\v\f\r", c) != nullptr && c != 0;
}

std::string trimmed(const std::string& line) {
    size_t b = 0;
    size_t e = line.size();
    while (b < e && is_space(line[b]))
        ++b;
    while (e > b && is_space(line[e - 1]))
        --e;
    return line.substr(b, e - b);
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void check_line(const std::string& out, const std::string& raw, size_t limit) {
    check(out.size() <= limit);
    check(valid_utf8_without_nul(out));
    check(out.empty() || !is_space(out[0]));
    const std::string expected = trimmed(raw);
    if (!valid_utf8_without_nul(expected))
        return;
    if (expected.size() <= limit) {
        check(out == expected);
    } else {
        // Cut at the last whole character that fits: a character is at most
        // four bytes, so less than four bytes of room are left over.
        check(expected.compare(0, out.size(), out) == 0);
        check(out.size() + 4 > limit);
    }
}

bool same_records(const std::vector<PoemRecord>& a, const std::vector<PoemRecord>& b,
                  size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i].title != b[i].title)
            return false;
        for (int v = 0; v < VERSES_PER_POEM; ++v) {
            if (a[i].verses[v] != b[i].verses[v])
                return false;
        }
    }
    return true;
}

// The same text fed in pieces whose sizes come from its own bytes.
std::vector<PoemRecord> parse_in_pieces(const char* text, size_t size,
                                        std::vector<PoemFault>* faults) {
    PoemReader reader = start_poem_reader(SIZE_MAX, SIZE_MAX, faults);
    size_t at = 0;
    for (size_t i = 0; at < size; ++i) {
        const size_t piece = std::min<size_t>(size - at, 1 + uint8_t(text[i % size]) % 7);
        if (!feed_poem_reader(reader, text + at, piece))
            break;
        at += piece;
    }
    return finish_poem_reader(reader);
}

bool same_faults(const std::vector<PoemFault>& a, const std::vector<PoemFault>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].line != b[i].line || a[i].count != b[i].count)
            return false;
    }
    return true;
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<PoemFault> faults;
    std::vector<PoemRecord> all = parse_poem_records(text, size, SIZE_MAX, &faults);
    std::vector<PoemRecord> used = parse_poem_records(text, size, size_t(LEVEL_COUNT));

    std::vector<PoemFault> piece_faults;
    std::vector<PoemRecord> pieces = parse_in_pieces(text, size, &piece_faults);
    check(pieces.size() == all.size() && same_records(all, pieces, all.size()));
    check(same_faults(faults, piece_faults));

    // A UTF-16 byte-order mark refuses the file; a UTF-8 one is skipped.
    std::string whole(text, size);
    if (starts_with(whole, "\xFF\xFE") || starts_with(whole, "\xFE\xFF")) {
        check(all.empty() && faults.size() == 1 && faults[0].kind == PoemFaultKind::Utf16);
        return 0;
    }
    if (starts_with(whole, "\xEF\xBB\xBF"))
        whole.erase(0, 3);
    const std::vector<std::string> lines = split_lines(whole);
    check(all.size() == lines.size() / LINES_PER_RECORD);
    check(used.size() == std::min(all.size(), size_t(LEVEL_COUNT)));
    check(same_records(all, used, used.size()));
    check(parse_poem_records(text, size, 0).empty());

    for (size_t i = 0; i < all.size(); ++i) {
        check_line(all[i].title, lines[i * LINES_PER_RECORD], TITLE_MAX_BYTES);
        for (int v = 0; v < VERSES_PER_POEM; ++v)
            check_line(all[i].verses[v], lines[i * LINES_PER_RECORD + 1 + v], VERSE_MAX_BYTES);
    }
    for (const PoemFault& fault : faults) {
        if (fault.kind != PoemFaultKind::ByteOrderMark)
            check(fault.line >= 1 && fault.line <= lines.size());
    }
    return 0;
}
