// The binary pager: placement of pages in page files (first fit in older
// files, then the current file's end, then a new file), the lazily merged free
// list, the refusals that keep the pager's state unchanged, short writes,
// reads and streams, and handles that delete their page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/system/BinaryPager.h"
#include "vrx/objects/OS.h"

namespace devtest {
namespace {

// Forwards to the device system's file handler; its binary handlers can be
// told to come up short on writes or reads.
class ShortIOHandler : public IBinaryIOHandler {
public:
    ShortIOHandler(IBinaryIOHandler* inner, const bool* shortWrites, const bool* shortReads, const bool* failSeeks)
        : mInner(inner), mShortWrites(shortWrites), mShortReads(shortReads), mFailSeeks(failSeeks) {}
    ~ShortIOHandler() override { mInner->Delete(); }
    int Read(void* buffer, int count) override {
        return mInner->Read(buffer, *mShortReads && count > 1 ? count - 1 : count);
    }
    int Write(void* buffer, int count) override {
        return mInner->Write(buffer, *mShortWrites && count > 1 ? count / 2 : count);
    }
    int Seek(long offset) override { return *mFailSeeks ? -1 : mInner->Seek(offset); }
    void Close() override { mInner->Close(); }
    long Length() const override { return mInner->Length(); }

private:
    IBinaryIOHandler* mInner;
    const bool *mShortWrites, *mShortReads, *mFailSeeks;
};

class TestFiles : public IFileHandler {
public:
    explicit TestFiles(IFileHandler* inner) : mInner(inner) {}
    VRX::Objects::IClone* Clone() const override { return nullptr; }
    KString* FindFile(KString const* name, int flags) override { return mInner->FindFile(name, flags); }
    KString* ExeDirectory() override { return mInner->ExeDirectory(); }
    KString* BundleDirectory() override { return mInner->BundleDirectory(); }
    KString* TempDirectory() override { return mInner->TempDirectory(); }
    KString* CurrentDirectory() override { return mInner->CurrentDirectory(); }
    bool IsDirectory(KString* path) override { return mInner->IsDirectory(path); }
    bool MakeDirectory(KString* path) override { return mInner->MakeDirectory(path); }
    void FragmentLibraryPath(KString const& path) override { mInner->FragmentLibraryPath(path); }
    KString FragmentLibraryPath() override { return mInner->FragmentLibraryPath(); }
    KString const* ShaderPath(int index) const override { return mInner->ShaderPath(index); }
    void AddShaderPath(KString const& path) override { mInner->AddShaderPath(path); }
    void RemoveShaderPath(int index) override { mInner->RemoveShaderPath(index); }
    int ShaderPathCount() override { return mInner->ShaderPathCount(); }
    KString const* ShaderIncludePath(int index) const override { return mInner->ShaderIncludePath(index); }
    void AddShaderIncludePath(KString const& path) override { mInner->AddShaderIncludePath(path); }
    void RemoveShaderIncludePath(int index) override { mInner->RemoveShaderIncludePath(index); }
    int ShaderIncludePathCount() override { return mInner->ShaderIncludePathCount(); }
    KString const* ImagePath(int index) const override { return mInner->ImagePath(index); }
    void AddImagePath(KString const& path) override { mInner->AddImagePath(path); }
    void RemoveImagePath(int index) override { mInner->RemoveImagePath(index); }
    int ImagePathCount() override { return mInner->ImagePathCount(); }
    bool DeleteDirectory(KString const& path) override { return mInner->DeleteDirectory(path); }
    bool DelFile(KString const& path) override { return mInner->DelFile(path); }
    bool TempFileName(KString& name) override {
        ++tempNames;
        return !failNames && mInner->TempFileName(name);
    }
    IBinaryIOHandler* NewBinaryIOHandler(KString& path, bool keep) override {
        IBinaryIOHandler* inner = mInner->NewBinaryIOHandler(path, keep);
        return inner ? new ShortIOHandler(inner, &shortWrites, &shortReads, &failSeeks) : nullptr;
    }
    bool DoFileCopy(KString const& a, KString const& b) override { return mInner->DoFileCopy(a, b); }
    void FindFiles(KString const& folder, ListOfStrings& list) override { mInner->FindFiles(folder, list); }
    KString* GetActivatedTempDir() override { return mInner->GetActivatedTempDir(); }
    void RegisterTempFile(KString const& path) override {
        ++registered;
        mInner->RegisterTempFile(path);
    }
    void UnregisterTempFile(KString const& path) override { mInner->UnregisterTempFile(path); }
    void Clear() override { mInner->Clear(); }

