// Vertex and index buffers: creation states, the mapping protocol, paging
// between system memory, device and page file, and vertex buffer sets.

#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/system/BinaryPager.h"

namespace devtest {
namespace {

using cgtest::TestDeviceBuffer;

std::vector<float> Iota(size_t n, float start = 0.0f) {
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), start);
    return v;
}

class BuffersTest : public DeviceFixture {
protected:
    void TearDown() override {
        DiskManager::SetBinaryPager(nullptr);
        DeviceFixture::TearDown();
    }
    AutoPtr<VertexBuffer> Vertices(AVertexFormat* f, int count, int capacity, const void* data, EBufferState state,
                                   bool keep = false, EResourceUsage usage = 0) {
        return AutoPtr<VertexBuffer>(new VertexBuffer(f, count, capacity, data, usage, 3, state, device, keep));
    }
    std::vector<float> Read(VertexBuffer* vb) {
        const float* p = vb->Map(0, 1, 0, 0, kBufferStateTemporary);
        std::vector<float> out;
        if (p) out.assign(p, p + vb->CapacityInFloats(0));
        vb->UnMap(0, 0, 0);
        return out;
    }
    AutoPtr<ADrawContext> Context() { return AutoPtr<ADrawContext>(new ADrawContext(device)); }
};

TEST_F(BuffersTest, VertexBufferCreationStates) {
    AutoPtr<VertexFormat> f = MakeFormat({{0, 2}});  // stride 3
    const std::vector<float> data = Iota(30);

    AutoPtr<VertexBuffer> sys = Vertices(f, 10, 0, data.data(), kBufferStateSystem);
    EXPECT_EQ(sys->BufferState(), kBufferStateSystem);
    EXPECT_EQ(sys->State(), 2);
    EXPECT_EQ(Read(sys), data);
    EXPECT_EQ(sys->ElementCount(), 30);

    device->mRefuseDeviceBuffers = true;
    AutoPtr<VertexBuffer> fallback = Vertices(f, 10, 0, data.data(), kBufferStateDevice);
    EXPECT_EQ(fallback->BufferState(), kBufferStateSystem);
    EXPECT_EQ(Read(fallback), data);
    device->mRefuseDeviceBuffers = false;

    AutoPtr<VertexBuffer> onDevice = Vertices(f, 10, 0, data.data(), kBufferStateDevice);
    EXPECT_EQ(onDevice->BufferState(), kBufferStateDevice);
    EXPECT_EQ(onDevice->SysBuffer(0), nullptr);
    EXPECT_EQ(Read(onDevice), data);  // read straight from the device

    AutoPtr<VertexBuffer> later = Vertices(f, 10, 0, data.data(), kBufferStateSystemThenDevice);
    EXPECT_EQ(later->BufferState(), kBufferStateSystem);
    AutoPtr<ADrawContext> ctx = Context();
    EXPECT_TRUE(later->Activate(*ctx));
    EXPECT_EQ(later->BufferState(), kBufferStateDevice);
    EXPECT_EQ(later->SysBuffer(0), nullptr);

    AutoPtr<VertexBuffer> kept = Vertices(f, 10, 0, data.data(), kBufferStateSystemThenDevice, true);
    EXPECT_TRUE(kept->Activate(*ctx));
    EXPECT_NE(kept->SysBuffer(0), nullptr);
    EXPECT_EQ(kept->BufferState(), kBufferStateKeepSystem | kBufferStateSystem | kBufferStateDevice);

    RecordingErrors errors;
    AutoPtr<VertexBuffer> bad = Vertices(f, 10, 0, data.data(), 0x40);
    EXPECT_EQ(errors.Count(L"Invalid buffer state!"), 1);
}

TEST_F(BuffersTest, RefusedFormatsAndCounts) {
    AutoPtr<VertexFormat> two = MakeFormat({{0, 2}, {1, 2}});
    two->ToMultiStream();
    AutoPtr<VertexBuffer> multi = Vertices(two, 4, 0, nullptr, kBufferStateSystem);
    EXPECT_EQ(multi->Format(), nullptr);
    EXPECT_EQ(multi->Data(), nullptr);
    // A new format has no fields and a stride of -1.
    AutoPtr<VertexFormat> empty(new VertexFormat());
    AutoPtr<VertexBuffer> noStride = Vertices(empty, 4, 0, nullptr, kBufferStateSystem);
    EXPECT_EQ(noStride->Format(), nullptr);
    AutoPtr<VertexFormat> f = MakeFormat({{0, 2}});
    AutoPtr<VertexBuffer> negative = Vertices(f, -3, 0, nullptr, kBufferStateSystem);
    EXPECT_EQ(negative->Data(), nullptr);
}

