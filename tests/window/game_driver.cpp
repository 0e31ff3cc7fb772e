// Reads a screenshot of the game and says what a player would do next; and
// tells the scripts where the game's layout puts a point or a cell, so that
// they never work the fit or the board out for themselves.
//
//   plumrae_game_driver SHOT DATA_DIR
//   plumrae_game_driver --pixel WIDTH HEIGHT X Y
//       the screen pixel "X Y" of the virtual point (X, Y) on a display of
//       WIDTH x HEIGHT, as the game's fit puts it
//   plumrae_game_driver --cell WIDTH HEIGHT COLUMN ROW
//       the screen pixel "X Y" of the centre of board cell (COLUMN, ROW) on
//       that display; a negative COLUMN counts from the right (-1 the last)
//
// SHOT is an xwd dump of the screen (SHOT.xwd) or an image (SHOT.png).
//
// The screen is read with the game's own layout (the fit of the 640 x 480
// canvas on the screenshot's size, the board geometry from its margin) and
// the game's own atlas cut from DATA_DIR/tiles.png. Each board cell is
// matched, sprite pixel by sprite pixel, against the level's floor with each
// thing that can stand on it; the best match names the cell. Falling petals
// cover a part of some cells, which is why the best match wins rather than an
// exact one. Prints one line:
//
//   board LEVEL WORDS PLAYER_C PLAYER_R CLICK_X CLICK_Y CELLS
//       a board: the next cell to click (screen pixels) on the way to the
//       nearest word tile, reachable by the game's greedy walk in CELLS steps;
//       the last five fields are "-" when the character is not found standing
//       on a cell (mid-step), and CLICK_X is "walled" when scenery shuts every
//       word tile left away from the character
//   poem CARD_LEFT CARD_RIGHT CARD_BOTTOM
//       the poem screen, with the white title card's bounds in pixels
//   other
//       neither (the title menu, the splash)
//
// The layout a playthrough needs, computed from the board seen rather than
// from the seed: the particles born during play draw from the same generator
// as the boards, so later boards depend on the exact tick they were made at.
#include "app/screen_fit.h"
#include "game/atlas.h"
#include "game/board.h"
#include "game/game_state.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum class Thing { Floor, Scenery, Word, Player };

struct Candidate {
    Thing thing;
    ALLEGRO_BITMAP* sprite; // drawn over the floor; null for bare floor
};

// A 16 x 16 sprite as the screen shows it: the floor with a sprite over it.
struct Patch {
    unsigned char rgb[SPRITE_SIZE][SPRITE_SIZE][3];
};

struct Screen {
    std::vector<unsigned char> rgb; // width * height * 3
    int width, height;
    float scale; // pixels per virtual unit
    BoardGeometry geometry;
};

const int CHANNEL_TOLERANCE = 24;
// A cell whose best match covers fewer sprite pixels than this is unknown
// (the character mid-step, say).
const int MIN_MATCH = 150;

void read_rgb(ALLEGRO_BITMAP* bitmap, int x, int y, unsigned char out[3]) {
    al_unmap_rgb(al_get_pixel(bitmap, x, y), &out[0], &out[1], &out[2]);
}

const unsigned char* pixel_at(const Screen& screen, int x, int y) {
    return &screen.rgb[(size_t(y) * size_t(screen.width) + size_t(x)) * 3];
}

uint32_t big_endian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// An "xwd -root" dump of a 24-bit TrueColor screen, read as it comes: the
// tests take several shots a second, and converting each to PNG first would
// cost more than the rest of a look.
bool read_xwd(const std::vector<unsigned char>& file, Screen* screen) {
    if (file.size() < 100)
        return false;
    auto field = [&](int index) { return big_endian(&file[size_t(index) * 4]); };
    const uint32_t header_size = field(0);
    const uint32_t width = field(4), height = field(5);
    const uint32_t byte_order = field(7), bits_per_pixel = field(11);
    const uint32_t bytes_per_line = field(12);
    const uint32_t red_mask = field(14), green_mask = field(15), blue_mask = field(16);
    const uint32_t colours = field(19);
    const size_t start = size_t(header_size) + size_t(colours) * 12;
    if (field(1) != 7 || bits_per_pixel != 32 || red_mask != 0xFF0000 || green_mask != 0xFF00 ||
        blue_mask != 0xFF || file.size() < start + size_t(bytes_per_line) * height)
        return false;
    screen->width = int(width);
    screen->height = int(height);
    screen->rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &file[start + size_t(y) * bytes_per_line + x * 4];
            const uint32_t value = byte_order ? big_endian(p)
                                              : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 |
                                                    uint32_t(p[1]) << 8 | p[0];
            unsigned char* out = &screen->rgb[(size_t(y) * width + x) * 3];
            out[0] = (value >> 16) & 0xFF;
            out[1] = (value >> 8) & 0xFF;
            out[2] = value & 0xFF;
        }
    }
    return true;
}

