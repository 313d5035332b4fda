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
    void operator()(__CFString const* s) const { CFRelease(s); }
};
struct UrlDeleter {
    void operator()(__CFURL const* u) const { CFRelease(u); }
};
struct BundleDeleter {
    void operator()(__CFBundle* b) const { CFRelease(b); }
};
using String = std::unique_ptr<__CFString const, StringDeleter>;
using Url = std::unique_ptr<__CFURL const, UrlDeleter>;
using Bundle = std::unique_ptr<__CFBundle, BundleDeleter>;

std::string fsPath(__CFString const* s) {
    char buffer[4096];
    if (!CFStringGetFileSystemRepresentation(s, buffer, sizeof buffer)) return "<failed>";
    return buffer;
}

Url urlOf(fs::path const& p) {
    String s(CFStringCreateWithFileSystemRepresentation(p.c_str()));
    return Url(CFURLCreateWithFileSystemPath(s.get(), false));
}

TEST(CFLayerStrings, WideCharactersRoundTripThroughUtf8) {
    String s(CFStringCreateWithWide(L"/tmp/\u00e9t\u00e9/\U0001F600.bundle"));
    ASSERT_TRUE(s);
    EXPECT_EQ(CFStringGetLength(s.get()), 17);
    std::string utf8 = fsPath(s.get());
    EXPECT_EQ(utf8, "/tmp/\xc3\xa9t\xc3\xa9/\xf0\x9f\x98\x80.bundle");
    String back(CFStringCreateWithFileSystemRepresentation(utf8.c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::wstring(CFStringGetCharacters(back.get())), CFStringGetCharacters(s.get()));
}

TEST(CFLayerStrings, InvalidInputGivesNoString) {
    wchar_t const surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    wchar_t const tooLarge[] = {static_cast<wchar_t>(0x110000), 0};
    EXPECT_EQ(CFStringCreateWithWide(nullptr), nullptr);
    EXPECT_EQ(CFStringCreateWithWide(surrogate), nullptr);
    EXPECT_EQ(CFStringCreateWithWide(tooLarge), nullptr);
    EXPECT_EQ(CFStringCreateWithFileSystemRepresentation("bad \xff utf8"), nullptr);
    // A counted string stops at its count, not at the terminator.
    String part(CFStringCreateWithWide(L"abcdef", 3));
    EXPECT_EQ(std::wstring(CFStringGetCharacters(part.get())), L"abc");
}

TEST(CFLayerStrings, FileSystemFormMustFitTheBuffer) {
    String s(CFStringCreateWithWide(L"abcd"));
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(CFStringGetFileSystemRepresentation(s.get(), small, sizeof small));
    EXPECT_EQ(small[0], 'x');
    char exact[5];
    EXPECT_TRUE(CFStringGetFileSystemRepresentation(s.get(), exact, sizeof exact));
    EXPECT_STREQ(exact, "abcd");
}

TEST(CFLayerUrls, KeepPathAndDirectoryMark) {
    String path(CFStringCreateWithWide(L"/some/folder"));
    Url url(CFURLCreateWithFileSystemPath(path.get(), true));
    ASSERT_TRUE(url);
    EXPECT_TRUE(CFURLHasDirectoryPath(url.get()));
    String back(CFURLCopyFileSystemPath(url.get()));
    EXPECT_EQ(std::wstring(CFStringGetCharacters(back.get())), L"/some/folder");
    String empty(CFStringCreateWithWide(L""));
    EXPECT_EQ(CFURLCreateWithFileSystemPath(empty.get(), false), nullptr);
}

TEST(CFLayerFileRefs, SameFileThroughAnyPathGivesEqualReferences) {
    cgtest::TempDir dir;
    auto file = dir.write("a.bundle", "x");
    auto other = dir.write("b.bundle", "x");
    fs::create_symlink(file, dir.path() / "link.bundle");

    FSRef a{}, b{}, link{}, c{};
    ASSERT_TRUE(FSPathMakeRef(file.c_str(), a));
    ASSERT_TRUE(FSPathMakeRef((dir.path() / "." / "a.bundle").c_str(), b));
    ASSERT_TRUE(FSPathMakeRef((dir.path() / "link.bundle").c_str(), link));
    ASSERT_TRUE(FSPathMakeRef(other.c_str(), c));
    EXPECT_TRUE(FSCompareFSRefs(a, b));
    EXPECT_TRUE(FSCompareFSRefs(a, link));
    EXPECT_FALSE(FSCompareFSRefs(a, c));

    char buffer[4096];
    ASSERT_TRUE(FSRefMakePath(link, buffer, sizeof buffer));
    EXPECT_EQ(fs::path(buffer), fs::canonical(file));
    EXPECT_FALSE(FSRefMakePath(a, buffer, 3));  // does not fit
}

TEST(CFLayerFileRefs, MissingPathsAndForeignReferencesFail) {
    cgtest::TempDir dir;
    FSRef ref{};
    EXPECT_FALSE(FSPathMakeRef((dir.path() / "absent").c_str(), ref));
    EXPECT_FALSE(FSPathMakeRef("", ref));
    EXPECT_FALSE(FSPathMakeRef(nullptr, ref));
    FSRef zero{};
    char buffer[64];
    EXPECT_FALSE(FSRefMakePath(zero, buffer, sizeof buffer));
    EXPECT_FALSE(FSCompareFSRefs(zero, zero));
    EXPECT_EQ(CFURLCreateFromFSRef(zero), nullptr);
}

TEST(CFLayerFileRefs, HomeFolderIsHomeVariable) {
    cgtest::TempDir dir;
    char const* saved = std::getenv("HOME");
    std::string keep = saved ? saved : "";
    setenv("HOME", dir.path().c_str(), 1);
    FSRef home{}, expected{};
    EXPECT_TRUE(FSFindHomeFolder(home));
    ASSERT_TRUE(FSPathMakeRef(dir.path().c_str(), expected));
    EXPECT_TRUE(FSCompareFSRefs(home, expected));
    unsetenv("HOME");
    EXPECT_FALSE(FSFindHomeFolder(home));
    if (saved) setenv("HOME", keep.c_str(), 1);
}

TEST(CFLayerBundles, LoadLookUpAndShareOneObjectPerFile) {
    auto probe = cgtest::libDir() / "cf_probe.bundle";
    Url url = urlOf(probe);
    Bundle first(CFBundleCreate(url.get()));
    ASSERT_TRUE(first);
    EXPECT_FALSE(CFBundleIsExecutableLoaded(first.get()));
    String name(CFStringCreateWithWide(L"cf_probe_count"));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(first.get(), name.get()), nullptr);  // not loaded yet

    ASSERT_TRUE(CFBundleLoadExecutable(first.get()));
    auto count = reinterpret_cast<int (*)()>(CFBundleGetFunctionPointerForName(first.get(), name.get()));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 1);

    Bundle second(CFBundleCreate(url.get()));
    EXPECT_EQ(second.get(), first.get());
    EXPECT_TRUE(CFBundleIsExecutableLoaded(second.get()));
    EXPECT_EQ(count(), 2);

    String id(CFStringCreateWithWide(L"cf_probe"));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(id.get()), first.get());
    String missing(CFStringCreateWithWide(L"no_such_routine"));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(first.get(), missing.get()), nullptr);
}