TEST_F(BuffersTest, CountsFormatsAndUpdates) {
    AutoPtr<VertexFormat> f3 = MakeFormat({{0, 2}});
    AutoPtr<VertexFormat> f6 = MakeFormat({{0, 2}, {1, 2}});
    AutoPtr<VertexBuffer> vb = Vertices(f3, 10, 120, nullptr, kBufferStateSystem);
    vb->VertexCount(100);
    EXPECT_EQ(vb->VertexCount(), 40);
    vb->VertexCount(10);
    vb->VertexFormat(f6);
    EXPECT_EQ(vb->VertexCount(), 5);
    EXPECT_EQ(vb->CapacityInFloats(0), 120);

    std::vector<float> data(121, 7.0f);
    EXPECT_TRUE(vb->Update(0, 100, 20, data.data(), false));
    EXPECT_FALSE(vb->Update(0, 100, 21, data.data(), false));
    EXPECT_FALSE(vb->Update(0, -1, 2, data.data(), false));
    EXPECT_FALSE(vb->Update(1, 0, 2, data.data(), false));
    EXPECT_EQ(vb->SysBuffer(0)[119], 7.0f);

    const unsigned before = vb->BufferUpdateTimeStamp();
    float* w = vb->Map(0, 2, 0, 0, kBufferStateSystem);
    ASSERT_NE(w, nullptr);
    vb->UnMap(0, 0, 0);
    EXPECT_GT(vb->BufferUpdateTimeStamp(), before);

    EXPECT_EQ(vb->AsTexture(0), vb->AsTexture(0));
    EXPECT_EQ(vb->AsTexture(1), nullptr);
    EXPECT_EQ(vb->StartOffset(1), -1);
    EXPECT_EQ(vb->Stride(0), 6);
}

TEST_F(BuffersTest, BoundingBoxAndFieldListMapping) {
    AutoPtr<VertexFormat> f = MakeFormat({{0, 2}, {7, 0}});  // position, packed colour: stride 4
    std::vector<float> data = {1, 5, -2, 0, -3, 2, 4, 0, 0, 0, 0, 0};
    AutoPtr<VertexBuffer> vb = Vertices(f, 3, 0, data.data(), kBufferStateSystem);
    Box3 box;
    vb->ComputeBoundingBox(box);
    EXPECT_EQ(box.mMin[0], -3.0f);
    EXPECT_EQ(box.mMax[1], 5.0f);
    EXPECT_EQ(box.mMax[2], 4.0f);

    AutoPtr<VertexFormat> normals = MakeFormat({{1, 2}});
    AutoPtr<VertexBuffer> noPosition = Vertices(normals, 3, 0, data.data(), kBufferStateSystem);
    noPosition->ComputeBoundingBox(box);
    EXPECT_TRUE(box.IsEmpty());

    float* pointers[3] = {reinterpret_cast<float*>(1), nullptr, nullptr};
    EVertexFieldUsage usages[3] = {2, 0, 7};
    EAccessFlags accesses[3] = {1, 1, 2};
    vb->Map(pointers, usages, accesses, 2, kBufferStateSystem);
    EXPECT_EQ(pointers[0], nullptr);
    EXPECT_EQ(pointers[1], vb->SysBuffer(0));
    vb->UnMap(usages, 2);
    EXPECT_FALSE(vb->IsMapped());
    // Read then write combine into one read-write mapping.
    EVertexFieldUsage both[2] = {0, 7};
    EAccessFlags rw[2] = {1, 2};
    vb->Map(pointers, both, rw, 2, kBufferStateSystem);
    EXPECT_EQ(pointers[0], pointers[1]);
    EXPECT_TRUE(vb->IsMappedWrite());
    vb->UnMap(both, 2);
    EXPECT_EQ(vb->MapWord(), 0);
}

