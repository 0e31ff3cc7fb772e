/*
 * Tests read_zip_index against a table of archives built in memory by zip_builder. Each row is
 * checked two ways: the reader's verdict, count and poem entry against the row's expectations, and
 * then a real PhysicsFS mount of the same bytes from a scratch file, so that the reader and
 * PhysicsFS accept and refuse the same archives. The small helpers each copy a Member or Shape
 * with one field changed, so a row states only how its archive departs from a plain one. A last
 * test checks that first_zip_link finds a link under differently cased spellings of the game's
 * names.
 */
#include "readers/zip_index.h"
#include "search_path.h"
#include "zip_builder.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using namespace zip_builder;

// ---- The table ----------------------------------------------------------------

// What PhysicsFS itself makes of the archive: the reader claims to find the
// directory where PhysicsFS does, so an archive read here mounts there, and
// one that PhysicsFS cannot mount is never read here.
enum class Physfs { Mounts, Fails };

// One row of the table. The count is compared even when the verdict is not Read:
// count_claims_65001 expects 65001, comment_size_wrong expects 0. The fields after listed are only
// compared when haiku.txt is listed.
struct IndexCase {
    const char* name;
    std::string bytes;
    ZipVerdict verdict;
    uint64_t count;
    // haiku.txt as the index has it; only looked at when verdict is Read
    bool listed;
    bool link;
    bool encrypted;
    bool directory;
    // The compression method the directory gives: 0 for stored, 12 in the bzip2 row.
    uint16_t method;
    // Whether the local header matches the directory record; false in every link row and in the
    // directory row as well.
    bool header_agrees;
    Physfs physfs;
};

// These take the Member by value and return the changed copy, so they nest, as in
// from_fat(link_named(...)).
Member with_mode(Member m, uint32_t mode) {
    m.mode = mode;
    return m;
}
Member from_fat(Member m) {
    m.host = HOST_FAT;
    return m;
}
Member with_flags(Member m, uint16_t flags) {
    m.flags = flags;
    return m;
}
// Both headers get the method, so they still agree; with_local_method below changes only the local
// one, so stored_said_deflated has 0 in the directory and 8 locally.
Member with_method(Member m, uint16_t method) {
    m.method = method;
    m.local_method = method;
    return m;
}
Member with_local_method(Member m, int method) {
    m.local_method = method;
    return m;
}
// Only the local header's CRC is XORed; the directory keeps the true CRC, so the two disagree.
Member with_local_crc(Member m) {
    m.local_crc_xor = 0x5a5a5a5a;
    return m;
}
// 1000 bytes ahead of the archive; build_zip counts every offset from the end of the prefix, not
// from the start of the file.
Shape prefixed() {
    Shape s;
    s.prefix = std::string(1000, 'x');
    return s;
}
// The delta is added to the comment length in the end record, so commented(5) claims five more
// bytes than follow, and the row expects NOT_ZIP.
Shape commented(int delta) {
    Shape s;
    s.comment = "a comment of the archive's own";
    s.comment_size_delta = delta;
    return s;
}
// The ordinary end record then holds 0xffff counts and 0xffffffff sizes, and the real values sit
// in the zip64 record and in each member's extra field.
Shape zip64(std::string prefix = "") {
    Shape s;
    s.zip64 = true;
    s.prefix = std::move(prefix);
    return s;
}
// Replaces only the count in the end record: 2 with one member gives NOT_ZIP, and 65001 gives
// TOO_MANY.
Shape claiming(int64_t count) {
    Shape s;
    s.claimed_count = count;
    return s;
}
// Damages the signature of the first directory record only.
Shape broken() {
    Shape s;
    s.broken_record = true;
    return s;
}
// Keeps the first keep bytes. With 120, the first member takes 30 + 9 + 38 = 77 bytes, the
// second's header and name end at 116, and the cut falls 4 bytes into its data, before any
// directory or end record.
std::string cut(const std::string& bytes, size_t keep) {
    return bytes.substr(0, keep);
}

const ZipVerdict READ = ZipVerdict::Read;
const ZipVerdict NOT_ZIP = ZipVerdict::NotZip;
const ZipVerdict TOO_MANY = ZipVerdict::TooManyEntries;

