#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "testing/TempDir.h"

TEST(TempDir, WritesFilesAndRemovesEverything) {
    std::filesystem::path kept;
    {
        cgtest::TempDir dir;
        kept = dir.path();
        auto f = dir.write("a/b/c.txt", "xyz");
        std::ifstream in(f);
        std::string s;
        in >> s;
        EXPECT_EQ(s, "xyz");
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}
