#include "checker/poem_form.h"

#include "readers/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// ---- characters ------------------------------------------------------------

enum class CharKind {
    Kana,      // a mora of its own
    SmallKana, // joins the kana before it
    KanaMark,  // a separate voicing mark, part of the kana before it
    Kanji,
    Digit,
    Latin,         // A-Z, a-z, and their full-width forms
    AccentedLatin, // Latin letters outside ASCII: é, ß, ø...
    Silent,        // spaces, punctuation, dashes, brackets
    Other,         // any other script or symbol
};

struct CharRange {
    char32_t first;
    char32_t last;
    CharKind kind;
};

// Looked up from the top; the first range that holds a character decides, so
// the single characters come before the blocks around them.
// first     last      kind
const CharRange CHAR_RANGES[] = {
    {0x0030, 0x0039, CharKind::Digit},     {0x0041, 0x005A, CharKind::Latin},
    {0x0061, 0x007A, CharKind::Latin},     {0x0000, 0x007F, CharKind::Silent},
    {0x00D7, 0x00D7, CharKind::Silent}, // ×
    {0x00F7, 0x00F7, CharKind::Silent}, // ÷
    {0x0080, 0x00BF, CharKind::Silent},    {0x00C0, 0x024F, CharKind::AccentedLatin},
    {0x2000, 0x206F, CharKind::Silent},    // general punctuation: dashes, quotes, ellipsis
    {0x3000, 0x3004, CharKind::Silent},    // ideographic space, 、。〃
    {0x3005, 0x3007, CharKind::Kanji},     // 々〆〇
    {0x3008, 0x303F, CharKind::Silent},    // brackets, 〜
    {0x3041, 0x3041, CharKind::SmallKana}, // ぁ
    {0x3043, 0x3043, CharKind::SmallKana}, {0x3045, 0x3045, CharKind::SmallKana},
    {0x3047, 0x3047, CharKind::SmallKana}, {0x3049, 0x3049, CharKind::SmallKana},
    {0x3083, 0x3083, CharKind::SmallKana}, // ゃ
    {0x3085, 0x3085, CharKind::SmallKana}, {0x3087, 0x3087, CharKind::SmallKana},
    {0x308E, 0x308E, CharKind::SmallKana}, // ゎ
    {0x3041, 0x3096, CharKind::Kana},      // っ, ゕ and ゖ are morae of their own
    {0x3099, 0x309C, CharKind::KanaMark},  {0x309D, 0x309E, CharKind::Kana}, // ゝゞ
    {0x30A1, 0x30A1, CharKind::SmallKana},                                   // ァ
    {0x30A3, 0x30A3, CharKind::SmallKana}, {0x30A5, 0x30A5, CharKind::SmallKana},
    {0x30A7, 0x30A7, CharKind::SmallKana}, {0x30A9, 0x30A9, CharKind::SmallKana},
    {0x30E3, 0x30E3, CharKind::SmallKana}, // ャ
    {0x30E5, 0x30E5, CharKind::SmallKana}, {0x30E7, 0x30E7, CharKind::SmallKana},
    {0x30EE, 0x30EE, CharKind::SmallKana}, // ヮ
    {0x30A1, 0x30FA, CharKind::Kana},      // ッ, ヵ and ヶ are morae of their own
    {0x30FB, 0x30FB, CharKind::Silent},    // ・
    {0x30FC, 0x30FE, CharKind::Kana},      // ー, ヽヾ
    {0x3400, 0x4DBF, CharKind::Kanji},     {0x4E00, 0x9FFF, CharKind::Kanji},
    {0xF900, 0xFAFF, CharKind::Kanji},     {0xFF10, 0xFF19, CharKind::Digit},
    {0xFF21, 0xFF3A, CharKind::Latin},     {0xFF41, 0xFF5A, CharKind::Latin},
    {0xFF01, 0xFF65, CharKind::Silent},    // full-width punctuation, ｡｢｣､･
    {0xFF67, 0xFF6E, CharKind::SmallKana}, // half-width ｧ to ｮ
    {0xFF66, 0xFF9D, CharKind::Kana},      {0xFF9E, 0xFF9F, CharKind::KanaMark},
    {0x20000, 0x3FFFF, CharKind::Kanji},
};

