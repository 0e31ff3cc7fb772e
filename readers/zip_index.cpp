#include "readers/zip_index.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t LOCAL_SIGNATURE = 0x04034b50;
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014b50;
constexpr uint32_t END_SIGNATURE = 0x06054b50;
constexpr uint32_t ZIP64_END_SIGNATURE = 0x06064b50;
constexpr uint32_t ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
constexpr uint16_t ZIP64_EXTRA_ID = 0x0001;
constexpr uint32_t IN_ZIP64_EXTRA = 0xffffffff; // a 32-bit field whose value is in the extra

constexpr size_t END_RECORD_SIZE = 22;
constexpr size_t LOCATOR_SIZE = 20;
constexpr size_t ZIP64_END_RECORD_SIZE = 56;
constexpr size_t CENTRAL_RECORD_SIZE = 46;
constexpr size_t LOCAL_HEADER_SIZE = 30;
// PhysicsFS looks for the end record's signature from 4 bytes before the end
// back to 65,775 bytes before it, never at the file's first byte, in 252-byte
// steps; this reader looks at exactly those places, so both take the same one.
constexpr uint64_t END_SEARCH_BACK = 65775;
// How far before the zip64 locator PhysicsFS searches for the zip64 record
// when it is not where the locator says.
constexpr uint64_t ZIP64_SEARCH = 256 * 1024;
// No name the game asks about is longer; longer names are stepped over.
constexpr size_t LONGEST_NAME_READ = 255;
constexpr uint32_t UNIX_TYPE_MASK = 0170000;
constexpr uint32_t UNIX_SYMBOLIC_LINK = 0120000;
constexpr uint16_t ENCRYPTED_FLAG = 1;

uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t le32(const unsigned char* p) {
    return uint32_t(le16(p)) | uint32_t(le16(p + 2)) << 16;
}
uint64_t le64(const unsigned char* p) {
    return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
}

bool read_u32(const ZipRead& read, uint64_t at, uint32_t& value) {
    unsigned char bytes[4];
    if (!read(at, bytes, sizeof bytes))
        return false;
    value = le32(bytes);
    return true;
}

// Where the directory lies and how many records it has.
struct Directory {
    uint64_t data_start; // bytes before the archive proper (a self-extractor's)
    uint64_t offset;     // of the first record, in the file
    uint64_t count;
    bool zip64;
};

// The position of the last end-record signature in the file's tail, or -1.
int64_t find_end_record(const ZipRead& read, uint64_t size) {
    if (size < 5)
        return -1;
    const uint64_t lowest = size > END_SEARCH_BACK + 1 ? size - END_SEARCH_BACK : 1;
    std::vector<unsigned char> tail(size_t(size - lowest), 0);
    if (!read(lowest, tail.data(), tail.size()))
        return -1;
    for (uint64_t at = size - 4; at >= lowest; --at) {
        if (le32(&tail[size_t(at - lowest)]) == END_SIGNATURE)
            return int64_t(at);
    }
    return -1;
}

// The zip64 end record, tried where PhysicsFS tries it, in its order: where
// the locator says, 56 and 84 bytes before the locator, then the last
// signature between the two. A read that fails ends the search, as there.
bool find_zip64_record(const ZipRead& read, uint64_t locator_at, uint64_t said,
                       uint64_t& record_at) {
    uint32_t signature = 0;
    if (!read_u32(read, said, signature))
        return false;
    if (signature == ZIP64_END_SIGNATURE) {
        record_at = said;
        return true;
    }
    for (uint64_t back : {uint64_t(56), uint64_t(84)}) {
        if (locator_at <= back)
            continue;
        if (!read_u32(read, locator_at - back, signature))
            return false;
        if (signature == ZIP64_END_SIGNATURE) {
            record_at = locator_at - back;
            return true;
        }
    }
    if (said >= locator_at || locator_at <= 4)
        return false;
    const uint64_t span = std::min(locator_at - said, ZIP64_SEARCH);
    std::vector<unsigned char> before(size_t(span), 0);
    if (span < 4 || !read(locator_at - span, before.data(), before.size()))
        return false;
    for (uint64_t i = span - 4 + 1; i-- > 0;) {
        if (le32(&before[size_t(i)]) == ZIP64_END_SIGNATURE) {
            record_at = locator_at - (span - i);
            return true;
        }
    }
    return false;
}

