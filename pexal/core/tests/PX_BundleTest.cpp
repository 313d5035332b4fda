#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Globals.h"
#include "testing/Paths.h"
#include "testing/TempDir.h"

namespace fs = std::filesystem;

namespace {

using IntRoutine = int (*)();

std::wstring wide(fs::path const& p) {
    return p.wstring();
}

std::unique_ptr<wchar_t[]> owned(wchar_t* text) {
    return std::unique_ptr<wchar_t[]>(text);
}

// Copies a built test bundle into folder under a new name.
fs::path copy_bundle(char const* built, fs::path const& folder, std::string const& name) {
    fs::create_directories(folder);
    fs::path target = folder / name;
    fs::copy_file(cgtest::libDir() / built, target, fs::copy_options::overwrite_existing);
    return target;
}

int entry_count() {
    System_Info* registry = System_Info::current();
    return registry != nullptr ? registry->entries.count() : 0;
}

DLL_Info* entry_at(int index) {
    System_Info* registry = System_Info::current();
    if (registry == nullptr) return nullptr;
    auto* node = registry->entries.head();
    for (int i = 0; node != nullptr && i < index; ++i) node = node->next;
    return node != nullptr ? node->item : nullptr;
}

class BundleLoader : public ::testing::Test {
protected:
    void TearDown() override {
        // Give back whatever a test left loaded so that tests stay independent.
        for (int guard = 0; guard < 100; ++guard) {
            System_Info* registry = System_Info::current();
            if (registry == nullptr || registry->entries.empty()) break;
            DLL_Info* entry = registry->entries.head()->item;
            wchar_t path[PX_Path_Capacity] = {};
            ASSERT_EQ(FSRefToPath(entry->file_reference, path, PX_Path_Capacity - 1), 0);
            fs::path p(path);
            PV_Unload_Dynamic_Routine(p.filename().wstring().c_str(), nullptr,
                                      p.parent_path().wstring().c_str());
        }
    }

    cgtest::TempDir tmp;
};

TEST_F(BundleLoader, LoadsFromTheFrameworksFolderByName) {
    EXPECT_FALSE(PX_Dynamic_Routine_Loaded(L"test_alpha.bundle", nullptr));
    PX_Dynamic_Load_Status status = PX_Dynamic_Load_Failed;
    auto alpha = reinterpret_cast<IntRoutine>(
        PV_Load_Dynamic_Routine(L"test_alpha.bundle", L"PV_Test_Alpha", nullptr, &status));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(status, PX_Dynamic_Load_OK);
    EXPECT_EQ(alpha(), 1);
    EXPECT_TRUE(PX_Dynamic_Routine_Loaded(L"test_alpha.bundle", nullptr));
    EXPECT_TRUE(PX_Dynamic_Routine_Loaded(L"test_alpha.bundle", wide(cgtest::libDir()).c_str()));

    PV_Unload_Dynamic_Routine(L"test_alpha.bundle", L"PV_Test_Alpha", nullptr);
    EXPECT_FALSE(PX_Dynamic_Routine_Loaded(L"test_alpha.bundle", nullptr));
    EXPECT_EQ(PEXAL.bundle_registry, nullptr);
}

TEST_F(BundleLoader, UseCountsFollowLoadsAndUnloads) {
    auto first = reinterpret_cast<IntRoutine>(
        PV_Load_Dynamic_Routine(L"test_alpha.bundle", L"PV_Test_Alpha", nullptr, nullptr));
    auto second = reinterpret_cast<IntRoutine>(
        PV_Load_Current_Dynamic_Routine(L"test_alpha.bundle", L"PV_Test_Alpha", nullptr, nullptr));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    ASSERT_EQ(entry_count(), 1);
    EXPECT_EQ(entry_at(0)->use_count, 2);
    EXPECT_TRUE(entry_at(0)->loaded);
    EXPECT_EQ(first(), 1);

    PV_Unload_Dynamic_Routine(L"test_alpha.bundle", nullptr, nullptr);
    ASSERT_EQ(entry_count(), 1);
    EXPECT_EQ(entry_at(0)->use_count, 1);
    EXPECT_EQ(first(), 2);  // still the same loaded image

    PV_Unload_Dynamic_Routine(L"test_alpha.bundle", nullptr, nullptr);
    EXPECT_EQ(entry_count(), 0);
    EXPECT_EQ(PEXAL.bundle_registry, nullptr);

    // An unload without a load is harmless.
    PV_Unload_Dynamic_Routine(L"test_alpha.bundle", nullptr, nullptr);
    EXPECT_EQ(PEXAL.bundle_registry, nullptr);

    // Loading again maps the bundle afresh.
    auto again = reinterpret_cast<IntRoutine>(
        PV_Load_Dynamic_Routine(L"test_alpha.bundle", L"PV_Test_Alpha", nullptr, nullptr));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again(), 1);
}

