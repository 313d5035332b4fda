#include "vrx/devices/VRXFileHandler.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "SystemServices.h"
#include "foundation/Foundation.h"
#include "vrx/devices/VRXBinaryIOHandler.h"
#include "vrx/objects/OS.h"

namespace VRX::Devices {

using Objects::KString;
using Objects::ListOfStrings;
using Objects::VRX_MB2W_Template;
using Objects::VRX_W2MB_Template;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {

// Deletes a string result of the handler (class heap).
struct KStringDeleter {
    void operator()(KString* s) const { delete s; }
};
using KStringPtr = std::unique_ptr<KString, KStringDeleter>;

// A new string from the locale's multibyte text; null when it cannot be converted.
KString* NewFromNarrow(const std::string& text)
{
    VRX_MB2W_Template<0> wide(text.c_str());
    return wide.Text() ? new KString(wide.Text()) : nullptr;
}

// A file-system path from a wide text ("" when it cannot be converted).
std::string Narrow(const wchar_t* text)
{
    VRX_W2MB_Template<0> narrow(text);
    return narrow.Text() ? std::string(narrow.Text()) : std::string();
}

// Appends the locale's multibyte form of a wide text; false when a character
// cannot be converted. ASCII is copied as it is, which every supported locale
// encodes as itself.
bool AppendNarrow(std::string& out, const wchar_t* text)
{
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (; *text != L'\0'; ++text) {
        if (*text > 0 && *text < 0x80) {
            out.push_back(static_cast<char>(*text));
            continue;
        }
        const size_t n = std::wcrtomb(bytes, *text, &state);
        if (n == static_cast<size_t>(-1))
            return false;
        out.append(bytes, n);
    }
    return true;
}

bool EndsWithSeparator(const KString& path)
{
    const unsigned long n = path.GetLen();
    return n > 0 && (path[static_cast<int>(n - 1)] == L'/' || path[static_cast<int>(n - 1)] == L'\\');
}

// Makes sure the prefix is a directory, creating it when missing.
bool EnsureDirectory(const std::string& prefix)
{
    struct stat info {};
    if (::stat(prefix.c_str(), &info) != 0) {
        if (::mkdir(prefix.c_str(), 0777) == 0)
            return true;
        // Made meanwhile by someone else: fine when it is a directory now.
        return errno == EEXIST && ::stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace

VRXFileHandler::VRXFileHandler() : mActivatedTempDir(nullptr) {}

VRXFileHandler::~VRXFileHandler()
{
    Clear();
}

Objects::IClone* VRXFileHandler::Clone() const
{
    return const_cast<VRXFileHandler*>(this);
}

// ---- Folders of the program

KString* VRXFileHandler::ExeDirectory()
{
    return NewFromNarrow(Foundation::StringByDeletingLastPathComponent(Foundation::MainBundleExecutablePath()) + "/");
}

KString* VRXFileHandler::BundleDirectory()
{
    return NewFromNarrow(Foundation::StringByDeletingLastPathComponent(Foundation::MainBundlePath()) + "/");
}

KString* VRXFileHandler::TempDirectory()
{
    KStringPtr application(FileIO::ApplicationTempDirectory());
    if (application && !application->IsEmpty())
        return application.release();
    return NewFromNarrow(Foundation::TemporaryDirectory());
}

KString* VRXFileHandler::CurrentDirectory()
{
    // However long the working folder's path is.
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return nullptr;
        buffer.resize(buffer.size() * 2);
    }
    return NewFromNarrow(std::string(buffer.data()) + "/");
}

// ---- Search

KString* VRXFileHandler::FindFile(KString const* name, int flags)
{
    if (name == nullptr || name->IsEmpty())
        return nullptr;
    std::string narrowName;
    if (!AppendNarrow(narrowName, name->ToChars()))
        return nullptr;
    const bool absolute = (*name)[0] == L'/' || (*name)[0] == L'\\';
    if (::access(narrowName.c_str(), F_OK) == 0) {
        if (absolute)
            return new KString(*name);
        KStringPtr current(CurrentDirectory());
        return current ? new KString(*current + *name) : nullptr;
    }
    const auto step = [flags](int bit) { return (flags & bit) != 0 || flags == kFindEverywhere; };
    std::string candidate;
    const auto tryFolder = [&](const KString* folder) -> KString* {
        if (folder == nullptr || folder->IsEmpty())
            return nullptr;
        candidate.clear();
        if (!AppendNarrow(candidate, folder->ToChars()))
            return nullptr;
        candidate += narrowName;
        return ::access(candidate.c_str(), F_OK) == 0 ? new KString(*folder + *name) : nullptr;
    };
    const auto tryOwned = [&tryFolder](KString* folder) -> KString* {
        KStringPtr owned(folder);
        return tryFolder(owned.get());
    };
    Lock lock(mLock);
    if (step(kFindInCurrentDirectory) && !absolute)
        if (KString* found = tryOwned(CurrentDirectory()))
            return found;
    if (step(kFindInExeDirectory))
        if (KString* found = tryOwned(ExeDirectory()))
            return found;
    if (step(kFindInShaderPaths))
        for (int i = 0, n = ShaderPathCount(); i < n; ++i)
            if (KString* found = tryFolder(ShaderPath(i)))
                return found;
    if (step(kFindInShaderIncludePaths))
        for (int i = 0, n = ShaderIncludePathCount(); i < n; ++i)
            if (KString* found = tryFolder(ShaderIncludePath(i)))
                return found;
    if (step(kFindInImagePaths))
        for (int i = 0, n = ImagePathCount(); i < n; ++i)
            if (KString* found = tryFolder(ImagePath(i)))
                return found;
    if (step(kFindInTempDirectory))
        if (KString* found = tryOwned(TempDirectory()))
            return found;
    return nullptr;
}

void VRXFileHandler::FindFiles(KString const& folder, ListOfStrings& list)
{
    std::string path = Narrow(folder.ToChars());
    if (path.empty())
        return;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return;
    if (path.back() != '/')
        path += '/';
    while (dirent* entry = ::readdir(dir)) {
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            regular = ::lstat((path + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
        }
        if (!regular)
            continue;
        VRX_MB2W_Template<0> name(entry->d_name);
        if (name.Text())
            list.Append(KString(name.Text()));
    }
    ::closedir(dir);
}

// ---- Folders and files

bool VRXFileHandler::IsDirectory(KString* path)
{
    if (path == nullptr)
        return false;
    const std::string narrow = Narrow(path->ToChars());
    struct stat info {};
    return !narrow.empty() && ::stat(narrow.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool VRXFileHandler::MakeDirectory(KString* path)
{
    if (path == nullptr || path->IsEmpty())
        return false;
    const std::string narrow = Narrow(path->ToChars());
    if (narrow.empty())
        return false;
    for (size_t i = 1; i < narrow.size(); ++i)
        if (narrow[i] == '/' && narrow[i - 1] != '/' && !EnsureDirectory(narrow.substr(0, i)))
            return false;
    return EnsureDirectory(narrow);
}

bool VRXFileHandler::DelFile(KString const& path)
{
    const std::string narrow = Narrow(path.ToChars());
    return !narrow.empty() && ::unlink(narrow.c_str()) == 0;
}

bool VRXFileHandler::DeleteDirectory(KString const& path)
{
    KString copy(path);
    if (!IsDirectory(&copy)) {
        FileIO::Warning(L"The path is not a Directory ", path.ToChars());
        return false;
    }
    std::string error;
    if (!Foundation::FileManager::RemoveItemAtPath(Narrow(path.ToChars()), &error)) {
        FileIO::Error(L"Fail to delete Directory! ", path.ToChars());
        return false;
    }
    return true;
}

bool VRXFileHandler::DoFileCopy(KString const& source, KString const& destination)
{
    const std::string from = Narrow(source.ToChars());
    if (!Foundation::FileManager::FileExistsAtPath(from)) {
        FileIO::Error(L"The source file does not exist! ", source.ToChars());
        return false;
    }
    std::string error;
    if (!Foundation::FileManager::CopyItemAtPath(from, Narrow(destination.ToChars()), &error)) {
        FileIO::Error(L"Fail to copy file! ", destination.ToChars());
        return false;
    }
    return true;
}

IBinaryIOHandler* VRXFileHandler::NewBinaryIOHandler(KString& path, bool keep)
{
    return new VRXBinaryIOHandler(path.Buffer(), keep);
}

// ---- Search-path lists

void VRXFileHandler::AddPath(ListOfStrings& list, KString const& path)
{
    Lock lock(mLock);
    if (!path.IsEmpty() && EndsWithSeparator(path))
        list.Append(path);
    else
        list.Append(path + L"/");
}

KString const* VRXFileHandler::PathAt(const ListOfStrings& list, int index) const
{
    Lock lock(mLock);
    return index >= 0 && index < list.Count() ? &list[index] : nullptr;
}

void VRXFileHandler::RemovePathAt(ListOfStrings& list, int index)
{
    Lock lock(mLock);
    if (index >= 0 && index < list.Count())
        list.RemoveAt(index);
}

int VRXFileHandler::PathCount(const ListOfStrings& list) const
{
    Lock lock(mLock);
    return list.Count();
}

void VRXFileHandler::FragmentLibraryPath(KString const& path)
{
    Lock lock(mLock);
    mFragmentLibraryPath = path;
}

KString VRXFileHandler::FragmentLibraryPath()
{
    Lock lock(mLock);
    return mFragmentLibraryPath;
}

KString const* VRXFileHandler::ShaderPath(int index) const { return PathAt(mShaderPaths, index); }
void VRXFileHandler::AddShaderPath(KString const& path) { AddPath(mShaderPaths, path); }
void VRXFileHandler::RemoveShaderPath(int index) { RemovePathAt(mShaderPaths, index); }
int VRXFileHandler::ShaderPathCount() { return PathCount(mShaderPaths); }

KString const* VRXFileHandler::ShaderIncludePath(int index) const { return PathAt(mShaderIncludePaths, index); }
void VRXFileHandler::AddShaderIncludePath(KString const& path) { AddPath(mShaderIncludePaths, path); }
void VRXFileHandler::RemoveShaderIncludePath(int index) { RemovePathAt(mShaderIncludePaths, index); }
int VRXFileHandler::ShaderIncludePathCount() { return PathCount(mShaderIncludePaths); }

KString const* VRXFileHandler::ImagePath(int index) const { return PathAt(mImagePaths, index); }
void VRXFileHandler::AddImagePath(KString const& path) { AddPath(mImagePaths, path); }
void VRXFileHandler::RemoveImagePath(int index) { RemovePathAt(mImagePaths, index); }
int VRXFileHandler::ImagePathCount() { return PathCount(mImagePaths); }

// ---- Temporary folder and files

void VRXFileHandler::ForgetVanishedTempDir()
{
    if (mActivatedTempDir != nullptr && !IsDirectory(mActivatedTempDir)) {
        delete mActivatedTempDir;
        mActivatedTempDir = nullptr;
    }
}

KString* VRXFileHandler::GetActivatedTempDir()
{
    Lock lock(mLock);
    ForgetVanishedTempDir();
    if (mActivatedTempDir != nullptr)
        return new KString(*mActivatedTempDir);

    IFileHandler* system = FileIO::SystemFileHandler(this);
    KStringPtr base(system->TempDirectory());
    if (!base)
        return nullptr;
    system->MakeDirectory(base.get());
    // An unpredictable name made and owned by this process alone (mode 0700).
    std::string folder = Narrow((*base + L"/vrx" + static_cast<int>(::getpid())).ToChars());
    if (folder.empty()) {
        FileIO::Error(L"Fail to create temporary Directory! ", base->ToChars());
        return nullptr;
    }
    folder += "XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        FileIO::Error(L"Fail to create temporary Directory! ", base->ToChars());
        return nullptr;
    }
    KString* made = NewFromNarrow(folder + "/");
    if (made == nullptr) {
        ::rmdir(folder.c_str());
        return nullptr;
    }
    mActivatedTempDir = made;
    return new KString(*mActivatedTempDir);
}

bool VRXFileHandler::TempFileName(KString& name)
{
    Lock lock(mLock);
    ForgetVanishedTempDir();
    KStringPtr folder(GetActivatedTempDir());
    if (!folder)
        return false;
    std::string pattern = Narrow((*folder + L"vrxXXXXXX").ToChars());
    if (pattern.empty())
        return false;
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);
    KStringPtr made(NewFromNarrow(pattern));
    if (!made) {
        ::unlink(pattern.c_str());
        return false;
    }
    name = *made;
    return true;
}

int VRXFileHandler::RegisteredIndex(KString const& path, KString& normalized) const
{
    wchar_t* resolved = OS::NormalizePath(path.ToChars());
    if (resolved == nullptr)
        return kUnresolved;
    normalized = resolved;
    std::free(resolved);
    for (int i = 0; i < mTempFiles.Count(); ++i)
        if (*mTempFiles[i] == normalized)
            return i;
    return kNotRegistered;
}

void VRXFileHandler::RegisterTempFile(KString const& path)
{
    Lock lock(mLock);
    KString normalized;
    if (RegisteredIndex(path, normalized) != kNotRegistered)
        return;
    auto* entry = new KString(normalized);
    if (!mTempFiles.Append(entry))
        delete entry;
}

void VRXFileHandler::UnregisterTempFile(KString const& path)
{
    Lock lock(mLock);
    KString normalized;
    const int i = RegisteredIndex(path, normalized);
    if (i < 0)
        return;
    delete mTempFiles[i];
    mTempFiles.RemoveAt(i);
}

void VRXFileHandler::Clear()
{
    Lock lock(mLock);
    IFileHandler* system = FileIO::SystemFileHandler(this);
    for (int i = 0; i < mTempFiles.Count(); ++i) {
        system->DelFile(*mTempFiles[i]);
        delete mTempFiles[i];
    }
    mTempFiles.Clear();
    if (mActivatedTempDir != nullptr) {
        system->DeleteDirectory(*mActivatedTempDir);
        delete mActivatedTempDir;
        mActivatedTempDir = nullptr;
    }
}

}  // namespace VRX::Devices
