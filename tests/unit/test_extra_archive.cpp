#include "files/archive.h"
#include "files/asset.h"
#include "files/font.h"
#include "files/search_path.h"
#include "search_path.h"
#include "zip_builder.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_physfs.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>
#include <physfs.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace zip_builder;

constexpr uint32_t FOLDER = 0040755;

// What stands at the archive's path.
enum class At { Archive, NamedPipe, Directory, Nothing };

struct ArchiveCase {
    const char* name;
    At at;
    std::string bytes; // the archive, when At::Archive
    bool used;
    const char* said;     // at start-up; "" for nothing
    const char* file;     // the file then looked up as the game does
    AssetFileState state; // what the look-up finds
    const char* reason;   // and says; ARCHIVE stands for the archive's path
};

Member encrypted(Member m) {
    m.flags = 1;
    return m;
}
Member bzip2(Member m) {
    m.method = 12;
    return m;
}
Member said_deflated(Member m) {
    m.local_method = 8;
    return m;
}
Member folder(const char* name) {
    Member m = named(name);
    m.data = "";
    m.mode = FOLDER;
    return m;
}

std::string with_comment(const std::vector<Member>& members, const std::string& comment,
                         int size_delta = 0) {
    Shape shape;
    shape.comment = comment;
    shape.comment_size_delta = size_delta;
    return build_zip(members, shape);
}

// An end record in the comment, declaring 65,535 entries.
std::string record_of_65535() {
    std::string record;
    put32(record, 0x06054b50);
    put32(record, 0);
    put16(record, 65535);
    put16(record, 65535);
    put32(record, 0);
    put32(record, 0);
    put16(record, 0);
    return record + "x";
}

const char* const LINK_REFUSAL =
    "haiku.txt in it is a symbolic link, which the game does not follow inside an archive";
const char* const INCONSISTENT = "a local header in it does not match the archive's directory, or "
                                 "the directory does not match its end (Zip archive inconsistent)";

// clang-format off
const ArchiveCase ARCHIVE_CASES[] = {
    // name, what stands there, the archive; used, said at start-up; the file looked up, its state, the reason given
    {"plain", At::Archive, build_zip({poem()}),
     true, "", "haiku.txt", AssetFileState::Plain, ""},
    {"poem_missing", At::Archive, build_zip({named("tiles.png")}),
     true, "", "haiku.txt", AssetFileState::Missing, "not found in the game's data"},
    {"poem_a_folder", At::Archive, build_zip({folder("haiku.txt/"), named("haiku.txt/a")}),
     true, "", "haiku.txt", AssetFileState::NotPlain, "a directory, not a file"},
    {"poem_a_link", At::Archive, build_zip({link_named("haiku.txt", "real"), named("real")}),
     false, LINK_REFUSAL, "haiku.txt", AssetFileState::Refused,
     "a symbolic link inside the archive, which the game does not follow, so the archive is not used"},
    {"sheet_beside_a_link", At::Archive, build_zip({link_named("haiku.txt", "real"), named("tiles.png")}),
     false, LINK_REFUSAL, "tiles.png", AssetFileState::Refused,
     "not read, because the archive is not used: haiku.txt in it is a symbolic link, which the game does not follow inside an archive"},
    {"too_many_entries", At::Archive, build_zip(many(4097)),
     false, "it lists 4097 entries, more than the 4096 the game reads", "haiku.txt", AssetFileState::Missing,
     "not found in the game's data; ARCHIVE is not used: it lists 4097 entries, more than the 4096 the game reads"},
    {"end_record_of_65535", At::Archive, with_comment({poem()}, record_of_65535()),
     false, "it lists 65535 entries, more than the 4096 the game reads", "haiku.txt", AssetFileState::Missing,
     "not found in the game's data; ARCHIVE is not used: it lists 65535 entries, more than the 4096 the game reads"},
    {"encrypted", At::Archive, build_zip({encrypted(poem())}),
     true, "", "haiku.txt", AssetFileState::Refused,
     "encrypted inside the archive, and the game takes no password"},
    {"bzip2", At::Archive, build_zip({bzip2(poem())}),
     true, "", "haiku.txt", AssetFileState::Refused,
     "compressed inside the archive by a method the game does not read (method 12; it reads stored and deflated entries)"},
    {"local_header_disagrees", At::Archive, build_zip({said_deflated(poem())}),
     false, INCONSISTENT, "haiku.txt", AssetFileState::Refused,
     "not read, because the archive is not used: a local header in it does not match the archive's directory, or the directory does not match its end (Zip archive inconsistent)"},
    {"bytes_after_the_end", At::Archive, with_comment({poem()}, "abc", -3),
     false, INCONSISTENT, "tiles.png", AssetFileState::Missing,
     "not found in the game's data; ARCHIVE is not used: a local header in it does not match the archive's directory, or the directory does not match its end (Zip archive inconsistent)"},
    {"two_notes", At::Archive, build_zip({poem(), named("notes.txt"), named("notes.txt")}),
     false, "two entries are named notes.txt", "haiku.txt", AssetFileState::Refused,
     "not read, because the archive is not used: two entries are named notes.txt"},
    {"notes_and_a_folder", At::Archive, build_zip({poem(), named("notes.txt"), folder("notes.txt/")}),
     false, "two entries are named notes.txt and notes.txt/", "haiku.txt", AssetFileState::Refused,
     "not read, because the archive is not used: two entries are named notes.txt and notes.txt/"},
    {"encrypted_then_plain", At::Archive, build_zip({encrypted(poem()), poem()}),
     false, "two entries are named haiku.txt", "haiku.txt", AssetFileState::Refused,
     "not read, because the archive is not used: two entries are named haiku.txt"},
    {"two_names_with_a_newline", At::Archive, build_zip({named("a\nb"), named("a\nb")}),
     false, "two entries are named a\\x0ab", "haiku.txt", AssetFileState::Missing,
     "not found in the game's data; ARCHIVE is not used: two entries are named a\\x0ab"},
    {"not_a_zip", At::Archive, std::string("a text file named like an archive\n"),
     false, "", "haiku.txt", AssetFileState::Missing,
     "not found in the game's data; ARCHIVE is not used: it is not a zip archive (it has no zip end record)"},
    {"named_pipe", At::NamedPipe, "",
     false, "", "haiku.txt", AssetFileState::Missing, "not found in the game's data"},
    {"directory", At::Directory, "",
     false, "", "haiku.txt", AssetFileState::Missing, "not found in the game's data"},
    {"nothing", At::Nothing, "",
     false, "", "haiku.txt", AssetFileState::Missing, "not found in the game's data"},
};
// clang-format on

