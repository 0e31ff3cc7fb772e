#include "files/archive.h"

#include "files/asset.h"

#include <physfs.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

ExtraArchive extra_archive = {"", false, "", {ZipVerdict::NotZip, 0, {}}};

namespace {

const std::vector<std::string> GAME_FILES = {POEM_FILE, ATLAS_FILE, FONT_FILE};
constexpr uint16_t STORED = 0;
constexpr uint16_t DEFLATED = 8;

// The archive as PhysicsFS reads it: the very file whose directory was read,
// through its own descriptor, so a file put in its place after start-up
// looked at it is never the one mounted.
struct OpenArchive {
    int fd;
    uint64_t size;
    uint64_t position;
};

bool read_at(int fd, uint64_t offset, void* out, size_t size) {
    char* to = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t got = pread(fd, to, size, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        offset += uint64_t(got);
        size -= size_t(got);
    }
    return true;
}

OpenArchive& open_archive_of(PHYSFS_Io* io) {
    return *static_cast<OpenArchive*>(io->opaque);
}

PHYSFS_sint64 archive_read(PHYSFS_Io* io, void* buffer, PHYSFS_uint64 length) {
    OpenArchive& file = open_archive_of(io);
    const uint64_t count = std::min<uint64_t>(length, file.size - file.position);
    if (count > 0 && !read_at(file.fd, file.position, buffer, size_t(count))) {
        PHYSFS_setErrorCode(PHYSFS_ERR_IO);
        return -1;
    }
    file.position += count;
    return PHYSFS_sint64(count);
}

PHYSFS_sint64 archive_write(PHYSFS_Io*, const void*, PHYSFS_uint64) {
    PHYSFS_setErrorCode(PHYSFS_ERR_READ_ONLY);
    return -1;
}

int archive_seek(PHYSFS_Io* io, PHYSFS_uint64 offset) {
    OpenArchive& file = open_archive_of(io);
    if (offset > file.size) {
        PHYSFS_setErrorCode(PHYSFS_ERR_PAST_EOF);
        return 0;
    }
    file.position = offset;
    return 1;
}

PHYSFS_sint64 archive_tell(PHYSFS_Io* io) {
    return PHYSFS_sint64(open_archive_of(io).position);
}

PHYSFS_sint64 archive_length(PHYSFS_Io* io) {
    return PHYSFS_sint64(open_archive_of(io).size);
}

int archive_flush(PHYSFS_Io*) {
    return 1;
}

void archive_destroy(PHYSFS_Io* io) {
    OpenArchive* file = static_cast<OpenArchive*>(io->opaque);
    close(file->fd);
    std::free(file);
    std::free(io);
}

PHYSFS_Io* archive_io(int fd, uint64_t size, uint64_t position);

PHYSFS_Io* archive_duplicate(PHYSFS_Io* io) {
    const OpenArchive& file = open_archive_of(io);
    const int fd = fcntl(file.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        PHYSFS_setErrorCode(PHYSFS_ERR_IO);
        return nullptr;
    }
    PHYSFS_Io* copy = archive_io(fd, file.size, file.position);
    if (!copy)
        close(fd);
    return copy;
}

// Owns fd from then on; null (fd untouched) when memory runs out. Plain C
// allocations, as the records are PhysicsFS's C structures.
PHYSFS_Io* archive_io(int fd, uint64_t size, uint64_t position) {
    OpenArchive* file = static_cast<OpenArchive*>(std::malloc(sizeof(OpenArchive)));
    PHYSFS_Io* io = file ? static_cast<PHYSFS_Io*>(std::malloc(sizeof(PHYSFS_Io))) : nullptr;
    if (!io) {
        std::free(file);
        PHYSFS_setErrorCode(PHYSFS_ERR_OUT_OF_MEMORY);
        return nullptr;
    }
    *file = OpenArchive{fd, size, position};
    *io = PHYSFS_Io{0,
                    file,
                    archive_read,
                    archive_write,
                    archive_seek,
                    archive_tell,
                    archive_length,
                    archive_duplicate,
                    archive_flush,
                    archive_destroy};
    return io;
}

std::string refusal_of(const ZipIndex& index) {
    if (index.verdict == ZipVerdict::TooManyEntries)
        return "it lists " + std::to_string(index.entry_count) + " entries, more than the " +
               std::to_string(ZIP_MAX_ENTRIES) + " the game reads";
    if (const ZipEntry* link = first_zip_link(index))
        return link->name + " in it is a symbolic link, which the game does not follow inside an "
                            "archive";
    return "";
}

// Reads and decides; mounts through the open file when the archive may be
// used. Closes fd unless PhysicsFS took it.
void read_and_mount(int fd, uint64_t size, const std::string& path) {
    const ZipRead read = [fd](uint64_t offset, void* out, size_t count) {
        return read_at(fd, offset, out, count);
    };
    extra_archive.index = read_zip_index(read, size, GAME_FILES);
    extra_archive.refusal = refusal_of(extra_archive.index);
    if (extra_archive.index.verdict == ZipVerdict::NotZip || !extra_archive.refusal.empty()) {
        close(fd);
        return;
    }
    PHYSFS_Io* io = archive_io(fd, size, 0);
    if (!io) {
        close(fd);
        return;
    }
    // On failure the Io is still the caller's.
    extra_archive.mounted = PHYSFS_mountIo(io, path.c_str(), nullptr, 1) != 0;
    if (!extra_archive.mounted)
        archive_destroy(io);
}

} // namespace

std::string mount_extra_archive(const std::string& path) {
    extra_archive = ExtraArchive{"", false, "", {ZipVerdict::NotZip, 0, {}}};
    // Not blocking: a named pipe put at the name would wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "";
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "";
    }
    extra_archive.path = path;
    read_and_mount(fd, uint64_t(st.st_size), path);
    return extra_archive.refusal;
}

std::string archive_entry_fault(const ZipEntry& entry) {
    if (entry.link)
        return "a symbolic link inside the archive, which the game does not follow";
    if (entry.directory)
        return "";
    if (entry.encrypted)
        return "encrypted inside the archive, and the game takes no password";
    if (entry.method != STORED && entry.method != DEFLATED)
        return "compressed inside the archive by a method the game does not read (method " +
               std::to_string(entry.method) + "; it reads stored and deflated entries)";
    if (!entry.header_agrees)
        return "damaged inside the archive: its local header does not match the archive's "
               "directory";
    return "";
}
