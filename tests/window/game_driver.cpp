// Reads a screenshot of the game and says what a player would do next.
//
//   plumrae_game_driver SHOT DATA_DIR [--area X Y W H] [--began W H] [--keys] [--cells] [--menu]
//   plumrae_game_driver --point VX VY [--area X Y W H] [--began W H]
//   plumrae_game_driver --cell COLUMN ROW [--area X Y W H] [--began W H]
//
// SHOT is an xwd dump of the screen (SHOT.xwd) or an image (SHOT.png).
// --area is where the game's display lies on the screen (the whole screenshot
// by default: a full-screen game), --began the display's size when the game
// began (the area's size by default: a game never resized). --point prints
// the screen pixel of the virtual point (VX, VY) under that layout, --cell that
// of the centre of board cell (COLUMN, ROW), a negative COLUMN counting from
// the right (-1 the last); neither reads a screenshot, and both need --area.
// So the scripts never work the fit or the board out for themselves.
//
// The screen is read with the game's own layout (the fit of the 640 x 480
// canvas on the size the game began at, the board geometry from its margin,
// the game's own refit to the area's size) and the game's own atlas cut from
// DATA_DIR/tiles.png. Each board cell is
// matched, sprite pixel by sprite pixel, against the level's floor with each
// thing that can stand on it; the best match names the cell. Falling petals
// cover a part of some cells, which is why the best match wins rather than an
// exact one. Prints one line:
//
//   board LEVEL WORDS PLAYER_C PLAYER_R CLICK_X CLICK_Y CELLS [KEYS] [SIGNATURE]
//       a board: the next cell to click (screen pixels) on the way to the
//       nearest word tile, reachable by the game's greedy walk in CELLS steps;
//       the last five fields are "-" when the character is not found standing
//       on a cell (mid-step), and CLICK_X is "walled" when scenery shuts every
//       word tile left away from the character. With --keys, KEYS is the way
//       to that tile for the direction keys, a letter a cell (U, D, L, R), or
//       "-". With --cells, SIGNATURE is the board read, a letter a cell,
//       column by column: "." floor, "s" scenery, "w" a word tile, "p" the
//       character
//   poem CARD_LEFT CARD_RIGHT CARD_BOTTOM
//       the poem screen, with the white title card's bounds in pixels
//   other
//       neither (the title menu, the splash)
//   menu
//       with --menu, in place of "other" when the screen shows the title
//       menu's colours: pure white (the selected item) and pure red (the
//       title); the splash has red and no white
//
// The layout a playthrough needs, computed from the board seen rather than
// from the seed: the particles born during play draw from the same generator
// as the boards, so later boards depend on the exact tick they were made at.
#include "platform/screen_fit.h"
#include "game/atlas.h"
#include "game/board.h"
#include "game/game_state.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <algorithm>
#include <cstddef>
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
};

// Where the game lies on the screen: pixel = origin + scale * virtual unit.
struct Layout {
    float scale;
    float origin_x, origin_y;
    int columns, board_left;
};

struct Area {
    int x, y, width, height;
};

// The game's own fit and board geometry: begun on began_width x began_height,
// refitted to the area's size as the game refits itself.
Layout layout_for(const Area& area, int began_width, int began_height) {
    GameState game{};
    begin_game(game, fit_screen_to_size(began_width, began_height, VIRTUAL_WIDTH, VIRTUAL_HEIGHT),
               Rng{});
    refit_game(game, area.width, area.height);
    const ALLEGRO_TRANSFORM& t = game.fit.transform;
    Layout layout{t.m[0][0], float(area.x) + t.m[3][0], float(area.y) + t.m[3][1],
                  game.board.columns, game.board_left};
    destroy_board(game.board);
    return layout;
}

int pixel_x(const Layout& layout, float vx) {
    return int(layout.origin_x + vx * layout.scale);
}
int pixel_y(const Layout& layout, float vy) {
    return int(layout.origin_y + vy * layout.scale);
}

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