    bool shortWrites = false, shortReads = false, failSeeks = false, failNames = false;
    int tempNames = 0, registered = 0;

private:
    IFileHandler* mInner;
};

// A stream over a byte vector that may end early.
class VectorStream : public VRX::Objects::IReadDataStream {
public:
    explicit VectorStream(std::vector<unsigned char> bytes) : mBytes(std::move(bytes)) {}
    bool OpenForRead() override {
        ++opens;
        mPosition = 0;
        return true;
    }
    void CloseForRead() override { ++closes; }
    long AvailableToRead() override { return static_cast<long>(mBytes.size() - mPosition); }
    long Read(void* buffer, size_t bytes) override {
        const size_t n = std::min(bytes, mBytes.size() - mPosition);
        std::memcpy(buffer, mBytes.data() + mPosition, n);
        mPosition += n;
        largestRead = std::max(largestRead, bytes);
        return static_cast<long>(n);
    }
    bool RSeek(size_t position, VRX::Objects::EStreamPosition origin) override {
        if (origin != VRX::Objects::eStreamBegin || position > mBytes.size()) return false;
        mPosition = position;
        return true;
    }
    int opens = 0, closes = 0;
    size_t largestRead = 0;

private:
    std::vector<unsigned char> mBytes;
    size_t mPosition = 0;
};

std::vector<unsigned char> Bytes(int length, int seed) {
    std::vector<unsigned char> out(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) out[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + seed * 31 + 1);
    return out;
}

using Handle = std::unique_ptr<BinaryPageHandle, void (*)(BinaryPageHandle*)>;
void Release(BinaryPageHandle* h) {
    if (h) h->ReleaseRef();
}
Handle Own(BinaryPageHandle* h) {
    if (h) h->AddRef();
    return Handle(h, &Release);
}

class BinaryPagerTest : public StartedSystem {
protected:
    void SetUp() override {
        StartedSystem::SetUp();
        ASSERT_NE(Sys::FileHandler(), nullptr);
        files = std::make_unique<TestFiles>(Sys::FileHandler());
        pager = new BinaryPager(files.get());
        DiskManager::SetBinaryPager(pager);
    }
    void TearDown() override {
        DiskManager::SetBinaryPager(nullptr);
        StartedSystem::TearDown();
    }
    Handle Page(const std::vector<unsigned char>& bytes) {
        return Own(pager->CreatePageHandle(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())));
    }
    std::vector<unsigned char> Load(BinaryPageHandle* h) {
        std::vector<unsigned char> out(static_cast<size_t>(h->PageSize()) + 1, 0xEE);
        void* data = out.data();
        if (!pager->LoadPage(h, &data)) return {};
        out.pop_back();
        return out;
    }
    std::vector<std::pair<int64_t, int>> Gaps(int file) {
        PageFileEntry* entry = pager->PageFile(file);
        entry->ConsolidateFreeList();
        std::vector<std::pair<int64_t, int>> out;
        for (int i = 0; i < entry->Gaps().Count(); ++i) out.emplace_back(entry->Gaps()[i].mOffset, entry->Gaps()[i].mSize);
        return out;
    }

