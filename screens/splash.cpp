#include "screens/splash.h"

#include "app/shell.h"

#include <allegro5/allegro_primitives.h>
#include <cmath>

namespace {

// Summed in double precision and stored back as a float: this gives 41 frames
// for each fade, the last one just short of its end value.
constexpr double FADE_STEP = 0.025;
constexpr double FRAME_REST = 1.0 / 60.0;
constexpr double HOLD_REST = 1.0;

struct Point {
    float x, y;
};

struct Triangle {
    Point a, b, c;
};

struct Rect {
    float x1, y1, x2, y2;
};

// Top-left corners of the two 90 x 90 glyph cells on the 207 x 108 canvas.
const Point CELL_ORIGINS[] = {{9, 9}, {108, 9}};

// First glyph: a five-petalled plum blossom. One petal in its own frame, u
// along the petal away from the centre and v across it; the blossom turns it
// five times. A rounded, slightly flared outline, fanned from its root.
const Point PETAL_OUTLINE[] = {
    // u     v
    {9, 0}, {17, -10}, {28, -14}, {38, -11}, {42, -4}, {42, 4}, {38, 11}, {28, 14}, {17, 10},
};
constexpr float BLOSSOM_CENTRE = 45.0f;
constexpr float FIRST_PETAL_ANGLE = -90.0f; // degrees; one petal points up

// The blossom's heart: a small diamond, left clear of the petals' roots.
const Triangle BLOSSOM_HEART[] = {
    {{45, 39}, {51, 45}, {39, 45}},
    {{39, 45}, {51, 45}, {45, 51}},
};

// Second glyph: 句 ("phrase", as in haiku), brush-like: strokes taper where the
// brush lifts and thicken where it presses.
const Triangle PHRASE_TRIANGLES[] = {
    // a                b           c
    {{34, 2}, {47, 7}, {7, 55}},    // left-falling stroke, pressed at the top
    {{26, 21}, {34, 15}, {34, 29}}, // the horizontal's entry
    {{72, 20}, {83, 13}, {83, 29}}, // the press at the corner
    {{73, 76}, {83, 76}, {83, 84}}, // the vertical's end, cut towards the hook
    {{83, 76}, {83, 88}, {62, 79}}, // the hook flicked back to the left
};
const Rect PHRASE_RECTS[] = {
    // x1  y1  x2  y2
    {33, 20, 83, 29}, // the horizontal
    {73, 24, 83, 77}, // the vertical
    {22, 40, 30, 71}, // mouth: left side
    {22, 40, 60, 47}, // mouth: top
    {52, 40, 60, 71}, // mouth: right side
    {22, 64, 60, 71}, // mouth: bottom
};

void draw_petal(float angle_degrees, ALLEGRO_COLOR red) {
    const float angle = angle_degrees * float(M_PI) / 180.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    Point p[sizeof PETAL_OUTLINE / sizeof PETAL_OUTLINE[0]];
    int n = 0;
    for (const Point& local : PETAL_OUTLINE)
        p[n++] = {BLOSSOM_CENTRE + local.x * c - local.y * s,
                  BLOSSOM_CENTRE + local.x * s + local.y * c};
    for (int i = 1; i + 1 < n; ++i)
        al_draw_filled_triangle(p[0].x, p[0].y, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, red);
}

void draw_blossom(ALLEGRO_COLOR red) {
    for (int petal = 0; petal < 5; ++petal)
        draw_petal(FIRST_PETAL_ANGLE + 72.0f * float(petal), red);
    for (const Triangle& t : BLOSSOM_HEART)
        al_draw_filled_triangle(t.a.x, t.a.y, t.b.x, t.b.y, t.c.x, t.c.y, red);
}

void draw_phrase(ALLEGRO_COLOR red) {
    for (const Rect& r : PHRASE_RECTS)
        al_draw_filled_rectangle(r.x1, r.y1, r.x2, r.y2, red);
    for (const Triangle& t : PHRASE_TRIANGLES)
        al_draw_filled_triangle(t.a.x, t.a.y, t.b.x, t.b.y, t.c.x, t.c.y, red);
}

// Moves a glyph into its cell first, then scales with the fit.
void use_cell_transform(const ScreenFit& logo_fit, Point origin) {
    ALLEGRO_TRANSFORM t;
    al_identity_transform(&t);
    al_translate_transform(&t, origin.x, origin.y);
    al_compose_transform(&t, &logo_fit.transform);
    al_use_transform(&t);
}

void draw_frame(ALLEGRO_BITMAP* logo, const LogoPlacement& at, float alpha) {
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_draw_tinted_bitmap(logo, al_map_rgba_f(1, 1, 1, alpha), at.x, at.y, 0);
    al_flip_display();
    al_rest(FRAME_REST);
}

ALLEGRO_BITMAP* render_logo(const ScreenFit& logo_fit, const LogoPlacement& at) {
    ALLEGRO_BITMAP* logo = al_create_bitmap(at.width, at.height);
    if (!logo)
        return nullptr;
    al_set_target_bitmap(logo);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    draw_logo_mark(logo_fit);
    al_set_target_backbuffer(app_display);
    return logo;
}

} // namespace

LogoPlacement place_logo(const ScreenFit& logo_fit) {
    float corner_x = LOGO_WIDTH, corner_y = LOGO_HEIGHT;
    al_transform_coordinates(&logo_fit.transform, &corner_x, &corner_y);
    // The margins are in logo units; the back buffer's transform is the identity.
    const float scale = logo_fit.transform.m[0][0];
    return {int(corner_x), int(corner_y), logo_fit.margin_x * scale, logo_fit.margin_y * scale};
}

void draw_logo_mark(const ScreenFit& logo_fit) {
    const ALLEGRO_COLOR red = al_map_rgb(255, 0, 0);
    use_cell_transform(logo_fit, CELL_ORIGINS[0]);
    draw_blossom(red);
    use_cell_transform(logo_fit, CELL_ORIGINS[1]);
    draw_phrase(red);
}

void run_splash_screen() {
    const ScreenFit logo_fit = fit_screen_to_display(LOGO_WIDTH, LOGO_HEIGHT);
    const LogoPlacement at = place_logo(logo_fit);
    ALLEGRO_BITMAP* logo = render_logo(logo_fit, at);
    if (!logo)
        return;
    for (float alpha = 0.0f; alpha < 1.0f; alpha = float(double(alpha) + FADE_STEP))
        draw_frame(logo, at, alpha);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_draw_bitmap(logo, at.x, at.y, 0);
    al_flip_display();
    al_rest(HOLD_REST);
    for (float alpha = 1.0f; alpha > 0.0f; alpha = float(double(alpha) - FADE_STEP))
        draw_frame(logo, at, alpha);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_flip_display();
    al_destroy_bitmap(logo);
}
