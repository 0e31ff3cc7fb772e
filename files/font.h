// The game's font loaded by its asset name, after every check that can be
// made before anything is drawn with it.
//
// The title menu, the game and the collection checker load "jap.otf" through
// load_checked_font alone, so all three refuse the same files for the same
// reasons. It asks what stands at the name without opening it (a named pipe
// would block, files/asset.h), reads the file into memory only when it is
// within FONT_MAX_BYTES, checks its bytes (readers/font_check.h), then opens it
// with FreeType on its own, sized as the font loader will size it, and
// measures the em and the box round its glyphs from the size metrics:
// nothing is rendered. Only then does the font loader open the file, or, for
// an entry of "extradata.zip", those same bytes from memory
// (files/memory_file.h).
//
// The caller owns the font it returns and destroys it with al_destroy_font.
#pragma once

#include "readers/font_check.h"

#include <allegro5/allegro_font.h>

#include <cstddef>
#include <string>

// The font at name (an asset name or a path, resolved as al_fopen resolves
// it now), at size in the font loader's terms: negative for the height from
// ascender to descender in pixels, as the game asks. nullptr when it cannot
// be used; why then says so in words without the file's name ("the file is a
// PNG image; ...").
ALLEGRO_FONT* load_checked_font(const char* name, int size, int flags, std::string* why);
