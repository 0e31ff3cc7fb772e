#include "files/memory_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string read_all(ALLEGRO_FILE* file, size_t n) {
    std::string out(n, '\0');
    out.resize(al_fread(file, &out[0], n));
    return out;
}

// Read, sought and sized as a file, so a loader that takes an ALLEGRO_FILE
// (the font loader's FreeType stream) reads it as it reads a file on disk.
TEST(OwnedMemfile, ReadsSeeksAndSizesAsAFile) {
    ALLEGRO_FILE* file = open_owned_memfile(bytes_of("plum blossom"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(al_fsize(file), 12);
    EXPECT_EQ(read_all(file, 4), "plum");
    EXPECT_EQ(al_ftell(file), 4);
    EXPECT_FALSE(al_feof(file));
    EXPECT_TRUE(al_fseek(file, -7, ALLEGRO_SEEK_END));
    EXPECT_EQ(read_all(file, 100), "blossom");
    EXPECT_TRUE(al_feof(file));
    EXPECT_TRUE(al_fseek(file, 5, ALLEGRO_SEEK_SET));
    EXPECT_FALSE(al_feof(file));
    EXPECT_EQ(read_all(file, 2), "bl");
    EXPECT_FALSE(al_fseek(file, -8, ALLEGRO_SEEK_CUR)) << "before the first byte";
    EXPECT_FALSE(al_fseek(file, 13, ALLEGRO_SEEK_SET)) << "past the last byte";
    EXPECT_EQ(al_ftell(file), 7) << "a refused seek leaves the place";
    EXPECT_EQ(al_fwrite(file, "x", 1), 0u);
    // The bytes go with the file: the sanitized run reports them if not.
    EXPECT_TRUE(al_fclose(file));
}

TEST(OwnedMemfile, EmptyBytesReadNothing) {
    ALLEGRO_FILE* file = open_owned_memfile({});
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(al_fsize(file), 0);
    EXPECT_EQ(read_all(file, 8), "");
    EXPECT_TRUE(al_feof(file));
    al_fclose(file);
}

// The three sizes of the menu's font read one copy of its bytes: each file
// keeps its own place in them, and the last one closed lets them go.
TEST(OwnedMemfile, SharedBytesGoWithTheLastFile) {
    SharedBytes bytes = std::make_shared<const std::vector<unsigned char>>(bytes_of("plum"));
    const std::weak_ptr<const std::vector<unsigned char>> held = bytes;
    ALLEGRO_FILE* first = open_shared_memfile(bytes);
    ALLEGRO_FILE* second = open_shared_memfile(std::move(bytes));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(read_all(first, 2), "pl");
    EXPECT_EQ(read_all(second, 4), "plum");
    al_fclose(first);
    EXPECT_FALSE(held.expired());
    EXPECT_TRUE(al_fseek(second, 1, ALLEGRO_SEEK_SET));
    EXPECT_EQ(read_all(second, 4), "lum");
    al_fclose(second);
    EXPECT_TRUE(held.expired());
}

} // namespace