void PrintTo(const ArchiveCase& c, std::ostream* os) {
    *os << c.name;
}

std::string with_archive(std::string text, const std::string& path) {
    const std::string mark = "ARCHIVE";
    const size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), path);
    return text;
}

// The archive at a scratch path, opened as start-up opens it, behind a search
// path of no folders; the files then looked up through PhysicsFS's file
// interface, as the loaders look them up.
class ArchiveTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(al_init()); }

    void SetUp() override {
        char name[] = "/tmp/plumrae_extra_archive_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        scratch = name;
        path = scratch + "/extradata.zip";
        if (!PHYSFS_isInit()) {
            ASSERT_NE(PHYSFS_init(nullptr), 0);
        }
        saved = set_search_path_aside();
    }

    void TearDown() override {
        al_set_standard_file_interface();
        unmount_extra_archive();
        restore_search_path(saved);
        std::filesystem::remove_all(scratch);
    }

    void write(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }

    std::string scratch;
    std::string path;
    SavedSearchPath saved;
};

class ArchiveTable : public ArchiveTest, public ::testing::WithParamInterface<ArchiveCase> {
  protected:
    void make(const ArchiveCase& c) const {
        if (c.at == At::Archive) {
            write(c.bytes);
        } else if (c.at == At::NamedPipe) {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        } else if (c.at == At::Directory) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }
    }
};

