// Zip archives made in memory for the tests of the archive's door and of
// extradata.zip: members stored as they are, or as bytes given (deflated by
// the test), each with the mode, host, flags, method, CRC, declared size and
// local header a case needs, and the archive's shape (a prefix, a comment,
// the zip64 form, a count that lies, a damaged record).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zip_builder {

constexpr uint32_t PLAIN_FILE = 0100644;
constexpr uint32_t SYMBOLIC_LINK = 0120777;
constexpr uint16_t HOST_UNIX = 3;
constexpr uint16_t HOST_FAT = 0;

struct Member {
    std::string name;
    std::string data = "Title\nverse one\nverse two\nverse three\n";
    uint32_t mode = PLAIN_FILE;
    uint16_t host = HOST_UNIX;
    uint16_t flags = 0;
    uint16_t method = 0;        // stored: the data as it is
    int local_method = -1;      // the local header's, when it differs
    uint32_t local_crc_xor = 0; // a local CRC that differs from the directory's
    std::string stored;         // the bytes written in place of the data, when not empty
    int64_t size = -1;          // the size both headers declare, when not the data's
    uint32_t crc_xor = 0;       // a CRC wrong in both headers
};

struct Shape {
    std::string prefix;         // bytes before the archive (a self-extractor's)
    std::string comment;        // the archive's comment
    int comment_size_delta = 0; // the end record's comment length, off by this
    bool zip64 = false;         // zip64 end record and locator, sizes in the extra
    int64_t claimed_count = -1; // the count the end record gives, when not the real one
    bool broken_record = false; // the first directory record's signature damaged
};

inline void put16(std::string& out, uint32_t v) {
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}
inline void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
inline void put64(std::string& out, uint64_t v) {
    put32(out, uint32_t(v));
    put32(out, uint32_t(v >> 32));
}

// A zip64 end record declaring count entries and a directory of directory
// bytes at dir_at, then its locator, which says the record is at record_at.
inline void put_zip64_end(std::string& out, uint64_t record_at, uint64_t count, uint64_t directory,
                          uint64_t dir_at) {
    put32(out, 0x06064b50);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, count);
    put64(out, count);
    put64(out, directory);
    put64(out, dir_at);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, record_at);
    put32(out, 1);
}

inline uint32_t crc32_of(const std::string& data) {
    uint32_t crc = 0xffffffff;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// Stored members, as zip tools write them (version needed 20, or 45 for zip64).
inline std::string build_zip(const std::vector<Member>& members, const Shape& shape = {}) {
    std::string out = shape.prefix;
    std::string directory;
    const uint16_t needed = shape.zip64 ? 45 : 20;
    for (const Member& m : members) {
        const uint32_t local_at = uint32_t(out.size() - shape.prefix.size());
        const uint32_t crc = crc32_of(m.data) ^ m.crc_xor;
        const std::string& bytes = m.stored.empty() ? m.data : m.stored;
        const uint64_t size = m.size >= 0 ? uint64_t(m.size) : m.data.size();
        const uint32_t size32 = shape.zip64 ? 0xffffffff : uint32_t(size);
        const uint32_t packed32 = shape.zip64 ? 0xffffffff : uint32_t(bytes.size());
        std::string extra;
        if (shape.zip64) {
            put16(extra, 1);
            put16(extra, 16);
            put64(extra, size);
            put64(extra, bytes.size());
        }
        put32(out, 0x04034b50);
        put16(out, needed);
        put16(out, m.flags);
        put16(out, m.local_method >= 0 ? uint32_t(m.local_method) : m.method);
        put32(out, 0);
        put32(out, crc ^ m.local_crc_xor);
        put32(out, packed32);
        put32(out, size32);
        put16(out, uint32_t(m.name.size()));
        put16(out, uint32_t(extra.size()));
        out += m.name;
        out += extra;
        out += bytes;

        put32(directory, shape.broken_record && directory.empty() ? 0x02014b51 : 0x02014b50);
        put16(directory, uint32_t(m.host) << 8 | 63);
        put16(directory, needed);
        put16(directory, m.flags);
        put16(directory, m.method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, packed32);
        put32(directory, size32);
        put16(directory, uint32_t(m.name.size()));
        put16(directory, uint32_t(extra.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, m.mode << 16);
        put32(directory, local_at);
        directory += m.name + extra;
    }
    const uint64_t dir_at = out.size() - shape.prefix.size();
    out += directory;
    const uint64_t count =
        shape.claimed_count >= 0 ? uint64_t(shape.claimed_count) : members.size();
    if (shape.zip64) {
        const uint64_t record_at = out.size() - shape.prefix.size();
        put_zip64_end(out, record_at, count, directory.size(), dir_at);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, shape.zip64 ? 0xffff : uint32_t(count));
    put16(out, shape.zip64 ? 0xffff : uint32_t(count));
    put32(out, shape.zip64 ? 0xffffffff : uint32_t(directory.size()));
    put32(out, shape.zip64 ? 0xffffffff : uint32_t(dir_at));
    put16(out, uint32_t(int(shape.comment.size()) + shape.comment_size_delta));
    out += shape.comment;
    return out;
}

inline Member poem() {
    Member m;
    m.name = "haiku.txt";
    return m;
}
inline Member named(const char* name) {
    Member m;
    m.name = name;
    return m;
}
inline Member link_named(const char* name, const char* target) {
    Member m;
    m.name = name;
    m.data = target;
    m.mode = SYMBOLIC_LINK;
    return m;
}
inline std::vector<Member> many(int count) {
    std::vector<Member> members{poem()};
    for (int i = 1; i < count; ++i)
        members.push_back(named(("f" + std::to_string(i)).c_str()));
    return members;
}

} // namespace zip_builder
