#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "corefoundation/CFLayer.h"
#include "testing/Paths.h"
#include "testing/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct StringDeleter {
    void operator()(__CFString const* s) const { CF::Release(s); }
};
struct UrlDeleter {
    void operator()(__CFURL const* u) const { CF::Release(u); }
};
struct BundleDeleter {
    void operator()(__CFBundle* b) const { CF::Release(b); }
};
using String = std::unique_ptr<__CFString const, StringDeleter>;
using Url = std::unique_ptr<__CFURL const, UrlDeleter>;
using Bundle = std::unique_ptr<__CFBundle, BundleDeleter>;

std::string fsPath(__CFString const* s) {
    char buffer[4096];
    if (!CF::StringGetFileSystemRepresentation(s, buffer, sizeof buffer)) return "<failed>";
    return buffer;
}

Url urlOf(fs::path const& p) {
    String s(CF::StringCreateWithFileSystemRepresentation(p.c_str()));
    return Url(CF::URLCreateWithFileSystemPath(s.get(), false));
}

TEST(CFLayerStrings, WideCharactersRoundTripThroughUtf8) {
    String s(CF::StringCreateWithWide(L"/tmp/\u00e9t\u00e9/\U0001F600.bundle"));
    ASSERT_TRUE(s);
    EXPECT_EQ(CF::StringGetLength(s.get()), 17);
    std::string utf8 = fsPath(s.get());
    EXPECT_EQ(utf8, "/tmp/\xc3\xa9t\xc3\xa9/\xf0\x9f\x98\x80.bundle");
    String back(CF::StringCreateWithFileSystemRepresentation(utf8.c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::wstring(CF::StringGetCharacters(back.get())), CF::StringGetCharacters(s.get()));
}

TEST(CFLayerStrings, InvalidInputGivesNoString) {
    wchar_t const surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    wchar_t const tooLarge[] = {static_cast<wchar_t>(0x110000), 0};
    EXPECT_EQ(CF::StringCreateWithWide(nullptr), nullptr);
    EXPECT_EQ(CF::StringCreateWithWide(surrogate), nullptr);
    EXPECT_EQ(CF::StringCreateWithWide(tooLarge), nullptr);
    EXPECT_EQ(CF::StringCreateWithFileSystemRepresentation("bad \xff utf8"), nullptr);
    // A counted string stops at its count, not at the terminator.
    String part(CF::StringCreateWithWide(L"abcdef", 3));
    EXPECT_EQ(std::wstring(CF::StringGetCharacters(part.get())), L"abc");
}

TEST(CFLayerStrings, FileSystemFormMustFitTheBuffer) {
    String s(CF::StringCreateWithWide(L"abcd"));
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(CF::StringGetFileSystemRepresentation(s.get(), small, sizeof small));
    EXPECT_EQ(small[0], 'x');
    char exact[5];
    EXPECT_TRUE(CF::StringGetFileSystemRepresentation(s.get(), exact, sizeof exact));
    EXPECT_STREQ(exact, "abcd");
}

TEST(CFLayerUrls, KeepPathAndDirectoryMark) {
    String path(CF::StringCreateWithWide(L"/some/folder"));
    Url url(CF::URLCreateWithFileSystemPath(path.get(), true));
    ASSERT_TRUE(url);
    EXPECT_TRUE(CF::URLHasDirectoryPath(url.get()));
    String back(CF::URLCopyFileSystemPath(url.get()));
    EXPECT_EQ(std::wstring(CF::StringGetCharacters(back.get())), L"/some/folder");
    String empty(CF::StringCreateWithWide(L""));
    EXPECT_EQ(CF::URLCreateWithFileSystemPath(empty.get(), false), nullptr);
}

TEST(CFLayerFileRefs, SameFileThroughAnyPathGivesEqualReferences) {
    cgtest::TempDir dir;
    auto file = dir.write("a.bundle", "x");
    auto other = dir.write("b.bundle", "x");
    fs::create_symlink(file, dir.path() / "link.bundle");

    FSRef a{}, b{}, link{}, c{};
    ASSERT_TRUE(CF::FSPathMakeRef(file.c_str(), a));
    ASSERT_TRUE(CF::FSPathMakeRef((dir.path() / "." / "a.bundle").c_str(), b));
    ASSERT_TRUE(CF::FSPathMakeRef((dir.path() / "link.bundle").c_str(), link));
    ASSERT_TRUE(CF::FSPathMakeRef(other.c_str(), c));
    EXPECT_TRUE(CF::FSCompareFSRefs(a, b));
    EXPECT_TRUE(CF::FSCompareFSRefs(a, link));
    EXPECT_FALSE(CF::FSCompareFSRefs(a, c));

    char buffer[4096];
    ASSERT_TRUE(CF::FSRefMakePath(link, buffer, sizeof buffer));
    EXPECT_EQ(fs::path(buffer), fs::canonical(file));
    EXPECT_FALSE(CF::FSRefMakePath(a, buffer, 3));  // does not fit
}

TEST(CFLayerFileRefs, MissingPathsAndForeignReferencesFail) {
    cgtest::TempDir dir;
    FSRef ref{};
    EXPECT_FALSE(CF::FSPathMakeRef((dir.path() / "absent").c_str(), ref));
    EXPECT_FALSE(CF::FSPathMakeRef("", ref));
    EXPECT_FALSE(CF::FSPathMakeRef(nullptr, ref));
    FSRef zero{};
    char buffer[64];
    EXPECT_FALSE(CF::FSRefMakePath(zero, buffer, sizeof buffer));
    EXPECT_FALSE(CF::FSCompareFSRefs(zero, zero));
    EXPECT_EQ(CF::URLCreateFromFSRef(zero), nullptr);
}

TEST(CFLayerFileRefs, HomeFolderIsHomeVariable) {
    cgtest::TempDir dir;
    char const* saved = std::getenv("HOME");
    std::string keep = saved ? saved : "";
    setenv("HOME", dir.path().c_str(), 1);
    FSRef home{}, expected{};
    EXPECT_TRUE(CF::FSFindHomeFolder(home));
    ASSERT_TRUE(CF::FSPathMakeRef(dir.path().c_str(), expected));
    EXPECT_TRUE(CF::FSCompareFSRefs(home, expected));
    unsetenv("HOME");
    EXPECT_FALSE(CF::FSFindHomeFolder(home));
    if (saved) setenv("HOME", keep.c_str(), 1);
}

TEST(CFLayerBundles, LoadLookUpAndShareOneObjectPerFile) {
    auto probe = cgtest::libDir() / "cf_probe.bundle";
    Url url = urlOf(probe);
    Bundle first(CF::BundleCreate(url.get()));
    ASSERT_TRUE(first);
    EXPECT_FALSE(CF::BundleIsExecutableLoaded(first.get()));
    String name(CF::StringCreateWithWide(L"cf_probe_count"));
    EXPECT_EQ(CF::BundleGetFunctionPointerForName(first.get(), name.get()), nullptr);  // not loaded yet

    ASSERT_TRUE(CF::BundleLoadExecutable(first.get()));
    auto count = reinterpret_cast<int (*)()>(CF::BundleGetFunctionPointerForName(first.get(), name.get()));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1);

    Bundle second(CF::BundleCreate(url.get()));
    EXPECT_EQ(second.get(), first.get());
    EXPECT_TRUE(CF::BundleIsExecutableLoaded(second.get()));
    EXPECT_EQ(count(), 2);

    String id(CF::StringCreateWithWide(L"cf_probe"));
    EXPECT_EQ(CF::BundleGetBundleWithIdentifier(id.get()), first.get());
    String missing(CF::StringCreateWithWide(L"no_such_routine"));
    EXPECT_EQ(CF::BundleGetFunctionPointerForName(first.get(), missing.get()), nullptr);
}

