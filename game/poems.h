// The poems of "haiku.txt" as the game holds them, with their title cards.
//
// read_poems reads the file through the virtual file system with a PoemReader
// (readers/poem_reader.h), the first LEVEL_COUNT records (no game shows
// more); make_poem_cards appends one HaikuEntry per record to the caller's
// vector, and load_poems does both. Each entry owns its title string and its
// card. The caller releases them with release_poems, last entry first. On
// failure nothing is added and nothing stays allocated.
#pragma once

#include "game/levels.h"
#include "readers/poem_reader.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <string>
#include <vector>

constexpr int VERSE_BUFFER_SIZE = VERSE_MAX_BYTES + 1; // and a terminating zero
// The widest card made when no display says what its bitmaps allow.
constexpr int CARD_MAX_WIDTH_WITHOUT_DISPLAY = 8192;

struct HaikuEntry {
    ALLEGRO_USTR* title;
    ALLEGRO_BITMAP* card;
    char lines[VERSES_PER_POEM][VERSE_BUFFER_SIZE];
};

// Reads the first LEVEL_COUNT poems of "haiku.txt"; the rest of the file is
// never read, nor anything past its first POEM_READ_MAX_BYTES. On false (not
// a plain file, missing or unreadable, a fault of the file as a whole, no
// complete poem) error says what is wrong and records is left as it was.
bool read_poems(std::vector<PoemRecord>& records, std::string* error);

// add_poem_entries, with the drawing target in use on entry given back on
// return whichever way the cards went.
bool make_poem_cards(ALLEGRO_FONT* game_font, const std::vector<PoemRecord>& records,
                     std::vector<HaikuEntry>& poems, std::string* error);

// read_poems, then make_poem_cards: on false (as either says, or a card
// that cannot be made) error says what is wrong and poems is left as it was
// on entry. The drawing target on return is the one in use on entry.
bool load_poems(ALLEGRO_FONT* game_font, std::vector<HaikuEntry>& poems, std::string* error);

// Appends an entry, with its card, for each record: the loader's own step
// after reading, which the collection checker takes for its previews. On
// false (a card cannot be made) error says which and poems is as it was on
// entry. The drawing target on return is the last card made.
bool add_poem_entries(ALLEGRO_FONT* game_font, const std::vector<PoemRecord>& records,
                      std::vector<HaikuEntry>& poems, std::string* error);

// Pixels between a title card's edge and the measured box of its text.
constexpr int TITLE_CARD_MARGIN = 6;

// A white rounded card with the title in black, 6 pixels of margin around the
// measured text. A title wider than title_card_max_width() gives a card of
// that width with the text cut at its edge. Leaves the card as the drawing
// target. Null if the bitmap cannot be made.
ALLEGRO_BITMAP* render_title_card(ALLEGRO_FONT* game_font, const ALLEGRO_USTR* title);

// The width of the card render_title_card makes for title, without making it.
int title_card_width(ALLEGRO_FONT* game_font, const ALLEGRO_USTR* title);

// The widest bitmap a new card may be: the display's limit for video bitmaps,
// CARD_MAX_WIDTH_WITHOUT_DISPLAY for memory bitmaps or without a display.
int title_card_max_width();

// Destroys every card, then frees its title, last entry first; poems is empty
// on return.
void release_poems(std::vector<HaikuEntry>& poems);
