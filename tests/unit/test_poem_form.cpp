// Counting a haiku's form: the morae of Japanese verses from the analyser's
// readings, the syllables of English ones from dictionary entries. The tables
// hand the counters made-up readings and entries, so they need neither MeCab
// nor the dictionary; each holds cases a count of characters or of vowel
// letters gets wrong. A few cases go through the real analyser and the real
// dictionary when they are installed.
#include "checker/mecab_analyser.h"
#include "checker/poem_form.h"
#include "checker/sound_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

// One row of the mora table. Tokens are given as the analyser would hand them, and an empty
// reading means the analyser gave none, so the counter falls back on the surface. Where a verse is
// counted, how shows morae within a token joined by ・ and tokens split by spaces. It starts with ~
// when any part was read by rule, and a punctuation token leaves no trace in it.
struct MoraCase {
    const char* name;
    std::vector<JapaneseToken> tokens;
    bool counted;
    // Zero in every row where counted is false.
    int morae;
    // True in exactly the rows where digits or capitals had to be read by rule. Those are also the
    // rows whose how starts with ~.
    bool estimated;
    const char* how; // for a verse not counted, a part of why_not
};

// name                         tokens (surface, reading)                    counted morae est. how
const MoraCase MORA_CASES[] = {
    {"small_ya_joins", {{"きゃく", ""}}, true, 2, false, "キャ・ク"},
    {"small_kana_in_katakana", {{"シャッター", ""}}, true, 4, false, "シャ・ッ・タ・ー"},
    {"long_vowel_mark", {{"コーヒー", ""}}, true, 4, false, "コ・ー・ヒ・ー"},
    {"sokuon", {{"ちょっと", ""}}, true, 3, false, "チョ・ッ・ト"},
    {"syllabic_n", {{"ふうりん", ""}}, true, 4, false, "フ・ウ・リ・ン"},
    {"small_a_after_vu", {{"ヴァイオリン", ""}}, true, 5, false, "ヴァ・イ・オ・リ・ン"},
    {"kanji_read_by_analyser",
     {{"夜", "ヨル"}, {"の", "ノ"}, {"雪", "ユキ"}},
     true,
     5,
     false,
     "ヨ・ル ノ ユ・キ"},
    {"reading_with_small_kana", {{"東京", "トウキョウ"}}, true, 4, false, "ト・ウ・キョ・ウ"},
    {"punctuation_is_silent",
     {{"雪", "ユキ"}, {"、", "、"}, {"…", ""}, {"ああ", ""}},
     true,
     4,
     false,
     "ユ・キ ア・ア"},
    {"number_read_as_cardinal",
     {{"17", ""}, {"の", "ノ"}, {"春", "ハル"}},
     true,
     7,
     true,
     "~ジュ・ウ・ナ・ナ ノ ハ・ル"},
    {"digits_cut_apart_are_one_number",
     {{"１", "イチ"}, {"０", "ゼロ"}, {"０", "ゼロ"}},
     true,
     2,
     true,
     "~ヒャ・ク"},
    {"three_hundred_voiced", {{"300", ""}}, true, 4, true, "~サ・ン・ビャ・ク"},
    {"ten_thousand", {{"10000", ""}}, true, 4, true, "~イ・チ・マ・ン"},
    {"thousand_before_man", {{"10000000", ""}}, true, 6, true, "~イ・ッ・セ・ン・マ・ン"},
    {"leading_zero_digit_by_digit", {{"007", ""}}, true, 6, true, "~ゼ・ロ・ゼ・ロ・ナ・ナ"},
    {"capitals_spelt_out",
     {{"NHK", ""}, {"の", "ノ"}},
     true,
     8,
     true,
     "~エ・ヌ・エ・イ・チ・ケ・ー ノ"},
    {"latin_with_reading",
     {{"ＮＨＫ", "エヌエイチケイ"}},
     true,
     7,
     false,
     "エ・ヌ・エ・イ・チ・ケ・イ"},
    {"lower_case_latin_not_counted", {{"jazz", ""}, {"の", "ノ"}}, false, 0, false, "jazz"},
    {"kanji_without_reading", {{"町", ""}, {"に", "ニ"}}, false, 0, false, "町 has no reading"},
    {"small_kana_cut_from_its_kana", {{"に", ""}, {"ゃん", ""}}, true, 2, false, "ニャ ン"},
    {"small_kana_a_token_of_its_own",
     {{"し", "シ"}, {"ぇ", ""}, {"ふ", "フ"}},
     true,
     2,
     false,
     "シェ フ"},
    {"small_kana_in_a_reading_cut_apart",
     {{"テ", "テ"}, {"ィー", "ィー"}},
     true,
     2,
     false,
     "ティ ー"},
    {"small_kana_after_punctuation_is_a_mora",
     {{"き", ""}, {"、", "、"}, {"ゃ", ""}},
     true,
     2,
     false,
     "キ ャ"},
    {"small_kana_opening_the_verse_is_a_mora", {{"ゃ", ""}, {"あ", ""}}, true, 2, false, "ャ ア"},
};

