#include "app/command_line.h"

#include "app/shell.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#ifndef PLUMRAE_VERSION
#define PLUMRAE_VERSION "unknown"
#endif

namespace {

constexpr int EXIT_ANSWERED = 0;
constexpr int EXIT_UNWRITABLE = 1;
constexpr int EXIT_USAGE = 2;

const char* const USAGE = "Usage: plumrae [--help | --version]\n";

struct Option {
    const char* name;
    CommandAction action;
};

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

void write_help(std::FILE* out) {
    const std::string data = game_data_dir();
    // extradata.zip lies beside "data", in the same directory.
    const std::string archive =
        data.empty() ? "" : data.substr(0, data.size() - std::strlen("data")) + "extradata.zip";
    std::fputs(USAGE, out);
    std::fputs("Walk a small board and gather the scattered words of haiku.\n"
               "With no option the game starts, full-screen on the first monitor.\n"
               "\n"
               "  -h, --help     show this help and exit\n"
               "      --version  show the version and exit\n"
               "\n"
               "The game reads haiku.txt (the poems), tiles.png (the sprite sheet) and\n"
               "jap.otf (the font), each from the first of these places that holds it:\n",
               out);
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
void write_usage_error(const std::string& argument, std::FILE* err) {
    if (!argument.empty() && argument[0] == '-' && argument != "-") {
        std::fprintf(err, "plumrae: unknown option '%s'\n", argument.c_str());
    } else {
        std::fprintf(err, "plumrae: unexpected argument '%s': the game opens no file",
                     argument.c_str());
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
    CommandLine command;
    if (argc < 2)
        return command;
    // The first argument decides, as in most programs that act on --help at once.
    command.action = CommandAction::UsageError;
    for (const Option& option : OPTIONS)
        if (std::strcmp(argv[1], option.name) == 0)
            command.action = option.action;
    if (command.action == CommandAction::UsageError)
        command.bad_argument = argv[1];
    return command;
}

int answer_command_line(const CommandLine& command, std::FILE* out, std::FILE* err) {
    switch (command.action) {
    case CommandAction::Play:
        return EXIT_ANSWERED;
    case CommandAction::UsageError:
        write_usage_error(command.bad_argument, err);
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
        std::fprintf(err, "plumrae: cannot write the answer: %s\n", std::strerror(errno));
        return EXIT_UNWRITABLE;
    }
    return EXIT_ANSWERED;
}

std::string game_data_dir() {
    char executable[PATH_MAX];
    if (!realpath("/proc/self/exe", executable))
        return "";
    ALLEGRO_PATH* path = al_create_path(executable);
    if (!path)
        return "";
    al_set_path_filename(path, nullptr);
    trim_build_config_dir(path);
    al_append_path_component(path, "data");
    // A directory path's text ends in a separator; the place is named without one.
    std::string dir = al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP);
    al_destroy_path(path);
    if (dir.size() > 1 && dir.back() == ALLEGRO_NATIVE_PATH_SEP)
        dir.pop_back();
    return dir;
}
