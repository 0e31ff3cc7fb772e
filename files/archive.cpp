#include "files/archive.h"

#include "files/error_text.h"
#include "readers/zip_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

constexpr uint16_t STORED = ZIP_CM_STORE;
constexpr uint16_t DEFLATED = ZIP_CM_DEFLATE;
// A name from the archive is shown to this many bytes at most.
constexpr size_t NAME_SHOWN_BYTES = 80;
constexpr size_t READ_PIECE = 1 << 20;

// A fresh source over the archive's bytes, for each time it is opened.
using SourceMaker = std::function<zip_source_t*(zip_error_t*)>;

// What libzip's refusal to open an archive means, before libzip's own words.
struct OpenWords {
    int code;
    const char* words;
};

// clang-format off
const OpenWords OPEN_WORDS[] = {
    // libzip's error     what the player reads
    {ZIP_ER_INCONS,    "a local header in it does not match the archive's directory, or the directory does not match its end"},
    {ZIP_ER_NOZIP,     "it is not a zip archive the game can read"},
    {ZIP_ER_EXISTS,    "two of its entries have the same name"},
    {ZIP_ER_MULTIDISK, "it is one part of an archive split over several files, which the game does not read"},
    {ZIP_ER_MEMORY,    "there is not enough memory to read its directory"},
    {ZIP_ER_READ,      "it cannot be read"},
    {ZIP_ER_SEEK,      "it cannot be read"},
};
// clang-format on

ExtraArchive no_archive() {
    return {"", nullptr, "", false, "", {}};
}

// Control bytes as \xNN, so a name cannot break the line it is told in, and
// a long one cut at a character's start.
std::string shown_name(const std::string& name) {
    std::string shown;
    for (const char byte : name) {
        const auto c = static_cast<unsigned char>(byte);
        if (shown.size() >= NAME_SHOWN_BYTES && (c & 0xC0) != 0x80)
            return shown + "...";
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(c));
            shown += escaped;
        } else {
            shown += byte;
        }
    }
    return shown;
}

std::string too_many_entries(uint64_t count) {
    return "it lists " + std::to_string(count) + " entries, more than the " +
           std::to_string(ZIP_MAX_ENTRIES) + " the game reads";
}

std::string door_refusal(const ZipEnds& ends, int read_error) {
    switch (ends.fault) {
    case ZipEndFault::TooManyEntries:
        return too_many_entries(ends.value);
    case ZipEndFault::DirectoryTooLarge:
        return "its end records declare " + std::to_string(ends.value) +
               " bytes of directory, more than the " + std::to_string(ZIP_MAX_DIRECTORY_BYTES) +
               " the game reads";
    case ZipEndFault::TooManyEndRecords:
        return "it has " + std::to_string(ends.value) +
               " end-of-directory records, more than the " + std::to_string(ZIP_MAX_END_RECORDS) +
               " the game reads";
    case ZipEndFault::NoEndRecord:
        return "it is not a zip archive (it has no zip end record)";
    case ZipEndFault::Unreadable:
        return "it cannot be read (" + file_error_text(read_error ? read_error : EIO) + ")";
    case ZipEndFault::None:
        break;
    }
    return "";
}

std::string open_refusal(zip_error_t& error) {
    const int code = zip_error_code_zip(&error);
    const char* words = "libzip cannot open it";
    for (const OpenWords& w : OPEN_WORDS) {
        if (w.code == code)
            words = w.words;
    }
    return std::string(words) + " (" + zip_error_strerror(&error) + ")";
}

// On failure the source is still the caller's, and is freed here.
zip_t* open_zip(const SourceMaker& make_source, int flags, zip_error_t& error) {
    zip_source_t* source = make_source(&error);
    if (!source)
        return nullptr;
    zip_t* zip = zip_open_from_source(source, flags, &error);
    if (!zip)
        zip_source_free(source);
    return zip;
}

