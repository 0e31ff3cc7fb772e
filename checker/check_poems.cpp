// plumrae-check-poems: checks a poem collection before it ships. It reads the
// file with the game's own reader and reports the poems, everything the game
// would mend or drop, every fault for which the game would refuse the whole
// file (UTF-16 text, lines ended by a carriage return alone, a line with no
// end in the part the game reads), and every character the game font cannot
// draw. A collection that is no plain file (a directory, a named pipe, a
// device) is not read at all, as the game does not read it.
//
// It counts each verse against the haiku's 5-7-5 (checker/poem_form.h): morae
// by MeCab's readings, syllables by the CMU Pronouncing Dictionary, each
// found at run time where Debian installs it; without them it counts what it
// can and says what it could not. A poem off the form is a warning, since
// free form is a choice a poet may make, unless --strict is given. With
// --preview it draws every poem's screen as the game draws it
// (checker/poem_preview.h).
//
// Exit status: 0 nothing to report, 1 problems found, 2 bad usage or a file
// (collection or font) that cannot be read, or previews that cannot be written.
#include "files/asset.h"
#include "files/font.h"
#include "files/game_texts.h"
#include "files/places.h"
#include "game/assets.h"
#include "game/levels.h"
#include "game/poems.h"
#include "game/render.h"
#include "platform/screen_fit.h"
#include "readers/poem_reader.h"
#include "readers/utf8.h"
#include "checker/mecab_analyser.h"
#include "checker/poem_form.h"
#include "checker/poem_preview.h"
#include "checker/sound_dictionary.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace {

const int EXIT_GOOD = 0;
const int EXIT_PROBLEMS = 1;
const int EXIT_USAGE = 2;

const int DEFAULT_PREVIEW_WIDTH = 1280;
const int DEFAULT_PREVIEW_HEIGHT = 800;

struct Options {
    std::string collection;
    std::string font;
    bool strict = false;
    std::string preview_dir;
    int preview_width = DEFAULT_PREVIEW_WIDTH;
    int preview_height = DEFAULT_PREVIEW_HEIGHT;
    std::string sound_dictionary = SOUND_DICTIONARY_PATH;
    std::string mecab_dictionary = MECAB_DICTIONARY_DIR;
};

// An option that takes a value: its value, moving i past it; null if the
// option is not this one or has no value.
const char* option_value(int argc, char** argv, int& i, const char* name) {
    if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc)
        return nullptr;
    return argv[++i];
}

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if ((value = option_value(argc, argv, i, "--font"))) {
            options.font = value;
        } else if ((value = option_value(argc, argv, i, "--preview"))) {
            options.preview_dir = value;
        } else if ((value = option_value(argc, argv, i, "--size"))) {
            if (!parse_preview_size(value, options.preview_width, options.preview_height))
                return false;
        } else if ((value = option_value(argc, argv, i, "--cmudict"))) {
            options.sound_dictionary = value;
        } else if ((value = option_value(argc, argv, i, "--mecab-dic"))) {
            options.mecab_dictionary = value;
        } else if (std::strcmp(argv[i], "--strict") == 0) {
            options.strict = true;
        } else if (argv[i][0] == '-' || !options.collection.empty()) {
            return false;
        } else {
            options.collection = argv[i];
        }
    }
    return !options.collection.empty();
}

// The copy of an asset the game would read for this player: their own, else
// the one in the game's "data" beside this program (as installed, where the
// checker lies beside the game), else the build tree's, which keeps this
// program in checker/ one level below the game. Works from any working
// directory. Returns "" when none is there.
std::string default_asset(const char* name) {
    std::vector<std::string> candidates;
    const std::string player = player_data_dir();
    if (!player.empty())
        candidates.push_back(player + "/" + name);
    ALLEGRO_PATH* dir = al_get_standard_path(ALLEGRO_RESOURCES_PATH);
    if (dir) {
        const auto add_beside = [&](const ALLEGRO_PATH* beside) {
            const std::string data = game_places(beside).data_dir;
            if (!data.empty())
                candidates.push_back(data + "/" + name);
        };
        add_beside(dir);
        if (al_get_path_num_components(dir) > 1 &&
            std::strcmp(al_get_path_component(dir, -1), "checker") == 0) {
            al_remove_path_component(dir, -1);
            add_beside(dir);
        }
        al_destroy_path(dir);
    }
    for (const std::string& candidate : candidates)
        if (al_filename_exists(candidate.c_str()))
            return candidate;
    return "";
}

