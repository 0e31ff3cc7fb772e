// An ALLEGRO_FILE over bytes in memory that it owns: closing the file frees
// them. A font loaded from it (al_load_ttf_font_f, which keeps the file and
// reads glyphs from it as long as the font lives) draws from the very bytes
// that were checked, and they go when the font does; an archive's entry,
// inflated and checked whole, is read by the same calls as a file on disk.
//
// Reads, seeks, tells and sizes as a file does; writes nothing.
#pragma once

#include <allegro5/allegro.h>

#include <vector>

// Null (the bytes freed) only when the library cannot make the handle.
ALLEGRO_FILE* open_owned_memfile(std::vector<unsigned char> bytes);
