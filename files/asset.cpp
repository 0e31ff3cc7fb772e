#include "files/asset.h"

#include "files/memory_file.h"
#include "files/search_path.h"

#include <allegro5/allegro.h>
#include <physfs.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const char* const NOT_FOUND = "not found in the game's data";

// What stands at a path, by its mode (links followed).
struct KindName {
    mode_t kind;
    const char* name;
};

// clang-format off
const KindName KIND_NAMES[] = {
    // kind      name
    {S_IFREG,  "a file"},
    {S_IFDIR,  "a directory"},
    {S_IFIFO,  "a named pipe (FIFO)"},
    {S_IFCHR,  "a device"},
    {S_IFBLK,  "a device"},
    {S_IFSOCK, "a socket"},
};
// clang-format on

AssetFileCheck check_mode(mode_t mode) {
    return {AssetFileState::NotPlain, std::string(file_kind_name(mode)) + ", not a file"};
}

AssetFileCheck check_path(const std::string& path, const char* not_found) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        const int err = errno;
        struct stat link;
        if (err == ENOENT && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return {AssetFileState::Missing, "a symbolic link to a file that does not exist"};
        if (err == ENOENT || err == ENOTDIR)
            return {AssetFileState::Missing, not_found};
        return {AssetFileState::Unreadable, file_error_text(err)};
    }
    if (!S_ISREG(st.st_mode))
        return check_mode(st.st_mode);
    // Root may read a file of mode 000; an ordinary player may not, and is
    // told so rather than "not found".
    if (access(path.c_str(), R_OK) != 0)
        return {AssetFileState::Unreadable, file_error_text(errno)};
    return {AssetFileState::Plain, ""};
}

bool is_directory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The interface is per thread and has no getter of its own: switching to the
// standard one and back tells whether it was in use.
bool physfs_files_in_use() {
    if (!PHYSFS_isInit())
        return false;
    const ALLEGRO_FILE_INTERFACE* current = al_get_new_file_interface();
    al_set_standard_file_interface();
    const bool standard = al_get_new_file_interface() == current;
    al_set_new_file_interface(current);
    return !standard;
}

// Where a name was found: check is what stands there; an entry of the
// archive that may be read is in_archive, at index.
struct Found {
    AssetFileCheck check;
    bool in_archive;
    uint64_t index;
};

Found found(AssetFileCheck check) {
    return {std::move(check), false, 0};
}

// A file the archive would have supplied, had it been used: what stopped it
// is told with the file's own place in it when the archive lists the name.
AssetFileCheck in_unused_archive(const ExtraArchive& archive, const char* name) {
    if (archive.link == name)
        return {AssetFileState::Refused, "a symbolic link inside the archive, which the game "
                                         "does not follow, so the archive is not used"};
    if (archive_lists(archive, name))
        return {AssetFileState::Refused,
                "not read, because the archive is not used: " + archive.refusal};
    return {AssetFileState::Missing,
            std::string(NOT_FOUND) + "; " + archive.path + " is not used: " + archive.refusal};
}

// No folder of the search path holds the name: the archive may.
Found find_in_archive(const char* name) {
    const ExtraArchive& archive = search_path_archive();
    if (archive.path.empty() || (!archive.zip && archive.refusal.empty()))
        return found({AssetFileState::Missing, NOT_FOUND});
    if (!archive.zip)
        return found(in_unused_archive(archive, name));
    const ArchiveEntry entry = find_archive_entry(archive, name);
    switch (entry.state) {
    case ArchiveEntryState::Missing:
        return found({AssetFileState::Missing, NOT_FOUND});
    case ArchiveEntryState::Directory:
        return found({AssetFileState::NotPlain, "a directory, not a file"});
    case ArchiveEntryState::File:
        break;
    }
    if (!entry.fault.empty())
        return found({AssetFileState::Refused, entry.fault});
    return {{AssetFileState::Plain, ""}, true, entry.index};
}

Found find_in_search_path(const char* name) {
    PHYSFS_Stat st;
    if (!PHYSFS_stat(name, &st)) {
        const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
        if (code == PHYSFS_ERR_OK || code == PHYSFS_ERR_NOT_FOUND)
            return find_in_archive(name);
        if (code == PHYSFS_ERR_PERMISSION)
            return found({AssetFileState::Unreadable, "permission denied"});
        return found({AssetFileState::Unreadable, PHYSFS_getErrorByCode(code)});
    }
    // PhysicsFS states a link itself, not what it leads to, and calls a named
    // pipe or a device just "other": the system is asked about the real file.
    const char* dir = PHYSFS_getRealDir(name);
    if (dir && is_directory(dir))
        return found(check_path(std::string(dir) + "/" + name, NOT_FOUND));
    if (st.filetype == PHYSFS_FILETYPE_DIRECTORY)
        return found({AssetFileState::NotPlain, "a directory, not a file"});
    if (st.filetype == PHYSFS_FILETYPE_OTHER)
        return found({AssetFileState::NotPlain, "not a plain file"});
    return found({AssetFileState::Plain, ""});
}