TEST_F(BuffersTest, MappingProtocol) {
    AutoPtr<VertexFormat> f = MakeFormat({{0, 2}});
    std::vector<float> data = Iota(12);
    AutoPtr<VertexBuffer> vb = Vertices(f, 4, 0, data.data(), kBufferStateSystem);
    const float* r = vb->Map(0, 1, 3, 3, kBufferStateSystem);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], 3.0f);
    // A write while a read is outstanding is refused; its unmap only undoes the count.
    EXPECT_EQ(vb->Map(0, 2, 0, 0, kBufferStateSystem), nullptr);
    vb->UnMap(0, 0, 0);
    EXPECT_EQ(vb->MapWord(), 4);
    vb->UnMap(0, 0, 0);
    EXPECT_EQ(vb->MapWord(), 0);
    // Ranges past the capacity and offsets without a count map nothing.
    EXPECT_EQ(vb->Map(0, 1, 10, 3, kBufferStateSystem), nullptr);
    vb->UnMap(0, 0, 0);
    EXPECT_EQ(vb->Map(0, 2, 5, 0, kBufferStateSystem), nullptr);
    vb->UnMap(0, 0, 0);
    EXPECT_EQ(vb->MapWord(), 0);
    EXPECT_EQ(vb->Map(0, 2, 0, 0, 0x4), nullptr);  // only 0x2 and 0x20 are mapping states
    vb->UnMap(0, 0, 0);
    EXPECT_EQ(vb->Map(1, 1, 0, 0, kBufferStateSystem), nullptr);

    // Eight readers at once each see the data.
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const float* p = vb->Map(0, 1, 0, 0, kBufferStateSystem);
                if (p && p[11] == 11.0f) ++good;
                vb->UnMap(0, 0, 0);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 1600);
    EXPECT_EQ(vb->MapWord(), 0);
}

TEST_F(BuffersTest, WriteUnmapUpdatesOrDropsTheDeviceBuffer) {
    AutoPtr<VertexFormat> f = MakeFormat({{0, 2}});
    std::vector<float> data = Iota(12);
    AutoPtr<VertexBuffer> both = Vertices(f, 4, 0, data.data(), kBufferStateSystem, true);
    ASSERT_TRUE(both->RealizeToHWMemory(false));
    EXPECT_EQ(both->BufferState() & 0x6, 0x6);
    auto* dev = static_cast<TestDeviceBuffer*>(both->DeviceBuffer());
    float* w = both->Map(0, 2, 0, 0, kBufferStateSystem);
    w[5] = 99.0f;
    both->UnMap(0, 0, 0);
    EXPECT_EQ(dev->mUpdates, 1);
    float onDevice;
    std::memcpy(&onDevice, dev->mBytes.data() + 20, 4);
    EXPECT_EQ(onDevice, 99.0f);

    // A buffer whose device copy is only a stale leftover drops it.
    AutoPtr<VertexBuffer> sysOnly = Vertices(f, 4, 0, data.data(), kBufferStateSystem);
    sysOnly->DeviceBuffer(new TestDeviceBuffer(device, 48, 4, nullptr, false, false));
    w = sysOnly->Map(0, 2, 0, 0, kBufferStateSystem);
    sysOnly->UnMap(0, 0, 0);
    EXPECT_EQ(sysOnly->DeviceBuffer(), nullptr);
}

