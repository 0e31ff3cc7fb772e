#include "readers/zip_check.h"

#include "readers/bytes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t END_RECORD_BYTES = 22;
constexpr size_t LOCATOR_BYTES = 20;
constexpr size_t ZIP64_END_BYTES = 56;
constexpr unsigned char END_SIGNATURE[] = {'P', 'K', 5, 6};
constexpr unsigned char LOCATOR_SIGNATURE[] = {'P', 'K', 6, 7};
constexpr unsigned char ZIP64_END_SIGNATURE[] = {'P', 'K', 6, 6};
constexpr uint64_t LARGEST_OFFSET = uint64_t(INT64_MAX);

bool signature_at(const unsigned char* p, const unsigned char (&signature)[4]) {
    return std::memcmp(p, signature, sizeof signature) == 0;
}

// The file's last ZIP_TAIL_BYTES, or all of a shorter file.
struct Tail {
    uint64_t at;
    std::vector<unsigned char> bytes;
};

// What one candidate declares; known is false when libzip could find no
// declaration there (a zip64 record that is not where its locator says).
struct Declared {
    bool known;
    uint64_t count;
    uint64_t directory;
};

enum class Reading { Done, Failed };

// The zip64 record the locator before the candidate at p points to, read from
// the tail when it lies there and from the file otherwise.
Reading declared_zip64(const ZipRead& read, const Tail& tail, size_t locator, Declared& out) {
    const uint64_t record_at = le(&tail.bytes[locator + 8], 8);
    const uint64_t locator_at = tail.at + locator;
    // libzip takes no record past the largest offset or running into the locator.
    if (record_at > LARGEST_OFFSET || record_at + ZIP64_END_BYTES > locator_at)
        return Reading::Done;
    unsigned char record[ZIP64_END_BYTES];
    if (record_at >= tail.at)
        std::memcpy(record, &tail.bytes[record_at - tail.at], sizeof record);
    else if (!read(record_at, record, sizeof record))
        return Reading::Failed;
    if (!signature_at(record, ZIP64_END_SIGNATURE))
        return Reading::Done;
    // The entries on this disk and in all: libzip allocates by the one and
    // refuses the record when the other differs; the larger is taken.
    out = {true, std::max(le(record + 24, 8), le(record + 32, 8)), le(record + 40, 8)};
    return Reading::Done;
}

Reading declared_at(const ZipRead& read, const Tail& tail, size_t p, Declared& out) {
    out = {false, 0, 0};
    // libzip takes a zip64 locator only where its buffer holds it.
    if (p >= LOCATOR_BYTES && signature_at(&tail.bytes[p - LOCATOR_BYTES], LOCATOR_SIGNATURE))
        return declared_zip64(read, tail, p - LOCATOR_BYTES, out);
    const unsigned char* end = &tail.bytes[p];
    out = {true, std::max(le(end + 8, 2), le(end + 10, 2)), le(end + 12, 4)};
    return Reading::Done;
}

// directories is what the candidates so far declare in all, this one added.
ZipEnds cap_broken(const Declared& declared, uint64_t& directories, size_t end_records) {
    if (!declared.known)
        return {ZipEndFault::None, 0, end_records};
    if (declared.count > ZIP_MAX_ENTRIES)
        return {ZipEndFault::TooManyEntries, declared.count, end_records};
    // Never past the cap before this one, so only a size near 2^64 could wrap.
    directories = declared.directory > UINT64_MAX - directories ? UINT64_MAX
                                                                : directories + declared.directory;
    if (directories > ZIP_MAX_DIRECTORY_BYTES)
        return {ZipEndFault::DirectoryTooLarge, directories, end_records};
    return {ZipEndFault::None, 0, end_records};
}

} // namespace

ZipEnds check_zip_ends(const ZipRead& read, uint64_t file_size) {
    if (file_size < END_RECORD_BYTES)
        return {ZipEndFault::NoEndRecord, 0, 0};
    const uint64_t tail_size = std::min(file_size, ZIP_TAIL_BYTES);
    Tail tail{file_size - tail_size, std::vector<unsigned char>(size_t(tail_size))};
    if (!read(tail.at, tail.bytes.data(), tail.bytes.size()))
        return {ZipEndFault::Unreadable, 0, 0};
    // A whole tail begins with room for the locator of its first candidate.
    const size_t first = tail_size == ZIP_TAIL_BYTES ? LOCATOR_BYTES : 0;
    size_t end_records = 0;
    uint64_t directories = 0;
    for (size_t p = first; p + END_RECORD_BYTES <= tail.bytes.size(); ++p) {
        if (!signature_at(&tail.bytes[p], END_SIGNATURE))
            continue;
        ++end_records;
        Declared declared;
        if (declared_at(read, tail, p, declared) == Reading::Failed)
            return {ZipEndFault::Unreadable, 0, end_records};
        const ZipEnds broken = cap_broken(declared, directories, end_records);
        if (broken.fault != ZipEndFault::None)
            return broken;
    }
    if (end_records == 0)
        return {ZipEndFault::NoEndRecord, 0, 0};
    if (end_records > ZIP_MAX_END_RECORDS)
        return {ZipEndFault::TooManyEndRecords, end_records, end_records};
    return {ZipEndFault::None, 0, end_records};
}

ZipEnds check_zip_ends(const unsigned char* bytes, size_t size) {
    const ZipRead read = [bytes, size](uint64_t offset, void* out, size_t count) {
        if (offset > size || count > size - offset)
            return false;
        std::memcpy(out, bytes + offset, count);
        return true;
    };
    return check_zip_ends(read, size);
}