// A name as the game compares names for clashes: without trailing slashes, so
// that a folder "notes.txt/" clashes with a file "notes.txt".
std::string folded(std::string name) {
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

std::string clash(const std::string& first, const std::string& second) {
    if (first == second)
        return "two entries are named " + shown_name(first);
    return "two entries are named " + shown_name(first) + " and " + shown_name(second);
}

// The first fault among the archive's names, as libzip spells them: too many,
// one that cannot be read, or two that clash. "" when there is none.
std::string walk_names(zip_t* zip) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0 || uint64_t(count) > ZIP_MAX_ENTRIES)
        return too_many_entries(uint64_t(std::max<zip_int64_t>(count, 0)));
    std::unordered_map<std::string, std::string> seen; // folded name -> the name as spelt
    seen.reserve(size_t(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, zip_uint64_t(i), 0);
        if (!name)
            return "the name of its entry " + std::to_string(i) + " cannot be read (" +
                   zip_strerror(zip) + ")";
        const auto added = seen.emplace(folded(name), name);
        if (!added.second)
            return clash(added.first->second, name);
    }
    return "";
}

zip_int64_t locate(zip_t* zip, const std::string& name) {
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    if (index < 0)
        zip_error_clear(zip);
    return index;
}

std::vector<std::string> listed_names(zip_t* zip, const std::vector<std::string>& names) {
    std::vector<std::string> listed;
    for (const std::string& name : names) {
        if (locate(zip, name) >= 0 || locate(zip, name + "/") >= 0)
            listed.push_back(name);
    }
    return listed;
}

// A link as Info-ZIP stores one made on Unix: the file type in the high half
// of the external attributes.
bool is_link(zip_t* zip, zip_int64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    return zip_file_get_external_attributes(zip, zip_uint64_t(index), 0, &system, &attributes) ==
               0 &&
           system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

std::string link_refusal(ExtraArchive& archive, zip_t* zip, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const zip_int64_t index = locate(zip, name);
        if (index >= 0 && is_link(zip, index)) {
            archive.link = name;
            return name + " in it is a symbolic link, which the game does not follow inside an "
                          "archive";
        }
    }
    return "";
}

// The archive libzip opened, kept unless a clash or a link refuses it.
void take(ExtraArchive& archive, zip_t* zip, const std::vector<std::string>& names) {
    archive.listed = listed_names(zip, names);
    archive.refusal = walk_names(zip);
    if (archive.refusal.empty())
        archive.refusal = link_refusal(archive, zip, names);
    if (archive.refusal.empty())
        archive.zip = zip;
    else
        zip_discard(zip);
}

// Why libzip would not open the archive. It is opened once more without the
// consistency check, which the door has bounded as it bounds the first: to
// learn which of the game's names it lists, and which name is in it twice,
// which libzip does not say.
std::string refused_open(ExtraArchive& archive, const SourceMaker& make_source,
                         const std::vector<std::string>& names, zip_error_t& error) {
    std::string refusal = open_refusal(error);
    zip_error_t lax_error;
    zip_error_init(&lax_error);
    if (zip_t* lax = open_zip(make_source, ZIP_RDONLY, lax_error)) {
        archive.listed = listed_names(lax, names);
        const std::string clashing =
            zip_error_code_zip(&error) == ZIP_ER_EXISTS ? walk_names(lax) : "";
        if (!clashing.empty())
            refusal = clashing;
        zip_discard(lax);
    }
    zip_error_fini(&lax_error);
    return refusal;
}

void judge(ExtraArchive& archive, const SourceMaker& make_source,
           const std::vector<std::string>& names) {
    zip_error_t error;
    zip_error_init(&error);
    if (zip_t* zip = open_zip(make_source, ZIP_RDONLY | ZIP_CHECKCONS, error))
        take(archive, zip, names);
    else
        archive.refusal = refused_open(archive, make_source, names, error);
    zip_error_fini(&error);
}

void refuse_at_door(ExtraArchive& archive, const ZipEnds& ends, int read_error) {
    archive.refusal = door_refusal(ends, read_error);
    archive.silent = ends.fault == ZipEndFault::NoEndRecord;
}

bool read_at(int fd, uint64_t offset, void* out, size_t size, int& error) {
    char* to = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t got = pread(fd, to, size, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            return false;
        }
        to += got;
        offset += uint64_t(got);
        size -= size_t(got);
    }
    return true;
}

// libzip reads the first size bytes through a copy of the descriptor, so the
// archive is the very file the door read, whatever the name comes to mean.
SourceMaker file_source(int fd, uint64_t size) {
    return [fd, size](zip_error_t* error) -> zip_source_t* {
        const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        FILE* file = copy < 0 ? nullptr : fdopen(copy, "rb");
        if (!file) {
            zip_error_set(error, ZIP_ER_OPEN, errno);
            if (copy >= 0)
                close(copy);
            return nullptr;
        }
        zip_source_t* source = zip_source_filep_create(file, 0, zip_int64_t(size), error);
        if (!source)
            std::fclose(file);
        return source;
    };
}