bool read_image(const char* path, Screen* screen) {
    ALLEGRO_BITMAP* image = al_load_bitmap(path);
    if (!image)
        return false;
    screen->width = al_get_bitmap_width(image);
    screen->height = al_get_bitmap_height(image);
    screen->rgb.resize(size_t(screen->width) * size_t(screen->height) * 3);
    al_lock_bitmap(image, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_READONLY);
    for (int y = 0; y < screen->height; ++y)
        for (int x = 0; x < screen->width; ++x)
            read_rgb(image, x, y,
                     &screen->rgb[(size_t(y) * size_t(screen->width) + size_t(x)) * 3]);
    al_destroy_bitmap(image);
    return true;
}

// A screenshot: an xwd dump, or any image the library reads.
bool read_screen(const char* path, Screen* screen) {
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    std::vector<unsigned char> file;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        file.insert(file.end(), buffer, buffer + n);
    std::fclose(in);
    const std::string name = path;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xwd") == 0)
        return read_xwd(file, screen);
    return read_image(path, screen);
}

Patch make_patch(ALLEGRO_BITMAP* floor, ALLEGRO_BITMAP* sprite) {
    ALLEGRO_BITMAP* canvas = al_create_bitmap(SPRITE_SIZE, SPRITE_SIZE);
    al_set_target_bitmap(canvas);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    if (floor)
        al_draw_bitmap(floor, 0, 0, 0);
    if (sprite)
        al_draw_bitmap(sprite, 0, 0, 0);
    Patch patch;
    for (int y = 0; y < SPRITE_SIZE; ++y)
        for (int x = 0; x < SPRITE_SIZE; ++x)
            read_rgb(canvas, x, y, patch.rgb[y][x]);
    al_set_target_bitmap(nullptr);
    al_destroy_bitmap(canvas);
    return patch;
}

// How many of the 256 sprite pixels of the 64-unit square at virtual (vx, vy)
// show the patch, sampled at each sprite pixel's centre.
int match(const Screen& screen, float vx, float vy, const Patch& patch) {
    int hits = 0;
    for (int j = 0; j < SPRITE_SIZE; ++j) {
        for (int i = 0; i < SPRITE_SIZE; ++i) {
            const int px = int((vx + float(4 * i + 2)) * screen.scale);
            const int py = int((vy + float(4 * j + 2)) * screen.scale);
            if (px < 0 || py < 0 || px >= screen.width || py >= screen.height)
                continue;
            const unsigned char* seen = pixel_at(screen, px, py);
            bool same = true;
            for (int k = 0; k < 3; ++k)
                same =
                    same && std::abs(int(seen[k]) - int(patch.rgb[j][i][k])) <= CHANNEL_TOLERANCE;
            hits += same;
        }
    }
    return hits;
}

struct Cell {
    Thing thing;
    int score;
};

struct Reading {
    int level;
    int total;
    std::vector<std::vector<Cell>> cells; // [column][row]
};

Reading read_board(const Screen& screen, const TileAtlas& atlas, int level) {
    std::vector<Candidate> candidates = {{Thing::Floor, nullptr},
                                         {Thing::Word, atlas.word_first},
                                         {Thing::Word, atlas.word_middle},
                                         {Thing::Word, atlas.word_last},
                                         {Thing::Player, atlas.player_sprite[0]}};
    for (int kind = 0; kind < SCENERY_KINDS; ++kind)
        candidates.push_back({Thing::Scenery, atlas.scenery[kind][level]});
    std::vector<Patch> patches;
    patches.reserve(candidates.size());
    for (const Candidate& c : candidates)
        patches.push_back(make_patch(atlas.floor[level], c.sprite));

    Reading reading{level, 0, {}};
    const int columns = screen.geometry.columns;
    reading.cells.assign(size_t(columns), std::vector<Cell>(BOARD_ROWS));
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < BOARD_ROWS; ++r) {
            const float vx = float(screen.geometry.board_left + CELL_SIZE * c);
            const float vy = float(BOARD_TOP + CELL_SIZE * r);
            Cell best{Thing::Floor, -1};
            for (size_t k = 0; k < candidates.size(); ++k) {
                const int score = match(screen, vx, vy, patches[k]);
                if (score > best.score)
                    best = {candidates[k].thing, score};
            }
            reading.cells[size_t(c)][size_t(r)] = best;
            reading.total += best.score;
        }
    }
    return reading;
}

