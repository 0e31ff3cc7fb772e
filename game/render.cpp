#include "game/render.h"

#include "files/game_texts.h"
#include "game/game_state.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>
#include <algorithm>
#include <cmath>

namespace {

// Layout of the frame in virtual units.
//                          x       y
const float PILE_ANCHOR[2] = {197.0f, 395.0f};
const float PILE_STEP[2] = {5.0f, 10.0f};
// Pile offsets from the anchor's x, by word shape.
//                                 first    middle  last
const float PILE_OFFSET_X[3] = {-116.0f, -58.0f, 0.0f};
// The outline stops one unit short on the right: 63 wide, 64 tall.
const float HOVER_WIDTH = 63.0f;
const float HOVER_HEIGHT = 64.0f;

enum class WordShape { First = 0, Middle = 1, Last = 2 };

ALLEGRO_COLOR black() {
    return al_map_rgb(0, 0, 0);
}
ALLEGRO_COLOR white() {
    return al_map_rgb(255, 255, 255);
}

// Only runs of atlas sprites are held: the library may not draw anything else
// while a batch is open.
void hold_sprites(FrameDrawing drawing, bool hold) {
    if (drawing == FrameDrawing::Held)
        al_hold_bitmap_drawing(hold);
}

// A virtual coordinate moved to the nearest pixel edge under the transform in
// use, a scale and a shift. A sprite whose edge falls on a pixel's centre (at
// 2.25 pixels a unit, every row edge does) gets that pixel sampled exactly at
// the sub-bitmap's border, and the sheet's next cell shows through as a line
// across the board. On whole pixel edges no pixel centre lies on a border.
float snap_to_pixel(float v, float scale, float shift) {
    return (std::round(v * scale + shift) - shift) / scale;
}

// Every board sprite is a 16 x 16 cell shown 64 x 64. A sprite that failed to
// load is skipped rather than handed to the library.
//
// Snapped to whole pixels, a sprite is a square of N x N pixels, and the
// diagonal that splits it into two triangles runs through the centres of N
// pixels. Allegro's software rasteriser, which draws into memory bitmaps (the
// collection checker's previews, the unit tests), gives those pixels to
// neither triangle at many sizes, and a dark line crosses the sprite. There
// the sprite goes down by a 32nd of a pixel: the diagonal then passes every
// centre at a distance, and the rows and columns covered stay the same.
// OpenGL covers the diagonal as it is, and keeps the geometry the game has
// always drawn, whose texel ties it breaks its own way.
const float SOFTWARE_SPRITE_DROP_PIXELS = 1.0f / 32.0f;

float software_drop(float scale_y) {
    ALLEGRO_BITMAP* target = al_get_target_bitmap();
    const bool software = target && (al_get_bitmap_flags(target) & ALLEGRO_MEMORY_BITMAP);
    return software ? SOFTWARE_SPRITE_DROP_PIXELS / scale_y : 0.0f;
}

void draw_cell_sprite(ALLEGRO_BITMAP* sprite, float x, float y) {
    if (!sprite)
        return;
    const ALLEGRO_TRANSFORM* t = al_get_current_transform();
    const float sx = t->m[0][0], sy = t->m[1][1], tx = t->m[3][0], ty = t->m[3][1];
    const float left = snap_to_pixel(x, sx, tx);
    const float top = snap_to_pixel(y, sy, ty);
    const float right = snap_to_pixel(x + CELL_SIZE, sx, tx);
    const float bottom = snap_to_pixel(y + CELL_SIZE, sy, ty);
    al_draw_scaled_bitmap(sprite, 0, 0, SPRITE_SIZE, SPRITE_SIZE, left, top + software_drop(sy),
                          right - left, bottom - top, 0);
}

ALLEGRO_BITMAP* word_sprite(const TileAtlas& atlas, WordShape shape) {
    switch (shape) {
    case WordShape::First:
        return atlas.word_first;
    case WordShape::Middle:
        return atlas.word_middle;
    case WordShape::Last:
        return atlas.word_last;
    }
    return nullptr;
}

// By the slot's index within its set, wherever the tile lies: on the board or
// in the pile.
WordShape word_shape(const WordSet& set, const WordSlot& slot) {
    if (slot.index == 0)
        return WordShape::First;
    if (slot.index == set.slot_count - 1)
        return WordShape::Last;
    return WordShape::Middle;
}

float cell_x(const GameState& game, float column) {
    return float(game.board_left) + CELL_SIZE * column;
}

float cell_y(float row) {
    return BOARD_TOP + CELL_SIZE * row;
}

bool level_has_sprites(int level) {
    return level >= 0 && level < LEVEL_COUNT;
}

// The sprite a non-empty cell shows over its floor, or null.
ALLEGRO_BITMAP* cell_contents(const GameState& game, CellCode code) {
    const Board& board = game.board;
    if (is_scenery(code)) {
        if (!level_has_sprites(game.level))
            return nullptr;
        // Codes 6 and 7 are never placed; they look like code 1.
        const int kind = code <= SCENERY_CODES ? code - 1 : 0;
        return game.atlas.scenery[kind][game.level];
    }
    if (!is_word_tile(code))
        return nullptr;
    const size_t set = size_t(word_tile_set(code));
    const size_t slot = size_t(word_tile_slot(code));
    if (set >= board.sets.size() || slot >= board.sets[set].slots.size())
        return nullptr;
    const WordSet& word_set = board.sets[set];
    return word_sprite(game.atlas, word_shape(word_set, word_set.slots[slot]));
}

struct PixelRect {
    int x, y, w, h;
};

// The board's clipping rectangle. The transform is a scale and a shift: the
// board's corner maps through it to the rectangle's origin, and its size
// through the scale alone.
PixelRect board_pixels(const GameState& game) {
    const ALLEGRO_TRANSFORM& t = game.fit.transform;
    float x = float(game.board_left);
    float y = BOARD_TOP;
    al_transform_coordinates(&t, &x, &y);
    const float w = float(CELL_SIZE * game.board.columns) * t.m[0][0];
    const float h = float(CELL_SIZE * game.board.rows) * t.m[1][1];
    return {int(x), int(y), int(w), int(h)};
}

void clip_to(const PixelRect& r) {
    al_set_clipping_rectangle(r.x, r.y, r.w, r.h);
}

void draw_cells(const GameState& game) {
    const Board& board = game.board;
    ALLEGRO_BITMAP* floor = level_has_sprites(game.level) ? game.atlas.floor[game.level] : nullptr;
    // Row by row, each cell's floor and contents before the next cell's floor.
    for (int r = 0; r < board.rows; ++r) {
        for (int c = 0; c < board.columns; ++c) {
            const float x = cell_x(game, float(c));
            const float y = cell_y(float(r));
            draw_cell_sprite(floor, x, y);
            draw_cell_sprite(cell_contents(game, board.cells[c][r]), x, y);
        }
    }
}

void draw_player(const GameState& game) {
    const Player& player = game.board.player;
    float px = float(player.column);
    float py = float(player.row);
    const float p = player.step_progress;
    int facing = int(player.direction);
    switch (player.direction) {
    case Direction::Up:
        py -= p;
        break;
    case Direction::Right:
        px += p;
        break;
    case Direction::Down:
        py += p;
        break;
    case Direction::Left:
        px -= p;
        break;
    default:
        facing = int(Direction::Down);
        break;
    }
    draw_cell_sprite(game.atlas.player_sprite[facing], cell_x(game, px), cell_y(py));
}

// How far a particle's sprite reaches from its centre at scale 1, turned any
// way: half the sprite's diagonal.
const float SPRITE_HALF_DIAGONAL = SPRITE_SIZE * 0.70710678f;

// Particles are drawn with the board's clipping rectangle in place, so the
// ones wholly outside it would draw nothing; they are not sent at all.
void draw_particles(const GameState& game, FrameDrawing drawing) {
    int cx, cy, cw, ch;
    al_get_clipping_rectangle(&cx, &cy, &cw, &ch);
    const ALLEGRO_TRANSFORM* t = al_get_current_transform();
    // The sprite's centre (8, 8) lands on the particle's position.
    const float centre = SPRITE_SIZE * 0.5f;
    for (const Particle& particle : game.falling.particles) {
        if (!particle.alive || !particle.sprite)
            continue;
        if (drawing != FrameDrawing::EverySprite &&
            !particle_may_show(particle, *t, cx, cy, cw, ch))
            continue;
        al_draw_scaled_rotated_bitmap(particle.sprite, centre, centre, particle.x, particle.y,
                                      particle.scale, particle.scale, particle.angle, 0);
    }
}

void draw_hover_outline(const GameState& game) {
    const Board& board = game.board;
    const int c = game.hover_column;
    const int r = game.hover_row;
    if (!game.hover_shown || c < 0 || c >= board.columns || r < 0 || r >= board.rows)
        return;
    const float x = cell_x(game, float(c));
    const float y = cell_y(float(r));
    const ALLEGRO_COLOR colour =
        is_scenery(board.cells[c][r]) ? al_map_rgb(255, 0, 0) : al_map_rgb(0, 0, 255);
    al_draw_rectangle(x, y, x + HOVER_WIDTH, y + HOVER_HEIGHT, colour, 1.0f);
}

// The collected tiles of each unfinished poem, each poem a little lower and
// further right than the one before, over it.
void draw_collected_pile(const GameState& game) {
    float ax = PILE_ANCHOR[0];
    float ay = PILE_ANCHOR[1];
    for (const WordSet& set : game.board.sets) {
        if (set.complete)
            continue;
        const int slots = std::min(set.slot_count, int(set.slots.size()));
        for (int i = 0; i < slots; ++i) {
            if (!set.slots[i].collected)
                continue;
            const WordShape shape = word_shape(set, set.slots[i]);
            draw_cell_sprite(word_sprite(game.atlas, shape), ax + PILE_OFFSET_X[int(shape)], ay);
        }
        ax += PILE_STEP[0];
        ay += PILE_STEP[1];
    }
}

// The cells come into the frame one of two ways: drawn sprite by sprite, or,
// given the layer's bitmap, copied from it. The copy replaces every pixel of
// the clipping rectangle, alpha too (the layer's alpha is what the cells'
// blending left there over the opaque black of a clear, as the target's would
// be), so the blender is set to replace for it; at the same place, one texel
// a pixel, it samples every texel at its centre.
void copy_cells(const GameState& game, ALLEGRO_BITMAP* cells, const PixelRect& board) {
    ALLEGRO_STATE blender;
    al_store_state(&blender, ALLEGRO_STATE_BLENDER);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    al_use_transform(&game.identity);
    const float x = float(board.x), y = float(board.y);
    al_draw_bitmap_region(cells, x, y, float(board.w), float(board.h), x, y, 0);
    al_use_transform(&game.fit.transform);
    al_restore_state(&blender);
}

void draw_board_screen(const GameState& game, FrameDrawing drawing, ALLEGRO_BITMAP* cells) {
    const PixelRect board = board_pixels(game);
    if (cells)
        copy_cells(game, cells, board);
    clip_to(board);
    hold_sprites(drawing, true);
    if (!cells)
        draw_cells(game);
    draw_player(game);
    draw_particles(game, drawing);
    hold_sprites(drawing, false);
    draw_hover_outline(game);
    al_reset_clipping_rectangle();
    hold_sprites(drawing, true);
    draw_collected_pile(game);
    hold_sprites(drawing, false);
}

void draw_poem_screen(const GameState& game) {
    // Nothing to show for a set with no poem behind it.
    if (game.revealed_set < 0 || size_t(game.revealed_set) >= game.poems.size())
        return;
    const HaikuEntry& poem = game.poems[size_t(game.revealed_set)];
    float x = 0.0f, y = 0.0f;
    if (poem.card) {
        use_poem_text_place(game, poem_card_place(game), &x, &y);
        al_draw_bitmap(poem.card, x, y, 0);
    }
    for (int i = 0; game.game_font && i < VERSES_PER_POEM; ++i) {
        use_poem_text_place(game, poem_verse_place(game, i), &x, &y);
        al_draw_text(game.game_font, white(), x, y, 0, poem.lines[i]);
    }
    // The line of keys, and then the exit button, under the fit alone.
    al_use_transform(&game.fit.transform);
    if (game.keys_font) {
        // Opaque, where the menu blends white at 96 over black: the same
        // grey, which OpenGL and the software renderer then agree on.
        const ALLEGRO_COLOR grey = al_map_rgb(POEM_KEYS_GREY, POEM_KEYS_GREY, POEM_KEYS_GREY);
        al_draw_text(game.keys_font, grey, game.canvas_width * 0.5f, POEM_KEYS_TOP,
                     ALLEGRO_ALIGN_CENTRE, game_text(GameText::PoemKeys).text);
    }
}

void draw_exit_button(const GameState& game) {
    if (game.button_hover)
        al_draw_filled_rectangle(EXIT_BUTTON_LEFT, EXIT_BUTTON_TOP, EXIT_BUTTON_RIGHT,
                                 EXIT_BUTTON_BOTTOM, white());
    draw_cell_sprite(game.atlas.exit_button, EXIT_BUTTON_LEFT, EXIT_BUTTON_TOP);
}

void draw_scene(const GameState& game, FrameDrawing drawing, ALLEGRO_BITMAP* cells) {
    al_clear_to_color(black());
    al_use_transform(&game.fit.transform);
    if (game.flags & POEM_REVEALED)
        draw_poem_screen(game);
    else
        draw_board_screen(game, drawing, cells);
    draw_exit_button(game);
    al_use_transform(&game.identity);
}

// ---- the board's layer ------------------------------------------------------------

// A layer drawn for a target of one kind is copied only onto that kind: a
// memory layer onto a display's target would be uploaded whole every frame,
// and a video bitmap becomes a memory bitmap when its display is destroyed.
bool target_is_memory() {
    ALLEGRO_BITMAP* target = al_get_target_bitmap();
    return !target || (al_get_bitmap_flags(target) & ALLEGRO_MEMORY_BITMAP);
}

bool layer_is_of_kind(const BoardLayer& layer, bool memory) {
    return layer.bitmap &&
           bool(al_get_bitmap_flags(layer.bitmap) & ALLEGRO_MEMORY_BITMAP) == memory;
}

// The layer is the target's size, not only the board's. Where a pixel's
// centre falls on the edge between two texels of a sprite, the driver breaks
// the tie by how the coordinates round through a projection made from the
// target's size; on a bitmap of the same size every pixel takes the same
// texel as on a bitmap target, and on the window's own buffer all but a few
// columns of ties do. Under llvmpipe at 1.6 pixels a unit (1024 x 768), a
// layer of the board's size, the fit moved by its origin, differs from a
// bitmap target in 0.3% of the pixels and from the window's buffer in 0.28%,
// against 0 and 0.09% for a layer of the target's size.
struct LayerSize {
    int w, h;
};

LayerSize target_size() {
    ALLEGRO_BITMAP* target = al_get_target_bitmap();
    if (!target)
        return {0, 0};
    return {al_get_bitmap_width(target), al_get_bitmap_height(target)};
}

bool layer_has_size(const BoardLayer& layer, const LayerSize& size) {
    return al_get_bitmap_width(layer.bitmap) == size.w &&
           al_get_bitmap_height(layer.bitmap) == size.h;
}

// A video bitmap or nothing on a display, never the library's silent fall-back
// to a memory bitmap. Its pixels are not preserved by the library where a
// display can lose them: the frame redraws them when the display is found.
ALLEGRO_BITMAP* make_layer_bitmap(const LayerSize& size, bool memory) {
    if (size.w <= 0 || size.h <= 0)
        return nullptr;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(memory ? ALLEGRO_MEMORY_BITMAP
                                   : ALLEGRO_VIDEO_BITMAP | ALLEGRO_NO_PRESERVE_TEXTURE);
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(size.w, size.h);
    al_restore_state(&state);
    return bitmap;
}

// The cells as the board frame draws them, under the same fit and clipping,
// over the opaque black the frame's clear leaves.
void draw_layer(const GameState& game, ALLEGRO_BITMAP* bitmap, const PixelRect& board) {
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(bitmap);
    al_clear_to_color(black());
    al_use_transform(&game.fit.transform);
    clip_to(board);
    al_hold_bitmap_drawing(true);
    draw_cells(game);
    al_hold_bitmap_drawing(false);
    al_reset_clipping_rectangle();
    al_use_transform(&game.identity);
    al_restore_state(&state);
}

// The layer's bitmap, up to date for this frame, or null when the library
// cannot make one. Whatever changes the cells' picture marks the layer stale,
// a refit too, so a layer that is not stale is copied as it is; its size is
// looked at only when it is drawn again.
ALLEGRO_BITMAP* board_layer_for_frame(const GameState& game, BoardLayer& layer) {
    const bool memory = target_is_memory();
    if (!layer.stale && layer_is_of_kind(layer, memory))
        return layer.bitmap;
    const LayerSize size = target_size();
    if (!layer_is_of_kind(layer, memory) || !layer_has_size(layer, size)) {
        release_board_layer(layer);
        layer.bitmap = make_layer_bitmap(size, memory);
        if (!layer.bitmap)
            return nullptr;
    }
    draw_layer(game, layer.bitmap, board_pixels(game));
    layer.stale = false;
    return layer.bitmap;
}

} // namespace

