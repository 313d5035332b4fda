// Immediate drawing through dynamic buffers: the per-device manager and its
// consolidation, the stock context, strip conversion, input assembly and the
// copies that split draws over buffer fills.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/draw/DynamicBufferManager.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/states/StateCaches.h"

using namespace devtest;

namespace {

// An effect with a fixed pass count and a required vertex format.
class PassEffect : public cgtest::TestEffect {
public:
    PassEffect(AVirtualDevice* device, unsigned passes) : TestEffect(device), mPasses(passes) {}
    unsigned int GetPassCount(ADrawContext&) override { return mPasses; }
    unsigned mPasses;
};

// The draws the device recorded: (type, start, count).
struct DrawCall {
    int type, start, count;
    bool operator==(const DrawCall& o) const { return type == o.type && start == o.start && count == o.count; }
};

std::vector<DrawCall> Draws(const RecordingVirtualDevice& device) {
    std::vector<DrawCall> out;
    for (const auto& c : device.Calls()) {
        DrawCall d{};
        if (std::sscanf(c.c_str(), "Draw %d %d %d", &d.type, &d.start, &d.count) == 3) out.push_back(d);
    }
    return out;
}

class ImmediateFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        effect = AutoPtr<PassEffect>(new PassEffect(device, 1));
        format = MakeFormat({{0, 2}});
        effect->mRequired = format;
        instance = AutoPtr<EffectInstance>(effect->NewInstance());
        context = AutoPtr<ADrawContext>(new ADrawContext(device));
        device->CreateDynamicBufferManager();
        manager = device->DynamicBuffers();
    }
    void TearDown() override {
        if (manager) {
            manager->RemoveAllDynamicBufferSets();
            manager->mSharedPool = nullptr;
        }
        dm.reset();
        effect->Terminate();
        context.Reset();
        instance.Reset();
        effect.Reset();
        format.Reset();
        DeviceFixture::TearDown();
    }
    // Small sets so that draws split: vertex and index bytes of one buffer.
    void SmallSets(int vertexBytes, int indexBytes, int count = 2) {
        manager->RemoveAllDynamicBufferSets();
        manager->AddDynamicBufferSet(device, count, vertexBytes, indexBytes, false, false);
    }
    int TotalPrimitives(int type) const {
        int n = 0;
        for (const auto& d : Draws(*device))
            if (d.type == type) n += d.count;
        return n;
    }

    AutoPtr<PassEffect> effect;
    AutoPtr<VertexFormat> format;
    AutoPtr<EffectInstance> instance;
    AutoPtr<ADrawContext> context;
    DynamicBufferManager* manager = nullptr;
    std::unique_ptr<DrawManager> dm = std::make_unique<DrawManager>();
};

// --------------------------------------------------------------- manager

TEST_F(ImmediateFixture, SetsStaySortedAndLowerTheConsolidationSizes) {
    EXPECT_TRUE(manager->AddDynamicBufferSet(device, 1, 0x100000, 0x5F800, false, false));
    EXPECT_TRUE(manager->AddDynamicBufferSet(device, 1, 0x20000, 0xC000, false, false));
    EXPECT_TRUE(manager->AddDynamicBufferSet(device, 1, 0x20000, 0x100, false, false));
    EXPECT_TRUE(manager->AddDynamicBufferSet(device, 1, 0x20000, 0xC000, true, false));
    EXPECT_FALSE(manager->AddDynamicBufferSet(device, 1, 0x20000, 0xC000, false, false));
    ASSERT_EQ(manager->DynamicBufferSetCount(), 4);
    EXPECT_EQ(manager->Set(0)->mIndexCapacity, 0x100);
    EXPECT_EQ(manager->Set(1)->mIndexCapacity, 0xC000);
    EXPECT_EQ(manager->Set(2)->mVertexCapacity, 0x100000);
    EXPECT_EQ(manager->mConsolidationVertexBytes, 0x20000);
    EXPECT_TRUE(manager->AddDynamicBufferSet(device, 1, 0x10000, 0x4000, false, false));
    EXPECT_EQ(manager->mConsolidationVertexBytes, 0x10000);
    EXPECT_EQ(manager->mConsolidationIndexBytes, 0x4000);
    EXPECT_TRUE(manager->RemoveDynamicBufferSet(device, 0x10000, 0x4000, false));
    EXPECT_FALSE(manager->RemoveDynamicBufferSet(device, 0x10000, 0x4000, false));
}

