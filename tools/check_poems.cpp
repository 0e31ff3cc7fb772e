// plumrae-check-poems: checks a poem collection before it ships. It reads the
// file with the game's own reader and reports the poems, everything the game
// would mend or drop, every fault for which the game would refuse the whole
// file (UTF-16 text, lines ended by a carriage return alone, a line with no
// end in the part the game reads), and every character the game font cannot
// draw. A collection that is no plain file (a directory, a named pipe, a
// device) is not read at all, as the game does not read it.
//
// Exit status: 0 nothing to report, 1 problems found, 2 bad usage or a file
// (collection or font) that cannot be read.
#include "app/asset_file.h"
#include "app/font_file.h"
#include "app/shell.h"
#include "game/levels.h"
#include "game/poem_reader.h"
#include "tools/glyph_probe.h"

#include <allegro5/allegro_ttf.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const int EXIT_GOOD = 0;
const int EXIT_PROBLEMS = 1;
const int EXIT_USAGE = 2;

struct Options {
    std::string collection;
    std::string font;
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
            options.font = argv[++i];
        } else if (argv[i][0] == '-' || !options.collection.empty()) {
            return false;
        } else {
            options.collection = argv[i];
        }
    }
    return !options.collection.empty();
}

// The font the game would draw these poems with for this player: their own
// jap.otf, else the one in "data" beside this program (as installed), else the
// build tree's, which keeps this program in tools/ beside data/. Works from any
// working directory. Returns "" when none is there.
std::string default_font() {
    std::vector<std::string> candidates;
    const std::string player = player_data_dir();
    if (!player.empty())
        candidates.push_back(player + "/" + FONT_FILE);
    ALLEGRO_PATH* dir = al_get_standard_path(ALLEGRO_RESOURCES_PATH);
    if (dir) {
        al_set_path_filename(dir, FONT_FILE);
        al_append_path_component(dir, "data");
        candidates.push_back(al_path_cstr(dir, ALLEGRO_NATIVE_PATH_SEP));
        al_remove_path_component(dir, -1);
        if (al_get_path_num_components(dir) > 1 &&
            std::strcmp(al_get_path_component(dir, -1), "tools") == 0) {
            al_remove_path_component(dir, -1);
            al_append_path_component(dir, "data");
            candidates.push_back(al_path_cstr(dir, ALLEGRO_NATIVE_PATH_SEP));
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
        why = std::strerror(errno);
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

// Reports each character the font lacks once, at the first line using it.
int report_missing_glyphs(ALLEGRO_FONT* font, const std::string& font_path,
                          const std::vector<PoemRecord>& records) {
    std::map<int32_t, bool> known;
    int problems = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        const std::string* lines[LINES_PER_RECORD] = {&records[r].title, &records[r].verses[0],
                                                      &records[r].verses[1], &records[r].verses[2]};
        for (int l = 0; l < LINES_PER_RECORD; ++l) {
            ALLEGRO_USTR_INFO info;
            const ALLEGRO_USTR* us = al_ref_buffer(&info, lines[l]->data(), lines[l]->size());
            int pos = 0;
            int32_t c;
            while ((c = al_ustr_get_next(us, &pos)) >= 0) {
                if (known.count(c))
                    continue;
                known[c] = font_has_glyph(font, c);
                if (known[c])
                    continue;
                char utf8[5] = {0};
                al_utf8_encode(utf8, c);
                std::printf("  line %zu: U+%04X '%s' is not in %s\n", r * LINES_PER_RECORD + l + 1,
                            unsigned(c), utf8, font_path.c_str());
                ++problems;
            }
        }
    }
    return problems;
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

void list_poems(const std::string& path, const std::vector<PoemRecord>& records) {
    std::printf("%s: %zu poem(s); a game shows the first %zu\n", path.c_str(), records.size(),
                std::min(records.size(), size_t(LEVEL_COUNT)));
    for (size_t r = 0; r < records.size(); ++r)
        std::printf("  %3zu  %s\n", r + 1, records[r].title.c_str());
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--font FONT] COLLECTION\n"
                     "  FONT defaults to the jap.otf the game reads: your own in\n"
                     "  $XDG_DATA_HOME/plumrae if there is one, else the game's\n",
                     argv[0]);
        return EXIT_USAGE;
    }
    std::vector<PoemFault> faults;
    std::vector<PoemRecord> records;
    std::string why;
    if (!read_collection(options.collection, faults, records, why)) {
        std::fprintf(stderr, "%s: cannot be read (%s)\n", options.collection.c_str(), why.c_str());
        return EXIT_USAGE;
    }
    if (!al_init() || !al_init_font_addon() || !al_init_ttf_addon()) {
        std::fprintf(stderr, "cannot start Allegro and its font add-ons\n");
        return EXIT_USAGE;
    }
    if (options.font.empty() && (options.font = default_font()).empty()) {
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
    // The game's own checks, so that a font the game refuses is refused here.
    ALLEGRO_FONT* font = load_checked_font(options.font.c_str(), -30, ALLEGRO_TTF_MONOCHROME, &why);
    if (!font) {
        std::fprintf(stderr, "%s: cannot be loaded as a font: %s (give another with --font)\n",
                     options.font.c_str(), why.c_str());
        return EXIT_USAGE;
    }

    list_poems(options.collection, records);
    std::printf("  checked with the font %s\n", options.font.c_str());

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
    problems += report_missing_glyphs(font, options.font, records);
    al_destroy_font(font);

    if (problems == 0) {
        std::printf("no problems\n");
        return EXIT_GOOD;
    }
    std::printf("%d problem(s)\n", problems);
    return EXIT_PROBLEMS;
}