    std::unique_ptr<TestFiles> files;
    BinaryPager* pager = nullptr;
};

TEST_F(BinaryPagerTest, FirstPageMakesTheFirstTemporaryFileAtOffsetZero) {
    EXPECT_EQ(pager->PageFileCount(), 0);
    const auto bytes = Bytes(100, 1);
    Handle a = Page(bytes);
    ASSERT_TRUE(a && a->IsValid());
    EXPECT_EQ(a->PageFile(), 0);
    EXPECT_EQ(a->Offset(), 0);
    EXPECT_EQ(a->PageSize(), 100);
    EXPECT_EQ(pager->PageFileCount(), 1);
    EXPECT_EQ(files->registered, 1);
    EXPECT_EQ(Load(a.get()), bytes);
    Handle b = Page(Bytes(50, 2));
    EXPECT_EQ(b->Offset(), 100);
    EXPECT_EQ(pager->PageFile(0)->PageManagerLoad(), 150);
    EXPECT_EQ(pager->PageFileUsage(), 150);
    EXPECT_EQ(a->GetInterface(Intern(L"BinaryPageHandle")), a.get());
    EXPECT_EQ(a->GetInterface(Intern(L"PageHandle")), a.get());
    EXPECT_NE(a->GetInterface(Intern(L"ARefCounted")), nullptr);
}

TEST_F(BinaryPagerTest, GapsAreTakenFirstFitAndMergedAtTheNextSearch) {
    std::vector<Handle> pages;
    for (int i = 0; i < 5; ++i) pages.push_back(Page(Bytes(10, i)));
    // Free 3, 1, 2 (touching, out of order) and 4 at the end.
    for (int i : {3, 1, 2}) EXPECT_TRUE(pager->DeletePage(pages[static_cast<size_t>(i)].get()));
    EXPECT_FALSE(pages[1]->IsValid());
    EXPECT_FALSE(pager->PageFile(0)->Consolidated());
    EXPECT_EQ(pager->PageFile(0)->Gaps().Count(), 3);  // not merged at deletion
    EXPECT_EQ(pager->PageFile(0)->PageManagerLoad(), 20);
    // A shorter page takes the front of the merged gap.
    Handle x = Page(Bytes(4, 9));
    EXPECT_EQ(x->Offset(), 10);
    EXPECT_EQ(Gaps(0), (std::vector<std::pair<int64_t, int>>{{14, 26}}));
    // An exact fit removes the gap; the file's end did not move.
    Handle y = Page(Bytes(26, 8));
    EXPECT_EQ(y->Offset(), 14);
    EXPECT_TRUE(Gaps(0).empty());
    EXPECT_EQ(pager->PageFile(0)->NextOffset(), 50);
    // Deleting the last page leaves the end where it was.
    EXPECT_TRUE(pager->DeletePage(pages[4].get()));
    EXPECT_EQ(pager->PageFile(0)->NextOffset(), 50);
    EXPECT_EQ(pager->PageFileUsage(), 50);
    EXPECT_EQ(Load(y.get()), Bytes(26, 8));
    EXPECT_EQ(Load(pages[0].get()), Bytes(10, 0));
}

TEST_F(BinaryPagerTest, SizeLimitIsReachedExactlyAndOlderFilesAreSearchedFirst) {
    Handle a = Page(Bytes(60, 1));
    pager->PageFile(0)->SizeLimit(100);
    Handle b = Page(Bytes(40, 2));  // reaches the limit exactly
    EXPECT_EQ(b->PageFile(), 0);
    EXPECT_EQ(pager->PageFile(0)->NextOffset(), 100);
    Handle c = Page(Bytes(1, 3));  // one byte more opens a new file
    EXPECT_EQ(c->PageFile(), 1);
    EXPECT_EQ(c->Offset(), 0);
    EXPECT_TRUE(pager->DeletePage(a.get()));
    Handle d = Page(Bytes(30, 4));  // the gap in file 0 before file 1's end
    EXPECT_EQ(d->PageFile(), 0);
    EXPECT_EQ(d->Offset(), 0);
    EXPECT_EQ(Load(c.get()), Bytes(1, 3));
    EXPECT_EQ(Load(d.get()), Bytes(30, 4));
}

TEST_F(BinaryPagerTest, RefusalsLeaveTheStateUnchanged) {
    std::vector<unsigned char> bytes(8, 1);
    // Lengths outside 0..limit make no file at all.
    EXPECT_EQ(pager->CreatePageHandle(bytes.data(), -1), nullptr);
    EXPECT_EQ(pager->CreatePageHandle(bytes.data(), 0x73333301), nullptr);
    Handle invalid = Own(pager->CreatePage(bytes.data(), -5));
    ASSERT_TRUE(invalid);
    EXPECT_FALSE(invalid->IsValid());
    EXPECT_EQ(invalid->Offset(), -1);
    EXPECT_EQ(pager->PageFileCount(), 0);
    EXPECT_EQ(files->tempNames, 0);

    Handle a = Page(Bytes(16, 1));
    const int64_t load = pager->PageFile(0)->PageManagerLoad();
    // Handles of no page file of this pager.
    BinaryPageHandle foreignFile(5, 16, 0, pager->Serial());
    BinaryPageHandle pastTheEnd(0, 16, 8, pager->Serial());
    BinaryPageHandle otherPager(0, 16, 0, pager->Serial() + 1000);
    PageHandle plain(0, 16);
    std::vector<unsigned char> buffer(16);
    void* data = buffer.data();
    for (PageHandle* h : std::initializer_list<PageHandle*>{&foreignFile, &pastTheEnd, &otherPager, &plain}) {
        EXPECT_FALSE(pager->LoadPage(h, &data));
        EXPECT_FALSE(pager->UpdatePage(h, buffer.data(), 16));
        EXPECT_FALSE(pager->DeletePage(h));
        EXPECT_TRUE(h->IsValid());
    }
    foreignFile.Invalidate();
    pastTheEnd.Invalidate();
    otherPager.Invalidate();
    // A handle already deleted is stale.
    EXPECT_TRUE(pager->DeletePage(a.get()));
    EXPECT_FALSE(pager->DeletePage(a.get()));
    EXPECT_EQ(pager->PageFile(0)->PageManagerLoad(), load - 16);
    EXPECT_EQ(Gaps(0), (std::vector<std::pair<int64_t, int>>{{0, 16}}));
    // A different length changes nothing.
    Handle b = Page(Bytes(16, 2));
    std::vector<unsigned char> other(20, 0x55);
    EXPECT_FALSE(pager->UpdatePage(b.get(), other.data(), 20));
    EXPECT_EQ(Load(b.get()), Bytes(16, 2));
    EXPECT_TRUE(pager->UpdatePage(b.get(), other.data(), 16));
    EXPECT_EQ(Load(b.get()), std::vector<unsigned char>(16, 0x55));
}

TEST_F(BinaryPagerTest, ShortWritesSeeksAndReadsFailAndGiveSpaceBack) {
    RecordingErrors errors;
    Handle keep = Page(Bytes(10, 1));
    struct Case {
        bool TestFiles::*fault;
    };
    for (Case c : {Case{&TestFiles::shortWrites}, Case{&TestFiles::failSeeks}}) {
        files.get()->*c.fault = true;
        const auto bytes = Bytes(32, 2);
        EXPECT_EQ(pager->CreatePageHandle(const_cast<unsigned char*>(bytes.data()), 32), nullptr);
        Handle invalid = Own(pager->CreatePage(const_cast<unsigned char*>(bytes.data()), 32));
        EXPECT_FALSE(invalid->IsValid());
        files.get()->*c.fault = false;
        EXPECT_EQ(pager->PageFile(0)->PageManagerLoad(), 10);
        // The space given back is found again.
        Handle next = Page(bytes);
        EXPECT_EQ(next->Offset(), 10);
        EXPECT_EQ(Load(next.get()), bytes);
        EXPECT_TRUE(pager->DeletePage(next.get()));
    }
    files->shortWrites = true;
    std::vector<unsigned char> other(10, 9);
    EXPECT_FALSE(pager->UpdatePage(keep.get(), other.data(), 10));
    files->shortWrites = false;
    files->shortReads = true;
    std::vector<unsigned char> buffer(10);
    void* data = buffer.data();
    EXPECT_FALSE(pager->LoadPage(keep.get(), &data));
    files->shortReads = false;
    EXPECT_GE(errors.Count(L"Could not write a page to its page file."), 4);
    EXPECT_EQ(errors.Count(L"Could not read a page from its page file."), 1);
}

TEST_F(BinaryPagerTest, NoTemporaryNameFailsThePageRequest) {
    files->failNames = true;
    std::vector<unsigned char> bytes(4, 1);
    EXPECT_EQ(pager->CreatePageHandle(bytes.data(), 4), nullptr);
    Handle invalid = Own(pager->CreatePage(bytes.data(), 4));
    EXPECT_FALSE(invalid->IsValid());
    EXPECT_EQ(pager->PageFileCount(), 0);
    EXPECT_EQ(pager->CurrentPageFileEntry(), nullptr);
}

TEST_F(BinaryPagerTest, StreamPagesGoThroughOneChunkBufferAndShortStreamsFail) {
    const auto source = Bytes(10000, 5);
    VectorStream stream(source);
    Handle a = Own(pager->CreatePageHandle(&stream, 100, 9000));
    ASSERT_TRUE(a);
    EXPECT_EQ(stream.opens, 1);
    EXPECT_EQ(stream.closes, 1);
    EXPECT_EQ(stream.largestRead, 4096u);
    EXPECT_EQ(Load(a.get()), std::vector<unsigned char>(source.begin() + 100, source.begin() + 9100));
    // The stream ends 100 bytes early.
    RecordingErrors errors;
    VectorStream shortStream(Bytes(900, 6));
    EXPECT_EQ(pager->CreatePageHandle(&shortStream, 0, 1000), nullptr);
    EXPECT_EQ(shortStream.closes, 1);
    EXPECT_EQ(errors.Count(L"Could not fill a page from its data stream."), 1);
    EXPECT_EQ(pager->PageFile(0)->PageManagerLoad(), 9000);
    EXPECT_EQ(Gaps(0), (std::vector<std::pair<int64_t, int>>{{9000, 1000}}));
}

TEST_F(BinaryPagerTest, LoadedPageFilesKeepTheirContentAndGrowAfterIt) {
    KString name;
    ASSERT_TRUE(Sys::FileHandler()->TempFileName(name));
    Sys::FileHandler()->RegisterTempFile(name);
    FILE* file = nullptr;
    ASSERT_EQ(VRX::OS::wfopen(&file, name.ToChars(), L"wb"), 0);
    const auto old = Bytes(64, 3);
    std::fwrite(old.data(), 1, old.size(), file);
    std::fclose(file);
    PageFileEntry* entry = pager->LoadPageFile(name.ToChars());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->PageFileID(), 0);
    EXPECT_EQ(entry->NextOffset(), 64);
    EXPECT_EQ(entry->PageManagerLoad(), 64);
    EXPECT_EQ(files->registered, 0);
    // A handle kept from before still reads the old bytes.
    BinaryPageHandle before(0, 16, 8, pager->Serial());
    EXPECT_EQ(Load(&before), std::vector<unsigned char>(old.begin() + 8, old.begin() + 24));
    before.Invalidate();
    Handle a = Page(Bytes(8, 4));
    EXPECT_EQ(a->Offset(), 64);
    EXPECT_EQ(pager->LoadPageFile(L"/nonexistent-folder/page"), nullptr);
}

