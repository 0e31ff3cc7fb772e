/*
 * Tests how a poem collection's text becomes poems, and how the game loads that collection from
 * its data directory. parse_poem_records reads the whole text at once. PoemReader reads the same
 * text in pieces through start_poem_reader, feed_poem_reader and finish_poem_reader, and the tests
 * check that both ways give the same records and the same faults. PoemFault values give a kind, a
 * line and a count, and each test checks them. The PoemLoading fixture mounts a fresh temporary
 * directory with PhysicsFS and loads the font under the standard file interface before switching
 * to PhysicsFS. Some tests swap in a byte-counting stdio interface around load_poems, then switch
 * back to PhysicsFS.
 */
#include "game/poems.h"

#include <allegro5/allegro_physfs.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using Records = std::vector<PoemRecord>;

// Builds an expected record, moving the title and the three verses into place in that order.
PoemRecord poem(std::string title, std::string v1, std::string v2, std::string v3) {
    return PoemRecord{std::move(title), {std::move(v1), std::move(v2), std::move(v3)}};
}

// Joins `times` copies of `piece`; zero copies give an empty string. For example, repeat("v", 300)
// is a 300-byte line, longer than a verse may be.
std::string repeat(const std::string& piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

// "あ" is three bytes: 253 ASCII bytes and it would end at byte 256.
const std::string A_KANA = "\xE3\x81\x82";

// One row of the parse table: the input bytes, the record limit passed to the parser, and the
// records expected back, in order.
struct ParseCase {
    const char* name;
    std::string text;
    // SIZE_MAX means no limit in practice, and zero must give no records at all.
    size_t max_records;
    Records expected;
};

// GoogleTest picks up this overload, so a failing case is printed by its name rather than as raw
// bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// A record is four lines in a row: a title, then three verses. A final newline starts no further
// line, so "T\na\nb\n" holds three lines and no record, while a last line of spaces still counts
// as a line. A blank line is a line too, which is why a blank between records shifts the second
// one to ("", U, d, e) and leaves f over. Trimming removes only space, tab, vertical tab, form
// feed and carriage return, not other spaces. Each byte that is not valid UTF-8 becomes one '?'.
const ParseCase PARSE_CASES[] = {
    {"empty_text", "", SIZE_MAX, {}},
    {"only_blank_lines_short", "\n\n\n", SIZE_MAX, {}},
    {"four_blank_lines_are_an_empty_record", "\n\n\n\n", SIZE_MAX, {poem("", "", "", "")}},
    {"four_lines_no_final_newline", "T\na\nb\nc", SIZE_MAX, {poem("T", "a", "b", "c")}},
    {"final_newline_starts_no_record", "T\na\nb\n", SIZE_MAX, {}},
    {"last_line_of_spaces_is_a_line", "T\na\nb\n   ", SIZE_MAX, {poem("T", "a", "b", "")}},
    {"eight_lines_then_blank",
     "T\na\nb\nc\nU\nd\ne\nf\n\n",
     SIZE_MAX,
     {poem("T", "a", "b", "c"), poem("U", "d", "e", "f")}},
    {"seven_lines", "T\na\nb\nc\nU\nd\ne\n", SIZE_MAX, {poem("T", "a", "b", "c")}},
    {"blank_line_between_records_shifts",
     "T\na\nb\nc\n\nU\nd\ne\nf\n",
     SIZE_MAX,
     {poem("T", "a", "b", "c"), poem("", "U", "d", "e")}},
    {"crlf_same_as_lf",
     "T\r\na\r\nb\r\nc\r\nU\r\nd\r\ne\r\nf\r\n",
     SIZE_MAX,
     {poem("T", "a", "b", "c"), poem("U", "d", "e", "f")}},
    {"trims_allegro_white_space_only",
     " \tT \v\n\fa\r\n  b  c  \n\xC2\xA0"
     "c\xE3\x80\x80\n",
     SIZE_MAX,
     {poem("T", "a", "b  c",
           "\xC2\xA0"
           "c\xE3\x80\x80")}},
    {"verse_of_300_bytes_cut_to_254",
     "T\n" + repeat("v", 300) + "\nb\nc\n",
     SIZE_MAX,
     {poem("T", repeat("v", 254), "b", "c")}},
    {"verse_of_254_bytes_kept",
     "T\n" + repeat("v", 254) + "\nb\nc",
     SIZE_MAX,
     {poem("T", repeat("v", 254), "b", "c")}},
    {"character_straddling_byte_254_dropped_whole",
     "T\n" + repeat("v", 253) + A_KANA + "\nb\nc",
     SIZE_MAX,
     {poem("T", repeat("v", 253), "b", "c")}},
    {"character_ending_at_byte_254_kept",
     "T\n" + repeat("v", 251) + A_KANA + "w\nb\nc",
     SIZE_MAX,
     {poem("T", repeat("v", 251) + A_KANA, "b", "c")}},
    {"valid_multibyte_text_byte_identical",
     "\xE6\x98\xA5\n\xC3\xA9t\xC3\xA9\n\xF0\x9F\x8C\xB8\n\xE2\x80\x94\n",
     SIZE_MAX,
     {poem("\xE6\x98\xA5", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x8C\xB8", "\xE2\x80\x94")}},
    {"invalid_bytes_replaced_one_each",
     "a\xFF\xFE"
     "b\n\xC0\xAF\n\xED\xA0\x80\nz\xE3\x81",
     SIZE_MAX,
     {poem("a??b", "??", "???", "z??")}},
    {"nul_bytes_replaced",
     std::string("T\0x\na\nb\0\nc", 10),
     SIZE_MAX,
     {poem("T?x", "a", "b?", "c")}},
    {"code_point_past_10ffff_replaced",
     "T\n\xF4\x90\x80\x80\nb\nc",
     SIZE_MAX,
     {poem("T", "????", "b", "c")}},
    {"max_records_respected",
     "T\na\nb\nc\nU\nd\ne\nf\nV\ng\nh\ni\n",
     2,
     {poem("T", "a", "b", "c"), poem("U", "d", "e", "f")}},
    {"max_records_zero", "T\na\nb\nc\n", 0, {}},
    {"utf8_byte_order_mark_skipped",
     "\xEF\xBB\xBFT\na\nb\nc",
     SIZE_MAX,
     {poem("T", "a", "b", "c")}},
    {"byte_order_mark_past_the_start_is_text",
     "T\n\xEF\xBB\xBF"
     "a\nb\nc",
     SIZE_MAX,
     {poem("T",
           "\xEF\xBB\xBF"
           "a",
           "b", "c")}},
    {"utf16_little_endian_gives_nothing",
     std::string("\xFF\xFET\0\n\0a\0\n\0b\0\n\0c\0", 16),
     SIZE_MAX,
     {}},
    {"utf16_big_endian_gives_nothing",
     std::string("\xFE\xFF\0T\0\n\0a\0\n\0b\0\n\0c", 16),
     SIZE_MAX,
     {}},
    {"carriage_returns_alone_give_one_line", "T\ra\rb\rc\r", SIZE_MAX, {}},
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

// Verses are cut to 254 bytes at a character boundary. 253 'v' plus a three-byte kana would end at
// byte 256, so the kana is dropped whole. 251 'v' plus the kana end at byte 254 and are kept, and
// the 'w' after them is dropped.
TEST_P(ParseTable, GivesTheExpectedRecords) {
    const ParseCase& c = GetParam();
    Records got = parse_poem_records(c.text.data(), c.text.size(), c.max_records);
    // The sizes are asserted first, so the loop below never indexes past either vector.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].title, c.expected[i].title) << "record " << i;
        for (int v = 0; v < VERSES_PER_POEM; ++v)
            EXPECT_EQ(got[i].verses[v], c.expected[i].verses[v])
                << "record " << i << " verse " << v;
    }
}

// Each case's name becomes the test name, so every name must be a valid GoogleTest name: letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Poems, ParseTable, ::testing::ValuesIn(PARSE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Turns each fault into a (kind, line, count) tuple, so that two whole fault lists compare with
// one EXPECT_EQ and print readably when they differ.
std::vector<std::tuple<PoemFaultKind, size_t, size_t>> fault_list(const std::vector<PoemFault>& f) {
    std::vector<std::tuple<PoemFaultKind, size_t, size_t>> list;
    list.reserve(f.size());
    for (const PoemFault& fault : f)
        list.emplace_back(fault.kind, fault.line, fault.count);
    return list;
}

// The file comes in pieces of any size: fed a byte at a time, the reader finds
// the same poems and the same faults as from the whole text at once.
TEST_P(ParseTable, ByteByByteGivesTheSameAsAWhole) {
    const ParseCase& c = GetParam();
    std::vector<PoemFault> whole_faults;
    // The whole-text parse with a fault list is the reference for the piecewise read below.
    Records whole = parse_poem_records(c.text.data(), c.text.size(), c.max_records, &whole_faults);
    std::vector<PoemFault> faults;
    // The reader gets the case's record limit, no byte limit, and its own fault list.
    PoemReader reader = start_poem_reader(c.max_records, SIZE_MAX, &faults);
    for (char byte : c.text) {
        // A false return means the reader wants no more input, so feeding stops there, as a
        // loader's read loop would.
        if (!feed_poem_reader(reader, &byte, 1))
            break;
    }
    // A last line with no newline, as in "T\na\nb\nc", can only complete its record here, when the
    // reader is finished.
    Records got = finish_poem_reader(reader);
    ASSERT_EQ(got.size(), whole.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].title, whole[i].title) << "record " << i;
        for (int v = 0; v < VERSES_PER_POEM; ++v)
            EXPECT_EQ(got[i].verses[v], whole[i].verses[v]) << "record " << i << " verse " << v;
    }
    EXPECT_EQ(fault_list(faults), fault_list(whole_faults));
}

// One whole-file fault: `kind` is the fault the text must raise, and `refused` is what
// is_file_fault must answer for that kind.
struct FileFaultCase {
    const char* name;
    std::string text;
    PoemFaultKind kind;
    bool refused; // the game does not play the file
};

void PrintTo(const FileFaultCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const FileFaultCase FILE_FAULT_CASES[] = {
    // name                     text                                                  fault                         refused
    {"utf16_little_endian",     std::string("\xFF\xFEP\0l\0u\0m\0\n\0", 12),             PoemFaultKind::Utf16,         true},
    {"utf16_big_endian",        std::string("\xFE\xFF\0P\0l\0u\0m\0\n", 12),             PoemFaultKind::Utf16,         true},
    {"carriage_returns_alone",  "Plum\rone\rtwo\rthree\r",                              PoemFaultKind::CrLineEnds,    true},
    {"byte_order_mark",         "\xEF\xBB\xBFPlum\none\ntwo\nthree\n",                  PoemFaultKind::ByteOrderMark, false},
};
// clang-format on

class FileFaults : public ::testing::TestWithParam<FileFaultCase> {};

TEST_P(FileFaults, AreNotedOnceAtTheFirstLine) {
    const FileFaultCase& c = GetParam();
    std::vector<PoemFault> faults;
    // The records are ignored here; only the faults matter.
    parse_poem_records(c.text.data(), c.text.size(), SIZE_MAX, &faults);
    // A CR-only file is a single line that forms no record. Even so, it must report only its file
    // fault, and no ShortRecord alongside it.
    ASSERT_EQ(faults.size(), 1u) << "no other fault hides the cause";
    EXPECT_EQ(faults[0].kind, c.kind);
    EXPECT_EQ(faults[0].line, 1u);
    // In the table, UTF-16 and lone carriage returns are refused, while a byte order mark is only
    // noted.
    EXPECT_EQ(is_file_fault(c.kind), c.refused);
    EXPECT_FALSE(describe_file_fault(faults[0]).empty());
}

INSTANTIATE_TEST_SUITE_P(Poems, FileFaults, ::testing::ValuesIn(FILE_FAULT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PoemReader, ByteLimitStopsInsideALineAndKeepsTheRecordsBefore) {
    const std::string text = "T\na\nb\nc\nU\nd\n" + std::string(100, 'x') + "\nf\n";
    std::vector<PoemFault> faults;
    PoemReader reader = start_poem_reader(SIZE_MAX, 40, &faults);
    // Reaching the byte limit makes feeding return false.
    EXPECT_FALSE(feed_poem_reader(reader, text.data(), text.size()));
    Records got = finish_poem_reader(reader);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].kind, PoemFaultKind::LineTooLong);
    EXPECT_EQ(faults[0].line, 7u);
    EXPECT_EQ(faults[0].count, 40u - 12u);
}

// The limit equals the text's 7 bytes exactly. A file that ends right at its limit is whole: it is
// not cut and raises no fault.
TEST(PoemReader, FileEndingRightAtTheLimitIsWhole) {
    const std::string text = "T\na\nb\nc";
    std::vector<PoemFault> faults;
    PoemReader reader = start_poem_reader(SIZE_MAX, text.size(), &faults);
    EXPECT_TRUE(feed_poem_reader(reader, text.data(), text.size()));
    EXPECT_EQ(finish_poem_reader(reader).size(), 1u);
    EXPECT_TRUE(faults.empty());
}

// A 64 MB title in 1 MB pieces: the reader never holds more of it than the
// title's limit and a character, yet notes its full length, and white space
// round a short title costs nothing either.
TEST(PoemReader, KeepsNoMoreOfALineThanItsLimitNeeds) {
    // 64 pieces of 1 MiB each form one title line with no newline yet.
    const std::string piece(1024 * 1024, 'x');
    std::vector<PoemFault> faults;
    PoemReader reader = start_poem_reader(SIZE_MAX, SIZE_MAX, &faults);
    for (int i = 0; i < 64; ++i) {
        feed_poem_reader(reader, piece.data(), piece.size());
        // `kept` is what the reader holds of the current line. TITLE_MAX_BYTES plus 4 leaves room
        // for one more UTF-8 character of up to four bytes.
        ASSERT_LE(reader.kept.size(), TITLE_MAX_BYTES + 4);
    }
    // 8 MiB of spaces on each side of "verse" must be trimmed away, leaving just "verse".
    const std::string spaces(8 * 1024 * 1024, ' ');
    const std::string rest = "\n" + spaces + "verse" + spaces + "\nb\nc\n";
    feed_poem_reader(reader, rest.data(), rest.size());
    Records got = finish_poem_reader(reader);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].title, std::string(TITLE_MAX_BYTES, 'x'));
    EXPECT_EQ(got[0].verses[0], "verse");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].kind, PoemFaultKind::TitleCut);
    // The TitleCut count is the line's full length in bytes, not the kept length.
    EXPECT_EQ(faults[0].count, 64u * 1024 * 1024);
}

