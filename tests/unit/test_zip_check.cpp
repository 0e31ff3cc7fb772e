#include "readers/zip_check.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace zip_builder;

// A plain end record: entries on this disk and in all, the directory's size
// and offset, the comment's length.
std::string end_record(uint32_t count, uint32_t directory, uint32_t offset = 0,
                       uint32_t comment = 0) {
    std::string out;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, directory);
    put32(out, offset);
    put16(out, comment);
    return out;
}

// A zip64 end record at record_at declaring count entries and a directory of
// directory bytes, then its locator.
std::string zip64_end(uint64_t record_at, uint64_t count, uint64_t directory) {
    std::string out;
    put_zip64_end(out, record_at, count, directory, 0);
    return out;
}

std::string with_comment(const std::string& comment) {
    Shape shape;
    shape.comment = comment;
    return build_zip({poem()}, shape);
}

std::string claiming(int64_t count, bool zip64 = false) {
    Shape shape;
    shape.claimed_count = count;
    shape.zip64 = zip64;
    return build_zip({poem()}, shape);
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A fake end record declaring 65,535 entries at this distance from the file's
// end, in a file longer than the tail libzip reads.
std::string record_back_from_end(size_t distance) {
    std::string out(80000, '\0');
    out.replace(out.size() - distance, 22, end_record(65535, 0));
    return out;
}

// A zip64 record at the file's start, far before the tail, then 70,000 bytes
// and the locator and end record that point back to it.
std::string zip64_record_before_the_tail(uint64_t count) {
    std::string record = zip64_end(0, count, 46).substr(0, 56);
    std::string out = record + std::string(70000, '\0');
    out += zip64_end(0, count, 46).substr(56) + end_record(0xffff, 0xffffffff, 0xffffffff);
    return out;
}

struct EndsCase {
    const char* name;
    std::string bytes;
    ZipEndFault fault;
    uint64_t value;
    size_t end_records;
};

constexpr uint64_t MAX_DIRECTORY = ZIP_MAX_DIRECTORY_BYTES;

// clang-format off
const EndsCase ENDS_CASES[] = {
    // name                              bytes                                                         fault                            value       end records
    {"one_entry",                        build_zip({poem()}),                                          ZipEndFault::None,               0,          1},
    {"entries_4096",                     build_zip(many(4096)),                                        ZipEndFault::None,               0,          1},
    {"zip64",                            claiming(1, true),                                            ZipEndFault::None,               0,          1},
    {"declares_4097",                    claiming(4097),                                               ZipEndFault::TooManyEntries,     4097,       1},
    {"zip64_declares_2_to_the_25",       claiming(int64_t(1) << 25, true),                             ZipEndFault::TooManyEntries,     1u << 25,   1},
    // One end record, its count 1, over a directory past the cap: libzip
    // would read every record of it, as Info-ZIP's count past 65,535; and
    // it reads every candidate's, so the cap is on them all together.
    {"directory_at_the_cap",             end_record(1, uint32_t(MAX_DIRECTORY)),                       ZipEndFault::None,               0,          1},
    {"directory_a_byte_over",            end_record(1, uint32_t(MAX_DIRECTORY + 1)),                   ZipEndFault::DirectoryTooLarge,  MAX_DIRECTORY + 1, 1},
    {"directories_over_in_all",          end_record(1, 600000) + end_record(1, 600000),                ZipEndFault::DirectoryTooLarge,  1200000,    2},
    {"zip64_directory_over",             zip64_end(0, 1, MAX_DIRECTORY + 1) + end_record(0xffff, 0xffffffff, 0xffffffff),
                                                                                                       ZipEndFault::DirectoryTooLarge,  MAX_DIRECTORY + 1, 1},
    // The plain record's 0xffff fields stand for the zip64 ones, and a
    // zip64 record that is not where the locator says declares nothing.
    {"zip64_record_missing",             std::string(56, 'x') + zip64_end(0, 1, 46).substr(56) + end_record(0xffff, 0xffffffff, 0xffffffff),
                                                                                                       ZipEndFault::None,               0,          1},
    {"zip64_record_before_the_tail",     zip64_record_before_the_tail(5000),                           ZipEndFault::TooManyEntries,     5000,       1},
    {"a_record_in_the_comment",          with_comment(end_record(65535, 0) + "x"),                     ZipEndFault::TooManyEntries,     65535,      2},
    {"eight_end_records",                with_comment(repeat(end_record(0, 0), 7)),                    ZipEndFault::None,               0,          8},
    {"nine_end_records",                 with_comment(repeat(end_record(0, 0), 8)),                    ZipEndFault::TooManyEndRecords,  9,          9},
    {"records_of_65535_in_the_comment", with_comment(repeat(end_record(65535, 0), 2978)),             ZipEndFault::TooManyEntries,     65535,      2},
    {"record_where_libzip_looks_last",   record_back_from_end(65558),                                  ZipEndFault::TooManyEntries,     65535,      1},
    {"record_a_byte_further_back",       record_back_from_end(65559),                                  ZipEndFault::NoEndRecord,        0,          0},
    {"record_in_a_file_of_22_bytes",     end_record(0, 0),                                             ZipEndFault::None,               0,          1},
    {"record_cut_short",                 end_record(0, 0).substr(0, 21),                               ZipEndFault::NoEndRecord,        0,          0},
    {"empty",                            "",                                                           ZipEndFault::NoEndRecord,        0,          0},
    {"text",                             "a text file named like an archive\n",                        ZipEndFault::NoEndRecord,        0,          0},
};
// clang-format on

void PrintTo(const EndsCase& c, std::ostream* os) {
    *os << c.name;
}

class ZipEndsTable : public ::testing::TestWithParam<EndsCase> {};

TEST_P(ZipEndsTable, EveryEndRecordLibzipWouldTryIsCapped) {
    const EndsCase& c = GetParam();
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    const ZipEnds ends = check_zip_ends(bytes, c.bytes.size());
    EXPECT_EQ(ends.fault, c.fault);
    EXPECT_EQ(ends.value, c.value);
    EXPECT_EQ(ends.end_records, c.end_records);
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipEndsTable, ::testing::ValuesIn(ENDS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The tail is read once, and a zip64 record only when the tail lacks it; a
// read that fails refuses the archive rather than judging it unread.
TEST(ZipEnds, ReadsTheTailOnceAndARecordBeforeIt) {
    const std::string bytes = zip64_record_before_the_tail(1);
    int reads = 0;
    const ZipRead read = [&](uint64_t offset, void* out, size_t size) {
        ++reads;
        if (offset > bytes.size() || size > bytes.size() - offset)
            return false;
        bytes.copy(static_cast<char*>(out), size, size_t(offset));
        return true;
    };
    const ZipEnds ends = check_zip_ends(read, bytes.size());
    EXPECT_EQ(ends.fault, ZipEndFault::None);
    EXPECT_EQ(reads, 2);

    const ZipRead failing = [](uint64_t, void*, size_t) { return false; };
    EXPECT_EQ(check_zip_ends(failing, bytes.size()).fault, ZipEndFault::Unreadable);
}

} // namespace