// Runs FromReadings once per row of MORA_CASES.
class MoraCount : public ::testing::TestWithParam<MoraCase> {};

// how is compared whole when the verse is counted. Otherwise it is only looked for inside why_not,
// so the wording around it may change without breaking the table.
TEST_P(MoraCount, FromReadings) {
    const MoraCase& c = GetParam();
    // The expected values in the table show how count_morae treats tokens across their edges. A
    // small kana joins the kana of the token before it (に + ゃん gives ニャ ン). It stands alone after
    // punctuation or at the start of a verse. A run of digit tokens is read as one number, so the
    // analyser's readings イチ ゼロ ゼロ give way to ヒャク.
    const VerseCount v = count_morae(c.tokens);
    EXPECT_EQ(v.counted, c.counted);
    EXPECT_EQ(v.count, c.morae);
    EXPECT_EQ(v.estimated, c.estimated);
    if (c.counted)
        EXPECT_EQ(v.how, c.how);
    else
        EXPECT_NE(v.why_not.find(c.how), std::string::npos) << v.why_not;
}

// gtest builds each test's name from the row's name. The names must therefore be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MoraCount, ::testing::ValuesIn(MORA_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the analyser a verse is cut by script: kana, digits and capitals
// still count, kanji leave it uncounted.
TEST(MoraCount, WithoutAnalyser) {
    // The sum behind the existing comment is 3 + 2 + 4 + 2 + 2 = 13. The comma drops out, and SL
    // and 3 are read by rule, which is why the count is estimated.
    const VerseCount kana = count_morae(split_by_script("ゆきの まち、SL 3だい"));
    EXPECT_TRUE(kana.counted);
    EXPECT_EQ(kana.count, 13); // ユキノ マチ エスエル サン ダイ
    EXPECT_TRUE(kana.estimated);
    // Kanji have no reading without the analyser, so the verse is left uncounted and why_not names
    // the character.
    const VerseCount kanji = count_morae(split_by_script("雪の町"));
    EXPECT_FALSE(kanji.counted);
    EXPECT_NE(kanji.why_not.find("雪"), std::string::npos) << kanji.why_not;
}

// One row of the syllable table. The verse is a plain string looked up against TEST_DICTIONARY,
// where each entry lists the syllable counts of its pronunciations in order.
struct SyllableCase {
    const char* name;
    const char* verse;
    bool counted;
    int syllables;
    // For a counted verse, known words show their count and unknown ones a ~ before an estimate.
    // An unknown word with accented letters, like lève, is not estimated and leaves the verse
    // uncounted.
    bool estimated;
    const char* how; // for a verse not counted, a part of why_not
};

// The entries the table's verses may find; every other word is unknown.
const SoundDictionary TEST_DICTIONARY = {
    {"quiet", {{2}, false}},
    {"poem", {{2}, false}},
    {"area", {{3}, false}},
    {"every", {{3, 2}, false}},
    {"fire", {{2, 1}, false}},
    {"the", {{1}, false}},
    {"nobody", {{3}, false}},
    {"rose", {{1}, true}},
    {"birds", {{1}, true}},
    {"twenty", {{2}, false}},
    {"one", {{1}, false}},
    {"well-known", {{2}, false}},
    {"cafe", {{2}, false}},
    {"don't", {{1}, false}},
    {"'tis", {{1}, false}},
    {"frogs", {{1}, true}},
    {"our", {{2, 1, 1}, false}},
    {"prayer", {{1, 2}, false}},
    {"interest", {{2, 2, 3, 3}, false}},
    {"flower", {{2, 1, 3}, false}},
};

