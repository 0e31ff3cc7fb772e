#include "files/search_path.h"

#include "files/asset.h"
#include "files/places.h"

#include <physfs.h>

#include <cstring>

namespace {

// The one archive of the process, as PhysicsFS keeps its mounts.
ExtraArchive extra_archive = {"", nullptr, "", false, "", {}};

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

std::string mount_extra_archive(const std::string& path) {
    close_extra_archive(extra_archive);
    extra_archive = open_extra_archive(path, {POEM_FILE, ATLAS_FILE, FONT_FILE});
    return extra_archive.silent ? "" : extra_archive.refusal;
}

void unmount_extra_archive() {
    close_extra_archive(extra_archive);
}

const ExtraArchive& search_path_archive() {
    return extra_archive;
}

std::string asset_path(const char* name) {
    const char* dir = PHYSFS_isInit() ? PHYSFS_getRealDir(name) : nullptr;
    // A file no folder holds is the archive's when it lists it, whether the
    // archive is used or not.
    if (!dir && archive_lists(extra_archive, name))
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
