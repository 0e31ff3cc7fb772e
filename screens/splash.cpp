#include "screens/splash.h"

#include "platform/display.h"

#include <allegro5/allegro_primitives.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Summed in double precision and stored back as a float: this gives 41 frames
// for each fade, the last one just short of its end value.
constexpr double FADE_STEP = 0.025;
constexpr double FRAME_REST = 1.0 / 60.0;
constexpr double HOLD_REST = 1.0;

struct Point {
    float x, y;
};

// Top-left corners of the two 90 x 90 glyph cells on the 207 x 108 canvas.
const Point CELL_ORIGINS[] = {{9, 9}, {108, 9}};

// Both glyphs are painted with one brush: an oval tip, held slanted, swept
// along a smooth path through a stroke's nodes and pressed harder or lighter
// at each node. Its trace is the tip's outline at every step joined by thin
// quads, and the tip itself stamped wherever the path turns; so a stroke
// that turns a corner stays one piece, with no notch at the turn.
constexpr float TIP_HALF_LONG = 6.6f;  // logo units, at pressure 1
constexpr float TIP_HALF_SHORT = 3.1f; // across the tip: horizontals come out thinner
constexpr float TIP_SLANT = 0.45f;     // radians from the horizontal, down to the right
constexpr int STEPS_PER_SPAN = 12;     // samples between two nodes
constexpr int TIP_SIDES = 24;          // triangles of one stamped tip
constexpr float TURN_TO_STAMP = 0.15f; // radians of turn between samples that call for a stamp

struct Node {
    float x, y, pressure;
};

struct Stroke {
    const Node* nodes;
    int count;
};

template <int N> constexpr Stroke stroke(const Node (&nodes)[N]) {
    return {nodes, N};
}

// 句 ("phrase", as in haiku), in the order a brush writes it.
const Node PHRASE_SWEEP[] = {
    // x     y   pressure: the short left-falling stroke, pressed in, swept out to a point
    {39, 6, 0.7f}, {36, 12, 0.9f}, {30, 23, 0.75f}, {22, 34, 0.55f}, {13, 42, 0.3f}, {5, 46, 0.02f},
};
const Node PHRASE_WRAP[] = {
    // the horizontal, the shoulder pressed at the corner, the long vertical, the hook
    {30, 24, 0.5f},  {34, 23, 0.6f}, {55, 21, 0.5f},  {72, 18, 0.55f},
    {78, 21, 0.95f}, {79, 29, 0.8f}, {78, 52, 0.75f}, {77, 72, 0.8f},
    {76, 81, 0.95f}, {73, 85, 0.8f}, {68, 82, 0.3f},  {63, 77, 0.02f},
};
const Node PHRASE_MOUTH_LEFT[] = {
    {24, 38, 0.75f},
    {25, 45, 0.7f},
    {26, 58, 0.65f},
    {26, 67, 0.4f},
};
const Node PHRASE_MOUTH_TOP[] = {
    {26, 38, 0.45f}, {40, 37, 0.45f}, {52, 35, 0.5f}, {57, 38, 0.9f},
    {57, 45, 0.7f},  {56, 58, 0.65f}, {55, 66, 0.4f},
};
const Node PHRASE_MOUTH_BOTTOM[] = {
    {27, 63, 0.4f},
    {40, 62, 0.45f},
    {54, 62, 0.4f},
};
const Stroke PHRASE[] = {stroke(PHRASE_SWEEP), stroke(PHRASE_MOUTH_LEFT), stroke(PHRASE_WRAP),
                         stroke(PHRASE_MOUTH_TOP), stroke(PHRASE_MOUTH_BOTTOM)};

