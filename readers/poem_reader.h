// Reading a poem collection from plain bytes, with no Allegro call.
//
// The collection is UTF-8 text in records of four lines: a title and three
// verses. Every line is trimmed of white space at both ends; a record cut
// short by the end of the file is dropped. A UTF-8 byte-order mark at its
// start is skipped. A PoemReader does all of that over bytes fed to it piece
// by piece, so the game's loader (game/poems.h), the collection checker, the
// tests and the fuzzer all read a collection the same way; it keeps of each
// line only the bytes a title or a verse can use, so a file of any size costs
// little memory. parse_poem_records feeds it a whole text at once. Records
// are plain strings, owned by whoever holds them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr int VERSE_MAX_BYTES = 254;
constexpr int VERSES_PER_POEM = 3;
constexpr int LINES_PER_RECORD = 1 + VERSES_PER_POEM;
// Titles are cut, at a character boundary, to this many bytes. At the game
// font's 30 px that much text already runs wider than the widest bitmap a
// display allows (16384 pixels on common drivers), so a longer title would
// only cost time measuring and drawing text that falls off its card.
constexpr size_t TITLE_MAX_BYTES = 4096;
// The most of a collection that is ever read. Four poems need sixteen lines,
// and 16 MB holds them with room to spare even when one verse runs to 10 MB;
// a file whose lines have not ended by then (a sparse file, a zip entry of
// zero bytes, /dev/zero behind a link) is no collection of poems, and reading
// on would only cost time.
constexpr size_t POEM_READ_MAX_BYTES = 16 * 1024 * 1024;

struct PoemRecord {
    std::string title;
    std::string verses[VERSES_PER_POEM];
};

// What the reader mended, dropped or refused, for tools that check a collection.
enum class PoemFaultKind {
    BadBytes,      // invalid UTF-8 or NUL bytes, each replaced by '?'
    VerseCut,      // verse longer than VERSE_MAX_BYTES
    TitleCut,      // title longer than TITLE_MAX_BYTES
    ShortRecord,   // the file ends inside a record, which is dropped
    ByteOrderMark, // the file starts with a UTF-8 byte-order mark, which is skipped
    // The faults of the file as a whole: after one of these the game does not play it.
    Utf16,       // the file starts with a UTF-16 byte-order mark; nothing of it is read
    CrLineEnds,  // no line feed at all but carriage returns: old Mac line ends
    LineTooLong, // the reader's byte limit came inside this line; reading stopped there
};

struct PoemFault {
    PoemFaultKind kind;
    size_t line;  // 1-based; for ShortRecord the first line of the dropped record
    size_t count; // BadBytes: bytes replaced; cuts: bytes before the cut; ShortRecord: its
                  // lines; LineTooLong: the bytes of the line read; otherwise 0
};

// True for the faults after which the game refuses the file.
bool is_file_fault(PoemFaultKind kind);

// What a fault means, in words fit for the player or for a checking tool:
// "the file is UTF-16 text; ...". Names no file.
std::string describe_file_fault(const PoemFault& fault);

// A collection read piece by piece. Its fields are the reader's own; build it
// with start_poem_reader and hand it to the functions below.
struct PoemReader {
    size_t max_records;
    size_t max_bytes;
    std::vector<PoemFault>* faults;
    std::vector<PoemRecord> records;
    PoemRecord record;
    size_t line_in_record; // lines of the record being read that have ended
    size_t lines_ended;
    size_t bytes_taken;
    std::string start; // the file's first bytes, until a byte-order mark is ruled in or out
    bool start_decided;
    bool saw_line_feed;
    bool saw_carriage_return;
    bool stopped; // enough records, or a fault of the file as a whole
    // The line being read.
    bool line_open;        // a byte of it has been taken
    bool content_started;  // a byte that is not white space has been taken
    std::string kept;      // from its first such byte, as much as its limit can use
    size_t line_bytes;     // every byte of it so far
    size_t since_content;  // bytes since the first that is not white space
    size_t content_length; // bytes from that one to the last that is not white space
};

// A reader that keeps at most max_records records and takes at most max_bytes
// bytes; the first byte past them stops it with a LineTooLong fault. When
// faults is not null, every mend and refusal is noted there (only within the
// records kept, plus a ShortRecord when the file ends inside one).
PoemReader start_poem_reader(size_t max_records, size_t max_bytes, std::vector<PoemFault>* faults);

// Takes the next bytes of the file. Returns false once the reader wants no
// more: it has max_records records, or the file is refused.
bool feed_poem_reader(PoemReader& reader, const char* bytes, size_t size);

// The end of the file: the last line ends even without "\n". Returns the
// complete records, in file order, and leaves the reader empty.
std::vector<PoemRecord> finish_poem_reader(PoemReader& reader);

// Splits a whole text into complete records, at most max_records of them, as
// a reader with no byte limit does. Lines end at "\n"; the last may lack it.
// Verses are cut to the last whole character that fits in VERSE_MAX_BYTES,
// titles likewise at TITLE_MAX_BYTES; bytes that are not valid UTF-8 (and NUL
// bytes) are replaced by '?' so that no broken text reaches the font. Valid
// text comes out byte for byte. When faults is not null, every mend is noted
// there as start_poem_reader says.
std::vector<PoemRecord> parse_poem_records(const char* text, size_t size, size_t max_records);
std::vector<PoemRecord> parse_poem_records(const char* text, size_t size, size_t max_records,
                                           std::vector<PoemFault>* faults);
