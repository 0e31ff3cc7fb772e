// The command line is answered before the library starts: what each argument
// does, the exit status, and which stream the answer goes to.
#include "app/command_line.h"
#include "files/places.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The help text must begin with this line, and every usage error must contain it somewhere.
const char* const USAGE_LINE = "Usage: plumrae [--window[=WIDTHxHEIGHT] | --help | --version]\n";

struct ArgumentCase {
    const char* name;
    std::vector<const char*> arguments; // after the program name
    CommandAction action;
    // An empty string when no argument is at fault.
    const char* bad_argument;
};

// Only the first argument decides. --help then --bogus is help, and --bogus then --version is an
// error naming --bogus. -h is help, but -v is unknown. An option given a value, a bare word, an
// empty string, and -- are all usage errors.
const ArgumentCase ARGUMENT_CASES[] = {
    // name                 arguments                  action                      bad argument
    {"none", {}, CommandAction::Play, ""},
    {"help", {"--help"}, CommandAction::Help, ""},
    {"short_help", {"-h"}, CommandAction::Help, ""},
    {"version", {"--version"}, CommandAction::Version, ""},
    {"unknown_option", {"--bogus"}, CommandAction::UsageError, "--bogus"},
    {"short_version_unknown", {"-v"}, CommandAction::UsageError, "-v"},
    {"option_with_value", {"--help=all"}, CommandAction::UsageError, "--help=all"},
    {"file_argument", {"my-haiku.txt"}, CommandAction::UsageError, "my-haiku.txt"},
    {"empty_argument", {""}, CommandAction::UsageError, ""},
    {"double_dash", {"--"}, CommandAction::UsageError, "--"},
    {"first_decides_help", {"--help", "--bogus"}, CommandAction::Help, ""},
    {"first_decides_error", {"--bogus", "--version"}, CommandAction::UsageError, "--bogus"},
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.name;
}

