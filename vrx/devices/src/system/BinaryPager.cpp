#include "vrx/devices/system/BinaryPager.h"

#include <cstdlib>
#include <mutex>

#include "vrx/devices/system/Sys.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

using Objects::KString;
using Objects::PageHandle;
using Objects::UString;
namespace Threads = Objects::Threads;

namespace {

constexpr int kStreamChunk = 4096;

// Pager serials start at 1 so that 0 marks a handle of no pager.
uint64_t NextPagerSerial() {
    static uint64_t serial = 0;
    return __atomic_add_fetch(&serial, 1, __ATOMIC_RELAXED);
}

bool WriteAt(IBinaryIOHandler* handler, int64_t offset, void* data, int length) {
    if (!handler || handler->Seek(static_cast<long>(offset)) != 0) return false;
    return length == 0 || handler->Write(data, length) == length;
}

}  // namespace

// ---------------------------------------------------------------------------
// BinaryPageHandle

BinaryPageHandle::BinaryPageHandle() : PageHandle(), mOffset(-1), mPagerSerial(0) {}

BinaryPageHandle::BinaryPageHandle(int pageFile, int length, int64_t offset, uint64_t pagerSerial)
    : PageHandle(pageFile, length), mOffset(offset), mPagerSerial(pagerSerial) {}

BinaryPageHandle::~BinaryPageHandle() { DestroyCommittedPage(); }

UString* BinaryPageHandle::InterfaceID() {
    static UString* id = Objects::Intern(L"BinaryPageHandle");
    return id;
}

Objects::IBaseInterface* BinaryPageHandle::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return PageHandle::GetInterface(name);
}

UString* BinaryPageHandle::ClassName() const { return InterfaceID(); }

bool BinaryPageHandle::DestroyCommittedPage() {
    BinaryPager* pager = DiskManager::BinaryPager(false);
    if (pager && IsValid() && mPagerSerial == pager->Serial()) pager->DeletePage(this);
    return true;
}

// ---------------------------------------------------------------------------
// PageFileEntry

int CompareOffsets(const void* a, const void* b) {
    const int64_t x = static_cast<const FreeListEntry*>(a)->mOffset;
    const int64_t y = static_cast<const FreeListEntry*>(b)->mOffset;
    return x < y ? -1 : x > y ? 1 : 0;
}

PageFileEntry::PageFileEntry(IBinaryIOHandler* handler, const wchar_t* name, int identifier)
    : mHandler(handler),
      mNextOffset(handler ? handler->Length() : 0),
      mPageManagerLoad(0),
      mFileName(name ? name : L""),
      mPageFileID(identifier),
      mConsolidated(true),
      mSizeLimit(kDefaultSizeLimit) {
    if (mNextOffset < 0) mNextOffset = 0;
}

PageFileEntry::~PageFileEntry() {
    if (mHandler) {
        mHandler->Close();
        mHandler->Delete();
    }
}

bool PageFileEntry::NextOffset(int64_t value) {
    if (value > mSizeLimit) return false;
    mNextOffset = value;
    return true;
}

int64_t PageFileEntry::PageFileUsage() const { return mHandler ? mHandler->Length() : 0; }

void PageFileEntry::AddFreeListEntry(int64_t offset, int size) {
    mConsolidated = false;
    mFreeList.Append(FreeListEntry{offset, size});
}

void PageFileEntry::ConsolidateFreeList() {
    if (mConsolidated) return;
    const int count = mFreeList.Count();
    FreeListEntry* gaps = mFreeList.Items();
    if (count > 1) std::qsort(gaps, static_cast<size_t>(count), sizeof(FreeListEntry), &CompareOffsets);
    // Backwards, so that a run of touching gaps collapses into its first one.
    for (int i = count - 2; i >= 0; --i) {
        if (gaps[i].mOffset + gaps[i].mSize == gaps[i + 1].mOffset) {
            gaps[i].mSize += gaps[i + 1].mSize;
            gaps[i + 1].mSize = 0;
        }
    }
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (gaps[i].mSize != 0) gaps[kept++] = gaps[i];
    while (mFreeList.Count() > kept) mFreeList.RemoveAt(mFreeList.Count() - 1);
    mConsolidated = true;
}

