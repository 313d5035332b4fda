#pragma once
// The binary pager: blocks of resource data (system-memory copies of vertex
// and index buffers, mesh data read from a stored scene) moved out to page
// files on disk and read back by handle.
//
// A page file is a flat, headerless file of raw pages. Where a page lives is
// known only to its handle (file identifier, offset, length) and, for freed
// space, to the page file's in-memory free list. Page files only grow: freed
// space is reused first-fit at the lowest address but never cut off.
//
// One pager per process, reached through DiskManager. Every operation holds
// the pager's recursive mutex; a seek and the read or write after it form one
// unit.
//
// Failures are reported as warnings and fail the operation: a page whose
// write, seek or stream comes up short gives its space back and yields no
// handle; a short read fails LoadPage; handles of another pager, of no page
// file or of a range past the file's end are refused.

#include <cstdint>

#include "vrx/devices/IFileHandler.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/DataStreams.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/MemoryManager.h"
#include "vrx/objects/Threads.h"

namespace VRX::Devices {

class BinaryPager;

// The address of one page: the page file's identifier and the length (the
// object model's handle) plus the byte offset in the page file. A new handle
// has no reference; the caller adds the first. A valid handle deletes its
// page when it is destroyed, as long as the pager that made it is installed.
class BinaryPageHandle : public Objects::PageHandle {
public:
    BinaryPageHandle();
    BinaryPageHandle(int pageFile, int length, int64_t offset, uint64_t pagerSerial = 0);
    ~BinaryPageHandle() override;

    Objects::IBaseInterface* GetInterface(Objects::UString* name) override;
    Objects::UString* ClassName() const override;
    static Objects::UString* InterfaceID();

    // Releases the page without destroying the handle; always true.
    bool DestroyCommittedPage();

    int64_t Offset() const { return mOffset; }
    // The pager that placed the page (0: none).
    uint64_t PagerSerial() const { return mPagerSerial; }

private:
    int64_t mOffset;
    uint64_t mPagerSerial;
};

// One free gap of a page file.
struct FreeListEntry {
    int64_t mOffset = 0;
    int mSize = 0;
};

using FreeList = Objects::_ArrayList<FreeListEntry>;

// -1, 0 or +1 as the first gap's offset is below, equal to or above the second's.
int CompareOffsets(const void* a, const void* b);

// One page file: its open handler (owned), free list, end of the space handed
// out, the bytes of live pages and the largest end it may grow to.
class PageFileEntry : public Objects::IDelete {
public:
    static constexpr int64_t kDefaultSizeLimit = 0x73333300;

    PageFileEntry(IBinaryIOHandler* handler, const wchar_t* name, int identifier);
    ~PageFileEntry() override;
    PageFileEntry(const PageFileEntry&) = delete;
    PageFileEntry& operator=(const PageFileEntry&) = delete;

    IBinaryIOHandler* PageFileHandler() const { return mHandler; }
    void PageFileHandler(IBinaryIOHandler* handler) { mHandler = handler; }
    const Objects::KString& PageFileName() const { return mFileName; }
    void PageFileName(const wchar_t* name) { mFileName = name; }
    int PageFileID() const { return mPageFileID; }
    void PageFileID(int identifier) { mPageFileID = identifier; }
    int64_t SizeLimit() const { return mSizeLimit; }
    void SizeLimit(int64_t limit) { mSizeLimit = limit; }

    int64_t NextOffset() const { return mNextOffset; }
    // Stores the value and answers true when it is within the size limit;
    // otherwise changes nothing.
    bool NextOffset(int64_t value);

    // The file's length on disk, freed space included.
    int64_t PageFileUsage() const;
    int64_t PageManagerLoad() const { return mPageManagerLoad; }
    void IncreasePageManagerLoad(int64_t bytes) { mPageManagerLoad += bytes; }
    void DecreasePageManagerLoad(int64_t bytes) { mPageManagerLoad -= bytes; }

    // Appends a gap; sorting and merging wait for the next search.
    void AddFreeListEntry(int64_t offset, int size);
    // First fit at the lowest address: the gap's old offset, or -1.
    int64_t FindPageFileGap(int length);
    // Sorts by offset and merges touching gaps (nothing while consolidated).
    void ConsolidateFreeList();
    const FreeList& Gaps() const { return mFreeList; }
    bool Consolidated() const { return mConsolidated; }

private:
    IBinaryIOHandler* mHandler;
    FreeList mFreeList;
    int64_t mNextOffset;
    int64_t mPageManagerLoad;
    Objects::KString mFileName;
    int mPageFileID;
    bool mConsolidated;
    int64_t mSizeLimit;
};

using PageFileEntryList = Objects::_ArrayList<PageFileEntry*>;

class BinaryPager : public Objects::HeapOperators {
public:
    // Page files are made through the given file handler, or through the
    // device system's when it is null.
    explicit BinaryPager(IFileHandler* files = nullptr);
    ~BinaryPager();
    BinaryPager(const BinaryPager&) = delete;
    BinaryPager& operator=(const BinaryPager&) = delete;

    // The last page file, made first when there is none; null when none can be made.
    PageFileEntry* CurrentPageFileEntry();
    // A new temporary page file from a unique temporary name.
    bool CreatePageFile();
    bool CreatePageFile(const wchar_t* name, bool persistent);
    // Attaches an existing page file; its content stays and new pages go
    // after its old end.
    PageFileEntry* LoadPageFile(const wchar_t* name);

    // Places and writes a page; a handle that is already invalid when it fails.
    BinaryPageHandle* CreatePage(void* data, int length);
    // The same, null when it fails.
    BinaryPageHandle* CreatePageHandle(void* data, int length);
    // Places a page and fills it from the stream, from byte start on; null
    // when it fails (also when the stream ends early).
    BinaryPageHandle* CreatePageHandle(Objects::IReadDataStream* stream, int start, int length);

    // Reads the page into *data (the handle's length of bytes); false when
    // the handle is refused or the read comes up short.
    bool LoadPage(Objects::PageHandle* handle, void** data);
    // Overwrites the page in place when length is the handle's length.
    bool UpdatePage(Objects::PageHandle* handle, void* data, int length);
    // Frees the page's space and invalidates the handle.
    bool DeletePage(Objects::PageHandle* handle);

    // The lengths on disk of all page files, freed space included.
    int64_t PageFileUsage();

    int PageFileCount();
    PageFileEntry* PageFile(int identifier);
    uint64_t Serial() const { return mSerial; }

private:
    IFileHandler* Files() const;
    // Finds room for length bytes: the page file and offset, load added.
    PageFileEntry* Place(int length, int64_t& offset);
    // Gives placed space back after a failed write.
    void GiveBack(PageFileEntry* entry, int64_t offset, int length);
    BinaryPageHandle* PlaceAndWrite(void* data, int length);
    // The page file the handle names when it is this pager's and lies inside it.
    PageFileEntry* EntryOf(Objects::PageHandle* handle, int64_t& offset, const wchar_t* operation);

    PageFileEntryList mPageFiles;
    Objects::Threads::Mutex mMutex;
    IFileHandler* mFiles;
    uint64_t mSerial;
};

// Holder of the process-wide pager.
class DiskManager {
public:
    // The pager; made first when there is none and create is true.
    static VRX::Devices::BinaryPager* BinaryPager(bool create);
    // Destroys the current pager and installs the given one (null allowed).
    static void SetBinaryPager(VRX::Devices::BinaryPager* pager);

    static VRX::Devices::BinaryPager* msBinaryPager;
};

}  // namespace VRX::Devices
