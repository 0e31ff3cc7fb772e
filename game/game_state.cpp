#include "game/game_state.h"

namespace {

void use_fit(GameState& game, const ScreenFit& fit) {
    game.fit = fit;
    game.inverse_fit = fit.transform;
    al_invert_transform(&game.inverse_fit);
}

} // namespace

void begin_game(GameState& game, const ScreenFit& fit, const Rng& seeded) {
    game = GameState{};
    use_fit(game, fit);
    game.began_fit = fit;
    game.canvas_width = VIRTUAL_WIDTH + 2.0f * fit.margin_x;
    game.rng = seeded;
    al_identity_transform(&game.identity);

    game.running = true;
    game.redraw = false;
    game.button_hover = false;
    game.flags = 0;
    game.level = 0;
    game.revealed_set = 0;
    // Off the board until the first tick reads the pointer, so a frame drawn
    // for an early expose event outlines no cell.
    game.hover_column = -1;
    game.hover_row = -1;
    // Made by the first board frame, on the target it draws on.
    game.board_layer = BoardLayer{nullptr, true};
    game.hover_shown = false;

    const BoardGeometry geometry = board_geometry(game.fit.margin_x);
    game.board_left = geometry.board_left;
    game.board = create_board(geometry.columns);
}

bool refit_game(GameState& game, int width, int height) {
    if (width <= 0 || height <= 0 || (width == game.fit.width && height == game.fit.height))
        return false;
    if (width == game.began_fit.width && height == game.began_fit.height)
        use_fit(game, game.began_fit);
    else
        use_fit(game, fit_screen_centred(width, height, game.canvas_width, VIRTUAL_HEIGHT));
    map_pointer(game);
    track_hover(game);
    // The picture on the screen, and the cells' layer, were drawn for the old
    // fit.
    game.redraw = true;
    game.shown.valid = false;
    mark_board_layer_stale(game.board_layer);
    return true;
}

void map_pointer(GameState& game) {
    float x = float(game.input.mouse_x);
    float y = float(game.input.mouse_y);
    al_transform_coordinates(&game.inverse_fit, &x, &y);
    game.pointer_x = x;
    game.pointer_y = y;
}

void start_play(GameState& game, TickSource* ticks) {
    prewarm_particles(game.falling, game.rng, particle_row(game));
    if (ticks)
        start_ticks(*ticks);
    generate_level(game.rng, game.board, game.poems, 0);
    mark_board_layer_stale(game.board_layer);
}

void end_game(GameState& game, TickSource* ticks, ALLEGRO_EVENT_QUEUE* queue) {
    // Sub-bitmaps go before their sheet, the board before the poems whose
    // words it holds, the cards before the font that drew them.
    release_board_layer(game.board_layer);
    destroy_tile_atlas(game.atlas);
    destroy_board(game.board);
    release_poems(game.poems);
    if (game.game_font) {
        al_destroy_font(game.game_font);
        game.game_font = nullptr;
    }
    if (game.keys_font) {
        al_destroy_font(game.keys_font);
        game.keys_font = nullptr;
    }
    if (ticks)
        stop_ticks(*ticks);
    // The key-up of the key that ended the game must not reach the title
    // menu (stopping the ticks took the late ones off the queue).
    if (queue)
        al_flush_event_queue(queue);
    std::deque<Particle>().swap(game.falling.particles);
    std::vector<HaikuEntry>().swap(game.poems);
}

ParticleRow particle_row(const GameState& game) {
    return {CELL_SIZE * game.board.columns + 2 * game.board_left, game.atlas.particle};
}