TEST_F(BuffersTest, PagingRoundTripsAndRewritesStalePages) {
    AutoPtr<VertexFormat> f = MakeFormat({{0, 2}});
    std::vector<float> data = Iota(30);
    AutoPtr<VertexBuffer> vb = Vertices(f, 10, 0, data.data(), kBufferStateSystem);
    const float* r = vb->Map(0, 1, 0, 0, kBufferStateSystem);
    EXPECT_FALSE(vb->PageSysToDisk(kBufferStateFreeSystem));  // mapped
    vb->UnMap(0, 0, 0);
    (void)r;
    ASSERT_TRUE(vb->PageSysToDisk(kBufferStateFreeSystem));
    EXPECT_EQ(vb->BufferState(), kBufferStateDisk);
    EXPECT_EQ(vb->SysBuffer(0), nullptr);
    PageHandle* first = vb->PageFileHandle(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(vb->SizeInMemory(3), 120);

    // Two read mappings load the page once; the copy goes at the last unmap.
    const float* a = vb->Map(0, 1, 0, 0, kBufferStateTemporary);
    const float* b = vb->Map(0, 1, 0, 0, kBufferStateTemporary);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[29], 29.0f);
    vb->UnMap(0, 0, 0);
    EXPECT_NE(vb->SysBuffer(0), nullptr);
    vb->UnMap(0, 0, 0);
    EXPECT_EQ(vb->SysBuffer(0), nullptr);

    // Page in, write, page out: the page holds the new data.
    ASSERT_TRUE(vb->PageToSysMemory(kBufferStateSystem));
    float* w = vb->Map(0, 2, 0, 0, kBufferStateSystem);
    w[0] = -5.0f;
    vb->UnMap(0, 0, 0);
    EXPECT_FALSE(vb->HasValidDiskBuffer());
    ASSERT_TRUE(vb->PageSysToDisk(kBufferStateFreeSystem));
    EXPECT_EQ(vb->PageFileHandle(0), first);  // same size: the page is reused
    ASSERT_TRUE(vb->PageToSysMemory(kBufferStateSystem));
    EXPECT_EQ(vb->SysBuffer(0)[0], -5.0f);
    ASSERT_TRUE(vb->PageSysToDisk(kBufferStateFreeSystem));

    // A write mapping of a paged buffer writes the page back at its unmap.
    w = vb->Map(0, 2, 0, 0, kBufferStateTemporary);
    ASSERT_NE(w, nullptr);
    w[1] = 42.0f;
    vb->UnMap(0, 0, 0);
    EXPECT_EQ(vb->SysBuffer(0), nullptr);
    EXPECT_EQ(Read(vb)[1], 42.0f);
    EXPECT_EQ(Read(vb)[0], -5.0f);
}

TEST_F(BuffersTest, DeviceDataPagesOutAndBack) {
    AutoPtr<VertexFormat> f = MakeFormat({{0, 2}});
    std::vector<float> data = Iota(30);
    AutoPtr<VertexBuffer> vb = Vertices(f, 10, 0, data.data(), kBufferStateDevice);
    ASSERT_TRUE(vb->PageHWToDisk());
    EXPECT_EQ(vb->BufferState(), kBufferStateDisk);
    EXPECT_EQ(vb->DeviceBuffer(), nullptr);
    ASSERT_TRUE(vb->PageToHWMemory());
    EXPECT_TRUE(vb->IsHwBuffer());
    EXPECT_EQ(Read(vb), data);
    // Dynamic buffers are never paged by the device path.
    AutoPtr<VertexBuffer> dynamic = Vertices(f, 10, 0, data.data(), kBufferStateDevice, false, 1);
    EXPECT_FALSE(dynamic->PageHWToDisk());
    EXPECT_FALSE(dynamic->DisposeOld(1000, 1, 1.0f, 1.0f));
    EXPECT_TRUE(dynamic->IsHwBuffer());

    // A device whose copy cannot be read back keeps a disk copy as well.
    device->mBuffersNeedMapToDisk = true;
    AutoPtr<VertexBuffer> kept = Vertices(f, 10, 0, data.data(), kBufferStateDevice);
    EXPECT_EQ(kept->BufferState(), kBufferStateDevice | kBufferStateDisk);
    device->mBuffersNeedMapToDisk = false;

    // Under full memory pressure a system buffer pages out.
    AutoPtr<VertexBuffer> sys = Vertices(f, 10, 0, data.data(), kBufferStateSystem);
    EXPECT_FALSE(sys->DisposeOld(1000, 1, 1.0f, 0.0f));
    EXPECT_EQ(sys->BufferState(), kBufferStateDisk);
    EXPECT_EQ(Read(sys), data);
}

