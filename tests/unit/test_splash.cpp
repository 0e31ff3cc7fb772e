#include "screens/splash.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_primitives.h>
#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* name;
    int display_width, display_height;
    int bitmap_width, bitmap_height;
};

const PlacementCase PLACEMENT_CASES[] = {
    // name           display w, h    bitmap w, h
    {"xga_1024x768", 1024, 768, 1024, 534},
    // The mapped width falls just short of 1920 in single precision.
    {"full_hd", 1920, 1080, 1919, 1001},
    {"ultra_wide", 2560, 1080, 2070, 1080},
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class LogoPlacementTable : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(LogoPlacementTable, BitmapIsCentredOnTheDisplay) {
    const PlacementCase& c = GetParam();
    ScreenFit fit = fit_screen_to_size(c.display_width, c.display_height, LOGO_WIDTH, LOGO_HEIGHT);
    LogoPlacement at = place_logo(fit);
    EXPECT_EQ(at.width, c.bitmap_width);
    EXPECT_EQ(at.height, c.bitmap_height);
    // Truncating the bitmap size may leave it a pixel short of exact centring.
    EXPECT_NEAR(at.x + at.width / 2.0f, c.display_width / 2.0f, 1.0f);
    EXPECT_NEAR(at.y + at.height / 2.0f, c.display_height / 2.0f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Displays, LogoPlacementTable, ::testing::ValuesIn(PLACEMENT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts red pixels in a rectangle of a memory bitmap (whole columns by default).
int red_pixels(ALLEGRO_BITMAP* bitmap, int x1, int x2, int y1 = 0, int y2 = -1) {
    if (y2 < 0)
        y2 = al_get_bitmap_height(bitmap);
    int count = 0;
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) {
            unsigned char r, g, b;
            al_unmap_rgb(al_get_pixel(bitmap, x, y), &r, &g, &b);
            count += (r > 128 && g == 0 && b == 0);
        }
    }
    return count;
}

TEST(LogoMark, BothGlyphsAreRedInsideTheirCellsAndTheBorderStaysBlack) {
    ASSERT_TRUE(al_init());
    ASSERT_TRUE(al_init_primitives_addon());
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    // One logo unit per pixel: cells at x 9..99 and 108..198.
    ScreenFit fit = fit_screen_to_size(207, 108, LOGO_WIDTH, LOGO_HEIGHT);
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(207, 108);
    ASSERT_NE(bitmap, nullptr);
    al_set_target_bitmap(bitmap);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    draw_logo_mark(fit);
    const int cell_area = 90 * 108;
    int first = red_pixels(bitmap, 9, 99);
    int second = red_pixels(bitmap, 108, 198);
    // A mark, not a filled block: each glyph covers a real share of its cell.
    EXPECT_GT(first, cell_area / 10);
    EXPECT_LT(first, cell_area / 2);
    EXPECT_GT(second, cell_area / 10);
    EXPECT_LT(second, cell_area / 2);
    EXPECT_EQ(red_pixels(bitmap, 0, 9), 0);
    EXPECT_EQ(red_pixels(bitmap, 99, 108), 0);
    EXPECT_EQ(red_pixels(bitmap, 198, 207), 0);
    EXPECT_EQ(red_pixels(bitmap, 0, 207, 0, 9), 0);
    EXPECT_EQ(red_pixels(bitmap, 0, 207, 99, 108), 0);
    al_set_target_bitmap(nullptr);
    al_destroy_bitmap(bitmap);
}

} // namespace