CharKind char_kind(char32_t c) {
    for (const CharRange& range : CHAR_RANGES)
        if (c >= range.first && c <= range.last)
            return range.kind;
    return CharKind::Other;
}

std::u32string decode(const std::string& text) {
    std::u32string out;
    for (size_t pos = 0; pos < text.size();)
        out += next_utf8(text, pos);
    return out;
}

std::string encode(const std::u32string& text) {
    std::string out;
    for (char32_t c : text)
        append_utf8(out, c);
    return out;
}

bool all_of_kinds(const std::u32string& text, std::initializer_list<CharKind> kinds) {
    return std::all_of(text.begin(), text.end(), [&](char32_t c) {
        return std::find(kinds.begin(), kinds.end(), char_kind(c)) != kinds.end();
    });
}

bool is_kana_kind(CharKind kind) {
    return kind == CharKind::Kana || kind == CharKind::SmallKana || kind == CharKind::KanaMark;
}

// Full-width digits and letters as ASCII, so "１７" reads as 17.
char32_t narrow(char32_t c) {
    return c >= 0xFF01 && c <= 0xFF5E ? c - 0xFF01 + 0x21 : c;
}

// Hiragana shown as katakana, as the analyser gives its readings.
char32_t to_katakana(char32_t c) {
    return (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E ? c + 0x60 : c;
}

// ---- numbers -----------------------------------------------------------------

const int MAX_CARDINAL_DIGITS = 12;

// A digit's reading in each place of a group of four, with the sound changes
// of 300, 600, 800, 3000 and 8000.
// digit      ones        tens              hundreds         thousands
const char* const JAPANESE_PLACES[10][4] = {
    {"", "", "", ""},
    {"イチ", "ジュウ", "ヒャク", "セン"},
    {"ニ", "ニジュウ", "ニヒャク", "ニセン"},
    {"サン", "サンジュウ", "サンビャク", "サンゼン"},
    {"ヨン", "ヨンジュウ", "ヨンヒャク", "ヨンセン"},
    {"ゴ", "ゴジュウ", "ゴヒャク", "ゴセン"},
    {"ロク", "ロクジュウ", "ロッピャク", "ロクセン"},
    {"ナナ", "ナナジュウ", "ナナヒャク", "ナナセン"},
    {"ハチ", "ハチジュウ", "ハッピャク", "ハッセン"},
    {"キュウ", "キュウジュウ", "キュウヒャク", "キュウセン"},
};
// The unit after each group of four digits, from the lowest.
const char* const JAPANESE_GROUPS[] = {"", "マン", "オク"};
const char* const JAPANESE_DIGITS[10] = {"ゼロ", "イチ", "ニ",   "サン", "ヨン",
                                         "ゴ",   "ロク", "ナナ", "ハチ", "キュウ"};

bool read_digit_by_digit(const std::string& digits) {
    return digits.size() > size_t(MAX_CARDINAL_DIGITS) || (digits.size() > 1 && digits[0] == '0');
}

// ASCII digits as a Japanese reading in katakana.
std::string japanese_number(const std::string& digits) {
    std::string out;
    if (read_digit_by_digit(digits) || digits.find_first_not_of('0') == std::string::npos) {
        for (char d : digits)
            out += JAPANESE_DIGITS[d - '0'];
        return out;
    }
    const size_t groups = (digits.size() + 3) / 4;
    for (size_t g = groups; g-- > 0;) {
        std::string group_reading;
        for (int place = 3; place >= 0; --place) {
            const size_t from_end = g * 4 + size_t(place);
            if (from_end >= digits.size())
                continue;
            const int d = digits[digits.size() - 1 - from_end] - '0';
            // A thousand before マン or オク is イッセン, not セン.
            if (d == 1 && place == 3 && g > 0)
                group_reading += "イッセン";
            else
                group_reading += JAPANESE_PLACES[d][place];
        }
        if (!group_reading.empty())
            out += group_reading + JAPANESE_GROUPS[g];
    }
    return out;
}

struct NumberWord {
    const char* word;
    int syllables;
};
// word         syllables
const NumberWord ENGLISH_SMALL[20] = {
    {"zero", 2},    {"one", 1},     {"two", 1},       {"three", 1},    {"four", 1},
    {"five", 1},    {"six", 1},     {"seven", 2},     {"eight", 1},    {"nine", 1},
    {"ten", 1},     {"eleven", 3},  {"twelve", 1},    {"thirteen", 2}, {"fourteen", 2},
    {"fifteen", 2}, {"sixteen", 2}, {"seventeen", 3}, {"eighteen", 2}, {"nineteen", 2},
};
const NumberWord ENGLISH_TENS[10] = {
    {"", 0},      {"", 0},      {"twenty", 2},  {"thirty", 2}, {"forty", 2},
    {"fifty", 2}, {"sixty", 2}, {"seventy", 3}, {"eighty", 2}, {"ninety", 2},
};
const NumberWord ENGLISH_HUNDRED = {"hundred", 2};
// The name of each group of three digits, from the lowest.
const NumberWord ENGLISH_GROUPS[] = {{"", 0}, {"thousand", 2}, {"million", 2}, {"billion", 2}};

void add_word(const NumberWord& w, std::string& words, int& syllables) {
    if (w.word[0] == 0)
        return;
    if (!words.empty())
        words += ' ';
    words += w.word;
    syllables += w.syllables;
}

// A number below 1000 in words, "nine hundred forty-five".
void english_below_thousand(int n, std::string& words, int& syllables) {
    if (n >= 100) {
        add_word(ENGLISH_SMALL[n / 100], words, syllables);
        add_word(ENGLISH_HUNDRED, words, syllables);
        n %= 100;
    }
    if (n >= 20) {
        add_word(ENGLISH_TENS[n / 10], words, syllables);
        if (n % 10 != 0) {
            words += '-';
            words += ENGLISH_SMALL[n % 10].word;
            syllables += ENGLISH_SMALL[n % 10].syllables;
        }
    } else if (n > 0) {
        add_word(ENGLISH_SMALL[n], words, syllables);
    }
}

// ASCII digits in English words; returns the syllables.
int english_number(const std::string& digits, std::string& words) {
    int syllables = 0;
    if (read_digit_by_digit(digits) || digits.find_first_not_of('0') == std::string::npos) {
        for (char d : digits)
            add_word(ENGLISH_SMALL[d - '0'], words, syllables);
        return syllables;
    }
    const size_t groups = (digits.size() + 2) / 3;
    for (size_t g = groups; g-- > 0;) {
        const size_t end = digits.size() - g * 3;
        const size_t begin = end >= 3 ? end - 3 : 0;
        const int n = std::stoi(digits.substr(begin, end - begin));
        if (n == 0)
            continue;
        english_below_thousand(n, words, syllables);
        add_word(ENGLISH_GROUPS[g], words, syllables);
    }
    return syllables;
}

// ---- Japanese ----------------------------------------------------------------

// The letters' names as Japanese spells them out in an acronym.
const char* const LETTER_NAMES[26] = {
    "エー",   "ビー",   "シー", "ディー", "イー",       "エフ",     "ジー", "エイチ", "アイ",
    "ジェー", "ケー",   "エル", "エム",   "エヌ",       "オー",     "ピー", "キュー", "アール",
    "エス",   "ティー", "ユー", "ブイ",   "ダブリュー", "エックス", "ワイ", "ゼット",
};

// What one token gives the verse: its morae, or why it has none.
struct TokenReading {
    bool read;
    bool estimated;
    std::vector<std::string> morae;
    std::string why_not;
};

TokenReading read_kana(const std::string& kana, bool estimated) {
    TokenReading r{true, estimated, {}, ""};
    r.read = split_morae(kana, r.morae);
    return r;
}

TokenReading read_token(const JapaneseToken& token) {
    const std::u32string surface = decode(token.surface);
    std::u32string narrowed;
    for (char32_t c : surface)
        narrowed += narrow(c);
    if (all_of_kinds(surface, {CharKind::Silent}))
        return {true, false, {}, ""};
    if (all_of_kinds(surface, {CharKind::Digit}))
        return read_kana(japanese_number(encode(narrowed)), true);
    if (!token.reading.empty()) {
        TokenReading r = read_kana(token.reading, false);
        if (r.read)
            return r;
    }
    if (all_of_kinds(surface,
                     {CharKind::Kana, CharKind::SmallKana, CharKind::KanaMark, CharKind::Silent}))
        return read_kana(token.surface, false);
    if (all_of_kinds(surface, {CharKind::Latin})) {
        const bool capitals = std::all_of(narrowed.begin(), narrowed.end(),
                                          [](char32_t c) { return c >= 'A' && c <= 'Z'; });
        if (capitals) {
            std::string spelt;
            for (char32_t c : narrowed)
                spelt += LETTER_NAMES[c - 'A'];
            return read_kana(spelt, true);
        }
        return {false, false, {}, token.surface + " in Latin letters has no Japanese reading"};
    }
    return {false, false, {}, token.surface + " has no reading"};
}

// Runs of digits that the analyser cut apart are one number.
std::vector<JapaneseToken> join_digits(const std::vector<JapaneseToken>& tokens) {
    std::vector<JapaneseToken> joined;
    bool last_was_digits = false;
    for (const JapaneseToken& token : tokens) {
        const std::u32string surface = decode(token.surface);
        const bool digits = !surface.empty() && all_of_kinds(surface, {CharKind::Digit});
        if (digits && last_was_digits)
            joined.back().surface += token.surface;
        else
            joined.push_back(token);
        last_was_digits = digits;
    }
    return joined;
}

std::string join_morae(const std::vector<std::string>& morae) {
    std::string out;
    for (const std::string& mora : morae) {
        if (!out.empty())
            out += "・";
        out += mora;
    }
    return out;
}

// ---- English -----------------------------------------------------------------

bool is_apostrophe(char32_t c) {
    return c == '\'' || c == 0x2019 || c == 0x2018;
}

bool is_hyphen(char32_t c) {
    return c == '-' || c == 0x2010 || c == 0x2011;
}

bool is_word_char(char32_t c) {
    const CharKind kind = char_kind(c);
    return kind == CharKind::Latin || kind == CharKind::AccentedLatin || kind == CharKind::Digit;
}

// The letters of Latin-1 and Latin Extended-A folded to plain ones, for the
// dictionary's spelling: "café" is looked up as "cafe". Letters not here stay
// as they are and so are found in no entry.
struct Fold {
    char32_t first;
    char32_t last;
    char plain;
};
// first   last    plain
const Fold FOLDS[] = {
    {0xC0, 0xC5, 'a'}, {0xC7, 0xC7, 'c'}, {0xC8, 0xCB, 'e'}, {0xCC, 0xCF, 'i'}, {0xD1, 0xD1, 'n'},
    {0xD2, 0xD6, 'o'}, {0xD8, 0xD8, 'o'}, {0xD9, 0xDC, 'u'}, {0xDD, 0xDD, 'y'}, {0xE0, 0xE5, 'a'},
    {0xE7, 0xE7, 'c'}, {0xE8, 0xEB, 'e'}, {0xEC, 0xEF, 'i'}, {0xF1, 0xF1, 'n'}, {0xF2, 0xF6, 'o'},
    {0xF8, 0xF8, 'o'}, {0xF9, 0xFC, 'u'}, {0xFD, 0xFD, 'y'}, {0xFF, 0xFF, 'y'},
};

// A word as the dictionary spells it: lower case, plain letters, a plain
// apostrophe; accented tells whether a letter was folded or left outside.
std::string dictionary_spelling(const std::u32string& word, bool& accented) {
    std::string out;
    accented = false;
    for (char32_t c : word) {
        c = narrow(c);
        if (is_apostrophe(c)) {
            out += '\'';
        } else if (c < 0x80) {
            out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        } else {
            accented = true;
            const Fold* fold = std::find_if(std::begin(FOLDS), std::end(FOLDS), [c](const Fold& f) {
                return c >= f.first && c <= f.last;
            });
            if (fold != std::end(FOLDS))
                out += fold->plain;
            else
                append_utf8(out, c);
        }
    }
    return out;
}

// The words of an English verse: letters and digits, with apostrophes and
// hyphens inside a word (and an apostrophe before one, as in 'tis, or after
// a plural, as in birds') kept.
std::vector<std::u32string> english_words(const std::string& verse) {
    const std::u32string text = decode(verse);
    std::vector<std::u32string> words;
    std::u32string word;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const bool next_is_word = i + 1 < text.size() && is_word_char(text[i + 1]);
        const bool inside = (is_apostrophe(c) || is_hyphen(c)) && !word.empty() && next_is_word;
        const bool leading = is_apostrophe(c) && word.empty() && next_is_word;
        const bool plural =
            is_apostrophe(c) && !word.empty() && (word.back() == 's' || word.back() == 'S');
        if (is_word_char(c) || inside || leading || plural) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool is_vowel(char c) {
    return std::strchr("aeiouy", c) != nullptr;
}

// Letter pairs that spell two syllables though they look like one vowel.
const char* const SPLIT_PAIRS[] = {"ia", "eo", "uo", "oe", "ua"};

int count_vowel_groups(const std::string& w) {
    int groups = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        if (!is_vowel(w[i]) || (w[i] == 'y' && i == 0))
            continue;
        if (i == 0 || !is_vowel(w[i - 1]) || (w[i - 1] == 'y' && i - 1 == 0)) {
            ++groups;
            continue;
        }
        const char pair[3] = {w[i - 1], w[i], 0};
        for (const char* split : SPLIT_PAIRS)
            if (std::strcmp(pair, split) == 0 && i + 1 < w.size())
                ++groups;
    }
    return groups;
}

// One word's count: each pronunciation's syllables, the way it was found, and
// whether that way is a guess; or not counted.
struct WordCount {
    bool counted;
    bool estimated;
    std::vector<int> syllables;
    std::string shown;   // the word as written
    std::string via;     // "nobody + 's", "seventeen"; "" for a plain entry
    std::string why_not; // when not counted
};

bool hissing_spelling(const std::string& base) {
    for (const char* tail : {"s", "z", "x", "ch", "sh", "ce", "ge", "se", "ze"})
        if (ends_with(base, tail))
            return true;
    return false;
}

WordCount count_word(const std::u32string& written, const SoundDictionary& dictionary);

WordCount count_number(const std::string& digits, const std::string& shown) {
    std::string words;
    const int syllables = english_number(digits, words);
    return {true, true, {syllables}, shown, words, ""};
}

// A word the dictionary lacks, made of parts or a base it may know.
WordCount count_unknown(const std::string& key, const std::u32string& written, bool accented,
                        const SoundDictionary& dictionary) {
    const std::string shown = encode(written);
    const size_t hyphen = key.find('-');
    if (hyphen != std::string::npos) {
        WordCount sum{true, false, {0}, shown, "", ""};
        size_t start = 0;
        for (size_t i = 0; i <= written.size(); ++i) {
            if (i < written.size() && !is_hyphen(written[i]))
                continue;
            WordCount part = count_word(written.substr(start, i - start), dictionary);
            if (!part.counted)
                return part;
            sum.syllables[0] += part.syllables[0];
            sum.estimated = sum.estimated || part.estimated;
            sum.via += (sum.via.empty() ? "" : " + ") + part.shown + (part.estimated ? " ~" : " ") +
                       std::to_string(part.syllables[0]);
            start = i + 1;
        }
        return sum;
    }
    if (ends_with(key, "'s") || ends_with(key, "s'")) {
        const std::string base = key.substr(0, key.size() - 2) + (ends_with(key, "s'") ? "s" : "");
        const auto entry = dictionary.find(base);
        if (entry != dictionary.end()) {
            const int extra = ends_with(key, "'s") && entry->second.ends_in_sibilant ? 1 : 0;
            return {true,
                    false,
                    {entry->second.syllables[0] + extra},
                    shown,
                    base + (ends_with(key, "'s") ? " + 's" : " + '"),
                    ""};
        }
        if (!accented) {
            const int extra = ends_with(key, "'s") && hissing_spelling(base) ? 1 : 0;
            return {true, true, {estimate_syllables(base) + extra}, shown, "", ""};
        }
    }
    if (accented)
        return {false, false, {}, shown, "", shown + " is not in the dictionary, nor English"};
    return {true, true, {estimate_syllables(key)}, shown, "", ""};
}

WordCount count_word(const std::u32string& written, const SoundDictionary& dictionary) {
    bool accented = false;
    const std::string key = dictionary_spelling(written, accented);
    const std::string shown = encode(written);
    const auto entry = dictionary.find(key);
    if (entry != dictionary.end() && !entry->second.syllables.empty())
        return {true, false, entry->second.syllables, shown, "", ""};
    const size_t first_digit = key.find_first_of("0123456789");
    if (first_digit != std::string::npos) {
        const size_t end = key.find_first_not_of("0123456789", first_digit);
        const std::string digits = key.substr(first_digit, end - first_digit);
        const std::string rest = end == std::string::npos ? "" : key.substr(end);
        // 3rd, 1990s: the ending of an ordinal or a plural adds no syllable.
        const bool ending = rest.empty() || rest == "st" || rest == "nd" || rest == "rd" ||
                            rest == "th" || rest == "s" || rest == "'s";
        if (first_digit == 0 && ending)
            return count_number(digits, shown);
        std::string words;
        const int number = english_number(digits, words);
        return {true, true, {estimate_syllables(key) + number}, shown, "", ""};
    }
    return count_unknown(key, written, accented, dictionary);
}

// A word as the verse shows it: its count, by its first pronunciation, and
// the others beside it, each once, in the dictionary's order.
std::string describe_word(const WordCount& w) {
    const int usual = w.syllables.front();
    std::string out = w.shown + (w.estimated ? " ~" : " ") + std::to_string(usual);
    std::vector<int> others;
    for (int s : w.syllables)
        if (s != usual && std::find(others.begin(), others.end(), s) == others.end())
            others.push_back(s);
    std::string variants;
    for (int s : others)
        variants += (variants.empty() ? "or " : ", or ") + std::to_string(s);
    if (!w.via.empty() && !variants.empty())
        return out + " (" + w.via + "; " + variants + ")";
    if (!w.via.empty())
        return out + " (" + w.via + ")";
    if (!variants.empty())
        return out + " (" + variants + ")";
    return out;
}

// A small kana or a voicing mark that starts a mora had no kana before it
// in its token.
bool starts_with_small_kana(const std::string& mora) {
    size_t pos = 0;
    const CharKind kind = char_kind(next_utf8(mora, pos));
    return kind == CharKind::SmallKana || kind == CharKind::KanaMark;
}

} // namespace