TEST_F(ImmediateFixture, MaximumSizesComeFromTheLastSetOrThePool) {
    EXPECT_EQ(manager->MaxVertexBufferSize(), 0);
    EXPECT_EQ(manager->MaxIndexBufferSize(), 0);
    manager->AddDynamicBufferSet(device, 1, 0x20000, 0xC000, false, false);
    manager->AddDynamicBufferSet(device, 1, 0x100000, 0x5F800, false, false);
    EXPECT_EQ(manager->MaxVertexBufferSize(), 0x100000);
    SharedDynamicBufferManager pool;
    pool.Initialize(device, 1, 0x1400000, 0x800000, false, false);
    manager->mSharedPool = &pool;
    EXPECT_EQ(manager->MaxVertexBufferSize(), 0x1400000);
    EXPECT_EQ(manager->MaxIndexBufferSize(), 0x800000);
    manager->RemoveAllDynamicBufferSets();
    manager->mSharedPool = nullptr;
}

TEST_F(ImmediateFixture, RequestsKeepTheCurrentBufferThenTrySetsThenThePool) {
    manager->AddDynamicBufferSet(device, 2, 256, 64, false, false);
    SharedDynamicBufferManager pool;
    pool.Initialize(device, 1, 4096, 1024, false, false);
    manager->mSharedPool = &pool;
    DynamicBufferRequest& r = manager->RequestBuffer(100, 10, false);
    DynamicBuffer* first = r.mBuffer;
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(r.mFromSharedPool);
    first->mStreamOffsets[0] = 100;
    EXPECT_EQ(manager->RequestBuffer(100, 10, false).mBuffer, first);
    // Too large for any set: the pool.
    DynamicBufferRequest& big = manager->RequestBuffer(1000, 10, false);
    EXPECT_TRUE(big.mFromSharedPool);
    EXPECT_FALSE(big.mMapWholeBuffer);
    EXPECT_TRUE(manager->NeedReleaseSharedBuffer());
    // The pool buffer is kept while it has room; once full, the request
    // gives it back before it takes a set's buffer.
    DynamicBuffer* pooled = big.mBuffer;
    EXPECT_EQ(manager->RequestBuffer(10, 0, false).mBuffer, pooled);
    pooled->mStreamOffsets[0] = 4096;
    manager->RequestBuffer(10, 0, false);
    EXPECT_FALSE(manager->Request().mFromSharedPool);
    EXPECT_EQ(pool.FreeCount(), 1);
    // Larger than the pool: a pool buffer mapped whole.
    EXPECT_TRUE(manager->RequestBuffer(8192, 0, false).mMapWholeBuffer);
    manager->ReleaseSharedBuffer();
    EXPECT_EQ(pool.FreeCount(), 1);
    manager->RemoveAllDynamicBufferSets();
    manager->mSharedPool = nullptr;
}

TEST_F(ImmediateFixture, RequestWithoutSetsOrPoolHoldsNoBufferAndDrawsNothing) {
    DynamicBufferRequest& r = manager->RequestBuffer(64, 0, false);
    EXPECT_EQ(r.mBuffer, nullptr);
    device->ClearCalls();
    dm->FlushDynamicBuffer(*context, static_cast<EPrimitiveType>(4), instance, r, nullptr, format, 36, nullptr, 0, 4);
    EXPECT_TRUE(Draws(*device).empty());
}

