// Keyed dynamic buffers, the simple draw manager and the immediate-draw
// handlers.

#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/draw/DynamicBuffer2.h"
#include "vrx/devices/draw/SimpleDrawManager.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/SimpleMesh.h"

using namespace devtest;

namespace {

class PassEffect : public cgtest::TestEffect {
public:
    PassEffect(AVirtualDevice* device, unsigned passes) : TestEffect(device), mPasses(passes) {}
    unsigned int GetPassCount(ADrawContext&) override { return mPasses; }
    unsigned mPasses;
};

class KeyedFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        format = MakeFormat({{0, 2}});
        effect = AutoPtr<PassEffect>(new PassEffect(device, 2));
        effect->mRequired = format;
        instance = AutoPtr<EffectInstance>(effect->NewInstance());
        context = AutoPtr<ADrawContext>(new ADrawContext(device));
    }
    void TearDown() override {
        effect->Terminate();
        context.Reset();
        instance.Reset();
        effect.Reset();
        format.Reset();
        DeviceFixture::TearDown();
    }
    // A mesh of n positions (x = i) with optional 32-bit indices.
    AutoPtr<SimpleMesh> Mesh(int type, int n, std::vector<unsigned> indices = {}) {
        std::vector<float> data(static_cast<size_t>(n) * 3);
        for (int i = 0; i < n; ++i) data[i * 3] = static_cast<float>(i);
        AutoPtr<VertexBuffer> vb(new VertexBuffer(format, n, 0, data.data(), 0, 3, kBufferStateSystem, device, false));
        AutoPtr<AIndexBuffer> ib;
        if (!indices.empty())
            ib = AutoPtr<AIndexBuffer>(new AIndexBuffer(static_cast<int>(indices.size()), 1, false, indices.data(), 0,
                                                        3, kBufferStateSystem, device, false));
        return AutoPtr<SimpleMesh>(new SimpleMesh(static_cast<EPrimitiveType>(type), vb, ib, nullptr));
    }
    std::vector<unsigned> WrittenIndices(DynamicBuffer2& b, int count) {
        auto* p = static_cast<const unsigned*>(b.Indices()->Map(1, 0, 0, kBufferStateTemporary));
        std::vector<unsigned> out(p, p + count);
        b.Indices()->UnMap(0, 0);
        return out;
    }
    int CountDraws(const std::string& prefix) const { return device->CountCalls(prefix); }

    AutoPtr<VertexFormat> format;
    AutoPtr<PassEffect> effect;
    AutoPtr<EffectInstance> instance;
    AutoPtr<ADrawContext> context;
};

TEST_F(KeyedFixture, HashCodesGroupListsWithTheirStrips) {
    const DynamicBufferHashKey list(instance, static_cast<EPrimitiveType>(4));
    const DynamicBufferHashKey strip(instance, static_cast<EPrimitiveType>(5));
    const DynamicBufferHashKey lines(instance, static_cast<EPrimitiveType>(2));
    EXPECT_EQ(list.HashCode(), strip.HashCode());
    EXPECT_NE(list.HashCode(), lines.HashCode());
    const DynamicBufferHashKey none(nullptr, static_cast<EPrimitiveType>(3));
    EXPECT_EQ(none.HashCode(), 1u + 50653u);
    DynamicBufferHashKey copy(list);
    EXPECT_FALSE(copy.isNull());
    copy.ClearKey();
    EXPECT_TRUE(copy.isNull());
    EXPECT_TRUE(DynamicBufferHashKey().isNull());
}

TEST_F(KeyedFixture, StripWithoutIndicesBecomesListIndicesAtTheBase) {
    DynamicBuffer2 b(device, 1024, 64, false, false, true);
    b.Key(DynamicBufferHashKey(instance, static_cast<EPrimitiveType>(5)));
    AutoPtr<SimpleMesh> first = Mesh(4, 3, {0, 1, 2});
    AutoPtr<SimpleMesh> strip = Mesh(5, 5);
    ASSERT_TRUE(b.CheckFormatandCapacity(first, true));
    ASSERT_TRUE(b.Copy(first, nullptr));
    ASSERT_TRUE(b.Copy(strip, nullptr));
    EXPECT_EQ(b.PrimitiveCount(), 4);
    EXPECT_EQ(b.UsedIndices(), 12);
    // The strip's odd triangles follow the index helpers' winding.
    const std::vector<unsigned> expected = {0, 1, 2, 3, 4, 5, 6, 5, 4, 5, 6, 7};
    EXPECT_EQ(WrittenIndices(b, 12), expected);
    device->ClearCalls();
    b.Draw(*context, nullptr);
    EXPECT_EQ(CountDraws("Draw 4 0 4"), 2);  // two passes
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(b.Key()->isNull());
    EXPECT_EQ(b.AvailableVertexCapacity(), 1024);
    EXPECT_EQ(device->mOverreads, 0);
    // An empty buffer draws nothing.
    device->ClearCalls();
    b.Draw(*context, nullptr);
    EXPECT_EQ(CountDraws("Draw"), 0);
}

