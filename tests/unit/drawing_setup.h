// What a test that draws the game into memory bitmaps needs of the library:
// the system and the add-ons the game draws with, then memory bitmaps blended
// as the game's display blends.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

// False when the library cannot start; the add-ons' answers are the same on
// every run and every test finds out through what it loads.
inline bool init_drawing_addons() {
    if (!al_init())
        return false;
    al_init_primitives_addon();
    al_init_font_addon();
    al_init_ttf_addon();
    al_init_image_addon();
    return true;
}

inline void use_memory_drawing() {
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
}
