#include "game/poems.h"

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cstring>
#include <physfs.h>

namespace {

const char POEM_FILE[] = "haiku.txt";
const char REPLACEMENT = '?';
const size_t READ_CHUNK = 64 * 1024;
const int CARD_MARGIN = 6;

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

const Utf8Lead UTF8_LEADS[] = {
    // lead_first, lead_last, length, second_first, second_last
    {0xC2, 0xDF, 2, 0x80, 0xBF}, //
    {0xE0, 0xE0, 3, 0xA0, 0xBF}, //
    {0xE1, 0xEC, 3, 0x80, 0xBF}, //
    {0xED, 0xED, 3, 0x80, 0x9F}, //
    {0xEE, 0xEF, 3, 0x80, 0xBF}, //
    {0xF0, 0xF0, 4, 0x90, 0xBF}, //
    {0xF1, 0xF3, 4, 0x80, 0xBF}, //
    {0xF4, 0xF4, 4, 0x80, 0x8F}, //
};

bool is_continuation(unsigned char c) {
    return c >= 0x80 && c <= 0xBF;
}

// The length of the well-formed character at p, or 0 if the bytes there do not
// start one (a NUL counts as not well-formed: it would end the C string early).
size_t character_length(const unsigned char* p, size_t available) {
    if (p[0] != 0 && p[0] < 0x80)
        return 1;
    for (const Utf8Lead& lead : UTF8_LEADS) {
        if (p[0] < lead.lead_first || p[0] > lead.lead_last)
            continue;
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

Span trim(Span s) {
    while (s.begin < s.end && is_trimmed_space(*s.begin))
        ++s.begin;
    while (s.end > s.begin && is_trimmed_space(s.end[-1]))
        --s.end;
    return s;
}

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
        size_t length = character_length(p, size_t(end - p));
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

std::string clean_line(Span line, size_t max_bytes, PoemFaultKind cut_kind, size_t line_number,
                       std::vector<PoemFault>* faults) {
    Span trimmed = trim(line);
    CleanText clean = clean_text(trimmed, max_bytes);
    if (faults && clean.bad_bytes > 0)
        faults->push_back({PoemFaultKind::BadBytes, line_number, clean.bad_bytes});
    if (faults && clean.cut)
        faults->push_back({cut_kind, line_number, size_t(trimmed.end - trimmed.begin)});
    return std::move(clean.text);
}

void note_short_record(size_t first_line, size_t lines, std::vector<PoemFault>* faults) {
    if (faults && lines > 0)
        faults->push_back({PoemFaultKind::ShortRecord, first_line, lines});
}

} // namespace

std::vector<PoemRecord> parse_poem_records(const char* text, size_t size, size_t max_records) {
    return parse_poem_records(text, size, max_records, nullptr);
}

std::vector<PoemRecord> parse_poem_records(const char* text, size_t size, size_t max_records,
                                           std::vector<PoemFault>* faults) {
    std::vector<PoemRecord> records;
    PoemRecord record;
    size_t line_in_record = 0;
    size_t line_number = 0;
    const char* p = text;
    const char* end = text + size;
    // Nothing after the last "\n" is no line at all, so a file's final newline
    // never starts an empty record.
    while (p < end && records.size() < max_records) {
        const char* newline = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        Span line{p, newline ? newline : end};
        p = newline ? newline + 1 : end;
        ++line_number;
        if (line_in_record == 0) {
            record.title =
                clean_line(line, TITLE_MAX_BYTES, PoemFaultKind::TitleCut, line_number, faults);
        } else {
            record.verses[line_in_record - 1] =
                clean_line(line, VERSE_MAX_BYTES, PoemFaultKind::VerseCut, line_number, faults);
        }
        if (++line_in_record == LINES_PER_RECORD) {
            records.push_back(std::move(record));
            record = PoemRecord();
            line_in_record = 0;
        }
    }
    if (line_in_record > 0 && faults) {
        // The faults of a dropped record's lines were noted; they go with it.
        while (!faults->empty() && faults->back().line > line_number - line_in_record)
            faults->pop_back();
    }
    note_short_record(line_number + 1 - line_in_record, line_in_record, faults);
    return records;
}

namespace {

// Reads from the start of the file until it holds the lines of MAX_POEMS_USED
// records or the file ends. Counting newlines only in the bytes just read
// keeps a long file, or one very long line, linear.
bool read_needed_text(ALLEGRO_FILE* file, std::string& text) {
    const size_t lines_needed = MAX_POEMS_USED * LINES_PER_RECORD;
    size_t lines_seen = 0;
    std::vector<char> chunk(READ_CHUNK);
    while (lines_seen < lines_needed) {
        size_t got = al_fread(file, chunk.data(), chunk.size());
        if (got == 0)
            return !al_ferror(file);
        lines_seen += size_t(std::count(chunk.data(), chunk.data() + got, '\n'));
        text.append(chunk.data(), got);
    }
    return true;
}

std::string open_failure_reason() {
    if (PHYSFS_isInit()) {
        PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
        if (code != PHYSFS_ERR_OK)
            return PHYSFS_getErrorByCode(code);
    }
    int err = al_get_errno();
    return err > 0 ? std::strerror(err) : "not found";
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

bool add_entries(ALLEGRO_FONT* game_font, const std::vector<PoemRecord>& records,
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

} // namespace

bool load_poems(ALLEGRO_FONT* game_font, std::vector<HaikuEntry>& poems, std::string* error) {
    // Clears a stale PhysicsFS error, so a reason found after a failed open is
    // this open's own.
    if (PHYSFS_isInit())
        PHYSFS_getLastErrorCode();
    ALLEGRO_FILE* file = al_fopen(POEM_FILE, "rb");
    if (!file) {
        if (error)
            *error = std::string(POEM_FILE) + ": cannot be opened (" + open_failure_reason() + ")";
        return false;
    }
    std::string text;
    bool read_ok = read_needed_text(file, text);
    al_fclose(file);
    if (!read_ok) {
        if (error)
            *error = std::string(POEM_FILE) + ": cannot be read";
        return false;
    }
    std::vector<PoemRecord> records = parse_poem_records(text.data(), text.size(), MAX_POEMS_USED);
    // Blank lines make records too, but a game of poems with no words in them
    // is no game: it is the same fault as a file with no poem at all.
    if (std::all_of(records.begin(), records.end(), is_blank)) {
        if (error) {
            *error = std::string(POEM_FILE) +
                     " holds no complete poem: a poem is a title and three verse lines";
        }
        return false;
    }
    // Every card becomes the target as it is drawn; the caller's target comes
    // back once, whichever way the cards went.
    ALLEGRO_BITMAP* entry_target = al_get_target_bitmap();
    bool made = add_entries(game_font, records, poems, error);
    al_set_target_bitmap(entry_target);
    return made;
}

int title_card_max_width() {
    ALLEGRO_DISPLAY* display = al_get_current_display();
    if (!display || (al_get_new_bitmap_flags() & ALLEGRO_MEMORY_BITMAP))
        return CARD_MAX_WIDTH_WITHOUT_DISPLAY;
    int largest = al_get_display_option(display, ALLEGRO_MAX_BITMAP_SIZE);
    return largest > 0 ? largest : CARD_MAX_WIDTH_WITHOUT_DISPLAY;
}

ALLEGRO_BITMAP* render_title_card(ALLEGRO_FONT* game_font, const ALLEGRO_USTR* title) {
    int x, y, w, h;
    al_get_ustr_dimensions(game_font, title, &x, &y, &w, &h);
    // The library measures an empty title as 0 wide and minus a line high; a
    // blank card of a line's height keeps the poem screen's layout.
    if (w <= 0 || h <= 0) {
        x = y = w = 0;
        h = al_get_font_line_height(game_font);
    }
    const int card_w = std::min(w + 2 * CARD_MARGIN, title_card_max_width());
    const int card_h = h + 2 * CARD_MARGIN;
    ALLEGRO_BITMAP* card = al_create_bitmap(card_w, card_h);
    if (!card)
        return nullptr;
    al_set_target_bitmap(card);
    // A new bitmap's pixels are undefined; the corners outside the box must
    // stay see-through.
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    // A clipped card keeps a right edge of its own; the title runs over it.
    const float right = float(std::min(w + 11, card_w - 1));
    const float bottom = float(h + 11);
    al_draw_filled_rounded_rectangle(1, 1, right, bottom, 6, 6, al_map_rgb(255, 255, 255));
    al_draw_rounded_rectangle(1, 1, right, bottom, 6, 6, al_map_rgb(15, 15, 15), 1);
    // The measured box starts x, y pixels off the drawing position (y is most
    // of the ascent with this font); drawing at the bare margin would push the
    // lower half of the title off the bottom of the card.
    al_draw_ustr(game_font, al_map_rgb(0, 0, 0), float(CARD_MARGIN - x), float(CARD_MARGIN - y), 0,
                 title);
    return card;
}

void release_poems(std::vector<HaikuEntry>& poems) {
    release_from(poems, 0);
}

namespace {

// A code point in the last private-use plane: no font of ours maps it, so it
// draws the font's "missing glyph" box.
const int32_t UNMAPPED_CODEPOINT = 0x10FFFD;
const int GLYPH_PROBE_SIZE = 64;

// Draws one glyph into a fresh memory bitmap; null on failure.
ALLEGRO_BITMAP* draw_probe(ALLEGRO_FONT* font, int32_t codepoint) {
    int old_flags = al_get_new_bitmap_flags();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP* probe = al_create_bitmap(GLYPH_PROBE_SIZE, GLYPH_PROBE_SIZE);
    al_set_new_bitmap_flags(old_flags);
    if (!probe)
        return nullptr;
    al_set_target_bitmap(probe);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    al_draw_glyph(font, al_map_rgb(255, 255, 255), GLYPH_PROBE_SIZE / 4, GLYPH_PROBE_SIZE / 4,
                  codepoint);
    return probe;
}

bool same_pixels(ALLEGRO_BITMAP* a, ALLEGRO_BITMAP* b) {
    for (int y = 0; y < GLYPH_PROBE_SIZE; ++y) {
        for (int x = 0; x < GLYPH_PROBE_SIZE; ++x) {
            ALLEGRO_COLOR ca = al_get_pixel(a, x, y);
            ALLEGRO_COLOR cb = al_get_pixel(b, x, y);
            if (ca.r != cb.r || ca.g != cb.g || ca.b != cb.b || ca.a != cb.a)
                return false;
        }
    }
    return true;
}

} // namespace

bool font_has_glyph(ALLEGRO_FONT* font, int32_t codepoint) {
    // The library draws the same box for every character the font lacks, and
    // asking it about the glyph answers yes either way; comparing the drawing
    // with that box is what tells them apart.
    ALLEGRO_BITMAP* old_target = al_get_target_bitmap();
    ALLEGRO_BITMAP* glyph = draw_probe(font, codepoint);
    ALLEGRO_BITMAP* missing = draw_probe(font, UNMAPPED_CODEPOINT);
    bool has = glyph && missing &&
               (al_get_glyph_advance(font, codepoint, ALLEGRO_NO_KERNING) !=
                    al_get_glyph_advance(font, UNMAPPED_CODEPOINT, ALLEGRO_NO_KERNING) ||
                !same_pixels(glyph, missing));
    al_destroy_bitmap(glyph);
    al_destroy_bitmap(missing);
    al_set_target_bitmap(old_target);
    return has;
}
