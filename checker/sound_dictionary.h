// The CMU Pronouncing Dictionary, read for the English words of a collection.
//
// The dictionary is plain text, an entry a line ("every(2) EH V R IY"), as
// Debian's pocketsphinx-en-us ships it. Only the entries of the words asked
// for are kept, so a check costs little memory. read_sound_dictionary works
// on plain bytes; load_sound_dictionary reads a file into it and refuses
// anything but a plain file of at most SOUND_DICTIONARY_MAX_BYTES.
#pragma once

#include "checker/poem_form.h"

#include <cstddef>
#include <string>
#include <unordered_set>

constexpr char SOUND_DICTIONARY_PATH[] = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";
// Four times the size of the dictionary as shipped.
constexpr size_t SOUND_DICTIONARY_MAX_BYTES = 16 * 1024 * 1024;

// Adds to out the entries of the words in wanted, each word's pronunciations
// in the order of the file. Lines that are no entry are skipped.
void read_sound_dictionary(const char* bytes, size_t size,
                           const std::unordered_set<std::string>& wanted, SoundDictionary& out);

// False when the file cannot be read; why then says so. out is left as it was.
bool load_sound_dictionary(const char* path, const std::unordered_set<std::string>& wanted,
                           SoundDictionary& out, std::string* why);
