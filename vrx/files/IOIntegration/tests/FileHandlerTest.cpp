// The file handler: search paths and the file search, folders, copying and
// removal, listings, temporary folder and files, binary handles.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "FileHandlerTestSupport.h"
#include "testing/TempDir.h"
#include "vrx/devices/VRXBinaryIOHandler.h"
#include "vrx/devices/VRXFileHandler.h"

using namespace fileiotest;
using VRX::Devices::IBinaryIOHandler;
using VRX::Devices::VRXFileHandler;
using VRX::Objects::ListOfStrings;
using VRX::Objects::ObjModel;
namespace fs = std::filesystem;

namespace {

// A handler whose program folders are test folders: the search takes its
// folders from these overrides.
class FoldersHandler : public VRXFileHandler {
public:
    std::string current, exe, temp;
    KString* CurrentDirectory() override { return new KString(K(current)); }
    KString* ExeDirectory() override { return new KString(K(exe)); }
    KString* TempDirectory() override { return new KString(K(temp)); }
};

class FileHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseUtf8Locale();
        root = dir.path().string() + "/";
    }
    std::string Make(const std::string& relative, const std::string& bytes = "x")
    {
        const fs::path p = dir.path() / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    cgtest::TempDir dir;
    std::string root;
};

}  // namespace

TEST_F(FileHandlerTest, AddedPathsEndWithASeparator)
{
    VRXFileHandler h;
    struct Case {
        const char* in;
        const char* stored;
    };
    const Case cases[] = {{"shaders", "shaders/"}, {"shaders/", "shaders/"}, {"shaders\\", "shaders\\"}, {"", "/"}};
    for (const Case& c : cases)
        h.AddShaderPath(K(c.in));
    ASSERT_EQ(h.ShaderPathCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Narrow(h.ShaderPath(i)->ToChars()), cases[i].stored);
    // Outside the list: null and no change.
    EXPECT_EQ(h.ShaderPath(4), nullptr);
    EXPECT_EQ(h.ShaderPath(-1), nullptr);
    h.RemoveShaderPath(4);
    h.RemoveShaderPath(-1);
    EXPECT_EQ(h.ShaderPathCount(), 4);
    h.RemoveShaderPath(1);
    EXPECT_EQ(Narrow(h.ShaderPath(1)->ToChars()), "shaders\\");
    EXPECT_EQ(h.ShaderPathCount(), 3);

    h.AddShaderIncludePath(K("inc"));
    h.AddImagePath(K("img/"));
    EXPECT_EQ(Narrow(h.ShaderIncludePath(0)->ToChars()), "inc/");
    EXPECT_EQ(Narrow(h.ImagePath(0)->ToChars()), "img/");
    EXPECT_EQ(h.ImagePath(1), nullptr);
    h.RemoveImagePath(0);
    h.RemoveShaderIncludePath(0);
    EXPECT_EQ(h.ImagePathCount() + h.ShaderIncludePathCount(), 0);

    h.FragmentLibraryPath(K("frag/lib"));
    EXPECT_EQ(Narrow(h.FragmentLibraryPath().ToChars()), "frag/lib");
}

TEST_F(FileHandlerTest, FindFileTakesItsStepsInOrder)
{
    FoldersHandler h;
    h.current = root + "cur/";
    h.exe = root + "exe/";
    h.temp = root + "tmp/";
    h.AddShaderPath(K(root + "sh1"));
    h.AddShaderPath(K(root + "sh2"));
    h.AddShaderIncludePath(K(root + "inc"));
    h.AddImagePath(K(root + "img"));
    const std::string name = "findme_" + std::to_string(::getpid()) + ".glsl";
    // Present everywhere; removed from each folder in turn, the search moves on.
    const char* order[] = {"cur/", "exe/", "sh1/", "sh2/", "inc/", "img/", "tmp/"};
    for (const char* folder : order)
        Make(std::string(folder) + name);
    const KString wanted = K(name);
    for (const char* folder : order) {
        Owned found(h.FindFile(&wanted, 0xFFFF));
        EXPECT_EQ(Text(found), root + folder + name);
        fs::remove(root + folder + name);
    }
    EXPECT_EQ(h.FindFile(&wanted, 0xFFFF), nullptr);

    // Flags select steps: 0x04 looks only in the shader paths.
    Make("sh2/" + name);
    Make("cur/" + name);
    Owned shaderOnly(h.FindFile(&wanted, 0x04));
    EXPECT_EQ(Text(shaderOnly), root + "sh2/" + name);
    Owned currentOnly(h.FindFile(&wanted, 0x01));
    EXPECT_EQ(Text(currentOnly), root + "cur/" + name);
    EXPECT_EQ(h.FindFile(&wanted, 0x20), nullptr);
    const struct {
        int flags;
        const char* folder;
    } single[] = {{0x02, "exe/"}, {0x08, "inc/"}, {0x20, "img/"}, {0x10, "tmp/"}};
    for (const auto& s : single) {
        Make(std::string(s.folder) + name);
        Owned found(h.FindFile(&wanted, s.flags));
        EXPECT_EQ(Text(found), root + s.folder + name) << s.flags;
    }
}

