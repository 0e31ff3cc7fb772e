// Drawing one frame of the game: the board screen or, while a poem is
// revealed, the poem screen. A frame reads the game state and changes nothing.
#pragma once

struct GameState;

// Draws the whole frame into the current target under the game's fit and
// leaves the identity transform in use. Tests call this with a memory bitmap
// as the target.
void draw_game_scene(const GameState& game);

// draw_game_scene on the back buffer, then al_flip_display.
void draw_game_frame(const GameState& game);
