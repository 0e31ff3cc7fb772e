// The directory of a zip archive, read over plain bytes the way PhysicsFS 3.0
// reads it, for what the game must know before PhysicsFS may mount one.
//
// PhysicsFS reads every entry of an archive's directory as it mounts it, at a
// cost that grows with the square of their number (65,001 entries: 4.6 s of
// CPU), and it follows a symbolic-link entry whenever that entry's name is
// looked up, by its stat as much as by its open, recursively and without
// bound: a chain of tens of thousands of links overflows its stack. So
// "extradata.zip" is read here first. The archive's entry count comes out,
// and for every entry spelt like one of the names asked about (ASCII case and
// the slash's direction aside, so that nothing PhysicsFS would match is
// missed): whether it is a link, encrypted, a directory, compressed by a
// method PhysicsFS cannot read, or whether its local header disagrees with the
// directory (which PhysicsFS refuses as "corrupted").
//
// The end record and the directory are found where PhysicsFS finds them:
// the last end-record signature in the file's final 64 KB (at exactly the
// places PhysicsFS looks), a zip64 locator 20
// bytes before it, the zip64 record where PhysicsFS looks for it. Anything
// this reader cannot follow makes the archive NotZip, and the caller does not
// mount it, so PhysicsFS never reads a directory that was not read here first.
//
// read_zip_index keeps nothing of what it is given and returns by value; it
// reads at most one 64 KB tail, one record of the directory at a time, and
// the local headers of the entries asked about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// PhysicsFS mounts this many entries in a few milliseconds; the game reads
// three files.
constexpr uint64_t ZIP_MAX_ENTRIES = 4096;

enum class ZipVerdict {
    Read,           // the directory was read; entries holds what was asked about
    NotZip,         // no end record, or a directory this reader cannot follow
    TooManyEntries, // more than ZIP_MAX_ENTRIES: the directory was not walked
};

struct ZipEntry {
    std::string name;   // as the directory spells it
    bool link;          // its Unix mode (external attributes) is a symbolic link's
    bool encrypted;     // general purpose bit 0
    bool directory;     // the name ends in '/'
    uint16_t method;    // 0 stored, 8 deflated; PhysicsFS inflates any other as deflated
    bool header_agrees; // its local header matches the directory, as PhysicsFS checks
};

struct ZipIndex {
    ZipVerdict verdict;
    uint64_t entry_count;          // as the end record (or its zip64 form) says
    std::vector<ZipEntry> entries; // those spelt like a name asked about, in directory order
};

// Reads size bytes at offset into out; false when they cannot all be read.
using ZipRead = std::function<bool(uint64_t offset, void* out, size_t size)>;

ZipIndex read_zip_index(const ZipRead& read, uint64_t file_size,
                        const std::vector<std::string>& names);
// The same over bytes in memory.
ZipIndex read_zip_index(const char* bytes, size_t size, const std::vector<std::string>& names);

// The entry PhysicsFS serves for name, spelt exactly so, or null.
const ZipEntry* find_zip_entry(const ZipIndex& index, const std::string& name);
// The first entry asked about that is a link, or null.
const ZipEntry* first_zip_link(const ZipIndex& index);
