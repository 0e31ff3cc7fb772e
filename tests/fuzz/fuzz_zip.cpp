// libFuzzer target over the zip directory reader that stands before
// PhysicsFS. Beyond not crashing and not reading past the bytes given, it
// checks what the game counts on before it mounts an archive: a directory
// read lists no more than ZIP_MAX_ENTRIES entries, only entries spelt like a
// name asked about come back, the reading is bounded (one tail, the zip64
// search, a record and a name per entry, three local headers), and the
// answer is the same through a reader that hands the bytes over from a copy.
#include "readers/zip_index.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

const std::vector<std::string> NAMES = {"haiku.txt", "tiles.png", "jap.otf"};

// The most the reader may ask for: the end record's tail, the zip64 record's
// search, each record with its name and its zip64 extra, the local headers.
constexpr uint64_t READ_BOUND =
    65775 + 256 * 1024 + 4 * 56 + 20 + 22 + ZIP_MAX_ENTRIES * (46 + 255 + 65535 / 4 * 12) + 3 * 30;

bool spelt_like_a_name(std::string name) {
    for (char& c : name)
        c = char(c == '\\' ? '/' : std::tolower(static_cast<unsigned char>(c)));
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    return std::find(NAMES.begin(), NAMES.end(), name) != NAMES.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const ZipIndex whole = read_zip_index(bytes, size, NAMES);
    if (whole.verdict == ZipVerdict::Read) {
        check(whole.entry_count <= ZIP_MAX_ENTRIES);
        check(whole.entries.size() <= whole.entry_count);
        for (const ZipEntry& entry : whole.entries)
            check(spelt_like_a_name(entry.name));
    }
    if (whole.verdict == ZipVerdict::TooManyEntries)
        check(whole.entry_count > ZIP_MAX_ENTRIES && whole.entries.empty());

    const std::vector<char> copy(bytes, bytes + size);
    uint64_t asked = 0;
    const ZipRead read = [&](uint64_t offset, void* out, size_t count) {
        asked += count;
        if (offset > copy.size() || count > copy.size() - offset)
            return false;
        std::memcpy(out, copy.data() + offset, count);
        return true;
    };
    const ZipIndex again = read_zip_index(read, copy.size(), NAMES);
    check(asked <= READ_BOUND);
    check(again.verdict == whole.verdict && again.entry_count == whole.entry_count &&
          again.entries.size() == whole.entries.size());
    return 0;
}
