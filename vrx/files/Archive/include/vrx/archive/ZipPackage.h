#pragma once
// ZipPackage: a zip file held wholly in memory as a tree of folders and parts.
// Opening decompresses every entry at once; nothing touches the disk again
// until a save rewrites the whole archive. Operations report through an
// EZipStatus argument and a false or null result; no zip-library exception
// leaves them.
//
// Archives are outside input: opening fails (status 2, nothing left behind)
// for more than 65,536 entries, an entry above a part's 4 GiB limit, sizes or
// checksums that do not match the data, names the locale cannot convert and
// file entries without a name. Empty path components ("/x", "a//b") are
// dropped from entry names. Saving fails (status 3 or 4) for a path in the
// package of 1,024 characters or more or a name the locale cannot convert.

#include <vector>

#include "vrx/archive/ZipFolder.h"
#include "vrx/archive/ZipPart.h"

class CZipArchive;

namespace VRX::Serialization {

class ZipPackage {
public:
    enum EZipStatus {
        kZipOk = 0,
        kZipCreateFailed = 1,
        kZipOpenFailed = 2,
        kZipSaveFailed = 3,
        kZipSaveAsFailed = 4,
    };
    // Longest path in the package, in characters, plus the terminator.
    static constexpr unsigned long kPathCapacity = 1024;
    static constexpr unsigned long long kMaxEntries = 65536;

    static ZipPackage* create(wchar_t const* path, EZipStatus& status);
    static ZipPackage* create(EZipStatus& status);
    static ZipPackage* open(wchar_t const* path, EZipStatus& status);
    // Reads a zip image; the caller keeps the buffer, needed only during the call.
    static ZipPackage* open(unsigned char* buffer, unsigned int size, EZipStatus& status);
    static bool IsZipPackage(wchar_t const* path);

    ZipFolder* getRoot() const { return mRoot; }
    wchar_t const* getFilePath() const { return mFilePath; }
    bool isReadOnly() const { return mReadOnly; }

    bool save(EZipStatus& status);
    bool saveAs(wchar_t const* path, EZipStatus& status);
    // The size of a complete zip image whose buffer goes to the caller, who
    // frees it with releaseBuffer; 0 and a null buffer on failure.
    unsigned int saveToMemory(unsigned char** buffer, EZipStatus& status);
    void releaseBuffer(unsigned char* buffer);
    // Deletes the package and its tree.
    void destroy();

    // ---- Building blocks
    explicit ZipPackage(wchar_t const* path);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;
    // Reads every entry of the open archive and builds the tree; throws
    // CZipException.
    void load(CZipArchive* archive);
    // Turns flat lists of entries named by full paths into the tree under root.
    static void buildFolderTree(std::vector<ZipFolder*>& folders, std::vector<ZipPart*>& parts, ZipFolder* root);
    void savePackage(wchar_t const* path);
    void savePackage(CZipArchive* archive);

private:
    bool saveTo(wchar_t const* path, EZipStatus failure, EZipStatus& status);

    ZipFolder* mRoot;
    wchar_t* mFilePath;
    bool mReadOnly;
};

}  // namespace VRX::Serialization