VerseLanguage verse_language(const std::string& verse) {
    bool japanese = false;
    bool latin = false;
    for (size_t pos = 0; pos < verse.size();) {
        const CharKind kind = char_kind(next_utf8(verse, pos));
        if (kind == CharKind::Other)
            return VerseLanguage::Neither;
        japanese = japanese || is_kana_kind(kind) || kind == CharKind::Kanji;
        latin = latin || kind == CharKind::Latin || kind == CharKind::AccentedLatin;
    }
    if (japanese)
        return VerseLanguage::Japanese;
    return latin ? VerseLanguage::English : VerseLanguage::NoLetters;
}

std::vector<JapaneseToken> split_by_script(const std::string& verse) {
    std::vector<JapaneseToken> tokens;
    int last = -1;
    for (size_t pos = 0; pos < verse.size();) {
        const size_t start = pos;
        CharKind kind = char_kind(next_utf8(verse, pos));
        // A small kana or a voicing mark stays with the kana it follows.
        if (is_kana_kind(kind))
            kind = CharKind::Kana;
        if (int(kind) != last || tokens.empty())
            tokens.push_back({"", ""});
        tokens.back().surface += verse.substr(start, pos - start);
        last = int(kind);
    }
    return tokens;
}

bool split_morae(const std::string& kana, std::vector<std::string>& morae) {
    for (size_t pos = 0; pos < kana.size();) {
        const char32_t c = next_utf8(kana, pos);
        std::string shown;
        append_utf8(shown, to_katakana(c));
        switch (char_kind(c)) {
        case CharKind::Kana:
            morae.push_back(shown);
            break;
        case CharKind::SmallKana:
        case CharKind::KanaMark:
            if (morae.empty())
                morae.push_back(shown);
            else
                morae.back() += shown;
            break;
        case CharKind::Silent:
            break;
        default:
            return false;
        }
    }
    return true;
}

