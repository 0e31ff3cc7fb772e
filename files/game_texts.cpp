/*
 * Turns the rows of GAME_TEXTS, and the poems' titles and verses, into FontText entries for the
 * font check. Each entry carries its row's size and whether that row is drawn monochrome.
 */
#include "files/game_texts.h"

std::vector<FontText> game_font_texts() {
    std::vector<FontText> texts;
    for (const GameTextRow& row : GAME_TEXTS) {
        texts.push_back(
            {row.name, row.text, row.size, (row.flags & ALLEGRO_TTF_MONOCHROME) != 0, true});
    }
    return texts;
}

FontText font_text_at(GameText row, std::string_view name, std::string_view text) {
    const GameTextRow& at = game_text(row);
    return {name, text, at.size, (at.flags & ALLEGRO_TTF_MONOCHROME) != 0, false};
}

std::vector<FontText> poem_font_texts(const std::vector<PoemRecord>& records, GameText row,
                                      bool with_verses, std::vector<std::string>& names) {
    // One title per record, plus every verse when with_verses is set: if VERSES_PER_POEM were 3,
    // each poem would take four names.
    const size_t lines = with_verses ? 1 + VERSES_PER_POEM : 1;
    // Reserved whole, so that no name moves once a text points at it.
    names.clear();
    names.reserve(records.size() * lines);
    std::vector<FontText> texts;
    texts.reserve(records.size() * lines);
    for (size_t r = 0; r < records.size(); ++r) {
        // Poems are numbered from 1, so record 0 is "poem 1".
        const std::string poem = "poem " + std::to_string(r + 1);
        names.push_back("the title of " + poem);
        texts.push_back(font_text_at(row, names.back(), records[r].title));
        for (size_t v = 0; v + 1 < lines; ++v) {
            names.push_back("verse " + std::to_string(v + 1) + " of " + poem);
            texts.push_back(font_text_at(row, names.back(), records[r].verses[v]));
        }
    }
    return texts;
}