TEST_F(FileHandlerTest, FindFileOfExistingAndAbsoluteNames)
{
    FoldersHandler h;
    h.current = root + "cur/";
    h.exe = root + "exe";  // no trailing '/': the name is appended as it is
    h.temp = "";
    const std::string absolute = Make("abs.txt");
    const KString abs = K(absolute);
    Owned itself(h.FindFile(&abs, 0));
    EXPECT_EQ(Text(itself), absolute);

    // An existing relative name: the current folder followed by the name.
    const std::string relative = "rel_" + std::to_string(::getpid());
    std::ofstream(relative) << "r";
    const KString rel = K(relative);
    Owned found(h.FindFile(&rel, 0));
    EXPECT_EQ(Text(found), root + "cur/" + relative);
    fs::remove(relative);

    // A missing absolute name skips the current folder and tries the
    // executable's folder with the name appended as it is.
    Make("exe/x");
    Make("cur/x");
    const KString slashX = K("/x");
    Owned viaExe(h.FindFile(&slashX, 0xFFFF));
    EXPECT_EQ(Text(viaExe), root + "exe/x");
    h.exe = root + "exe/";
    Owned doubled(h.FindFile(&slashX, 0x02));
    EXPECT_EQ(Text(doubled), root + "exe//x");

    EXPECT_EQ(h.FindFile(nullptr, 0xFFFF), nullptr);
    const KString empty;
    EXPECT_EQ(h.FindFile(&empty, 0xFFFF), nullptr);
}

TEST_F(FileHandlerTest, ProgramFolders)
{
    VRXFileHandler h;
    Owned exe(h.ExeDirectory());
    EXPECT_EQ(Text(exe), fs::canonical("/proc/self/exe").parent_path().string() + "/");
    Owned bundle(h.BundleDirectory());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(Text(bundle).back(), '/');
    Owned cwd(h.CurrentDirectory());
    EXPECT_EQ(Text(cwd), fs::current_path().string() + "/");

    // The application temporary folder wins over the system's.
    Owned before(ObjModel::ApplicationTempDirectory());
    ObjModel::ApplicationTempDirectory(K(root + "apptmp/"));
    Owned app(h.TempDirectory());
    ObjModel::ApplicationTempDirectory(*before);
    EXPECT_EQ(Text(app), root + "apptmp/");
    Owned system(h.TempDirectory());
    EXPECT_EQ(Text(system).back(), '/');
}

TEST_F(FileHandlerTest, CurrentDirectoryIsNeverCutShort)
{
    // A working folder whose path takes well over 260 bytes.
    std::string deep = root;
    for (int i = 0; i < 8; ++i)
        deep += std::string(40, static_cast<char>('a' + i)) + "/";
    fs::create_directories(deep);
    const fs::path saved = fs::current_path();
    fs::current_path(deep);
    VRXFileHandler h;
    Owned cwd(h.CurrentDirectory());
    fs::current_path(saved);
    EXPECT_EQ(Text(cwd), fs::canonical(deep).string() + "/");
}