// The plum blossom: a twig with a bud painted first, then five petals, each one press of
// a soft round brush (a disc drawn to a point at its root), and a dot of a heart.
const Node BLOSSOM_TWIG[] = {
    {7, 85, 0.9f},
    {14, 77, 0.8f},
    {23, 68, 0.6f},
    {31, 61, 0.45f},
};
const Stroke BLOSSOM_STROKES[] = {stroke(BLOSSOM_TWIG)};
// A bud on the twig, pointing away from the blossom.
constexpr Point BUD_ROOT = {17, 74}, BUD_MIDDLE = {11, 65};
constexpr float BUD_RADIUS = 4.2f;

constexpr Point BLOSSOM_CENTRE = {50, 40};
constexpr float FIRST_PETAL_ANGLE = -1.5708f; // radians; one petal points up

struct Petal {
    float angle;  // radians, added to the petal's place in the ring
    float reach;  // from the blossom's centre to the petal's middle
    float radius; // of its round outer part
};

const Petal PETALS[] = {
    // angle  reach  radius: not quite regular, as a brush leaves them
    {0.00f, 21.0f, 11.0f}, {0.04f, 20.0f, 11.5f},  {-0.03f, 21.5f, 10.5f},
    {0.02f, 20.5f, 11.2f}, {-0.05f, 21.0f, 11.0f},
};
constexpr float PETAL_ROOT = 7.5f; // the petals' points stop short of the heart
constexpr float HEART_RADIUS = 3.6f;
constexpr int ROUND_SIDES = 48;

void fill_triangle(Point a, Point b, Point c, ALLEGRO_COLOR colour) {
    al_draw_filled_triangle(a.x, a.y, b.x, b.y, c.x, c.y, colour);
}

// A uniform Catmull-Rom spline through the nodes: position and pressure.
Node spline_at(const Stroke& s, int span, float t) {
    const Node& p0 = s.nodes[span > 0 ? span - 1 : 0];
    const Node& p1 = s.nodes[span];
    const Node& p2 = s.nodes[span + 1];
    const Node& p3 = s.nodes[span + 2 < s.count ? span + 2 : s.count - 1];
    auto blend = [t](float a, float b, float c, float d) {
        return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t * t +
                       (3 * b - a - 3 * c + d) * t * t * t);
    };
    return {blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y),
            std::max(0.0f, blend(p0.pressure, p1.pressure, p2.pressure, p3.pressure))};
}

// The point of the slanted oval tip, pressed by `pressure`, that lies furthest
// along the unit direction (nx, ny), relative to the tip's centre.
Point tip_extreme(float nx, float ny, float pressure) {
    const float c = std::cos(TIP_SLANT), s = std::sin(TIP_SLANT);
    // Into the tip's own frame, where it is an axis-aligned oval.
    const float u = (nx * c + ny * s) * TIP_HALF_LONG;
    const float v = (-nx * s + ny * c) * TIP_HALF_SHORT;
    const float length = std::sqrt(u * u + v * v);
    const float eu = TIP_HALF_LONG * u / length, ev = TIP_HALF_SHORT * v / length;
    return {pressure * (eu * c - ev * s), pressure * (eu * s + ev * c)};
}

void stamp_tip(const Node& at, ALLEGRO_COLOR red) {
    const Point centre{at.x, at.y};
    Point previous{};
    for (int k = 0; k <= TIP_SIDES; ++k) {
        const float a = 2.0f * float(M_PI) * float(k) / float(TIP_SIDES);
        const Point e = tip_extreme(std::cos(a), std::sin(a), at.pressure);
        const Point p{at.x + e.x, at.y + e.y};
        if (k > 0)
            fill_triangle(centre, previous, p, red);
        previous = p;
    }
}

std::vector<Node> sample_stroke(const Stroke& s) {
    std::vector<Node> samples;
    for (int span = 0; span + 1 < s.count; ++span)
        for (int k = 0; k < STEPS_PER_SPAN; ++k)
            samples.push_back(spline_at(s, span, float(k) / float(STEPS_PER_SPAN)));
    samples.push_back(s.nodes[s.count - 1]);
    return samples;
}