TEST(CFLayerBundles, FilesThatAreNoModulesDoNotLoad) {
    cgtest::TempDir dir;
    auto text = dir.write("text.bundle", "this is not an ELF file");
    fs::create_directory(dir.path() / "folder.bundle");
    for (auto const& p : {text, dir.path() / "folder.bundle"}) {
        Url url = urlOf(p);
        Bundle bundle(CFBundleCreate(url.get()));
        ASSERT_TRUE(bundle) << p;
        EXPECT_FALSE(CFBundleLoadExecutable(bundle.get())) << p;
        EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle.get()));
    }
    Url absent = urlOf(dir.path() / "absent.bundle");
    EXPECT_EQ(CFBundleCreate(absent.get()), nullptr);
}

TEST(CFLayerBundles, MainBundleFrameworksIsTheLibraryFolder) {
    __CFBundle* main = CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, CFBundleGetMainBundle());
    Url frameworks(CFBundleCopyPrivateFrameworksURL(main));
    ASSERT_TRUE(frameworks);
    EXPECT_TRUE(CFURLHasDirectoryPath(frameworks.get()));
    String fpath(CFURLCopyFileSystemPath(frameworks.get()));
    EXPECT_EQ(fs::path(fsPath(fpath.get())), fs::canonical(cgtest::libDir()));
    Url root(CFBundleCopyBundleURL(main));
    String rpath(CFURLCopyFileSystemPath(root.get()));
    EXPECT_EQ(fs::path(fsPath(rpath.get())), fs::canonical(cgtest::libDir()).parent_path());

    String exe(CFStringCreateWithWide(L"corefoundation_tests"));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(exe.get()), main);
    CFRelease(main);  // never releases the main bundle
    EXPECT_EQ(CFBundleGetMainBundle(), main);
}

}  // namespace

namespace {

// Exit-time code (static destructors of other libraries) may still convert
// paths after this thread's conversion state was closed.
struct ConvertsAtExit {
    ~ConvertsAtExit() {
        __CFString const* s = CFStringCreateWithWide(L"/exit/\u00e9");
        char buffer[32];
        bool const ok = s != nullptr && CFStringGetFileSystemRepresentation(s, buffer, sizeof buffer) &&
                        std::string(buffer) == "/exit/\xc3\xa9";
        CFRelease(s);
        if (!ok) std::abort();
    }
};

TEST(CFLayerStrings, ConversionsStillWorkFromExitTimeCode) {
    String s(CFStringCreateWithWide(L"/now"));
    EXPECT_EQ(fsPath(s.get()), "/now");  // opens this thread's conversion state
    static ConvertsAtExit at_exit;
}

}  // namespace

TEST(CFLayerBundles, OpenGLFrameworkIsTheSystemOpenGLLibrary) {
    for (const char* path : {"/System/Library/Frameworks/OpenGL.framework", "/System/Library/Frameworks/OpenGL.framework/"}) {
        String text(CFStringCreateWithFileSystemRepresentation(path));
        Url url(CFURLCreateWithFileSystemPath(text.get(), true));
        Bundle first(CFBundleCreate(url.get()));
        ASSERT_TRUE(first) << path;
        EXPECT_TRUE(CFBundleIsExecutableLoaded(first.get()));
        String name(CFStringCreateWithWide(L"glGetString"));
        EXPECT_NE(CFBundleGetFunctionPointerForName(first.get(), name.get()), nullptr);
        Bundle second(CFBundleCreate(url.get()));
        EXPECT_EQ(second.get(), first.get());
    }
    // Other framework paths that do not exist make no bundle.
    String other(CFStringCreateWithFileSystemRepresentation("/System/Library/Frameworks/Metal.framework"));
    Url url(CFURLCreateWithFileSystemPath(other.get(), true));
    EXPECT_EQ(CFBundleCreate(url.get()), nullptr);
}