bool exit_button_shown(const Screen& screen, const TileAtlas& atlas) {
    // The button sits on black (the pointer is kept off it).
    const Patch icon = make_patch(nullptr, atlas.exit_button);
    return match(screen, EXIT_BUTTON_LEFT, EXIT_BUTTON_TOP, icon) >= 240;
}

bool is_free(const Reading& reading, int c, int r) {
    return reading.cells[size_t(c)][size_t(r)].thing != Thing::Scenery;
}

struct Point {
    int c, r;
};

// The game's greedy walk: along the row first, then along the column, and
// stop where both are blocked. Returns the steps taken, or -1 if it stops
// short of the target.
int greedy_steps(const Reading& reading, Point from, Point to) {
    int steps = 0;
    Point at = from;
    while (at.c != to.c || at.r != to.r) {
        Point next = at;
        next.c += at.c < to.c ? 1 : -1;
        if (at.c != to.c && is_free(reading, next.c, next.r)) {
            at = next;
        } else {
            if (at.r == to.r)
                return -1;
            next = at;
            next.r += at.r < to.r ? 1 : -1;
            if (!is_free(reading, next.c, next.r))
                return -1;
            at = next;
        }
        ++steps;
    }
    return steps;
}

// Shortest path over free cells to the nearest word tile, then the furthest
// cell along it that the greedy walk reaches directly.
bool next_click(const Reading& reading, Point player, Point* click, int* steps) {
    const int columns = int(reading.cells.size());
    std::vector<std::vector<int>> from(size_t(columns), std::vector<int>(BOARD_ROWS, -2));
    std::queue<Point> open;
    open.push(player);
    from[size_t(player.c)][size_t(player.r)] = -1;
    Point goal{-1, -1};
    while (!open.empty() && goal.c < 0) {
        const Point at = open.front();
        open.pop();
        const Point moves[4] = {
            {at.c + 1, at.r}, {at.c - 1, at.r}, {at.c, at.r + 1}, {at.c, at.r - 1}};
        for (const Point& n : moves) {
            if (n.c < 0 || n.r < 0 || n.c >= columns || n.r >= BOARD_ROWS)
                continue;
            if (from[size_t(n.c)][size_t(n.r)] != -2 || !is_free(reading, n.c, n.r))
                continue;
            from[size_t(n.c)][size_t(n.r)] = at.c * BOARD_ROWS + at.r;
            if (reading.cells[size_t(n.c)][size_t(n.r)].thing == Thing::Word) {
                goal = n;
                break;
            }
            open.push(n);
        }
    }
    if (goal.c < 0)
        return false;
    std::vector<Point> path;
    for (Point at = goal; at.c != player.c || at.r != player.r;) {
        path.push_back(at);
        const int back = from[size_t(at.c)][size_t(at.r)];
        at = {back / BOARD_ROWS, back % BOARD_ROWS};
    }
    std::reverse(path.begin(), path.end());
    for (size_t k = path.size(); k-- > 0;) {
        const int n = greedy_steps(reading, player, path[k]);
        if (n >= 0) {
            *click = path[k];
            *steps = n;
            return true;
        }
    }
    return false;
}

int count_words(const Reading& reading) {
    int words = 0;
    for (const auto& column : reading.cells)
        for (const Cell& cell : column)
            words += cell.thing == Thing::Word;
    return words;
}

bool find_player(const Reading& reading, Point* player) {
    for (size_t c = 0; c < reading.cells.size(); ++c) {
        for (size_t r = 0; r < BOARD_ROWS; ++r) {
            const Cell& cell = reading.cells[c][r];
            if (cell.thing == Thing::Player && cell.score >= MIN_MATCH) {
                *player = {int(c), int(r)};
                return true;
            }
        }
    }
    return false;
}

