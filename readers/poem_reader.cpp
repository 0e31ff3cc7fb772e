#include "readers/poem_reader.h"

#include "readers/utf8.h"

#include <algorithm>
#include <cstring>

namespace {

const char REPLACEMENT = '?';

// The characters al_ustr_trim_ws removes. Allegro counts only these six ASCII
// ones, and since an ASCII byte is never part of a multi-byte character,
// trimming bytes gives exactly its result, invalid bytes and all.
bool is_trimmed_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

struct Span {
    const char* begin;
    const char* end;
};

struct CleanText {
    std::string text;
    size_t bad_bytes;
    bool cut;
};

// Copies whole characters while they fit in max_bytes, one REPLACEMENT for
// each byte that is not part of a well-formed character. A replacement is as
// long as the byte it stands for, so the work stops at max_bytes of input and
// a 10 MB line costs no more than a short one.
CleanText clean_text(Span s, size_t max_bytes) {
    CleanText out{std::string(), 0, false};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.begin);
    const unsigned char* end = reinterpret_cast<const unsigned char*>(s.end);
    while (p < end) {
        size_t length = utf8_length(p, size_t(end - p));
        size_t taken = length == 0 ? 1 : length;
        if (out.text.size() + taken > max_bytes) {
            out.cut = true;
            break;
        }
        if (length == 0) {
            out.text.push_back(REPLACEMENT);
            ++out.bad_bytes;
        } else {
            out.text.append(reinterpret_cast<const char*>(p), length);
        }
        p += taken;
    }
    return out;
}

// A character is at most four bytes: clean_text looks at most three past the
// limit to decide whether the next one still fits.
const size_t LOOK_AHEAD = 4;

// The line's text, trimmed, as the reader kept it: content_length is its full
// trimmed length, of which kept holds at least the max_bytes + LOOK_AHEAD that
// clean_text may look at, so the result is that of the whole line.
std::string clean_line(const std::string& kept, size_t content_length, size_t max_bytes,
                       PoemFaultKind cut_kind, size_t line_number, std::vector<PoemFault>* faults) {
    Span trimmed{kept.data(), kept.data() + std::min(kept.size(), content_length)};
    CleanText clean = clean_text(trimmed, max_bytes);
    if (faults && clean.bad_bytes > 0)
        faults->push_back({PoemFaultKind::BadBytes, line_number, clean.bad_bytes});
    if (faults && clean.cut)
        faults->push_back({cut_kind, line_number, content_length});
    return std::move(clean.text);
}

void note(PoemReader& reader, PoemFaultKind kind, size_t line, size_t count) {
    if (reader.faults)
        reader.faults->push_back({kind, line, count});
}

size_t current_line_limit(const PoemReader& reader) {
    return reader.line_in_record == 0 ? TITLE_MAX_BYTES : size_t(VERSE_MAX_BYTES);
}

void add_to_line(PoemReader& reader, const char* p, size_t n) {
    if (n == 0)
        return;
    reader.line_open = true;
    reader.line_bytes += n;
    const char* end = p + n;
    if (!reader.content_started) {
        while (p < end && is_trimmed_space(*p))
            ++p;
        if (p == end)
            return;
        reader.content_started = true;
    }
    const size_t room = current_line_limit(reader) + LOOK_AHEAD - reader.kept.size();
    reader.kept.append(p, std::min(room, size_t(end - p)));
    const char* last = end;
    while (last > p && is_trimmed_space(last[-1]))
        --last;
    if (last > p)
        reader.content_length = reader.since_content + size_t(last - p);
    reader.since_content += size_t(end - p);
}

void reset_line(PoemReader& reader) {
    reader.line_open = false;
    reader.content_started = false;
    reader.kept.clear();
    reader.line_bytes = 0;
    reader.since_content = 0;
    reader.content_length = 0;
}

void end_line(PoemReader& reader) {
    const size_t line_number = reader.lines_ended + 1;
    if (reader.line_in_record == 0) {
        reader.record.title = clean_line(reader.kept, reader.content_length, TITLE_MAX_BYTES,
                                         PoemFaultKind::TitleCut, line_number, reader.faults);
    } else {
        reader.record.verses[reader.line_in_record - 1] =
            clean_line(reader.kept, reader.content_length, VERSE_MAX_BYTES, PoemFaultKind::VerseCut,
                       line_number, reader.faults);
    }
    reset_line(reader);
    ++reader.lines_ended;
    if (++reader.line_in_record == LINES_PER_RECORD) {
        reader.records.push_back(std::move(reader.record));
        reader.record = PoemRecord();
        reader.line_in_record = 0;
        if (reader.records.size() >= reader.max_records)
            reader.stopped = true;
    }
}

void note_carriage_returns(PoemReader& reader, const char* p, size_t n) {
    if (!reader.saw_carriage_return && std::memchr(p, '\r', n))
        reader.saw_carriage_return = true;
}

// Bytes past the start of the file, split into lines at "\n".
void take_text(PoemReader& reader, const char* p, size_t n) {
    note_carriage_returns(reader, p, n);
    const char* end = p + n;
    while (p < end && !reader.stopped) {
        const char* newline = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        add_to_line(reader, p, size_t((newline ? newline : end) - p));
        if (!newline)
            break;
        reader.saw_line_feed = true;
        reader.line_open = true;
        end_line(reader);
        p = newline + 1;
    }
}

bool starts_with(const std::string& s, const char* prefix, size_t length) {
    return s.size() >= length && std::memcmp(s.data(), prefix, length) == 0;
}