TEST_F(FileHandlerTest, PathTable)
{
    VRXFileHandler h;
    Make("file.txt");
    fs::create_directories(dir.path() / "folder");
    fs::create_directory_symlink(dir.path() / "folder", dir.path() / "link");
    struct Case {
        std::string path;
        bool isDirectory;
        bool make;  // MakeDirectory's answer
    };
    const Case cases[] = {
        {"", false, false},
        {root + "folder", true, true},
        {root + "folder/", true, true},
        {root + "link", true, true},
        {root + "file.txt", false, false},
        {root + "file.txt/sub/x", false, false},
        {root + "missing", false, true},
        {root + "new//a/b/c/", false, true},
        {root + std::string(300, 'L'), false, false},  // a name longer than the system allows
        {"folder\\", false, true},                       // a backslash is just a character here
    };
    const fs::path saved = fs::current_path();
    fs::current_path(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        KString path = K(c.path);
        EXPECT_EQ(h.IsDirectory(&path), c.isDirectory);
        errno = 0;
        EXPECT_EQ(h.MakeDirectory(&path), c.make);
        if (c.make) {
            EXPECT_TRUE(h.IsDirectory(&path));
        }
    }
    KString underFile = K(root + "file.txt/sub");
    h.MakeDirectory(&underFile);
    EXPECT_EQ(errno, ENOTDIR);
    fs::current_path(saved);
    EXPECT_FALSE(h.IsDirectory(nullptr));
    EXPECT_FALSE(h.MakeDirectory(nullptr));
}

TEST_F(FileHandlerTest, DeleteCopyAndRemoveReportAsSpecified)
{
    VRXFileHandler h;
    CapturedReports reports;
    const std::string file = Make("f.txt", "content");
    EXPECT_FALSE(h.DeleteDirectory(K(file)));
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0], "VRX WARNING: The path is not a Directory |" + file);

    EXPECT_FALSE(h.DoFileCopy(K(root + "none"), K(root + "copy")));
    EXPECT_EQ(reports.lines.back().substr(reports.lines.back().find("The")), "The source file does not exist! |" + root + "none");
    EXPECT_TRUE(h.DoFileCopy(K(file), K(root + "copy.txt")));
    EXPECT_EQ(fs::file_size(root + "copy.txt"), 7u);
    EXPECT_FALSE(h.DoFileCopy(K(file), K(root + "copy.txt")));  // never replaces
    EXPECT_NE(reports.lines.back().find("Fail to copy file! "), std::string::npos);

    Make("tree/a/b/leaf");
    fs::create_directories(dir.path() / "outside");
    Make("outside/keep");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "tree" / "a" / "link");
    EXPECT_TRUE(h.DeleteDirectory(K(root + "tree")));
    EXPECT_FALSE(fs::exists(dir.path() / "tree"));
    EXPECT_TRUE(fs::exists(dir.path() / "outside" / "keep"));

    EXPECT_TRUE(h.DelFile(K(file)));
    EXPECT_FALSE(h.DelFile(K(file)));
}

TEST_F(FileHandlerTest, FindFilesListsRegularFilesOnly)
{
    VRXFileHandler h;
    Make("list/one.txt");
    Make("list/two.bin");
    fs::create_directories(dir.path() / "list" / "sub");
    fs::create_symlink(dir.path() / "list" / "one.txt", dir.path() / "list" / "alias");
    ListOfStrings names;
    names.Append(K("kept"));
    h.FindFiles(K(root + "list"), names);
    std::vector<std::string> got;
    for (int i = 0; i < names.Count(); ++i)
        got.push_back(Narrow(names[i].ToChars()));
    std::sort(got.begin() + 1, got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"kept", "one.txt", "two.bin"}));
    h.FindFiles(K(root + "missing"), names);
    h.FindFiles(K(root + "list/one.txt"), names);
    EXPECT_EQ(names.Count(), 3);
}

