// Every character the game draws with "jap.otf" must be in it: a missing one
// shows up only as a box on screen, in a poem nobody may reveal for a while.
// FreeType says, through a face over the shipped font's bytes, as the
// collection checker asks it.
#include "files/game_texts.h"
#include "readers/font_check.h"
#include "readers/poem_reader.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The characters of text that lack a glyph, as "U+XXXX" each; line ends are
// not drawn and are skipped. Bytes that are not UTF-8 are reported as such.
std::string missing_characters(const FontFace& face, const std::string& text) {
    ALLEGRO_USTR_INFO info;
    const ALLEGRO_USTR* us = al_ref_buffer(&info, text.data(), text.size());
    std::string missing;
    int pos = 0;
    while (pos < int(text.size())) {
        int32_t c = al_ustr_get_next(us, &pos);
        if (c == '\n' || c == '\r')
            continue;
        char name[32];
        if (c < 0) {
            std::snprintf(name, sizeof name, "bad UTF-8 at %d ", pos);
            missing += name;
            ++pos;
        } else if (!font_has_character(face, char32_t(c))) {
            std::snprintf(name, sizeof name, "U+%04X ", unsigned(c));
            missing += name;
        }
    }
    return missing;
}

class FontCoverage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(
            open_font_face(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), face)
                .fault,
            FontFault::None);
    }
    void TearDown() override { close_font_face(face); }
    const std::string bytes = read_file(PLUMRAE_DATA_DIR "/jap.otf");
    FontFace face{};
};

TEST_F(FontCoverage, EveryCharacterOfTheCollection) {
    std::string text = read_file(PLUMRAE_DATA_DIR "/haiku.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(missing_characters(face, text), "");
}

TEST_F(FontCoverage, EveryTextOfTheGamesOwn) {
    for (const GameTextRow& row : GAME_TEXTS)
        EXPECT_EQ(missing_characters(face, row.text), "") << row.text;
}

// The question itself: it tells the characters the font has from those it
// lacks, and takes controls and variation selectors for present.
TEST_F(FontCoverage, MissingCharactersAreToldApart) {
    EXPECT_TRUE(font_has_character(face, 'A'));
    EXPECT_TRUE(font_has_character(face, ' '));
    EXPECT_TRUE(font_has_character(face, 0x3042));   // あ
    EXPECT_FALSE(font_has_character(face, 0xAC00));  // a Hangul syllable
    EXPECT_FALSE(font_has_character(face, 0x1F600)); // an emoji
    EXPECT_TRUE(font_has_character(face, '\t'));
    EXPECT_TRUE(font_has_character(face, 0xFE0F));  // a variation selector
    EXPECT_TRUE(font_has_character(face, 0xE0100)); // an ideographic one
}

// The shipped collection needs no mending: every line whole, valid and short
// enough, and enough poems for every board.
TEST(ShippedCollection, ParsesWithoutFaults) {
    std::string text = read_file(PLUMRAE_DATA_DIR "/haiku.txt");
    std::vector<PoemFault> faults;
    std::vector<PoemRecord> records =
        parse_poem_records(text.data(), text.size(), SIZE_MAX, &faults);
    EXPECT_GE(records.size(), 12u);
    EXPECT_TRUE(faults.empty());
    for (const PoemRecord& r : records) {
        EXPECT_FALSE(r.title.empty());
        for (const std::string& verse : r.verses)
            EXPECT_FALSE(verse.empty()) << r.title;
    }
}

} // namespace
