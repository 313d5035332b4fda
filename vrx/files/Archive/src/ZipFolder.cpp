#include "vrx/archive/ZipFolder.h"

#include <algorithm>

#include "vrx/archive/ZipPart.h"
#include "vrx/objects/OS.h"
#include "ziparchive/ZipException.h"
#include "ziparchive/ZipMemFile.h"

namespace VRX::Serialization {

namespace {

template <class T>
T* FindByName(const std::vector<T*>& entries, wchar_t const* name)
{
    if (name == nullptr)
        return nullptr;
    for (T* entry : entries)
        if (OS::wcsicmp(entry->getName(), name) == 0)
            return entry;
    return nullptr;
}

// Index of the entry: the object itself when held, else the first of its name.
template <class T>
std::ptrdiff_t IndexOfEntry(const std::vector<T*>& entries, const T* wanted)
{
    auto it = std::find(entries.begin(), entries.end(), wanted);
    if (it == entries.end())
        it = std::find_if(entries.begin(), entries.end(),
                          [&](const T* e) { return OS::wcsicmp(e->getName(), wanted->getName()) == 0; });
    return it == entries.end() ? -1 : it - entries.begin();
}

// Takes an entry out of the array: the object itself when held, else the
// first of its name; deletes it (parent cleared first) when del is true.
template <class T>
bool TakeOut(std::vector<T*>& entries, const T* wanted, bool del)
{
    const std::ptrdiff_t i = IndexOfEntry<T>(entries, wanted);
    if (i < 0)
        return false;
    T* entry = entries[static_cast<size_t>(i)];
    entries.erase(entries.begin() + i);
    if (del) {
        entry->setParent(nullptr);
        delete entry;
    }
    return true;
}

template <class T>
bool DeleteByName(std::vector<T*>& entries, wchar_t const* name)
{
    T* entry = FindByName(entries, name);
    return entry != nullptr && TakeOut(entries, entry, true);
}

// Appends the entry unless one of its name is held.
template <class T>
bool AppendUnique(std::vector<T*>& entries, T* entry)
{
    if (FindByName(entries, entry->getName()) != nullptr)
        return false;
    entries.push_back(entry);
    return true;
}

}  // namespace

ZipFolder::ZipFolder(ZipFolder* parent, wchar_t const* name)
    : ZipData(parent, name), mReplaceIndex(kNoReplaceIndex)
{
}

ZipFolder::~ZipFolder()
{
    if (mParent != nullptr) {
        if (auto* parent = dynamic_cast<ZipFolder*>(mParent))
            parent->removeFolder(this, false);
        mParent = nullptr;
    }
    std::vector<ZipFolder*> folders;
    std::vector<ZipPart*> parts;
    {
        Lock::scoped_lock lock(mLock, true);
        folders.swap(mFolders);
        parts.swap(mParts);
    }
    for (ZipFolder* f : folders) {
        f->setParent(nullptr);
        delete f;
    }
    for (ZipPart* p : parts) {
        p->setParent(nullptr);
        delete p;
    }
}

// ---- Folders

ZipFolder* ZipFolder::createFolder(wchar_t const* name)
{
    if (name == nullptr)
        return nullptr;
    Lock::scoped_lock lock(mLock, true);
    if (ZipFolder* existing = _findFolder(name))
        return existing;
    auto* folder = new ZipFolder(this, name);
    mFolders.push_back(folder);
    return folder;
}

ZipFolder* ZipFolder::findFolder(wchar_t const* name) const
{
    Lock::scoped_lock lock(mLock, false);
    return _findFolder(name);
}

ZipFolder* ZipFolder::_findFolder(wchar_t const* name) const
{
    return FindByName(mFolders, name);
}

bool ZipFolder::deleteFolder(wchar_t const* name)
{
    Lock::scoped_lock lock(mLock, true);
    return DeleteByName(mFolders, name);
}

bool ZipFolder::removeFolder(ZipFolder* folder, bool del)
{
    if (folder == nullptr)
        return false;
    Lock::scoped_lock lock(mLock, true);
    return TakeOut<ZipFolder>(mFolders, folder, del);
}

bool ZipFolder::addFolder(ZipFolder* folder)
{
    if (folder == nullptr)
        return false;
    Lock::scoped_lock lock(mLock, true);
    if (!AppendUnique(mFolders, folder))
        return false;
    folder->setParent(this);
    return true;
}

// ---- Parts

ZipPart* ZipFolder::createPartLocked(wchar_t const* name)
{
    if (ZipPart* existing = _findPart(name)) {
        existing->impl()->SetLength(0);
        existing->impl()->SeekToBegin();
        return existing;
    }
    ZipPart* part = ZipPart::create(this, name, kNoReplaceIndex);
    mParts.push_back(part);
    return part;
}

ZipPart* ZipFolder::createPart(wchar_t const* name)
{
    if (name == nullptr)
        return nullptr;
    Lock::scoped_lock lock(mLock, true);
    return createPartLocked(name);
}

ZipPart* ZipFolder::findPart(wchar_t const* name) const
{
    Lock::scoped_lock lock(mLock, false);
    return _findPart(name);
}

ZipPart* ZipFolder::_findPart(wchar_t const* name) const
{
    return FindByName(mParts, name);
}

bool ZipFolder::deletePart(wchar_t const* name)
{
    Lock::scoped_lock lock(mLock, true);
    return DeleteByName(mParts, name);
}

bool ZipFolder::removePart(ZipPart* part, bool del)
{
    if (part == nullptr)
        return false;
    Lock::scoped_lock lock(mLock, true);
    return TakeOut<ZipPart>(mParts, part, del);
}

bool ZipFolder::addPart(ZipPart const* part)
{
    if (part == nullptr)
        return false;
    Lock::scoped_lock lock(mLock, true);
    return AppendUnique(mParts, const_cast<ZipPart*>(part));
}

ZipPart* ZipFolder::createPartFromFile(wchar_t const* sourcePath, wchar_t const* name)
{
    if (name == nullptr)
        return nullptr;
    Lock::scoped_lock lock(mLock, true);
    ZipPart* part = createPartLocked(name);
    try {
        part->readFromFile(sourcePath);
    } catch (const CZipException&) {
        return nullptr;
    }
    return part;
}

bool ZipFolder::extractPartToFile(wchar_t const* destinationPath, wchar_t const* name)
{
    Lock::scoped_lock lock(mLock, true);
    ZipPart* part = _findPart(name);
    if (part == nullptr)
        return false;
    try {
        return part->writeToFile(destinationPath);
    } catch (const CZipException&) {
        return false;
    }
}

unsigned int ZipFolder::parts() const
{
    Lock::scoped_lock lock(mLock, false);
    return static_cast<unsigned int>(mParts.size());
}

unsigned int ZipFolder::folders() const
{
    Lock::scoped_lock lock(mLock, false);
    return static_cast<unsigned int>(mFolders.size());
}

ZipPart* ZipFolder::part(unsigned int index) const
{
    Lock::scoped_lock lock(mLock, false);
    return index < mParts.size() ? mParts[index] : nullptr;
}

ZipFolder* ZipFolder::folder(unsigned int index) const
{
    Lock::scoped_lock lock(mLock, false);
    return index < mFolders.size() ? mFolders[index] : nullptr;
}

unsigned short ZipFolder::getReplaceIndex() const
{
    Lock::scoped_lock lock(mLock, false);
    return mReplaceIndex;
}

void ZipFolder::setReplaceIndex(unsigned short index)
{
    Lock::scoped_lock lock(mLock, true);
    mReplaceIndex = index;
}

bool ZipFolder::copyTo(ZipData* target) const
{
    auto* into = dynamic_cast<ZipFolder*>(target);
    if (into == nullptr || into == mParent || into == this || into->findFolder(mName) != nullptr)
        return false;
    // Copying a folder into its own subtree would never end.
    for (const ZipData* up = into->getParent(); up != nullptr; up = up->getParent())
        if (up == this)
            return false;
    ZipFolder* copy = into->createFolder(mName);
    const unsigned int nParts = parts();
    for (unsigned int i = 0; i < nParts; ++i)
        if (ZipPart* p = part(i))
            p->copyTo(copy);
    const unsigned int nFolders = folders();
    for (unsigned int i = 0; i < nFolders; ++i)
        if (ZipFolder* f = folder(i))
            f->copyTo(copy);
    return true;
}

// ---- Kq::IStorageBase

Kq::IStorageBase* ZipFolder::openSubStorage(wchar_t const* name, bool create)
{
    ZipFolder* folder = findFolder(name);
    if (folder == nullptr && create)
        folder = createFolder(name);
    return folder;
}

bool ZipFolder::destroyStorage(wchar_t const* name)
{
    return deleteFolder(name);
}

Kq::IBinaryReadStream* ZipFolder::openReadStream(wchar_t const* name, bool, bool create, bool reset)
{
    ZipPart* part = findPart(name);
    if (part != nullptr && reset)
        part->seek(0, Kq::IBinaryStreamBase::kBegin);
    if (part == nullptr && create)
        part = createPart(name);
    return part;
}

Kq::IBinaryWriteStream* ZipFolder::openWriteStream(wchar_t const* name, bool, bool create, bool reset)
{
    ZipPart* part = findPart(name);
    if (part != nullptr && reset) {
        part->impl()->SetLength(0);
        part->impl()->SeekToBegin();
    }
    if (part == nullptr && create)
        part = createPart(name);
    return part;
}

bool ZipFolder::destroyStream(wchar_t const* name)
{
    return deletePart(name);
}

unsigned int ZipFolder::subStoragesCount() const
{
    return folders();
}

wchar_t const* ZipFolder::subStorageName(unsigned long index) const
{
    const ZipFolder* f = index <= 0xFFFFFFFFul ? folder(static_cast<unsigned int>(index)) : nullptr;
    return f ? f->getName() : nullptr;
}

unsigned int ZipFolder::streamsCount() const
{
    return parts();
}

wchar_t const* ZipFolder::streamName(unsigned long index) const
{
    const ZipPart* p = index <= 0xFFFFFFFFul ? part(static_cast<unsigned int>(index)) : nullptr;
    return p ? p->getName() : nullptr;
}

bool ZipFolder::commit()
{
    return true;
}

bool ZipFolder::renameStorage(wchar_t const*, wchar_t const*)
{
    return false;
}

bool ZipFolder::renameStream(wchar_t const*, wchar_t const*)
{
    return false;
}

wchar_t const* ZipFolder::name() const
{
    return mName;
}

}  // namespace VRX::Serialization
