#include "app/start_up.h"
#include "files/places.h"
#include "files/search_path.h"
#include "platform/audio.h"
#include "platform/events.h"
#include "search_path.h"

#include <gtest/gtest.h>
#include <physfs.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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
    // The places the game mounts, names in its help and the checker reads from
    // lie in the directory that is left, and the path handed in stays whole.
    const GamePlaces places = game_places(path);
    const std::string left = c.result;
    EXPECT_EQ(places.data_dir, left == "/" ? "" : left + "data");
    EXPECT_EQ(places.archive, left == "/" ? "" : left + "extradata.zip");
    EXPECT_STREQ(al_path_cstr(path, '/'), c.directory);
    EXPECT_EQ(trim_build_config_dir(path), c.trimmed);
    EXPECT_EQ(std::string(al_path_cstr(path, '/')), c.result);
    al_destroy_path(path);
}

INSTANTIATE_TEST_SUITE_P(Directories, TrimTable, ::testing::ValuesIn(TRIM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlayerDirCase {
    const char* name;
    const char* xdg_data_home; // null: unset
    const char* home;          // null: unset
    const char* result;
};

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
    EXPECT_EQ(player_data_dir(c.xdg_data_home, c.home), c.result);
}

INSTANTIATE_TEST_SUITE_P(Environments, PlayerDirTable, ::testing::ValuesIn(PLAYER_DIR_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The player's folder, checked before it is mounted: nothing there is no
// fault; anything there that the game cannot read its files from is named
// with the reason. Each case makes its folder under a scratch directory.
struct FolderCase {
    const char* name;
    std::string (*make)(const std::string& scratch); // returns the folder's path
    PlayerDirState state;
    const char* reason; // the start of the reason
    bool needs_ordinary_user;
};

void link_at(const char* target, const std::string& at) {
    ASSERT_EQ(symlink(target, at.c_str()), 0) << at;
}

std::string make_nothing(const std::string& scratch) {
    return scratch + "/plumrae";
}
std::string make_folder(const std::string& scratch) {
    mkdir((scratch + "/plumrae").c_str(), 0755);
    return scratch + "/plumrae";
}
std::string make_link_to_folder(const std::string& scratch) {
    mkdir((scratch + "/real").c_str(), 0755);
    link_at("real", scratch + "/plumrae");
    return scratch + "/plumrae";
}
std::string make_file(const std::string& scratch) {
    std::ofstream(scratch + "/plumrae") << "not a folder";
    return scratch + "/plumrae";
}
std::string make_dangling_link(const std::string& scratch) {
    link_at("gone", scratch + "/plumrae");
    return scratch + "/plumrae";
}
std::string make_file_as_parent(const std::string& scratch) {
    std::ofstream(scratch + "/share") << "a file where a folder should be";
    return scratch + "/share/plumrae";
}
std::string make_mode_000(const std::string& scratch) {
    mkdir((scratch + "/plumrae").c_str(), 0000);
    return scratch + "/plumrae";
}
// A folder whose path is 4,088 characters long: it exists, but a file name
// after it passes the system's limit of 4,096 bytes.
std::string make_path_4088(const std::string& scratch) {
    std::string path = scratch;
    while (path.size() + 201 + 8 < 4088) {
        path += "/" + std::string(200, 'd');
        mkdir(path.c_str(), 0755);
    }
    path += "/" + std::string(4088 - 8 - path.size() - 1, 'e');
    mkdir(path.c_str(), 0755);
    path += "/plumrae";
    mkdir(path.c_str(), 0755);
    return path;
}
std::string make_path_5000(const std::string& scratch) {
    return scratch + "/" + std::string(5000 - scratch.size() - 1, 'x');
}

const FolderCase FOLDER_CASES[] = {
    // name             make                  state                    reason   ordinary user
    {"missing", make_nothing, PlayerDirState::Missing, "", false},
    {"folder", make_folder, PlayerDirState::Usable, "", false},
    {"link_to_folder", make_link_to_folder, PlayerDirState::Usable, "", false},
    {"a_file", make_file, PlayerDirState::Unusable, "not a folder", false},
    {"dangling_link", make_dangling_link, PlayerDirState::Unusable,
     "a symbolic link to a folder that does not exist", false},
    {"file_as_parent", make_file_as_parent, PlayerDirState::Unusable,
     "a part of its path is not a folder", false},
    {"path_4088", make_path_4088, PlayerDirState::Unusable,
     "its path is 4088 characters long, too long for the files in it", false},
    {"path_5000", make_path_5000, PlayerDirState::Unusable,
     "its path is 5000 characters long, more than the system takes", false},
    {"mode_000", make_mode_000, PlayerDirState::Unusable, "permission denied", true},
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerFolderTable : public ::testing::TestWithParam<FolderCase> {
  protected:
    void SetUp() override {
        char name[] = "/tmp/plumrae_player_dir_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        scratch = name;
    }
    void TearDown() override {
        chmod((scratch + "/plumrae").c_str(), 0755);
        std::filesystem::remove_all(scratch);
    }
    std::string scratch;
};

bool check_gives(const FolderCase& c, const std::string& dir) {
    const PlayerDirCheck check = check_player_dir(dir);
    EXPECT_EQ(check.state, c.state);
    EXPECT_EQ(check.reason.compare(0, std::strlen(c.reason), c.reason), 0) << check.reason;
    if (c.state != PlayerDirState::Unusable) {
        EXPECT_EQ(check.reason, "");
    }
    return !::testing::Test::HasFailure();
}

TEST_P(PlayerFolderTable, SaysWhyAFolderCannotBeUsed) {
    const FolderCase& c = GetParam();
    const std::string dir = c.make(scratch);
    if (!c.needs_ordinary_user || geteuid() != 0) {
        check_gives(c, dir);
        return;
    }
    // Root reads a folder whatever its mode: the check runs in a child process
    // that has become user 65534, as a player's game would run.
    ASSERT_EQ(chmod(scratch.c_str(), 0755), 0);
    EXPECT_EXIT(
        {
            const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
            std::_Exit(dropped && check_gives(c, dir) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Folders, PlayerFolderTable, ::testing::ValuesIn(FOLDER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Sound goes only through a driver that writes no file: PulseAudio when its
// server is plainly there, OSS when its device is, else none (Allegro would
// otherwise try PulseAudio and OpenAL, whose clients make a runtime folder in
// HOME and /tmp when XDG_RUNTIME_DIR is unset).
struct AudioCase {
    const char* name;
    const char* pulse_server; // PULSE_SERVER, null: unset
    bool pulse_socket;        // XDG_RUNTIME_DIR/pulse/native is a socket
    bool oss_device;          // /dev/dsp may be opened
    const char* driver;       // null: sound is not started
};

const AudioCase AUDIO_CASES[] = {
    // name                  PULSE_SERVER      socket  /dev/dsp  driver
    {"server_socket", nullptr, true, false, "pulseaudio"},
    {"server_named", "tcp:host:4713", false, false, "pulseaudio"},
    {"server_and_oss", nullptr, true, true, "pulseaudio"},
    {"no_server_oss", nullptr, false, true, "oss"},
    {"empty_server_name", "", false, true, "oss"},
    {"nothing_there", nullptr, false, false, nullptr},
};

void PrintTo(const AudioCase& c, std::ostream* os) {
    *os << c.name;
}

class AudioTable : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AudioTable, DriverThatWritesNoFile) {
    const AudioCase& c = GetParam();
    const char* driver = quiet_audio_driver(c.pulse_server, c.pulse_socket, c.oss_device);
    EXPECT_STREQ(driver, c.driver);
}

INSTANTIATE_TEST_SUITE_P(Environments, AudioTable, ::testing::ValuesIn(AUDIO_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Audio, PulseSocketLiesInAnAbsoluteRuntimeDirectory) {
    EXPECT_EQ(pulse_socket_path("/run/user/1000"), "/run/user/1000/pulse/native");
    EXPECT_EQ(pulse_socket_path("/run/user/1000/"), "/run/user/1000/pulse/native");
    EXPECT_EQ(pulse_socket_path(nullptr), "");
    EXPECT_EQ(pulse_socket_path(""), "");
    EXPECT_EQ(pulse_socket_path("run/user/1000"), "");
}

// asset_path over a search path of two scratch folders mounted in order, as
// the player's folder and "data" are. Whatever search path another test set up
// is put back afterwards.
class AssetPath : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PHYSFS_isInit()) {
            ASSERT_NE(PHYSFS_init(nullptr), 0);
        }
        saved = set_search_path_aside();
        for (std::string* dir : {&first, &second}) {
            char name[] = "/tmp/plumrae_asset_path_XXXXXX";
            ASSERT_NE(mkdtemp(name), nullptr);
            *dir = name;
            ASSERT_NE(PHYSFS_mount(dir->c_str(), nullptr, 1), 0);
        }
    }

    void TearDown() override {
        for (std::string* dir : {&first, &second}) {
            PHYSFS_unmount(dir->c_str());
            for (const char* file : {"haiku.txt", "tiles.png"})
                std::remove((*dir + "/" + file).c_str());
            rmdir(dir->c_str());
        }
        restore_search_path(saved);
    }

    static void put(const std::string& dir, const char* file) {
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
    EXPECT_EQ(asset_path("haiku.txt"), first + "/haiku.txt");
    EXPECT_EQ(asset_path("tiles.png"), second + "/tiles.png");
    EXPECT_EQ(asset_path("jap.otf"), "jap.otf") << "a missing file keeps its bare name";
}

// A start-up that made the ticks and the queue but no display:
// shut_down releases what exists and forgets it, so a second call finds
// nothing to release again. (Under the sanitizers what is left unreleased is
// a leak; the order of the steps is checked on the real program by
// window/test_menu.sh, case shutdown.)
TEST(StartUp, ShutDownAfterAPartStartReleasesWhatExists) {
    ASSERT_TRUE(al_init());
    event_queue = al_create_event_queue();
    ASSERT_NE(event_queue, nullptr);
    frame_ticks = create_tick_source(event_queue);
    ASSERT_NE(frame_ticks, nullptr);
    // Running, with ticks queued: the shutdown takes them back as it goes.
    start_ticks(*frame_ticks);
    al_rest(0.05);
    shut_down();
    EXPECT_EQ(frame_ticks, nullptr);
    EXPECT_EQ(event_queue, nullptr);
    EXPECT_EQ(app_display, nullptr);
    shut_down();
}

// A game started with standard descriptors closed (./plumrae 2>&-, a
// launcher that closes stdin): each closed one is on /dev/null after
// prepare_process, those left open are untouched, and SIGPIPE is ignored.
// Each case runs in a child process, whose descriptors it may close.
struct StreamCase {
    const char* name;
    bool closed[3]; // stdin, stdout, stderr at launch
};

const StreamCase STREAM_CASES[] = {
    // name            stdin  stdout stderr
    {"stderr_closed", {false, false, true}}, {"stdin_closed", {true, false, false}},
    {"all_closed", {true, true, true}},      {"stdout_and_stderr", {false, true, true}},
    {"none_closed", {false, false, false}},
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

bool is_dev_null(int fd) {
    struct stat st;
    struct stat null_st;
    return fstat(fd, &st) == 0 && stat("/dev/null", &null_st) == 0 && S_ISCHR(st.st_mode) &&
           st.st_rdev == null_st.st_rdev;
}

// The child's verdict as its status: 0 when all is as it should be, else the
// number of the first thing found wrong.
int prepared_process_status(const StreamCase& c) {
    // A descriptor left open is kept, whatever it is: here a pipe end.
    int kept[2];
    if (pipe(kept) != 0)
        return 10;
    for (int fd = 0; fd < 3; ++fd) {
        if (c.closed[fd])
            close(fd);
        else if (dup2(kept[0], fd) != fd)
            return 11;
    }
    prepare_process();
    for (int fd = 0; fd < 3; ++fd) {
        if (c.closed[fd] && !is_dev_null(fd))
            return 1 + fd;
        if (!c.closed[fd] && is_dev_null(fd))
            return 4 + fd;
    }
    struct sigaction action;
    if (sigaction(SIGPIPE, nullptr, &action) != 0 || action.sa_handler != SIG_IGN)
        return 7;
    return 0;
}

class StandardStreamsDeathTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StandardStreamsDeathTest, ClosedOnesAreOpenedOnDevNull) {
    const StreamCase& c = GetParam();
    EXPECT_EXIT(std::_Exit(prepared_process_status(c)), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Launches, StandardStreamsDeathTest, ::testing::ValuesIn(STREAM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
