// "extradata.zip", the optional archive searched after the player's folder
// and "data", judged by libzip alone: opened once at start-up and read through
// libzip's interface from then on. PhysicsFS is never given it (PhysicsFS 3.0
// follows a link entry recursively whenever its name is looked up).
//
// Before libzip sees a byte, the archive's end passes the door
// (readers/zip_check.h): the entry counts and directory sizes its end records
// declare. libzip then opens it with its consistency check (duplicate names,
// local headers that disagree with the directory, bytes after the end), and
// the game adds what that check misses and what the game will not take: an
// entry count again, two names that differ only by a trailing '/' ("notes.txt"
// and "notes.txt/"), and any of the game's own names that is a symbolic link.
// An archive that fails any of these is not used, and refusal says why in
// words that follow its path. A file with no zip end record at all is no zip:
// nothing is said of it at start-up (silent), though its refusal is kept for
// the message of a file the game looks for in it.
//
// open_extra_archive returns the record by value; the caller owns it and
// releases it with close_extra_archive. An entry is found and read at the
// caller's request, through the archive kept open, within the caller's cap;
// no size the archive declares is trusted for an allocation.
#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ExtraArchive {
    std::string path;    // "" when there is none, or it is no plain file
    zip_t* zip;          // open while the archive is used; null otherwise
    std::string refusal; // why it is not used; "" when it is used or there is none
    bool silent;         // the refusal is not told at start-up: the file is no zip at all
    std::string link;    // the game's name that is a link, when that is the refusal
    std::vector<std::string> listed; // the game's names it lists (as a file or a folder),
                                     // when libzip could read its directory, used or not
};

// The archive at path, for the game's names (each of which refuses the archive
// when it is a link in it). A path where nothing is, or no plain file, gives
// an empty path and no refusal; nothing is ever waited on.
ExtraArchive open_extra_archive(const std::string& path, const std::vector<std::string>& names);
// The same over bytes in memory, named path in messages; the bytes must
// outlive the record.
ExtraArchive open_extra_archive_bytes(const std::string& path, const unsigned char* bytes,
                                      size_t size, const std::vector<std::string>& names);
// Releases the archive; the record is then that of no archive.
void close_extra_archive(ExtraArchive& archive);

// True when the archive lists name as a file or as a folder, used or not.
bool archive_lists(const ExtraArchive& archive, const std::string& name);

enum class ArchiveEntryState {
    Missing,   // the archive is not used, or has no entry by that name
    Directory, // only "name/"
    File,      // index is the entry's
};

struct ArchiveEntry {
    ArchiveEntryState state;
    uint64_t index;
    std::string fault; // for a File: what stops the game reading it, "" when nothing does
};

// The entry of a used archive named exactly name (bytes compared as they are):
// a File with fault set when it is encrypted, compressed by another method
// than stored or deflated, or its record cannot be read; words that follow
// the file's name ("encrypted inside the archive, ...").
ArchiveEntry find_archive_entry(const ExtraArchive& archive, const std::string& name);

struct ArchiveRead {
    bool opened;                      // libzip opened the entry
    std::vector<unsigned char> bytes; // all of it, or the first max_bytes + 1
    int64_t size;                     // as the archive declares it; -1 when it does not say
    std::string error;                // libzip's words when it stopped the read; "" otherwise
};

// Reads the entry at index to its end, or max_bytes + 1 of it (one byte past
// the cap tells an entry over it), counting the bytes themselves. When error
// is set the bytes read are not to be used: libzip hands out data before it
// finds a bad CRC or a broken stream.
ArchiveRead read_archive_entry(const ExtraArchive& archive, uint64_t index, size_t max_bytes);
