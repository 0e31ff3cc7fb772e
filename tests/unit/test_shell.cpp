/*
 * Checks the start-up helpers through tables of cases: which trailing build directory
 * trim_build_config_dir strips, where player_data_dir puts the player's folder for each pair of
 * XDG_DATA_HOME and HOME, and what asset_path names over a two-folder PhysFS search path. A last
 * test runs shut_down on global handles that are set by hand, with no display.
 */
#include "app/shell.h"
#include "search_path.h"

#include <gtest/gtest.h>
#include <physfs.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// trimmed is the expected return value and result is the expected path afterwards, written with
// '/' separators.
struct TrimCase {
    const char* name;
    const char* directory;
    bool trimmed;
    const char* result;
};

// Only the last component is looked at, and the case must match: "/games/Release/Debug/" loses
// "Debug/" only, while "/games/Release/bin/" and "release/" are left as they are.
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

// Makes gtest print a failing parameter as its case name instead of the struct's raw bytes.
void PrintTo(const TrimCase& c, std::ostream* os) {
    *os << c.name;
}

class TrimTable : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTable, RemovesOneTrailingBuildConfigurationDirectory) {
    const TrimCase& c = GetParam();
    ALLEGRO_PATH* path = al_create_path_for_directory(c.directory);
    // The ASSERT returns early only when there is no path to free; the EXPECTs below keep going,
    // so the path is always destroyed.
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(trim_build_config_dir(path), c.trimmed);
    // Passing '/' as the delimiter makes the expected strings hold on every platform.
    EXPECT_EQ(std::string(al_path_cstr(path, '/')), c.result);
    al_destroy_path(path);
}

// The generator names each instance after its case, so the names must stay letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Directories, TrimTable, ::testing::ValuesIn(TRIM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlayerDirCase {
    const char* name;
    const char* xdg_data_home; // null: unset
    const char* home;          // null: unset
    const char* result;
};

// XDG_DATA_HOME counts only when it is absolute, otherwise HOME + "/.local/share" is used; with
// neither absolute the result is empty.
const PlayerDirCase PLAYER_DIR_CASES[] = {
    // name                 XDG_DATA_HOME      HOME            result
    {"xdg_set", "/data/me", "/home/me", "/data/me/plumrae"},
    {"xdg_trailing_slash", "/data/me/", "/home/me", "/data/me/plumrae"},
    {"xdg_root", "/", "/home/me", "/plumrae"},
    {"xdg_unset", nullptr, "/home/me", "/home/me/.local/share/plumrae"},
    {"xdg_empty", "", "/home/me", "/home/me/.local/share/plumrae"},
    {"xdg_relative", "data/me", "/home/me", "/home/me/.local/share/plumrae"},
    {"home_trailing_slash", nullptr, "/home/me/", "/home/me/.local/share/plumrae"},
    {"xdg_without_home", "/data/me", nullptr, "/data/me/plumrae"},
    {"neither", nullptr, nullptr, ""},
    {"home_empty", "", "", ""},
    {"home_relative", nullptr, "me", ""},
};

void PrintTo(const PlayerDirCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerDirTable : public ::testing::TestWithParam<PlayerDirCase> {};

TEST_P(PlayerDirTable, FollowsTheXdgRules) {
    const PlayerDirCase& c = GetParam();
    // The variables are passed in, so the test never touches the real environment.
    EXPECT_EQ(player_data_dir(c.xdg_data_home, c.home), c.result);
}

INSTANTIATE_TEST_SUITE_P(Environments, PlayerDirTable, ::testing::ValuesIn(PLAYER_DIR_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// asset_path over a search path of two scratch folders mounted in order, as
// the player's folder and "data" are. Whatever search path another test set up
// is put back afterwards.
class AssetPath : public ::testing::Test {
  protected:
    void SetUp() override {
        // PhysFS stays initialised for the rest of the process; later fixtures reuse it.
        if (!PHYSFS_isInit()) {
            ASSERT_NE(PHYSFS_init(nullptr), 0);
        }
        // Set aside before mounting so TearDown can restore it exactly.
        saved = set_search_path_aside();
        for (std::string* dir : {&first, &second}) {
            // mkdtemp rewrites the X's in place, so the template has to be a writable array.
            char name[] = "/tmp/plumrae_asset_path_XXXXXX";
            ASSERT_NE(mkdtemp(name), nullptr);
            *dir = name;
            // Appending (1) keeps mount order, so first is searched before second.
            ASSERT_NE(PHYSFS_mount(dir->c_str(), nullptr, 1), 0);
        }
    }

    void TearDown() override {
        for (std::string* dir : {&first, &second}) {
            // Unmounted before deletion, and the saved path is restored last, once both folders
            // are gone.
            PHYSFS_unmount(dir->c_str());
            for (const char* file : {"haiku.txt", "tiles.png"})
                std::remove((*dir + "/" + file).c_str());
            rmdir(dir->c_str());
        }
        restore_search_path(saved);
    }

    static void put(const std::string& dir, const char* file) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // asset_path looks.
        std::ofstream(dir + "/" + file) << "x";
    }

    SavedSearchPath saved;
    std::string first;
    std::string second;
};

TEST_F(AssetPath, NamesTheFolderThatHoldsTheCopyRead) {
    put(first, "haiku.txt");
    put(second, "haiku.txt");
    put(second, "tiles.png");
    // Both folders hold haiku.txt; the earlier mount wins.
    EXPECT_EQ(asset_path("haiku.txt"), first + "/haiku.txt");
    EXPECT_EQ(asset_path("tiles.png"), second + "/tiles.png");
    EXPECT_EQ(asset_path("jap.otf"), "jap.otf") << "a missing file keeps its bare name";
}

// A start-up that made the timer, the queue and the path but no display:
// shut_down releases what exists and forgets it, so a second call finds
// nothing to release again. (Under the sanitizers a path left unreleased is
// a leak; the order of the steps is checked on the real program by
// window/test_menu.sh, case shutdown.)
TEST(Shell, ShutDownAfterAPartStartReleasesWhatExists) {
    ASSERT_TRUE(al_init());
    frame_timer = al_create_timer(1.0 / 60.0);
    event_queue = al_create_event_queue();
    resources_path = al_create_path_for_directory("/games/plumrae/");
    ASSERT_NE(frame_timer, nullptr);
    ASSERT_NE(event_queue, nullptr);
    ASSERT_NE(resources_path, nullptr);
    // Registered as a real start-up would be, so shut_down finds the timer linked to the queue.
    al_register_event_source(event_queue, al_get_timer_event_source(frame_timer));
    // Each released global must be set back to null, or the second call below would release it
    // again.
    shut_down();
    EXPECT_EQ(frame_timer, nullptr);
    EXPECT_EQ(event_queue, nullptr);
    EXPECT_EQ(resources_path, nullptr);
    EXPECT_EQ(app_display, nullptr);
    shut_down();
}

} // namespace
