// The form of a haiku: the morae of a Japanese verse, the syllables of an
// English one, and how each count was made.
//
// The counts are made from what the caller hands in, never from a file: a
// Japanese verse as the analyser's tokens with their readings (or as runs of
// one script each, when there is no analyser), an English verse with the
// dictionary's entries for its words (an empty table when there is no
// dictionary, and then every word is estimated). So every rule here runs
// without MeCab and without the dictionary. Nothing is kept between calls;
// everything returns by value.
//
// The rules a writer should know, decided here:
// - Japanese: each kana is a mora; a small ゃゅょぁぃぅぇぉゎ (or its
//   katakana) joins the kana before it, also where the analyser cut the
//   two into tokens of their own (に | ゃん); ん, っ and ー are a mora each.
//   Punctuation and spaces are silent. Kanji are read by the analyser.
// - Digits in either language are read as a cardinal number (17 as
//   ジュウナナ or "seventeen"; 1945 as "one thousand nine hundred
//   forty-five"), one with a leading zero or more than twelve digits digit by
//   digit; such a count is marked estimated, since a writer may say it
//   otherwise. Write the number out to count it as you say it.
// - Latin letters in a Japanese verse: a word in capitals (NHK, SL) is spelt
//   out with the letters' Japanese names, estimated; any other word in Latin
//   letters has no reading there, so the verse is not counted.
// - English: a word counts as the dictionary's first pronunciation says; its
//   others are shown beside the count, never taken to bring a verse to the
//   form (every 3, or 2; fire 2, or 1; interest 2, or 3).
// - English: a hyphenated word the dictionary lacks is counted part by part;
//   "'s" after a word the dictionary lacks adds a syllable after a hissing
//   sound (rose's) and none otherwise; a word with a letter outside English
//   (é, ß) counts only when the dictionary knows it with plain letters (café
//   as cafe); any other unknown word is estimated by spelling rules.
// - A verse with a letter of any other script (Hangul, Cyrillic, an emoji) is
//   not counted: its language is not guessed.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// The count a haiku's three verses ask for.
constexpr int HAIKU_FORM[3] = {5, 7, 5};

enum class VerseLanguage {
    Japanese,  // has kana or kanji
    English,   // has Latin letters and no other script
    Neither,   // a letter of another script
    NoLetters, // digits, punctuation and spaces alone: the poem's language decides
};

// One token of a Japanese verse: its text and, when the analyser knew it,
// its reading in katakana ("" when it had none).
struct JapaneseToken {
    std::string surface;
    std::string reading;
};

// What the dictionary says of one word: the syllables of each of its
// pronunciations, the usual one first, and whether that one ends in a hissing
// sound (S Z SH ZH CH JH), after which "'s" is a syllable of its own.
struct WordSounds {
    std::vector<int> syllables;
    bool ends_in_sibilant;
};
// Keyed by the word in lower case with a plain apostrophe ("nobody's").
using SoundDictionary = std::unordered_map<std::string, WordSounds>;

struct VerseCount {
    bool counted;        // false: why_not says why, count is 0
    int count;           // morae or syllables
    bool estimated;      // some part of the count is a rule's guess
    std::string how;     // the reading in morae, or each word with its syllables
    std::string why_not; // the part that could not be counted, and why
};

// The language of a verse by its script alone.
VerseLanguage verse_language(const std::string& verse);

// A verse cut into runs of one kind of character each (kana, kanji, digits,
// Latin letters, punctuation), none with a reading: the tokens to count when
// there is no analyser.
std::vector<JapaneseToken> split_by_script(const std::string& verse);

// The morae of a Japanese verse from its tokens. Digits, and Latin letters
// with no reading, are read by the rules above; a token of kanji without a
// reading leaves the verse not counted.
VerseCount count_morae(const std::vector<JapaneseToken>& tokens);

// A reading cut into its morae ("シャッター" gives シャ, ッ, タ, ー).
// Punctuation is dropped. False when it holds anything but kana.
bool split_morae(const std::string& kana, std::vector<std::string>& morae);

// The syllables of an English verse. Where the dictionary gives a word more
// than one pronunciation, the word counts as the first says, and the others
// are shown beside it ("every 3 (or 2)"): never chosen to fit the form.
VerseCount count_syllables(const std::string& verse, const SoundDictionary& dictionary);

// The keys count_syllables may look a verse's words up by: each word, and the
// parts and bases it falls back on.
std::vector<std::string> dictionary_keys(const std::string& verse);

// The syllables of a word by spelling rules alone, at least 1.
int estimate_syllables(const std::string& word);

// One line of the CMU Pronouncing Dictionary as plain text ("every(2) EH V R
// IY"): the word in lower case, without the "(2)" of a variant, and its
// syllables (its vowel phones). False for a line that is no entry.
bool parse_dictionary_line(const char* line, size_t size, std::string& word, int& syllables,
                           bool& ends_in_sibilant);
