/*
 * Turns the arguments into a CommandLine and answers everything but Play before any library
 * starts. parse_command_line looks only at argv[1]. A --window form goes to parse_window_option,
 * which sets a default or parsed size and rejects any further argument. A name found in OPTIONS
 * sets Help or Version, and anything else becomes a UsageError that keeps the argument.
 * answer_command_line then writes the help, the version or the usage error, and turns a failed
 * write on out into status 1.
 */
#include "app/command_line.h"

#include "files/asset.h"
#include "files/places.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifndef PLUMRAE_VERSION
// A build that defines no version still answers --version, with the line "plumrae unknown".
#define PLUMRAE_VERSION "unknown"
#endif

namespace {

// main hands these statuses straight to the shell.
constexpr int EXIT_ANSWERED = 0;
constexpr int EXIT_UNWRITABLE = 1;
constexpr int EXIT_USAGE = 2;

const char* const USAGE = "Usage: plumrae [--window[=WIDTHxHEIGHT] | --help | --version]\n";
const char* const WINDOW_OPTION = "--window";

struct Option {
    const char* name;
    CommandAction action;
};

// Each name is compared whole with strcmp against argv[1]. --window is not listed because it can
// carry a value and is tested before this table.
const Option OPTIONS[] = {
    // name        action
    {"--help", CommandAction::Help},
    {"-h", CommandAction::Help},
    {"--version", CommandAction::Version},
};

// Where a place the game reads from is shown when its path cannot be known.
std::string or_described(const std::string& path, const char* description) {
    return path.empty() ? description : path;
}

// A side of a window size: one to five digits, nothing else, within its
// bounds. False for anything else, so "1e3", "+800" and " 800" are refused.
bool parse_side(const std::string& text, int min, int* side) {
    // The length test comes first, so atoi never sees more than 99999, and an empty side, as in
    // "x600", fails here.
    if (text.empty() || text.size() > 5)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    *side = std::atoi(text.c_str());
    // Leading zeros pass the digit check, so "0800" is read as 800 and then bounded like any other
    // side.
    return *side >= min && *side <= MAX_WINDOW_SIDE;
}

// "WIDTHxHEIGHT" (or with a capital X), each side within its bounds.
bool parse_window_size(const std::string& text, int* width, int* height) {
    // Only the first x or X splits the text. A second one lands in the height text and fails its
    // digit check, so "800x600x2" is refused.
    const size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        return false;
    // The width is parsed first. If it fails, && stops, and the height is left as it was.
    return parse_side(text.substr(0, cross), MIN_WINDOW_WIDTH, width) &&
           parse_side(text.substr(cross + 1), MIN_WINDOW_HEIGHT, height);
}

// --window, or --window= and a size; false for any other argument.
bool is_window_option(const char* argument) {
    // Testing the character after the prefix keeps "--windowed" out: after the eight letters comes
    // 'e', not '\0' or '='.
    const size_t n = std::strlen(WINDOW_OPTION);
    return std::strncmp(argument, WINDOW_OPTION, n) == 0 &&
           (argument[n] == '\0' || argument[n] == '=');
}

// argument is the text write_usage_error quotes, and problem picks which of its messages it
// writes.
CommandLine usage_error(const char* argument, UsageProblem problem) {
    CommandLine command;
    command.action = CommandAction::UsageError;
    command.bad_argument = argument;
    command.problem = problem;
    return command;
}

CommandLine parse_window_option(int argc, const char* const* argv) {
    // This points just past "--window", at '\0' for the bare option or at '=' for a sized one;
    // is_window_option has already made sure of one of the two.
    const char* size = argv[1] + std::strlen(WINDOW_OPTION);
    CommandLine command;
    command.windowed = true;
    // The defaults are filled in first, so a bare --window plays at them.
    command.window_width = DEFAULT_WINDOW_WIDTH;
    command.window_height = DEFAULT_WINDOW_HEIGHT;
    // "--window=" with nothing after it gives parse_window_size an empty text, which has no x, so
    // it is a WindowSize error.
    if (*size == '=' && !parse_window_size(size + 1, &command.window_width, &command.window_height))
        return usage_error(argv[1], UsageProblem::WindowSize);
    // This is checked after the size, so "--window=bad extra" reports the size rather than the
    // extra argument.
    if (argc > 2)
        return usage_error(argv[2], UsageProblem::AfterWindow);
    return command;
}

void write_help(std::FILE* out) {
    // An empty path in places is replaced through or_described by a description of where that
    // place would be.
    const GamePlaces places = game_places_of_this_program();
    const std::string& data = places.data_dir;
    const std::string& archive = places.archive;
    std::fputs(USAGE, out);
    std::fputs("Walk a small board and gather the scattered words of haiku.\n"
               "With no option the game starts, full-screen on the first monitor.\n"
               "\n"
               "  --window[=WIDTHxHEIGHT]  play in a window, 1024x768 unless a size is\n"
               "                           given (320x240 to 16384x16384); it can be\n"
               "                           resized, and made full screen with F11\n"
               "  -h, --help               show this help and exit\n"
               "      --version            show the version and exit\n"
               "\n"
               "Keys, with the mouse or without it:\n"
               "  arrows, W A S D     walk a cell that way a press; held a quarter of a\n"
               "                      second, walk on\n"
               "                      (in the menu, Up and Down or W and S choose)\n"
               "  Enter, Space        put a revealed poem away; in the menu, choose\n"
               "  F11, Alt+Enter      switch between full screen and a window\n"
               "  Escape              leave the game; in the menu, quit\n"
               "  mouse               click a cell to walk there, click to put a poem away\n"
               "Nothing is saved between runs: every run starts full screen, or in a\n"
               "window with --window.\n"
               "\n"
               "The game reads haiku.txt (the poems), tiles.png (the sprite sheet) and\n"
               "jap.otf (the font), each from the first of these places that holds it:\n",
               out);
    // player_data_dir reads the environment here, so the help names the folder this very run would
    // look in.
    std::fprintf(out, "  %s\n      your own folder, $XDG_DATA_HOME/plumrae\n",
                 or_described(player_data_dir(), "(none: HOME is not set)").c_str());
    std::fprintf(out, "  %s\n      the game's data\n",
                 or_described(data, "the directory \"data\" beside the game").c_str());
    std::fprintf(out, "  %s\n      an optional archive\n",
                 or_described(archive, "extradata.zip beside the game").c_str());
    std::fputs("Put a haiku.txt of your own in your folder to play your own poems.\n"
               "The game writes no file and creates no folder. See plumrae(6).\n",
               out);
}

// An argument that is no option is most likely a collection the player hoped
// to open: say where such a file goes instead.
void write_usage_error(const CommandLine& command, std::FILE* err) {
    const std::string& argument = command.bad_argument;
    // WindowSize and AfterWindow are tested first, because their argument begins with '-' and
    // would otherwise read as an unknown option.
    if (command.problem == UsageProblem::WindowSize) {
        std::fprintf(err,
                     "plumrae: bad window size in '%s': give WIDTHxHEIGHT, from %dx%d to "
                     "%dx%d\n",
                     argument.c_str(), MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT, MAX_WINDOW_SIDE,
                     MAX_WINDOW_SIDE);
    } else if (command.problem == UsageProblem::AfterWindow) {
        std::fprintf(err,
                     "plumrae: unexpected argument '%s' after --window (a size goes with it: "
                     "--window=WIDTHxHEIGHT)\n",
                     argument.c_str());
    } else if (!argument.empty() && argument[0] == '-' && argument != "-") {
        // This catches any text starting with '-' other than '-' alone, such as "-x" or
        // "--fullscreen"; a lone '-' gets the file message below.
        std::fprintf(err, "plumrae: unknown option '%s'\n", argument.c_str());
    } else {
        std::fprintf(err, "plumrae: unexpected argument '%s': the game opens no file",
                     argument.c_str());
        // When neither XDG_DATA_HOME nor HOME is an absolute path, the folder is empty and the
        // hint is left out, but the line is still ended below.
        const std::string folder = player_data_dir();
        if (!folder.empty())
            std::fprintf(err, " (a haiku.txt of your own goes in %s)", folder.c_str());
        std::fputs("\n", err);
    }
    std::fputs(USAGE, err);
    std::fputs("Try 'plumrae --help' for more.\n", err);
}

} // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    // With no argument, the default command stands: Play, full screen.
    CommandLine command;
    if (argc < 2)
        return command;
    // The first argument decides, as in most programs that act on --help at once.
    if (is_window_option(argv[1]))
        return parse_window_option(argc, argv);
    // Starting from UsageError means only an exact match in OPTIONS changes it. Arguments after
    // --help or --version are never looked at.
    command.action = CommandAction::UsageError;
    for (const Option& option : OPTIONS)
        if (std::strcmp(argv[1], option.name) == 0)
            command.action = option.action;
    // problem stays Unknown, which write_usage_error reads as an unknown option or a stray file
    // name.
    if (command.action == CommandAction::UsageError)
        command.bad_argument = argv[1];
    return command;
}

int answer_command_line(const CommandLine& command, std::FILE* out, std::FILE* err) {
    switch (command.action) {
    // Play has no answer to write.
    case CommandAction::Play:
        return EXIT_ANSWERED;
    // This returns before the flush check, so a failed write on err leaves the status at 2.
    case CommandAction::UsageError:
        write_usage_error(command, err);
        return EXIT_USAGE;
    case CommandAction::Help:
        write_help(out);
        break;
    case CommandAction::Version:
        std::fputs("plumrae " PLUMRAE_VERSION "\n", out);
        break;
    }
    // A help piped into a full disk or a closed pipe is no answer.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        // The reason comes from errno as the failed write left it, put into the player's words by
        // file_error_text.
        std::fprintf(err, "plumrae: cannot write the answer: %s\n", file_error_text(errno).c_str());
        return EXIT_UNWRITABLE;
    }
    return EXIT_ANSWERED;
}