// clang-format off
const IndexCase INDEX_CASES[] = {
    // name                       archive                                                       verdict   count  listed link   enc    dir    method agrees  PhysicsFS
    {"poem_and_sheet",            build_zip({poem(), named("tiles.png")}),                      READ,     2,     true,  false, false, false, 0,     true,  Physfs::Mounts},
    {"no_poem",                   build_zip({named("tiles.png")}),                              READ,     1,     false, false, false, false, 0,     false, Physfs::Mounts},
    {"poem_a_link",               build_zip({link_named("haiku.txt", "real"), named("real")}),  READ,     2,     true,  true,  false, false, 0,     false, Physfs::Mounts},
    {"link_from_a_fat_host",      build_zip({from_fat(link_named("haiku.txt", "real"))}),       READ,     1,     true,  true,  false, false, 0,     false, Physfs::Mounts},
    {"link_in_upper_case",        build_zip({link_named("HAIKU.TXT", "real"), named("real")}),  READ,     2,     false, false, false, false, 0,     false, Physfs::Mounts},
    {"a_link_elsewhere",          build_zip({poem(), link_named("other", "haiku.txt")}),        READ,     2,     true,  false, false, false, 0,     true,  Physfs::Mounts},
    {"socket_mode_not_a_link",    build_zip({with_mode(poem(), 0140777)}),                      READ,     1,     true,  false, false, false, 0,     true,  Physfs::Mounts},
    {"encrypted",                 build_zip({with_flags(poem(), 1)}),                           READ,     1,     true,  false, true,  false, 0,     true,  Physfs::Mounts},
    {"bzip2",                     build_zip({with_method(poem(), 12)}),                         READ,     1,     true,  false, false, false, 12,    true,  Physfs::Mounts},
    {"stored_said_deflated",      build_zip({with_local_method(poem(), 8)}),                    READ,     1,     true,  false, false, false, 0,     false, Physfs::Mounts},
    {"local_crc_differs",         build_zip({with_local_crc(poem())}),                          READ,     1,     true,  false, false, false, 0,     false, Physfs::Mounts},
    {"a_directory",               build_zip({named("haiku.txt/")}),                             READ,     1,     true,  false, false, true,  0,     false, Physfs::Mounts},
    {"self_extractor_prefix",     build_zip({poem()}, prefixed()),                              READ,     1,     true,  false, false, false, 0,     true,  Physfs::Mounts},
    {"with_a_comment",            build_zip({poem()}, commented(0)),                            READ,     1,     true,  false, false, false, 0,     true,  Physfs::Mounts},
    {"comment_size_wrong",        build_zip({poem()}, commented(5)),                            NOT_ZIP,  0,     false, false, false, false, 0,     false, Physfs::Fails},
    {"zip64",                     build_zip({poem(), named("tiles.png")}, zip64()),             READ,     2,     true,  false, false, false, 0,     true,  Physfs::Mounts},
    // The locator's offset counts from the archive, not the file: PhysicsFS
    // then finds the record 56 bytes before the locator.
    {"zip64_self_extractor",      build_zip({poem()}, zip64(std::string(700, 'x'))),            READ,     1,     true,  false, false, false, 0,     true,  Physfs::Mounts},
    {"at_the_cap",                build_zip(many(4096)),                                        READ,     4096,  true,  false, false, false, 0,     true,  Physfs::Mounts},
    {"past_the_cap",              build_zip(many(4097)),                                        TOO_MANY, 4097,  false, false, false, false, 0,     false, Physfs::Mounts},
    {"count_claims_65001",        build_zip({poem()}, claiming(65001)),                         TOO_MANY, 65001, false, false, false, false, 0,     false, Physfs::Fails},
    {"count_claims_more",         build_zip({poem()}, claiming(2)),                             NOT_ZIP,  2,     false, false, false, false, 0,     false, Physfs::Fails},
    {"record_damaged",            build_zip({poem()}, broken()),                                NOT_ZIP,  1,     false, false, false, false, 0,     false, Physfs::Fails},
    {"cut_in_half",               cut(build_zip({poem(), named("tiles.png")}), 120),            NOT_ZIP,  0,     false, false, false, false, 0,     false, Physfs::Fails},
    {"not_a_zip",                 std::string("PK\003\004 and then nothing a zip would have\n"), NOT_ZIP, 0,     false, false, false, false, 0,     false, Physfs::Fails},
    {"empty_file",                std::string(),                                                NOT_ZIP,  0,     false, false, false, false, 0,     false, Physfs::Fails},
    {"empty_archive",             build_zip({}),                                                NOT_ZIP,  0,     false, false, false, false, 0,     false, Physfs::Fails},
};
// clang-format on

