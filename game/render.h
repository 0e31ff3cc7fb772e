// Drawing one frame of the game: the board screen or, while a poem is
// revealed, the poem screen. A frame reads the game state and changes nothing.
//
// Every sprite of the board comes from the one atlas sheet, so runs of them
// can go to the library as one batch (al_hold_bitmap_drawing), released before
// every primitive, clipping change and text. Held, the draws keep their order,
// but the library then transforms sprites on the CPU instead of the GPU, and
// under Mesa's llvmpipe a texel edge that falls on a pixel centre can round to
// the neighbouring texel, so a few pixels of a frame may differ from one drawn
// sprite by sprite. The game holds all the same: it halves the frame's cost,
// and drawn one by one the process grew by 20 to 40 MB over twenty games
// under llvmpipe, where held it stays flat.
#pragma once

struct GameState;

enum class SpriteBatching { Held, SpriteBySprite };

// Draws the whole frame into the current target under the game's fit and
// leaves the identity transform in use. Tests call this with a memory bitmap
// as the target.
void draw_game_scene(const GameState& game, SpriteBatching batching = SpriteBatching::Held);

// draw_game_scene on the back buffer, held, then al_flip_display.
void draw_game_frame(const GameState& game);
