// The search path through which the game's three files are found: the
// player's own folder, the "data" directory, then "extradata.zip"
// (files/archive.h), each appended to PhysicsFS's search path in that order,
// so the first that holds a file wins.
//
// The mounts return why a place was not mounted, in words that follow its
// path; start-up decides what the player is told. asset_path names the copy of
// a file that the game reads.
#pragma once

#include <string>

// Mounts the player's folder when it can be used. "" when it was mounted or
// there is none (most players have none); otherwise why it was passed over.
std::string mount_player_dir(const std::string& dir);

// Mounts the game's "data" directory. "" when mounted; otherwise why not
// ("it is a file, not a directory", or PhysicsFS's reason).
std::string mount_data_dir(const std::string& dir);

// Where the copy of an asset that the game reads lies: the folder or archive
// of the search path that holds it, then its name, so a message names the very
// file at fault; an entry of "extradata.zip" is named so even when the archive
// is not used. Returns the bare name when nothing holds it or PhysicsFS is not
// started.
std::string asset_path(const char* name);