VerseCount count_morae(const std::vector<JapaneseToken>& tokens) {
    VerseCount verse{true, 0, false, "", ""};
    std::vector<TokenReading> parts;
    // The token before ended in a mora, with nothing silent between.
    bool after_kana = false;
    for (const JapaneseToken& token : join_digits(tokens)) {
        TokenReading r = read_token(token);
        if (!r.read) {
            verse.counted = false;
            verse.why_not += (verse.why_not.empty() ? "" : "; ") + r.why_not;
        }
        if (!r.read || r.morae.empty()) {
            after_kana = false;
            continue;
        }
        // The analyser may cut a word between a kana and its small kana
        // (ニ | ャン): the small kana joins it across the cut, as within a token.
        if (after_kana && starts_with_small_kana(r.morae.front())) {
            parts.back().morae.back() += r.morae.front();
            parts.back().estimated = parts.back().estimated || r.estimated;
            r.morae.erase(r.morae.begin());
        }
        after_kana = true;
        if (!r.morae.empty())
            parts.push_back(r);
    }
    if (!verse.counted)
        return verse;
    for (const TokenReading& part : parts) {
        verse.count += int(part.morae.size());
        verse.estimated = verse.estimated || part.estimated;
        verse.how += (verse.how.empty() ? "" : " ") + std::string(part.estimated ? "~" : "") +
                     join_morae(part.morae);
    }
    return verse;
}