bool read_zip64_directory(const ZipRead& read, uint64_t locator_at, Directory& dir) {
    unsigned char locator[LOCATOR_SIZE];
    if (!read(locator_at, locator, sizeof locator) || le32(locator + 4) != 0 ||
        le32(locator + 16) != 1)
        return false;
    const uint64_t said = le64(locator + 8);
    uint64_t record_at = 0;
    if (!find_zip64_record(read, locator_at, said, record_at) || record_at < said)
        return false;
    unsigned char record[ZIP64_END_RECORD_SIZE];
    if (!read(record_at, record, sizeof record) || le32(record) != ZIP64_END_SIGNATURE ||
        le32(record + 16) != 0 || le32(record + 20) != 0 || le64(record + 24) != le64(record + 32))
        return false;
    dir.data_start = record_at - said;
    dir.count = le64(record + 32);
    dir.offset = le64(record + 48) + dir.data_start;
    dir.zip64 = true;
    return true;
}

bool read_plain_directory(const ZipRead& read, uint64_t size, uint64_t end_at, Directory& dir) {
    unsigned char end[END_RECORD_SIZE];
    if (!read(end_at, end, sizeof end) || le16(end + 4) != 0 || le16(end + 6) != 0 ||
        le16(end + 8) != le16(end + 10))
        return false;
    const uint64_t dir_size = le32(end + 12);
    const uint64_t dir_offset = le32(end + 16);
    // The comment must run to the end of the file: else this is no end record.
    if (end_at < dir_offset + dir_size || end_at + END_RECORD_SIZE + le16(end + 20) != size)
        return false;
    dir.data_start = end_at - (dir_offset + dir_size);
    dir.count = le16(end + 10);
    dir.offset = dir_offset + dir.data_start;
    dir.zip64 = false;
    return true;
}

bool find_directory(const ZipRead& read, uint64_t size, Directory& dir) {
    const int64_t end_at = find_end_record(read, size);
    if (end_at < int64_t(LOCATOR_SIZE))
        return false;
    uint32_t signature = 0;
    if (!read_u32(read, uint64_t(end_at) - LOCATOR_SIZE, signature))
        return false;
    if (signature == ZIP64_LOCATOR_SIGNATURE)
        return read_zip64_directory(read, uint64_t(end_at) - LOCATOR_SIZE, dir);
    return read_plain_directory(read, size, uint64_t(end_at), dir);
}

// One record of the directory, with what the local header is checked against.
struct Record {
    ZipEntry entry;
    uint16_t version_needed;
    uint32_t crc;
    uint64_t compressed_size;
    uint64_t size;
    uint64_t local_at;
    uint64_t next_at;
};

// The zip64 extra field, walked with PhysicsFS's 16-bit arithmetic, so that the
// next record is looked for where PhysicsFS looks for it.
bool read_zip64_extra(const ZipRead& read, uint64_t after_name, uint16_t extra_size,
                      uint16_t comment_size, uint32_t offset32, Record& r) {
    uint64_t field_end = after_name;
    uint64_t at = after_name;
    uint16_t left = extra_size;
    uint16_t size = 0;
    bool found = false;
    while (left > 4) {
        unsigned char head[4];
        if (!read(at, head, sizeof head))
            return false;
        size = le16(head + 2);
        at += 4;
        field_end += 4 + uint64_t(size);
        left = uint16_t(left - 4 - size);
        if (le16(head) == ZIP64_EXTRA_ID) {
            found = true;
            break;
        }
        at = field_end;
    }
    if (!found)
        return false;
    for (uint64_t* value : {&r.size, &r.compressed_size, &r.local_at}) {
        const bool in_extra =
            value == &r.local_at ? offset32 == IN_ZIP64_EXTRA : *value == IN_ZIP64_EXTRA;
        if (!in_extra)
            continue;
        unsigned char bytes[8];
        if (size < 8 || !read(at, bytes, sizeof bytes))
            return false;
        *value = le64(bytes);
        at += 8;
        size = uint16_t(size - 8);
    }
    if (size != 0)
        return false;
    r.next_at = field_end + left + comment_size;
    return true;
}

// A name as PhysicsFS may have stored it, folded so that every spelling it
// could match compares equal: ASCII lower case, forward slashes, no trailing
// slash.
std::string folded(std::string name) {
    for (char& c : name) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

bool asked_about(const std::string& name, const std::vector<std::string>& names) {
    const std::string mine = folded(name);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& asked) { return folded(asked) == mine; });
}