// Reads the collection as the game does: only a plain file, through the
// game's reader with the game's byte limit, so every fault of the file as a
// whole that the game would refuse is noted here too. The message says why a
// file cannot be read at all.
bool read_collection(const std::string& path, std::vector<PoemFault>& faults,
                     std::vector<PoemRecord>& records, std::string& why) {
    const AssetFileCheck check = check_native_file(path.c_str());
    if (check.state != AssetFileState::Plain) {
        why = check.reason;
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        why = file_error_text(errno);
        return false;
    }
    PoemReader reader = start_poem_reader(SIZE_MAX, POEM_READ_MAX_BYTES, &faults);
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (!feed_poem_reader(reader, chunk, got))
            break;
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    records = finish_poem_reader(reader);
    if (!ok)
        why = "a read error";
    return ok;
}

std::string describe_fault(const PoemFault& fault) {
    char text[200];
    switch (fault.kind) {
    case PoemFaultKind::BadBytes:
        std::snprintf(text, sizeof text,
                      "%zu byte(s) not valid UTF-8 or NUL; the game shows '?' for each",
                      fault.count);
        break;
    case PoemFaultKind::VerseCut:
        std::snprintf(text, sizeof text,
                      "verse of %zu bytes; the game keeps the whole characters of its first %d",
                      fault.count, VERSE_MAX_BYTES);
        break;
    case PoemFaultKind::TitleCut:
        std::snprintf(text, sizeof text,
                      "title of %zu bytes; the game keeps the whole characters of its first %zu",
                      fault.count, TITLE_MAX_BYTES);
        break;
    case PoemFaultKind::ShortRecord:
        std::snprintf(text, sizeof text,
                      "the file ends %zu line(s) into a poem; the game drops those lines",
                      fault.count);
        break;
    case PoemFaultKind::ByteOrderMark:
    case PoemFaultKind::Utf16:
    case PoemFaultKind::CrLineEnds:
    case PoemFaultKind::LineTooLong:
        return describe_file_fault(fault);
    }
    return text;
}

// Reports each character the font lacks once, at the first line using it,
// and adds it to missing. FreeType says, through the face the font was
// checked with.
int report_missing_glyphs(const FontFace& font, const std::string& font_path,
                          const std::vector<PoemRecord>& records, std::set<int32_t>& missing) {
    std::map<int32_t, bool> known;
    int problems = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        const std::string* lines[LINES_PER_RECORD] = {&records[r].title, &records[r].verses[0],
                                                      &records[r].verses[1], &records[r].verses[2]};
        for (int l = 0; l < LINES_PER_RECORD; ++l) {
            for (size_t pos = 0; pos < lines[l]->size();) {
                const int32_t c = int32_t(next_utf8(*lines[l], pos));
                if (known.count(c))
                    continue;
                known[c] = font_has_character(font, char32_t(c));
                if (known[c])
                    continue;
                missing.insert(c);
                std::string utf8;
                append_utf8(utf8, char32_t(c));
                std::printf("  line %zu: U+%04X '%s' is not in %s\n", r * LINES_PER_RECORD + l + 1,
                            unsigned(c), utf8.c_str(), font_path.c_str());
                ++problems;
            }
        }
    }
    return problems;
}

