// In-process costs of a game: one game_tick with a full particle load, and
// one frame's drawing at 9, 13 and 30 columns, each of the ways a frame can be
// drawn (game/render.h): every sprite, culled, held, and layered (the game's
// way: held, the cells copied from the board's layer, which the frame drawn
// before the clock starts has made).
//
// With DISPLAY set, frames are drawn into a video bitmap of a small OpenGL
// display, which is what the game pays; each drawn frame ends with glFinish
// so the driver's own rendering threads are counted too (the figures use the
// whole process's CPU time). Without DISPLAY, frames go into memory bitmaps.
//
//   plumrae_bench [benchmark flags]
//
// Whether the ways draw the same pixels is tests/window/frame_compare.cpp's.
#include "tests/scenes.h"
#include "game/game_state.h"
#include "game/loop.h"
#include "game/render.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_opengl.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Where the game's data lies; the build tree's copy is the one the game runs.
const char* const DATA_DIR = PLUMRAE_DATA_DIR;

bool on_display = false;

struct Scene {
    ALLEGRO_BITMAP* target = nullptr;
    GameState game{};
    bool ready = false;
};

// A target of the case's size with its game on it, or ready false (and a
// message through the benchmark) when an asset does not load.
void open(Scene& scene, const SceneCase& c, std::string* error) {
    scene.target = al_create_bitmap(c.width, c.height);
    if (!scene.target) {
        *error =
            "cannot make a " + std::to_string(c.width) + "x" + std::to_string(c.height) + " target";
        return;
    }
    al_set_target_bitmap(scene.target);
    scene.ready = open_scene(scene.game, DATA_DIR, c.kind, error);
}

void close(Scene& scene) {
    close_scene(scene.game, DATA_DIR);
    if (scene.target)
        al_destroy_bitmap(scene.target);
    scene.target = nullptr;
}

// Waits for the driver to finish the frame, so its work falls inside the
// measured iteration rather than spilling into the next.
void finish_frame() {
    if (on_display)
        glFinish();
}

// ---- game_tick ------------------------------------------------------------------

void remove_words(Board& board) {
    for (auto& column : board.cells)
        for (CellCode& cell : column)
            if (is_word_tile(cell))
                cell = 0;
}

// A pointer press on the centre of a cell, in display pixels as the input
// state holds them.
void press_on_cell(GameState& game, int column, int row) {
    float x = float(game.board_left + CELL_SIZE * column) + CELL_SIZE / 2.0f;
    float y = float(BOARD_TOP + CELL_SIZE * row) + CELL_SIZE / 2.0f;
    al_transform_coordinates(&game.fit.transform, &x, &y);
    game.input.mouse_x = int(x);
    game.input.mouse_y = int(y);
    game.input.buttons[0] = INPUT_HELD | INPUT_PRESSED;
}

// The leftmost and rightmost free cells of the first row that has two, for a
// character walking the board's width back and forth.
bool far_free_cells(const Board& board, int* row, int* left, int* right) {
    for (int r = 0; r < board.rows; ++r) {
        *left = -1;
        for (int c = 0; c < board.columns; ++c) {
            if (board.cells[size_t(c)][size_t(r)] != 0)
                continue;
            if (*left < 0)
                *left = c;
            *right = c;
        }
        if (*left >= 0 && *right - *left >= 4) {
            *row = r;
            return true;
        }
    }
    return false;
}

void BM_GameTick(benchmark::State& state) {
    const bool walking = state.range(0) != 0;
    // Only the fit matters here: 1920 x 1080 gives the 16:9 board of 13 columns.
    const int flags = al_get_new_bitmap_flags();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    Scene scene;
    std::string error;
    open(scene, {"tick_13", 1920, 1080, SceneKind::Board}, &error);
    al_set_new_bitmap_flags(flags);
    if (!scene.ready) {
        state.SkipWithError(error.c_str());
        close(scene);
        return;
    }
    GameState& game = scene.game;
    game.board.player.step_progress = 0.0f;
    remove_words(game.board); // no poem is revealed, no board made mid-run
    int row = 0, left = 0, right = 0;
    if (walking && !far_free_cells(game.board, &row, &left, &right)) {
        state.SkipWithError("no row with two far free cells");
        close(scene);
        return;
    }
    bool to_right = true;
    size_t particles = 0;
    for (auto _ : state) {
        if (walking && !game.board.player.stepping) {
            press_on_cell(game, to_right ? right : left, row);
            to_right = !to_right;
        }
        benchmark::DoNotOptimize(game_tick(game));
        particles += game.falling.particles.size();
    }
    state.counters["particles"] = double(particles) / double(state.iterations());
    state.counters["columns"] = game.board.columns;
    close(scene);
}
BENCHMARK(BM_GameTick)->ArgName("walking")->Arg(0)->Arg(1);