bool read_record(const ZipRead& read, const Directory& dir, uint64_t at, Record& r) {
    unsigned char rec[CENTRAL_RECORD_SIZE];
    if (!read(at, rec, sizeof rec) || le32(rec) != CENTRAL_SIGNATURE)
        return false;
    const uint16_t name_size = le16(rec + 28);
    const uint16_t extra_size = le16(rec + 30);
    const uint16_t comment_size = le16(rec + 32);
    const uint32_t offset32 = le32(rec + 42);
    // PhysicsFS reads the byte before a name of none: no archive to mount.
    if (name_size == 0 || le16(rec + 34) != 0)
        return false;
    r.version_needed = le16(rec + 6);
    r.crc = le32(rec + 16);
    r.compressed_size = le32(rec + 20);
    r.size = le32(rec + 24);
    r.local_at = offset32;
    r.entry.name.clear();
    if (name_size <= LONGEST_NAME_READ) {
        r.entry.name.resize(name_size);
        if (!read(at + CENTRAL_RECORD_SIZE, &r.entry.name[0], name_size))
            return false;
    }
    r.entry.link = ((le32(rec + 38) >> 16) & UNIX_TYPE_MASK) == UNIX_SYMBOLIC_LINK;
    r.entry.encrypted = (le16(rec + 8) & ENCRYPTED_FLAG) != 0;
    r.entry.directory = !r.entry.name.empty() && r.entry.name.back() == '/';
    r.entry.method = le16(rec + 10);
    r.entry.header_agrees = false;
    const uint64_t after_name = at + CENTRAL_RECORD_SIZE + name_size;
    r.next_at = after_name + extra_size + comment_size;
    const bool in_extra = offset32 == IN_ZIP64_EXTRA || r.compressed_size == IN_ZIP64_EXTRA ||
                          r.size == IN_ZIP64_EXTRA;
    if (dir.zip64 && in_extra &&
        !read_zip64_extra(read, after_name, extra_size, comment_size, offset32, r))
        return false;
    r.local_at += dir.data_start;
    return true;
}

// The checks PhysicsFS makes of a local header the first time the entry is
// looked at; a zero (or, for sizes, all-ones) field is not compared.
bool local_header_agrees(const ZipRead& read, const Record& r) {
    unsigned char local[LOCAL_HEADER_SIZE];
    if (!read(r.local_at, local, sizeof local))
        return false;
    const uint32_t crc = le32(local + 14);
    const uint32_t compressed = le32(local + 18);
    const uint32_t size = le32(local + 22);
    const auto size_agrees = [](uint32_t local_size, uint64_t dir_size) {
        return local_size == 0 || local_size == IN_ZIP64_EXTRA || local_size == dir_size;
    };
    return le32(local) == LOCAL_SIGNATURE && le16(local + 4) == r.version_needed &&
           le16(local + 8) == r.entry.method && (crc == 0 || crc == r.crc) &&
           size_agrees(compressed, r.compressed_size) && size_agrees(size, r.size);
}

} // namespace

ZipIndex read_zip_index(const ZipRead& read, uint64_t file_size,
                        const std::vector<std::string>& names) {
    ZipIndex index{ZipVerdict::NotZip, 0, {}};
    Directory dir{};
    if (!find_directory(read, file_size, dir))
        return index;
    index.entry_count = dir.count;
    if (dir.count > ZIP_MAX_ENTRIES) {
        index.verdict = ZipVerdict::TooManyEntries;
        return index;
    }
    std::vector<Record> asked;
    uint64_t at = dir.offset;
    for (uint64_t i = 0; i < dir.count; ++i) {
        Record r;
        if (!read_record(read, dir, at, r))
            return index;
        if (asked_about(r.entry.name, names))
            asked.push_back(r);
        at = r.next_at;
    }
    for (Record& r : asked) {
        if (!r.entry.link && !r.entry.directory)
            r.entry.header_agrees = local_header_agrees(read, r);
        index.entries.push_back(r.entry);
    }
    index.verdict = ZipVerdict::Read;
    return index;
}

ZipIndex read_zip_index(const char* bytes, size_t size, const std::vector<std::string>& names) {
    const ZipRead read = [bytes, size](uint64_t offset, void* out, size_t count) {
        if (offset > size || count > size - offset)
            return false;
        std::memcpy(out, bytes + offset, count);
        return true;
    };
    return read_zip_index(read, size, names);
}

const ZipEntry* find_zip_entry(const ZipIndex& index, const std::string& name) {
    for (const ZipEntry& entry : index.entries) {
        // PhysicsFS keeps a directory's name without its slash.
        const size_t size = entry.name.size() - (entry.directory ? 1 : 0);
        if (entry.name.compare(0, size, name) == 0 && size == name.size())
            return &entry;
    }
    return nullptr;
}

const ZipEntry* first_zip_link(const ZipIndex& index) {
    for (const ZipEntry& entry : index.entries) {
        if (entry.link)
            return &entry;
    }
    return nullptr;
}