void paint_stroke(const Stroke& s, ALLEGRO_COLOR red) {
    const std::vector<Node> samples = sample_stroke(s);
    float previous_heading = 0.0f;
    Point previous_left{}, previous_right{};
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        const Node& a = samples[i];
        const Node& b = samples[i + 1];
        const float heading = std::atan2(b.y - a.y, b.x - a.x);
        // The tip's extreme points across the path, on either side.
        const Point side = tip_extreme(-std::sin(heading), std::cos(heading), a.pressure);
        const Point left{a.x + side.x, a.y + side.y}, right{a.x - side.x, a.y - side.y};
        float turn = std::fabs(heading - previous_heading);
        turn = std::min(turn, 2.0f * float(M_PI) - turn);
        if (i == 0 || turn > TURN_TO_STAMP)
            stamp_tip(a, red);
        if (i > 0) {
            fill_triangle(previous_left, previous_right, left, red);
            fill_triangle(previous_right, right, left, red);
        }
        previous_heading = heading;
        previous_left = left;
        previous_right = right;
    }
    const Node& last = samples.back();
    const Point side =
        tip_extreme(-std::sin(previous_heading), std::cos(previous_heading), last.pressure);
    fill_triangle(previous_left, previous_right, {last.x + side.x, last.y + side.y}, red);
    fill_triangle(previous_right, {last.x - side.x, last.y - side.y},
                  {last.x + side.x, last.y + side.y}, red);
    stamp_tip(last, red);
}

// A disc fanned from its centre in many thin triangles.
void fill_disc(Point centre, float radius, ALLEGRO_COLOR red) {
    Point previous{};
    for (int k = 0; k <= ROUND_SIDES; ++k) {
        const float a = 2.0f * float(M_PI) * float(k) / float(ROUND_SIDES);
        const Point p{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
        if (k > 0)
            fill_triangle(centre, previous, p, red);
        previous = p;
    }
}

// A drop: a disc drawn in to a point at `root`, through the two points where
// lines from the root touch the disc.
void paint_drop(Point root, Point middle, float radius, ALLEGRO_COLOR red) {
    fill_disc(middle, radius, red);
    const float dx = middle.x - root.x, dy = middle.y - root.y;
    const float to_middle = std::sqrt(dx * dx + dy * dy);
    // Seen from the disc's centre, the touching points lie this far either
    // side of the direction back to the root.
    const float back = std::atan2(-dy, -dx);
    const float swing = std::acos(radius / to_middle);
    const Point touch_a{middle.x + radius * std::cos(back + swing),
                        middle.y + radius * std::sin(back + swing)};
    const Point touch_b{middle.x + radius * std::cos(back - swing),
                        middle.y + radius * std::sin(back - swing)};
    fill_triangle(root, touch_a, touch_b, red);
    fill_triangle(touch_a, middle, touch_b, red);
}

void paint_petal(float angle, const Petal& petal, ALLEGRO_COLOR red) {
    const float c = std::cos(angle), s = std::sin(angle);
    paint_drop({BLOSSOM_CENTRE.x + PETAL_ROOT * c, BLOSSOM_CENTRE.y + PETAL_ROOT * s},
               {BLOSSOM_CENTRE.x + petal.reach * c, BLOSSOM_CENTRE.y + petal.reach * s},
               petal.radius, red);
}

void draw_blossom(ALLEGRO_COLOR red) {
    for (const Stroke& s : BLOSSOM_STROKES)
        paint_stroke(s, red);
    paint_drop(BUD_ROOT, BUD_MIDDLE, BUD_RADIUS, red);
    int place = 0;
    for (const Petal& petal : PETALS)
        paint_petal(FIRST_PETAL_ANGLE + 1.2566371f * float(place++) + petal.angle, petal, red);
    fill_disc(BLOSSOM_CENTRE, HEART_RADIUS, red);
}

void draw_phrase(ALLEGRO_COLOR red) {
    for (const Stroke& s : PHRASE)
        paint_stroke(s, red);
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
