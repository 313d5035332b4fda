// The Foundation stand-in: bundle paths, path components, copying that never
// replaces and removal that never follows a link out of the folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/Foundation.h"
#include "testing/TempDir.h"

namespace fs = std::filesystem;
using Foundation::FileManager;

TEST(Foundation, BundlePathsAndComponents)
{
    const std::string exe = Foundation::MainBundleExecutablePath();
    EXPECT_EQ(fs::path(exe).filename(), "foundation_tests");
    EXPECT_FALSE(Foundation::MainBundlePath().empty());
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"/a/b", "/a"}, {"/a/b/", "/a"}, {"b", ""}, {"/b", "/"}, {"/", "/"}, {"a/b/c", "a/b"}};
    for (const Case& c : cases)
        EXPECT_EQ(Foundation::StringByDeletingLastPathComponent(c.in), c.out) << c.in;
}

TEST(Foundation, TemporaryDirectoryEndsInSlash)
{
    const char* saved = std::getenv("TMPDIR");
    const std::string keep = saved ? saved : "";
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(Foundation::TemporaryDirectory(), "/var/tmp/");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(Foundation::TemporaryDirectory(), "/tmp/");
    if (saved)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(Foundation, CopyNeverReplaces)
{
    cgtest::TempDir dir;
    const auto a = dir.write("a.txt", "alpha");
    const auto b = dir.write("b.txt", "beta");
    std::string error;
    EXPECT_FALSE(FileManager::CopyItemAtPath(a.string(), b.string(), &error));
    EXPECT_NE(error.find("b.txt"), std::string::npos);
    std::ifstream in(b);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "beta");
    EXPECT_TRUE(FileManager::CopyItemAtPath(a.string(), (dir.path() / "c.txt").string(), &error));
    EXPECT_EQ(fs::file_size(dir.path() / "c.txt"), 5u);
    EXPECT_FALSE(FileManager::CopyItemAtPath((dir.path() / "none").string(), (dir.path() / "d").string(), &error));

    fs::create_directories(dir.path() / "tree" / "sub");
    dir.write("tree/sub/leaf", "leaf");
    EXPECT_TRUE(FileManager::CopyItemAtPath((dir.path() / "tree").string(), (dir.path() / "copy").string(), &error));
    EXPECT_TRUE(fs::exists(dir.path() / "copy" / "sub" / "leaf"));
}

TEST(Foundation, RemovalNeverFollowsALinkOutOfTheFolder)
{
    cgtest::TempDir dir;
    fs::create_directories(dir.path() / "outside");
    dir.write("outside/keep.txt", "keep");
    fs::create_directories(dir.path() / "victim" / "deep");
    dir.write("victim/deep/x", "x");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "victim" / "link");
    std::string error;
    EXPECT_TRUE(FileManager::RemoveItemAtPath((dir.path() / "victim").string() + "/", &error)) << error;
    EXPECT_FALSE(fs::exists(dir.path() / "victim"));
    EXPECT_TRUE(fs::exists(dir.path() / "outside" / "keep.txt"));
    EXPECT_FALSE(FileManager::RemoveItemAtPath((dir.path() / "victim").string(), &error));
    EXPECT_FALSE(FileManager::FileExistsAtPath((dir.path() / "victim").string()));
    EXPECT_TRUE(FileManager::FileExistsAtPath((dir.path() / "outside").string()));
}
