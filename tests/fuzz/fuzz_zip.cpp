// libFuzzer target over "extradata.zip" as the game judges it: the door over
// the bytes (readers/zip_check), then libzip over the same bytes with the
// game's walk of the names and a read of each of its three entries
// (files/archive). Beyond not crashing and not reading past the bytes given,
// it checks what the game counts on: an archive the door lets through ends in
// between one and ZIP_MAX_END_RECORDS end records; one that is used lists no
// more than ZIP_MAX_ENTRIES entries, none of its names clash, none of the
// game's names is a link; a refused one says why; an entry read is never
// more than its cap and one byte.
#include "files/archive.h"
#include "readers/zip_check.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

const std::vector<std::string> NAMES = {"haiku.txt", "tiles.png", "jap.otf"};
constexpr size_t READ_CAP = 64 * 1024;

void read_entries(const ExtraArchive& archive) {
    check(zip_get_num_entries(archive.zip, 0) <= int64_t(ZIP_MAX_ENTRIES));
    for (const std::string& name : NAMES) {
        const ArchiveEntry entry = find_archive_entry(archive, name);
        check(entry.state == ArchiveEntryState::Missing || archive_lists(archive, name));
        if (entry.state != ArchiveEntryState::File || !entry.fault.empty())
            continue;
        const ArchiveRead read = read_archive_entry(archive, entry.index, READ_CAP);
        check(read.bytes.size() <= READ_CAP + 1);
        check(read.opened || read.bytes.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ZipEnds ends = check_zip_ends(data, size);
    if (ends.fault == ZipEndFault::None)
        check(ends.end_records >= 1 && ends.end_records <= ZIP_MAX_END_RECORDS);
    ExtraArchive archive = open_extra_archive_bytes("fuzz.zip", data, size, NAMES);
    // The door stands before libzip: what it refuses libzip never opens.
    check(ends.fault == ZipEndFault::None || (!archive.zip && !archive.refusal.empty()));
    check(archive.zip ? archive.refusal.empty() : !archive.refusal.empty());
    check(archive.silent == (ends.fault == ZipEndFault::NoEndRecord));
    if (archive.zip)
        read_entries(archive);
    close_extra_archive(archive);
    check(!archive.zip && archive.path.empty());
    return 0;
}
