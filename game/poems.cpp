#include "game/poems.h"

#include "files/asset.h"

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

const size_t READ_CHUNK = 64 * 1024;

struct ReadOutcome {
    bool ok;          // false on a read error
    bool reached_end; // the file was read to its end
    uint64_t bytes;   // how many were read
};

// Feeds the file to the reader until it wants no more or the file ends.
ReadOutcome read_into(ALLEGRO_FILE* file, PoemReader& reader) {
    std::vector<char> chunk(READ_CHUNK);
    ReadOutcome outcome{true, false, 0};
    for (;;) {
        size_t got = al_fread(file, chunk.data(), chunk.size());
        if (got == 0) {
            outcome.ok = !al_ferror(file);
            outcome.reached_end = outcome.ok;
            return outcome;
        }
        outcome.bytes += got;
        if (!feed_poem_reader(reader, chunk.data(), got))
            return outcome;
    }
}

const PoemFault* first_file_fault(const std::vector<PoemFault>& faults) {
    for (const PoemFault& fault : faults) {
        if (is_file_fault(fault.kind))
            return &fault;
    }
    return nullptr;
}

void release_from(std::vector<HaikuEntry>& poems, size_t first) {
    while (poems.size() > first) {
        al_destroy_bitmap(poems.back().card);
        al_ustr_free(poems.back().title);
        poems.pop_back();
    }
}

bool is_blank(const PoemRecord& record) {
    return record.title.empty() && record.verses[0].empty() && record.verses[1].empty() &&
           record.verses[2].empty();
}

HaikuEntry make_entry(const PoemRecord& record) {
    HaikuEntry entry{};
    entry.title = al_ustr_new_from_buffer(record.title.data(), record.title.size());
    for (int i = 0; i < VERSES_PER_POEM; ++i)
        std::memcpy(entry.lines[i], record.verses[i].c_str(), record.verses[i].size() + 1);
    return entry;
}

} // namespace

bool add_poem_entries(ALLEGRO_FONT* game_font, const std::vector<PoemRecord>& records,
                      std::vector<HaikuEntry>& poems, std::string* error) {
    const size_t first = poems.size();
    for (const PoemRecord& record : records) {
        HaikuEntry entry = make_entry(record);
        entry.card = render_title_card(game_font, entry.title);
        poems.push_back(entry);
        if (!entry.card) {
            if (error) {
                *error = std::string(POEM_FILE) + ": cannot make the title card of poem " +
                         std::to_string(poems.size() - first);
            }
            release_from(poems, first);
            return false;
        }
    }
    return true;
}

namespace {

bool set_error(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

bool read_poems(std::vector<PoemRecord>& records, std::string* error) {
    ALLEGRO_FILE* file = nullptr;
    int64_t size = 0;
    std::string why;
    if (!open_asset(POEM_FILE, POEM_READ_MAX_BYTES, file, size, why))
        return set_error(error, std::string(POEM_FILE) + ": " + why);
    std::vector<PoemFault> faults;
    PoemReader reader = start_poem_reader(size_t(LEVEL_COUNT), POEM_READ_MAX_BYTES, &faults);
    const ReadOutcome read = read_into(file, reader);
    al_fclose(file);
    if (!read.ok)
        return set_error(error, std::string(POEM_FILE) + ": cannot be read");
    if (read.reached_end && !(why = short_read_fault(read.bytes, size)).empty())
        return set_error(error, std::string(POEM_FILE) + ": " + why);
    std::vector<PoemRecord> read_records = finish_poem_reader(reader);
    if (const PoemFault* fault = first_file_fault(faults))
        return set_error(error, std::string(POEM_FILE) + ": " + describe_file_fault(*fault));
    // Blank lines make records too, but a game of poems with no words in them
    // is no game: it is the same fault as a file with no poem at all.
    if (std::all_of(read_records.begin(), read_records.end(), is_blank)) {
        return set_error(error,
                         std::string(POEM_FILE) +
                             " holds no complete poem: a poem is a title and three verse lines");
    }
    records = std::move(read_records);
    return true;
}

bool make_poem_cards(ALLEGRO_FONT* game_font, const std::vector<PoemRecord>& records,
                     std::vector<HaikuEntry>& poems, std::string* error) {
    // Every card becomes the target as it is drawn; the caller's target comes
    // back once, whichever way the cards went.
    ALLEGRO_BITMAP* entry_target = al_get_target_bitmap();
    bool made = add_poem_entries(game_font, records, poems, error);
    al_set_target_bitmap(entry_target);
    return made;
}

bool load_poems(ALLEGRO_FONT* game_font, std::vector<HaikuEntry>& poems, std::string* error) {
    std::vector<PoemRecord> records;
    return read_poems(records, error) && make_poem_cards(game_font, records, poems, error);
}

int title_card_max_width() {
    ALLEGRO_DISPLAY* display = al_get_current_display();
    if (!display || (al_get_new_bitmap_flags() & ALLEGRO_MEMORY_BITMAP))
        return CARD_MAX_WIDTH_WITHOUT_DISPLAY;
    int largest = al_get_display_option(display, ALLEGRO_MAX_BITMAP_SIZE);
    return largest > 0 ? largest : CARD_MAX_WIDTH_WITHOUT_DISPLAY;
}

namespace {

// The measured box of a title's text and the card's size round it.
struct CardBox {
    int x, y, w, h;
    int card_w, card_h;
};

CardBox measure_card(ALLEGRO_FONT* game_font, const ALLEGRO_USTR* title) {
    CardBox box{};
    al_get_ustr_dimensions(game_font, title, &box.x, &box.y, &box.w, &box.h);
    // The library measures an empty title as 0 wide and minus a line high; a
    // blank card of a line's height keeps the poem screen's layout.
    if (box.w <= 0 || box.h <= 0) {
        box.x = box.y = box.w = 0;
        box.h = al_get_font_line_height(game_font);
    }
    box.card_w = std::min(box.w + 2 * TITLE_CARD_MARGIN, title_card_max_width());
    box.card_h = box.h + 2 * TITLE_CARD_MARGIN;
    return box;
}

} // namespace

int title_card_width(ALLEGRO_FONT* game_font, const ALLEGRO_USTR* title) {
    return measure_card(game_font, title).card_w;
}

ALLEGRO_BITMAP* render_title_card(ALLEGRO_FONT* game_font, const ALLEGRO_USTR* title) {
    const CardBox box = measure_card(game_font, title);
    ALLEGRO_BITMAP* card = al_create_bitmap(box.card_w, box.card_h);
    if (!card)
        return nullptr;
    al_set_target_bitmap(card);
    // A new bitmap's pixels are undefined; the corners outside the box must
    // stay see-through.
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    // A clipped card keeps a right edge of its own; the title runs over it.
    const float right = float(std::min(box.w + 11, box.card_w - 1));
    const float bottom = float(box.h + 11);
    al_draw_filled_rounded_rectangle(1, 1, right, bottom, 6, 6, al_map_rgb(255, 255, 255));
    al_draw_rounded_rectangle(1, 1, right, bottom, 6, 6, al_map_rgb(15, 15, 15), 1);
    // The measured box starts x, y pixels off the drawing position (y is most
    // of the ascent with this font); drawing at the bare margin would push the
    // lower half of the title off the bottom of the card.
    al_draw_ustr(game_font, al_map_rgb(0, 0, 0), float(TITLE_CARD_MARGIN - box.x),
                 float(TITLE_CARD_MARGIN - box.y), 0, title);
    return card;
}

void release_poems(std::vector<HaikuEntry>& poems) {
    release_from(poems, 0);
}