TEST_F(KeyedFixture, CopiesRefuseWhatDoesNotFit) {
    RecordingErrors errors;
    DynamicBuffer2 b(device, 9, 4, false, false, true);
    b.Key(DynamicBufferHashKey(instance, static_cast<EPrimitiveType>(4)));
    AutoPtr<SimpleMesh> big = Mesh(4, 4, {0, 1, 2});
    EXPECT_FALSE(b.CheckFormatandCapacity(big, false));
    EXPECT_FALSE(b.Copy(big, nullptr));
    // Indices that do not fit are refused before anything is written.
    AutoPtr<SimpleMesh> many = Mesh(4, 3, {0, 1, 2, 0, 1, 2});
    EXPECT_FALSE(b.Copy(many, nullptr));
    EXPECT_EQ(b.UsedIndices(), 0);
    EXPECT_EQ(b.PrimitiveCount(), 0);
    EXPECT_FALSE(b.Copy(nullptr, nullptr));
    EXPECT_EQ(errors.Count(L"Mesh (pRenderGeom) does not implement IConsolidateableGeom"), 1);
    EXPECT_EQ(errors.Count(L"Insufficient Dynamic Vertex Buffer Memory. REQ:12 AVAIL:9"), 1);
}

TEST_F(KeyedFixture, SixteenBitBuffersRefuseIndicesPast65535) {
    DynamicBuffer2 b(device, 70000 * 3 + 30, 64, true, false, true);
    b.Key(DynamicBufferHashKey(instance, static_cast<EPrimitiveType>(4)));
    AutoPtr<SimpleMesh> filler = Mesh(4, 65535, {0, 1, 2});
    ASSERT_TRUE(b.Copy(filler, nullptr));
    AutoPtr<SimpleMesh> next = Mesh(4, 3, {0, 1, 2});
    EXPECT_FALSE(b.Copy(next, nullptr));
}

TEST_F(KeyedFixture, TranslationOnlyMatricesMovePositions) {
    DynamicBuffer2 b(device, 64, 16, false, true, true);
    b.Key(DynamicBufferHashKey(instance, static_cast<EPrimitiveType>(4)));
    AutoPtr<SimpleMesh> mesh = Mesh(4, 3, {0, 1, 2});
    AutoPtr<SharedMatrix> m(new SharedMatrix(ADevMatrix::Translation({10, 20, 30})));
    ASSERT_TRUE(b.Copy(mesh, m));
    // The system copy holds the moved positions.
    device->ClearCalls();
    b.Draw(*context, nullptr);
    const float* data = reinterpret_cast<const float*>(b.Vertices()->Data());
    if (data) {
        EXPECT_EQ(data[0], 10.0f);
        EXPECT_EQ(data[3], 11.0f);
        EXPECT_EQ(data[4], 20.0f);
    }
    EXPECT_EQ(CountDraws("Draw 4 0 1"), 2);
}

TEST_F(KeyedFixture, SimplePoolSizesAndCycling) {
    SimpleDrawManager simple;
    EXPECT_FALSE(simple.ImmediateDraw(*context, instance, Mesh(4, 3), nullptr));
    simple.InitializeDynamicBufferPool(device, 256, 64, 0, false, false, false, true);
    EXPECT_EQ(simple.Count(), 4u);
    simple.InitializeDynamicBufferPool(device, 256, 64, 100, false, false, false, true);
    EXPECT_EQ(simple.Count(), 4u);
    SimpleDrawManager capped;
    capped.InitializeDynamicBufferPool(device, 16, 16, 100, false, false, false, true);
    EXPECT_EQ(capped.Count(), 32u);
    device->ClearCalls();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(simple.ImmediateDraw(*context, instance, Mesh(4, 3, {0, 1, 2}), nullptr));
    EXPECT_EQ(simple.CurrentIndex(), 0u);
    EXPECT_EQ(device->CountCalls("FinishCommands 2"), 1);
    EXPECT_EQ(CountDraws("Draw 4 0 1"), 8);
}

TEST_F(KeyedFixture, QueuedDrawsFlushByGroupAndWarnWhenCleared) {
    RecordingErrors errors;
    SimpleDrawManager simple;
    simple.InitializeDynamicBufferPool(device, 256, 64, 2, true, false, false, true);
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    for (int i = 0; i < 3; ++i) simple.EnqueueImmediateDraw(instance, Mesh(4, 3, {0, 1, 2}), m);
    device->ClearCalls();
    simple.FlushQueue(*context);
    EXPECT_EQ(CountDraws("Draw 4 0 3"), 2);
    simple.EnqueueImmediateDraw(instance, Mesh(2, 2, {0, 1}), m);
    simple.ClearQueue();
    EXPECT_EQ(errors.Count(L"DrawManager: Objects still pending draw in queue."), 1);
    // Flush outside batch mode draws nothing.
    SimpleDrawManager single;
    single.InitializeDynamicBufferPool(device, 256, 64, 2, false, false, false, true);
    device->ClearCalls();
    single.Flush(*context);
    EXPECT_EQ(CountDraws("Draw"), 0);
}

TEST_F(KeyedFixture, HandlersReportTheirKinds) {
    SimpleImmediateDraw simple;
    LegacyImmediateDraw legacy;
    DeferredImmediateDraw deferred;
    EXPECT_EQ(simple.Type(), 0);
    EXPECT_EQ(legacy.Type(), 1);
    EXPECT_EQ(deferred.Type(), 2);
    EXPECT_FALSE(legacy.Draw(*context, nullptr, nullptr));
    device->ClearCalls();
    legacy.End(*context, nullptr);
    EXPECT_TRUE(device->Calls().empty());
}

}  // namespace
