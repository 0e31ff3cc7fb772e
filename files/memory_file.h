// An ALLEGRO_FILE over bytes in memory that it owns: closing the file frees
// them. A font loaded from it (al_load_ttf_font_f, which keeps the file and
// reads glyphs from it as long as the font lives) draws from the very bytes
// that were checked, and they go when the font does; an archive's entry,
// inflated and checked whole, is read by the same calls as a file on disk.
//
// The bytes may also be shared by several such files, as the three sizes of
// the title menu's font share the one copy of the font's bytes that was
// checked: closing the last file over them frees them.
//
// Reads, seeks, tells and sizes as a file does; writes nothing.
#pragma once

#include <allegro5/allegro.h>

#include <memory>
#include <vector>

using SharedBytes = std::shared_ptr<const std::vector<unsigned char>>;

// Null (the bytes freed) only when the library cannot make the handle.
ALLEGRO_FILE* open_owned_memfile(std::vector<unsigned char> bytes);

// The same over shared bytes, which this file holds while it is open. Null
// (its hold let go) only when the library cannot make the handle.
ALLEGRO_FILE* open_shared_memfile(SharedBytes bytes);
