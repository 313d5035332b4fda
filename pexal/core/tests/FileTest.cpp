#include "pexal/PX_File.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "testing/TempDir.h"


namespace {

std::wstring wide(std::filesystem::path const& p) { return p.wstring(); }

std::set<std::wstring> list_all(PX_Directory& dir) {
    std::set<std::wstring> names;
    for (PX_String n = dir.first_file(); !n.is_empty(); n = dir.next_file()) names.insert(n.text());
    return names;
}

TEST(Directory, ListsOnlyRegularFiles) {
    cgtest::TempDir tmp;
    tmp.write("a.txt", "A");
    tmp.write("b.ttf", "BB");
    std::filesystem::create_directory(tmp.path() / "sub");
    std::filesystem::create_symlink(tmp.path() / "a.txt", tmp.path() / "link");
    std::wstring const path = wide(tmp.path());

    PX_Directory dir(path.c_str());
    EXPECT_EQ(list_all(dir), (std::set<std::wstring>{L"a.txt", L"b.ttf"}));
    EXPECT_TRUE(dir.next_file().is_empty());  // stays at its end

    std::wstring const with_separator = path + L"/";
    dir.set_pathname(with_separator.c_str());
    EXPECT_EQ(list_all(dir), (std::set<std::wstring>{L"a.txt", L"b.ttf"}));
    EXPECT_STREQ(dir.pathname(), with_separator.c_str());
}

TEST(Directory, NonFoldersAndMissingSearches) {
    cgtest::TempDir tmp;
    auto const file = tmp.write("only.bin", "x");
    struct Case {
        char const* what;
        std::wstring path;
    } const cases[] = {
        {"a regular file", wide(file)},
        {"nothing", wide(tmp.path() / "missing")},
        {"an empty folder", wide(tmp.path() / "empty")},
    };
    std::filesystem::create_directory(tmp.path() / "empty");
    for (auto const& c : cases) {
        PX_Directory dir(c.path.c_str());
        EXPECT_TRUE(dir.first_file().is_empty()) << c.what;
        EXPECT_TRUE(dir.next_file().is_empty()) << c.what;
    }
    PX_Directory none;
    EXPECT_TRUE(none.next_file().is_empty());
    EXPECT_TRUE(none.first_file().is_empty());
    EXPECT_EQ(none.pathname(), nullptr);
}

TEST(Directory, NonAsciiNames) {
    cgtest::TempDir tmp;
    tmp.write("caf\xC3\xA9.otf", "x");
    std::wstring const path = wide(tmp.path());
    PX_Directory dir(path.c_str());
    EXPECT_STREQ(dir.first_file().text(), L"caf\u00E9.otf");
}

// Lists a folder that cannot be read: an empty name and an error, no exception.
bool unreadable_listing_reports_an_error(std::wstring const& path) {
    PX_Directory dir(path.c_str());
    try {
        PX_String const name = dir.first_file();
        return name.is_empty() && dir.error() != 0;
    } catch (...) {
        return false;
    }
}

TEST(Directory, UnreadableFolderIsAnErrorNotAnException) {
    cgtest::TempDir tmp;
    auto const locked = tmp.path() / "locked";
    std::filesystem::create_directory(locked);
    tmp.write("locked/x", "x");
    ::chmod(tmp.path().c_str(), 0755);
    ::chmod(locked.c_str(), 0);
    std::wstring const path = wide(locked);
    if (::geteuid() != 0) {
        EXPECT_TRUE(unreadable_listing_reports_an_error(path));
    } else {
        // Folder permissions do not bind the superuser: list as an ordinary user
        // in a child process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
                std::_Exit(unreadable_listing_reports_an_error(path) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    ::chmod(locked.c_str(), 0700);
}

TEST(File, WriteReadAndClose) {
    cgtest::TempDir tmp;
    std::wstring const path = wide(tmp.path() / "data.bin");
    PX_File file(path.c_str());
    char payload[] = "0123456789";
    char back[11] = {};
    EXPECT_EQ(file.read(back, 3), 0);  // not open
    ASSERT_NE(file.open(PX_FILE_CREATE), nullptr);
    EXPECT_EQ(file.write(payload, 10), 1);
    EXPECT_EQ(file.close(), 1);
    EXPECT_EQ(file.close(), 0);

    ASSERT_NE(file.open(PX_FILE_READ), nullptr);
    EXPECT_EQ(file.read(back, 10), 1);
    EXPECT_STREQ(back, payload);
    EXPECT_EQ(file.read(back, 1), 0);  // end of file: no byte moves, no endless loop
    EXPECT_EQ(file.write(payload, 2), 0);  // opened for reading only
    file.close();

    ASSERT_NE(file.open(PX_FILE_READ_WRITE), nullptr);
    EXPECT_EQ(file.read(back, 4), 1);
    EXPECT_EQ(file.read(back, 100), 0);  // fewer bytes than asked remain
    // the file is closed by the destructor
}

TEST(File, OpenFailuresAreReported) {
    cgtest::TempDir tmp;
    std::wstring const missing = wide(tmp.path() / "missing.bin");
    std::wstring const in_missing_folder = wide(tmp.path() / "no" / "such.bin");
    PX_File none;
    EXPECT_EQ(none.open(PX_FILE_READ), nullptr);  // no path
    PX_File file(missing.c_str());
    EXPECT_EQ(file.open(PX_FILE_READ), nullptr);
    EXPECT_EQ(file.open(PX_FILE_READ_WRITE), nullptr);
    EXPECT_EQ(file.open(77), nullptr);  // any other mode reads
    EXPECT_EQ(file.close(), 0);
    PX_File nested(in_missing_folder.c_str());
    EXPECT_EQ(nested.open(PX_FILE_CREATE), nullptr);
    EXPECT_EQ(nested.write(nullptr, 0), 0);
}

}  // namespace