TEST_F(BundleLoader, KeepsOneEntryPerBundleInLoadOrder) {
    ASSERT_NE(PV_Load_Dynamic_Routine(L"test_alpha.bundle", L"PV_Test_Alpha", nullptr, nullptr), nullptr);
    auto beta = reinterpret_cast<IntRoutine>(
        PV_Load_Dynamic_Routine(L"test_beta.bundle", L"PV_Test_Beta", nullptr, nullptr));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta(), 'b');
    ASSERT_EQ(entry_count(), 2);

    // A second name of the same file (a link) is the same bundle.
    fs::create_symlink(cgtest::libDir() / "test_alpha.bundle", tmp.path() / "alias.bundle");
    ASSERT_NE(PV_Load_Dynamic_Routine(L"alias.bundle", L"PV_Test_Alpha", wide(tmp.path()).c_str(), nullptr),
              nullptr);
    ASSERT_EQ(entry_count(), 2);
    EXPECT_EQ(entry_at(0)->use_count, 2);
    EXPECT_EQ(entry_at(1)->use_count, 1);

    PV_Unload_Dynamic_Routine(L"test_alpha.bundle", nullptr, nullptr);
    PV_Unload_Dynamic_Routine(L"alias.bundle", nullptr, wide(tmp.path()).c_str());
    ASSERT_EQ(entry_count(), 1);
    EXPECT_TRUE(PX_Dynamic_Routine_Loaded(L"test_beta.bundle", nullptr));
    EXPECT_NE(PEXAL.bundle_registry, nullptr);
}

TEST_F(BundleLoader, FrameworksFolderComesBeforeTheSearchPath) {
    copy_bundle("test_alpha.bundle", tmp.path(), "test_alpha.bundle");
    ASSERT_NE(
        PV_Load_Dynamic_Routine(L"test_alpha.bundle", L"PV_Test_Alpha", wide(tmp.path()).c_str(), nullptr),
        nullptr);
    EXPECT_TRUE(PX_Dynamic_Routine_Loaded(L"test_alpha.bundle", nullptr));
    EXPECT_FALSE(PX_Dynamic_Routine_Loaded(L"test_alpha.bundle", wide(tmp.path()).c_str()));
}

TEST_F(BundleLoader, SearchPathBundlesAreUnloadedByTheirFolder) {
    fs::path folder = tmp.path() / "plugins";
    copy_bundle("test_beta.bundle", folder, "plugin_beta.bundle");
    std::wstring search = L"/no/such/folder;;" + wide(folder);
    PX_Dynamic_Load_Status status = PX_Dynamic_Load_Failed;
    auto beta = reinterpret_cast<IntRoutine>(
        PV_Load_Dynamic_Routine(L"plugin_beta.bundle", L"PV_Test_Beta", search.c_str(), &status));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(status, PX_Dynamic_Load_OK);
    EXPECT_EQ(beta(), 'b');

    // A null folder means the Frameworks folder, which does not hold it.
    PV_Unload_Dynamic_Routine(L"plugin_beta.bundle", nullptr, nullptr);
    EXPECT_TRUE(PX_Dynamic_Routine_Loaded(L"plugin_beta.bundle", wide(folder).c_str()));
    PV_Unload_Dynamic_Routine(L"plugin_beta.bundle", nullptr, wide(folder).c_str());
    EXPECT_FALSE(PX_Dynamic_Routine_Loaded(L"plugin_beta.bundle", wide(folder).c_str()));
    EXPECT_EQ(PEXAL.bundle_registry, nullptr);
}

TEST_F(BundleLoader, BundlesShareTheLibraryTheyAreLinkedTo) {
    using SerialRoutine = uint32_t (*)();
    auto draw = reinterpret_cast<SerialRoutine>(
        PV_Load_Dynamic_Routine(L"test_gamma.bundle", L"PV_Test_Draw_Serial", nullptr, nullptr));
    ASSERT_NE(draw, nullptr);
    uint32_t const in_bundle = draw();
    EXPECT_EQ(PV_Draw_Serial_Id(), in_bundle + 1);
}

