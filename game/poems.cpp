#include "game/poems.h"

#include "app/asset_file.h"

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cstring>
#include <physfs.h>

namespace {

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

namespace {

// Feeds the file to the reader until it wants no more or the file ends.
// False on a read error.
bool read_into(ALLEGRO_FILE* file, PoemReader& reader) {
    std::vector<char> chunk(READ_CHUNK);
    for (;;) {
        size_t got = al_fread(file, chunk.data(), chunk.size());
        if (got == 0)
            return !al_ferror(file);
        if (!feed_poem_reader(reader, chunk.data(), got))
            return true;
    }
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

bool set_error(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

bool load_poems(ALLEGRO_FONT* game_font, std::vector<HaikuEntry>& poems, std::string* error) {
    // Asked before the open, which would block on a named pipe.
    const AssetFileCheck check = check_asset_file(POEM_FILE);
    if (check.state != AssetFileState::Plain)
        return set_error(error, asset_file_message(POEM_FILE, check));
    // Clears a stale PhysicsFS error, so a reason found after a failed open is
    // this open's own.
    if (PHYSFS_isInit())
        PHYSFS_getLastErrorCode();
    ALLEGRO_FILE* file = al_fopen(POEM_FILE, "rb");
    if (!file) {
        return set_error(error, std::string(POEM_FILE) + ": cannot be opened (" +
                                    open_failure_reason() + ")");
    }
    std::vector<PoemFault> faults;
    PoemReader reader = start_poem_reader(size_t(LEVEL_COUNT), POEM_READ_MAX_BYTES, &faults);
    const bool read_ok = read_into(file, reader);
    al_fclose(file);
    if (!read_ok)
        return set_error(error, std::string(POEM_FILE) + ": cannot be read");
    std::vector<PoemRecord> records = finish_poem_reader(reader);
    if (const PoemFault* fault = first_file_fault(faults))
        return set_error(error, std::string(POEM_FILE) + ": " + describe_file_fault(*fault));
    // Blank lines make records too, but a game of poems with no words in them
    // is no game: it is the same fault as a file with no poem at all.
    if (std::all_of(records.begin(), records.end(), is_blank)) {
        return set_error(error,
                         std::string(POEM_FILE) +
                             " holds no complete poem: a poem is a title and three verse lines");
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