void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.name;
}

// The names the game asks for, passed to the reader; the last test shows that a link under any
// case spelling of one of them is found.
const std::vector<std::string> GAME_NAMES = {"haiku.txt", "tiles.png", "jap.otf"};

class IndexTable : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexTable, ReadsWhatTheGameMustKnow) {
    const IndexCase& c = GetParam();
    const ZipIndex index = read_zip_index(c.bytes.data(), c.bytes.size(), GAME_NAMES);
    ASSERT_EQ(index.verdict, c.verdict);
    EXPECT_EQ(index.entry_count, c.count);
    // The entry fields mean nothing unless the archive was read.
    if (c.verdict != ZipVerdict::Read)
        return;
    const ZipEntry* poem_entry = find_zip_entry(index, "haiku.txt");
    // The lookup does not fold case: in link_in_upper_case, "haiku.txt" finds nothing in an
    // archive that names HAIKU.TXT.
    ASSERT_EQ(poem_entry != nullptr, c.listed);
    if (!poem_entry)
        return;
    EXPECT_EQ(poem_entry->link, c.link);
    EXPECT_EQ(poem_entry->encrypted, c.encrypted);
    EXPECT_EQ(poem_entry->directory, c.directory);
    EXPECT_EQ(poem_entry->method, c.method);
    EXPECT_EQ(poem_entry->header_agrees, c.header_agrees);
}

// The archive mounted by PhysicsFS itself, from a scratch file. Links are
// never looked up here: PhysicsFS would follow them.
TEST_P(IndexTable, FindsTheDirectoryWherePhysicsFsFindsIt) {
    const IndexCase& c = GetParam();
    // Initialised once and then shared by every case that follows; a second PHYSFS_init is never
    // attempted.
    if (!PHYSFS_isInit()) {
        ASSERT_NE(PHYSFS_init(nullptr), 0);
    }
    // mkstemp replaces the six X's and creates the file, so parallel runs do not collide.
    char name[] = "/tmp/plumrae_zip_index_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
    close(fd);
    // The existing search path is set aside so the scratch archive is the only thing mounted; it
    // is restored below, after the unmount.
    const SavedSearchPath saved = set_search_path_aside();
    // The final 1 appends the archive to the search path rather than putting it first.
    const int mounted = PHYSFS_mount(name, nullptr, 1);
    EXPECT_EQ(mounted != 0, c.physfs == Physfs::Mounts)
        << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    // The stat is made only when the reader read the archive and lists haiku.txt as something
    // other than a link.
    if (mounted && c.verdict == ZipVerdict::Read && c.listed && !c.link) {
        PHYSFS_Stat st;
        const bool looked_up = PHYSFS_stat("haiku.txt", &st) != 0;
        // PhysicsFS refuses, at its first look, an entry whose local header
        // disagrees with the directory: as the index says.
        EXPECT_EQ(looked_up, c.header_agrees || c.directory);
        if (looked_up) {
            EXPECT_EQ(st.filetype == PHYSFS_FILETYPE_DIRECTORY, c.directory);
        }
    }
    // Unmounted before the search path is restored and the file is removed.
    if (mounted)
        PHYSFS_unmount(name);
    restore_search_path(saved);
    unlink(name);
}

// Each case's name becomes the test's suffix, so names must keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Archives, IndexTable, ::testing::ValuesIn(INDEX_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A link under any spelling of a name the game asks for is found, so an
// archive PhysicsFS could follow a link in is never mounted.
TEST(ZipIndex, FindsALinkUnderAnySpellingOfAName) {
    // Exact, upper and mixed case spellings of the game's names. Each archive puts a plain "real"
    // first, so first_zip_link has to pass over that entry to reach the link.
    for (const char* spelling : {"haiku.txt", "HAIKU.TXT", "Tiles.PNG", "jap.otf"}) {
        const std::string bytes = build_zip({named("real"), link_named(spelling, "real")});
        const ZipIndex index = read_zip_index(bytes.data(), bytes.size(), GAME_NAMES);
        ASSERT_EQ(index.verdict, ZipVerdict::Read) << spelling;
        const ZipEntry* link = first_zip_link(index);
        ASSERT_NE(link, nullptr) << spelling;
        EXPECT_EQ(link->name, spelling);
    }
}

} // namespace
