// The command line, read before the library starts, so that --help, --version
// and a mistyped option are answered at once: no window opens and no display
// is needed. The game takes no file of its own; with no argument it starts
// full screen, with --window in a window.
//
// parse_command_line looks at the first argument, which decides: --help (or
// -h), --version, --window or --window=WIDTHxHEIGHT (play in a window of that
// size, each side within the bounds below), or anything else, which is a usage
// error. After --help or --version later arguments are not read; after
// --window any further argument is a usage error.
// answer_command_line writes the answer to anything but Play and returns the
// exit status: 0 for the help and the version, 2 for a usage error (the usage
// then goes to err), 1 when out cannot be written. Neither allocates anything
// the caller must release.
#pragma once

#include "platform/display.h"

#include <cstdio>
#include <string>

enum class CommandAction { Play, Help, Version, UsageError };

// Why an argument is a usage error.
enum class UsageProblem { Unknown, WindowSize, AfterWindow };

// The bounds of a size --window names are the display's MIN_WINDOW_WIDTH x
// MIN_WINDOW_HEIGHT to MAX_WINDOW_SIDE x MAX_WINDOW_SIDE; without a size the
// window is DEFAULT_WINDOW_WIDTH x DEFAULT_WINDOW_HEIGHT.

struct CommandLine {
    CommandAction action = CommandAction::Play;
    std::string bad_argument; // the argument at fault, for UsageError
    UsageProblem problem = UsageProblem::Unknown;
    // Play in a window of this size rather than full screen.
    bool windowed = false;
    int window_width = 0;
    int window_height = 0;
};

CommandLine parse_command_line(int argc, const char* const* argv);
int answer_command_line(const CommandLine& command, std::FILE* out, std::FILE* err);
