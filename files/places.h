// Where the game's files are: its own places beside the executable and the
// player's own folder.
//
// Everything here is worked out from paths and the environment; nothing is
// created, opened or mounted (files/search_path does that). Every function
// returns by value and keeps nothing.
#pragma once

#include <allegro5/allegro.h>

#include <string>

// Drops one trailing build-configuration directory ("Debug", "RelWithDebInfo",
// "Release" or "Profile", exact case) from a directory path. Returns true if
// one was removed.
bool trim_build_config_dir(ALLEGRO_PATH* path);

// The game's own places, worked out from the directory that holds its
// executable: the "data" directory and the "extradata.zip" beside it, once a
// trailing build-configuration directory is dropped (trim_build_config_dir).
// Start-up mounts them, --help names them and the collection checker looks for
// the font there. Paths in the system's notation, the directory's without a
// trailing separator; both "" when executable_dir has no component (an
// executable in the root keeps no "data" beside it).
struct GamePlaces {
    std::string data_dir;
    std::string archive;
};
GamePlaces game_places(const ALLEGRO_PATH* executable_dir);

// The same for this very program, found from its real path (/proc/self/exe)
// without starting the library. Both "" when that path is unknown.
GamePlaces game_places_of_this_program();

// The player's own folder, searched before "data", so a haiku.txt, tiles.png
// or jap.otf there replaces the shipped one: XDG_DATA_HOME/plumrae, or
// HOME/.local/share/plumrae when XDG_DATA_HOME is unset, empty or relative.
// Returns "" when there is no absolute place for it.
std::string player_data_dir(const char* xdg_data_home, const char* home);
// The same, from this process's environment.
std::string player_data_dir();

// Whether the player's folder can be used: Missing when nothing is there
// (no fault: most players have none), Unusable with a reason the player can
// read when something is there that the game cannot read its files from (no
// folder, no permission, a path too long for the names of the files in it).
enum class PlayerDirState { Usable, Missing, Unusable };
struct PlayerDirCheck {
    PlayerDirState state;
    std::string reason; // empty unless Unusable
};
PlayerDirCheck check_player_dir(const std::string& dir);

// What stands at the path instead of a directory ("it is a file, not a
// directory"), or "" if it is one or nothing is there.
std::string not_a_directory(std::string path);

// A path of thousands of characters would make a line of thousands: its
// middle is left out.
std::string shown_path(const std::string& path);