TEST_F(BundleLoader, BundleInitialisersMayLoadAndUnloadOtherBundles) {
    // While test_nested.bundle loads, its initialiser registers test_beta.bundle
    // and gives it back, which empties (and so deletes) the registry that the
    // outer load is about to add to.
    auto nested = reinterpret_cast<IntRoutine>(
        PV_Load_Dynamic_Routine(L"test_nested.bundle", L"PV_Test_Nested", nullptr, nullptr));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested(), 1);
    ASSERT_EQ(entry_count(), 1);
    EXPECT_TRUE(PX_Dynamic_Routine_Loaded(L"test_nested.bundle", nullptr));
    EXPECT_FALSE(PX_Dynamic_Routine_Loaded(L"test_beta.bundle", nullptr));
}

// One row of bad or unusual input: how to prepare the folders, what to load,
// and what must come out.
struct LoadCase {
    char const* what;
    std::function<void(fs::path const& tmp)> prepare;
    std::wstring file;  // "<null>" for a null pointer
    wchar_t const* routine;
    std::function<std::wstring(fs::path const& tmp)> search_path;  // "<null>" for a null pointer
    PX_Dynamic_Load_Status status;
    int entries_after;
};

std::wstring const null_text = L"<null>";

std::wstring long_folder(fs::path const& base) {
    // A path of more than 1024 characters made of folders of legal length.
    fs::path p = base;
    while (p.native().size() < 1100) p /= std::string(200, 'd');
    return wide(p);
}

std::vector<LoadCase> load_cases() {
    auto none = [](fs::path const&) {};
    auto text_file = [](fs::path const& t) {
        fs::create_directories(t / "a");
        std::ofstream(t / "a" / "broken.bundle") << "not a loadable module";
    };
    auto beta_in_b = [](fs::path const& t) { copy_bundle("test_beta.bundle", t / "b", "found.bundle"); };
    auto folder_a_b = [](fs::path const& t) { return wide(t / "a") + L";;" + wide(t / "b"); };
    return {
        {"absent file, no search path", none, L"absent.bundle", L"PV_Test_Beta",
         [](fs::path const&) { return null_text; }, PX_Dynamic_Load_Not_Found, 0},
        {"absent file, two folders", none, L"absent.bundle", L"PV_Test_Beta", folder_a_b,
         PX_Dynamic_Load_Not_Found, 0},
        {"null file", none, null_text, L"PV_Test_Beta", folder_a_b, PX_Dynamic_Load_Not_Found, 0},
        {"empty file name", none, L"", L"PV_Test_Beta", folder_a_b, PX_Dynamic_Load_Not_Found, 0},
        {"empty search path", beta_in_b, L"found.bundle", L"PV_Test_Beta",
         [](fs::path const&) { return L""; }, PX_Dynamic_Load_Not_Found, 0},
        {"search path of empty pieces", beta_in_b, L"found.bundle", L"PV_Test_Beta",
         [](fs::path const&) { return L";;;"; }, PX_Dynamic_Load_Not_Found, 0},
        {"file in the second folder after an empty piece", beta_in_b, L"found.bundle", L"PV_Test_Beta",
         folder_a_b, PX_Dynamic_Load_OK, 1},
        {"trailing separator", beta_in_b, L"found.bundle", L"PV_Test_Beta",
         [](fs::path const& t) { return wide(t / "b") + L";"; }, PX_Dynamic_Load_OK, 1},
        {"over-long missing piece is skipped", beta_in_b, L"found.bundle", L"PV_Test_Beta",
         [](fs::path const& t) { return long_folder(t / "x") + L";" + wide(t / "b"); }, PX_Dynamic_Load_OK,
         1},
        {"found path too long for a path buffer",
         [](fs::path const& t) {
             fs::path folder(long_folder(t / "deep"));
             copy_bundle("test_beta.bundle", folder, "found.bundle");
             copy_bundle("test_beta.bundle", t / "b", "found.bundle");
         },
         L"found.bundle", L"PV_Test_Beta",
         [](fs::path const& t) { return long_folder(t / "deep") + L";" + wide(t / "b"); },
         PX_Dynamic_Load_Not_Found, 0},
        {"file that is no loadable module", text_file, L"broken.bundle", L"PV_Test_Beta", folder_a_b,
         PX_Dynamic_Load_Failed, 0},
        {"folder in place of a bundle file",
         [](fs::path const& t) { fs::create_directories(t / "a" / "dir.bundle"); }, L"dir.bundle",
         L"PV_Test_Beta", folder_a_b, PX_Dynamic_Load_Failed, 0},
        {"missing routine still counts a use", beta_in_b, L"found.bundle", L"PV_No_Such_Routine", folder_a_b,
         PX_Dynamic_Load_No_Routine, 1},
        {"null routine", beta_in_b, L"found.bundle", nullptr, folder_a_b, PX_Dynamic_Load_No_Routine, 1},
        {"empty routine", beta_in_b, L"found.bundle", L"", folder_a_b, PX_Dynamic_Load_No_Routine, 1},
    };
}

