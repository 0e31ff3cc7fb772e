// The PhysFS search path set aside while a test mounts folders of its own, and
// put back afterwards, so tests that share the process see what they left.
#pragma once

#include <physfs.h>

#include <string>
#include <utility>
#include <vector>

using SavedSearchPath = std::vector<std::pair<std::string, std::string>>; // folder, mount point

// Unmounts every folder of the search path and returns them in order.
inline SavedSearchPath set_search_path_aside() {
    SavedSearchPath saved;
    char** paths = PHYSFS_getSearchPath();
    for (char** p = paths; *p; ++p)
        saved.emplace_back(*p, PHYSFS_getMountPoint(*p));
    PHYSFS_freeList(paths);
    for (const auto& s : saved)
        PHYSFS_unmount(s.first.c_str());
    return saved;
}

inline void restore_search_path(const SavedSearchPath& saved) {
    for (const auto& s : saved)
        PHYSFS_mount(s.first.c_str(), s.second.c_str(), 1);
}