// Each title and verse the game draws smaller, to fit the width of the
// narrowest screen it plays on (4:3, where the canvas is VIRTUAL_WIDTH units
// across, as on any narrower one), with the factor: a warning, since the poem
// can still be read. Measured as the poem screen measures them: a title by
// its card, a verse by its text.
void report_shrunk_lines(ALLEGRO_FONT* font, const std::vector<PoemRecord>& records) {
    for (size_t r = 0; r < records.size(); ++r) {
        const std::string* lines[LINES_PER_RECORD] = {&records[r].title, &records[r].verses[0],
                                                      &records[r].verses[1], &records[r].verses[2]};
        for (int l = 0; l < LINES_PER_RECORD; ++l) {
            ALLEGRO_USTR_INFO info;
            const ALLEGRO_USTR* us = al_ref_buffer(&info, lines[l]->data(), lines[l]->size());
            int bbx, bby, width, bbh;
            if (l == 0)
                width = title_card_width(font, us);
            else
                al_get_ustr_dimensions(font, us, &bbx, &bby, &width, &bbh);
            const float scale = poem_fit_scale(float(width), VIRTUAL_WIDTH);
            if (scale >= 1.0f)
                continue;
            std::printf("  line %zu: wider than a 4:3 screen, so the game draws the %s at %.2f of "
                        "its size, a warning\n",
                        r * LINES_PER_RECORD + l + 1, l == 0 ? "title card" : "verse",
                        std::floor(double(scale) * 100.0) / 100.0);
        }
    }
}

// A blank line is legal but almost always a slip: it shifts every later poem
// by one line, so titles turn into verses from there on.
int report_blank_lines(const std::vector<PoemRecord>& records) {
    int problems = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        const std::string* lines[LINES_PER_RECORD] = {&records[r].title, &records[r].verses[0],
                                                      &records[r].verses[1], &records[r].verses[2]};
        for (int l = 0; l < LINES_PER_RECORD; ++l) {
            if (!lines[l]->empty())
                continue;
            std::printf("  line %zu: blank %s of poem %zu (a blank line shifts every later "
                        "poem by one line)\n",
                        r * LINES_PER_RECORD + l + 1, l == 0 ? "title" : "verse", r + 1);
            ++problems;
        }
    }
    return problems;
}

// ---- the form -----------------------------------------------------------------

struct PoemForm {
    VerseCount verses[VERSES_PER_POEM];
    bool neither[VERSES_PER_POEM]; // in no language the checker counts
};

// What the counts are made with, and why not when one cannot be had.
struct FormSources {
    SoundDictionary dictionary;
    bool dictionary_loaded = false;
    std::string dictionary_why;
    MecabAnalyser mecab{};
    bool mecab_open = false;
    std::string mecab_why;
};

// Each verse's language. A verse with no letter at all (digits, dashes)
// takes the poem's: Japanese if a verse of it is, else English.
void verse_languages(const PoemRecord& record, VerseLanguage languages[VERSES_PER_POEM]) {
    bool japanese = false;
    for (int v = 0; v < VERSES_PER_POEM; ++v) {
        languages[v] = verse_language(record.verses[v]);
        japanese = japanese || languages[v] == VerseLanguage::Japanese;
    }
    for (int v = 0; v < VERSES_PER_POEM; ++v) {
        if (languages[v] == VerseLanguage::NoLetters)
            languages[v] = japanese ? VerseLanguage::Japanese : VerseLanguage::English;
    }
}

// Loads the dictionary entries of every English word and opens MeCab, each
// only when some verse needs it.
void open_sources(const Options& options, const std::vector<PoemRecord>& records,
                  FormSources& sources, bool& english, bool& japanese) {
    std::unordered_set<std::string> keys;
    english = japanese = false;
    for (const PoemRecord& record : records) {
        VerseLanguage languages[VERSES_PER_POEM];
        verse_languages(record, languages);
        for (int v = 0; v < VERSES_PER_POEM; ++v) {
            japanese = japanese || languages[v] == VerseLanguage::Japanese;
            if (languages[v] != VerseLanguage::English)
                continue;
            english = true;
            for (const std::string& key : dictionary_keys(record.verses[v]))
                keys.insert(key);
        }
    }
    if (english) {
        sources.dictionary_loaded = load_sound_dictionary(
            options.sound_dictionary.c_str(), keys, sources.dictionary, &sources.dictionary_why);
    }
    if (japanese) {
        sources.mecab_open = open_mecab(sources.mecab, MECAB_LIBRARY,
                                        options.mecab_dictionary.c_str(), &sources.mecab_why);
    }
}