class ArgumentTable : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTable, FirstArgumentDecides) {
    const ArgumentCase& c = GetParam();
    // The program name comes first, so argc counts it, as it does in main.
    std::vector<const char*> argv = {"plumrae"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine command = parse_command_line(int(argv.size()), argv.data());
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.bad_argument, c.bad_argument);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ArgumentTable, ::testing::ValuesIn(ARGUMENT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --window plays in a window: 1024 x 768, or the size it names, each side
// from 320 x 240 to 16384 x 16384. Anything else in the size, and any argument
// after it, is a usage error.
struct WindowCase {
    const char* name;
    std::vector<const char*> arguments;
    int width, height; // 0 x 0: a usage error
    const char* bad_argument;
    UsageProblem problem;
};

const UsageProblem SIZE = UsageProblem::WindowSize;
const UsageProblem AFTER = UsageProblem::AfterWindow;
const UsageProblem UNKNOWN = UsageProblem::Unknown;

// Each side may have up to five digits, with leading zeros, so 01024 is accepted. Six digits are
// refused even when the value is in range, as in 001024. The separator may be x or X. A sign, a
// space, an exponent or a missing side is a size error. A size given as the next argument is
// AfterWindow, naming that argument. --windowed is an unknown option, not a window.
const WindowCase WINDOW_CASES[] = {
    // name                  arguments                    width  height  bad argument   problem
    {"default_size", {"--window"}, 1024, 768, "", UNKNOWN},
    {"named_size", {"--window=1280x720"}, 1280, 720, "", UNKNOWN},
    {"capital_x", {"--window=1280X720"}, 1280, 720, "", UNKNOWN},
    {"smallest", {"--window=320x240"}, 320, 240, "", UNKNOWN},
    {"largest", {"--window=16384x16384"}, 16384, 16384, "", UNKNOWN},
    {"leading_zero", {"--window=0800x0600"}, 800, 600, "", UNKNOWN},
    {"five_digits", {"--window=01024x00768"}, 1024, 768, "", UNKNOWN},
    {"too_narrow", {"--window=319x240"}, 0, 0, "--window=319x240", SIZE},
    {"too_low", {"--window=320x239"}, 0, 0, "--window=320x239", SIZE},
    {"too_wide", {"--window=16385x768"}, 0, 0, "--window=16385x768", SIZE},
    {"six_digits", {"--window=001024x768"}, 0, 0, "--window=001024x768", SIZE},
    {"too_many_digits", {"--window=0000001024x768"}, 0, 0, "--window=0000001024x768", SIZE},
    {"overflowing", {"--window=99999999999x768"}, 0, 0, "--window=99999999999x768", SIZE},
    {"zero", {"--window=0x0"}, 0, 0, "--window=0x0", SIZE},
    {"negative", {"--window=-1024x768"}, 0, 0, "--window=-1024x768", SIZE},
    {"plus_sign", {"--window=+1024x768"}, 0, 0, "--window=+1024x768", SIZE},
    {"empty_size", {"--window="}, 0, 0, "--window=", SIZE},
    {"one_side", {"--window=1024"}, 0, 0, "--window=1024", SIZE},
    {"no_width", {"--window=x768"}, 0, 0, "--window=x768", SIZE},
    {"no_height", {"--window=1024x"}, 0, 0, "--window=1024x", SIZE},
    {"three_sides", {"--window=1024x768x2"}, 0, 0, "--window=1024x768x2", SIZE},
    {"space", {"--window= 1024x768"}, 0, 0, "--window= 1024x768", SIZE},
    {"exponent", {"--window=1e3x768"}, 0, 0, "--window=1e3x768", SIZE},
    {"words", {"--window=big"}, 0, 0, "--window=big", SIZE},
    {"size_as_next_argument", {"--window", "1280x720"}, 0, 0, "1280x720", AFTER},
    {"help_after_window", {"--window", "--help"}, 0, 0, "--help", AFTER},
    {"window_twice", {"--window", "--window"}, 0, 0, "--window", AFTER},
    {"longer_name", {"--windowed"}, 0, 0, "--windowed", UNKNOWN},
    {"help_first", {"--help", "--window"}, 0, 0, "", UNKNOWN},
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowTable : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowTable, WindowSizeOrUsageError) {
    const WindowCase& c = GetParam();
    std::vector<const char*> argv = {"plumrae"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine command = parse_command_line(int(argv.size()), argv.data());
    // help_first carries a size of 0x0 but is not an error, because --help comes first and
    // decides.
    const bool help = std::string(c.arguments[0]) == "--help";
    // A nonzero width marks a row that should play in a window.
    if (c.width > 0) {
        EXPECT_EQ(command.action, CommandAction::Play);
        EXPECT_TRUE(command.windowed);
        EXPECT_EQ(command.window_width, c.width);
        EXPECT_EQ(command.window_height, c.height);
    } else if (help) {
        EXPECT_EQ(command.action, CommandAction::Help);
    } else {
        EXPECT_EQ(command.action, CommandAction::UsageError);
        // A refused window size must not leave the window flag set.
        EXPECT_FALSE(command.windowed);
        EXPECT_EQ(command.bad_argument, c.bad_argument);
        EXPECT_EQ(command.problem, c.problem);
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, WindowTable, ::testing::ValuesIn(WINDOW_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, NoArgumentPlaysFullScreen) {
    const char* argv[] = {"plumrae"};
    const CommandLine command = parse_command_line(1, argv);
    EXPECT_EQ(command.action, CommandAction::Play);
    // With no arguments the game plays full screen.
    EXPECT_FALSE(command.windowed);
}

// Both streams of one answer, read back from temporary files.
struct Answer {
    int status;
    std::string out;
    std::string err;
};

// Rewinds first, because the writer left the file at its end. The file is closed here, so each
// stream can be read back only once.
std::string read_back(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char chunk[512];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    std::fclose(file);
    return text;
}

// The CommandLine is filled in by hand, without parsing, so only what answer_command_line writes
// and returns is checked. Each stream is a separate temporary file.
Answer answer(CommandAction action, const char* bad_argument = "",
              UsageProblem problem = UsageProblem::Unknown) {
    CommandLine command;
    command.action = action;
    command.bad_argument = bad_argument;
    command.problem = problem;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Answer got;
    got.status = answer_command_line(command, out, err);
    got.out = read_back(out);
    got.err = read_back(err);
    return got;
}

TEST(CommandLine, HelpGoesToStandardOutputWithThePlacesRead) {
    const Answer got = answer(CommandAction::Help);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    // rfind from position 0 finds the line only at the very start, so this checks that the output
    // begins with it.
    EXPECT_EQ(got.out.rfind(USAGE_LINE, 0), 0u) << got.out;
    // The places read, the window option, every key, and that nothing is kept.
    for (const char* named : {"haiku.txt", "tiles.png", "jap.otf", "extradata.zip", "plumrae(6)",
                              "--window[=WIDTHxHEIGHT]", "320x240", "W A S D", "Enter, Space",
                              "F11, Alt+Enter", "Escape", "Nothing is saved"})
        EXPECT_NE(got.out.find(named), std::string::npos) << named << " in:\n" << got.out;
    // The help must name the data directory this build reads from.
    EXPECT_NE(got.out.find(game_places_of_this_program().data_dir), std::string::npos) << got.out;
}

TEST(CommandLine, VersionIsOneLine) {
    const Answer got = answer(CommandAction::Version);
    EXPECT_EQ(got.status, 0);
    // PLUMRAE_VERSION is a string macro, joined to the literals at compile time.
    EXPECT_EQ(got.out, "plumrae " PLUMRAE_VERSION "\n");
    EXPECT_EQ(got.err, "");
}

TEST(CommandLine, UsageErrorGoesToStandardErrorWithStatusTwo) {
    struct Case {
        const char* argument;
        UsageProblem problem;
        const char* first_line;
    };
    // An argument starting with -- is an unknown option; a word, or a lone -, is an unexpected
    // argument. Lines that end without a newline are compared as a prefix of the first line only.
    const Case CASES[] = {
        // argument          problem                      what the first line says
        {"--bogus", UsageProblem::Unknown, "plumrae: unknown option '--bogus'\n"},
        {"my-haiku.txt", UsageProblem::Unknown, "plumrae: unexpected argument 'my-haiku.txt'"},
        {"-", UsageProblem::Unknown, "plumrae: unexpected argument '-'"},
        {"--window=10x10", UsageProblem::WindowSize,
         "plumrae: bad window size in '--window=10x10': give WIDTHxHEIGHT, from 320x240 to "
         "16384x16384\n"},
        {"800x600", UsageProblem::AfterWindow,
         "plumrae: unexpected argument '800x600' after --window (a size goes with it: "
         "--window=WIDTHxHEIGHT)\n"},
    };
    for (const Case& c : CASES) {
        const Answer got = answer(CommandAction::UsageError, c.argument, c.problem);
        EXPECT_EQ(got.status, 2) << c.argument;
        EXPECT_EQ(got.out, "") << c.argument;
        EXPECT_EQ(got.err.rfind(c.first_line, 0), 0u) << got.err;
        EXPECT_NE(got.err.find(USAGE_LINE), std::string::npos) << got.err;
    }
}

TEST(CommandLine, AnswerThatCannotBeWrittenFails) {
    // Opening /dev/full succeeds, but every write to it fails, so the help cannot be written out.
    // The answer is then status 1, with "cannot write" on the error stream.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "no /dev/full here";
    CommandLine command;
    command.action = CommandAction::Help;
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(answer_command_line(command, full, err), 1);
    std::fclose(full);
    EXPECT_NE(read_back(err).find("cannot write"), std::string::npos);
}

} // namespace