TEST_F(FileHandlerTest, TemporaryFolderAndFiles)
{
    FoldersHandler h;
    h.temp = root + "base/";
    h.current = root;
    h.exe = root;
    Owned activated(h.GetActivatedTempDir());
    ASSERT_TRUE(activated);
    const std::string folder = Text(activated);
    // base/ + "/vrx" + pid + six random characters, owned by us alone.
    const std::string prefix = root + "base//vrx" + std::to_string(::getpid());
    EXPECT_EQ(folder.rfind(prefix, 0), 0u) << folder;
    EXPECT_EQ(folder.size(), prefix.size() + 7);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    Owned again(h.GetActivatedTempDir());
    EXPECT_EQ(Text(again), folder);

    KString first, second;
    ASSERT_TRUE(h.TempFileName(first));
    ASSERT_TRUE(h.TempFileName(second));
    EXPECT_NE(Text(Owned(new KString(first))), Text(Owned(new KString(second))));
    for (const KString* name : {&first, &second}) {
        const std::string path = Narrow(name->ToChars());
        EXPECT_EQ(path.rfind(folder + "vrx", 0), 0u) << path;
        EXPECT_EQ(fs::file_size(path), 0u);
    }

    // Registered files go with Clear, and so does the folder.
    const std::string outside = Make("registered.tmp");
    h.RegisterTempFile(K(outside));
    h.RegisterTempFile(K(outside));
    h.RegisterTempFile(first);
    h.RegisterTempFile(K(root + "missing.tmp"));
    h.UnregisterTempFile(K(root + "missing.tmp"));
    h.Clear();
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(folder));

    // Removed between calls: the next request makes a new folder.
    Owned fresh(h.GetActivatedTempDir());
    ASSERT_TRUE(fresh);
    fs::remove_all(Text(fresh));
    KString name;
    ASSERT_TRUE(h.TempFileName(name));
    EXPECT_TRUE(fs::exists(Narrow(name.ToChars())));
    Owned newer(h.GetActivatedTempDir());
    EXPECT_NE(Text(newer), Text(fresh));

    // Unregistered files stay.
    const std::string kept = Make("kept.tmp");
    h.RegisterTempFile(K(kept));
    h.UnregisterTempFile(K(kept));
    h.Clear();
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(FileHandlerTest, ActivationFailureReportsAndAnswersNull)
{
    FoldersHandler h;
    h.temp = Make("plainfile") + "/";  // a file where a folder is expected
    CapturedReports reports;
    EXPECT_EQ(h.GetActivatedTempDir(), nullptr);
    ASSERT_FALSE(reports.lines.empty());
    EXPECT_NE(reports.lines.back().find("VRX ERROR: "), std::string::npos);
    KString name = K("unchanged");
    EXPECT_FALSE(h.TempFileName(name));
    EXPECT_EQ(Narrow(name.ToChars()), "unchanged");
}

TEST_F(FileHandlerTest, BinaryHandles)
{
    VRXFileHandler h;
    KString path = K(root + "bin.dat");
    IBinaryIOHandler* io = h.NewBinaryIOHandler(path, true);  // created ("w+b")
    char data[] = "0123456789";
    EXPECT_EQ(io->Write(data, 10), 10);
    EXPECT_EQ(io->Length(), 10);
    EXPECT_EQ(io->Seek(4), 0);
    char back[4] = {};
    EXPECT_EQ(io->Read(back, 3), 3);
    EXPECT_STREQ(back, "456");
    EXPECT_EQ(io->Length(), 10);
    EXPECT_EQ(io->Read(back, -1), 0);
    EXPECT_EQ(io->Write(data, -5), 0);
    io->Close();
    EXPECT_EQ(io->Read(back, 3), 0);
    EXPECT_EQ(io->Write(data, 3), 0);
    EXPECT_EQ(io->Seek(0), -1);
    EXPECT_EQ(io->Length(), -1);
    io->Delete();

    // The existing file is opened, not truncated; with keep false it stays.
    IBinaryIOHandler* reopened = h.NewBinaryIOHandler(path, false);
    EXPECT_EQ(reopened->Length(), 10);
    reopened->Delete();
    EXPECT_TRUE(fs::exists(Narrow(path.ToChars())));

    // A file that opens in neither mode: no file, and answers to match.
    KString unreachable = K(root + "no/such/folder/x");
    VRX::Devices::VRXBinaryIOHandler none(unreachable.Buffer(), true);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.Length(), -1);
    EXPECT_EQ(none.Read(back, 1), 0);
}

TEST_F(FileHandlerTest, ObjectCountAndClone)
{
    const int before = VRXFileHandler::NetObjectCount();
    auto* h = new VRXFileHandler();
    EXPECT_EQ(h->CurObjectCount(), before + 1);
    EXPECT_EQ(h->Clone(), static_cast<VRX::Objects::IClone*>(h));
    h->Delete();
    EXPECT_EQ(VRXFileHandler::NetObjectCount(), before);
}

TEST_F(FileHandlerTest, ThreadsShareOneHandler)
{
    VRXFileHandler h;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&h, t] {
            for (int i = 0; i < 50; ++i) {
                h.AddShaderPath(K("p" + std::to_string(t)));
                KString name;
                h.TempFileName(name);
                h.RegisterTempFile(name);
                if (i % 10 == 0)
                    h.RemoveShaderPath(0);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(h.ShaderPathCount(), 4 * 50 - 4 * 5);
    Owned folder(h.GetActivatedTempDir());
    ListOfStrings files;
    h.FindFiles(*folder, files);
    EXPECT_EQ(files.Count(), 200);
    h.Clear();
    EXPECT_FALSE(fs::exists(Text(folder)));
}