// Two managers on one thread share a pool of one buffer; the keep flag of
// the first must not make the second wait for ever.
TEST_F(ImmediateFixture, PoolOfOneServesTwoManagersOnOneThread) {
    SharedDynamicBufferManager pool;
    pool.Initialize(device, 1, 4096, 1024, false, false);
    DynamicBufferManager a(device), b(device);
    a.mSharedPool = &pool;
    b.mSharedPool = &pool;
    EXPECT_TRUE(a.RequestBuffer(64, 0, false).mFromSharedPool);
    a.mKeepSharedBuffer = true;
    a.ReleaseSharedBuffer();  // kept
    DynamicBufferRequest& rb = b.RequestBuffer(64, 0, false);
    EXPECT_EQ(rb.mBuffer, nullptr);  // no set to fall back on, and no wait
    a.RemoveAllDynamicBufferSets();  // the kept buffer is not lost
    EXPECT_EQ(pool.FreeCount(), 1);
    EXPECT_TRUE(b.RequestBuffer(64, 0, false).mFromSharedPool);
    b.RemoveAllDynamicBufferSets();
    EXPECT_EQ(pool.FreeCount(), 1);
}

TEST_F(ImmediateFixture, DefaultSetsAndThePoolComeAndGoWithTheDrawManager) {
    dm->InitializeDynamicBuffers(device);
    EXPECT_EQ(dm->DynamicBufferSetCount(device), 2);
    EXPECT_EQ(manager->mSharedPool, &dm->SharedDynamicBuffers());
    EXPECT_EQ(manager->MaxVertexBufferSize(), 0x1400000);
    dm->RemoveAllDynamicBufferSets(device);
    EXPECT_EQ(dm->DynamicBufferSetCount(device), 0);
    // A later draw manager's pool takes the place of this one's.
    EXPECT_EQ(manager->mSharedPool, nullptr);
    dm->RemoveAllSharedDynamicBuffers();
    EXPECT_EQ(dm->SharedDynamicBuffers().FreeCount(), 0);
}

// ---------------------------------------------------------- stock context

TEST_F(ImmediateFixture, StockContextInstallsAndRestoresWorldAndStates) {
    ADevMatrix m = ADevMatrix::Translation({1, 2, 3});
    AutoPtr<SharedMatrix> world(new SharedMatrix(m));
    context->SetWorldMatrix(world);
    ImmediateStockContext stock;
    stock.LoadStates(*context, false);
    EXPECT_TRUE(stock.ConsolidateStatesEqual(*context));
    // Equal as numbers, different as bits: no match.
    ADevMatrix z = m;
    z.m[1] = -0.0f;
    AutoPtr<SharedMatrix> negative(new SharedMatrix(z));
    context->SetWorldMatrix(negative);
    EXPECT_FALSE(stock.ConsolidateStatesEqual(*context));
    ImmediateStockContext identity;
    identity.LoadStates(*context, true);
    EXPECT_TRUE(identity.ConsolidateStatesEqual(*context));

    const int depth = device->StackDepth(0);
    identity.ActivateStates(*context);
    EXPECT_EQ(context->CurrentWorldMatrix()->Matrix().m[12], 0.0f);
    identity.RestoreStates(*context);
    EXPECT_EQ(device->StackDepth(0), depth);
    EXPECT_EQ(std::memcmp(context->CurrentWorldMatrix()->Matrix().m, z.m, sizeof z.m), 0);
    EXPECT_EQ(context->mWorldLocale, nullptr);
}

// ------------------------------------------------------------- consolidation

TEST_F(ImmediateFixture, EqualDrawsConsolidateIntoOneFlush) {
    manager->AddDynamicBufferSet(device, 2, 0x20000, 0xC000, false, false);
    const vec3<float> p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    dm->mConsolidate = true;
    device->ClearCalls();
    for (int i = 0; i < 3; ++i)
        dm->DrawPrimitive(*context, static_cast<EPrimitiveType>(4), 3, p, instance, true, nullptr, nullptr, 0);
    EXPECT_TRUE(Draws(*device).empty());
    ASSERT_EQ(manager->ConsolidatedCount(), 1);
    EXPECT_EQ(dm->FlushConsolidated(*context), 1);
    auto draws = Draws(*device);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (DrawCall{4, 0, 3}));
    EXPECT_EQ(device->mOverreads, 0);
    // Nothing new: nothing flushed.
    EXPECT_EQ(dm->FlushConsolidated(*context), 0);
    // Without pre-transformation a draw under another world matrix flushes
    // the group and starts anew.
    dm->mPreTransform = false;
    dm->FlushConsolidated(*context);
    dm->DrawPrimitive(*context, static_cast<EPrimitiveType>(4), 3, p, instance, true, nullptr, nullptr, 0);
    device->ClearCalls();
    AutoPtr<SharedMatrix> moved(new SharedMatrix(ADevMatrix::Translation({5, 0, 0})));
    context->SetWorldMatrix(moved);
    dm->DrawPrimitive(*context, static_cast<EPrimitiveType>(4), 3, p, instance, true, nullptr, nullptr, 0);
    EXPECT_EQ(Draws(*device).size(), 1u);
    // Only the wrappers of the given instance are flushed.
    AutoPtr<EffectInstance> other(effect->NewInstance());
    EXPECT_EQ(dm->FlushConsolidated(*context, other), 0);
    EXPECT_EQ(dm->FlushConsolidated(*context, instance), 1);
}