// name                       verse                 counted syl. est.  how
const SyllableCase SYLLABLE_CASES[] = {
    {"dictionary_word", "the quiet poem", true, 5, false, "the 1, quiet 2, poem 2"},
    {"three_vowels_three_syllables", "area", true, 3, false, "area 3"},
    {"first_pronunciation_counts", "every fire", true, 5, false, "every 3 (or 2), fire 2 (or 1)"},
    {"a_variant_never_brings_a_verse_to_the_form", "our prayer burns", true, 4, true,
     "our 2 (or 1), prayer 1 (or 2), burns ~1"},
    {"each_variant_shown_once", "interest", true, 2, false, "interest 2 (or 3)"},
    {"several_variants_in_their_order", "flower", true, 2, false, "flower 2 (or 1, or 3)"},
    {"silent_ed", "walked", true, 1, true, "walked ~1"},
    {"ed_after_consonant_l", "cradled", true, 2, true, "cradled ~2"},
    {"silent_final_e", "stone", true, 1, true, "stone ~1"},
    {"consonant_le", "little", true, 2, true, "little ~2"},
    {"es_after_hiss", "roses hopes", true, 3, true, "roses ~2, hopes ~1"},
    {"split_vowel_pair", "piano", true, 3, true, "piano ~3"},
    {"hyphen_in_dictionary", "well-known", true, 2, false, "well-known 2"},
    {"hyphen_by_parts", "twenty-one", true, 3, false, "twenty-one 3 (twenty 2 + one 1)"},
    {"hyphen_unknown_parts", "moon-bright", true, 2, true, "moon-bright ~2 (moon ~1 + bright ~1)"},
    {"possessive_of_known_word", "nobody's", true, 3, false, "nobody's 3 (nobody + 's)"},
    {"possessive_after_hiss", "rose's", true, 2, false, "rose's 2 (rose + 's)"},
    {"plural_possessive", "birds'", true, 1, false, "birds' 1 (birds + ')"},
    {"possessive_of_unknown_hiss", "church's", true, 2, true, "church's ~2"},
    {"curly_apostrophe", "don\u2019t", true, 1, false, "don\u2019t 1"},
    {"leading_apostrophe", "'tis the", true, 2, false, "'tis 1, the 1"},
    {"unknown_contraction", "y'all", true, 1, true, "y'all ~1"},
    {"punctuation_is_silent", "the \u2014 poem!", true, 3, false, "the 1, poem 2"},
    {"number_as_cardinal", "17 frogs", true, 4, true, "17 ~3 (seventeen), frogs 1"},
    {"year_as_cardinal", "1945", true, 9, true, "1945 ~9 (one thousand nine hundred forty-five)"},
    {"accented_word_in_dictionary", "caf\u00e9", true, 2, false, "caf\u00e9 2"},
    {"accented_word_unknown", "l\u00e8ve the", false, 0, false,
     "l\u00e8ve is not in the dictionary"},
};

// Runs FromEntries once per row of SYLLABLE_CASES.
class SyllableCount : public ::testing::TestWithParam<SyllableCase> {};

TEST_P(SyllableCount, FromEntries) {
    const SyllableCase& c = GetParam();
    // Only a word's first pronunciation is added in. For "every fire" that gives 3 + 2 = 5, while
    // the other counts appear in parentheses after the first. Repeats are dropped, so interest's
    // 2, 2, 3, 3 shows as "2 (or 3)". For "our prayer burns" the sum is 2 + 1 + ~1 = 4, estimated
    // because burns is unknown.
    const VerseCount v = count_syllables(c.verse, TEST_DICTIONARY);
    EXPECT_EQ(v.counted, c.counted);
    EXPECT_EQ(v.count, c.syllables);
    EXPECT_EQ(v.estimated, c.estimated);
    if (c.counted)
        EXPECT_EQ(v.how, c.how);
    else
        EXPECT_NE(v.why_not.find(c.how), std::string::npos) << v.why_not;
}

