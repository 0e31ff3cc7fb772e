// The game's three assets by the names they are looked up under, and what
// stands at an asset's name, learnt without opening it.
//
// Opening a named pipe blocks until something writes to it, and a device such
// as /dev/zero can be read for ever, so the game opens only plain files. These
// checks follow symbolic links, as opening would, and say what is there
// instead when it is not a plain file the game may read.
//
// check_asset_file looks the name up the way al_fopen is about to: through
// PhysicsFS when its file interface is in use on this thread (the player's
// folder, the data directory, then the extra archive, whose entries are also
// checked against its own directory, app/extra_archive), otherwise as a path
// of the operating system. check_native_file does the latter alone. Neither
// keeps anything; both return by value.
#pragma once

#include <string>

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
    Refused,    // an entry of "extradata.zip" the game does not read: a link,
                // encrypted, compressed by a method it cannot read, damaged,
                // or in an archive that is not used
};

struct AssetFileCheck {
    AssetFileState state;
    std::string
        reason; // empty for Plain; otherwise a phrase such as "a named pipe (FIFO), not a file"
};

AssetFileCheck check_asset_file(const char* name);
AssetFileCheck check_native_file(const char* path);

// What stands at a path that is not the plain file or the folder asked for,
// by its mode (links followed): "a directory", "a named pipe (FIFO)", "a
// device", "a socket", "a file"; "something else" for any other mode. The
// folder checks of app/shell say "<kind>, not a directory" with it.
const char* file_kind_name(unsigned mode);

// An error of the system in the player's words: "permission denied" for a
// refused access, else the system's own text begun in lower case.
std::string file_error_text(int err);

// "<name>: <what is wrong>", for a check whose state is not Plain; for
// Unreadable it reads "<name>: cannot be opened (<reason>)".
std::string asset_file_message(const char* name, const AssetFileCheck& check);
