// Leaving hidden particles out, holding the atlas's sprites into batches, or
// copying the cells from the board's layer, must not change a single pixel of
// a frame: each scene is drawn with every sprite and the other ways into
// memory bitmaps, and every pixel is compared.
// The scenes use the shipped font, poems and atlas, so rotated particles, the
// stepping player, the outline, the pile and the poem screen all take part.
//
// On memory bitmaps holding does nothing (the library draws a held sprite at
// once), so the held and layered cases show only that they make the same
// draws as the designed way, in the same order and clipping, and that the
// layer's copy puts back every pixel of the cells. What holding changes, what
// may be drawn while a batch is open and how the driver rounds a held or
// copied sprite, shows only on a display: the test window_frame_compare
// (tests/window/frame_compare.cpp) draws the same scenes into OpenGL bitmaps
// under Xvfb and fails where these cannot, when the hover outline or the
// clipping reset is moved inside a hold.
#include "tests/scenes.h"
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

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The ways held to the frame drawn with every sprite.
enum class Way { Culled, Held, Layered };

const char* const WAY_NAMES[] = {"culled", "held", "layered"};

struct FrameCase {
    SceneCase scene;
    Way way;
};

static void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.scene.name << " " << WAY_NAMES[int(c.way)];
}

class FrameDrawnTwoWays : public ::testing::TestWithParam<FrameCase> {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(init_drawing_addons()); }

    void SetUp() override { use_memory_drawing(); }

    void TearDown() override {
        close_scene(game, PLUMRAE_DATA_DIR);
        if (drawn)
            al_destroy_bitmap(drawn);
        if (reference)
            al_destroy_bitmap(reference);
        al_set_new_bitmap_flags(0);
    }

    GameState game{};
    ALLEGRO_BITMAP* drawn = nullptr;
    ALLEGRO_BITMAP* reference = nullptr;
};

TEST_P(FrameDrawnTwoWays, EveryPixelAsDrawnWithEverySprite) {
    const SceneCase& c = GetParam().scene;
    drawn = al_create_bitmap(c.width, c.height);
    reference = al_create_bitmap(c.width, c.height);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(reference, nullptr);
    al_set_target_bitmap(drawn);
    std::string error;
    ASSERT_TRUE(open_scene(game, PLUMRAE_DATA_DIR, c.kind, &error)) << error;

    switch (GetParam().way) {
    case Way::Culled:
        draw_game_scene(game, FrameDrawing::Culled);
        break;
    case Way::Held:
        draw_game_scene(game, FrameDrawing::Held);
        break;
    case Way::Layered:
        draw_game_scene_layered(game, game.board_layer);
        break;
    }
    al_set_target_bitmap(reference);
    draw_game_scene(game, FrameDrawing::EverySprite);

    const FrameDifference p = compare_frames(drawn, reference);
    EXPECT_EQ(p.pixels, 0) << "first at (" << p.first_x << ", " << p.first_y << ")";
    // Two blank frames would agree too.
    EXPECT_GT(p.lit, long(c.width) * c.height / 200);
}

std::vector<FrameCase> frame_cases() {
    std::vector<FrameCase> cases;
    for (const SceneCase& scene : SCENE_CASES)
        for (Way way : {Way::Culled, Way::Held, Way::Layered})
            cases.push_back({scene, way});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scenes, FrameDrawnTwoWays, ::testing::ValuesIn(frame_cases()),
                         [](const auto& info) {
                             return std::string(info.param.scene.name) + "_" +
                                    WAY_NAMES[int(info.param.way)];
                         });

} // namespace

// A particle is left out of a frame only where it could not have drawn a
// pixel: an opaque sprite is drawn at centres all round the clipping
// rectangle, turned and scaled, and wherever particle_may_show says no, the
// rectangle must still be black afterwards.
TEST(ParticleCulling, LeavesOutOnlyParticlesThatDrawNothing) {
    ASSERT_TRUE(al_init());
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP* target = al_create_bitmap(240, 220);
    ALLEGRO_BITMAP* sprite = al_create_bitmap(SPRITE_SIZE, SPRITE_SIZE);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(sprite, nullptr);
    al_set_target_bitmap(sprite);
    al_clear_to_color(al_map_rgb(255, 255, 255));
    al_set_target_bitmap(target);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    ALLEGRO_TRANSFORM identity, fit;
    al_identity_transform(&identity);
    al_identity_transform(&fit);
    al_scale_transform(&fit, 2.5f, 2.5f);
    //                  x   y    w   h   (pixels)
    const int clip[4] = {70, 60, 100, 90};
    const float angles[] = {0.0f, 0.3f, 0.785398f, 2.0f};
    const float scales[] = {0.5f, 0.99f};

    int left_out = 0, left_out_near = 0;
    for (float angle : angles) {
        for (float scale : scales) {
            for (int py = clip[1] - 40; py <= clip[1] + clip[3] + 40; py += 4) {
                for (int px = clip[0] - 40; px <= clip[0] + clip[2] + 40; px += 4) {
                    Particle p{};
                    p.alive = true;
                    p.x = float(px) / 2.5f;
                    p.y = float(py) / 2.5f;
                    p.scale = scale;
                    p.angle = angle;
                    p.sprite = sprite;
                    if (particle_may_show(p, fit, clip[0], clip[1], clip[2], clip[3]))
                        continue;
                    al_reset_clipping_rectangle();
                    al_use_transform(&identity);
                    al_clear_to_color(al_map_rgb(0, 0, 0));
                    al_use_transform(&fit);
                    al_set_clipping_rectangle(clip[0], clip[1], clip[2], clip[3]);
                    al_draw_scaled_rotated_bitmap(sprite, 8, 8, p.x, p.y, scale, scale, angle, 0);
                    ASSERT_EQ(lit_pixels(target), 0) << "left out at pixel (" << px << ", " << py
                                                     << "), angle " << angle << ", scale " << scale;
                    left_out += 1;
                    // Within two sprite widths of the rectangle: the bound is not loose.
                    const int gap = std::max({clip[0] - px, px - clip[0] - clip[2], clip[1] - py,
                                              py - clip[1] - clip[3]});
                    if (gap <= int(2 * SPRITE_SIZE * scale * 2.5f))
                        left_out_near += 1;
                }
            }
        }
    }
    EXPECT_GT(left_out, 0);
    EXPECT_GT(left_out_near, 0);

    Particle nan_particle{};
    nan_particle.x = std::nanf("");
    nan_particle.y = (float(clip[1]) + float(clip[3]) / 2.0f) / 2.5f;
    nan_particle.scale = 1.0f;
    EXPECT_TRUE(particle_may_show(nan_particle, fit, clip[0], clip[1], clip[2], clip[3]))
        << "a particle with no place is drawn, not guessed away";

    al_reset_clipping_rectangle();
    al_use_transform(&identity);
    al_destroy_bitmap(sprite);
    al_destroy_bitmap(target);
    al_set_new_bitmap_flags(0);
}
