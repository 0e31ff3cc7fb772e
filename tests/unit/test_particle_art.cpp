// The falling petals of the shipped sheet stay a light fall over the board:
// small enough that the words and scenery read under them, and coloured so
// that they show on every season's floor, snow included. Every particle image
// falls in every season, so each is checked on all four floors. Their soft
// edges are partly see-through, and the game draws them as the file holds
// them: colour and alpha apart, under the non-premultiplied blender.
#include "game/atlas.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int PARTICLE_ROW = 64;
constexpr int PARTICLE_CELLS = 4;
constexpr float CELL_AREA = float(SPRITE_SIZE * SPRITE_SIZE);
// Alpha summed over a cell, in whole opaque texels: at most a fifth of it.
constexpr float MOST_COVER = CELL_AREA / 5.0f;
// A petal must be more than a speck.
constexpr float LEAST_COVER = 4.0f;
// Mean difference (red + green + blue, 0 to 765) between a petal blended onto
// a floor and the bare floor, weighted by the petal's alpha: below this a
// petal fades into the ground.
constexpr float LEAST_CONTRAST = 80.0f;

struct Rgba {
    float r, g, b, a;
};

Rgba texel(ALLEGRO_BITMAP* sheet, int x, int y) {
    unsigned char r, g, b, a;
    al_unmap_rgba(al_get_pixel(sheet, x, y), &r, &g, &b, &a);
    return {float(r), float(g), float(b), float(a) / 255.0f};
}

class ParticleArt : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_image_addon());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        // The file's own colours, not multiplied by their alpha.
        sheet = al_load_bitmap_flags(PLUMRAE_DATA_DIR "/tiles.png", ALLEGRO_NO_PREMULTIPLIED_ALPHA);
        ASSERT_NE(sheet, nullptr);
    }
    void TearDown() override { al_destroy_bitmap(sheet); }
    ALLEGRO_BITMAP* sheet = nullptr;
};

TEST_F(ParticleArt, EachPetalCoversAtMostAFifthOfItsCell) {
    for (int k = 0; k < PARTICLE_CELLS; ++k) {
        float cover = 0.0f;
        for (int y = 0; y < SPRITE_SIZE; ++y)
            for (int x = 0; x < SPRITE_SIZE; ++x)
                cover += texel(sheet, SPRITE_SIZE * k + x, PARTICLE_ROW + y).a;
        EXPECT_LE(cover, MOST_COVER) << "particle " << k;
        EXPECT_GE(cover, LEAST_COVER) << "particle " << k;
    }
}

// Blended as the game blends them (non-premultiplied alpha) onto each floor.
TEST_F(ParticleArt, EachPetalShowsOnEveryFloor) {
    for (int k = 0; k < PARTICLE_CELLS; ++k) {
        for (int level = 0; level < LEVEL_COUNT; ++level) {
            float difference = 0.0f, weight = 0.0f;
            for (int y = 0; y < SPRITE_SIZE; ++y) {
                for (int x = 0; x < SPRITE_SIZE; ++x) {
                    const Rgba p = texel(sheet, SPRITE_SIZE * k + x, PARTICLE_ROW + y);
                    const Rgba f = texel(sheet, x, SPRITE_SIZE * level + y);
                    // blended - floor = alpha * (petal - floor), channel by channel
                    difference +=
                        p.a * p.a *
                        (std::fabs(p.r - f.r) + std::fabs(p.g - f.g) + std::fabs(p.b - f.b));
                    weight += p.a;
                }
            }
            ASSERT_GT(weight, 0.0f) << "particle " << k;
            EXPECT_GE(difference / weight, LEAST_CONTRAST)
                << "particle " << k << " on the floor of level " << level;
        }
    }
}

// Each petal drawn over each floor by the game's own atlas and blender shows
// the straight blend of the file's colours: a half-transparent texel is not
// darkened by its alpha a second time.
TEST_F(ParticleArt, PetalsDrawAsTheFileBlendsThem) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(PLUMRAE_DATA_DIR), 0);
    TileAtlas atlas{};
    std::string error;
    const bool loaded = load_tile_atlas(atlas, &error);
    ASSERT_EQ(chdir(here), 0);
    ASSERT_TRUE(loaded) << error;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_BLENDER | ALLEGRO_STATE_TARGET_BITMAP);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    ALLEGRO_BITMAP* canvas = al_create_bitmap(SPRITE_SIZE, SPRITE_SIZE);
    al_set_target_bitmap(canvas);
    for (int k = 0; k < PARTICLE_CELLS; ++k) {
        for (int level = 0; level < LEVEL_COUNT; ++level) {
            al_draw_bitmap(atlas.floor[level], 0, 0, 0);
            al_draw_bitmap(atlas.particle[k], 0, 0, 0);
            float worst = 0.0f;
            for (int y = 0; y < SPRITE_SIZE; ++y) {
                for (int x = 0; x < SPRITE_SIZE; ++x) {
                    const Rgba p = texel(sheet, SPRITE_SIZE * k + x, PARTICLE_ROW + y);
                    const Rgba f = texel(sheet, x, SPRITE_SIZE * level + y);
                    const Rgba seen = texel(canvas, x, y);
                    const float want[3] = {p.r * p.a + f.r * (1 - p.a), p.g * p.a + f.g * (1 - p.a),
                                           p.b * p.a + f.b * (1 - p.a)};
                    worst = std::fmax(worst, std::fabs(seen.r - want[0]));
                    worst = std::fmax(worst, std::fabs(seen.g - want[1]));
                    worst = std::fmax(worst, std::fabs(seen.b - want[2]));
                }
            }
            EXPECT_LE(worst, 2.0f) << "particle " << k << " on the floor of level " << level;
        }
    }
    al_restore_state(&state);
    al_destroy_bitmap(canvas);
    destroy_tile_atlas(atlas);
}

} // namespace