TEST_F(BinaryPagerTest, HandlesDeleteTheirPageOnlyWithTheirOwnPager) {
    BinaryPageHandle* raw = pager->CreatePageHandle(Bytes(12, 1).data(), 12);
    raw->AddRef();
    const int live = raw->CurObjectCount();
    raw->ReleaseRef();  // the destructor frees the page
    EXPECT_EQ(pager->PageFile(0)->PageManagerLoad(), 0);
    EXPECT_EQ(Gaps(0).size(), 1u);
    EXPECT_EQ(PageHandle::NetObjectCount(), live - 1);

    Handle old = Page(Bytes(12, 2));
    auto* replacement = new BinaryPager(files.get());
    DiskManager::SetBinaryPager(replacement);
    pager = replacement;
    Handle fresh = Page(Bytes(12, 3));
    old.reset();  // a handle of the previous pager leaves the new one alone
    EXPECT_EQ(pager->PageFile(0)->PageManagerLoad(), 12);
    EXPECT_TRUE(Gaps(0).empty());
}

TEST(DiskManagerTest, ConcurrentFirstRequestsMakeOnePager) {
    DiskManager::SetBinaryPager(nullptr);
    EXPECT_EQ(DiskManager::BinaryPager(false), nullptr);
    std::vector<BinaryPager*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = DiskManager::BinaryPager(true); });
    for (auto& t : threads) t.join();
    for (BinaryPager* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_NE(seen[0], nullptr);
    DiskManager::SetBinaryPager(nullptr);
    EXPECT_EQ(DiskManager::BinaryPager(false), nullptr);
}