// The white card above y = 124, in pixels: "left right bottom", or false.
bool find_card(const Screen& screen, int* left, int* right, int* bottom) {
    *left = screen.width;
    *right = -1;
    *bottom = -1;
    const int limit = std::min(screen.height, int(130 * screen.scale));
    for (int y = 0; y < limit; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const unsigned char* rgb = pixel_at(screen, x, y);
            if (rgb[0] != 255 || rgb[1] != 255 || rgb[2] != 255)
                continue;
            *left = std::min(*left, x);
            *right = std::max(*right, x);
            *bottom = std::max(*bottom, y);
        }
    }
    return *right >= 0;
}

int run(const char* shot_file, const char* data_dir) {
    if (!al_init() || !al_init_image_addon())
        return 2;
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    Screen screen{};
    if (!read_screen(shot_file, &screen)) {
        std::fprintf(stderr, "cannot read %s\n", shot_file);
        return 2;
    }
    // The atlas is cut by the game's own code, from the game's own sheet.
    if (chdir(data_dir) != 0)
        return 2;
    TileAtlas atlas{};
    std::string error;
    if (!load_tile_atlas(atlas, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const ScreenFit fit =
        fit_screen_to_size(screen.width, screen.height, VIRTUAL_WIDTH, VIRTUAL_HEIGHT);
    screen.scale = fit.transform.m[0][0];
    screen.geometry = board_geometry(fit.margin_x);

    if (!exit_button_shown(screen, atlas)) {
        std::printf("other\n");
        return 0;
    }
    Reading best{-1, -1, {}};
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        Reading reading = read_board(screen, atlas, level);
        if (reading.total > best.total)
            best = reading;
    }
    const int cell_count = screen.geometry.columns * BOARD_ROWS;
    // Mostly black where the board would be: the poem screen.
    if (best.total < cell_count * MIN_MATCH / 2) {
        int left, right, bottom;
        if (find_card(screen, &left, &right, &bottom))
            std::printf("poem %d %d %d\n", left, right, bottom);
        else
            std::printf("poem - - -\n");
        return 0;
    }
    std::printf("board %d %d", best.level, count_words(best));
    Point player, click;
    int steps;
    if (!find_player(best, &player)) {
        std::printf(" - - - - -\n");
    } else if (!next_click(best, player, &click, &steps)) {
        std::printf(" %d %d walled - -\n", player.c, player.r);
    } else {
        const float vx = float(screen.geometry.board_left + CELL_SIZE * click.c) + CELL_SIZE / 2.0f;
        const float vy = float(BOARD_TOP + CELL_SIZE * click.r) + CELL_SIZE / 2.0f;
        std::printf(" %d %d %d %d %d\n", player.c, player.r, int(vx * screen.scale),
                    int(vy * screen.scale), steps);
    }
    return 0;
}

// Where the fit of the canvas on a display of that size puts a virtual point.
void print_pixel(int width, int height, float x, float y) {
    const ScreenFit fit = fit_screen_to_size(width, height, VIRTUAL_WIDTH, VIRTUAL_HEIGHT);
    al_transform_coordinates(&fit.transform, &x, &y);
    std::printf("%d %d\n", int(x), int(y));
}

void print_cell(int width, int height, int column, int row) {
    const ScreenFit fit = fit_screen_to_size(width, height, VIRTUAL_WIDTH, VIRTUAL_HEIGHT);
    const BoardGeometry geometry = board_geometry(fit.margin_x);
    if (column < 0)
        column += geometry.columns;
    print_pixel(width, height, float(geometry.board_left + CELL_SIZE * column) + CELL_SIZE / 2.0f,
                float(BOARD_TOP + CELL_SIZE * row) + CELL_SIZE / 2.0f);
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 6 && mode == "--pixel") {
        print_pixel(std::atoi(argv[2]), std::atoi(argv[3]), float(std::atof(argv[4])),
                    float(std::atof(argv[5])));
        return 0;
    }
    if (argc == 6 && mode == "--cell") {
        print_cell(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: %s SHOT.xwd|SHOT.png DATA_DIR\n"
                     "       %s --pixel WIDTH HEIGHT X Y\n"
                     "       %s --cell WIDTH HEIGHT COLUMN ROW\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    return run(argv[1], argv[2]);
}
