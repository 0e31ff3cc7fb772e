#include "game/atlas.h"

#include "app/asset_file.h"

#include <allegro5/allegro_image.h>
#include <array>

namespace {

// The scenery columns of the sheet are not in cell-code order, so every cut
// names its cell outright rather than deriving it from the code.
struct SceneryColumn {
    int code; // cell code 1 ... 5
    int x;    // column of the sheet, one row per level below
};

// clang-format off
const SceneryColumn SCENERY_COLUMNS[SCENERY_KINDS] = {
    // code  x
    {1,     16},
    {2,     64},
    {3,     48},
    {4,     32},
    {5,     80},
};
// clang-format on

// One cut: where it lands in the atlas and which cell of the sheet it shows.
struct Cut {
    ALLEGRO_BITMAP** slot;
    int x, y;
};

// Per level a floor and the scenery; then three word tiles, the exit icon,
// four player facings and the particles.
constexpr int CUT_COUNT = LEVEL_COUNT * (1 + SCENERY_KINDS) + 3 + 1 + 4 + PARTICLE_SPRITES;
constexpr int FIXED_CUTS = CUT_COUNT - LEVEL_COUNT * (1 + SCENERY_KINDS);
using CutList = std::array<Cut, CUT_COUNT>;

// Every cut of the atlas. The player has one cell for all four facings, and
// the particle images run twice through the same four cells.
CutList list_cuts(TileAtlas& a) {
    // clang-format off
    CutList cuts = {{
        // slot                  x    y
        {&a.word_first,          16,  112},
        {&a.word_middle,         32,  112},
        {&a.word_last,           48,  112},
        {&a.exit_button,         112, 112},
        {&a.player_sprite[0],    0,   80},
        {&a.player_sprite[1],    0,   80},
        {&a.player_sprite[2],    0,   80},
        {&a.player_sprite[3],    0,   80},
        {&a.particle[0],         0,   64},
        {&a.particle[1],         16,  64},
        {&a.particle[2],         32,  64},
        {&a.particle[3],         48,  64},
        {&a.particle[4],         0,   64},
        {&a.particle[5],         16,  64},
        {&a.particle[6],         32,  64},
        {&a.particle[7],         48,  64},
    }};
    // clang-format on
    int n = FIXED_CUTS;
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        int y = SPRITE_SIZE * level;
        cuts[n++] = {&a.floor[level], 0, y};
        for (const SceneryColumn& s : SCENERY_COLUMNS)
            cuts[n++] = {&a.scenery[s.code - 1][level], s.x, y};
    }
    return cuts;
}

void set_error(std::string* error, const std::string& text) {
    if (error)
        *error = std::string(ATLAS_FILE) + ": " + text;
}