VerseCount count_syllables(const std::string& verse, const SoundDictionary& dictionary) {
    std::vector<WordCount> words;
    for (const std::u32string& written : english_words(verse))
        words.push_back(count_word(written, dictionary));
    VerseCount result{true, 0, false, "", ""};
    for (const WordCount& w : words) {
        if (!w.counted) {
            result.counted = false;
            result.why_not += (result.why_not.empty() ? "" : "; ") + w.why_not;
        }
        result.estimated = result.estimated || w.estimated;
    }
    if (!result.counted) {
        result.estimated = false;
        return result;
    }
    // Each word as the dictionary says it first, whatever the form asks:
    // its other pronunciations are shown, never taken to make a verse fit.
    for (size_t i = 0; i < words.size(); ++i) {
        result.count += words[i].syllables.front();
        result.how += (i ? ", " : "") + describe_word(words[i]);
    }
    return result;
}

std::vector<std::string> dictionary_keys(const std::string& verse) {
    std::vector<std::string> keys;
    for (const std::u32string& written : english_words(verse)) {
        bool accented = false;
        const std::string key = dictionary_spelling(written, accented);
        keys.push_back(key);
        if (ends_with(key, "'s") || ends_with(key, "s'"))
            keys.push_back(key.substr(0, key.size() - 2) + (ends_with(key, "s'") ? "s" : ""));
        size_t start = 0;
        for (size_t hyphen; (hyphen = key.find('-', start)) != std::string::npos;
             start = hyphen + 1) {
            keys.push_back(key.substr(start, hyphen - start));
        }
        if (start > 0)
            keys.push_back(key.substr(start));
    }
    return keys;
}