// Something is there but cannot be opened: said, unless it is no plain file.
void refuse_unopened(ExtraArchive& archive, const std::string& path, int err) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    archive.path = path;
    archive.refusal = "it cannot be opened (" + file_error_text(err) + ")";
}

std::string entry_fault(zip_t* zip, zip_uint64_t index) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, index, 0, &st) != 0) {
        const std::string words = zip_strerror(zip);
        zip_error_clear(zip);
        return "damaged inside the archive (" + words + ")";
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return "encrypted inside the archive, and the game takes no password";
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != STORED && st.comp_method != DEFLATED)
        return "compressed inside the archive by a method the game does not read (method " +
               std::to_string(st.comp_method) + "; it reads stored and deflated entries)";
    return "";
}

} // namespace

ExtraArchive open_extra_archive(const std::string& path, const std::vector<std::string>& names) {
    ExtraArchive archive = no_archive();
    // Not blocking: a named pipe put at the name would wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        refuse_unopened(archive, path, errno);
        return archive;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return archive;
    }
    archive.path = path;
    int read_error = 0;
    const ZipRead read = [fd, &read_error](uint64_t offset, void* out, size_t size) {
        return read_at(fd, offset, out, size, read_error);
    };
    const ZipEnds ends = check_zip_ends(read, uint64_t(st.st_size));
    if (ends.fault != ZipEndFault::None)
        refuse_at_door(archive, ends, read_error);
    else
        judge(archive, file_source(fd, uint64_t(st.st_size)), names);
    close(fd);
    return archive;
}

ExtraArchive open_extra_archive_bytes(const std::string& path, const unsigned char* bytes,
                                      size_t size, const std::vector<std::string>& names) {
    ExtraArchive archive = no_archive();
    archive.path = path;
    const ZipEnds ends = check_zip_ends(bytes, size);
    if (ends.fault != ZipEndFault::None) {
        refuse_at_door(archive, ends, 0);
        return archive;
    }
    const SourceMaker buffer = [bytes, size](zip_error_t* error) {
        return zip_source_buffer_create(bytes, size, 0, error);
    };
    judge(archive, buffer, names);
    return archive;
}

void close_extra_archive(ExtraArchive& archive) {
    if (archive.zip)
        zip_discard(archive.zip);
    archive = no_archive();
}

bool archive_lists(const ExtraArchive& archive, const std::string& name) {
    return std::find(archive.listed.begin(), archive.listed.end(), name) != archive.listed.end();
}

ArchiveEntry find_archive_entry(const ExtraArchive& archive, const std::string& name) {
    if (!archive.zip)
        return {ArchiveEntryState::Missing, 0, ""};
    const zip_int64_t index = locate(archive.zip, name);
    if (index < 0) {
        const bool folder = locate(archive.zip, name + "/") >= 0;
        return {folder ? ArchiveEntryState::Directory : ArchiveEntryState::Missing, 0, ""};
    }
    return {ArchiveEntryState::File, uint64_t(index), entry_fault(archive.zip, uint64_t(index))};
}

ArchiveRead read_archive_entry(const ExtraArchive& archive, uint64_t index, size_t max_bytes) {
    ArchiveRead out{false, {}, -1, ""};
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.zip, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size <= uint64_t(INT64_MAX))
        out.size = int64_t(st.size);
    zip_file_t* file = zip_fopen_index(archive.zip, index, 0);
    if (!file) {
        out.error = zip_strerror(archive.zip);
        zip_error_clear(archive.zip);
        return out;
    }
    out.opened = true;
    // Read to the end (zip_fread's 0), when libzip has checked the CRC, or
    // one byte past the cap.
    size_t got = 0;
    while (got <= max_bytes) {
        const size_t piece = std::min(READ_PIECE, max_bytes + 1 - got);
        out.bytes.resize(got + piece);
        const zip_int64_t n = zip_fread(file, out.bytes.data() + got, piece);
        if (n < 0)
            out.error = zip_file_strerror(file);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    out.bytes.resize(got);
    zip_fclose(file);
    return out;
}
