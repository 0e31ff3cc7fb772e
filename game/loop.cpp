#include "game/loop.h"

#include "platform/display.h"
#include "platform/events.h"
#include "platform/messages.h"
#include "game/assets.h"
#include "game/collection.h"
#include "game/game_state.h"
#include "game/movement.h"
#include "game/render.h"

namespace {

bool exit_button_contains(float x, float y) {
    return x >= EXIT_BUTTON_LEFT && x <= EXIT_BUTTON_RIGHT && y >= EXIT_BUTTON_TOP &&
           y <= EXIT_BUTTON_BOTTOM;
}

} // namespace

void run_game() {
    // The fit is that of the back buffer, the target the game draws on, at the
    // window's size now: a resize still queued would otherwise refit a game
    // begun at the old size rather than widen its board.
    follow_display_size();
    al_set_target_backbuffer(app_display);
    Rng rng;
    seed_from_time(rng);
    GameState game{};
    begin_game(game, fit_screen_to_target(VIRTUAL_WIDTH, VIRTUAL_HEIGHT), rng);

    std::string error;
    if (!load_game_assets(game, &error)) {
        // Reported before the teardown, whose flush then drops whatever the
        // player did while the message box was up.
        report_error("Cannot start the game", error);
        end_game(game, frame_ticks, event_queue);
        return;
    }
    // A pointer resting over the window is where the first board's outline
    // goes; one the library has not seen there outlines nothing until it moves.
    take_pointer_state(game.input, app_display);
    start_play(game, frame_ticks);
    run_game_loop(game, event_queue, draw_game_frame);
    end_game(game, frame_ticks, event_queue);
}

void run_game_loop(GameState& game, ALLEGRO_EVENT_QUEUE* queue, DrawFrame draw_frame) {
    while (game.running)
        game_loop_pass(game, queue, draw_frame);
}

void game_loop_pass(GameState& game, ALLEGRO_EVENT_QUEUE* queue, DrawFrame draw_frame) {
    al_wait_for_event(queue, nullptr);
    // Every queued event is handled before drawing, even after running
    // turned false, so a slow frame costs frames; ticks only past the few
    // the tick source lets wait (platform/ticks.h).
    while (al_get_next_event(queue, &game.event)) {
        handle_game_event(game, game.event);
        release_event(game.event);
    }
    if (game.switch_asked) {
        game.switch_asked = false;
        // When the game itself sizes the window, no resize event follows.
        if (switch_full_screen()) {
            const DisplaySize size = follow_display_size();
            refit_game(game, size.width, size.height);
        }
    }
    if (game_frame_differs(game)) {
        draw_frame(game, game.board_layer);
        game.shown = {true, (game.flags & POEM_REVEALED) != 0, game.revealed_set,
                      game.button_hover};
    }
    game.redraw = false;
}

void handle_game_event(GameState& game, const ALLEGRO_EVENT& event) {
    // Alt+Enter switches the screen and puts no poem away.
    if (is_full_screen_switch(game.input, event)) {
        game.switch_asked = true;
        return;
    }
    // Keys, the pointer and button presses only mark the input: the next tick
    // acts on them.
    on_input_event(game.input, event);
    switch (event.type) {
    case TICK_EVENT:
        if (game_tick(game))
            game.redraw = true;
        break;
    case ALLEGRO_EVENT_DISPLAY_EXPOSE:
        // The window lost what it showed: the same picture is drawn again.
        game.redraw = true;
        game.shown.valid = false;
        break;
    case ALLEGRO_EVENT_DISPLAY_LOST:
    case ALLEGRO_EVENT_DISPLAY_FOUND:
        // Where a display can be lost (Direct3D, Android; never OpenGL on X),
        // its video bitmaps' pixels go with it, and the layer is made not to
        // be preserved: it is drawn again, and so is the picture, once found.
        mark_board_layer_stale(game.board_layer);
        game.redraw = true;
        game.shown.valid = false;
        break;
    case ALLEGRO_EVENT_DISPLAY_RESIZE: {
        // The refit is state, as a tick's work is: the next tick maps the
        // pointer by it and the next frame draws by it.
        const DisplaySize size = acknowledge_display_resize(event);
        refit_game(game, size.width, size.height);
        break;
    }
    case ALLEGRO_EVENT_DISPLAY_CLOSE:
        game.running = false;
        break;
    default:
        // Input, and button releases: a click is its press alone.
        break;
    }
}

bool game_tick(GameState& game) {
    map_pointer(game);

    // Neither ending stops the tick: the rest of it still runs once.
    if (is_pressed(key_word(game.input, KeySlot::Cancel)))
        game.running = false;
    game.button_hover = exit_button_contains(game.pointer_x, game.pointer_y);
    if (game.button_hover && is_pressed(game.input.buttons[0]))
        game.running = false;

    // Particles move whichever screen is shown.
    step_particles(game.falling, game.rng, particle_row(game));

    if (game.flags & POEM_REVEALED) {
        // After the last board the tick stops here and asks for no frame; a
        // frame still due from an earlier tick shows the poem that ended the
        // game.
        if (update_reveal(game) == RevealOutcome::GameOver) {
            game.running = false;
            return false;
        }
    } else {
        update_player(game);
        if (standing_on_destination(game.board.player))
            collect_at_player(game);
        // A key held as a poem comes up walks nothing after it: it is pressed again.
        if (game.flags & POEM_REVEALED)
            game.key_walk = KeyWalk{};
    }

    clear_pressed(game.input);
    return true;
}

bool game_frame_differs(const GameState& game) {
    if (!game.redraw)
        return false;
    const ShownFrame& shown = game.shown;
    if (!(game.flags & POEM_REVEALED) || !shown.valid || !shown.poem_screen)
        return true;
    return shown.revealed_set != game.revealed_set || shown.button_hover != game.button_hover;
}
