/*
 * Loads MeCab at run time with dlopen, starts a tagger whose output format is fixed by its
 * arguments, and turns that text output into tokens. open_mecab must succeed before analyse_verse
 * is called. Every failure path in open_mecab goes through close_mecab, which destroys the tagger
 * before closing the library and then resets the struct. parse_mecab_output reads each line as
 * surface, a tab, then comma-separated features, and stops at EOS.
 */
#include "checker/mecab_analyser.h"

#include "files/asset.h"

#include <dlfcn.h>

namespace {

// IPAdic's features: part of speech and three subdivisions, conjugation type
// and form, base form, reading, pronunciation.
const size_t READING_FEATURE = 7;

using NewTagger = void* (*)(int argc, char** argv);

std::string dl_reason() {
    const char* reason = dlerror();
    return reason ? reason : "unknown reason";
}

} // namespace

bool open_mecab(MecabAnalyser& mecab, const char* library, const char* dictionary_dir,
                std::string* why) {
    // Value-initialising first leaves every pointer null, so close_mecab on an early failure
    // touches only what was really opened.
    mecab = MecabAnalyser{};
    // The dictionary is looked at first: without it MeCab only prints its
    // own complaint to standard error.
    const std::string system_dictionary = std::string(dictionary_dir) + "/sys.dic";
    const AssetFileCheck check = check_native_file(system_dictionary.c_str());
    if (check.state != AssetFileState::Plain) {
        *why = "no IPAdic dictionary at " + std::string(dictionary_dir) + " (" + check.reason + ")";
        return false;
    }
    mecab.library = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!mecab.library) {
        *why = "the library " + std::string(library) + " cannot be opened (" + dl_reason() + ")";
        return false;
    }
    const NewTagger new_tagger = reinterpret_cast<NewTagger>(dlsym(mecab.library, "mecab_new"));
    mecab.parse =
        reinterpret_cast<decltype(mecab.parse)>(dlsym(mecab.library, "mecab_sparse_tostr2"));
    mecab.error = reinterpret_cast<decltype(mecab.error)>(dlsym(mecab.library, "mecab_strerror"));
    mecab.destroy =
        reinterpret_cast<decltype(mecab.destroy)>(dlsym(mecab.library, "mecab_destroy"));
    if (!new_tagger || !mecab.parse || !mecab.error || !mecab.destroy) {
        *why = std::string(library) + " is not the MeCab library this program knows";
        close_mecab(mecab);
        return false;
    }
    // An argument list, not one string: MeCab would split a string at its
    // spaces, and a dictionary path is taken whole. No resource file of the
    // machine's or the player's may change the output's format, so none is read.
    std::string arguments[] = {"mecab",
                               "--rcfile=/dev/null",
                               "--dicdir=" + std::string(dictionary_dir),
                               "--node-format=%m\\t%H\\n",
                               "--unk-format=%m\\t%H\\n",
                               "--bos-format=",
                               "--eos-format=EOS\\n"};
    // The pointers point into the strings above, which must outlive the call to new_tagger; they
    // are non-const because the entry point takes char**.
    char* argv[sizeof arguments / sizeof arguments[0]];
    for (size_t i = 0; i < sizeof arguments / sizeof arguments[0]; ++i)
        argv[i] = &arguments[i][0];
    mecab.tagger = new_tagger(int(sizeof arguments / sizeof arguments[0]), argv);
    if (!mecab.tagger) {
        // No tagger exists yet, so the error is asked for with a null tagger.
        const char* reason = mecab.error(nullptr);
        *why = "MeCab cannot start on " + std::string(dictionary_dir) + " (" +
               (reason ? reason : "unknown reason") + ")";
        close_mecab(mecab);
        return false;
    }
    return true;
}

bool analyse_verse(MecabAnalyser& mecab, const std::string& verse,
                   std::vector<JapaneseToken>& tokens) {
    tokens.clear();
    // The size is passed along, so the verse needs no terminator of its own.
    const char* output = mecab.parse(mecab.tagger, verse.data(), verse.size());
    if (!output)
        return false;
    tokens = parse_mecab_output(output);
    return true;
}

void close_mecab(MecabAnalyser& mecab) {
    if (mecab.tagger)
        mecab.destroy(mecab.tagger);
    if (mecab.library)
        dlclose(mecab.library);
    // The reset makes a second close_mecab a no-op.
    mecab = MecabAnalyser{};
}

std::vector<JapaneseToken> parse_mecab_output(const std::string& output) {
    std::vector<JapaneseToken> tokens;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        // For a last line without a newline, start passes the end and the loop stops.
        start = end + 1;
        const size_t tab = line.find('\t');
        // Checked before the tab test, because the EOS line has no tab.
        if (line == "EOS")
            break;
        // Skips lines with no tab or an empty surface.
        if (tab == std::string::npos || tab == 0)
            continue;
        JapaneseToken token{line.substr(0, tab), ""};
        size_t field_start = tab + 1;
        // find returns npos when a comma is missing, and npos + 1 wraps to 0, which ends the loop
        // and marks the reading as absent. For "猫\t名詞,一般,*,*,*,*,猫,ネコ,ネコ", seven commas are passed
        // and field_start lands on the first ネコ.
        for (size_t field = 0; field < READING_FEATURE && field_start != 0; ++field)
            field_start = line.find(',', field_start) + 1;
        if (field_start != 0) {
            const std::string reading =
                line.substr(field_start, line.find(',', field_start) - field_start);
            if (reading != "*")
                token.reading = reading;
        }
        tokens.push_back(token);
    }
    return tokens;
}
