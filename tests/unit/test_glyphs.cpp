// Every character the game draws with "jap.otf" must be in it: a missing one
// shows up only as a box on screen, in a poem nobody may reveal for a while.
#include "readers/poem_reader.h"
#include "checker/glyph_probe.h"

#include <allegro5/allegro_ttf.h>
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
std::string missing_characters(ALLEGRO_FONT* font, const std::string& text) {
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
        } else if (!font_has_glyph(font, c)) {
            std::snprintf(name, sizeof name, "U+%04X ", unsigned(c));
            missing += name;
        }
    }
    return missing;
}

class FontCoverage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(al_init());
        al_init_font_addon();
        ASSERT_TRUE(al_init_ttf_addon());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        al_set_standard_file_interface();
        font = al_load_ttf_font(PLUMRAE_DATA_DIR "/jap.otf", -30, ALLEGRO_TTF_MONOCHROME);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override { al_destroy_font(font); }
    ALLEGRO_FONT* font = nullptr;
};

TEST_F(FontCoverage, EveryCharacterOfTheCollection) {
    std::string text = read_file(PLUMRAE_DATA_DIR "/haiku.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(missing_characters(font, text), "");
}

TEST_F(FontCoverage, EveryMenuText) {
    const char* TEXTS[] = {"Plumrae", "Play", "Quit", "> Play <", "> Quit <"};
    for (const char* text : TEXTS)
        EXPECT_EQ(missing_characters(font, text), "") << text;
}

// The probe itself: it tells the characters the font has from those it lacks.
TEST(FontGlyphs, MissingCharactersAreToldApart) {
    ASSERT_TRUE(al_init());
    al_init_font_addon();
    ASSERT_TRUE(al_init_ttf_addon());
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_FONT* font = al_load_ttf_font(PLUMRAE_DATA_DIR "/jap.otf", -30, ALLEGRO_TTF_MONOCHROME);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font_has_glyph(font, 'A'));
    EXPECT_TRUE(font_has_glyph(font, ' '));
    EXPECT_TRUE(font_has_glyph(font, 0x3042));   // あ
    EXPECT_FALSE(font_has_glyph(font, 0xAC00));  // a Hangul syllable
    EXPECT_FALSE(font_has_glyph(font, 0x1F600)); // an emoji
    al_destroy_font(font);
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
