#pragma once
// ZipFolder: a folder of a zip package, holding sub-folders and parts in the
// order they were added. No two sub-folders, and no two parts, of one folder
// have names that differ only in case. The folder is also a Kq storage whose
// sub-storages are its sub-folders and whose streams are its parts.
//
// Each folder has its own reader-writer lock guarding its two arrays and its
// replace index; looking a name up and adding an entry of that name is one
// step under it. Locks nest only parent before child.

#include <tbb/spin_rw_mutex.h>
#include <vector>

#include "kqarchive/KqStorage.h"
#include "vrx/archive/ZipData.h"

namespace VRX::Serialization {

class ZipPart;

class ZipFolder : public ZipData, public virtual Kq::IStorageBase {
public:
    static constexpr unsigned short kNoReplaceIndex = 0xFFFF;

    ZipFolder(ZipFolder* parent, wchar_t const* name);
    ~ZipFolder() override;

    bool copyTo(ZipData* target) const override;

    // ---- Kq::IStorageBase
    Kq::IStorageBase* openSubStorage(wchar_t const* name, bool create) override;
    bool destroyStorage(wchar_t const* name) override;
    Kq::IBinaryReadStream* openReadStream(wchar_t const* name, bool shared, bool create, bool reset) override;
    Kq::IBinaryWriteStream* openWriteStream(wchar_t const* name, bool shared, bool create, bool reset) override;
    bool destroyStream(wchar_t const* name) override;
    unsigned int subStoragesCount() const override;
    wchar_t const* subStorageName(unsigned long index) const override;
    unsigned int streamsCount() const override;
    wchar_t const* streamName(unsigned long index) const override;
    // Nothing to do: changes stay in memory until the package is saved.
    bool commit() override;
    // Renaming is not supported: false, nothing changed.
    bool renameStorage(wchar_t const* from, wchar_t const* to) override;
    bool renameStream(wchar_t const* from, wchar_t const* to) override;
    wchar_t const* name() const override;

    // ---- Folders
    // The sub-folder of the name, created empty when there is none.
    ZipFolder* createFolder(wchar_t const* name);
    ZipFolder* findFolder(wchar_t const* name) const;
    ZipFolder* getFolder(wchar_t const* name) const { return findFolder(name); }
    // The lookup without the lock, for a caller holding it.
    ZipFolder* _findFolder(wchar_t const* name) const;
    bool deleteFolder(wchar_t const* name);
    // Takes the given folder (or, when it is not held here, the sub-folder of
    // its name) out of the sub-folders; deletes it when del is true.
    bool removeFolder(ZipFolder* folder, bool del);
    // Appends a folder and becomes its parent; false when the name is taken.
    bool addFolder(ZipFolder* folder);

    // ---- Parts
    // The part of the name, emptied and at position 0, or a new empty part.
    ZipPart* createPart(wchar_t const* name);
    ZipPart* findPart(wchar_t const* name) const;
    ZipPart* getPart(wchar_t const* name) const { return findPart(name); }
    ZipPart* _findPart(wchar_t const* name) const;
    bool deletePart(wchar_t const* name);
    bool removePart(ZipPart* part, bool del);
    // Appends a part (the caller sets its parent); false when the name is taken.
    bool addPart(ZipPart const* part);
    // createPart, then the whole content of the file; null when the file
    // cannot be read (the empty part stays).
    ZipPart* createPartFromFile(wchar_t const* sourcePath, wchar_t const* name);
    // Writes the part of the name to the file; false when there is none or
    // writing failed.
    bool extractPartToFile(wchar_t const* destinationPath, wchar_t const* name);

    unsigned int parts() const;
    unsigned int folders() const;
    ZipPart* part(unsigned int index) const;
    ZipFolder* folder(unsigned int index) const;

    unsigned short getReplaceIndex() const;
    void setReplaceIndex(unsigned short index);

private:
    using Lock = tbb::spin_rw_mutex;

    ZipPart* createPartLocked(wchar_t const* name);

    unsigned short mReplaceIndex;
    std::vector<ZipFolder*> mFolders;
    std::vector<ZipPart*> mParts;
    mutable Lock mLock;
};

}  // namespace VRX::Serialization