void report_sources(const Options& options, const FormSources& sources, bool english,
                    bool japanese) {
    if (english && sources.dictionary_loaded) {
        std::printf("  syllables from the CMU Pronouncing Dictionary, %s\n",
                    options.sound_dictionary.c_str());
    } else if (english) {
        std::printf("  syllables estimated by spelling alone: no CMU Pronouncing Dictionary at "
                    "%s (%s; Debian's pocketsphinx-en-us installs it)\n",
                    options.sound_dictionary.c_str(), sources.dictionary_why.c_str());
    }
    if (japanese && sources.mecab_open) {
        std::printf("  morae from MeCab's readings, with IPAdic at %s\n",
                    options.mecab_dictionary.c_str());
    } else if (japanese) {
        std::printf("  morae of kana alone, so verses with kanji are not counted: MeCab cannot "
                    "read them (%s; Debian's libmecab2 and mecab-ipadic-utf8 install it)\n",
                    sources.mecab_why.c_str());
    }
}

PoemForm count_poem(const PoemRecord& record, FormSources& sources) {
    PoemForm form{};
    VerseLanguage languages[VERSES_PER_POEM];
    verse_languages(record, languages);
    for (int v = 0; v < VERSES_PER_POEM; ++v) {
        const std::string& verse = record.verses[v];
        form.neither[v] = languages[v] == VerseLanguage::Neither;
        if (form.neither[v]) {
            form.verses[v] = VerseCount{false, 0, false, "", "neither Japanese nor English"};
        } else if (languages[v] == VerseLanguage::English) {
            form.verses[v] = count_syllables(verse, sources.dictionary);
        } else {
            std::vector<JapaneseToken> tokens;
            if (!sources.mecab_open || !analyse_verse(sources.mecab, verse, tokens))
                tokens = split_by_script(verse);
            form.verses[v] = count_morae(tokens);
        }
    }
    return form;
}

bool is_off_form(const PoemForm& form) {
    for (int v = 0; v < VERSES_PER_POEM; ++v)
        if (form.verses[v].counted && form.verses[v].count != HAIKU_FORM[v])
            return true;
    return false;
}

bool is_uncounted(const PoemForm& form) {
    for (const VerseCount& verse : form.verses)
        if (!verse.counted)
            return true;
    return false;
}

// "5-8-5 (line 2: "one plum branch opens early" 8)", '?' for a verse not counted.
std::string form_summary(const PoemRecord& record, const PoemForm& form) {
    std::string counts, notes;
    for (int v = 0; v < VERSES_PER_POEM; ++v) {
        const VerseCount& verse = form.verses[v];
        counts += (v ? "-" : "") + (verse.counted ? std::to_string(verse.count) : "?");
        std::string note;
        if (!verse.counted)
            note = "not counted, " + verse.why_not;
        else if (verse.count != HAIKU_FORM[v])
            note = "\"" + record.verses[v] + "\" " + std::to_string(verse.count);
        if (!note.empty())
            notes += (notes.empty() ? "" : "; ") + ("line " + std::to_string(v + 1) + ": ") + note;
    }
    return notes.empty() ? counts : counts + " (" + notes + ")";
}

// Each poem with its form, and under it each verse's count and how it was made.
void list_poems(const std::string& path, const std::vector<PoemRecord>& records,
                const std::vector<PoemForm>& forms) {
    std::printf("%s: %zu poem(s); a game shows the first %zu\n", path.c_str(), records.size(),
                std::min(records.size(), size_t(LEVEL_COUNT)));
    for (size_t r = 0; r < records.size(); ++r) {
        std::printf("  %3zu  %s  %s\n", r + 1, records[r].title.c_str(),
                    form_summary(records[r], forms[r]).c_str());
        for (const VerseCount& verse : forms[r].verses) {
            if (verse.counted)
                std::printf("       %3s  %s\n",
                            ((verse.estimated ? "~" : "") + std::to_string(verse.count)).c_str(),
                            verse.how.c_str());
            else
                std::printf("         ?  not counted: %s\n", verse.why_not.c_str());
        }
    }
}