// Names each syllable test after its row, as for the mora table.
INSTANTIATE_TEST_SUITE_P(Table, SyllableCount, ::testing::ValuesIn(SYLLABLE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The keys a verse is looked up by include the bases and parts it falls back on.
TEST(SyllableCount, LooksUpBasesAndParts) {
    // The expected keys show the lookup order. Each word is lower-cased and its curly apostrophe
    // made straight. The whole word comes first, then the base without 's, then a hyphenated word
    // whole before its parts.
    const std::vector<std::string> keys = dictionary_keys("Nobody\u2019s well-known");
    const std::vector<std::string> expected = {"nobody's", "nobody", "well-known", "well", "known"};
    EXPECT_EQ(keys, expected);
}

// A verse and the language verse_language should judge it to be.
struct LanguageCase {
    const char* verse;
    VerseLanguage language;
};

// verse                                    language
const LanguageCase LANGUAGE_CASES[] = {
    {"夜の雪", VerseLanguage::Japanese},
    {"NHKの夜", VerseLanguage::Japanese},
    {"frost still on the gate", VerseLanguage::English},
    {"caf\u00e9 au lait", VerseLanguage::English},
    {"\ud55c\uad6d\uc5b4", VerseLanguage::Neither},                   // Hangul
    {"\u043f\u0440\u0438\u0432\u0435\u0442", VerseLanguage::Neither}, // Cyrillic
    {"\U0001F338 spring", VerseLanguage::Neither},                    // an emoji
    {"17 ... !", VerseLanguage::NoLetters},
};

TEST(VerseLanguage, ByScript) {
    // The rows show that kana or kanji make a verse Japanese even beside Latin capitals. Accented
    // Latin stays English. Hangul, Cyrillic or an emoji make it Neither, even beside an English
    // word, and digits with punctuation alone give NoLetters.
    for (const LanguageCase& c : LANGUAGE_CASES)
        EXPECT_EQ(verse_language(c.verse), c.language) << c.verse;
}

// One dictionary line and what parse_dictionary_line should take from it. The word is lower-cased
// and loses a variant marker such as (2).
struct DictionaryLineCase {
    const char* line;
    bool entry;
    const char* word;
    // The rows match a count of vowel phones. "N OW B AA D IY Z" has OW, AA and IY, giving 3, and
    // a stress digit as in AE1 does not change this.
    int syllables;
    // True in the rows whose last phone is Z or CH.
    bool sibilant;
};

// line                                 entry  word         syllables sibilant
const DictionaryLineCase DICTIONARY_LINE_CASES[] = {
    {"every(2) EH V R IY", true, "every", 2, false},
    {"nobody's N OW B AA D IY Z", true, "nobody's", 3, true},
    {"ABANDONED  AH0 B AE1 N D AH0 N D", true, "abandoned", 3, false},
    {"church CH ER CH", true, "church", 1, true},
    {"word", false, "", 0, false},
    {"", false, "", 0, false},
};

TEST(SoundDictionary, ParsesLines) {
    for (const DictionaryLineCase& c : DICTIONARY_LINE_CASES) {
        std::string word;
        // These start at values the rows never expect, so an entry that failed to set them would
        // show up. Rows that are not entries skip the checks, and their outputs are never looked
        // at.
        int syllables = -1;
        bool sibilant = false;
        const bool entry =
            parse_dictionary_line(c.line, std::strlen(c.line), word, syllables, sibilant);
        EXPECT_EQ(entry, c.entry) << c.line;
        if (!entry)
            continue;
        EXPECT_EQ(word, c.word) << c.line;
        EXPECT_EQ(syllables, c.syllables) << c.line;
        EXPECT_EQ(sibilant, c.sibilant) << c.line;
    }
}

TEST(SoundDictionary, KeepsOnlyWordsAskedForWithTheirVariants) {
    // The text gives every two pronunciations, holds a line with no phones, and ends without a
    // newline. So the last entry must still be read at the end of the buffer.
    const std::string text = "every EH V ER IY\nevery(2) EH V R IY\nfire F AY ER\nno-entry\n"
                             "poem P OW AH M";
    SoundDictionary kept;
    // absent is asked for but missing from the text and adds nothing, so only two words are kept.
    // every's counts, 3 from EH ER IY and 2 from EH R IY, stay in file order.
    read_sound_dictionary(text.data(), text.size(), {"every", "poem", "absent"}, kept);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept["every"].syllables, (std::vector<int>{3, 2}));
    EXPECT_EQ(kept["poem"].syllables, (std::vector<int>{2}));
}

TEST(MecabOutput, ReadingIsTheEighthFeature) {
    // The ninth, the pronunciation, writes a long vowel as ー.
    const std::string output = "東京\t名詞,固有名詞,地域,一般,*,*,東京,トウキョウ,トーキョー\n"
                               "17\t名詞,数,*,*,*,*,*\n"
                               "、\t記号,読点,*,*,*,*,、,、,、\n"
                               "EOS\n";
    // Each line is a surface, a tab and comma-separated features. The EOS line yields no token.
    // The line for 17 stops before an eighth feature and gets an empty reading, which leaves
    // count_morae to read the digits itself.
    const std::vector<JapaneseToken> tokens = parse_mecab_output(output);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].surface, "東京");
    EXPECT_EQ(tokens[0].reading, "トウキョウ");
    EXPECT_EQ(tokens[1].surface, "17");
    EXPECT_EQ(tokens[1].reading, "");
    EXPECT_EQ(tokens[2].reading, "、");
}