TEST(PoemParser, LongTitleCutAtACharacterBoundary) {
    // 10000 kana of three bytes each make a 30000-byte title.
    std::string text = repeat(A_KANA, 10000) + "\na\nb\nc\n";
    Records got = parse_poem_records(text.data(), text.size(), SIZE_MAX);
    ASSERT_EQ(got.size(), 1u);
    // Integer division gives the number of whole kana that fit, since the cut never splits a
    // character.
    EXPECT_EQ(got[0].title, repeat(A_KANA, TITLE_MAX_BYTES / 3));
}

TEST(PoemParser, TenMegabyteLinesAreCutNotKept) {
    const std::string huge(10 * 1024 * 1024, 'x');
    // A huge title and a huge first verse are cut. The huge line after "c" starts a second record
    // that never completes, so only one record comes back.
    std::string text = huge + "\n" + huge + "\nb\nc\n" + huge;
    Records got = parse_poem_records(text.data(), text.size(), SIZE_MAX);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].title.size(), TITLE_MAX_BYTES);
    EXPECT_EQ(got[0].verses[0].size(), size_t(VERSE_MAX_BYTES));
}

TEST(PoemParser, StopsAtMaxRecordsOfAHundredThousand) {
    // The 100000 four-line poems show that the record limit, not the text's length, decides how
    // many records return.
    std::string text = repeat("Title\nfirst verse\nsecond verse\nthird verse\n", 100000);
    EXPECT_EQ(parse_poem_records(text.data(), text.size(), size_t(LEVEL_COUNT)).size(),
              size_t(LEVEL_COUNT));
    EXPECT_EQ(parse_poem_records(text.data(), text.size(), SIZE_MAX).size(), 100000u);
}

