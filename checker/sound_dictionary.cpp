/*
 * Reads a pronouncing dictionary a line at a time and keeps only the entries of wanted words. The
 * loader first checks that the path is a plain readable file, then reads at most one byte past the
 * cap. It refuses the file on a read error or when it is too big, and only then parses the bytes.
 */
#include "checker/sound_dictionary.h"

#include "files/asset.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

void read_sound_dictionary(const char* bytes, size_t size,
                           const std::unordered_set<std::string>& wanted, SoundDictionary& out) {
    std::string word;
    size_t start = 0;
    while (start < size) {
        const char* end = static_cast<const char*>(std::memchr(bytes + start, '\n', size - start));
        // A last line with no newline ends at size.
        const size_t line_end = end ? size_t(end - bytes) : size;
        int syllables = 0;
        bool sibilant = false;
        if (parse_dictionary_line(bytes + start, line_end - start, word, syllables, sibilant) &&
            wanted.count(word)) {
            WordSounds& sounds = out[word];
            // Only the first pronunciation sets ends_in_sibilant; later ones only add syllable
            // counts.
            if (sounds.syllables.empty())
                sounds.ends_in_sibilant = sibilant;
            sounds.syllables.push_back(syllables);
        }
        // Past the final line this gives size + 1, which ends the loop.
        start = line_end + 1;
    }
}

bool load_sound_dictionary(const char* path, const std::unordered_set<std::string>& wanted,
                           SoundDictionary& out, std::string* why) {
    const AssetFileCheck check = check_native_file(path);
    if (check.state != AssetFileState::Plain) {
        *why = check.reason;
        return false;
    }
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        *why = file_error_text(errno);
        return false;
    }
    // One byte past the cap tells a file that is too big from one that fits.
    std::vector<char> bytes(SOUND_DICTIONARY_MAX_BYTES + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) {
        *why = "a read error";
        return false;
    }
    if (got > SOUND_DICTIONARY_MAX_BYTES) {
        *why = "larger than " + std::to_string(SOUND_DICTIONARY_MAX_BYTES >> 20) +
               " MB, so no pronouncing dictionary";
        return false;
    }
    // out is touched only here, after every check has passed.
    read_sound_dictionary(bytes.data(), got, wanted, out);
    return true;
}