bool particle_may_show(const Particle& particle, const ALLEGRO_TRANSFORM& t, int clip_x, int clip_y,
                       int clip_w, int clip_h) {
    // In pixels: the centre under the transform (a scale and a shift), and the
    // reach of the turned sprite with a pixel to spare for the rasteriser.
    const float px = particle.x * t.m[0][0] + t.m[3][0];
    const float py = particle.y * t.m[1][1] + t.m[3][1];
    const float unit = std::max(std::fabs(t.m[0][0]), std::fabs(t.m[1][1]));
    const float reach = SPRITE_HALF_DIAGONAL * std::fabs(particle.scale) * unit + 1.0f;
    // Written so that a NaN anywhere keeps the particle: it is drawn, as it
    // would be without culling.
    const bool outside = px + reach < float(clip_x) || px - reach > float(clip_x + clip_w) ||
                         py + reach < float(clip_y) || py - reach > float(clip_y + clip_h);
    return !outside;
}

float poem_fit_scale(float width, float room) {
    return width > room ? (room - 2.0f * POEM_SHRUNK_SIDE_ROOM) / width : 1.0f;
}

PoemTextPlace poem_card_place(const GameState& game) {
    const HaikuEntry& poem = game.poems[size_t(game.revealed_set)];
    // Centred on the canvas: the whole screen at the size the game began at,
    // between the strips after a refit.
    const float room = game.canvas_width;
    const float cw = float(al_get_bitmap_width(poem.card));
    const float ch = float(al_get_bitmap_height(poem.card));
    const float scale = poem_fit_scale(cw, room);
    // Whole units for a card at its size, so its pixels are not smeared.
    if (scale == 1.0f)
        return {std::trunc((room - cw) * 0.5f), POEM_CARD_BOTTOM - ch, 1.0f};
    return {(room - cw * scale) * 0.5f, POEM_CARD_BOTTOM - ch * scale, scale};
}