int estimate_syllables(const std::string& word) {
    std::string w;
    for (char c : word)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            w += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (w.empty())
        return 0;
    int n = count_vowel_groups(w);
    const bool consonant_le = w.size() > 2 && ends_with(w, "le") && !is_vowel(w[w.size() - 3]);
    // A final e is silent (hope, stone) but for a consonant's "le" (little).
    if (ends_with(w, "e") && !consonant_le && !ends_with(w, "ee") && !ends_with(w, "ie") && n > 1)
        --n;
    // -ed is a syllable only after t or d (wanted) or a consonant's l
    // (cradled); -es only after a hissing sound (roses) or a consonant's l.
    else if (ends_with(w, "ed") && w.size() > 3 && n > 1) {
        const char before = w[w.size() - 3];
        const bool syllabic_l = before == 'l' && w.size() > 4 && !is_vowel(w[w.size() - 4]);
        if (before != 't' && before != 'd' && !syllabic_l && !is_vowel(before))
            --n;
    } else if (ends_with(w, "es") && w.size() > 3 && n > 1) {
        const std::string base = w.substr(0, w.size() - 1);
        const char before = w[w.size() - 3];
        const bool syllabic_l = before == 'l' && w.size() > 4 && !is_vowel(w[w.size() - 4]);
        if (!hissing_spelling(base) && !syllabic_l && !is_vowel(before))
            --n;
    }
    return std::max(n, 1);
}

