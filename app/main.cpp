#include "app/command_line.h"
#include "app/start_up.h"
#include "game/loop.h"
#include "screens/splash.h"
#include "screens/title_menu.h"

#include <cstdio>

// -1 reaches the shell as 255, the status of a failed start-up.
constexpr int EXIT_FAILED = -1;

int main(int argc, char** argv) {
    prepare_process();
    // Answered before start_up: asking for the help opens no window.
    const CommandLine command = parse_command_line(argc, argv);
    if (command.action != CommandAction::Play)
        return answer_command_line(command, stdout, stderr);
    DisplayRequest display;
    display.windowed = command.windowed;
    if (command.windowed) {
        display.width = command.window_width;
        display.height = command.window_height;
    }
    if (!start_up(argv[0], display)) {
        shut_down();
        return EXIT_FAILED;
    }
    run_splash_screen();
    MenuChoice choice = run_title_menu();
    while (choice == MenuChoice::Play) {
        run_game();
        choice = run_title_menu();
    }
    shut_down();
    // A menu that could not load its font has already told the player why.
    return choice == MenuChoice::Failed ? EXIT_FAILED : 0;
}
