// The poem collection "haiku.txt" and the title cards made from it.
//
// The file is UTF-8 text in records of four lines: a title and three verses.
// Every line is trimmed of white space at both ends; a record cut short by the
// end of the file is dropped. parse_poem_records does all of that over plain
// bytes, with no Allegro call, so tests and the fuzzer can feed it directly.
//
// load_poems reads the file through the virtual file system and appends one
// HaikuEntry per record, for the first MAX_POEMS_USED records, to the caller's
// vector; each entry owns its title string and its card. The caller releases
// them with release_poems, last entry first. On failure nothing is added and
// nothing stays allocated.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int VERSE_BUFFER_SIZE = 255; // 254 bytes of text and a zero
constexpr int VERSE_MAX_BYTES = VERSE_BUFFER_SIZE - 1;
constexpr int VERSES_PER_POEM = 3;
constexpr int LINES_PER_RECORD = 1 + VERSES_PER_POEM;
// A game has four boards and board n shows poems 0 to n, so no game can ever
// reveal a poem past the fourth: reading stops there.
constexpr size_t MAX_POEMS_USED = 4;
// Titles are cut, at a character boundary, to this many bytes. At the game
// font's 30 px that much text already runs wider than the widest bitmap a
// display allows (16384 pixels on common drivers), so a longer title would
// only cost time measuring and drawing text that falls off its card.
constexpr size_t TITLE_MAX_BYTES = 4096;
// The widest card made when no display says what its bitmaps allow.
constexpr int CARD_MAX_WIDTH_WITHOUT_DISPLAY = 8192;

struct PoemRecord {
    std::string title;
    std::string verses[VERSES_PER_POEM];
};

struct HaikuEntry {
    ALLEGRO_USTR* title;
    ALLEGRO_BITMAP* card;
    char lines[VERSES_PER_POEM][VERSE_BUFFER_SIZE];
};

// What parse_poem_records mended or dropped, for tools that check a collection.
enum class PoemFaultKind {
    BadBytes,    // invalid UTF-8 or NUL bytes, each replaced by '?'
    VerseCut,    // verse longer than VERSE_MAX_BYTES
    TitleCut,    // title longer than TITLE_MAX_BYTES
    ShortRecord, // the file ends inside a record, which is dropped
};

struct PoemFault {
    PoemFaultKind kind;
    size_t line;  // 1-based; for ShortRecord the first line of the dropped record
    size_t count; // BadBytes: bytes replaced; cuts: bytes before the cut; ShortRecord: its lines
};

// Splits text into complete records, at most max_records of them. Lines end at
// "\n"; the last may lack it. Verses are cut to the last whole character that
// fits in VERSE_MAX_BYTES, titles likewise at TITLE_MAX_BYTES; bytes that are
// not valid UTF-8 (and NUL bytes) are replaced by '?' so that no broken text
// reaches the font. Valid text comes out byte for byte. When faults is not
// null, every mend is noted there (only within the records returned, plus a
// ShortRecord when the file ends inside one).
std::vector<PoemRecord> parse_poem_records(const char* text, size_t size, size_t max_records);
std::vector<PoemRecord> parse_poem_records(const char* text, size_t size, size_t max_records,
                                           std::vector<PoemFault>* faults);

// Reads "haiku.txt" and renders a card for each of its first MAX_POEMS_USED
// poems; the rest of the file is never read. On false (file missing or
// unreadable, no complete poem, a card that cannot be made) error says what is
// wrong and poems is left as it was on entry. The drawing target on return is
// the one in use on entry.
bool load_poems(ALLEGRO_FONT* game_font, std::vector<HaikuEntry>& poems, std::string* error);

// A white rounded card with the title in black, 6 pixels of margin around the
// measured text. A title wider than title_card_max_width() gives a card of
// that width with the text cut at its edge. Leaves the card as the drawing
// target. Null if the bitmap cannot be made.
ALLEGRO_BITMAP* render_title_card(ALLEGRO_FONT* game_font, const ALLEGRO_USTR* title);

// The widest bitmap a new card may be: the display's limit for video bitmaps,
// CARD_MAX_WIDTH_WITHOUT_DISPLAY for memory bitmaps or without a display.
int title_card_max_width();

// Destroys every card, then frees its title, last entry first; poems is empty
// on return.
void release_poems(std::vector<HaikuEntry>& poems);

// True when the font has a glyph of its own for the character rather than
// drawing its "missing glyph" box. Needs the font addon, no display.
bool font_has_glyph(ALLEGRO_FONT* font, int32_t codepoint);
