#include "files/places.h"

#include "files/asset.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Directory names that IDE and multi-configuration builds put the executable
// in; the data directory sits beside them, not inside.
const char* const BUILD_CONFIG_DIRS[] = {"Debug", "RelWithDebInfo", "Release", "Profile"};

const char* const DATA_DIR = "data";
const char* const EXTRA_ARCHIVE = "extradata.zip";
// Beneath the base directory of the XDG rules, so every program's folder has its own name.
const char* const PLAYER_DIR = "plumrae";
const char* const XDG_FALLBACK = ".local/share"; // under HOME when XDG_DATA_HOME does not count
// What the game looks for in the player's folder.
const char* const PLAYER_FILES[] = {POEM_FILE, ATLAS_FILE, FONT_FILE};

bool ends_in_build_config_dir(const ALLEGRO_PATH* path) {
    if (al_get_path_num_components(path) == 0)
        return false;
    const char* last = al_get_path_component(path, -1);
    for (const char* name : BUILD_CONFIG_DIRS)
        if (std::strcmp(last, name) == 0)
            return true;
    return false;
}

// The root: an absolute path's text starts with an empty component, so the
// root has that one or none.
bool names_no_directory(const ALLEGRO_PATH* path) {
    const int n = al_get_path_num_components(path);
    return n == 0 || (n == 1 && al_get_path_component(path, 0)[0] == '\0');
}

// The XDG rules: a relative path in the environment is ignored, as it would
// mean a different folder in every working directory.
bool is_absolute(const char* path) {
    return path && path[0] == '/';
}

std::string joined(std::string base, const char* rest) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/" + rest;
}

// What an error from looking the folder up means to the player.
std::string folder_error_text(int err, const std::string& dir) {
    if (err == ENAMETOOLONG)
        return "its path is " + std::to_string(dir.size()) +
               " characters long, more than the system takes";
    if (err == ENOTDIR)
        return "a part of its path is not a folder";
    if (err == ELOOP)
        return "too many symbolic links in its path";
    return file_error_text(err);
}

} // namespace

bool trim_build_config_dir(ALLEGRO_PATH* path) {
    if (!ends_in_build_config_dir(path))
        return false;
    al_remove_path_component(path, -1);
    return true;
}

GamePlaces game_places(const ALLEGRO_PATH* executable_dir) {
    if (names_no_directory(executable_dir))
        return {};
    // Worked on the path's text, which ends in a separator: the path itself is
    // only read, and no other is made.
    std::string dir = al_path_cstr(executable_dir, ALLEGRO_NATIVE_PATH_SEP);
    if (ends_in_build_config_dir(executable_dir))
        dir.erase(dir.size() - std::strlen(al_get_path_component(executable_dir, -1)) - 1);
    return {dir + DATA_DIR, dir + EXTRA_ARCHIVE};
}

GamePlaces game_places_of_this_program() {
    char executable[PATH_MAX];
    if (!realpath("/proc/self/exe", executable))
        return {};
    ALLEGRO_PATH* path = al_create_path(executable);
    if (!path)
        return {};
    al_set_path_filename(path, nullptr);
    GamePlaces places = game_places(path);
    al_destroy_path(path);
    return places;
}

std::string player_data_dir(const char* xdg_data_home, const char* home) {
    if (is_absolute(xdg_data_home))
        return joined(xdg_data_home, PLAYER_DIR);
    if (is_absolute(home))
        return joined(joined(home, XDG_FALLBACK), PLAYER_DIR);
    return "";
}

std::string player_data_dir() {
    return player_data_dir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

PlayerDirCheck check_player_dir(const std::string& dir) {
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {PlayerDirState::Missing, ""};
        return {PlayerDirState::Unusable, folder_error_text(errno, dir)};
    }
    if (stat(dir.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {PlayerDirState::Unusable, "a symbolic link to a folder that does not exist"};
        return {PlayerDirState::Unusable, folder_error_text(errno, dir)};
    }
    if (!S_ISDIR(st.st_mode))
        return {PlayerDirState::Unusable, "not a folder"};
    if (access(dir.c_str(), X_OK) != 0)
        return {PlayerDirState::Unusable, folder_error_text(errno, dir)};
    // The folder itself may be fine and its files still out of reach: a path
    // a few characters short of the system's limit has no room for their names.
    for (const char* name : PLAYER_FILES) {
        const std::string file = joined(dir, name);
        if (lstat(file.c_str(), &st) == 0 || errno == ENOENT)
            continue;
        if (errno == ENAMETOOLONG)
            return {PlayerDirState::Unusable,
                    "its path is " + std::to_string(dir.size()) +
                        " characters long, too long for the files in it to be opened"};
        return {PlayerDirState::Unusable, folder_error_text(errno, dir)};
    }
    return {PlayerDirState::Usable, ""};
}

std::string not_a_directory(std::string path) {
    // "data/" names a directory: a file there would fail stat as "not a directory".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::string();
    return std::string("it is ") + file_kind_name(st.st_mode) + ", not a directory";
}

std::string shown_path(const std::string& path) {
    constexpr size_t SHOWN_END = 60;
    if (path.size() <= 3 * SHOWN_END)
        return path;
    return path.substr(0, SHOWN_END) + "..." + path.substr(path.size() - SHOWN_END);
}
