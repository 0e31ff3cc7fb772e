#include "game/atlas.h"

#include <allegro5/allegro_image.h>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const char* const SHEET_NAME = "tiles.png";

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
        *error = std::string(SHEET_NAME) + ": " + text;
}

std::string size_text(int w, int h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

uint32_t crc32_of(const unsigned char* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t big_endian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The image add-on leaks its row buffers when libpng gives up half-way, so a
// damaged file is turned away before it reaches the decoder.
bool png_file_is_whole(ALLEGRO_FILE* file, int64_t size) {
    std::vector<unsigned char> bytes(size_t(size > 0 ? size : 0));
    bool read = al_fseek(file, 0, ALLEGRO_SEEK_SET) &&
                al_fread(file, bytes.data(), bytes.size()) == bytes.size();
    bool whole = read && png_is_complete(bytes.data(), bytes.size());
    return al_fseek(file, 0, ALLEGRO_SEEK_SET) && whole;
}

// Far more than the sprites need. A larger sheet would be decoded whole only
// for its corner to be used: 16384 x 16384 is a gigabyte and many seconds of a
// blank screen, and the GL driver keeps much of it after the game. So its
// header alone turns it away.
constexpr int ATLAS_MAX_SIZE = 4096;

// "W x H" when the PNG's header (IHDR, first after the signature) gives a size
// over ATLAS_MAX_SIZE either way; empty otherwise, or if it cannot be read.
std::string oversized_png(ALLEGRO_FILE* file) {
    unsigned char head[24];
    bool read =
        al_fseek(file, 0, ALLEGRO_SEEK_SET) && al_fread(file, head, sizeof head) == sizeof head;
    if (!al_fseek(file, 0, ALLEGRO_SEEK_SET) || !read || std::memcmp(head + 12, "IHDR", 4) != 0)
        return std::string();
    uint32_t w = big_endian(head + 16);
    uint32_t h = big_endian(head + 20);
    if (w <= uint32_t(ATLAS_MAX_SIZE) && h <= uint32_t(ATLAS_MAX_SIZE))
        return std::string();
    return std::to_string(w) + " x " + std::to_string(h);
}

// Reads and decodes the sheet, telling a missing file from one that is not a
// picture the image add-on can read.
ALLEGRO_BITMAP* read_sheet(std::string* error) {
    ALLEGRO_FILE* file = al_fopen(SHEET_NAME, "rb");
    if (!file) {
        set_error(error, "not found in the game's data");
        return nullptr;
    }
    ALLEGRO_BITMAP* sheet = nullptr;
    std::string oversize;
    int64_t size = al_fsize(file);
    const char* ident = size == 0 ? nullptr : al_identify_bitmap_f(file);
    if (size == 0)
        set_error(error, "the file is empty");
    else if (!ident)
        set_error(error, "not an image the game can read");
    else if (std::string(ident) == ".png" && !png_file_is_whole(file, size))
        set_error(error, "the image cannot be decoded (damaged or cut short)");
    else if (std::string(ident) == ".png" && !(oversize = oversized_png(file)).empty())
        set_error(error, "the image is " + oversize + " pixels, larger than the " +
                             size_text(ATLAS_MAX_SIZE, ATLAS_MAX_SIZE) + " the game reads");
    // Colours as the file holds them: the game blends non-premultiplied, so a
    // sheet multiplied by its alpha on loading would darken every soft edge.
    else if (!(sheet = al_load_bitmap_flags_f(file, ident, ALLEGRO_NO_PREMULTIPLIED_ALPHA)))
        set_error(error, "the image cannot be decoded (damaged or cut short)");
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

} // namespace

bool png_is_complete(const unsigned char* data, size_t size) {
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, SIGNATURE, 8) != 0)
        return false;
    size_t at = 8;
    // Each chunk: 4-byte length, 4-byte type, the data, and a CRC of type and data.
    while (size - at >= 12) {
        uint32_t length = big_endian(data + at);
        if (length > size - at - 12)
            return false;
        const unsigned char* type = data + at + 4;
        if (crc32_of(type, 4 + size_t(length)) != big_endian(type + 4 + length))
            return false;
        if (std::memcmp(type, "IEND", 4) == 0)
            return true;
        at += 12 + size_t(length);
    }
    return false;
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