TEST_F(BuffersTest, InstancedBufferOfItself) {
    AutoPtr<VertexFormat> f = MakeFormat({{0, 2}});
    AutoPtr<VertexBuffer> vb = Vertices(f, 2, 0, nullptr, kBufferStateSystem);
    AutoPtr<VertexBuffer> other = Vertices(f, 2, 0, nullptr, kBufferStateSystem);
    const int refs = vb->RefCount();
    vb->InstancedBuffer(vb);
    EXPECT_EQ(vb->InstancedBuffer(), vb.Get());
    EXPECT_EQ(vb->RefCount(), refs);
    vb->InstancedBuffer(other);
    EXPECT_EQ(vb->InstancedBuffer(), other.Get());
    EXPECT_EQ(other->RefCount(), 2);
    vb->InstancedBuffer(nullptr);
    EXPECT_EQ(other->RefCount(), 1);
}

// ---- index buffers ----

TEST_F(BuffersTest, IndexWidthsConvert) {
    const uint32_t wide[2] = {65538, 3};
    AutoPtr<AIndexBuffer> narrow(new AIndexBuffer(2, 0, false, wide, 0, 3, kBufferStateSystem, device, false));
    const auto* n = static_cast<const uint16_t*>(narrow->SysBuffer());
    EXPECT_EQ(n[0], 2);
    EXPECT_EQ(n[1], 3);
    const uint16_t small[3] = {7, 65535, 1};
    AutoPtr<AIndexBuffer> widened(new AIndexBuffer(3, 1, true, small, 0, 3, kBufferStateSystem, device, false));
    EXPECT_EQ(static_cast<const uint32_t*>(widened->SysBuffer())[1], 65535u);
    EXPECT_EQ(widened->SizeInMemory(0), 12);
    AutoPtr<AIndexBuffer> floats(new AIndexBuffer(3, 2, true, small, 0, 3, kBufferStateSystem, device, false));
    EXPECT_EQ(floats->ElementCount(), 0);
    EXPECT_EQ(floats->SysBuffer(), nullptr);

    // On the device the indices arrive in the buffer's own width.
    AutoPtr<AIndexBuffer> onDevice(new AIndexBuffer(3, 1, true, small, 0, 3, kBufferStateDevice, device, false));
    ASSERT_TRUE(onDevice->IsHwBuffer());
    const auto* d = static_cast<const uint32_t*>(onDevice->Map(1, 0, 0, kBufferStateSystem));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d[1], 65535u);
    onDevice->UnMap(0, 0);
}

TEST_F(BuffersTest, IndexMappingUpdatesAndBounds) {
    std::vector<uint32_t> idx(10);
    std::iota(idx.begin(), idx.end(), 0u);
    AutoPtr<AIndexBuffer> b16(new AIndexBuffer(10, 0, false, idx.data(), 0, 3, kBufferStateSystem, device, false));
    AutoPtr<AIndexBuffer> b32(new AIndexBuffer(10, 1, false, idx.data(), 0, 3, kBufferStateSystem, device, false));
    auto* p16 = static_cast<unsigned char*>(b16->Map(1, 5, 0, kBufferStateSystem));
    EXPECT_EQ(p16, static_cast<unsigned char*>(b16->SysBuffer()) + 10);
    b16->UnMap(0, 0);
    auto* p32 = static_cast<unsigned char*>(b32->Map(1, 5, 0, kBufferStateSystem));
    EXPECT_EQ(p32, static_cast<unsigned char*>(b32->SysBuffer()) + 20);
    b32->UnMap(0, 0);

    uint32_t values[3] = {70, 71, 72};
    EXPECT_TRUE(b32->Update(7, 3, values, false));
    EXPECT_FALSE(b32->Update(8, 3, values, false));
    EXPECT_EQ(static_cast<uint32_t*>(b32->SysBuffer())[9], 72u);

    // A larger element count or width never lets a mapping pass the bytes held.
    b16->ElementFormat(1);
    b16->ElementCount(100);
    EXPECT_EQ(b16->Map(1, 0, 11, kBufferStateSystem), nullptr);
    b16->UnMap(0, 0);
    EXPECT_FALSE(b16->Update(9, 2, values, false));
    b16->ElementFormat(0);
    b16->ElementCount(10);
}

