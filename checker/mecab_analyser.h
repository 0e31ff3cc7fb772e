// MeCab, the Japanese morphological analyser, opened at run time: the
// checker reads kanji with it when it is installed and does without it when
// it is not, so neither the game nor the checker links it.
//
// open_mecab loads the library with dlopen and starts a tagger on an IPAdic
// dictionary in UTF-8 (Debian's mecab-ipadic-utf8); close_mecab releases
// both and is safe on an analyser that never opened. analyse_verse hands back
// one token a morpheme, with the dictionary's reading when it has one.
#pragma once

#include "checker/poem_form.h"

#include <string>
#include <vector>

// Where Debian puts them: the library of libmecab2, the dictionary that
// mecab-ipadic-utf8 compiles.
constexpr char MECAB_LIBRARY[] = "libmecab.so.2";
constexpr char MECAB_DICTIONARY_DIR[] = "/var/lib/mecab/dic/ipadic-utf8";

struct MecabAnalyser {
    void* library;
    void* tagger;
    const char* (*parse)(void* tagger, const char* text, size_t size);
    const char* (*error)(void* tagger);
    void (*destroy)(void* tagger);
};

// False when the library or the dictionary cannot be opened; why then says
// which, in words for the player, and nothing stays open.
bool open_mecab(MecabAnalyser& mecab, const char* library, const char* dictionary_dir,
                std::string* why);

// The tokens of one verse. False (tokens empty) when the analyser fails.
bool analyse_verse(MecabAnalyser& mecab, const std::string& verse,
                   std::vector<JapaneseToken>& tokens);

void close_mecab(MecabAnalyser& mecab);

// The analyser's output as tokens: lines of "surface<TAB>features" up to
// "EOS", the reading being the eighth feature (IPAdic's 読み) unless it is
// "*" or missing, as it is for unknown words.
std::vector<JapaneseToken> parse_mecab_output(const std::string& output);
