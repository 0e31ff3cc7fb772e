// Pictures of a collection's poem screens, drawn by the game's own code off
// screen, and a contact sheet of them all.
//
// Each poem is drawn as the game draws it when the poem is revealed: a game
// set up as the game sets one up (game/game_state.h), with the game's font
// (loaded from the file the caller checked) and sprite sheet, the poem's card made by the loader's
// own step, and the frame drawn by draw_game_scene, into a memory bitmap of the chosen size. No
// display is opened, so the checker works with no X server. Characters the
// font lacks are then framed in red on the picture.
//
// write_previews loads what it needs, writes the files and releases
// everything before it returns; the caller's drawing target, new-bitmap
// flags and blender are as they were on entry.
#pragma once

#include "files/font.h"
#include "readers/poem_reader.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// What the contact sheet says under each picture.
struct PreviewCaption {
    std::string text; // "1  Plum Blossom  5-7-5"
    bool flagged;     // off the form, not counted or with a missing glyph: shown in amber
};

struct PreviewRequest {
    std::string dir; // an existing directory
    int width;
    int height;
    const FontFile* font;   // read and checked, with the poems' characters too
    std::string tiles_path; // "" when there is none: the exit button is left out
    std::set<int32_t> missing_glyphs;
};

// The smallest and largest pictures --size may ask for. The largest is the
// size of an 8K screen: a picture of that many pixels costs 130 MB.
constexpr int PREVIEW_MIN_SIDE = 64;
constexpr int PREVIEW_MAX_WIDTH = 7680;
constexpr int PREVIEW_MAX_HEIGHT = 4320;
constexpr char CONTACT_SHEET_FILE[] = "contact-sheet.png";
// The contact sheet shows the first this many poems: 30 rows of 4 stay under
// 8,000 pixels high, about 40 MB while it is drawn.
constexpr size_t CONTACT_SHEET_MAX_POEMS = 120;

// "poem-01.png" for the first of up to 99 poems, "poem-001.png" past that.
std::string preview_file_name(size_t index, size_t count);

// Writes one picture a record and the contact sheet (of the first
// CONTACT_SHEET_MAX_POEMS) into request.dir. Needs
// the font, image and primitives add-ons started. On false why says what
// could not be loaded, drawn or written.
bool write_previews(const PreviewRequest& request, const std::vector<PoemRecord>& records,
                    const std::vector<PreviewCaption>& captions, std::string* why);

// Parses "1280x800" into width and height within the bounds above.
bool parse_preview_size(const char* text, int& width, int& height);
