// The sprite sheet "tiles.png" cut into 16 x 16 sub-bitmaps.
//
// load_tile_atlas loads the sheet and makes every cut; all sprites share the
// sheet's pixels. It makes sure "tiles.png" is a plain file, reads it with
// libpng within the sheet's limits (readers/png_reader.h), and puts the
// pixels in a bitmap of the current settings. On failure (no plain file, not
// a PNG that decodes within those limits, smaller than ATLAS_MIN_SIZE either
// way, or too large for the current display's bitmaps) it returns false with
// error naming "tiles.png" and saying why, and leaves the atlas all null. destroy_tile_atlas
// destroys the cuts, then the sheet, and is safe on an all-null atlas.
#pragma once

#include "game/levels.h"
#include "readers/png_reader.h"

#include <allegro5/allegro.h>
#include <cstddef>
#include <string>

constexpr int SPRITE_SIZE = 16;
constexpr int SCENERY_KINDS = 5;
constexpr int PARTICLE_SPRITES = 8;
constexpr int ATLAS_MIN_SIZE = 128;

struct TileAtlas {
    ALLEGRO_BITMAP* sheet;
    ALLEGRO_BITMAP* floor[LEVEL_COUNT];
    ALLEGRO_BITMAP* scenery[SCENERY_KINDS][LEVEL_COUNT]; // [cell code - 1][level]
    ALLEGRO_BITMAP* word_first;
    ALLEGRO_BITMAP* word_middle;
    ALLEGRO_BITMAP* word_last;
    ALLEGRO_BITMAP* player_sprite[4]; // by Direction
    ALLEGRO_BITMAP* particle[PARTICLE_SPRITES];
    ALLEGRO_BITMAP* exit_button;
};

bool load_tile_atlas(TileAtlas& atlas, std::string* error);

// Cuts a sheet that is already in memory, at least ATLAS_MIN_SIZE a side, and
// takes it over: the atlas owns it from here, whatever the answer. The load
// cuts the sheet it read this way; the frame tests cut a sheet of their own
// drawing. On false (a cut could not be made) error says which, and the
// atlas, sheet included, has been released.
bool cut_tile_atlas(TileAtlas& atlas, ALLEGRO_BITMAP* sheet, std::string* error);

void destroy_tile_atlas(TileAtlas& atlas);

// Why the reader refused a sheet, in the words the error shows after
// "tiles.png: ", with the cap or the size that matters; for None, the words
// for damage.
std::string png_fault_text(const PngCheck& check);