TEST(CFLayerBundles, FilesThatAreNoModulesDoNotLoad) {
    cgtest::TempDir dir;
    auto text = dir.write("text.bundle", "this is not an ELF file");
    fs::create_directory(dir.path() / "folder.bundle");
    for (auto const& p : {text, dir.path() / "folder.bundle"}) {
        Url url = urlOf(p);
        Bundle bundle(CF::BundleCreate(url.get()));
        ASSERT_TRUE(bundle) << p;
        EXPECT_FALSE(CF::BundleLoadExecutable(bundle.get())) << p;
        EXPECT_FALSE(CF::BundleIsExecutableLoaded(bundle.get()));
    }
    Url absent = urlOf(dir.path() / "absent.bundle");
    EXPECT_EQ(CF::BundleCreate(absent.get()), nullptr);
}

TEST(CFLayerBundles, MainBundleFrameworksIsTheLibraryFolder) {
    __CFBundle* main = CF::BundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, CF::BundleGetMainBundle());
    Url frameworks(CF::BundleCopyPrivateFrameworksURL(main));
    ASSERT_TRUE(frameworks);
    EXPECT_TRUE(CF::URLHasDirectoryPath(frameworks.get()));
    String fpath(CF::URLCopyFileSystemPath(frameworks.get()));
    EXPECT_EQ(fs::path(fsPath(fpath.get())), fs::canonical(cgtest::libDir()));
    Url root(CF::BundleCopyBundleURL(main));
    String rpath(CF::URLCopyFileSystemPath(root.get()));
    EXPECT_EQ(fs::path(fsPath(rpath.get())), fs::canonical(cgtest::libDir()).parent_path());

    String exe(CF::StringCreateWithWide(L"corefoundation_tests"));
    EXPECT_EQ(CF::BundleGetBundleWithIdentifier(exe.get()), main);
    CF::Release(main);  // never releases the main bundle
    EXPECT_EQ(CF::BundleGetMainBundle(), main);
}

}  // namespace

namespace {

// Exit-time code (static destructors of other libraries) may still convert
// paths after this thread's conversion state was closed.
struct ConvertsAtExit {
    ~ConvertsAtExit() {
        __CFString const* s = CF::StringCreateWithWide(L"/exit/\u00e9");
        char buffer[32];
        bool const ok = s != nullptr && CF::StringGetFileSystemRepresentation(s, buffer, sizeof buffer) &&
                        std::string(buffer) == "/exit/\xc3\xa9";
        CF::Release(s);
        if (!ok) std::abort();
    }
};

TEST(CFLayerStrings, ConversionsStillWorkFromExitTimeCode) {
    String s(CF::StringCreateWithWide(L"/now"));
    EXPECT_EQ(fsPath(s.get()), "/now");  // opens this thread's conversion state
    static ConvertsAtExit at_exit;
}

}  // namespace