TEST_F(ImmediateFixture, FlushDrawsIndexedRunsFromTheFlushedEnd) {
    manager->AddDynamicBufferSet(device, 2, 0x20000, 0xC000, false, false);
    const vec3<float> p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const int idx[9] = {0, 1, 2, 1, 3, 2, 0, 2, 3};
    dm->mConsolidate = true;
    dm->DrawIndexedPrimitive(*context, static_cast<EPrimitiveType>(4), 4, p, instance, true, idx, 6, nullptr,
                             nullptr, 0);
    dm->FlushConsolidated(*context);
    device->ClearCalls();
    dm->DrawIndexedPrimitive(*context, static_cast<EPrimitiveType>(4), 4, p, instance, true, idx, 9, nullptr,
                             nullptr, 0);
    dm->FlushConsolidated(*context);
    auto draws = Draws(*device);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (DrawCall{4, 6, 3}));
    EXPECT_EQ(device->mOverreads, 0);
}

// ---------------------------------------------------------------- strips

struct StripCase {
    const char* name;
    int type;  // 3 line strip, 5 triangle strip
    std::vector<int> indices;  // empty: sequential
    int vertices;
    std::vector<unsigned> expected;
};

TEST_F(ImmediateFixture, StripsBecomeLists) {
    const StripCase cases[] = {
        {"tri 5", 5, {0, 1, 2, 3, 4}, 5, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {"line 4 sequential", 3, {}, 4, {0, 1, 1, 2, 2, 3}},
        {"tri 2", 5, {}, 2, {}},
        {"line 1", 3, {7}, 8, {}},
        {"indexed line", 3, {4, 7, 9}, 10, {4, 7, 7, 9}},
    };
    std::vector<vec3<float>> positions(16);
    for (const auto& c : cases) {
        dm->ConstructInputAssembler(nullptr, 0, c.vertices, positions.data(), nullptr, nullptr,
                                    c.indices.empty() ? nullptr : c.indices.data(),
                                    static_cast<int>(c.indices.size()));
        const InputStream saved = dm->mInputAssemblers[0].mIndices;
        const bool converted = c.type == 3 ? dm->ConvertLineStriptoLineList<unsigned, unsigned>()
                                           : dm->ConvertTriStriptoTriList<unsigned, unsigned>();
        ASSERT_TRUE(converted) << c.name;
        const InputStream& out = dm->mInputAssemblers[0].mIndices;
        std::vector<unsigned> got(static_cast<const unsigned*>(out.mData),
                                  static_cast<const unsigned*>(out.mData) + out.mCount);
        EXPECT_EQ(got, c.expected) << c.name;
        dm->RestoreIndexStream(saved);
        EXPECT_EQ(dm->mInputAssemblers[0].mIndices.mData, saved.mData);
    }
}

TEST_F(ImmediateFixture, StripSetsAndWideStrips) {
    std::vector<vec3<float>> positions(70001);
    const unsigned lengths[3] = {3, 2, 4};
    dm->ConstructInputAssembler(nullptr, 0, 9, positions.data(), nullptr, nullptr, nullptr, 0);
    dm->mInputAssemblers[0].mStripSet.Set(lengths, 4, 3);
    ASSERT_TRUE((dm->ConvertStripSettoIndexBuffer<unsigned, unsigned>(static_cast<EPrimitiveType>(5))));
    const InputStream& out = dm->mInputAssemblers[0].mIndices;
    const std::vector<unsigned> expected = {0, 1, 2, 5, 6, 7, 6, 8, 7};
    EXPECT_EQ(std::vector<unsigned>(static_cast<const unsigned*>(out.mData),
                                    static_cast<const unsigned*>(out.mData) + out.mCount),
              expected);
    // Lengths that overrun the vertices are refused.
    const unsigned over[2] = {5, 5};
    dm->ConstructInputAssembler(nullptr, 0, 9, positions.data(), nullptr, nullptr, nullptr, 0);
    dm->mInputAssemblers[0].mStripSet.Set(over, 4, 2);
    EXPECT_FALSE((dm->ConvertStripSettoIndexBuffer<unsigned, unsigned>(static_cast<EPrimitiveType>(3))));
    // A strip set past 65535 vertices keeps 32-bit indices.
    const unsigned long_lengths[2] = {65534, 4};
    dm->ConstructInputAssembler(nullptr, 0, 65538, positions.data(), nullptr, nullptr, nullptr, 0);
    dm->mInputAssemblers[0].mStripSet.Set(long_lengths, 4, 2);
    ASSERT_TRUE((dm->ConvertStripSettoIndexBuffer<unsigned, unsigned>(static_cast<EPrimitiveType>(3))));
    const InputStream& wide = dm->mInputAssemblers[0].mIndices;
    EXPECT_EQ(static_cast<const unsigned*>(wide.mData)[wide.mCount - 1], 65537u);
    // 70000 strip indices into a 16-bit list: every segment, low 16 bits.
    dm->ConstructInputAssembler(nullptr, 0, 70000, positions.data(), nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE((dm->ConvertLineStriptoLineList<unsigned, unsigned short>()));
    const InputStream& narrow = dm->mInputAssemblers[0].mIndices;
    EXPECT_EQ(narrow.mCount, 2 * 69999);
    EXPECT_EQ(static_cast<const unsigned short*>(narrow.mData)[2 * 69999 - 1], static_cast<unsigned short>(69999));
    dm->RestoreIndexStream(InputStream());
}

// ----------------------------------------------------------- drawing paths

TEST_F(ImmediateFixture, LineStripDirectOrThroughBuffers) {
    manager->AddDynamicBufferSet(device, 2, 0x20000, 0xC000, false, false);
    std::vector<vec3<float>> p(6);
    device->ClearCalls();
    dm->DrawLineStrip(*context, 6, p.data(), instance, true, nullptr, 0, nullptr, nullptr, 0);
    auto draws = Draws(*device);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (DrawCall{3, 0, 5}));
    // With consolidation on, the strip goes through the buffer path as a list.
    dm->mConsolidate = true;
    device->ClearCalls();
    dm->DrawLineStrip(*context, 6, p.data(), instance, true, nullptr, 0, nullptr, nullptr, 0);
    dm->FlushConsolidated(*context);
    EXPECT_EQ(TotalPrimitives(2), 5);
    EXPECT_EQ(TotalPrimitives(3), 0);
    EXPECT_EQ(device->mOverreads, 0);
}

TEST_F(ImmediateFixture, TriangleStripConsolidatesAsAListAndTheCallersIndicesReturn) {
    manager->AddDynamicBufferSet(device, 2, 0x20000, 0xC000, false, false);
    std::vector<vec3<float>> p(7);
    const int idx[7] = {0, 1, 2, 3, 4, 5, 6};
    device->ClearCalls();
    dm->ConstructInputAssembler(nullptr, 0, 7, p.data(), nullptr, nullptr, idx, 7);
    dm->ImmediateDraw(*context, static_cast<EPrimitiveType>(5), instance, 1, true);
    EXPECT_EQ(dm->mInputAssemblers[0].mIndices.mData, idx);
    dm->FlushConsolidated(*context);
    EXPECT_EQ(TotalPrimitives(4), 5);
    device->ClearCalls();
    dm->ConstructInputAssembler(nullptr, 0, 7, p.data(), nullptr, nullptr, idx, 7);
    dm->ImmediateDraw(*context, static_cast<EPrimitiveType>(5), instance, 1, false);
    EXPECT_EQ(TotalPrimitives(5), 5);
}

TEST_F(ImmediateFixture, LongLineStripSplitsOverFills) {
    // Buffers of four 32-bit indices: fills of indices 0-3, 3-6, 6-9.
    SmallSets(4096, 16, 1);
    std::vector<vec3<float>> p(10);
    std::vector<int> idx(10);
    for (int i = 0; i < 10; ++i) idx[i] = i;
    device->ClearCalls();
    dm->DrawLineStrip(*context, 10, p.data(), instance, true, idx.data(), 10, nullptr, nullptr, 0);
    auto draws = Draws(*device);
    ASSERT_EQ(draws.size(), 3u);
    for (const auto& d : draws) EXPECT_EQ(d, (DrawCall{3, 0, 3}));
    EXPECT_EQ(device->mOverreads, 0);
}

TEST_F(ImmediateFixture, ABufferTooSmallForOnePrimitiveStopsWithTheWarning) {
    RecordingErrors errors;
    SmallSets(24, 4, 1);  // two vertices of 12 bytes: no triangle fits
    std::vector<vec3<float>> p(6);
    device->ClearCalls();
    dm->DrawPrimitive(*context, static_cast<EPrimitiveType>(4), 6, p.data(), instance, true, nullptr, nullptr, 0);
    EXPECT_TRUE(Draws(*device).empty());
    EXPECT_EQ(errors.messages.size(), 1u);
}

TEST_F(ImmediateFixture, DrawsNeedEveryFieldOfTheEffect) {
    manager->AddDynamicBufferSet(device, 2, 0x20000, 0xC000, false, false);
    AutoPtr<VertexFormat> colored = MakeFormat({{0, 2}, {7, 3}});
    effect->mRequired = colored;
    std::vector<vec3<float>> p(3);
    device->ClearCalls();
    dm->DrawPrimitive(*context, static_cast<EPrimitiveType>(4), 3, p.data(), instance, true, nullptr, nullptr, 0);
    EXPECT_TRUE(Draws(*device).empty());
    std::vector<vec4<float>> c(3, vec4<float>(1, 0, 0, 1));
    dm->DrawPrimitive(*context, static_cast<EPrimitiveType>(4), 3, p.data(), instance, true, nullptr, c.data(), 0);
    EXPECT_EQ(TotalPrimitives(4), 1);
    effect->mRequired = format;
}

TEST_F(ImmediateFixture, TexCoordChannelsFollowTheVariadicList) {
    float a[6] = {}, b[9] = {};
    std::vector<vec3<float>> p(3);
    dm->mInputAssemblerCount = 1;
    auto construct = [&](int first, ...) {
        va_list args;
        va_start(args, first);
        dm->ConstructInputAssembler(&args, 0, 3, p.data(), nullptr, nullptr, nullptr, 0);
        va_end(args);
    };
    construct(0, 2, a, 7, 3, b, 0);
    const InputAssembler& ia = dm->mInputAssemblers[0];
    EXPECT_EQ(ia.mTexCoords[0].mData, a);
    EXPECT_EQ(ia.mTexCoords[0].mStride, 8);
    EXPECT_TRUE(ia.mTexCoords[1].Empty());
    EXPECT_EQ(ia.mTexCoords[2].mData, b);
    EXPECT_EQ(ia.mTexCoords[2].mStride, 12);
    // Two assemblers: one pointer each.
    dm->mInputAssemblerCount = 2;
    const vec3<float> s(0, 0, 0), e(1, 1, 1);
    auto line = [&](int first, ...) {
        va_list args;
        va_start(args, first);
        va_list copy;
        va_copy(copy, args);
        dm->ConstructInputAssembler(&args, 0, 1, &s, nullptr, nullptr, nullptr, 0);
        dm->ConstructInputAssembler(&copy, 1, 1, &e, nullptr, nullptr, nullptr, 0);
        va_end(copy);
        va_end(args);
    };
    line(0, 2, a, b, 0);
    EXPECT_EQ(dm->mInputAssemblers[0].mTexCoords[0].mData, a);
    EXPECT_EQ(dm->mInputAssemblers[1].mTexCoords[0].mData, b);
}

TEST_F(ImmediateFixture, DrawLineInterleavesTheTwoEnds) {
    manager->AddDynamicBufferSet(device, 2, 0x20000, 0xC000, false, false);
    device->ClearCalls();
    dm->DrawLine(*context, vec3<float>(1, 2, 3), vec3<float>(4, 5, 6), instance, true, nullptr, nullptr, nullptr,
                 nullptr, 0);
    auto draws = Draws(*device);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (DrawCall{2, 0, 1}));
    DynamicBuffer* b = manager->Request().mBuffer;
    ASSERT_NE(b, nullptr);
    const float* data = reinterpret_cast<const float*>(b->StreamBuffer(0)->Data());
    if (data) {
        EXPECT_EQ(data[0], 1.0f);
        EXPECT_EQ(data[3], 4.0f);
    }
}