TEST(PoemParser, NotesEveryMendAndTheDroppedRecord) {
    std::string text =
        "T\xFF\n" + repeat("v", 300) + "\nb\nc\n" + repeat("t", 5000) + "\nd\ne\nf\nU\nbad\xFF\n";
    std::vector<PoemFault> faults;
    Records got = parse_poem_records(text.data(), text.size(), SIZE_MAX, &faults);
    ASSERT_EQ(got.size(), 2u);
    // The bad byte on line 10 belongs to the dropped record and is not noted.
    ASSERT_EQ(faults.size(), 4u);
    EXPECT_EQ(faults[0].kind, PoemFaultKind::BadBytes);
    EXPECT_EQ(faults[0].line, 1u);
    EXPECT_EQ(faults[0].count, 1u);
    EXPECT_EQ(faults[1].kind, PoemFaultKind::VerseCut);
    EXPECT_EQ(faults[1].line, 2u);
    EXPECT_EQ(faults[1].count, 300u);
    EXPECT_EQ(faults[2].kind, PoemFaultKind::TitleCut);
    EXPECT_EQ(faults[2].line, 5u);
    EXPECT_EQ(faults[3].kind, PoemFaultKind::ShortRecord);
    EXPECT_EQ(faults[3].line, 9u);
    // The ShortRecord fault sits at the dropped record's first line, and its count is the number
    // of lines it had.
    EXPECT_EQ(faults[3].count, 2u);
}

