// The door of "extradata.zip": what the end of an archive declares, read over
// plain bytes before libzip sees any of them.
//
// libzip opens an archive by trying every end-of-central-directory record in
// the file's last ZIP_TAIL_BYTES (every "PK\5\6" from 65,558 bytes before the
// end to 22 before it; a zip64 one when its locator stands right before it and
// the zip64 record is where the locator says). For each it allocates an entry
// record per entry declared, before reading one, and then reads the whole
// declared directory, a record at a time, past the count a plain end record
// gives when more records follow (Info-ZIP's way past 65,535 entries); its
// consistency check does not spare it that (libzip 1.7.3 tests the end record
// against the archive's flags, not the open's). So every candidate libzip would
// try is found here, in the same places, and the archive is refused when any
// declares more than ZIP_MAX_ENTRIES entries, when the directories they
// declare come to more than ZIP_MAX_DIRECTORY_BYTES in all, or when there are
// more than ZIP_MAX_END_RECORDS of them. The check is never more lenient than
// libzip: a candidate libzip would reject on its own still counts, and what it
// declares is still capped.
//
// check_zip_ends reads the tail once and the 56 bytes of each zip64 record it
// is sent to, keeps nothing and returns by value. Whether the archive is a
// good zip is libzip's to judge; this says only what judging it may cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The game reads three files; a directory of more entries is no data of its.
constexpr uint64_t ZIP_MAX_ENTRIES = 4096;
// The directory bytes libzip may read over every candidate together: 256 bytes
// an entry of a full archive, room for long names and their extra fields (a
// zip tool's are some 70 bytes and the name). Under 65,536 records of 46
// bytes, so no plain end record can take libzip past its own 16-bit count.
constexpr uint64_t ZIP_MAX_DIRECTORY_BYTES = 1024 * 1024;
// A zip has one end record; a comment or a stored zip may hold a few more.
constexpr size_t ZIP_MAX_END_RECORDS = 8;
// How much of the file's end libzip searches: the longest comment, the end
// record and a zip64 locator before it.
constexpr uint64_t ZIP_TAIL_BYTES = 65536 + 22 + 20;

enum class ZipEndFault {
    None,              // every candidate within the caps
    NoEndRecord,       // no end record where libzip looks: not a zip at all
    TooManyEntries,    // a candidate declares more than ZIP_MAX_ENTRIES; value is the count
    DirectoryTooLarge, // their directories pass ZIP_MAX_DIRECTORY_BYTES; value the total so far
    TooManyEndRecords, // more than ZIP_MAX_END_RECORDS candidates; value how many
    Unreadable,        // a read failed
};

struct ZipEnds {
    ZipEndFault fault;
    uint64_t value;     // what broke the cap, as above; 0 otherwise
    size_t end_records; // the candidates looked at
};

// Reads size bytes at offset into out; false when they cannot all be read.
using ZipRead = std::function<bool(uint64_t offset, void* out, size_t size)>;

// The candidates are looked at in the file's order and the first that breaks
// a cap is the one told.
ZipEnds check_zip_ends(const ZipRead& read, uint64_t file_size);
// The same over bytes in memory.
ZipEnds check_zip_ends(const unsigned char* bytes, size_t size);