TEST_P(ArchiveTable, UsedOnlyWhenSafeAndItsFilesToldInWords) {
    const ArchiveCase& c = GetParam();
    make(c);
    // A named pipe would block an open that waits for a writer: the opening
    // runs first in a child process under an alarm, and again here only if
    // it returned there.
    ASSERT_EXIT(
        {
            alarm(10);
            mount_extra_archive(path);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(mount_extra_archive(path), c.said);
    EXPECT_EQ(search_path_archive().zip != nullptr, c.used);
    EXPECT_EQ(search_path_archive().path.empty(), c.at != At::Archive);

    al_set_physfs_file_interface();
    const AssetFileCheck check = check_asset_file(c.file);
    EXPECT_EQ(check.state, c.state);
    EXPECT_EQ(check.reason, with_archive(c.reason, path));
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveTable, ::testing::ValuesIn(ARCHIVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Raw deflate, as a zip holds it; made before any test runs, so nothing here
// asserts.
std::string deflated(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Member deflated_poem() {
    Member m = poem();
    m.method = 8;
    m.stored = deflated(m.data);
    return m;
}
Member damaged_near_the_start(Member m) {
    for (size_t i = 0; i < 8; ++i)
        m.stored[i] = char(m.stored[i] ^ 0xa5);
    return m;
}
Member crc_wrong(Member m) {
    m.crc_xor = 0x5a5a5a5a;
    return m;
}
Member declaring(Member m, int64_t size) {
    m.size = size;
    return m;
}

const std::string POEM_TEXT = poem().data;
const std::string POEM_SIZE = std::to_string(POEM_TEXT.size());

struct ReadCase {
    const char* name;
    Member member;
    size_t cap;
    const char* why;   // "" when it opens
    std::string bytes; // what the file opened then holds
    int64_t declared;  // the size open_asset gives
};

// clang-format off
const ReadCase READ_CASES[] = {
    // name                   the member                                          cap   why it does not open                                          bytes held              size
    {"stored",                poem(),                                             1000, "",                                                           POEM_TEXT,              int64_t(POEM_TEXT.size())},
    {"deflated",              deflated_poem(),                                    1000, "",                                                           POEM_TEXT,              int64_t(POEM_TEXT.size())},
    {"one_byte_over_the_cap", deflated_poem(),                                    10,   "",                                                           POEM_TEXT.substr(0, 11), int64_t(POEM_TEXT.size())},
    {"exactly_the_cap",       poem(),                                             POEM_TEXT.size(), "",                                               POEM_TEXT,              int64_t(POEM_TEXT.size())},
    // libzip hands out what inflates and says nothing of a size that lies:
    // the caller compares (short_read_fault).
    {"declares_more",         declaring(deflated_poem(), 4000),                   1000, "",                                                           POEM_TEXT,              4000},
    {"deflate_damaged",       damaged_near_the_start(deflated_poem()),            1000, "damaged: it ends after 0 of its ",                           "",                     0},
    {"crc_wrong",             crc_wrong(poem()),                                  1000, "damaged inside the archive (CRC error)",                     "",                     0},
    {"crc_wrong_deflated",    crc_wrong(deflated_poem()),                         1000, "damaged inside the archive (CRC error)",                     "",                     0},
};
// clang-format on

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ArchiveReads : public ArchiveTest, public ::testing::WithParamInterface<ReadCase> {};

// An entry is read whole (or to a byte past the cap) before the loader gets
// it, so that libzip's late verdicts (a stream that breaks, a CRC that does
// not match) refuse it rather than reach the loader.
TEST_P(ArchiveReads, AnEntryIsHandedOnOnlyOnceReadToItsEnd) {
    const ReadCase& c = GetParam();
    write(build_zip({c.member, named("tiles.png")}));
    ASSERT_EQ(mount_extra_archive(path), "");
    al_set_physfs_file_interface();
    ALLEGRO_FILE* file = nullptr;
    int64_t size = -1;
    std::string why;
    const bool opened = open_asset("haiku.txt", c.cap, file, size, why);
    const std::string expected_why =
        std::string(c.why) +
        (std::string(c.why).find("of its ") != std::string::npos ? POEM_SIZE + " bytes" : "");
    EXPECT_EQ(why, expected_why);
    ASSERT_EQ(opened, expected_why.empty());
    if (!opened) {
        EXPECT_EQ(file, nullptr);
        return;
    }
    EXPECT_EQ(size, c.declared);
    std::string held(size_t(al_fsize(file)), '\0');
    EXPECT_EQ(al_fread(file, &held[0], held.size()), held.size());
    EXPECT_EQ(held, c.bytes);
    al_fclose(file);
}

INSTANTIATE_TEST_SUITE_P(Entries, ArchiveReads, ::testing::ValuesIn(READ_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The archive is read through the file opened at start-up: its name may go,
// or name another file, and the entry is still the one the door and libzip
// judged.
TEST_F(ArchiveTest, EntriesAreReadFromTheFileOpenedAtStartUp) {
    write(build_zip({poem(), named("tiles.png")}));
    ASSERT_EQ(mount_extra_archive(path), "");
    ASSERT_EQ(unlink(path.c_str()), 0);
    write("a text file now");
    al_set_physfs_file_interface();
    AssetBytes bytes;
    std::string why;
    ASSERT_TRUE(read_asset("haiku.txt", 1000, bytes, why)) << why;
    EXPECT_EQ(std::string(bytes.bytes.begin(), bytes.bytes.end()), POEM_TEXT);
    EXPECT_EQ(asset_path("haiku.txt"), path + "/haiku.txt");
}

// The font of an archive is loaded from the bytes read out of it, as it has
// no name the loader could open.
TEST_F(ArchiveTest, TheFontIsLoadedFromItsEntry) {
    ASSERT_TRUE(al_init_font_addon());
    ASSERT_TRUE(al_init_ttf_addon());
    std::ifstream shipped(PLUMRAE_DATA_DIR "/jap.otf", std::ios::binary);
    Member font = named("jap.otf");
    font.data.assign(std::istreambuf_iterator<char>(shipped), {});
    write(build_zip({font}));
    ASSERT_EQ(mount_extra_archive(path), "");
    al_set_physfs_file_interface();
    ASSERT_TRUE(asset_in_archive("jap.otf"));
    std::string why;
    ALLEGRO_FONT* loaded = load_checked_font("jap.otf", -30, ALLEGRO_TTF_MONOCHROME, &why);
    ASSERT_NE(loaded, nullptr) << why;
    EXPECT_GT(al_get_text_width(loaded, "Plum Blossom"), 0);
    al_destroy_font(loaded);
}

} // namespace