// Counts the bytes the loader asks for, over plain stdio, to show that it
// stops once it has the poems a game can use.
size_t bytes_read_through_counter = 0;
// The directory that counting_fopen resolves paths against, set by each test before it switches
// interfaces.
std::string counting_dir;

// The returned FILE* becomes the Allegro file's userdata, which every other counting function
// reads back with al_get_file_userdata.
void* counting_fopen(const char* path, const char* mode) {
    return std::fopen((counting_dir + "/" + path).c_str(), mode);
}
bool counting_fclose(ALLEGRO_FILE* f) {
    return std::fclose(static_cast<FILE*>(al_get_file_userdata(f))) == 0;
}
// Counts the bytes fread actually delivered, not the bytes that were asked for.
size_t counting_fread(ALLEGRO_FILE* f, void* ptr, size_t size) {
    size_t got = std::fread(ptr, 1, size, static_cast<FILE*>(al_get_file_userdata(f)));
    bytes_read_through_counter += got;
    return got;
}
// Writing is refused by returning zero bytes written.
size_t counting_fwrite(ALLEGRO_FILE*, const void*, size_t) {
    return 0;
}
bool counting_fflush(ALLEGRO_FILE*) {
    return true;
}
int64_t counting_ftell(ALLEGRO_FILE* f) {
    return std::ftell(static_cast<FILE*>(al_get_file_userdata(f)));
}
bool counting_fseek(ALLEGRO_FILE* f, int64_t offset, int whence) {
    // The offset is narrowed to long for std::fseek.
    return std::fseek(static_cast<FILE*>(al_get_file_userdata(f)), long(offset), whence) == 0;
}
bool counting_feof(ALLEGRO_FILE* f) {
    return std::feof(static_cast<FILE*>(al_get_file_userdata(f))) != 0;
}
int counting_ferror(ALLEGRO_FILE* f) {
    return std::ferror(static_cast<FILE*>(al_get_file_userdata(f)));
}
const char* counting_ferrmsg(ALLEGRO_FILE*) {
    return "";
}
void counting_fclearerr(ALLEGRO_FILE* f) {
    std::clearerr(static_cast<FILE*>(al_get_file_userdata(f)));
}
int counting_fungetc(ALLEGRO_FILE*, int) {
    return -1;
}
// -1 reports the size as unknown, so the loader cannot learn the file's length from this
// interface.
off_t counting_fsize(ALLEGRO_FILE*) {
    return -1;
}