TEST_F(BundleLoader, BadInputGivesTheDocumentedStatus) {
    for (LoadCase const& c : load_cases()) {
        SCOPED_TRACE(c.what);
        cgtest::TempDir dir;
        c.prepare(dir.path());
        std::wstring const search = c.search_path(dir.path());
        wchar_t const* file = c.file == null_text ? nullptr : c.file.c_str();
        wchar_t const* path = search == null_text ? nullptr : search.c_str();

        PX_Dynamic_Load_Status status = PX_Dynamic_Load_OK;
        void* routine = PV_Load_Dynamic_Routine(file, c.routine, path, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(routine != nullptr, c.status == PX_Dynamic_Load_OK);
        EXPECT_EQ(entry_count(), c.entries_after);
        if (c.entries_after > 0) {
            EXPECT_EQ(entry_at(0)->use_count, 1);
        }
        // The same load without a status pointer gives the same routine.
        void* again = PV_Load_Dynamic_Routine(file, c.routine, path, nullptr);
        EXPECT_EQ(again, routine);
        TearDown();
        EXPECT_EQ(PEXAL.bundle_registry, nullptr);
    }
}

TEST_F(BundleLoader, RelativeSearchPathPiecesAreNeverUsed) {
    // A relative piece would name a folder of whatever the working folder is;
    // it is skipped, and the next absolute piece still counts.
    copy_bundle("test_beta.bundle", tmp.path() / "rel", "found.bundle");
    fs::path const saved = fs::current_path();
    fs::current_path(tmp.path());
    PX_Dynamic_Load_Status status = PX_Dynamic_Load_OK;
    void* routine = PV_Load_Dynamic_Routine(L"found.bundle", L"PV_Test_Beta", L"rel;./rel", &status);
    EXPECT_EQ(routine, nullptr);
    EXPECT_EQ(status, PX_Dynamic_Load_Not_Found);
    EXPECT_EQ(entry_count(), 0);

    fs::path const absolute = tmp.path() / "abs";
    copy_bundle("test_beta.bundle", absolute, "found.bundle");
    std::wstring const search = L"rel;" + wide(absolute);
    routine = PV_Load_Dynamic_Routine(L"found.bundle", L"PV_Test_Beta", search.c_str(), &status);
    fs::current_path(saved);
    EXPECT_NE(routine, nullptr);
    EXPECT_EQ(status, PX_Dynamic_Load_OK);
    EXPECT_TRUE(PX_Dynamic_Routine_Loaded(L"found.bundle", wide(absolute).c_str()));
    EXPECT_FALSE(PX_Dynamic_Routine_Loaded(L"found.bundle", wide(tmp.path() / "rel").c_str()));
}

TEST_F(BundleLoader, UnloadOfAnUnknownFileKeepsTheRegistry) {
    ASSERT_NE(PV_Load_Dynamic_Routine(L"test_beta.bundle", L"PV_Test_Beta", nullptr, nullptr), nullptr);
    PV_Unload_Dynamic_Routine(L"absent.bundle", nullptr, nullptr);
    PV_Unload_Dynamic_Routine(nullptr, nullptr, nullptr);
    PV_Unload_Dynamic_Routine(L"test_beta.bundle", nullptr, wide(tmp.path()).c_str());
    ASSERT_EQ(entry_count(), 1);
    EXPECT_EQ(entry_at(0)->use_count, 1);
}

// ---- Path functions

TEST(BundlePaths, WideStringsRoundTrip) {
    __CFString const* s = WCharToCFString(L"Fr\u00e4me \U0001F600");
    ASSERT_NE(s, nullptr);
    auto back = owned(CFStringToWChar(s));
    CFRelease(s);
    EXPECT_EQ(std::wstring(back.get()), L"Fr\u00e4me \U0001F600");
    EXPECT_EQ(WCharToCFString(nullptr), nullptr);
    EXPECT_EQ(CFStringToWChar(nullptr), nullptr);
}

TEST(BundlePaths, UrlsAndReferencesGiveThePathBack) {
    cgtest::TempDir dir;
    auto file = dir.write("x.bundle", "x");
    __CFURL const* url = nullptr;
    ASSERT_EQ(PathToCFURL(wide(file).c_str(), url), 0);
    EXPECT_TRUE(CFURLHasDirectoryPath(url));
    wchar_t buffer[PX_Path_Capacity];
    ASSERT_EQ(CFURLToPath(url, buffer, PX_Path_Capacity), 0);
    EXPECT_EQ(fs::path(buffer), file);

    // A buffer the path fills exactly gets no terminator.
    std::wstring const full = wide(file);
    std::vector<wchar_t> exact(full.size() + 1, L'#');
    ASSERT_EQ(CFURLToPath(url, exact.data(), static_cast<long>(full.size())), 0);
    EXPECT_EQ(std::wstring(exact.data(), full.size()), full);
    EXPECT_EQ(exact[full.size()], L'#');
    CFRelease(url);

    FSRef ref{};
    ASSERT_EQ(PathToFSRef(wide(file).c_str(), ref), 0);
    ASSERT_EQ(FSRefToPath(ref, buffer, PX_Path_Capacity), 0);
    EXPECT_EQ(fs::path(buffer), fs::canonical(file));
    __CFURL const* from_ref = CopyCFURLFromFSRef(ref);
    ASSERT_NE(from_ref, nullptr);
    EXPECT_FALSE(CFURLHasDirectoryPath(from_ref));
    CFRelease(from_ref);

    EXPECT_TRUE(FileExists(wide(file).c_str()));
    EXPECT_TRUE(FileExists(wide(dir.path()).c_str()));
    EXPECT_FALSE(FileExists(wide(dir.path() / "absent").c_str()));
    EXPECT_FALSE(FileExists(nullptr));
    EXPECT_EQ(PathToFSRef(wide(dir.path() / "absent").c_str(), ref), -1);
    EXPECT_EQ(PathToCFURL(nullptr, url), -1);
    EXPECT_EQ(url, nullptr);
    EXPECT_EQ(CFURLToPath(nullptr, buffer, PX_Path_Capacity), -1);
    FSRef unknown{};
    EXPECT_EQ(FSRefToPath(unknown, buffer, PX_Path_Capacity), -1);
}

TEST(BundlePaths, ApplicationAndUserFolders) {
    fs::path const lib = fs::canonical(cgtest::libDir());
    auto frameworks = owned(GetFrameworksPath());
    ASSERT_NE(frameworks, nullptr);
    EXPECT_EQ(fs::path(frameworks.get()), lib);
    auto exec = owned(GetExecPath(L"/lib"));
    ASSERT_NE(exec, nullptr);
    EXPECT_EQ(fs::path(exec.get()), lib);
    auto exec_plain = owned(GetExecPath(nullptr));
    EXPECT_EQ(fs::path(exec_plain.get()), lib.parent_path());

    cgtest::TempDir home;
    char const* saved = std::getenv("HOME");
    std::string const keep = saved != nullptr ? saved : "";
    setenv("HOME", home.path().c_str(), 1);
    auto user = owned(GetUserPath(L"/Library/Preferences"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(fs::path(user.get()), fs::canonical(home.path()) / "Library" / "Preferences");
    unsetenv("HOME");
    EXPECT_EQ(GetUserPath(nullptr), nullptr);
    if (saved != nullptr) setenv("HOME", keep.c_str(), 1);
}

TEST(BundlePaths, BundlePathByIdentifier) {
    EXPECT_EQ(GetBundlePath(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetBundlePath(L"test_beta", nullptr), nullptr);  // not loaded yet
    ASSERT_NE(PV_Load_Dynamic_Routine(L"test_beta.bundle", L"PV_Test_Beta", nullptr, nullptr), nullptr);
    auto path = owned(GetBundlePath(L"test_beta", L"/Contents"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(fs::path(path.get()), fs::canonical(cgtest::libDir() / "test_beta.bundle") / "Contents");
    EXPECT_EQ(GetBundlePath(L"no_such_bundle", nullptr), nullptr);
    auto main = owned(GetBundlePath(L"pexal14_tests", nullptr));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(fs::path(main.get()), fs::canonical(cgtest::libDir()).parent_path());
    PV_Unload_Dynamic_Routine(L"test_beta.bundle", nullptr, nullptr);
}

}  // namespace