std::string size_text(int w, int h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

std::string image_fault_text(const ImageCheck& check) {
    switch (check.fault) {
    case ImageFault::Oversized:
        return "the image is " + std::to_string(check.width) + " x " +
               std::to_string(check.height) + " pixels, larger than the " +
               size_text(int(IMAGE_MAX_SIDE), int(IMAGE_MAX_SIDE)) + " the game reads";
    case ImageFault::CutShort:
        return "the image is cut short: the file ends before the data its header promises";
    case ImageFault::Damaged:
        return "the image is damaged and cannot be decoded";
    case ImageFault::TooMuchData:
        return "the file holds more data than an image of " +
               size_text(int(IMAGE_MAX_SIDE), int(IMAGE_MAX_SIDE)) + " can";
    case ImageFault::UnknownType:
    case ImageFault::None:
        break;
    }
    return "not an image the game can read";
}

// Every question that can be answered without decoding is asked first: the
// decoders trust a file's header and fill in what a short file lacks, and the
// PNG decoder leaks its row buffers when libpng gives up half-way.
ALLEGRO_BITMAP* read_open_sheet(ALLEGRO_FILE* file, std::string* error) {
    if (al_fsize(file) == 0) {
        set_error(error, "the file is empty");
        return nullptr;
    }
    const char* ident = al_identify_bitmap_f(file);
    if (!ident) {
        set_error(error, "not an image the game can read");
        return nullptr;
    }
    const ImageCheck check = check_image_file(file, ident);
    if (check.fault != ImageFault::None) {
        set_error(error, image_fault_text(check));
        return nullptr;
    }
    // Colours as the file holds them: the game blends non-premultiplied, so a
    // sheet multiplied by its alpha on loading would darken every soft edge.
    ALLEGRO_BITMAP* sheet =
        al_fseek(file, 0, ALLEGRO_SEEK_SET)
            ? al_load_bitmap_flags_f(file, ident, ALLEGRO_NO_PREMULTIPLIED_ALPHA)
            : nullptr;
    if (!sheet)
        set_error(error, "the image cannot be decoded (damaged or cut short)");
    return sheet;
}

// Reads and decodes the sheet, telling a missing file, or one that is no
// plain file, from one that is not a picture the image add-on can read.
ALLEGRO_BITMAP* read_sheet(std::string* error) {
    // Asked before the open, which would block on a named pipe.
    const AssetFileCheck check = check_asset_file(ATLAS_FILE);
    if (check.state != AssetFileState::Plain) {
        if (error)
            *error = asset_file_message(ATLAS_FILE, check);
        return nullptr;
    }
    ALLEGRO_FILE* file = al_fopen(ATLAS_FILE, "rb");
    if (!file) {
        set_error(error, "cannot be opened");
        return nullptr;
    }
    ALLEGRO_BITMAP* sheet = read_open_sheet(file, error);
    al_fclose(file);
    return sheet;
}

// When the display cannot hold an image this large the library quietly hands
// back a memory bitmap, which every frame would then draw in software.
bool sheet_fits_display(ALLEGRO_BITMAP* sheet, std::string* error) {
    ALLEGRO_DISPLAY* display = al_get_current_display();
    bool wanted_memory = al_get_new_bitmap_flags() & ALLEGRO_MEMORY_BITMAP;
    bool got_memory = al_get_bitmap_flags(sheet) & ALLEGRO_MEMORY_BITMAP;
    if (!display || wanted_memory || !got_memory)
        return true;
    int limit = al_get_display_option(display, ALLEGRO_MAX_BITMAP_SIZE);
    set_error(error, "the image is " +
                         size_text(al_get_bitmap_width(sheet), al_get_bitmap_height(sheet)) +
                         " pixels, too large for this display's bitmaps (at most " +
                         std::to_string(limit) + " pixels a side)");
    return false;
}

bool sheet_is_large_enough(ALLEGRO_BITMAP* sheet, std::string* error) {
    int w = al_get_bitmap_width(sheet);
    int h = al_get_bitmap_height(sheet);
    if (w >= ATLAS_MIN_SIZE && h >= ATLAS_MIN_SIZE)
        return true;
    set_error(error, "the image is " + size_text(w, h) + " pixels, smaller than the " +
                         size_text(ATLAS_MIN_SIZE, ATLAS_MIN_SIZE) + " the sprites need");
    return false;
}

size_t read_file(void* file, unsigned char* out, size_t n) {
    return al_fread(static_cast<ALLEGRO_FILE*>(file), out, n);
}

bool skip_in_file(void* file, int64_t n) {
    return al_fseek(static_cast<ALLEGRO_FILE*>(file), n, ALLEGRO_SEEK_CUR);
}

} // namespace

ImageCheck check_image_file(ALLEGRO_FILE* file, const char* type) {
    const int64_t size = al_fsize(file);
    const int64_t at = al_ftell(file);
    const ImageSource source{file, read_file, skip_in_file, size < 0 || at < 0 ? -1 : size - at};
    return check_image(source, type);
}

bool load_tile_atlas(TileAtlas& atlas, std::string* error) {
    atlas = TileAtlas{};
    ALLEGRO_BITMAP* sheet = read_sheet(error);
    if (!sheet)
        return false;
    if (!sheet_is_large_enough(sheet, error) || !sheet_fits_display(sheet, error)) {
        al_destroy_bitmap(sheet);
        return false;
    }
    return cut_tile_atlas(atlas, sheet, error);
}

bool cut_tile_atlas(TileAtlas& atlas, ALLEGRO_BITMAP* sheet, std::string* error) {
    atlas = TileAtlas{};
    atlas.sheet = sheet;
    for (const Cut& cut : list_cuts(atlas)) {
        *cut.slot = al_create_sub_bitmap(sheet, cut.x, cut.y, SPRITE_SIZE, SPRITE_SIZE);
        if (!*cut.slot) {
            set_error(error, "cannot cut the sprite at " + std::to_string(cut.x) + ", " +
                                 std::to_string(cut.y));
            destroy_tile_atlas(atlas);
            return false;
        }
    }
    return true;
}

void destroy_tile_atlas(TileAtlas& atlas) {
    for (const Cut& cut : list_cuts(atlas))
        al_destroy_bitmap(*cut.slot);
    al_destroy_bitmap(atlas.sheet);
    atlas = TileAtlas{};
}
