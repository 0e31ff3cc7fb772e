#include "platform/screen_fit.h"

#include "platform/display.h"

#include <cmath>

ScreenFit fit_screen_to_size(int width, int height, float virtual_width, float virtual_height) {
    // Single precision throughout: the board's column count is derived from
    // margin_x, and the worked values (64.00002 at 1280 x 800) depend on it.
    const float w = float(width);
    const float h = float(height);
    const float sx = w / virtual_width;
    const float sy = h / virtual_height;

    ScreenFit fit;
    fit.margin_y = 0.0f;
    fit.margin_x = 0.0f;
    fit.width = width;
    fit.height = height;
    al_identity_transform(&fit.transform);
    if (w / h > virtual_width / virtual_height) {
        const float scale = sy;
        al_scale_transform(&fit.transform, scale, scale);
        fit.margin_x = (w - scale * virtual_width) * 0.5f / scale;
    } else {
        // An exact tie of the ratios lands here and leaves both margins 0.
        const float scale = sx;
        al_scale_transform(&fit.transform, scale, scale);
        fit.margin_y = (h - scale * virtual_height) * 0.5f / scale;
    }
    return fit;
}

ScreenFit fit_screen_centred(int width, int height, float virtual_width, float virtual_height) {
    ScreenFit fit = fit_screen_to_size(width, height, virtual_width, virtual_height);
    const float scale = fit.transform.m[0][0];
    // On whole pixels, so the strips either side are whole and the board's
    // clipping rectangle, in whole pixels, starts where the board does.
    al_translate_transform(&fit.transform, std::round(fit.margin_x * scale),
                           std::round(fit.margin_y * scale));
    return fit;
}

ScreenFit fit_screen_to_target(float virtual_width, float virtual_height) {
    ALLEGRO_BITMAP* target = al_get_target_bitmap();
    return fit_screen_to_size(al_get_bitmap_width(target), al_get_bitmap_height(target),
                              virtual_width, virtual_height);
}

ScreenFit fit_screen_to_display(float virtual_width, float virtual_height) {
    return fit_screen_to_size(al_get_display_width(app_display), al_get_display_height(app_display),
                              virtual_width, virtual_height);
}