// The poems off the form and those not counted: warnings, or with --strict
// problems. Returns the problems.
int report_form(const std::vector<PoemForm>& forms, bool strict) {
    size_t off = 0, uncounted = 0;
    for (const PoemForm& form : forms) {
        off += is_off_form(form);
        uncounted += !is_off_form(form) && is_uncounted(form);
    }
    const char* kind =
        strict ? "problem" : "warning: free form is a poet's choice (--strict makes it a problem)";
    if (off > 0)
        std::printf("  %zu poem(s) off the 5-7-5 form, a %s\n", off, kind);
    if (uncounted > 0)
        std::printf("  %zu poem(s) not counted in full, a %s\n", uncounted, kind);
    return strict ? int(off + uncounted) : 0;
}

// ---- previews ------------------------------------------------------------------

bool has_missing_glyph(const PoemRecord& record, const std::set<int32_t>& missing) {
    for (const std::string* line :
         {&record.title, &record.verses[0], &record.verses[1], &record.verses[2]}) {
        for (size_t pos = 0; pos < line->size();)
            if (missing.count(int32_t(next_utf8(*line, pos))))
                return true;
    }
    return false;
}

// A folder for the pictures: made when missing, refused when something else
// stands there.
bool make_preview_dir(const std::string& dir, std::string& why) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        why = "not a directory";
        return false;
    }
    if (mkdir(dir.c_str(), 0777) == 0)
        return true;
    why = file_error_text(errno);
    return false;
}