int64_t PageFileEntry::FindPageFileGap(int length) {
    ConsolidateFreeList();
    for (int i = 0; i < mFreeList.Count(); ++i) {
        FreeListEntry& gap = mFreeList[i];
        if (gap.mSize < length) continue;
        const int64_t offset = gap.mOffset;
        if (gap.mSize > length) {
            gap.mOffset += length;
            gap.mSize -= length;
        } else {
            mFreeList.RemoveAt(i);
        }
        return offset;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// BinaryPager

BinaryPager::BinaryPager(IFileHandler* files) : mFiles(files), mSerial(NextPagerSerial()) {}

BinaryPager::~BinaryPager() {
    for (int i = mPageFiles.Count() - 1; i >= 0; --i) mPageFiles[i]->Delete();
    mPageFiles.Clear();
}

IFileHandler* BinaryPager::Files() const { return mFiles ? mFiles : Sys::FileHandler(); }

PageFileEntry* BinaryPager::CurrentPageFileEntry() {
    Threads::Lock lock(mMutex);
    if (mPageFiles.Count() == 0) CreatePageFile();
    return mPageFiles.Count() ? mPageFiles[mPageFiles.Count() - 1] : nullptr;
}

bool BinaryPager::CreatePageFile() {
    Threads::Lock lock(mMutex);
    IFileHandler* files = Files();
    if (!files) return false;
    KString name;
    if (!files->TempFileName(name)) return false;
    files->RegisterTempFile(name);
    return CreatePageFile(name.ToChars(), false);
}

bool BinaryPager::CreatePageFile(const wchar_t* name, bool persistent) {
    Threads::Lock lock(mMutex);
    IFileHandler* files = Files();
    if (!files || !name) return false;
    KString path(name);
    IBinaryIOHandler* handler = files->NewBinaryIOHandler(path, persistent);
    if (!handler) return false;
    // A handler without a file answers a negative length.
    if (handler->Length() < 0) {
        handler->Delete();
        return false;
    }
    auto* entry = new PageFileEntry(handler, name, mPageFiles.Count());
    if (!mPageFiles.Append(entry)) {
        entry->Delete();
        return false;
    }
    return true;
}

PageFileEntry* BinaryPager::LoadPageFile(const wchar_t* name) {
    Threads::Lock lock(mMutex);
    if (!CreatePageFile(name, true)) return nullptr;
    PageFileEntry* entry = mPageFiles[mPageFiles.Count() - 1];
    entry->IncreasePageManagerLoad(entry->NextOffset());
    return entry;
}

PageFileEntry* BinaryPager::Place(int length, int64_t& offset) {
    // Refused before any page file is made for it.
    const int64_t limit =
        mPageFiles.Count() ? mPageFiles[mPageFiles.Count() - 1]->SizeLimit() : PageFileEntry::kDefaultSizeLimit;
    if (length < 0 || length > limit) {
        Sys::Warning(L"A page of a length no page file holds was refused.", nullptr);
        return nullptr;
    }
    PageFileEntry* current = CurrentPageFileEntry();
    if (!current) return nullptr;
    PageFileEntry* chosen = nullptr;
    for (int i = 0; i < mPageFiles.Count() && !chosen; ++i) {
        const int64_t gap = mPageFiles[i]->FindPageFileGap(length);
        if (gap != -1) {
            chosen = mPageFiles[i];
            offset = gap;
        }
    }
    if (!chosen) {
        offset = current->NextOffset();
        if (current->NextOffset(offset + length)) {
            chosen = current;
        } else {
            if (!CreatePageFile()) return nullptr;
            current = mPageFiles[mPageFiles.Count() - 1];
            offset = current->NextOffset();
            if (!current->NextOffset(offset + length)) return nullptr;
            chosen = current;
        }
    }
    chosen->IncreasePageManagerLoad(length);
    return chosen;
}

void BinaryPager::GiveBack(PageFileEntry* entry, int64_t offset, int length) {
    entry->DecreasePageManagerLoad(length);
    if (length > 0) entry->AddFreeListEntry(offset, length);
}

BinaryPageHandle* BinaryPager::PlaceAndWrite(void* data, int length) {
    Threads::Lock lock(mMutex);
    if (!data && length > 0) return nullptr;
    int64_t offset = -1;
    PageFileEntry* entry = Place(length, offset);
    if (!entry) return nullptr;
    if (!WriteAt(entry->PageFileHandler(), offset, data, length)) {
        GiveBack(entry, offset, length);
        Sys::Warning(L"Could not write a page to its page file.", entry->PageFileName().ToChars());
        return nullptr;
    }
    return new BinaryPageHandle(entry->PageFileID(), length, offset, mSerial);
}

BinaryPageHandle* BinaryPager::CreatePage(void* data, int length) {
    BinaryPageHandle* handle = PlaceAndWrite(data, length);
    return handle ? handle : new BinaryPageHandle();
}

BinaryPageHandle* BinaryPager::CreatePageHandle(void* data, int length) { return PlaceAndWrite(data, length); }

BinaryPageHandle* BinaryPager::CreatePageHandle(Objects::IReadDataStream* stream, int start, int length) {
    Threads::Lock lock(mMutex);
    if (!stream || start < 0) return nullptr;
    int64_t offset = -1;
    PageFileEntry* entry = Place(length, offset);
    if (!entry) return nullptr;
    IBinaryIOHandler* handler = entry->PageFileHandler();
    bool complete = handler && handler->Seek(static_cast<long>(offset)) == 0;
    bool opened = false;
    if (complete) complete = opened = stream->OpenForRead();
    if (complete) complete = stream->RSeek(static_cast<size_t>(start), Objects::eStreamBegin);
    if (complete) complete = handler->Seek(static_cast<long>(offset)) == 0;
    unsigned char buffer[kStreamChunk];
    int wanted = length;
    int chunk = kStreamChunk;
    while (complete && wanted > 0) {
        chunk = chunk < wanted ? chunk : wanted;
        const long got = stream->Read(buffer, static_cast<size_t>(chunk));
        if (got <= 0 || got > chunk) break;
        const int n = static_cast<int>(got);
        if (handler->Write(buffer, n) != n) complete = false;
        wanted -= n;
    }
    if (opened) stream->CloseForRead();
    if (!complete || wanted > 0) {
        GiveBack(entry, offset, length);
        Sys::Warning(L"Could not fill a page from its data stream.", entry->PageFileName().ToChars());
        return nullptr;
    }
    return new BinaryPageHandle(entry->PageFileID(), length, offset, mSerial);
}

PageFileEntry* BinaryPager::EntryOf(PageHandle* handle, int64_t& offset, const wchar_t* operation) {
    auto* binary = handle ? static_cast<BinaryPageHandle*>(handle->GetInterface(BinaryPageHandle::InterfaceID()))
                          : nullptr;
    const int id = handle ? handle->PageFile() : -1;
    PageFileEntry* entry = nullptr;
    if (binary && binary->IsValid() && binary->PagerSerial() == mSerial && id >= 0 && id < mPageFiles.Count()) {
        entry = mPageFiles[id];
        offset = binary->Offset();
        const int length = binary->PageSize();
        if (offset < 0 || length < 0 || offset + length > entry->NextOffset()) entry = nullptr;
    }
    if (!entry) Sys::Warning(L"The page handle names no page of this pager.", operation);
    return entry;
}

bool BinaryPager::LoadPage(PageHandle* handle, void** data) {
    Threads::Lock lock(mMutex);
    int64_t offset = -1;
    PageFileEntry* entry = EntryOf(handle, offset, L"LoadPage");
    if (!entry || !data || (!*data && handle->PageSize() > 0)) return false;
    IBinaryIOHandler* handler = entry->PageFileHandler();
    if (!handler) return false;
    const int length = handle->PageSize();
    if (length == 0) return true;
    if (handler->Seek(static_cast<long>(offset)) != 0 || handler->Read(*data, length) != length) {
        Sys::Warning(L"Could not read a page from its page file.", entry->PageFileName().ToChars());
        return false;
    }
    return true;
}

bool BinaryPager::UpdatePage(PageHandle* handle, void* data, int length) {
    Threads::Lock lock(mMutex);
    int64_t offset = -1;
    PageFileEntry* entry = EntryOf(handle, offset, L"UpdatePage");
    if (!entry || length != handle->PageSize() || (!data && length > 0)) return false;
    if (!WriteAt(entry->PageFileHandler(), offset, data, length)) {
        Sys::Warning(L"Could not write a page to its page file.", entry->PageFileName().ToChars());
        return false;
    }
    return true;
}

bool BinaryPager::DeletePage(PageHandle* handle) {
    Threads::Lock lock(mMutex);
    int64_t offset = -1;
    PageFileEntry* entry = EntryOf(handle, offset, L"DeletePage");
    if (!entry) return false;
    GiveBack(entry, offset, handle->PageSize());
    handle->Invalidate();
    return true;
}

int64_t BinaryPager::PageFileUsage() {
    // The handler measures the file by seeking to its end: under the mutex,
    // so that no page operation's seek and write are split by it.
    Threads::Lock lock(mMutex);
    int64_t total = 0;
    for (int i = 0; i < mPageFiles.Count(); ++i) {
        const int64_t used = mPageFiles[i]->PageFileUsage();
        if (used > 0) total += used;
    }
    return total;
}

int BinaryPager::PageFileCount() {
    Threads::Lock lock(mMutex);
    return mPageFiles.Count();
}

PageFileEntry* BinaryPager::PageFile(int identifier) {
    Threads::Lock lock(mMutex);
    return identifier >= 0 && identifier < mPageFiles.Count() ? mPageFiles[identifier] : nullptr;
}

// ---------------------------------------------------------------------------
// DiskManager

VRX::Devices::BinaryPager* DiskManager::msBinaryPager = nullptr;

namespace {
std::mutex& PagerInstallMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

VRX::Devices::BinaryPager* DiskManager::BinaryPager(bool create) {
    VRX::Devices::BinaryPager* pager = __atomic_load_n(&msBinaryPager, __ATOMIC_ACQUIRE);
    if (pager || !create) return pager;
    std::lock_guard<std::mutex> guard(PagerInstallMutex());
    pager = __atomic_load_n(&msBinaryPager, __ATOMIC_ACQUIRE);
    if (!pager) {
        pager = new VRX::Devices::BinaryPager();
        __atomic_store_n(&msBinaryPager, pager, __ATOMIC_RELEASE);
    }
    return pager;
}

void DiskManager::SetBinaryPager(VRX::Devices::BinaryPager* pager) {
    VRX::Devices::BinaryPager* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(PagerInstallMutex());
        old = __atomic_exchange_n(&msBinaryPager, pager, __ATOMIC_ACQ_REL);
    }
    if (old != pager) delete old;
}

}  // namespace VRX::Devices