// The functions are listed by position, so they must follow the member order of Allegro's
// ALLEGRO_FILE_INTERFACE.
const ALLEGRO_FILE_INTERFACE COUNTING_INTERFACE = {
    counting_fopen,     counting_fclose,  counting_fread, counting_fwrite, counting_fflush,
    counting_ftell,     counting_fseek,   counting_feof,  counting_ferror, counting_ferrmsg,
    counting_fclearerr, counting_fungetc, counting_fsize,
};

// Each test gets an empty directory mounted as the game's data directory and
// the PhysicsFS file interface, as in the game; memory bitmaps stand in for a
// display.
class PoemLoading : public ::testing::Test {
  protected:
    // Allegro and its font, TTF and primitives add-ons are started once for the whole suite.
    static void SetUpTestSuite() {
        ASSERT_TRUE(al_init());
        al_init_font_addon();
        ASSERT_TRUE(al_init_ttf_addon());
        ASSERT_TRUE(al_init_primitives_addon());
    }

    void SetUp() override {
        // mkdtemp fills in the XXXXXX of `pattern` in place, so `pattern` then holds the created
        // directory's path.
        char pattern[] = "/tmp/plumrae-poems-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // PhysicsFS is started only if nothing has started it yet. started_physfs records this, so
        // TearDown shuts it down only when this fixture started it.
        if (!PHYSFS_isInit()) {
            ASSERT_NE(PHYSFS_init(nullptr), 0);
            started_physfs = true;
        }
        PHYSFS_permitSymbolicLinks(1); // as the game's start-up does
        ASSERT_NE(PHYSFS_mount(dir.c_str(), nullptr, 0), 0);
        // Memory bitmaps let cards and targets be made without a display.
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        // The font's file stays open for the font's life and keeps the
        // interface it was opened with, so it loads before the switch.
        al_set_standard_file_interface();
        // Monochrome rendering leaves glyph pixels without anti-aliased edges, so ink can be found
        // as exactly opaque black.
        font = al_load_ttf_font(PLUMRAE_DATA_DIR "/jap.otf", -30, ALLEGRO_TTF_MONOCHROME);
        ASSERT_NE(font, nullptr);
        al_set_physfs_file_interface();
        // The load tests check that this target is still current after load_poems.
        target = al_create_bitmap(8, 8);
        al_set_target_bitmap(target);
    }