bool write_preview(const Options& options, const FontFile& font,
                   const std::vector<PoemRecord>& records, const std::vector<PoemForm>& forms,
                   const std::set<int32_t>& missing) {
    std::string why;
    if (!make_preview_dir(options.preview_dir, why)) {
        std::fprintf(stderr, "%s: cannot hold the previews (%s)\n", options.preview_dir.c_str(),
                     why.c_str());
        return false;
    }
    PreviewRequest request{options.preview_dir,       options.preview_width,
                           options.preview_height,    &font,
                           default_asset(ATLAS_FILE), missing};
    std::vector<PreviewCaption> captions;
    for (size_t r = 0; r < records.size(); ++r) {
        const bool flagged = is_off_form(forms[r]) || is_uncounted(forms[r]) ||
                             has_missing_glyph(records[r], missing);
        std::string counts = form_summary(records[r], forms[r]);
        counts = counts.substr(0, counts.find(' '));
        captions.push_back(
            {std::to_string(r + 1) + "  " + records[r].title + "  " + counts, flagged});
    }
    if (request.tiles_path.empty())
        std::printf("  preview: %s not found, so the pictures lack the exit button\n", ATLAS_FILE);
    if (!write_previews(request, records, captions, &why)) {
        std::fprintf(stderr, "preview: %s\n", why.c_str());
        return false;
    }
    std::printf("  preview: %zu poem screen(s) of %dx%d and %s in %s\n", records.size(),
                options.preview_width, options.preview_height, CONTACT_SHEET_FILE,
                options.preview_dir.c_str());
    if (records.size() > CONTACT_SHEET_MAX_POEMS)
        std::printf("  preview: the contact sheet shows the first %zu poems\n",
                    CONTACT_SHEET_MAX_POEMS);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--strict] [--font FONT] [--preview DIR [--size WxH]]\n"
                     "          [--cmudict FILE] [--mecab-dic DIR] COLLECTION\n"
                     "  FONT defaults to the jap.otf the game reads: your own in\n"
                     "  $XDG_DATA_HOME/plumrae if there is one, else the game's\n"
                     "  --strict    a poem off the 5-7-5 form, or not counted, is a problem\n"
                     "  --preview   writes each poem's screen as the game draws it, and a\n"
                     "              contact sheet, to DIR; WxH from %dx%d to %dx%d (%dx%d)\n"
                     "  --cmudict   the CMU Pronouncing Dictionary (%s)\n"
                     "  --mecab-dic MeCab's IPAdic in UTF-8 (%s)\n",
                     argv[0], PREVIEW_MIN_SIDE, PREVIEW_MIN_SIDE, PREVIEW_MAX_WIDTH,
                     PREVIEW_MAX_HEIGHT, DEFAULT_PREVIEW_WIDTH, DEFAULT_PREVIEW_HEIGHT,
                     SOUND_DICTIONARY_PATH, MECAB_DICTIONARY_DIR);
        return EXIT_USAGE;
    }
    std::vector<PoemFault> faults;
    std::vector<PoemRecord> records;
    std::string why;
    if (!read_collection(options.collection, faults, records, why)) {
        std::fprintf(stderr, "%s: cannot be read (%s)\n", options.collection.c_str(), why.c_str());
        return EXIT_USAGE;
    }
    if (!al_init() || !al_init_font_addon() || !al_init_ttf_addon() || !al_init_image_addon() ||
        !al_init_primitives_addon()) {
        std::fprintf(stderr, "cannot start Allegro and its font, image and primitives add-ons\n");
        return EXIT_USAGE;
    }
    if (options.font.empty() && (options.font = default_asset(FONT_FILE)).empty()) {
        std::fprintf(stderr,
                     "%s: not found in your folder nor beside the game (give one with "
                     "--font)\n",
                     FONT_FILE);
        return EXIT_USAGE;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    // The font loader would block on a named pipe as the game's would.
    const AssetFileCheck font_check = check_native_file(options.font.c_str());
    if (font_check.state != AssetFileState::Plain) {
        std::fprintf(stderr, "%s: cannot be read (%s)\n", options.font.c_str(),
                     font_check.reason.c_str());
        return EXIT_USAGE;
    }
    // The game's own checks, with every poem's characters where they are
    // drawn (the captions only with the pictures), so that a font the game
    // refuses is refused here.
    std::vector<std::string> verse_names, caption_names;
    std::vector<FontText> texts = poem_font_texts(records, GameText::Poems, true, verse_names);
    if (!options.preview_dir.empty()) {
        const std::vector<FontText> captions =
            poem_font_texts(records, GameText::Captions, false, caption_names);
        texts.insert(texts.end(), captions.begin(), captions.end());
    }
    FontFile font;
    if (!open_font_file(options.font.c_str(), texts, font, &why)) {
        std::fprintf(stderr, "%s: cannot be loaded as a font: %s (give another with --font)\n",
                     options.font.c_str(), why.c_str());
        return EXIT_USAGE;
    }

    FormSources sources;
    bool english = false, japanese = false;
    open_sources(options, records, sources, english, japanese);
    std::vector<PoemForm> forms;
    forms.reserve(records.size());
    for (const PoemRecord& record : records)
        forms.push_back(count_poem(record, sources));
    close_mecab(sources.mecab);

    list_poems(options.collection, records, forms);
    std::printf("  checked with the font %s\n", options.font.c_str());
    report_sources(options, sources, english, japanese);

    int problems = 0;
    const bool refused = std::any_of(faults.begin(), faults.end(),
                                     [](const PoemFault& f) { return is_file_fault(f.kind); });
    // A file the game refuses says why below; "no complete poem" would only hide it.
    if (records.empty() && !refused) {
        std::printf("  no complete poem: a poem is a title and three verse lines\n");
        ++problems;
    }
    for (const PoemFault& fault : faults) {
        // A byte-order mark is mended without a trace: worth knowing, no problem.
        if (fault.kind == PoemFaultKind::ByteOrderMark) {
            std::printf("  note: %s\n", describe_fault(fault).c_str());
            continue;
        }
        if (is_file_fault(fault.kind))
            std::printf("  %s\n", describe_fault(fault).c_str());
        else
            std::printf("  line %zu: %s\n", fault.line, describe_fault(fault).c_str());
        ++problems;
    }
    problems += report_blank_lines(records);
    std::set<int32_t> missing;
    problems += report_missing_glyphs(font.face, options.font, records, missing);
    if (ALLEGRO_FONT* drawn = load_font_from(font, GAME_FONT_SIZE, GAME_FONT_FLAGS, &why)) {
        report_shrunk_lines(drawn, records);
        al_destroy_font(drawn);
    }
    problems += report_form(forms, options.strict);

    const bool previewed =
        options.preview_dir.empty() || write_preview(options, font, records, forms, missing);
    close_font_file(font);
    if (!previewed)
        return EXIT_USAGE;
    if (problems == 0) {
        std::printf("no problems\n");
        return EXIT_GOOD;
    }
    std::printf("%d problem(s)\n", problems);
    return EXIT_PROBLEMS;
}
