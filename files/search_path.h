// The search path through which the game's three files are found: the
// player's own folder and the "data" directory, appended to PhysicsFS's search
// path in that order, then "extradata.zip" (files/archive.h), which PhysicsFS
// is never given: a file no folder holds is looked for in it. The first place
// that holds a file wins.
//
// The mounts return why a place was not mounted, in words that follow its
// path; start-up decides what the player is told. The archive opened here is
// the process's one, kept until unmount_extra_archive; search_path_archive
// hands it to the look-ups of files/asset.h. asset_path names the copy of a
// file that the game reads.
#pragma once

#include "files/archive.h"

#include <string>

// Mounts the player's folder when it can be used. "" when it was mounted or
// there is none (most players have none); otherwise why it was passed over.
std::string mount_player_dir(const std::string& dir);

// Mounts the game's "data" directory. "" when mounted; otherwise why not
// ("it is a file, not a directory", or PhysicsFS's reason).
std::string mount_data_dir(const std::string& dir);

// Opens the archive at path for the rest of the process, for the game's three
// names, in place of any opened before. "" when it is used, when there is
// none, or when it is no zip at all (which is not said at start-up); otherwise
// why it is not used.
std::string mount_extra_archive(const std::string& path);
// Releases it; safe when none was opened.
void unmount_extra_archive();
const ExtraArchive& search_path_archive();

// Where the copy of an asset that the game reads lies: the folder or archive
// of the search path that holds it, then its name, so a message names the very
// file at fault; an entry of "extradata.zip" is named so even when the archive
// is not used. Returns the bare name when nothing holds it or PhysicsFS is not
// started.
std::string asset_path(const char* name);
