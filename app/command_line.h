// The command line, read before the library starts, so that --help, --version
// and a mistyped option are answered at once: no window opens and no display
// is needed. The game takes no file or other argument of its own; with none it
// starts as always.
//
// parse_command_line looks at the first argument, which decides: --help (or
// -h), --version, or anything else, which is a usage error; later arguments
// are not read.
// answer_command_line writes the answer to anything but Play and returns the
// exit status: 0 for the help and the version, 2 for a usage error (the usage
// then goes to err), 1 when out cannot be written. Neither allocates anything
// the caller must release.
#pragma once

#include <cstdio>
#include <string>

enum class CommandAction { Play, Help, Version, UsageError };

struct CommandLine {
    CommandAction action = CommandAction::Play;
    std::string bad_argument; // the argument at fault, for UsageError
};

CommandLine parse_command_line(int argc, const char* const* argv);
int answer_command_line(const CommandLine& command, std::FILE* out, std::FILE* err);

// The "data" directory start_up would mount for this executable, found the same
// way (from its real path, one build-configuration directory dropped) but
// without starting the library. Returns "" when the executable's path is unknown.
std::string game_data_dir();