// ---- one frame ------------------------------------------------------------------

const SceneCase FRAME_CASES[] = {SCENE_CASES[0], SCENE_CASES[1], SCENE_CASES[2]};

// The ways a frame is drawn, by the benchmarks' argument: FrameDrawing's
// three, then the layered frame.
constexpr int LAYERED = 3;
const char* const DRAWING_NAMES[] = {"every", "culled", "held", "layered"};

void draw_scene(Scene& scene, int drawing) {
    if (drawing == LAYERED)
        draw_game_scene_layered(scene.game, scene.game.board_layer);
    else
        draw_game_scene(scene.game, FrameDrawing(drawing));
}

// Opens the scene and draws one frame outside the clock, so the driver has
// every texture ready (and the layered frame its layer). False (the
// benchmark skipped) if the scene cannot open.
bool open_frame_scene(benchmark::State& state, Scene& scene, const SceneCase& c, int drawing) {
    std::string error;
    open(scene, c, &error);
    if (!scene.ready) {
        state.SkipWithError(error.c_str());
        close(scene);
        return false;
    }
    al_set_target_bitmap(scene.target);
    draw_scene(scene, drawing);
    finish_frame();
    return true;
}

// How many of the scene's particles a culled frame sends, and how many it has.
void count_particles_sent(const GameState& game, benchmark::State& state) {
    float x = float(game.board_left), y = BOARD_TOP;
    float w = float(CELL_SIZE * game.board.columns), h = float(CELL_SIZE * game.board.rows);
    al_transform_coordinates(&game.fit.transform, &x, &y);
    al_transform_coordinates(&game.fit.transform, &w, &h);
    int sent = 0;
    for (const Particle& p : game.falling.particles)
        sent += particle_may_show(p, game.fit.transform, int(x), int(y), int(w), int(h));
    state.counters["particles"] = double(game.falling.particles.size());
    state.counters["particles_sent"] = sent;
}

void BM_DrawFrame(benchmark::State& state) {
    const SceneCase& c = FRAME_CASES[state.range(0)];
    const int drawing = int(state.range(1));
    Scene scene;
    if (!open_frame_scene(state, scene, c, drawing))
        return;
    for (auto _ : state) {
        draw_scene(scene, drawing);
        finish_frame();
    }
    state.SetLabel(std::string(on_display ? "opengl " : "memory ") + c.name + " " +
                   DRAWING_NAMES[drawing]);
    state.counters["columns"] = scene.game.board.columns;
    count_particles_sent(scene.game, state);
    close(scene);
}

void frame_arguments(benchmark::internal::Benchmark* b) {
    // drawing: 0 every sprite, 1 culled, 2 held (FrameDrawing's order), 3 layered
    b->ArgNames({"columns_case", "drawing"});
    for (int i = 0; i < 3; ++i)
        for (int drawing = 0; drawing <= LAYERED; ++drawing)
            b->Args({i, drawing});
}
BENCHMARK(BM_DrawFrame)->Apply(frame_arguments)->MeasureProcessCPUTime()->UseRealTime();

double thread_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The drawing thread's CPU time for making one frame's drawing calls alone:
// the driver finishes the frame outside the measure.
void BM_IssueFrame(benchmark::State& state) {
    const SceneCase& c = FRAME_CASES[state.range(0)];
    const int drawing = int(state.range(1));
    Scene scene;
    if (!open_frame_scene(state, scene, c, drawing))
        return;
    for (auto _ : state) {
        const double start = thread_seconds();
        draw_scene(scene, drawing);
        state.SetIterationTime(thread_seconds() - start);
        finish_frame();
    }
    state.SetLabel(std::string(on_display ? "opengl " : "memory ") + c.name + " " +
                   DRAWING_NAMES[drawing]);
    close(scene);
}
BENCHMARK(BM_IssueFrame)->Apply(frame_arguments)->UseManualTime();

// A small window is enough: frames go to video bitmaps of their own size.
bool start_allegro() {
    if (!al_init() || !al_init_image_addon() || !al_init_font_addon() || !al_init_ttf_addon() ||
        !al_init_primitives_addon())
        return false;
    if (std::getenv("DISPLAY")) {
        al_set_new_display_flags(ALLEGRO_OPENGL | ALLEGRO_WINDOWED);
        on_display = al_create_display(64, 64) != nullptr;
        if (!on_display)
            std::fprintf(stderr, "no display; drawing into memory bitmaps\n");
    }
    if (!on_display)
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    // The game's blender: non-premultiplied alpha.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!start_allegro()) {
        std::fprintf(stderr, "Allegro does not start\n");
        return 1;
    }
    if (on_display)
        benchmark::AddCustomContext("renderer",
                                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