// Seeded create/update/load/delete against a model: live pages read back
// their bytes, pages never overlap each other or a gap, gaps stay sorted and
// merged, and refusals change nothing.
TEST_F(BinaryPagerTest, SeededOperationsKeepPagesAndFreeListConsistent) {
    std::mt19937 random(1234);
    struct Live {
        Handle handle;
        std::vector<unsigned char> bytes;
    };
    std::vector<Live> live;
    for (int step = 0; step < 600; ++step) {
        const int op = static_cast<int>(random() % 10);
        if (op < 5 || live.empty()) {
            const int lengths[] = {0, 1, 7, 64, 300, 4096, -3};
            const int length = lengths[random() % 7] + (op == 0 ? static_cast<int>(random() % 50) : 0);
            auto bytes = Bytes(std::max(length, 0), step);
            Handle h = Own(pager->CreatePageHandle(bytes.data(), length));
            if (length < 0) {
                EXPECT_EQ(h, nullptr);
                continue;
            }
            ASSERT_TRUE(h);
            live.push_back({std::move(h), std::move(bytes)});
        } else {
            const size_t i = random() % live.size();
            if (op < 7) {
                EXPECT_EQ(Load(live[i].handle.get()), live[i].bytes);
            } else if (op < 8) {
                auto bytes = Bytes(static_cast<int>(live[i].bytes.size()), step + 1000);
                EXPECT_TRUE(pager->UpdatePage(live[i].handle.get(), bytes.data(), static_cast<int>(bytes.size())));
                live[i].bytes = bytes;
            } else {
                EXPECT_TRUE(pager->DeletePage(live[i].handle.get()));
                EXPECT_FALSE(pager->DeletePage(live[i].handle.get()));
                live.erase(live.begin() + static_cast<long>(i));
            }
        }
    }
    std::map<std::pair<int, int64_t>, int64_t> ranges;  // (file, offset) -> end
    int64_t liveBytes = 0;
    for (auto& page : live) {
        EXPECT_EQ(Load(page.handle.get()), page.bytes);
        liveBytes += page.handle->PageSize();
        if (page.handle->PageSize() > 0) {
            ranges[{page.handle->PageFile(), page.handle->Offset()}] = page.handle->Offset() + page.handle->PageSize();
        }
    }
    int64_t load = 0;
    for (int f = 0; f < pager->PageFileCount(); ++f) {
        load += pager->PageFile(f)->PageManagerLoad();
        const auto gaps = Gaps(f);
        for (size_t g = 0; g < gaps.size(); ++g) {
            if (g > 0) {
                EXPECT_LT(gaps[g - 1].first + gaps[g - 1].second, gaps[g].first);  // sorted and merged
            }
            ranges[{f, gaps[g].first}] = gaps[g].first + gaps[g].second;
        }
    }
    EXPECT_EQ(load, liveBytes);
    int lastFile = -1;
    int64_t lastEnd = 0;
    for (const auto& [key, end] : ranges) {
        if (key.first != lastFile) {
            lastFile = key.first;
            lastEnd = 0;
        }
        EXPECT_GE(key.second, lastEnd) << "overlap in file " << key.first;
        lastEnd = end;
    }
}

}  // namespace
}  // namespace devtest
