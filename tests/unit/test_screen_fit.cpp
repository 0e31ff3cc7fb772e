#include "platform/screen_fit.h"

#include <gtest/gtest.h>

#include <iomanip>

namespace {

struct FitCase {
    const char* name;
    int width, height;
    float virtual_width, virtual_height;
    float scale, margin_x, margin_y;
};

// The fit is worked in single precision, and these are its results to the
// last bit: in double precision 1280 x 800 would give 64 exactly, not
// 64.000015 (printed to seven digits, 64.00002), and the logo's margin 4.21875.
const FitCase FIT_CASES[] = {
    // name            w     h     vw     vh     scale       margin_x     margin_y
    {"full_hd", 1920, 1080, 640, 480, 2.25f, 106.666664f, 0.0f},
    {"laptop_1366", 1366, 768, 640, 480, 1.6f, 106.875f, 0.0f},
    {"wide_1280x800", 1280, 800, 640, 480, 1.6666666f, 64.000015f, 0.0f},
    {"tie_4_3", 1024, 768, 640, 480, 1.6f, 0.0f, 0.0f},
    {"tall_5_4", 1280, 1024, 640, 480, 2.0f, 0.0f, 16.0f},
    {"logo_on_full_hd", 1920, 1080, 207, 108, 9.275362f, 0.0f, 4.2187533f},
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, ScaleAndMarginsMatch) {
    const FitCase& c = GetParam();
    ScreenFit fit = fit_screen_to_size(c.width, c.height, c.virtual_width, c.virtual_height);
    EXPECT_EQ(fit.transform.m[0][0], c.scale);
    EXPECT_EQ(fit.transform.m[1][1], c.scale);
    // Exact: the board's column count is derived from margin_x.
    EXPECT_EQ(fit.margin_x, c.margin_x)
        << std::setprecision(9) << fit.margin_x << ", not " << c.margin_x;
    EXPECT_EQ(fit.margin_y, c.margin_y)
        << std::setprecision(9) << fit.margin_y << ", not " << c.margin_y;
    EXPECT_TRUE(fit.margin_x == 0.0f || fit.margin_y == 0.0f);
}

TEST_P(FitTable, OriginStaysAndVisibleAreaFillsTheTarget) {
    const FitCase& c = GetParam();
    ScreenFit fit = fit_screen_to_size(c.width, c.height, c.virtual_width, c.virtual_height);
    float x = 0, y = 0;
    al_transform_coordinates(&fit.transform, &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    x = c.virtual_width + 2 * fit.margin_x;
    y = c.virtual_height + 2 * fit.margin_y;
    al_transform_coordinates(&fit.transform, &x, &y);
    EXPECT_NEAR(x, float(c.width), 0.01f);
    EXPECT_NEAR(y, float(c.height), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FitTable, ::testing::ValuesIn(FIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A centred fit: the canvas scaled as by fit_screen_to_size and moved by the
// margins, on whole pixels, so the strips either side are equal (to a pixel).
struct CentredCase {
    const char* name;
    int width, height;
    float canvas_width;
    float scale;
    float left, top; // where the canvas's corner lands, in pixels
};

const CentredCase CENTRED_CASES[] = {
    // name                        w     h     canvas       scale       left   top
    {"wide_board_on_4_3", 1024, 768, 853.3333f, 1.2f, 0.0f, 96.0f},
    {"wide_board_on_5_4", 1280, 1024, 853.3333f, 1.5f, 0.0f, 152.0f},
    {"narrow_board_on_16_9", 1920, 1080, 640.0f, 2.25f, 240.0f, 0.0f},
    {"narrow_board_on_4_3", 1024, 768, 640.0f, 1.6f, 0.0f, 0.0f},
    {"half_pixel_strips", 1025, 768, 640.0f, 1.6f, 1.0f, 0.0f},
    {"portrait", 768, 1366, 640.0f, 1.2f, 0.0f, 395.0f},
};

void PrintTo(const CentredCase& c, std::ostream* os) {
    *os << c.name;
}

class CentredTable : public ::testing::TestWithParam<CentredCase> {};

TEST_P(CentredTable, CanvasInTheMiddleOnWholePixels) {
    const CentredCase& c = GetParam();
    const ScreenFit fit = fit_screen_centred(c.width, c.height, c.canvas_width, 480.0f);
    EXPECT_FLOAT_EQ(fit.transform.m[0][0], c.scale);
    EXPECT_FLOAT_EQ(fit.transform.m[1][1], c.scale);
    EXPECT_EQ(fit.width, c.width);
    EXPECT_EQ(fit.height, c.height);
    float x = 0, y = 0;
    al_transform_coordinates(&fit.transform, &x, &y);
    EXPECT_EQ(x, c.left);
    EXPECT_EQ(y, c.top);
    // The strip on the far side is the near one's width, to a pixel.
    float right = c.canvas_width, bottom = 480.0f;
    al_transform_coordinates(&fit.transform, &right, &bottom);
    EXPECT_NEAR(float(c.width) - right, c.left, 1.0f);
    EXPECT_NEAR(float(c.height) - bottom, c.top, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CentredTable, ::testing::ValuesIn(CENTRED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
