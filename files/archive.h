// "extradata.zip", the optional archive searched after the player's folder
// and "data": opened once at start-up, its directory read (app/zip_index)
// before PhysicsFS sees a byte of it, and mounted, through that same open
// file, only when that is safe.
//
// PhysicsFS 3.0 follows a symbolic-link entry of a zip whenever its name is
// looked up, stat and open alike, recursively and without bound, and
// PHYSFS_permitSymbolicLinks, which the player's folder needs, is one switch
// for every mount. So an archive in which one of the game's three names is a
// link is never mounted, and no PhysicsFS call can reach that entry; links
// under other names are harmless, as the game looks up no other name. An
// archive of more than ZIP_MAX_ENTRIES entries is not mounted either: PhysicsFS
// would spend seconds reading its directory. Each refusal is one line on
// standard error at start-up and is told again, with the file, at Play. An
// archive that is not a zip at all is passed over in silence.
//
// mount_extra_archive fills extra_archive, which lives until the process ends;
// an archive that is mounted is owned by PhysicsFS from then on.
#pragma once

#include "readers/zip_index.h"

#include <string>

struct ExtraArchive {
    std::string path;    // "" when there is none, or it is no plain file
    bool mounted;        // on the search path
    std::string refusal; // why it is not used, for a message; "" when mounted or no zip
    ZipIndex index;      // its entries under the game's three names
};

extern ExtraArchive extra_archive;

// Reads the archive at path and mounts it at the end of the search path when
// it may be used. Returns the refusal ("" when mounted or passed over).
std::string mount_extra_archive(const std::string& path);

// What stops the game reading this entry of the archive, in words that follow
// its name ("a symbolic link inside the archive, ..."), or "" when nothing does.
std::string archive_entry_fault(const ZipEntry& entry);
