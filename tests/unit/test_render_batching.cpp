// Holding the atlas's sprites into batches must not change a single pixel of
// a frame: each scene is drawn held and sprite by sprite into two memory
// bitmaps, and every pixel is compared. The scenes use the shipped font,
// poems and atlas, so rotated particles, the stepping player, the outline,
// the pile and the poem screen all take part.
//
// On memory bitmaps the library draws a held sprite straight away, so this
// shows that the batched frame keeps every draw, its order and its clipping.
// Whether an OpenGL driver rasterises a held batch to the same pixels is a
// property of the driver; plumrae_bench --compare-frames checks that under a
// real display.
#include "bench/scenes.h"
#include "game/game_state.h"
#include "game/loop.h"
#include "game/render.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Beside SceneCase, in the global namespace, where the test's printer looks.
static void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

namespace {

struct Pixels {
    long differing = 0;
    long lit = 0; // not black in the held frame
    int first_x = -1, first_y = -1;
};

Pixels compare(ALLEGRO_BITMAP* held, ALLEGRO_BITMAP* unheld) {
    Pixels p;
    const int w = al_get_bitmap_width(held);
    const int h = al_get_bitmap_height(held);
    ALLEGRO_LOCKED_REGION* a =
        al_lock_bitmap(held, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
    ALLEGRO_LOCKED_REGION* b =
        al_lock_bitmap(unheld, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
    for (int y = 0; y < h; ++y) {
        const auto* ra = static_cast<const uint32_t*>(a->data) + y * (a->pitch / 4);
        const auto* rb = static_cast<const uint32_t*>(b->data) + y * (b->pitch / 4);
        for (int x = 0; x < w; ++x) {
            if ((ra[x] & 0x00FFFFFF) != 0)
                p.lit += 1;
            if (ra[x] == rb[x])
                continue;
            if (p.differing == 0) {
                p.first_x = x;
                p.first_y = y;
            }
            p.differing += 1;
        }
    }
    al_unlock_bitmap(held);
    al_unlock_bitmap(unheld);
    return p;
}

class HeldFrame : public ::testing::TestWithParam<SceneCase> {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(al_init());
        al_init_primitives_addon();
        al_init_font_addon();
        al_init_ttf_addon();
        al_init_image_addon();
    }

    void SetUp() override {
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    }

    void TearDown() override {
        close_scene(game, PLUMRAE_DATA_DIR);
        if (held)
            al_destroy_bitmap(held);
        if (unheld)
            al_destroy_bitmap(unheld);
        al_set_new_bitmap_flags(0);
    }

    GameState game{};
    ALLEGRO_BITMAP* held = nullptr;
    ALLEGRO_BITMAP* unheld = nullptr;
};

TEST_P(HeldFrame, EveryPixelAsDrawnSpriteBySprite) {
    const SceneCase& c = GetParam();
    held = al_create_bitmap(c.width, c.height);
    unheld = al_create_bitmap(c.width, c.height);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(unheld, nullptr);
    al_set_target_bitmap(held);
    std::string error;
    ASSERT_TRUE(open_scene(game, PLUMRAE_DATA_DIR, c.kind, &error)) << error;

    draw_game_scene(game, SpriteBatching::Held);
    al_set_target_bitmap(unheld);
    draw_game_scene(game, SpriteBatching::SpriteBySprite);

    const Pixels p = compare(held, unheld);
    EXPECT_EQ(p.differing, 0) << "first at (" << p.first_x << ", " << p.first_y << ")";
    // Two blank frames would agree too.
    EXPECT_GT(p.lit, long(c.width) * c.height / 200);
}

INSTANTIATE_TEST_SUITE_P(Scenes, HeldFrame, ::testing::ValuesIn(SCENE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
