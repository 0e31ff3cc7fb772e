#include "game/assets.h"

#include "files/asset.h"
#include "files/font.h"
#include "files/search_path.h"
#include "game/game_state.h"

#include <allegro5/allegro_ttf.h>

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

bool load_game_font(GameState& game, std::string* error) {
    // Checked as the title menu checks it (files/font.h), before anything
    // is drawn with it.
    std::string why;
    game.game_font = load_checked_font(FONT_FILE, GAME_FONT_SIZE, ALLEGRO_TTF_MONOCHROME, &why);
    if (game.game_font)
        game.keys_font = load_checked_font(FONT_FILE, KEYS_FONT_SIZE, ALLEGRO_TTF_MONOCHROME, &why);
    return game.keys_font || asset_failure(error, FONT_FILE, why);
}

bool load_game_poems(GameState& game, std::string* error) {
    std::string why;
    if (!load_poems(game.game_font, game.poems, &why))
        return asset_failure(error, POEM_FILE, why.empty() ? "the poems cannot be read" : why);
    // Board 0 shows poem 0: without it there is no game to play.
    if (game.poems.empty())
        return asset_failure(error, POEM_FILE, "no complete poem (a title and three verses)");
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
    // The cards of the poems are drawn with the font, so it comes first.
    return load_game_font(game, error) && load_game_poems(game, error) &&
           load_game_atlas(game, error);
}