TEST_F(BuffersTest, IndexPagesAndCopies) {
    std::vector<uint32_t> idx = {4, 5, 6, 7};
    AutoPtr<AIndexBuffer> onDisk(new AIndexBuffer(4, 1, false, idx.data(), 0, 3, kBufferStateDisk, device, false));
    EXPECT_EQ(onDisk->BufferState(), kBufferStateDisk);
    const auto* p = static_cast<const uint32_t*>(onDisk->Map(1, 0, 0, kBufferStateTemporary));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[3], 7u);
    onDisk->UnMap(0, 0);

    // A buffer made from the page reads the same indices; a short page is refused.
    AutoPtr<AIndexBuffer> fromPage(
        new AIndexBuffer(4, 1, *onDisk->PageFileHandle(), 0, 3, kBufferStateSystem, device, false));
    ASSERT_NE(fromPage->SysBuffer(), nullptr);
    EXPECT_EQ(static_cast<const uint32_t*>(fromPage->SysBuffer())[2], 6u);
    AutoPtr<AIndexBuffer> tooShort(
        new AIndexBuffer(8, 1, *onDisk->PageFileHandle(), 0, 3, kBufferStateSystem, device, false));
    EXPECT_EQ(tooShort->ElementCount(), 0);

    AutoPtr<AIndexBuffer> copy(static_cast<AIndexBuffer*>(fromPage->Clone()));
    EXPECT_EQ(static_cast<const uint32_t*>(copy->SysBuffer())[0], 4u);
    EXPECT_NE(copy->SysBuffer(), fromPage->SysBuffer());

    AutoPtr<ADrawContext> ctx = Context();
    EXPECT_TRUE(copy->Activate(*ctx));
    EXPECT_EQ(device->Indices(), copy.Get());
    device->Indices(nullptr);
}

// ---- vertex buffer sets ----

TEST_F(BuffersTest, EmptySet) {
    AutoPtr<VertexFormat> f = MakeFormat({{0, 2}, {2, 1}});
    f->ToMultiStream();
    AutoPtr<VertexBufferSet> set(new VertexBufferSet(device, f, 2));
    EXPECT_EQ(set->StreamCount(), 0);
    EXPECT_EQ(set->VertexCount(), 0);
    EXPECT_EQ(set->ElementCount(), 0);
    EXPECT_EQ(set->BufferState(), 0);
    EXPECT_FALSE(set->IsHwBuffer());
    EXPECT_TRUE(set->PageToDisk());
    EXPECT_TRUE(set->PageToHWMemory());
    AutoPtr<ADrawContext> ctx = Context();
    EXPECT_TRUE(set->Activate(*ctx));
    AutoPtr<VertexBufferSet> noFormat(new VertexBufferSet(device, nullptr, 0));
    EXPECT_FALSE(noFormat->Activate(*ctx));
}

