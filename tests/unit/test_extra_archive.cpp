#include "files/asset.h"
#include "files/archive.h"
#include "search_path.h"
#include "zip_builder.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_physfs.h>
#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace zip_builder;

// What stands at the archive's path.
enum class At { Archive, NamedPipe, Directory, Nothing };

struct ArchiveCase {
    const char* name;
    At at;
    std::string bytes; // the archive, when At::Archive
    bool mounted;
    const char* refusal;  // said at start-up; "" for none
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

const char* const LINK_REFUSAL =
    "haiku.txt in it is a symbolic link, which the game does not follow inside an archive";

// clang-format off
const ArchiveCase ARCHIVE_CASES[] = {
    // name, what stands there, the archive; mounted, refusal; the file looked up, its state, the reason given
    {"plain", At::Archive, build_zip({poem()}),
     true, "", "haiku.txt", AssetFileState::Plain, ""},
    {"poem_a_link", At::Archive, build_zip({link_named("haiku.txt", "real"), named("real")}),
     false, LINK_REFUSAL, "haiku.txt", AssetFileState::Refused,
     "a symbolic link inside the archive, which the game does not follow, so the archive is not used"},
    {"sheet_beside_a_link", At::Archive, build_zip({link_named("haiku.txt", "real"), named("tiles.png")}),
     false, LINK_REFUSAL, "tiles.png", AssetFileState::Refused,
     "not read, because the archive is not used: haiku.txt in it is a symbolic link, which the game does not follow inside an archive"},
    {"too_many_entries", At::Archive, build_zip(many(4097)),
     false, "it lists 4097 entries, more than the 4096 the game reads", "haiku.txt", AssetFileState::Missing,
     "not found in the game's data; ARCHIVE is not used: it lists 4097 entries, more than the 4096 the game reads"},
    {"encrypted", At::Archive, build_zip({encrypted(poem())}),
     true, "", "haiku.txt", AssetFileState::Refused,
     "encrypted inside the archive, and the game takes no password"},
    {"bzip2", At::Archive, build_zip({bzip2(poem())}),
     true, "", "haiku.txt", AssetFileState::Refused,
     "compressed inside the archive by a method the game does not read (method 12; it reads stored and deflated entries)"},
    {"local_header_disagrees", At::Archive, build_zip({said_deflated(poem())}),
     true, "", "haiku.txt", AssetFileState::Refused,
     "damaged inside the archive: its local header does not match the archive's directory"},
    {"not_a_zip", At::Archive, std::string("a text file named like an archive\n"),
     false, "", "haiku.txt", AssetFileState::Missing, "not found in the game's data"},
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

// The archive at a scratch path, read and mounted as start-up does, on a
// search path of its own; the files then looked up through PhysicsFS's file
// interface, as the loaders look them up.
class ArchiveTable : public ::testing::TestWithParam<ArchiveCase> {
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
        if (extra_archive.mounted)
            PHYSFS_unmount(path.c_str());
        mount_extra_archive(scratch + "/none.zip");
        restore_search_path(saved);
        std::filesystem::remove_all(scratch);
    }

    void make(const ArchiveCase& c) {
        if (c.at == At::Archive) {
            std::ofstream(path, std::ios::binary) << c.bytes;
        } else if (c.at == At::NamedPipe) {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        } else if (c.at == At::Directory) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }
    }

    std::string scratch;
    std::string path;
    SavedSearchPath saved;
};

TEST_P(ArchiveTable, MountedOnlyWhenSafeAndItsFilesToldInWords) {
    const ArchiveCase& c = GetParam();
    make(c);
    // A named pipe would block an open that waits for a writer: the reading
    // runs first in a child process under an alarm, and again here only if
    // it returned there.
    ASSERT_EXIT(
        {
            alarm(10);
            mount_extra_archive(path);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(mount_extra_archive(path), c.refusal);
    EXPECT_EQ(extra_archive.mounted, c.mounted);
    EXPECT_EQ(extra_archive.path.empty(), c.at != At::Archive);

    al_set_physfs_file_interface();
    const AssetFileCheck check = check_asset_file(c.file);
    EXPECT_EQ(check.state, c.state);
    EXPECT_EQ(check.reason, with_archive(c.reason, path));
}

// What PhysicsFS reads through the game's own i/o over the archive's file:
// the member's bytes, from the start and again after a seek back.
TEST_F(ArchiveTable, PhysicsFsReadsTheMemberThroughTheOpenFile) {
    const Member member = poem();
    std::ofstream(path, std::ios::binary) << build_zip({member, named("tiles.png")});
    ASSERT_EQ(mount_extra_archive(path), "");
    ASSERT_TRUE(extra_archive.mounted);
    // The archive is read through the file opened at start-up: its name may
    // go, the file stays.
    ASSERT_EQ(unlink(path.c_str()), 0);
    PHYSFS_File* file = PHYSFS_openRead("haiku.txt");
    ASSERT_NE(file, nullptr) << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    std::string text(member.data.size(), '\0');
    EXPECT_EQ(PHYSFS_readBytes(file, &text[0], text.size()), PHYSFS_sint64(text.size()));
    EXPECT_EQ(text, member.data);
    ASSERT_NE(PHYSFS_seek(file, 6), 0);
    std::string rest(member.data.size() - 6, '\0');
    EXPECT_EQ(PHYSFS_readBytes(file, &rest[0], rest.size()), PHYSFS_sint64(rest.size()));
    EXPECT_EQ(rest, member.data.substr(6));
    PHYSFS_close(file);
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveTable, ::testing::ValuesIn(ARCHIVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