TEST_F(ImmediateFixture, IndexedMemoryDrawLargerThanAnyBufferIsRefused) {
    SmallSets(64, 64, 1);
    std::vector<float> vertices(300, 0.0f);
    const int idx[3] = {0, 1, 2};
    device->ClearCalls();
    dm->ImmediateDraw(*context, static_cast<EPrimitiveType>(4), instance, vertices.data(), format, 1200, idx, 12, 4,
                      false);
    EXPECT_TRUE(Draws(*device).empty());
    // The same without indices splits over fills of 5 vertices (1 triangle).
    dm->ImmediateDraw(*context, static_cast<EPrimitiveType>(4), instance, vertices.data(), format, 1200, nullptr, 0,
                      4, false);
    EXPECT_EQ(TotalPrimitives(4), 33);
    EXPECT_EQ(device->mOverreads, 0);
}

// ---------------------------------------------------------------- bad input

TEST_F(ImmediateFixture, SeededBadImmediateDrawsAreRefusedOrDrawnWithinTheirBuffers) {
    std::mt19937 random(25);
    std::vector<vec3<float>> p(64);
    std::vector<int> idx(64);
    for (int round = 0; round < 300; ++round) {
        const int bytes = 24 + static_cast<int>(random() % 4) * 96;
        SmallSets(bytes, static_cast<int>(random() % 9) + (random() % 2) * 64, 1 + random() % 2);
        const int type = 1 + static_cast<int>(random() % 5);
        const int vertices = static_cast<int>(random() % 4);
        const int indexCount = static_cast<int>(random() % 8);
        for (int& i : idx) i = static_cast<int>(random() % 6) - 1;  // some out of range
        dm->mConsolidate = (random() % 2) != 0;
        const bool nullPositions = random() % 5 == 0;
        device->TestCaps().mSixteenBitOnly = random() % 3 == 0;
        const int before = device->mOverreads;
        dm->DrawIndexedPrimitive(*context, static_cast<EPrimitiveType>(type), vertices,
                                 nullPositions ? nullptr : p.data(), instance, random() % 2 != 0,
                                 indexCount ? idx.data() : nullptr, indexCount, nullptr, nullptr,
                                 static_cast<int>(random() % 8), p.data(), 0);
        dm->FlushConsolidated(*context);
        EXPECT_EQ(device->mOverreads, before) << round;
    }
    device->TestCaps().mSixteenBitOnly = false;
}

// Property: the primitives drawn equal the caller's, with and without
// consolidation, for buffer sizes that force splits.
TEST_F(ImmediateFixture, SplitDrawsKeepEveryPrimitive) {
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        const int fills = 2 + static_cast<int>(random() % 6);
        SmallSets(12 * 3 * fills, 4 * 3 * fills, 2);
        const int triangles = 1 + static_cast<int>(random() % 40);
        std::vector<vec3<float>> p(static_cast<size_t>(triangles) * 3);
        device->ClearCalls();
        dm->mConsolidate = (random() % 2) != 0;
        dm->DrawPrimitive(*context, static_cast<EPrimitiveType>(4), triangles * 3, p.data(), instance, true,
                          nullptr, nullptr, 0);
        dm->FlushConsolidated(*context);
        EXPECT_EQ(TotalPrimitives(4), triangles) << round;
        EXPECT_EQ(device->mOverreads, 0);
    }
}

}  // namespace
