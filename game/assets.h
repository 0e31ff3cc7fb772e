// Loading a game's assets into its GameState: the font "jap.otf" at the
// sizes the game draws it, the poems of "haiku.txt" with their title cards
// (drawn with that font), then the sprite sheet "tiles.png" cut into the
// atlas, in that order.
//
// Nothing is owned here: what is loaded belongs to the GameState, and
// end_game (game/game_state.h) releases it, also after a load that stopped
// part-way. The drawing target on return is the one in use on entry.
#pragma once

#include <string>

struct GameState;

// The game font's size: negative asks for glyphs 30 pixels high in all.
constexpr int GAME_FONT_SIZE = -30;
// The size of the poem screen's line of keys, that of the title menu's key
// lines.
constexpr int KEYS_FONT_SIZE = -15;

// False when an asset cannot be used (missing, no plain file, unreadable,
// damaged, no complete poem): error then starts with the path of the copy that
// was read (the player's own or the shipped one) and says what is wrong, and
// whatever loaded before it stays in game.
bool load_game_assets(GameState& game, std::string* error);
