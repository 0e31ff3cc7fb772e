#include "game/atlas.h"

#include "files/asset.h"

#include "readers/png_reader.h"

#include <array>
#include <cstring>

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

std::string size_text(int64_t w, int64_t h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// Rounded to the nearest kilobyte or megabyte, and under a megabyte in
// kilobytes, so that a small figure does not read as 0 MB.
std::string bytes_text(uint64_t bytes) {
    const uint64_t kilobytes = (bytes + 512) >> 10;
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    if (kilobytes < 1024)
        return std::to_string(kilobytes) + " KB";
    return std::to_string((bytes + (512 << 10)) >> 20) + " MB";
}

} // namespace

std::string png_fault_text(const PngCheck& check) {
    const std::string most_written = ", far more than any painting program writes";
    const std::string can_need =
        " than a " + size_text(check.width, check.height) + " image can need";
    switch (check.fault) {
    case PngFault::Empty:
        return "the file is empty";
    case PngFault::NotPng:
        if (check.kind)
            return std::string("the file is ") + check.kind +
                   "; the game reads PNG only (save the sheet as PNG)";
        return "the file is not a PNG image; the game reads PNG only";
    case PngFault::Oversized:
        return "the image is " + size_text(int64_t(check.width), int64_t(check.height)) +
               " pixels, larger than the " + size_text(PNG_MAX_SIDE, PNG_MAX_SIDE) +
               " the game reads";
    case PngFault::CutShort:
        return "the image is cut short: the file ends before the image does";
    case PngFault::TooManyBytes:
        return "the image does not end within " + std::to_string(PNG_MAX_BYTES >> 20) +
               " MB, more than a sheet of " + size_text(PNG_MAX_SIDE, PNG_MAX_SIDE) +
               " pixels can need";
    case PngFault::TooManyChunks:
        return "the image is cut into more than " + std::to_string(PNG_MAX_CHUNKS) + " chunks" +
               most_written;
    case PngFault::TooManyOptional:
        return "the image carries more than " + std::to_string(PNG_MAX_OPTIONAL_CHUNKS) +
               " optional chunks (text, metadata)" + most_written;
    case PngFault::OptionalTooLarge:
        return std::string("the image carries a \"") + check.chunk + "\" chunk of more than " +
               std::to_string(PNG_MAX_OPTIONAL_CHUNK_BYTES >> 20) + " MB" + most_written;
    case PngFault::PixelDataTooLarge:
        return "the image's pixel data runs to " + bytes_text(check.pixel_bytes) + ", far more" +
               can_need;
    case PngFault::PixelDataPastEnd:
        return "the image's pixel data goes on past its last row, more" + can_need;
    case PngFault::Damaged:
    case PngFault::None:
        break;
    }
    return "the image is damaged and cannot be decoded";
}

namespace {

// The decoded rows in a bitmap of the kind the current settings make: the
// display's when there is one. Colours go in as the file holds them.
ALLEGRO_BITMAP* bitmap_of(const PngPixels& pixels) {
    ALLEGRO_BITMAP* sheet = al_create_bitmap(int(pixels.width), int(pixels.height));
    ALLEGRO_LOCKED_REGION* region =
        sheet ? al_lock_bitmap(sheet, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY)
              : nullptr;
    if (!region) {
        al_destroy_bitmap(sheet);
        return nullptr;
    }
    const size_t row = size_t(pixels.width) * 4;
    for (uint32_t y = 0; y < pixels.height; ++y)
        std::memcpy(static_cast<char*>(region->data) + ptrdiff_t(y) * region->pitch,
                    pixels.rgba.data() + y * row, row);
    al_unlock_bitmap(sheet);
    return sheet;
}

size_t read_file(void* file, unsigned char* out, size_t n) {
    return al_fread(static_cast<ALLEGRO_FILE*>(file), out, n);
}

// libpng reads the sheet from the open file as it goes, and stops at the
// image's last row, however much the file says follows.
ALLEGRO_BITMAP* read_sheet(std::string* error) {
    ALLEGRO_FILE* file = nullptr;
    int64_t size = 0;
    std::string why;
    if (!open_asset(ATLAS_FILE, size_t(PNG_MAX_BYTES), file, size, why)) {
        set_error(error, why);
        return nullptr;
    }
    PngPixels pixels;
    const PngCheck check = read_png(PngSource{file, read_file}, pixels);
    al_fclose(file);
    if (check.fault != PngFault::None) {
        set_error(error, png_fault_text(check));
        return nullptr;
    }
    ALLEGRO_BITMAP* sheet = bitmap_of(pixels);
    if (!sheet)
        set_error(error, "no bitmap of " + size_text(pixels.width, pixels.height) +
                             " pixels can be made for the image");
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

} // namespace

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
