#include "vrx/archive/ZipPackage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "vrx/objects/KString.h"
#include "vrx/objects/OS.h"
#include "ziparchive/ZipArchive.h"

namespace VRX::Serialization {

using Objects::VRX_MB2W_Template;
using Objects::VRX_W2MB_Template;

namespace {

// Longest buffer a part is given before its entry is decompressed; larger
// entries grow as their data arrives, so a false size cannot claim memory.
constexpr size_t kPreSizeLimit = 64u << 20;

wchar_t* CopyPath(wchar_t const* path)
{
    const size_t n = path ? std::wcslen(path) : 0;
    auto* copy = new wchar_t[n + 1];
    if (n > 0)
        std::wmemcpy(copy, path, n);
    copy[n] = L'\0';
    return copy;
}

// The entry name without empty components: "/a//b/" gives "a/b/".
std::wstring WithoutEmptyComponents(const wchar_t* name)
{
    std::wstring out;
    for (const wchar_t* p = name; *p != L'\0'; ++p) {
        if (*p == L'/' && (out.empty() || out.back() == L'/'))
            continue;
        out.push_back(*p);
    }
    return out;
}

bool LessThanPath(const ZipData* entry, const std::wstring& path)
{
    return OS::wcsicmp(entry->getName(), path.c_str()) < 0;
}

bool SamePath(const ZipData* entry, const std::wstring& path)
{
    return OS::wcsicmp(entry->getName(), path.c_str()) == 0;
}

// Owns the entries of the working lists until the tree takes them.
struct WorkingLists {
    std::vector<ZipFolder*> folders;
    std::vector<ZipPart*> parts;
    ~WorkingLists()
    {
        for (ZipFolder* f : folders)
            delete f;
        for (ZipPart* p : parts)
            delete p;
    }
};

// The path of an entry in the package, converted to the locale's multibyte
// form; throws when it is too long or cannot be converted.
std::string PackagePath(const ZipData& entry, bool trailing)
{
    wchar_t buffer[ZipPackage::kPathCapacity];
    buffer[0] = L'\0';
    unsigned long length = 0;
    if (entry.getPathInPackage(buffer, ZipPackage::kPathCapacity, length, trailing) == nullptr)
        CZipException::Throw(CZipException::badName, nullptr, "a path in the package is too long");
    VRX_W2MB_Template<0> narrow(buffer);
    if (narrow.Text() == nullptr)
        CZipException::Throw(CZipException::badName, nullptr, "a name cannot be converted");
    return narrow.Text();
}

bool SameEntry(CZipArchive* archive, unsigned short index, const std::string& path)
{
    const CZipFileHeader* header = archive->GetFileInfo(index);
    return header != nullptr && strcasecmp(header->GetFileName(), path.c_str()) == 0;
}

}  // namespace

ZipPackage::ZipPackage(wchar_t const* path)
    : mRoot(new ZipFolder(nullptr, L"")), mFilePath(CopyPath(path)), mReadOnly(false)
{
}

ZipPackage::~ZipPackage()
{
    delete[] mFilePath;
    delete mRoot;
}

void ZipPackage::destroy()
{
    delete this;
}

void ZipPackage::releaseBuffer(unsigned char* buffer)
{
    std::free(buffer);
}

// ---- Creation and opening

ZipPackage* ZipPackage::create(wchar_t const* path, EZipStatus& status)
{
    status = kZipOk;
    try {
        return new ZipPackage(path);
    } catch (const CZipException&) {
        status = kZipCreateFailed;
        return nullptr;
    }
}

ZipPackage* ZipPackage::create(EZipStatus& status)
{
    return create(L"", status);
}

ZipPackage* ZipPackage::open(wchar_t const* path, EZipStatus& status)
{
    status = kZipOk;
    VRX_W2MB_Template<0> narrow(path);
    if (narrow.Text() == nullptr || *narrow.Text() == '\0') {
        status = kZipOpenFailed;
        return nullptr;
    }
    CZipArchive archive;
    std::unique_ptr<ZipPackage> package;
    try {
        bool readOnly = false;
        try {
            archive.Open(narrow.Text(), CZipArchive::zipOpen, 0);
        } catch (const CZipException&) {
            archive.Close(0, false);
            archive.Open(narrow.Text(), CZipArchive::zipOpenReadOnly, 0);
            readOnly = true;
        }
        package = std::make_unique<ZipPackage>(path);
        package->mReadOnly = readOnly;
        package->load(&archive);
    } catch (const CZipException&) {
        archive.Close(1, false);
        status = kZipOpenFailed;
        return nullptr;
    }
    return package.release();
}

ZipPackage* ZipPackage::open(unsigned char* buffer, unsigned int size, EZipStatus& status)
{
    status = kZipOk;
    if (buffer == nullptr) {
        status = kZipOpenFailed;
        return nullptr;
    }
    CZipMemFile memory(buffer, size, 0);
    CZipArchive archive;
    try {
        archive.Open(memory, CZipArchive::zipOpen, false);
        auto package = std::make_unique<ZipPackage>(L"");
        package->mReadOnly = true;
        package->load(&archive);
        return package.release();
    } catch (const CZipException&) {
        archive.Close(1, false);
        status = kZipOpenFailed;
        return nullptr;
    }
}

bool ZipPackage::IsZipPackage(wchar_t const* path)
{
    VRX_W2MB_Template<0> narrow(path);
    struct stat info {};
    if (narrow.Text() == nullptr || ::stat(narrow.Text(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    try {
        CZipArchive archive;
        archive.Open(narrow.Text(), CZipArchive::zipOpenReadOnly, 0);
        archive.Close(0, false);
        return true;
    } catch (const CZipException&) {
        return false;
    }
}

void ZipPackage::load(CZipArchive* archive)
{
    archive->SetSystemCompatibility(3);
    const uint64_t count = archive->GetCount();
    if (count > kMaxEntries)
        CZipException::Throw(CZipException::tooManyEntries, nullptr, "more entries than a package can index");
    WorkingLists lists;
    for (uint64_t i = 0; i < count; ++i) {
        const CZipFileHeader* header = archive->GetFileInfo(i);
        if (header == nullptr)
            CZipException::Throw(CZipException::badZipFile, nullptr, "an entry cannot be read");
        VRX_MB2W_Template<0> wide(header->GetFileName(true));
        if (wide.Text() == nullptr)
            CZipException::Throw(CZipException::badName, header->GetFileName(), "a name cannot be converted");
        const std::wstring name = WithoutEmptyComponents(wide.Text());
        const auto index = static_cast<unsigned short>(i);
        if (header->IsDirectory()) {
            if (name.empty())
                continue;  // names only the root
            auto* folder = new ZipFolder(nullptr, name.c_str());
            lists.folders.push_back(folder);
            folder->setReplaceIndex(index);
            continue;
        }
        if (name.empty())
            CZipException::Throw(CZipException::badName, header->GetFileName(), "a file entry without a name");
        const uint64_t size = header->GetUncompressedSize();
        if (size > ZipPart::kMaxSize)
            CZipException::Throw(CZipException::tooBig, header->GetFileName(), "an entry larger than a part");
        auto* part = new ZipPart(nullptr, name.c_str(), index);
        lists.parts.push_back(part);
        auto memory = std::make_unique<CZipMemFile>(ZipPart::kInitialGrowStep);
        memory->SetLength(std::min<size_t>(static_cast<size_t>(size), kPreSizeLimit));
        memory->SetLength(0);
        archive->ExtractFile(i, *memory, true, 65536);
        part->impl(memory.release());
    }
    archive->Close(0, false);
    std::vector<ZipFolder*> folders;
    std::vector<ZipPart*> parts;
    folders.swap(lists.folders);
    parts.swap(lists.parts);
    buildFolderTree(folders, parts, mRoot);
}

void ZipPackage::buildFolderTree(std::vector<ZipFolder*>& folders, std::vector<ZipPart*>& parts, ZipFolder* root)
{
    std::stable_sort(folders.begin(), folders.end(), SortZipData());
    // Of two directory entries with one path (in any case) the first stays.
    for (size_t i = 1; i < folders.size();) {
        if (OS::wcsicmp(folders[i]->getName(), folders[i - 1]->getName()) == 0) {
            delete folders[i];
            folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }

    for (ZipPart* part : parts) {
        const std::wstring name = part->getName();
        const size_t slash = name.rfind(ZipData::getDelimiterChar());
        ZipFolder* into = root;
        if (slash != std::wstring::npos) {
            const std::wstring folderPath = name.substr(0, slash + 1);
            auto it = std::lower_bound(folders.begin(), folders.end(), folderPath, LessThanPath);
            if (it == folders.end() || !SamePath(*it, folderPath))
                it = folders.insert(it, new ZipFolder(nullptr, folderPath.c_str()));
            into = *it;
            part->setName(name.c_str() + slash + 1);
        }
        part->setParent(into);
        if (!into->addPart(part)) {
            // A later entry of a path already present: the first one stays.
            part->setParent(nullptr);
            delete part;
        }
    }
    parts.clear();

    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(folders.size()) - 1; i >= 0; --i) {
        ZipFolder* folder = folders[static_cast<size_t>(i)];
        const std::wstring path = folder->getName();
        const size_t slash = path.size() >= 2 ? path.rfind(ZipData::getDelimiterChar(), path.size() - 2)
                                              : std::wstring::npos;
        ZipFolder* parent = root;
        if (slash == std::wstring::npos) {
            folder->setName(path.c_str(), true);
        } else {
            const std::wstring parentPath = path.substr(0, slash + 1);
            const auto end = folders.begin() + i;
            auto it = std::lower_bound(folders.begin(), end, parentPath, LessThanPath);
            if (it == end || !SamePath(*it, parentPath)) {
                it = folders.insert(it, new ZipFolder(nullptr, parentPath.c_str()));
                ++i;  // the current folder moved up by one; the new one is visited next or later
            }
            parent = *it;
            folder->setName(path.substr(slash + 1, path.size() - slash - 2).c_str());
        }
        if (!parent->addFolder(folder)) {
            folder->setParent(nullptr);
            delete folder;
        }
    }
    folders.clear();
}

// ---- Saving

void ZipPackage::savePackage(wchar_t const* path)
{
    VRX_W2MB_Template<0> narrow(path);
    if (narrow.Text() == nullptr || *narrow.Text() == '\0')
        CZipException::Throw(CZipException::badName, nullptr, "no file name");
    CZipArchive archive;
    archive.Open(narrow.Text(), CZipArchive::zipCreate, 0);
    savePackage(&archive);
}

void ZipPackage::savePackage(CZipArchive* archive)
{
    std::vector<ZipFolder*> folders;
    std::vector<ZipPart*> parts;
    folders.reserve(16);
    parts.reserve(16);
    auto collect = [&](const ZipFolder* folder) {
        for (unsigned int i = 0, n = folder->parts(); i < n; ++i)
            parts.push_back(folder->part(i));
        for (unsigned int i = 0, n = folder->folders(); i < n; ++i)
            folders.push_back(folder->folder(i));
    };
    collect(mRoot);
    for (size_t i = 0; i < folders.size(); ++i)
        collect(folders[i]);

    archive->SetSystemCompatibility(3);
    for (ZipFolder* folder : folders) {
        const std::string path = PackagePath(*folder, true);
        if (SameEntry(archive, folder->getReplaceIndex(), path))
            continue;
        CZipFileHeader header;
        header.SetSystemAttr(ZipPlatform::GetDefaultDirAttributes());
        header.SetFileName(path.c_str(), false);
        header.SetModificationTime(time(nullptr));
        archive->OpenNewFile(header, 0, nullptr, -1);
        archive->CloseNewFile(false);
    }
    for (ZipPart* part : parts) {
        const std::string path = PackagePath(*part, false);
        CZipAddNewFileInfo info(part->impl(), path.c_str());
        if (SameEntry(archive, part->getReplaceIndex(), path))
            info.m_iReplaceIndex = part->getReplaceIndex();
        archive->AddNewFile(info);
    }
    archive->Close(0, false);
}

bool ZipPackage::save(EZipStatus& status)
{
    return saveTo(mFilePath, kZipSaveFailed, status);
}

bool ZipPackage::saveAs(wchar_t const* path, EZipStatus& status)
{
    return saveTo(path, kZipSaveAsFailed, status);
}

bool ZipPackage::saveTo(wchar_t const* path, EZipStatus failure, EZipStatus& status)
{
    status = kZipOk;
    try {
        savePackage(path);
        return true;
    } catch (const CZipException&) {
        status = failure;
        return false;
    }
}

unsigned int ZipPackage::saveToMemory(unsigned char** buffer, EZipStatus& status)
{
    status = kZipOk;
    if (buffer == nullptr) {
        status = kZipSaveAsFailed;
        return 0;
    }
    *buffer = nullptr;
    CZipMemFile memory(1024);
    try {
        CZipArchive archive;
        archive.Open(memory, CZipArchive::zipCreate, false);
        savePackage(&archive);
    } catch (const CZipException&) {
        status = kZipSaveAsFailed;
        return 0;
    }
    if (memory.GetLength() > 0xFFFFFFFFu) {
        status = kZipSaveAsFailed;
        return 0;
    }
    const auto size = static_cast<unsigned int>(memory.GetLength());
    *buffer = memory.Detach();
    return size;
}

}  // namespace VRX::Serialization
