// The board's layer follows the game: a frame copies the cells drawn before
// while nothing changed them, and draws them again after whatever changes
// their picture. Each case opens the shipped scene on a memory target, draws
// one frame the game's way (which makes the layer), then paints the layer
// over in a colour the game never shows, so a frame that copies the layer
// without drawing it again shows that colour. Then one thing happens through
// the game's own tick, event handler or refit, and the next frame either
// still shows the paint (the layer kept) or matches, pixel for pixel, the
// same state drawn sprite by sprite.
#include "tests/scenes.h"
#include "game/collection.h"
#include "game/game_state.h"
#include "game/loop.h"
#include "game/render.h"
#include "tests/frame_pixels.h"
#include "drawing_setup.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Nothing of the game's is pure magenta: the atlas, petals and outline are
// not. As the frame's pixels read locked as ABGR 8888.
const uint32_t PAINT = 0xFFFF00FFu;

enum class Happens {
    Tick,         // a tick: the particles fall
    PoemPutAway,  // a click puts a poem away, the same board goes on
    TileTaken,    // the character stands on a word tile and the tick picks it up
    NextBoard,    // the board's last poem put away: the tick lays out the next
    Resize,       // a resize event: the game refitted to another size
    ResizeBack,   // and back to the size it began at, the fit it began with
    DisplayLost,  // the display lost, as Direct3D and Android lose theirs
    DisplayFound, // and found again
};

struct LayerCase {
    const char* name;
    Happens happens;
    bool redrawn;
};

const LayerCase LAYER_CASES[] = {
    // name              what happens             layer drawn again
    {"tick", Happens::Tick, false},
    {"poem_put_away", Happens::PoemPutAway, false},
    {"tile_taken", Happens::TileTaken, true},
    {"next_board", Happens::NextBoard, true},
    {"resize", Happens::Resize, true},
    {"resize_back", Happens::ResizeBack, true},
    {"display_lost", Happens::DisplayLost, true},
    {"display_found", Happens::DisplayFound, true},
};

void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.name;
}

// 4:3, 9 columns at 1.6 pixels a unit; the resize goes to 16:9, the board
// kept and centred between strips at another scale.
constexpr int WIDTH = 1024, HEIGHT = 768;
constexpr int OTHER_WIDTH = 1280, OTHER_HEIGHT = 720;

class LayerFollowsTheGame : public ::testing::TestWithParam<LayerCase> {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(init_drawing_addons()); }

    void SetUp() override {
        use_memory_drawing();
        make_targets(WIDTH, HEIGHT);
        std::string error;
        ASSERT_TRUE(open_scene(game, PLUMRAE_DATA_DIR, SceneKind::Board, &error)) << error;
    }

    void TearDown() override {
        close_scene(game, PLUMRAE_DATA_DIR);
        destroy_targets();
        al_set_new_bitmap_flags(0);
    }

    void make_targets(int width, int height) {
        destroy_targets();
        frame = al_create_bitmap(width, height);
        reference = al_create_bitmap(width, height);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(reference, nullptr);
        al_set_target_bitmap(frame);
    }

    void destroy_targets() {
        al_set_target_bitmap(nullptr);
        for (ALLEGRO_BITMAP** b : {&frame, &reference}) {
            if (*b)
                al_destroy_bitmap(*b);
            *b = nullptr;
        }
    }

    void draw_layered() {
        al_set_target_bitmap(frame);
        draw_game_scene_layered(game, game.board_layer);
    }

    void paint_layer() {
        ASSERT_NE(game.board_layer.bitmap, nullptr) << "the frame made no layer";
        al_set_target_bitmap(game.board_layer.bitmap);
        al_clear_to_color(al_map_rgb(255, 0, 255));
        al_set_target_bitmap(frame);
    }

    long painted_pixels() const {
        ALLEGRO_LOCKED_REGION* region =
            al_lock_bitmap(frame, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
        if (!region)
            return -1;
        long n = 0;
        for (int y = 0; y < al_get_bitmap_height(frame); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const char*>(region->data) + y * region->pitch);
            for (int x = 0; x < al_get_bitmap_width(frame); ++x)
                n += row[x] == PAINT;
        }
        al_unlock_bitmap(frame);
        return n;
    }

    void click() { game.input.buttons[0] = INPUT_HELD | INPUT_PRESSED; }

    void post_display_event(ALLEGRO_EVENT_TYPE type, int width = 0, int height = 0) {
        ALLEGRO_EVENT event{};
        event.type = type;
        event.display.width = width;
        event.display.height = height;
        handle_game_event(game, event);
    }

    void resize_to(int width, int height) {
        make_targets(width, height);
        post_display_event(ALLEGRO_EVENT_DISPLAY_RESIZE, width, height);
    }

    // Brings the scene to the moment before the thing happens, then makes
    // it happen; false if the scene cannot show it.
    bool happen(Happens happens) {
        switch (happens) {
        case Happens::Tick:
            return game_tick(game);
        case Happens::PoemPutAway:
            game.flags |= POEM_REVEALED;
            click();
            return game_tick(game) && !(game.flags & POEM_REVEALED);
        case Happens::TileTaken: {
            const auto cells = game.board.cells;
            return stand_on_a_word(game.board) && game_tick(game) && game.board.cells != cells &&
                   !(game.flags & POEM_REVEALED);
        }
        case Happens::NextBoard:
            for (WordSet& set : game.board.sets)
                set.complete = true;
            game.flags |= POEM_REVEALED;
            click();
            return game_tick(game) && game.level == 1 && !(game.flags & POEM_REVEALED);
        case Happens::Resize:
            resize_to(OTHER_WIDTH, OTHER_HEIGHT);
            return game.fit.width == OTHER_WIDTH;
        case Happens::ResizeBack:
            resize_to(OTHER_WIDTH, OTHER_HEIGHT);
            draw_layered();
            paint_layer();
            resize_to(WIDTH, HEIGHT);
            return game.fit.width == WIDTH;
        case Happens::DisplayLost:
            post_display_event(ALLEGRO_EVENT_DISPLAY_LOST);
            return true;
        case Happens::DisplayFound:
            post_display_event(ALLEGRO_EVENT_DISPLAY_FOUND);
            return true;
        }
        return false;
    }

    GameState game{};
    ALLEGRO_BITMAP* frame = nullptr;
    ALLEGRO_BITMAP* reference = nullptr;
};

TEST_P(LayerFollowsTheGame, DrawnAgainOnlyWhenTheCellsPictureChanged) {
    const LayerCase& c = GetParam();
    draw_layered();
    paint_layer();
    draw_layered();
    ASSERT_GT(painted_pixels(), 0) << "a frame with nothing changed draws the layer again";
    paint_layer();

    ASSERT_TRUE(happen(c.happens)) << "the scene does not show it";
    draw_layered();
    if (!c.redrawn) {
        EXPECT_GT(painted_pixels(), 0) << "the layer was drawn again";
        return;
    }
    EXPECT_EQ(painted_pixels(), 0) << "the frame copied the layer drawn before";
    al_set_target_bitmap(reference);
    draw_game_scene(game, FrameDrawing::EverySprite);
    const FrameDifference d = compare_frames(frame, reference);
    EXPECT_EQ(d.pixels, 0) << "first at (" << d.first_x << ", " << d.first_y << ")";
    EXPECT_GT(d.lit, long(al_get_bitmap_width(frame)) * al_get_bitmap_height(frame) / 200);
}

INSTANTIATE_TEST_SUITE_P(Events, LayerFollowsTheGame, ::testing::ValuesIn(LAYER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
