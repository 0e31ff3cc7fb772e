// The game's three assets by the names they are looked up under, what stands
// at an asset's name, learnt without opening it, and the one way an asset is
// opened: open_asset, for the poems, the sheet and the font alike, and
// read_asset over it for a file wanted whole.
//
// Opening a named pipe blocks until something writes to it, and a device such
// as /dev/zero can be read for ever, so the game opens only plain files. These
// checks follow symbolic links, as opening would, and say what is there
// instead when it is not a plain file the game may read.
//
// check_asset_file looks the name up the way open_asset is about to: through
// PhysicsFS when its file interface is in use on this thread (the player's
// folder, then the data directory), then in "extradata.zip" through libzip
// (files/archive.h, the search path's archive), otherwise as a path of the
// operating system. check_native_file does the latter alone. Neither keeps
// anything; both return by value. An entry of the archive is read whole, within
// the caller's cap, before open_asset hands it over as a file in memory
// (files/memory_file.h), so a damaged entry is told before a loader sees it.
#pragma once

#include "files/error_text.h"

#include <allegro5/allegro.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The poem collection, the sprite sheet and the font of the menu, the title
// cards and the verses. Bare names: with PhysicsFS's file interface in use
// they resolve in the player's folder, "data" and "extradata.zip".
constexpr char POEM_FILE[] = "haiku.txt";
constexpr char ATLAS_FILE[] = "tiles.png";
constexpr char FONT_FILE[] = "jap.otf";

enum class AssetFileState {
    Plain,      // a regular file that may be read
    Missing,    // nothing by that name, or a link to nothing
    NotPlain,   // a directory, named pipe, device or socket
    Unreadable, // there, but may not be read (permission, an I/O error)
    Refused,    // an entry of "extradata.zip" the game does not read: encrypted,
                // compressed by a method it cannot read, or in an archive that
                // is not used
};

struct AssetFileCheck {
    AssetFileState state;
    std::string
        reason; // empty for Plain; otherwise a phrase such as "a named pipe (FIFO), not a file"
};

AssetFileCheck check_asset_file(const char* name);
AssetFileCheck check_native_file(const char* path);

// True when name is found as an entry of "extradata.zip" that may be read (no
// folder of the search path holds it): it has no path a loader could open by
// name, and is read through open_asset alone.
bool asset_in_archive(const char* name);

// What stands at a path that is not the plain file or the folder asked for,
// by its mode (links followed): "a directory", "a named pipe (FIFO)", "a
// device", "a socket", "a file"; "something else" for any other mode. The
// folder checks of files/places say "<kind>, not a directory" with it.
const char* file_kind_name(unsigned mode);

// "<name>: <what is wrong>", for a check whose state is not Plain; for
// Unreadable it reads "<name>: cannot be opened (<reason>)".
std::string asset_file_message(const char* name, const AssetFileCheck& check);

// Opens the asset at name (an asset name, or a path when PhysicsFS's file
// interface is not in use) for reading, once check_asset_file has found a
// plain file there. max_bytes is the most the caller reads: an archive's entry
// is read into memory up to one byte past it, and the file then holds that
// much (the loaders tell a file over their cap by that byte). True with file
// open and size as the file's place declares it; the caller closes the file.
// False with why, in words that follow the file's name: what check_asset_file
// found ("a named pipe (FIFO), not a file"), "cannot be opened (<reason>)", or
// for an entry that could not be read to its end, short_read_fault's words or
// "damaged inside the archive (<libzip's words>)".
bool open_asset(const char* name, size_t max_bytes, ALLEGRO_FILE*& file, int64_t& size,
                std::string& why);

// For a file read to its end: "" when read bytes are all it declared, else
// "damaged: it ends after N of its M bytes" (an archive entry may declare more
// than its data holds, and what it holds would be blamed).
std::string short_read_fault(uint64_t read, int64_t size);

// The whole of an asset in memory: the font's, the sheet's.
struct AssetBytes {
    std::vector<unsigned char> bytes; // empty when the file is over the cap
    int64_t size;                     // as the file's place declares it
    bool too_large;                   // it holds more than the cap: its bytes are not kept
};

// Opens the asset and reads it whole, within max_bytes. True with out filled,
// also for a file over the cap (too_large says so: reading stopped one byte
// past it); false with why: what open_asset says, "cannot be read", or
// short_read_fault's.
bool read_asset(const char* name, size_t max_bytes, AssetBytes& out, std::string& why);