PoemTextPlace poem_verse_place(const GameState& game, int verse) {
    const char* text = game.poems[size_t(game.revealed_set)].lines[verse];
    const float room = game.canvas_width;
    int bbx, bby, bbw, bbh;
    al_get_text_dimensions(game.game_font, text, &bbx, &bby, &bbw, &bbh);
    const float scale = poem_fit_scale(float(bbw), room);
    if (scale == 1.0f)
        return {(room - float(bbw)) * 0.5f, POEM_VERSE_TOP[verse], 1.0f};
    // The measured box, which starts bbx right of the drawing point, is
    // centred; the line keeps its middle.
    const float middle = float(al_get_font_line_height(game.game_font)) * 0.5f;
    return {(room - float(bbw) * scale) * 0.5f - float(bbx) * scale,
            POEM_VERSE_TOP[verse] + middle * (1.0f - scale), scale};
}

void use_poem_text_place(const GameState& game, const PoemTextPlace& place, float* draw_x,
                         float* draw_y) {
    if (place.scale == 1.0f) {
        al_use_transform(&game.fit.transform);
        *draw_x = place.x;
        *draw_y = place.y;
        return;
    }
    ALLEGRO_TRANSFORM t;
    al_identity_transform(&t);
    al_scale_transform(&t, place.scale, place.scale);
    al_translate_transform(&t, place.x, place.y);
    al_compose_transform(&t, &game.fit.transform);
    al_use_transform(&t);
    *draw_x = 0.0f;
    *draw_y = 0.0f;
}

void draw_game_scene(const GameState& game, FrameDrawing drawing) {
    draw_scene(game, drawing, nullptr);
}

void draw_game_scene_layered(const GameState& game, BoardLayer& layer) {
    ALLEGRO_BITMAP* cells = nullptr;
    if (!(game.flags & POEM_REVEALED))
        cells = board_layer_for_frame(game, layer);
    draw_scene(game, FrameDrawing::Held, cells);
}

void draw_game_frame(const GameState& game, BoardLayer& layer) {
    draw_game_scene_layered(game, layer);
    al_flip_display();
}

void mark_board_layer_stale(BoardLayer& layer) {
    layer.stale = true;
}

void release_board_layer(BoardLayer& layer) {
    if (layer.bitmap)
        al_destroy_bitmap(layer.bitmap);
    layer.bitmap = nullptr;
    layer.stale = true;
}