// Once the first three bytes are in (or the file has ended before them): a
// UTF-8 byte-order mark is dropped, a UTF-16 one refuses the file.
void decide_start(PoemReader& reader) {
    reader.start_decided = true;
    std::string start;
    start.swap(reader.start);
    size_t skip = 0;
    if (starts_with(start, "\xEF\xBB\xBF", 3)) {
        note(reader, PoemFaultKind::ByteOrderMark, 1, 0);
        skip = 3;
    } else if (starts_with(start, "\xFF\xFE", 2) || starts_with(start, "\xFE\xFF", 2)) {
        note(reader, PoemFaultKind::Utf16, 1, 0);
        reader.stopped = true;
        return;
    }
    take_text(reader, start.data() + skip, start.size() - skip);
}

bool is_line_fault(PoemFaultKind kind) {
    return kind == PoemFaultKind::BadBytes || kind == PoemFaultKind::VerseCut ||
           kind == PoemFaultKind::TitleCut;
}

// The faults noted for the lines of a record that is dropped go with it.
void drop_open_record(PoemReader& reader) {
    if (reader.line_in_record == 0 || !reader.faults)
        return;
    const size_t first_line = reader.lines_ended - reader.line_in_record + 1;
    while (!reader.faults->empty() && reader.faults->back().line >= first_line &&
           is_line_fault(reader.faults->back().kind))
        reader.faults->pop_back();
}

bool stopped_by_file_fault(const PoemReader& reader) {
    return reader.stopped && reader.records.size() < reader.max_records;
}

} // namespace

bool is_file_fault(PoemFaultKind kind) {
    return kind == PoemFaultKind::Utf16 || kind == PoemFaultKind::CrLineEnds ||
           kind == PoemFaultKind::LineTooLong;
}

std::string describe_file_fault(const PoemFault& fault) {
    switch (fault.kind) {
    case PoemFaultKind::Utf16:
        return "the file is UTF-16 text; the game reads UTF-8 (save it as UTF-8)";
    case PoemFaultKind::CrLineEnds:
        return "the file's lines end in a carriage return alone (old Mac line ends), so it "
               "holds no complete poem; save it with line feeds (LF or CR LF)";
    case PoemFaultKind::LineTooLong:
        return "line " + std::to_string(fault.line) + " does not end within the first " +
               std::to_string(POEM_READ_MAX_BYTES / (1024 * 1024)) +
               " MB of the file, the most the game reads";
    case PoemFaultKind::ByteOrderMark:
        return "the file starts with a UTF-8 byte-order mark, which the game skips";
    default:
        return "";
    }
}

PoemReader start_poem_reader(size_t max_records, size_t max_bytes, std::vector<PoemFault>* faults) {
    PoemReader reader{};
    reader.max_records = max_records;
    reader.max_bytes = max_bytes;
    reader.faults = faults;
    reader.stopped = max_records == 0;
    return reader;
}

bool feed_poem_reader(PoemReader& reader, const char* bytes, size_t size) {
    if (reader.stopped)
        return false;
    const size_t room = reader.max_bytes - reader.bytes_taken;
    const size_t taken = std::min(room, size);
    reader.bytes_taken += taken;
    const char* p = bytes;
    const char* end = bytes + taken;
    if (!reader.start_decided) {
        const size_t wanted = std::min(size_t(3) - reader.start.size(), taken);
        reader.start.append(p, wanted);
        p += wanted;
        if (reader.start.size() == 3)
            decide_start(reader);
    }
    if (reader.start_decided)
        take_text(reader, p, size_t(end - p));
    if (taken < size && !reader.stopped) {
        note(reader, PoemFaultKind::LineTooLong, reader.lines_ended + 1, reader.line_bytes);
        drop_open_record(reader);
        reader.stopped = true;
    }
    return !reader.stopped;
}

std::vector<PoemRecord> finish_poem_reader(PoemReader& reader) {
    if (!reader.start_decided && !reader.stopped)
        decide_start(reader);
    if (!stopped_by_file_fault(reader)) {
        // Nothing after the last "\n" is no line at all, so a file's final
        // newline never starts an empty record.
        if (reader.line_open && !reader.stopped)
            end_line(reader);
        // Such a file is one line, so the record it starts is cut short too;
        // saying so would only hide the cause.
        const bool cr_line_ends = !reader.saw_line_feed && reader.saw_carriage_return;
        if (cr_line_ends)
            note(reader, PoemFaultKind::CrLineEnds, 1, 0);
        drop_open_record(reader);
        if (reader.faults && reader.line_in_record > 0 && !cr_line_ends) {
            reader.faults->push_back({PoemFaultKind::ShortRecord,
                                      reader.lines_ended - reader.line_in_record + 1,
                                      reader.line_in_record});
        }
    }
    std::vector<PoemRecord> records;
    records.swap(reader.records);
    reader = start_poem_reader(reader.max_records, reader.max_bytes, reader.faults);
    return records;
}

std::vector<PoemRecord> parse_poem_records(const char* text, size_t size, size_t max_records) {
    return parse_poem_records(text, size, max_records, nullptr);
}

std::vector<PoemRecord> parse_poem_records(const char* text, size_t size, size_t max_records,
                                           std::vector<PoemFault>* faults) {
    PoemReader reader = start_poem_reader(max_records, SIZE_MAX, faults);
    feed_poem_reader(reader, text, size);
    return finish_poem_reader(reader);
}
