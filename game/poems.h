// The poem collection "haiku.txt" and the title cards made from it.
//
// The file is UTF-8 text in records of four lines: a title and three verses.
// Every line is trimmed of white space at both ends; a record cut short by the
// end of the file is dropped. parse_poem_records does all of that over plain
// bytes, with no Allegro call, so tests and the fuzzer can feed it directly.
//
// load_poems reads the file through the virtual file system and appends one
// HaikuEntry per record to the caller's vector; each entry owns its title
// string and its card. release_poems frees them, last entry first.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <cstddef>
#include <string>
#include <vector>

constexpr int VERSE_BUFFER_SIZE = 255; // 254 bytes of text and a zero
constexpr int VERSE_MAX_BYTES = VERSE_BUFFER_SIZE - 1;
constexpr int VERSES_PER_POEM = 3;
constexpr int LINES_PER_RECORD = 1 + VERSES_PER_POEM;
// A game has four boards and board n shows poems 0 to n, so no game can ever
// reveal a poem past the fourth: reading stops there.
constexpr size_t MAX_POEMS_USED = 4;

struct PoemRecord {
    std::string title;
    std::string verses[VERSES_PER_POEM];
};

struct HaikuEntry {
    ALLEGRO_USTR* title;
    ALLEGRO_BITMAP* card;
    char lines[VERSES_PER_POEM][VERSE_BUFFER_SIZE];
};

// Splits text into complete records, at most max_records of them. Lines end at
// "\n"; the last may lack it. Verses are cut to the last whole character that
// fits in VERSE_MAX_BYTES; bytes that are not valid UTF-8 (and NUL bytes) are
// replaced so that no broken text reaches the font.
std::vector<PoemRecord> parse_poem_records(const char* text, size_t size, size_t max_records);

// Reads "haiku.txt" and renders a card for each poem. On false, error says
// what is wrong and poems is left as it was on entry. The drawing target on
// return is the one in use on entry.
bool load_poems(ALLEGRO_FONT* game_font, std::vector<HaikuEntry>& poems, std::string* error);

// A white rounded card with the title in black, 6 pixels of margin around the
// measured text. Leaves the card as the drawing target. Null if the bitmap
// cannot be made.
ALLEGRO_BITMAP* render_title_card(ALLEGRO_FONT* game_font, const ALLEGRO_USTR* title);

void release_poems(std::vector<HaikuEntry>& poems);
