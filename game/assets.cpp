#include "game/assets.h"

#include "files/asset.h"
#include "files/font.h"
#include "files/search_path.h"
#include "game/game_state.h"
#include "game/poems.h"

#include <allegro5/allegro_ttf.h>

#include <vector>

namespace {

// A message that always starts with the file it is about, even when the loader
// that failed already named it further on, and names the copy that was read
// (the player's own or the shipped one).
bool asset_failure(std::string* error, const char* file, const std::string& why) {
    if (error) {
        const std::string path = asset_path(file);
        const size_t named = std::string(file).size();
        if (why.compare(0, named, file) == 0)
            *error = path + why.substr(named);
        else
            *error = path + ": " + why;
    }
    return false;
}

// Checked as the title menu checks it (files/font.h), and with every
// character of the poems at the size they are drawn, before anything is
// drawn with it.
bool load_game_font(GameState& game, const std::vector<PoemRecord>& records, std::string* error) {
    std::vector<std::string> names;
    const std::vector<FontText> texts = poem_font_texts(records, GameText::Poems, true, names);
    std::string why;
    FontFile file;
    if (!open_font_file(FONT_FILE, texts, file, &why))
        return asset_failure(error, FONT_FILE, why);
    const GameTextRow& keys = game_text(GameText::PoemKeys);
    game.game_font = load_font_from(file, GAME_FONT_SIZE, GAME_FONT_FLAGS, &why);
    if (game.game_font)
        game.keys_font = load_font_from(file, keys.size, keys.flags, &why);
    close_font_file(file);
    return game.keys_font || asset_failure(error, FONT_FILE, why);
}

bool load_game_poems(std::vector<PoemRecord>& records, std::string* error) {
    std::string why;
    if (!read_poems(records, &why))
        return asset_failure(error, POEM_FILE, why.empty() ? "the poems cannot be read" : why);
    // Board 0 shows poem 0: without it there is no game to play.
    if (records.empty())
        return asset_failure(error, POEM_FILE, "no complete poem (a title and three verses)");
    return true;
}

bool make_game_cards(GameState& game, const std::vector<PoemRecord>& records, std::string* error) {
    std::string why;
    if (!make_poem_cards(game.game_font, records, game.poems, &why))
        return asset_failure(error, POEM_FILE, why.empty() ? "a title card cannot be made" : why);
    return true;
}

bool load_game_atlas(GameState& game, std::string* error) {
    std::string why;
    if (load_tile_atlas(game.atlas, &why))
        return true;
    return asset_failure(error, ATLAS_FILE, why.empty() ? "the image cannot be used" : why);
}

} // namespace

bool load_game_assets(GameState& game, std::string* error) {
    // The font is checked with the poems' characters, and the cards are
    // drawn with the font: poems, font, cards.
    std::vector<PoemRecord> records;
    return load_game_poems(records, error) && load_game_font(game, records, error) &&
           make_game_cards(game, records, error) && load_game_atlas(game, error);
}