// An "xwd -root" dump of a 24-bit screen, read as it comes: the tests take
// several shots a second, and converting each to PNG first would cost more
// than the rest of a look. xwd gives 32 bits a pixel, or 24 (packed, each
// line padded) when a window of another visual is up, as a resizable OpenGL
// window under a window manager may be.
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
    const uint32_t bytes_per_pixel = bits_per_pixel / 8;
    if (field(1) != 7 || (bits_per_pixel != 32 && bits_per_pixel != 24) || red_mask != 0xFF0000 ||
        green_mask != 0xFF00 || blue_mask != 0xFF || bytes_per_line < width * bytes_per_pixel ||
        file.size() < start + size_t(bytes_per_line) * height)
        return false;
    screen->width = int(width);
    screen->height = int(height);
    screen->rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p =
                &file[start + size_t(y) * bytes_per_line + x * bytes_per_pixel];
            uint32_t value = 0;
            for (uint32_t k = 0; k < bytes_per_pixel; ++k) {
                // Most significant byte first, or least.
                const unsigned char byte = byte_order ? p[k] : p[bytes_per_pixel - 1 - k];
                value = value << 8 | byte;
            }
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
int match(const Screen& screen, const Layout& layout, float vx, float vy, const Patch& patch) {
    int hits = 0;
    for (int j = 0; j < SPRITE_SIZE; ++j) {
        for (int i = 0; i < SPRITE_SIZE; ++i) {
            const int px = pixel_x(layout, vx + float(4 * i + 2));
            const int py = pixel_y(layout, vy + float(4 * j + 2));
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

Reading read_board(const Screen& screen, const Layout& layout, const TileAtlas& atlas, int level) {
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
    const int columns = layout.columns;
    reading.cells.assign(size_t(columns), std::vector<Cell>(BOARD_ROWS));
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < BOARD_ROWS; ++r) {
            const float vx = float(layout.board_left + CELL_SIZE * c);
            const float vy = float(BOARD_TOP + CELL_SIZE * r);
            Cell best{Thing::Floor, -1};
            for (size_t k = 0; k < candidates.size(); ++k) {
                const int score = match(screen, layout, vx, vy, patches[k]);
                if (score > best.score)
                    best = {candidates[k].thing, score};
            }
            reading.cells[size_t(c)][size_t(r)] = best;
            reading.total += best.score;
        }
    }
    return reading;
}

bool exit_button_shown(const Screen& screen, const Layout& layout, const TileAtlas& atlas) {
    // The button sits on black (the pointer is kept off it).
    const Patch icon = make_patch(nullptr, atlas.exit_button);
    return match(screen, layout, EXIT_BUTTON_LEFT, EXIT_BUTTON_TOP, icon) >= 240;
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

// The shortest path over free cells to the nearest word tile, the tile last;
// empty when scenery walls every tile away.
std::vector<Point> path_to_a_word(const Reading& reading, Point player) {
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
    std::vector<Point> path;
    if (goal.c < 0)
        return path;
    for (Point at = goal; at.c != player.c || at.r != player.r;) {
        path.push_back(at);
        const int back = from[size_t(at.c)][size_t(at.r)];
        at = {back / BOARD_ROWS, back % BOARD_ROWS};
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// The furthest cell along the shortest path that the greedy walk reaches directly.
bool next_click(const Reading& reading, Point player, Point* click, int* steps) {
    const std::vector<Point> path = path_to_a_word(reading, player);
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

// The way along a path for the direction keys, a letter a cell.
std::string key_letters(Point player, const std::vector<Point>& path) {
    std::string keys;
    Point at = player;
    for (const Point& next : path) {
        keys += next.c > at.c ? 'R' : next.c < at.c ? 'L' : next.r > at.r ? 'D' : 'U';
        at = next;
    }
    return keys.empty() ? "-" : keys;
}

std::string signature(const Reading& reading) {
    std::string cells;
    for (const auto& column : reading.cells)
        for (const Cell& cell : column)
            cells += ".swp"[int(cell.thing)];
    return cells;
}

// The white card above y = 124, in pixels: "left right bottom", or false.
bool find_card(const Screen& screen, const Area& area, const Layout& layout, int* left, int* right,
               int* bottom) {
    *left = screen.width;
    *right = -1;
    *bottom = -1;
    const int top = std::max(0, pixel_y(layout, 0));
    const int limit = std::min(screen.height, pixel_y(layout, 130));
    const int x_end = std::min(screen.width, area.x + area.width);
    for (int y = top; y < limit; ++y) {
        for (int x = std::max(0, area.x); x < x_end; ++x) {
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

struct Options {
    Area area{0, 0, 0, 0};
    int began_width = 0, began_height = 0;
    bool keys = false;
    bool cells = false;
    bool menu = false;
};

// Pure white and pure red somewhere on the screen.
bool shows_menu_colours(const Screen& screen) {
    bool white = false, red = false;
    for (std::size_t i = 0; i + 2 < screen.rgb.size() && !(white && red); i += 3) {
        const unsigned char* rgb = &screen.rgb[i];
        white = white || (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255);
        red = red || (rgb[0] == 255 && rgb[1] == 0 && rgb[2] == 0);
    }
    return white && red;
}

void print_board(const Reading& best, const Layout& layout, const Options& options) {
    std::printf("board %d %d", best.level, count_words(best));
    Point player, click;
    int steps;
    std::string keys = "-";
    if (!find_player(best, &player)) {
        std::printf(" - - - - -");
    } else if (!next_click(best, player, &click, &steps)) {
        std::printf(" %d %d walled - -", player.c, player.r);
    } else {
        const float vx = float(layout.board_left + CELL_SIZE * click.c) + CELL_SIZE / 2.0f;
        const float vy = float(BOARD_TOP + CELL_SIZE * click.r) + CELL_SIZE / 2.0f;
        std::printf(" %d %d %d %d %d", player.c, player.r, pixel_x(layout, vx), pixel_y(layout, vy),
                    steps);
        keys = key_letters(player, path_to_a_word(best, player));
    }
    if (options.keys)
        std::printf(" %s", keys.c_str());
    if (options.cells)
        std::printf(" %s", signature(best).c_str());
    std::printf("\n");
}

int run(const char* shot_file, const char* data_dir, Options options) {
    // Files and memory bitmaps only. Given a display, the library would
    // connect to it and, at exit, wait on its event thread: most of a look's
    // time, and the tests look several times a second.
    unsetenv("DISPLAY");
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
    if (options.area.width <= 0)
        options.area = {0, 0, screen.width, screen.height};
    if (options.began_width <= 0) {
        options.began_width = options.area.width;
        options.began_height = options.area.height;
    }
    const Layout layout = layout_for(options.area, options.began_width, options.began_height);

    if (!exit_button_shown(screen, layout, atlas)) {
        std::printf(options.menu && shows_menu_colours(screen) ? "menu\n" : "other\n");
        return 0;
    }
    Reading best{-1, -1, {}};
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        Reading reading = read_board(screen, layout, atlas, level);
        if (reading.total > best.total)
            best = reading;
    }
    const int cell_count = layout.columns * BOARD_ROWS;
    // Mostly black where the board would be: the poem screen.
    if (best.total < cell_count * MIN_MATCH / 2) {
        int left, right, bottom;
        if (find_card(screen, options.area, layout, &left, &right, &bottom))
            std::printf("poem %d %d %d\n", left, right, bottom);
        else
            std::printf("poem - - -\n");
        return 0;
    }
    print_board(best, layout, options);
    return 0;
}

// The options after the fixed arguments; false on anything it does not know.
bool read_options(int argc, char** argv, int first, Options* options) {
    for (int i = first; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--area" && i + 4 < argc) {
            options->area = {std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]),
                             std::atoi(argv[i + 4])};
            i += 4;
        } else if (option == "--began" && i + 2 < argc) {
            options->began_width = std::atoi(argv[i + 1]);
            options->began_height = std::atoi(argv[i + 2]);
            i += 2;
        } else if (option == "--keys") {
            options->keys = true;
        } else if (option == "--cells") {
            options->cells = true;
        } else if (option == "--menu") {
            options->menu = true;
        } else {
            return false;
        }
    }
    return true;
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s SHOT.xwd|SHOT.png DATA_DIR [--area X Y W H] [--began W H] [--keys] "
                 "[--cells] [--menu]\n"
                 "       %s --point VX VY --area X Y W H [--began W H]\n"
                 "       %s --cell COLUMN ROW --area X Y W H [--began W H]\n",
                 program, program, program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc >= 4 && (mode == "--point" || mode == "--cell")) {
        if (!read_options(argc, argv, 4, &options) || options.area.width <= 0)
            return usage(argv[0]);
        if (options.began_width <= 0) {
            options.began_width = options.area.width;
            options.began_height = options.area.height;
        }
        const Layout layout = layout_for(options.area, options.began_width, options.began_height);
        float vx = float(std::atof(argv[2]));
        float vy = float(std::atof(argv[3]));
        if (mode == "--cell") {
            int column = std::atoi(argv[2]);
            if (column < 0)
                column += layout.columns;
            vx = float(layout.board_left + CELL_SIZE * column) + CELL_SIZE / 2.0f;
            vy = float(BOARD_TOP + CELL_SIZE * std::atoi(argv[3])) + CELL_SIZE / 2.0f;
        }
        std::printf("%d %d\n", pixel_x(layout, vx), pixel_y(layout, vy));
        return 0;
    }
    if (argc < 3 || !read_options(argc, argv, 3, &options))
        return usage(argv[0]);
    return run(argv[1], argv[2], options);
}
