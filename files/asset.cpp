#include "files/asset.h"

#include "files/archive.h"

#include <allegro5/allegro.h>
#include <physfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

// A name that "extradata.zip" lists, though no mount serves it: the archive
// is not used, or PhysicsFS refused the entry at its first look (its local
// header). Null when the archive's directory does not list the name.
const ZipEntry* unserved_archive_entry(const char* name) {
    return extra_archive.path.empty() ? nullptr : find_zip_entry(extra_archive.index, name);
}

AssetFileCheck check_unserved_archive_entry(const ZipEntry& entry, PHYSFS_ErrorCode code) {
    const std::string fault = archive_entry_fault(entry);
    if (!extra_archive.mounted) {
        if (!fault.empty())
            return {AssetFileState::Refused, fault + ", so the archive is not used"};
        return {AssetFileState::Refused,
                "not read, because the archive is not used: " + extra_archive.refusal};
    }
    if (!fault.empty())
        return {AssetFileState::Refused, fault};
    return {AssetFileState::Refused,
            std::string("damaged inside the archive (") + PHYSFS_getErrorByCode(code) + ")"};
}

// Missing from every folder, and from the archive too: when the archive is
// not used, that may be why, and the player is told.
AssetFileCheck missing() {
    if (extra_archive.refusal.empty())
        return {AssetFileState::Missing, NOT_FOUND};
    return {AssetFileState::Missing, std::string(NOT_FOUND) + "; " + extra_archive.path +
                                         " is not used: " + extra_archive.refusal};
}

// An entry of the mounted archive, which PhysicsFS found: what stops the game
// reading it, if anything.
AssetFileCheck check_archive_entry(const char* name) {
    const ZipEntry* entry = find_zip_entry(extra_archive.index, name);
    if (!entry)
        return {AssetFileState::Refused,
                "not listed in the archive's directory as the game read it"};
    const std::string fault = archive_entry_fault(*entry);
    if (!fault.empty())
        return {AssetFileState::Refused, fault};
    return {AssetFileState::Plain, ""};
}

AssetFileCheck check_in_search_path(const char* name) {
    PHYSFS_Stat st;
    if (!PHYSFS_stat(name, &st)) {
        const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
        if (const ZipEntry* entry = unserved_archive_entry(name))
            return check_unserved_archive_entry(*entry, code);
        if (code == PHYSFS_ERR_OK || code == PHYSFS_ERR_NOT_FOUND)
            return missing();
        if (code == PHYSFS_ERR_PERMISSION)
            return {AssetFileState::Unreadable, "permission denied"};
        return {AssetFileState::Unreadable, PHYSFS_getErrorByCode(code)};
    }
    // PhysicsFS states a link itself, not what it leads to, and calls a named
    // pipe or a device just "other": the system is asked about the real file.
    const char* dir = PHYSFS_getRealDir(name);
    if (dir && is_directory(dir))
        return check_path(std::string(dir) + "/" + name, NOT_FOUND);
    // Inside the archive there are only files and directories: no link is
    // followed there (the archive is not mounted when one of the game's names
    // is one), and its other faults are told from its directory.
    if (st.filetype == PHYSFS_FILETYPE_DIRECTORY)
        return {AssetFileState::NotPlain, "a directory, not a file"};
    if (st.filetype == PHYSFS_FILETYPE_OTHER)
        return {AssetFileState::NotPlain, "not a plain file"};
    if (dir && extra_archive.mounted && extra_archive.path == dir)
        return check_archive_entry(name);
    return {AssetFileState::Plain, ""};
}

} // namespace

AssetFileCheck check_asset_file(const char* name) {
    if (physfs_files_in_use())
        return check_in_search_path(name);
    return check_native_file(name);
}

const char* file_kind_name(unsigned mode) {
    for (const KindName& k : KIND_NAMES) {
        if ((mode & S_IFMT) == k.kind)
            return k.name;
    }
    return "something else";
}

std::string file_error_text(int err) {
    if (err == EACCES || err == EPERM)
        return "permission denied";
    std::string text = std::strerror(err);
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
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

} // namespace

bool open_asset(const char* name, ALLEGRO_FILE*& file, int64_t& size, std::string& why) {
    file = nullptr;
    size = -1;
    // Asked before the open, which would block on a named pipe.
    const AssetFileCheck check = check_asset_file(name);
    if (check.state != AssetFileState::Plain) {
        why = check.state == AssetFileState::Unreadable ? "cannot be opened (" + check.reason + ")"
                                                        : check.reason;
        return false;
    }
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
    if (!open_asset(name, file, out.size, why))
        return false;
    // The size an archive declares for an entry may be anything: the bytes
    // themselves are counted, one past the cap telling a file over it. Room
    // for what the file declares (and that one byte), within the cap, is made
    // at once and filled before the buffer grows again: grown a piece at a
    // time, it would leave each smaller copy behind in the heap, tens of
    // megabytes for a large font.
    constexpr size_t PIECE = 1 << 20;
    if (out.size > 0)
        out.bytes.reserve(std::min(size_t(out.size), max_bytes) + 1);
    size_t got = 0;
    for (;;) {
        const size_t room = out.bytes.capacity() > got ? out.bytes.capacity() - got : PIECE;
        const size_t piece = std::min({PIECE, room, max_bytes + 1 - got});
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
