#include "files/search_path.h"

#include "files/archive.h"
#include "files/places.h"

#include <physfs.h>

#include <cstring>

namespace {

std::string last_physfs_error() {
    return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

} // namespace

// The folder is a convenience: one that is missing is passed over in silence,
// and one that cannot be used is passed over with the reason, so the game runs
// on its own data rather than blaming it.
std::string mount_player_dir(const std::string& dir) {
    if (dir.empty())
        return "";
    const PlayerDirCheck check = check_player_dir(dir);
    if (check.state != PlayerDirState::Usable)
        return check.reason;
    return PHYSFS_mount(dir.c_str(), nullptr, 1) ? "" : last_physfs_error();
}

std::string mount_data_dir(const std::string& dir) {
    // PhysicsFS calls a "data" that is a plain file "not found", and would
    // open anything that is not a directory as an archive (blocking on a named
    // pipe): what is really there is told instead.
    std::string reason = not_a_directory(dir);
    if (!reason.empty())
        return reason;
    return PHYSFS_mount(dir.c_str(), nullptr, 1) ? "" : last_physfs_error();
}

std::string asset_path(const char* name) {
    const char* dir = PHYSFS_isInit() ? PHYSFS_getRealDir(name) : nullptr;
    // PhysicsFS finds no entry of the archive it cannot read the local header
    // of, and none of an archive it was never given; the archive's directory
    // still says the file is there.
    if (!dir && !extra_archive.path.empty() && find_zip_entry(extra_archive.index, name))
        dir = extra_archive.path.c_str();
    if (!dir)
        return name;
    std::string path = dir;
    const char* separator = PHYSFS_getDirSeparator();
    if (path.size() < std::strlen(separator) ||
        path.compare(path.size() - std::strlen(separator), std::string::npos, separator) != 0)
        path += separator;
    return path + name;
}
