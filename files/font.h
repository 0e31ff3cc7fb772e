// The game's font: read once, judged, and drawn from the very bytes judged.
//
// The title menu, the game and the collection checker read "jap.otf" through
// open_font_file alone, so all three refuse the same files for the same
// reasons. It asks what stands at the name without opening it (a named pipe
// would block) and reads the file into memory only when it is within
// FONT_MAX_BYTES (read_asset, files/asset.h). Then the bytes are judged
// (readers/font_check.h): what they say before FreeType starts, then
// FreeType's verdict on the caller's texts (the poems) and the game's own
// words (files/game_texts.h), each at the size and in the style it is drawn.
// Only a font that passes is loaded, by load_font_from, each size over a
// memory file of those very bytes (files/memory_file.h), from which the font
// loader reads glyphs as long as the font lives: nothing opens the file by
// name again, on disk or in "extradata.zip", so what is drawn is what was
// judged.
//
// The caller owns the FontFile and releases it with close_font_file; the
// bytes stay while any font made from them lives. The caller owns each font
// it makes and destroys it with al_destroy_font.
#pragma once

#include "files/memory_file.h"
#include "readers/font_check.h"

#include <allegro5/allegro_font.h>

#include <string>
#include <vector>

struct FontFile {
    SharedBytes bytes;
    FontFace face;    // FreeType's, over bytes, for questions such as font_has_character
    std::string name; // as it was read, which the font loader is told
};

// The font at name (an asset name, or a path when PhysicsFS's file interface
// is not in use), judged with texts and then the game's own words. True with
// file open; false with file closed and why in words without the file's name
// ("the file is a PNG image; ...").
bool open_font_file(const char* name, const std::vector<FontText>& texts, FontFile& file,
                    std::string* why);

// The font at size and flags, as al_load_ttf_font takes them. Null only when
// the font loader fails, and why then says so.
ALLEGRO_FONT* load_font_from(const FontFile& file, int size, int flags, std::string* why);

void close_font_file(FontFile& file);

// One font, with the game's own words checked: open_font_file,
// load_font_from and close_font_file.
ALLEGRO_FONT* load_checked_font(const char* name, int size, int flags, std::string* why);

// The player's words for a fault that check_font found over texts.
std::string font_fault_text(const FontCheck& check, const std::vector<FontText>& texts);