    void TearDown() override {
        // The poems are released first, since their cards are bitmaps.
        release_poems(poems);
        al_set_standard_file_interface();
        al_set_target_bitmap(nullptr);
        al_destroy_bitmap(target);
        al_destroy_font(font);
        // The standard interface is restored before the mount is removed, so nothing reads through
        // PhysicsFS after that point.
        PHYSFS_unmount(dir.c_str());
        if (started_physfs)
            PHYSFS_deinit();
        std::filesystem::remove_all(dir);
    }

    void write_collection(const std::string& text) {
        // Binary mode keeps bytes such as lone carriage returns exactly as given.
        std::ofstream out(dir + "/haiku.txt", std::ios::binary);
        out << text;
    }

    bool load() {
        // Clearing the error first means the message checked is the one from this call alone.
        error.clear();
        return load_poems(font, poems, &error);
    }

    std::string dir;
    bool started_physfs = false;
    ALLEGRO_FONT* font = nullptr;
    ALLEGRO_BITMAP* target = nullptr;
    std::vector<HaikuEntry> poems;
    std::string error;
};

TEST_F(PoemLoading, FirstFourPoemsOfTheShippedCollectionWithDesignedCards) {
    std::ifstream in(PLUMRAE_DATA_DIR "/haiku.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    write_collection(text);
    ASSERT_TRUE(load()) << error;
    EXPECT_EQ(al_get_target_bitmap(), target);
    // The expected poems are the first LEVEL_COUNT records of the same text.
    Records records = parse_poem_records(text.data(), text.size(), size_t(LEVEL_COUNT));
    ASSERT_EQ(poems.size(), size_t(LEVEL_COUNT));
    for (size_t i = 0; i < poems.size(); ++i) {
        EXPECT_EQ(std::string(al_cstr(poems[i].title)), records[i].title);
        for (int v = 0; v < VERSES_PER_POEM; ++v)
            EXPECT_STREQ(poems[i].lines[v], records[i].verses[v].c_str());
        int x, y, w, h;
        al_get_ustr_dimensions(font, poems[i].title, &x, &y, &w, &h);
        ASSERT_NE(poems[i].card, nullptr);
        // A card is the title's measured box plus a 6-pixel margin on each side, 12 pixels in all.
        EXPECT_EQ(al_get_bitmap_width(poems[i].card), w + 12) << records[i].title;
        EXPECT_EQ(al_get_bitmap_height(poems[i].card), h + 12) << records[i].title;
    }
}

// The title's ink must sit inside its measured box at the 6 pixel margin: drawn
// at the bare margin, this font's glyphs fall off the bottom of the card.
TEST_F(PoemLoading, TitleInkLiesInsideTheCard) {
    // The descenders of "gjpqy" reach lowest below the baseline.
    write_collection("Plum Blossom gjpqy\na\nb\nc\n");
    ASSERT_TRUE(load()) << error;
    ALLEGRO_BITMAP* card = poems[0].card;
    int x, y, w, h;
    al_get_ustr_dimensions(font, poems[0].title, &x, &y, &w, &h);
    int ink = 0;
    int outside = 0;
    for (int py = 0; py < al_get_bitmap_height(card); ++py) {
        for (int px = 0; px < al_get_bitmap_width(card); ++px) {
            unsigned char r, g, b, a;
            al_unmap_rgba(al_get_pixel(card, px, py), &r, &g, &b, &a);
            // Only fully opaque pure black counts as ink, so the white box and the see-through
            // corners are skipped.
            if (a != 255 || r != 0 || g != 0 || b != 0)
                continue;
            ++ink;
            // Ink outside the box from (6, 6) to (6 + w, 6 + h) counts as outside.
            if (px < 6 || px >= 6 + w || py < 6 || py >= 6 + h)
                ++outside;
        }
    }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(outside, 0);
    unsigned char r, g, b, a;
    al_unmap_rgba(al_get_pixel(card, 0, 0), &r, &g, &b, &a);
    EXPECT_EQ(a, 0) << "the corner outside the rounded box is see-through";
    al_unmap_rgba(al_get_pixel(card, 3, al_get_bitmap_height(card) / 2), &r, &g, &b, &a);
    EXPECT_EQ(r, 255) << "the box is white";
}

TEST_F(PoemLoading, TenThousandCharacterTitleGivesAClippedCard) {
    write_collection(repeat("W", 10000) + "\na\nb\nc\n");
    ASSERT_TRUE(load()) << error;
    ASSERT_NE(poems[0].card, nullptr);
    // The width is clamped to title_card_max_width.
    EXPECT_EQ(al_get_bitmap_width(poems[0].card), title_card_max_width());
    // The height under 60 pixels shows a long title still gives a short, one-row-high card.
    EXPECT_LT(al_get_bitmap_height(poems[0].card), 60);
}

TEST_F(PoemLoading, EmptyTitleGivesABlankCardOfLineHeight) {
    write_collection("\na\nb\nc\n");
    ASSERT_TRUE(load()) << error;
    ASSERT_NE(poems[0].card, nullptr);
    // With no text, the width is the margins alone.
    EXPECT_EQ(al_get_bitmap_width(poems[0].card), 12);
    EXPECT_EQ(al_get_bitmap_height(poems[0].card), al_get_font_line_height(font) + 12);
}

TEST_F(PoemLoading, MissingFileIsReportedAndLeavesPoemsAlone) {
    // No haiku.txt exists in the fresh directory.
    EXPECT_FALSE(load());
    EXPECT_EQ(error, "haiku.txt: not found in the game's data");
    EXPECT_TRUE(poems.empty());
    EXPECT_EQ(al_get_target_bitmap(), target);
}

// What stands at "haiku.txt" when it is no plain file, or one the game
// refuses as a whole: each is told, at once and without opening it when it
// is not a plain file (a named pipe would block the open for ever).
struct OddFile {
    // A row of the odd-file table. `make` builds the thing at the given path, and `says` is the
    // start of the expected error.
    const char* name;
    void (*make)(const std::string& path);
    const char* says;
};

void PrintTo(const OddFile& c, std::ostream* os) {
    *os << c.name;
}

void write_text(const std::string& path, const std::string& text) {
    // The temporary stream writes and closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(path, std::ios::binary) << text;
}

// clang-format off
const OddFile ODD_FILES[] = {
    // name              how it is made                                                             error
    {"a_directory",      [](const std::string& p) { mkdir(p.c_str(), 0755); },                       "haiku.txt: a directory, not a file"},
    {"a_named_pipe",     [](const std::string& p) { mkfifo(p.c_str(), 0644); },                      "haiku.txt: a named pipe (FIFO), not a file"},
    {"link_to_zeros",    [](const std::string& p) { (void)!symlink("/dev/zero", p.c_str()); },        "haiku.txt: a device, not a file"},
    {"link_to_nothing",  [](const std::string& p) { (void)!symlink("nowhere", p.c_str()); },
                                                                                                     "haiku.txt: a symbolic link to a file that does not exist"},
    {"sparse_gigabyte",  [](const std::string& p) { write_text(p, ""); (void)!truncate(p.c_str(), off_t(1) << 30); },
                                                                                                     "haiku.txt: line 1 does not end within the first 16 MB of the file, the most the game reads"},
    {"utf16",            [](const std::string& p) { write_text(p, std::string("\xFF\xFEP\0l\0u\0m\0\n\0", 12)); },
                                                                                                     "haiku.txt: the file is UTF-16 text; the game reads UTF-8 (save it as UTF-8)"},
    {"carriage_returns", [](const std::string& p) { write_text(p, "Plum\rone\rtwo\rthree\r"); },
                                                                                                     "haiku.txt: the file's lines end in a carriage return alone"},
};
// clang-format on

class OddFiles : public PoemLoading, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddFiles, AreReportedAndLeavePoemsAlone) {
    // Each row builds its odd thing where the collection should be.
    GetParam().make(dir + "/haiku.txt");
    counting_dir = dir;
    // The counting interface is in place only for the load, and PhysicsFS is restored straight
    // after.
    al_set_new_file_interface(&COUNTING_INTERFACE);
    bytes_read_through_counter = 0;
    const bool loaded = load();
    al_set_physfs_file_interface();
    EXPECT_FALSE(loaded);
    // rfind at position 0 tests whether the error starts with the row's message; anything after
    // that prefix may vary.
    EXPECT_EQ(error.rfind(GetParam().says, 0), 0u) << error;
    EXPECT_TRUE(poems.empty());
    // The sparse gigabyte and the link to /dev/zero must not be read much past the loader's read
    // cap, here allowing up to 64 KiB over POEM_READ_MAX_BYTES.
    EXPECT_LE(bytes_read_through_counter, POEM_READ_MAX_BYTES + 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Poems, OddFiles, ::testing::ValuesIn(ODD_FILES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoemLoading, UnreadableFileIsReportedAsSuch) {
    // Mode 000 stops only non-root users from reading.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads a file of mode 000";
    write_collection("A\na\nb\nc\n");
    ASSERT_EQ(chmod((dir + "/haiku.txt").c_str(), 0), 0);
    EXPECT_FALSE(load());
    EXPECT_EQ(error, "haiku.txt: cannot be opened (permission denied)");
}

TEST_F(PoemLoading, LinkedCollectionIsFollowed) {
    write_text(dir + "/mine.txt", "Mine\na\nb\nc\n");
    // Following the link relies on PHYSFS_permitSymbolicLinks(1) in SetUp.
    ASSERT_EQ(symlink((dir + "/mine.txt").c_str(), (dir + "/haiku.txt").c_str()), 0);
    ASSERT_TRUE(load()) << error;
    EXPECT_STREQ(al_cstr(poems[0].title), "Mine");
}

TEST_F(PoemLoading, ByteOrderMarkIsSkipped) {
    write_collection("\xEF\xBB\xBFPlum\na\nb\nc\n");
    ASSERT_TRUE(load()) << error;
    EXPECT_STREQ(al_cstr(poems[0].title), "Plum");
}

struct BadCollection {
    const char* name;
    std::string text;
};

void PrintTo(const BadCollection& c, std::ostream* os) {
    *os << c.name;
}

// Each text here is short of the four lines a record needs, or is four or more blank lines that
// trim to nothing.
const BadCollection NO_POEM_CASES[] = {
    {"empty", ""},
    {"three_lines", "Title\na\nb\n"},
    {"only_blank_lines", "\n\n\n\n\n\n\n\n\n"},
    {"blank_lines_with_spaces", "  \n\t\n\r\n \n"},
};

class NoCompletePoem : public PoemLoading, public ::testing::WithParamInterface<BadCollection> {};

TEST_P(NoCompletePoem, IsReportedAndLeavesPoemsAlone) {
    // A good load first, so the failed load below can be seen to keep the earlier poems.
    write_collection("Kept\na\nb\nc\n");
    ASSERT_TRUE(load()) << error;
    write_collection(GetParam().text);
    EXPECT_FALSE(load());
    EXPECT_EQ(error, "haiku.txt holds no complete poem: a poem is a title and three verse lines");
    ASSERT_EQ(poems.size(), 1u);
    EXPECT_STREQ(al_cstr(poems[0].title), "Kept");
    EXPECT_EQ(al_get_target_bitmap(), target);
}

INSTANTIATE_TEST_SUITE_P(Poems, NoCompletePoem, ::testing::ValuesIn(NO_POEM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoemLoading, HundredThousandPoemsLoadFourAndReadLittle) {
    // 100000 poems of about 44 bytes each, several megabytes in all.
    write_collection(repeat("A title\nfirst verse\nsecond verse\nthird verse\n", 100000));
    counting_dir = dir;
    al_set_new_file_interface(&COUNTING_INTERFACE);
    bytes_read_through_counter = 0;
    bool loaded = load();
    al_set_physfs_file_interface();
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(poems.size(), size_t(LEVEL_COUNT));
    // Stopping once LEVEL_COUNT poems are read keeps the reading under 256 KiB.
    EXPECT_LT(bytes_read_through_counter, 256u * 1024u);
}

TEST_F(PoemLoading, TenMegabyteLineIsReadToItsEndAndCut) {
    // The 10 MiB title is read through to its newline and cut. The 1000-byte second verse is cut
    // to VERSE_MAX_BYTES.
    write_collection(repeat("t", 10 * 1024 * 1024) + "\na\n" + repeat("v", 1000) + "\nc\n");
    ASSERT_TRUE(load()) << error;
    ASSERT_EQ(poems.size(), 1u);
    EXPECT_EQ(al_ustr_size(poems[0].title), TITLE_MAX_BYTES);
    EXPECT_EQ(std::string(poems[0].lines[1]), repeat("v", VERSE_MAX_BYTES));
}

TEST_F(PoemLoading, ReleaseEmptiesTheList) {
    write_collection("A\na\nb\nc\nB\nd\ne\nf\n");
    ASSERT_TRUE(load()) << error;
    ASSERT_EQ(poems.size(), 2u);
    // release_poems empties the vector as well as releasing what it holds.
    release_poems(poems);
    EXPECT_TRUE(poems.empty());
}

} // namespace
