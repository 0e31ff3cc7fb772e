// Loading a game's assets into its GameState: the poems of "haiku.txt", the
// font "jap.otf" checked with the poems' characters as well as the game's
// own words, the poems' title cards (drawn with that font), then the sprite
// sheet "tiles.png" cut into the atlas, in that order.
//
// Nothing is owned here: what is loaded belongs to the GameState, and
// end_game (game/game_state.h) releases it, also after a load that stopped
// part-way. The drawing target on return is the one in use on entry.
#pragma once

#include "files/game_texts.h"

#include <string>

struct GameState;

// The game font's size and flags, the poems' row of the table: negative asks
// for glyphs 30 pixels high in all.
constexpr int GAME_FONT_SIZE = game_text(GameText::Poems).size;
constexpr int GAME_FONT_FLAGS = game_text(GameText::Poems).flags;

// False when an asset cannot be used (missing, no plain file, unreadable,
// damaged, no complete poem): error then starts with the path of the copy that
// was read (the player's own or the shipped one) and says what is wrong, and
// whatever loaded before it stays in game.
bool load_game_assets(GameState& game, std::string* error);