// Through MeCab and IPAdic as Debian installs them.
struct AnalysedCase {
    // how here shows where the real analyser cut the verse, and so depends on the installed
    // dictionary.
    const char* verse;
    int morae;
    const char* how;
};

// verse         morae  how
const AnalysedCase ANALYSED_CASES[] = {
    {"夜の雪", 5, "ヨ・ル ノ ユ・キ"},
    {"東京タワー", 7, "ト・ウ・キョ・ウ タ・ワ・ー"},
    {"17の春", 7, "~ジュ・ウ・ナ・ナ ノ ハ・ル"},
    // Kana words IPAdic lacks, which it cuts after a kana that takes a small one.
    {"にゃんにゃんとぴゅう", 7, "ニャ ン・ニャ・ン・ト・ピュ・ウ"},
    {"しぇふのしゅ", 4, "シェ フ・ノ・シュ"},
    {"ふぁみりーのてぃー", 7, "ファ ミ・リ ー ノ ティ ー"},
};

TEST(MoraCount, ThroughTheAnalyser) {
    MecabAnalyser mecab{};
    std::string why;
    // The test is skipped, not failed, when the library or dictionary named by MECAB_LIBRARY and
    // MECAB_DICTIONARY_DIR cannot be opened. why carries the reason into the skip message.
    if (!open_mecab(mecab, MECAB_LIBRARY, MECAB_DICTIONARY_DIR, &why))
        GTEST_SKIP() << "MeCab is not installed: " << why;
    for (const AnalysedCase& c : ANALYSED_CASES) {
        std::vector<JapaneseToken> tokens;
        ASSERT_TRUE(analyse_verse(mecab, c.verse, tokens)) << c.verse;
        const VerseCount v = count_morae(tokens);
        EXPECT_EQ(v.count, c.morae) << c.verse;
        EXPECT_EQ(v.how, c.how) << c.verse;
    }
    close_mecab(mecab);
}

TEST(MecabAnalyser, SaysWhatIsMissing) {
    MecabAnalyser mecab{};
    std::string why;
    // A missing dictionary directory fails first, and why names the path it was looked for at.
    EXPECT_FALSE(open_mecab(mecab, MECAB_LIBRARY, "/nonexistent/ipadic", &why));
    EXPECT_NE(why.find("no IPAdic dictionary at /nonexistent/ipadic"), std::string::npos) << why;
    // The library is looked for once the dictionary is there.
    if (open_mecab(mecab, MECAB_LIBRARY, MECAB_DICTIONARY_DIR, &why)) {
        close_mecab(mecab);
        EXPECT_FALSE(open_mecab(mecab, "libmecab-absent.so.2", MECAB_DICTIONARY_DIR, &why));
        EXPECT_NE(why.find("the library libmecab-absent.so.2 cannot be opened"), std::string::npos)
            << why;
    }
}

TEST(SoundDictionary, TheInstalledOne) {
    SoundDictionary kept;
    std::string why;
    // load_sound_dictionary reads the file at SOUND_DICTIONARY_PATH and keeps only the three words
    // asked for. If it cannot be loaded, the test is skipped with the reason.
    if (!load_sound_dictionary(SOUND_DICTIONARY_PATH, {"every", "nobody's", "scarecrow's"}, kept,
                               &why))
        GTEST_SKIP() << "the CMU Pronouncing Dictionary is not installed: " << why;
    EXPECT_EQ(kept["every"].syllables, (std::vector<int>{3, 2}));
    // Only the first pronunciation is checked for the possessives, so any further variants in the
    // installed file do not matter.
    EXPECT_EQ(kept["nobody's"].syllables[0], 3);
    EXPECT_EQ(kept["scarecrow's"].syllables[0], 2);
}

} // namespace