Found find_asset(const char* name) {
    if (physfs_files_in_use())
        return find_in_search_path(name);
    return found(check_native_file(name));
}

} // namespace

AssetFileCheck check_asset_file(const char* name) {
    return find_asset(name).check;
}

bool asset_in_archive(const char* name) {
    return find_asset(name).in_archive;
}

const char* file_kind_name(unsigned mode) {
    for (const KindName& k : KIND_NAMES) {
        if ((mode & S_IFMT) == k.kind)
            return k.name;
    }
    return "something else";
}

AssetFileCheck check_native_file(const char* path) {
    return check_path(path, "not found");
}

std::string asset_file_message(const char* name, const AssetFileCheck& check) {
    if (check.state == AssetFileState::Unreadable)
        return std::string(name) + ": cannot be opened (" + check.reason + ")";
    return std::string(name) + ": " + check.reason;
}

namespace {

std::string open_failure_reason() {
    if (PHYSFS_isInit()) {
        const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
        if (code != PHYSFS_ERR_OK)
            return PHYSFS_getErrorByCode(code);
    }
    const int err = al_get_errno();
    return err > 0 ? file_error_text(err) : "not found";
}

bool is_plain(const AssetFileCheck& check, std::string& why) {
    if (check.state == AssetFileState::Plain)
        return true;
    why = check.state == AssetFileState::Unreadable ? "cannot be opened (" + check.reason + ")"
                                                    : check.reason;
    return false;
}

// The entry read whole, or to one byte past the cap, before any of it is
// handed on: libzip tells a broken stream or a bad CRC only at the end.
bool open_archive_entry(uint64_t index, size_t max_bytes, ALLEGRO_FILE*& file, int64_t& size,
                        std::string& why) {
    ArchiveRead read = read_archive_entry(search_path_archive(), index, max_bytes);
    size = read.size;
    if (!read.opened) {
        why = "cannot be opened inside the archive (" + read.error + ")";
        return false;
    }
    if (!read.error.empty()) {
        why = short_read_fault(read.bytes.size(), read.size);
        if (why.empty())
            why = "damaged inside the archive (" + read.error + ")";
        return false;
    }
    file = open_owned_memfile(std::move(read.bytes));
    if (!file)
        why = "cannot be opened (" + file_error_text(ENOMEM) + ")";
    return file != nullptr;
}

} // namespace

bool open_asset(const char* name, size_t max_bytes, ALLEGRO_FILE*& file, int64_t& size,
                std::string& why) {
    file = nullptr;
    size = -1;
    // Asked before the open, which would block on a named pipe.
    const Found place = find_asset(name);
    if (!is_plain(place.check, why))
        return false;
    if (place.in_archive)
        return open_archive_entry(place.index, max_bytes, file, size, why);
    // Clears a stale PhysicsFS error, so a reason found after a failed open is
    // this open's own.
    if (PHYSFS_isInit())
        PHYSFS_getLastErrorCode();
    file = al_fopen(name, "rb");
    if (!file) {
        why = "cannot be opened (" + open_failure_reason() + ")";
        return false;
    }
    size = al_fsize(file);
    return true;
}

std::string short_read_fault(uint64_t read, int64_t size) {
    if (size < 0 || uint64_t(size) <= read)
        return "";
    return "damaged: it ends after " + std::to_string(read) + " of its " + std::to_string(size) +
           " bytes";
}

bool read_asset(const char* name, size_t max_bytes, AssetBytes& out, std::string& why) {
    out = AssetBytes{{}, -1, false};
    ALLEGRO_FILE* file = nullptr;
    if (!open_asset(name, max_bytes, file, out.size, why))
        return false;
    // The size an archive declares for an entry may be anything: the bytes
    // themselves are counted, one past the cap telling a file over it.
    constexpr size_t PIECE = 1 << 20;
    size_t got = 0;
    for (;;) {
        const size_t piece = std::min(PIECE, max_bytes + 1 - got);
        out.bytes.resize(got + piece);
        const size_t n = al_fread(file, out.bytes.data() + got, piece);
        got += n;
        if (n < piece || got > max_bytes)
            break;
    }
    const bool failed = al_ferror(file);
    al_fclose(file);
    out.bytes.resize(got);
    if (got > max_bytes) {
        out.bytes = {};
        out.too_large = true;
        out.size = std::max(out.size, int64_t(got));
        return true;
    }
    why = failed ? "cannot be read" : short_read_fault(got, out.size);
    return why.empty();
}
