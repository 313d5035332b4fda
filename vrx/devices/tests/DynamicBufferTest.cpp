// Dynamic buffers, buffer sets, requests and the shared pool.

#include <atomic>
#include <thread>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/draw/DynamicBuffer.h"
#include "vrx/devices/draw/DynamicBufferManager.h"
#include "vrx/devices/geometry/Buffers.h"

using namespace devtest;

namespace {

class DynamicBufferTest : public DeviceFixture {};

TEST_F(DynamicBufferTest, MapsDiscardAtTheStartAndAppendBehindData) {
    DynamicBuffer b(device, 1024, 96, false, false);
    ASSERT_NE(b.StreamBuffer(0), nullptr);
    EXPECT_EQ(b.StreamBuffer(1), nullptr);
    float* p = b.MapVertices(64, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(b.LastMapMode(), 4);
    for (int i = 0; i < 16; ++i) p[i] = static_cast<float>(i);
    b.UnMapVertices(0);
    b.mStreamOffsets[0] += 64;
    p = b.MapVertices(64, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(b.LastMapMode(), 5);
    b.UnMapVertices(0);
    // A rewind makes the next map discard again.
    b.Rewind();
    EXPECT_EQ(b.FreeVertexBytes(), 1024);
    ASSERT_NE(b.MapVertices(16, 0), nullptr);
    EXPECT_EQ(b.LastMapMode(), 4);
    b.UnMapVertices(0);
    // Indices follow the same policy.
    ASSERT_NE(b.MapIndices(8), nullptr);
    EXPECT_EQ(b.LastMapMode(), 4);
    b.UnMapIndices();
    b.mIndexOffset = 8;
    ASSERT_NE(b.MapIndices(8), nullptr);
    EXPECT_EQ(b.LastMapMode(), 5);
    b.UnMapIndices();
    // A range beyond the capacity, a stream without buffer or a bad stream
    // number maps nothing.
    b.mStreamOffsets[0] = 1024;
    EXPECT_EQ(b.MapVertices(64, 0), nullptr);
    b.UnMapVertices(0);
    EXPECT_EQ(b.MapVertices(4, 3), nullptr);
    EXPECT_EQ(b.MapVertices(4, 16), nullptr);
    EXPECT_EQ(b.MapVertices(4, -1), nullptr);
}

TEST_F(DynamicBufferTest, TrackingDiscardsWhenTheCommandListMoved) {
    device->mCommandListCounter = 7;
    DynamicBuffer b(device, 256, 64, false, true);
    EXPECT_EQ(b.mVertexStamp, 7);
    EXPECT_EQ(b.StreamBuffer(0)->Usage(), 3);
    b.mStreamOffsets[0] = 32;
    ASSERT_NE(b.MapVertices(16, 0), nullptr);
    EXPECT_EQ(b.LastMapMode(), 5);
    b.UnMapVertices(0);
    device->mCommandListCounter = 8;
    ASSERT_NE(b.MapVertices(16, 0), nullptr);
    EXPECT_EQ(b.LastMapMode(), 4);
    EXPECT_EQ(b.mVertexStamp, 8);
    b.UnMapVertices(0);
    // Without tracking the counter is not consulted.
    DynamicBuffer u(device, 256, 64, false, false);
    EXPECT_EQ(u.StreamBuffer(0)->Usage(), 1);
    u.mStreamOffsets[0] = 32;
    device->mCommandListCounter = 9;
    ASSERT_NE(u.MapVertices(16, 0), nullptr);
    EXPECT_EQ(u.LastMapMode(), 5);
    u.UnMapVertices(0);
}

TEST_F(DynamicBufferTest, IndexCapacities) {
    struct Case {
        int bytes;
        bool sixteen;
        int count;  // -1: no index buffer
    } cases[] = {{6, false, 3}, {8, false, 2}, {0, false, -1}, {-4, false, -1}, {7, true, 4}, {1, false, 1},
                 {5, false, 2}, {3, true, 2}, {2, true, 1}, {4, true, 2}};
    for (const Case& c : cases) {
        device->TestCaps().mSixteenBitOnly = c.sixteen;
        DynamicBuffer b(device, 64, c.bytes, false, false);
        EXPECT_EQ(b.mIndexSize, c.sixteen ? 2 : 4);
        if (c.count < 0) {
            EXPECT_EQ(b.IndexBuffer(), nullptr) << c.bytes;
            EXPECT_EQ(b.MapIndices(4), nullptr);
        } else {
            ASSERT_NE(b.IndexBuffer(), nullptr) << c.bytes;
            EXPECT_EQ(b.IndexBuffer()->ElementCount(), c.count) << c.bytes;
            EXPECT_EQ(b.IndexBuffer()->ElementSizeBytes(), c.sixteen ? 2 : 4);
        }
    }
    device->TestCaps().mSixteenBitOnly = false;
}

TEST_F(DynamicBufferTest, BufferWithoutDeviceHoldsNothing) {
    DynamicBuffer b(nullptr, 64, 64, true, false);
    for (int s = 0; s < DynamicBuffer::kStreams; ++s) EXPECT_EQ(b.StreamBuffer(s), nullptr);
    EXPECT_EQ(b.IndexBuffer(), nullptr);
    EXPECT_EQ(b.MapVertices(4, 0), nullptr);
    EXPECT_TRUE(b.OnDeviceLost());
}

TEST_F(DynamicBufferTest, SingleStreamActivateBindsAtTheByteOffset) {
    AutoPtr<VertexFormat> format = MakeFormat({{0, 2}});
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    DynamicBuffer b(device, 1200, 60, false, false);
    device->ClearCalls();
    EXPECT_TRUE(b.Activate(*context, format, 120, 5, true));
    EXPECT_EQ(b.StreamBuffer(0)->StartOffset(0), 30);
    EXPECT_EQ(b.StreamBuffer(0)->VertexCount(), 5);
    EXPECT_EQ(device->Indices(), b.IndexBuffer());
    EXPECT_TRUE(b.Activate(*context, format, 0, 2, false));
    EXPECT_EQ(device->Indices(), nullptr);
    EXPECT_EQ(device->CountCalls("SetVertexStreams 1"), 2);
}

TEST_F(DynamicBufferTest, MultiStreamActivateBindsOneBufferPerKnownField) {
    // Position, normal, colour of four floats, texture coordinates 1,
    // point size (no stream buffer), packed colour.
    AutoPtr<VertexFormat> format = MakeFormat({{0, 2}, {1, 2}, {7, 3}, {258, 1}, {5, 0}});
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    DynamicBuffer b(device, 4096, 0, true, false);
    for (int s = 0; s < DynamicBuffer::kStreams; ++s) ASSERT_NE(b.StreamBuffer(s), nullptr);
    EXPECT_TRUE(b.Activate(*context, format, 400, 9, false));
    VertexBufferSet* set = b.BufferSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->StreamCount(), 4);
    EXPECT_EQ(set->Buffer(0), b.StreamBuffer(0));
    EXPECT_EQ(set->Buffer(1), b.StreamBuffer(1));
    EXPECT_EQ(set->Buffer(2), b.StreamBuffer(2));
    EXPECT_EQ(set->Buffer(3), b.StreamBuffer(3));
    // The byte offset is not used by multi-stream buffers.
    EXPECT_EQ(b.StreamBuffer(0)->StartOffset(0), 0);
    EXPECT_EQ(b.StreamBuffer(2)->Format()->FormatBits(false), 0x100);
    EXPECT_EQ(b.StreamBuffer(3)->Format()->FormatBits(false), 0x20000);
    AutoPtr<VertexFormat> packed = MakeFormat({{0, 2}, {7, 4}});
    EXPECT_TRUE(b.Activate(*context, packed, 0, 3, false));
    ASSERT_EQ(set->StreamCount(), 2);
    EXPECT_EQ(b.StreamBuffer(1)->Format()->FormatBits(false), 0x80);
    // A second activation re-binds without leaking set entries.
    EXPECT_EQ(set->mNames.Count(), set->mBuffers.Count());
}

TEST_F(DynamicBufferTest, MultiStreamActivateIgnoresStreamsPastSixteen) {
    // Seventeen and more fields: positions of the format past 15 are not
    // buffers of the dynamic buffer.
    AutoPtr<VertexFormat> f(new VertexFormat());
    f->ClearFields();
    for (int i = 0; i < 17; ++i) f->AddField(VertexField(i < 16 ? 9 : 0, 2, 0, 0, nullptr));
    f->SetStdOffsets();
    AutoPtr<ADrawContext> context(new ADrawContext(device));
    DynamicBuffer b(device, 1024, 0, true, false);
    b.Activate(*context, f, 0, 1, false);
    EXPECT_LE(b.BufferSet()->StreamCount(), 16);
}

TEST_F(DynamicBufferTest, DeviceEventsForwardToStreamZeroAndIndices) {
    DynamicBuffer b(device, 256, 64, false, false);
    b.mStreamOffsets[0] = 64;
    b.mIndexOffset = 8;
    EXPECT_TRUE(b.OnDeviceLost());
    EXPECT_TRUE(b.OnDeviceRestored());
    EXPECT_EQ(b.mStreamOffsets[0], 0);
    EXPECT_EQ(b.mIndexOffset, 0);
}

TEST_F(DynamicBufferTest, SetRingAdvancesAndRewinds) {
    DynamicBufferSet set(device, 256, 64, 2, false, false);
    DynamicBuffer* first = set.RequestBuffer(100, 10, false);
    ASSERT_EQ(first, set.Buffer(0));
    first->mStreamOffsets[0] = 100;
    first->mIndexOffset = 10;
    // Room left: the same buffer, to be appended to.
    EXPECT_EQ(set.RequestBuffer(100, 10, false), first);
    EXPECT_EQ(first->mStreamOffsets[0], 100);
    first->mStreamOffsets[0] = 200;
    // No room: the next buffer, rewound.
    DynamicBuffer* second = set.RequestBuffer(100, 10, false);
    EXPECT_EQ(second, set.Buffer(1));
    EXPECT_EQ(set.mCurrentIndex, 1);
    // Larger than any buffer: still the next one, rewound.
    second->mStreamOffsets[0] = 8;
    EXPECT_EQ(set.RequestBuffer(100000, 0, false), first);
    EXPECT_EQ(first->mStreamOffsets[0], 0);
    // The other mode advances and rewinds on every call.
    first->mStreamOffsets[0] = 4;
    EXPECT_EQ(set.RequestBuffer(4, 0, true), second);
    EXPECT_EQ(second->mStreamOffsets[0], 0);
    EXPECT_EQ(set.RequestBuffer(4, 0, true), first);
    EXPECT_EQ(first->mStreamOffsets[0], 0);

    DynamicBufferSet one(device, 64, 0, 1, false, false);
    DynamicBuffer* only = one.RequestBuffer(64, 0, false);
    only->mStreamOffsets[0] = 64;
    EXPECT_EQ(one.RequestBuffer(4, 0, false), only);
    EXPECT_EQ(only->mStreamOffsets[0], 0);

    DynamicBufferSet empty(device, 64, 0, 0, false, false);
    EXPECT_EQ(empty.RequestBuffer(4, 0, false), nullptr);
    EXPECT_EQ(empty.RequestBufferExclusive(), nullptr);
}

TEST_F(DynamicBufferTest, ExclusiveRequestsTakeTheNextBufferOutOfTheRing) {
    DynamicBufferSet set(device, 64, 0, 3, false, false);
    DynamicBuffer* b0 = set.Buffer(0);
    DynamicBuffer* b2 = set.Buffer(2);
    set.mCurrentIndex = 2;
    DynamicBuffer* taken = set.RequestBufferExclusive();
    EXPECT_EQ(taken, b0);
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(set.mCurrentIndex, 1);
    EXPECT_EQ(set.Buffer(set.mCurrentIndex), b2);
    delete taken;

    DynamicBufferSet two(device, 64, 0, 2, false, false);
    DynamicBuffer* t1 = two.Buffer(1);
    EXPECT_EQ(two.RequestBufferExclusive(), t1);
    EXPECT_EQ(two.mCurrentIndex, 0);
    DynamicBuffer* t0 = two.RequestBufferExclusive();
    EXPECT_EQ(two.Count(), 0);
    // Buffers given back join the ring again.
    two.ReturnBuffer(t1);
    two.ReturnBuffer(t0);
    EXPECT_EQ(two.Count(), 2);
}

// ------------------------------------------------------------------ the pool

TEST_F(DynamicBufferTest, PoolInitializesOnceAndAddsBuffers) {
    SharedDynamicBufferManager pool;
    EXPECT_TRUE(pool.AddDynamicBuffers(device, 1, 64, 16, false, false));
    EXPECT_EQ(pool.FreeCount(), 1);
    pool.Initialize(device, 2, 128, 32, true, false);
    pool.Initialize(device, 5, 256, 64, false, false);
    EXPECT_EQ(pool.FreeCount(), 3);
    EXPECT_EQ(pool.mVertexCapacity, 128);
    EXPECT_TRUE(pool.mMultiStream);
    DynamicBufferRequest request;
    ASSERT_TRUE(pool.RequestBuffer(request, 64, 16, true));
    EXPECT_TRUE(request.mFromSharedPool);
    EXPECT_NE(request.mBuffer, nullptr);
    // Held buffers survive the removal and return afterwards.
    pool.RemoveAllSharedBuffers();
    EXPECT_FALSE(pool.Initialized());
    EXPECT_EQ(pool.FreeCount(), 0);
    EXPECT_EQ(pool.TotalCount(), 1);
    EXPECT_TRUE(request.ReturnSharedBuffer());
    EXPECT_EQ(request.mBuffer, nullptr);
    EXPECT_EQ(pool.FreeCount(), 1);
    pool.Initialize(device, 1, 64, 16, false, false);
    EXPECT_EQ(pool.FreeCount(), 2);
}

TEST_F(DynamicBufferTest, PoolRequestFlagsWholeBufferMaps) {
    SharedDynamicBufferManager pool;
    pool.Initialize(device, 1, 256, 64, false, false);
    struct Case {
        int vertexBytes, indexBytes;
        bool multi, whole;
    } cases[] = {{256, 64, false, false}, {257, 0, false, true}, {0, 65, false, true}, {4, 4, true, true}};
    for (const Case& c : cases) {
        DynamicBufferRequest request;
        ASSERT_TRUE(pool.RequestBuffer(request, c.vertexBytes, c.indexBytes, c.multi));
        EXPECT_EQ(request.mMapWholeBuffer, c.whole);
        EXPECT_EQ(request.mVertexBytes, c.vertexBytes);
    }
    // Each request gave its buffer back when it ended.
    EXPECT_EQ(pool.FreeCount(), 1);
}

TEST_F(DynamicBufferTest, PoolDoesNotWaitOnTheThreadThatHoldsItsOnlyBuffer) {
    SharedDynamicBufferManager pool;
    pool.Initialize(device, 1, 64, 16, false, false);
    DynamicBufferRequest a, b;
    ASSERT_TRUE(pool.RequestBuffer(a, 4, 4, false));
    EXPECT_FALSE(pool.RequestBuffer(b, 4, 4, false));
    EXPECT_EQ(b.mBuffer, nullptr);
    a.ReturnSharedBuffer();
    EXPECT_TRUE(pool.RequestBuffer(b, 4, 4, false));
    // An empty pool that never had buffers does not wait either.
    SharedDynamicBufferManager none;
    DynamicBufferRequest c;
    EXPECT_FALSE(none.RequestBuffer(c, 4, 4, false));
}

TEST_F(DynamicBufferTest, PoolPassesBuffersBetweenThreads) {
    SharedDynamicBufferManager pool;
    pool.Initialize(device, 1, 64, 16, false, false);
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                DynamicBufferRequest r;
                if (pool.RequestBuffer(r, 16, 4, false)) r.mBuffer->mStreamOffsets[0] = 16;
                r.ReturnSharedBuffer();
            }
            ++done;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(done.load(), 8);
    EXPECT_EQ(pool.FreeCount(), 1);
    EXPECT_EQ(pool.TotalCount(), 1);
}

TEST_F(DynamicBufferTest, RequestEndRewindsASetBuffer) {
    DynamicBufferSet set(device, 64, 16, 1, false, false);
    {
        DynamicBufferRequest r;
        r.mBuffer = set.RequestBuffer(4, 0, false);
        r.mBuffer->mStreamOffsets[0] = 32;
        r.mStreamBytes[3] = 8;
    }
    EXPECT_EQ(set.Buffer(0)->mStreamOffsets[0], 0);
}

// Eight drawing threads, each with a device context of its own, share a pool
// of one buffer for draws larger than their sets: every draw finishes and
// the buffer returns to the pool.
class PoolEffect : public cgtest::TestEffect {
public:
    explicit PoolEffect(AVirtualDevice* device) : TestEffect(device) {}
    unsigned int GetPassCount(ADrawContext&) override { return 1; }
};

TEST_F(DynamicBufferTest, PoolOfOneServesEightDrawingThreads) {
    SharedDynamicBufferManager pool;
    pool.Initialize(device, 1, 1 << 16, 1 << 14, false, false);
    AutoPtr<VertexFormat> format = MakeFormat({{0, 2}});
    std::atomic<int> draws{0};
    std::vector<std::thread> threads;
    std::vector<AutoPtr<AVirtualDevice>> contexts;
    for (int t = 0; t < 8; ++t) {
        AutoPtr<AVirtualDevice> clone(dynamic_cast<AVirtualDevice*>(device->NewDeviceContext(t + 1)));
        ASSERT_TRUE(clone);
        contexts.push_back(clone);
    }
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            AVirtualDevice* mine = contexts[t];
            mine->CreateDynamicBufferManager();
            DynamicBufferManager* manager = mine->DynamicBuffers();
            manager->AddDynamicBufferSet(mine, 1, 256, 64, false, false);
            manager->mSharedPool = &pool;
            AutoPtr<PoolEffect> effect(new PoolEffect(mine));
            effect->mRequired = format;
            AutoPtr<EffectInstance> instance(effect->NewInstance());
            AutoPtr<ADrawContext> context(new ADrawContext(mine));
            DrawManager dm;
            std::vector<vec3<float>> p(300);
            for (int i = 0; i < 40; ++i) {
                dm.DrawPrimitive(*context, static_cast<EPrimitiveType>(4), 300, p.data(), instance, true, nullptr,
                                 nullptr, 0);
                ++draws;
            }
            manager->RemoveAllDynamicBufferSets();
            manager->mSharedPool = nullptr;
            effect->Terminate();
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(draws.load(), 320);
    EXPECT_EQ(pool.FreeCount(), 1);
    EXPECT_EQ(pool.TotalCount(), 1);
}

}  // namespace
