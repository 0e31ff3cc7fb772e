#include "app/shell.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct TrimCase {
    const char* name;
    const char* directory;
    bool trimmed;
    const char* result;
};

const TrimCase TRIM_CASES[] = {
    // name                 directory                    trimmed  result
    {"release", "/games/plumrae/Release/", true, "/games/plumrae/"},
    {"debug", "/games/plumrae/Debug/", true, "/games/plumrae/"},
    {"rel_with_deb_info", "/games/plumrae/RelWithDebInfo/", true, "/games/plumrae/"},
    {"profile", "/games/plumrae/Profile/", true, "/games/plumrae/"},
    {"lower_case_release", "/games/plumrae/release/", false, "/games/plumrae/release/"},
    {"min_size_rel", "/games/plumrae/MinSizeRel/", false, "/games/plumrae/MinSizeRel/"},
    {"plain_build_dir", "/games/plumrae/build/", false, "/games/plumrae/build/"},
    {"debug_inside_release", "/games/Release/Debug/", true, "/games/Release/"},
    {"release_higher_up", "/games/Release/bin/", false, "/games/Release/bin/"},
    {"no_component", "/", false, "/"},
};

void PrintTo(const TrimCase& c, std::ostream* os) {
    *os << c.name;
}

class TrimTable : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTable, RemovesOneTrailingBuildConfigurationDirectory) {
    const TrimCase& c = GetParam();
    ALLEGRO_PATH* path = al_create_path_for_directory(c.directory);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(trim_build_config_dir(path), c.trimmed);
    EXPECT_EQ(std::string(al_path_cstr(path, '/')), c.result);
    al_destroy_path(path);
}

INSTANTIATE_TEST_SUITE_P(Directories, TrimTable, ::testing::ValuesIn(TRIM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shell, ShutDownWithNothingCreatedIsSafe) {
    shut_down();
    EXPECT_EQ(app_display, nullptr);
    EXPECT_EQ(event_queue, nullptr);
}

} // namespace
