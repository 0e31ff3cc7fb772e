// The words the game draws itself with "jap.otf", each with the size and the
// style it is drawn in: one table, which the title menu draws from, whose
// sizes the game and the collection checker load their fonts at, and against
// which every font is checked (files/font.h), whoever loads it.
// So a font that cannot draw the menu is refused at Play too, before the menu
// would come back black.
//
// The poems' row has no words of its own: it gives the size and style the
// poems' titles and verses are drawn in, and the poems are checked at it once
// they are read. The captions' row holds every character the collection
// checker's contact sheet adds to a poem's title (its number and counts).
//
// Nothing here is allocated but what game_font_texts and poem_font_texts
// return, which point into the table, the records and the caller's names.
#pragma once

#include "readers/font_check.h"
#include "readers/poem_reader.h"

#include <allegro5/allegro_ttf.h>

#include <cstddef>
#include <string>
#include <vector>

enum class GameText {
    Title,
    Play,
    PlayChosen,
    Quit,
    QuitChosen,
    WalkKeys,
    ScreenKeys,
    PoemKeys,
    Poems,
    Captions,
};

struct GameTextRow {
    GameText id;
    const char* name; // who draws it, for a message: "the title menu"
    const char* text; // UTF-8
    int size;         // as al_load_ttf_font takes it: negative, ascender to descender in pixels
    int flags;        // al_load_ttf_font's flags
};

// clang-format off
inline constexpr GameTextRow GAME_TEXTS[] = {
    // id                   name                                   text                                                           size  flags
    {GameText::Title,       "the title menu",                      "Plumrae",                                                     -80,  0},
    {GameText::Play,        "the title menu",                      "Play",                                                        -30,  ALLEGRO_TTF_MONOCHROME},
    {GameText::PlayChosen,  "the title menu",                      "> Play <",                                                    -30,  ALLEGRO_TTF_MONOCHROME},
    {GameText::Quit,        "the title menu",                      "Quit",                                                        -30,  ALLEGRO_TTF_MONOCHROME},
    {GameText::QuitChosen,  "the title menu",                      "> Quit <",                                                    -30,  ALLEGRO_TTF_MONOCHROME},
    // What a player without a mouse needs to know before a game: how to walk,
    // how to go on from a poem, how to get a window, how to leave.
    {GameText::WalkKeys,    "the title menu",                      "Arrows or W A S D walk    Enter puts a poem away",           -15,  0},
    {GameText::ScreenKeys,  "the title menu",                      "F11 or Alt+Enter: a window or full screen    Escape leaves", -15,  0},
    // Below a poem, how to go on, for a player who has only the keyboard or
    // does not know that a click does it.
    {GameText::PoemKeys,    "the poem screen",                     "A click, Enter or Space goes on",                             -15,  ALLEGRO_TTF_MONOCHROME},
    {GameText::Poems,       "the poems",                           "",                                                            -30,  ALLEGRO_TTF_MONOCHROME},
    {GameText::Captions,    "the collection checker's captions",  "0123456789 -?",                                               -16,  0},
};
// clang-format on

constexpr const GameTextRow& game_text(GameText id) {
    return GAME_TEXTS[size_t(id)];
}

constexpr bool game_texts_in_order() {
    for (size_t i = 0; i < sizeof GAME_TEXTS / sizeof GAME_TEXTS[0]; ++i) {
        if (size_t(GAME_TEXTS[i].id) != i)
            return false;
    }
    return true;
}
static_assert(game_texts_in_order(), "GAME_TEXTS lists its rows in the order of GameText");

// Every row as the font check takes it, the game's own words.
std::vector<FontText> game_font_texts();

// A text of the poems, or of anything else not the game's own, at the size
// and style of a row.
FontText font_text_at(GameText row, std::string_view name, std::string_view text);

// The titles of records, and their verses too when with_verses, as texts at
// the size and style of row, named "the title of poem 3", "verse 2 of poem
// 3". names holds the names; it and records must outlive the texts.
std::vector<FontText> poem_font_texts(const std::vector<PoemRecord>& records, GameText row,
                                      bool with_verses, std::vector<std::string>& names);
