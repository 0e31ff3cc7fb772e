// The command line is answered before the library starts: what each argument
// does, the exit status, and which stream the answer goes to.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ArgumentCase {
    const char* name;
    std::vector<const char*> arguments; // after the program name
    CommandAction action;
    const char* bad_argument;
};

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
    std::vector<const char*> argv = {"plumrae"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine command = parse_command_line(int(argv.size()), argv.data());
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.bad_argument, c.bad_argument);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ArgumentTable, ::testing::ValuesIn(ARGUMENT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Both streams of one answer, read back from temporary files.
struct Answer {
    int status;
    std::string out;
    std::string err;
};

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

Answer answer(CommandAction action, const char* bad_argument = "") {
    CommandLine command;
    command.action = action;
    command.bad_argument = bad_argument;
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
    EXPECT_EQ(got.out.rfind("Usage: plumrae [--help | --version]\n", 0), 0u) << got.out;
    for (const char* named : {"haiku.txt", "tiles.png", "jap.otf", "extradata.zip", "plumrae(6)"})
        EXPECT_NE(got.out.find(named), std::string::npos) << named << " in:\n" << got.out;
    EXPECT_NE(got.out.find(game_data_dir()), std::string::npos) << got.out;
}

TEST(CommandLine, VersionIsOneLine) {
    const Answer got = answer(CommandAction::Version);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "plumrae " PLUMRAE_VERSION "\n");
    EXPECT_EQ(got.err, "");
}

TEST(CommandLine, UsageErrorGoesToStandardErrorWithStatusTwo) {
    // argument             what the first line says
    const char* const CASES[][2] = {
        {"--bogus", "plumrae: unknown option '--bogus'\n"},
        {"my-haiku.txt", "plumrae: unexpected argument 'my-haiku.txt'"},
        {"-", "plumrae: unexpected argument '-'"},
    };
    for (const auto& c : CASES) {
        const Answer got = answer(CommandAction::UsageError, c[0]);
        EXPECT_EQ(got.status, 2) << c[0];
        EXPECT_EQ(got.out, "") << c[0];
        EXPECT_EQ(got.err.rfind(c[1], 0), 0u) << got.err;
        EXPECT_NE(got.err.find("Usage: plumrae [--help | --version]\n"), std::string::npos)
            << got.err;
    }
}

TEST(CommandLine, AnswerThatCannotBeWrittenFails) {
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