bool parse_dictionary_line(const char* line, size_t size, std::string& word, int& syllables,
                           bool& ends_in_sibilant) {
    size_t end = 0;
    while (end < size && line[end] != ' ' && line[end] != '\t')
        ++end;
    if (end == 0 || end == size)
        return false;
    word.assign(line, end);
    // "every(2)": the second pronunciation of "every".
    const size_t paren = word.find('(');
    if (paren != std::string::npos && paren > 0 && word.back() == ')')
        word.erase(paren);
    for (char& c : word)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    syllables = 0;
    std::string last;
    size_t pos = end;
    while (pos < size) {
        while (pos < size && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        const size_t start = pos;
        while (pos < size && line[pos] != ' ' && line[pos] != '\t')
            ++pos;
        if (pos == start)
            break;
        last.assign(line + start, pos - start);
        // Vowel phones are the ones that start with a vowel letter; some
        // editions mark their stress with a digit (AH0).
        if (std::strchr("AEIOU", last[0]))
            ++syllables;
    }
    while (!last.empty() && last.back() >= '0' && last.back() <= '9')
        last.pop_back();
    ends_in_sibilant =
        last == "S" || last == "Z" || last == "SH" || last == "ZH" || last == "CH" || last == "JH";
    return !last.empty();
}