TEST_F(BuffersTest, SetEntriesOffsetsAndMapping) {
    AutoPtr<VertexFormat> multi = MakeFormat({{0, 2}, {1, 2}, {2, 1}});
    multi->ToMultiStream();
    multi->AddField(VertexField(7, 0, 0, 0, nullptr));
    AutoPtr<VertexFormat> p = MakeFormat({{0, 2}});
    AutoPtr<VertexFormat> uv = MakeFormat({{2, 1}});
    std::vector<float> data = Iota(200);
    AutoPtr<VertexBuffer> a = Vertices(p, 10, 0, data.data(), kBufferStateSystem);
    AutoPtr<VertexBuffer> b = Vertices(uv, 12, 200, data.data(), kBufferStateSystem);
    AVertexBuffer* entries[3] = {a.Get(), b.Get(), b.Get()};
    AutoPtr<VertexBufferSet> set(new VertexBufferSet(device, multi, 3, entries));
    EXPECT_EQ(set->VertexCount(), 12);
    EXPECT_EQ(set->IndexOf(b), 1);
    EXPECT_EQ(set->StreamIndex(2), 2);

    set->mUseStreamOffsets = true;
    set->StartOffset(2, 100);
    EXPECT_EQ(set->StartOffset(2), 100);
    float* m = set->Map(2, 2, 3, 4, kBufferStateSystem);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, b->SysBuffer(0) + 103);
    set->UnMap(2, 3, 4);
    EXPECT_EQ(b->MapWord(), 0);

    RecordingErrors errors;
    EXPECT_EQ(set->DeviceObject(), nullptr);
    EXPECT_EQ(errors.Count(L"no device object in a set"), 1);

    // Position and normal share stream 0 and one mapping; a missing usage is null.
    AutoPtr<VertexFormat> pn = MakeFormat({{0, 2}, {1, 2}});
    AutoPtr<VertexBuffer> pnBuffer = Vertices(pn, 4, 0, data.data(), kBufferStateSystem);
    AutoPtr<VertexFormat> multi2 = MakeFormat({{0, 2}, {1, 2}, {2, 1}});
    multi2->ToMultiStream();
    // Put position and normal in stream 0.
    AutoPtr<VertexFormat> split(new VertexFormat());
    split->ClearFields();
    VertexField pos(0, 2, 0, 0, nullptr), nor(1, 2, 3, 0, nullptr), tex(2, 1, 0, 0, nullptr);
    tex.mStream = 1;
    split->AddField(pos);
    split->AddField(nor);
    split->AddField(tex);
    AVertexBuffer* two[2] = {pnBuffer.Get(), b.Get()};
    AutoPtr<VertexBufferSet> s2(new VertexBufferSet(device, split, 2, two));
    float* ptrs[3];
    EVertexFieldUsage usages[3] = {0, 1, 2};
    EAccessFlags acc[3] = {1, 2, 1};
    s2->Map(ptrs, usages, acc, 3, kBufferStateSystem);
    EXPECT_EQ(ptrs[0], ptrs[1]);
    EXPECT_EQ(ptrs[0], pnBuffer->SysBuffer(0));
    EXPECT_EQ(pnBuffer->MapWord() & 3, 1);  // one read-write mapping
    EXPECT_EQ(ptrs[2], b->SysBuffer(0));
    s2->UnMap(usages, 3);
    EXPECT_EQ(pnBuffer->MapWord(), 0);
    EXPECT_EQ(b->MapWord(), 0);

    AutoPtr<VertexBufferSet> copy(static_cast<VertexBufferSet*>(set->Clone()));
    EXPECT_TRUE(copy->mUseStreamOffsets);
    EXPECT_EQ(copy->StartOffset(2), 0);
}

TEST_F(BuffersTest, SetActivationAndSafeSwaps) {
    AutoPtr<VertexFormat> split = MakeFormat({{0, 2}, {2, 1}});
    split->ToMultiStream();
    AutoPtr<VertexFormat> p = MakeFormat({{0, 2}});
    AutoPtr<VertexFormat> uv = MakeFormat({{2, 1}});
    AutoPtr<VertexBuffer> a = Vertices(p, 4, 0, nullptr, kBufferStateSystem);
    AutoPtr<VertexBuffer> empty(new VertexBuffer(uv, 4, 0, PageHandle(), 0, 3, kBufferStateSystem, device, false));
    AutoPtr<VertexBuffer> c = Vertices(uv, 4, 0, nullptr, kBufferStateSystem);
    AVertexBuffer* entries[3] = {empty.Get(), a.Get(), c.Get()};
    AutoPtr<VertexBufferSet> set(new VertexBufferSet(device, split, 3, entries));
    AutoPtr<ADrawContext> ctx = Context();
    // The failing first entry does not stop the others from being tried.
    EXPECT_FALSE(set->Activate(*ctx));
    EXPECT_TRUE(a->IsHwBuffer());
    EXPECT_TRUE(c->IsHwBuffer());
    AVertexBuffer* same = set->ToDeviceBuffer(device);
    EXPECT_EQ(same, set.Get());
    same->ReleaseRef();
    EXPECT_EQ(set->Buffer(0), empty.Get());

    // Readers never see a released entry while another thread swaps.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (int i = 0; i < 2000; ++i) set->SwapBuffer(0, i % 2 ? a.Get() : c.Get());
        stop = true;
    });
    int seen = 0;
    auto look = [&] {
        if (AVertexBuffer* e = set->SafeBuffer(0)) {
            seen += e->VertexCount() == 4;
            e->ReleaseRef();
        }
    };
    while (!stop) look();
    swapper.join();
    // The last swap left a four-vertex entry, also when the swapper finished
    // before the reader's first look.
    look();
    EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace devtest
