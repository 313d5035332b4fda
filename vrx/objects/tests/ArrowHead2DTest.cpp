// 2D arrowheads, their raw shapes and the shape table.

#include "vrx/objects/primitives/ArrowHead2D.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "PrimitiveTestSupport.h"

using namespace VRX;
using namespace VRX::Objects;
using vrxtest::Builders;

namespace {

template <class T>
class ArrowHead2DTest : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ArrowHead2DTest, Precisions);

void ExpectNear(const vec3<float>& a, const vec3<float>& b, double tol = 1e-5) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A position builder whose format reports a normal channel and counts normals.
class NormalRecorder : public vrxtest::RecordingVertexBuilder {
public:
    class Format : public IVertexFormat {
    public:
        int FormatBits(bool) override { return 1 | 2; }
    } mFormat;
    IVertexFormat* GetVertexFormat() const override { return const_cast<Format*>(&mFormat); }
    void Normal(const vec3<float>& n) override {
        mNormals.push_back(n);
    }
    std::vector<vec3<float>> mNormals;
};

struct Acquired {
    std::vector<Builders*> builders;
    _ArrayList<IVertexBufferBuilder*> vbs;
    _ArrayList<IIndexBufferBuilder*> ibs;
    explicit Acquired(int n) {
        for (int i = 0; i < n; ++i) {
            builders.push_back(new Builders());
            vbs.Append(&builders.back()->vb);
            ibs.Append(&builders.back()->ib);
        }
    }
    ~Acquired() {
        for (auto* b : builders) delete b;
    }
};

TYPED_TEST(ArrowHead2DTest, ClosedFilledAndOpenPlacement) {
    using T = TypeParam;
    AutoPtr<ArrowHead2D<T>> a(new ArrowHead2D<T>({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, kArrowClosedFilled));
    EXPECT_EQ(a->ClassName(), Intern(sizeof(T) == 4 ? L"ArrowHead2D<float>" : L"ArrowHead2D<double>"));
    ASSERT_EQ(a->BufferCount(), 1);
    Acquired acq(1);
    a->Acquire(acq.vbs, acq.ibs);
    Builders& b = *acq.builders[0];
    ASSERT_EQ(b.vb.Count(), 3);
    ExpectNear(b.vb.At(0), {0, 0, 0});
    ExpectNear(b.vb.At(1), {2, 0.535898f, 0});
    ExpectNear(b.vb.At(2), {2, -0.535898f, 0});
    EXPECT_EQ(b.ib.PrimitiveType(), kTriangleStrip);
    EXPECT_EQ(b.ib.Count(), 0);
    const vec3<T> cp = a->ConnectionPoint();
    EXPECT_NEAR(cp.x, 2, 1e-6);
    const SBox3 box = a->BoundingBox();
    EXPECT_EQ(box.mMin.x, 0.0);
    EXPECT_EQ(box.mMax.x, 2.0);
    EXPECT_EQ(box.mMax.y, 0.0);

    AutoPtr<ArrowHead2D<T>> o(new ArrowHead2D<T>({0, 0, 0}, {2, 0, 0}, {0, 0, -1}, kArrowOpen));
    Acquired ao(1);
    o->Acquire(ao.vbs, ao.ibs);
    ASSERT_EQ(ao.builders[0]->vb.Count(), 3);
    ExpectNear(ao.builders[0]->vb.At(0), {1, -0.414214f, 0});  // mirrored by the normal
    EXPECT_NEAR(o->ConnectionPoint().x, 0, 1e-6);
    // A new start point changes direction and length.
    o->StartPoint({2, 4, 0});
    const vec3<T> moved = o->ConnectionPoint();
    EXPECT_NEAR(moved.y, 4, 1e-6);
    // Start equal to end: every vertex is the start point.
    AutoPtr<ArrowHead2D<T>> z(new ArrowHead2D<T>({1, 1, 1}, {1, 1, 1}, {0, 0, 1}, kArrowBoxBlank));
    Acquired az(1);
    z->Acquire(az.vbs, az.ibs);
    for (auto p : az.builders[0]->vb.All()) ExpectNear(p, {1, 1, 1});
}

TYPED_TEST(ArrowHead2DTest, EveryBuiltInTypeAndNormals) {
    using T = TypeParam;
    struct Case {
        EArrowType type;
        int vertices, indices;
        EPrimitiveType prim;
        bool connectsAtEnd;
    };
    const Case cases[] = {
        {kArrowNone, 2, 0, kLineStrip, true},          {kArrowClosedFilled, 3, 0, kTriangleStrip, true},
        {kArrowClosedBlank, 4, 0, kLineStrip, true},   {kArrowDot, 25, 69, kTriangleList, true},
        {kArrowDotBlank, 25, 0, kLineStrip, true},     {kArrowOpen, 3, 0, kLineStrip, false},
        {kArrowOpen90, 3, 0, kLineStrip, false},       {kArrowOpen30, 3, 0, kLineStrip, false},
        {kArrowOblique, 2, 0, kLineStrip, false},      {kArrowDiamondFilled, 4, 6, kTriangleList, true},
        {kArrowDiamondBlank, 4, 5, kLineStrip, true},  {kArrowBoxFilled, 4, 0, kTriangleStrip, true},
        {kArrowBoxBlank, 5, 0, kLineStrip, true},
    };
    for (const Case& c : cases) {
        AutoPtr<ArrowHead2D<T>> a(new ArrowHead2D<T>({1, 2, 3}, {1, 5, 3}, {0, 0, 2}, c.type));
        EXPECT_EQ(a->ArrowType(), c.type);
        ASSERT_EQ(a->BufferCount(), 1) << c.type;
        NormalRecorder vb;
        SimpleIndexBufferBuilder ib(16);
        _ArrayList<IVertexBufferBuilder*> vbs;
        _ArrayList<IIndexBufferBuilder*> ibs;
        vbs.Append(&vb);
        ibs.Append(&ib);
        a->Acquire(vbs, ibs);
        EXPECT_EQ(vb.Count(), c.vertices) << c.type;
        EXPECT_EQ(ib.Count(), c.indices) << c.type;
        EXPECT_EQ(ib.PrimitiveType(), c.prim) << c.type;
        ASSERT_EQ(int(vb.mNormals.size()), c.vertices);
        ExpectNear(vb.mNormals[0], {0, 0, 2});
        const vec3<T> cp = a->ConnectionPoint();
        EXPECT_NEAR(cp.y, c.connectsAtEnd ? 5 : 2, 1e-5) << c.type;
    }
}

TYPED_TEST(ArrowHead2DTest, ShapelessArrowheadsAndShortLists) {
    using T = TypeParam;
    for (int index : {-5, -1, 13, 99}) {
        AutoPtr<ArrowHead2D<T>> a(new ArrowHead2D<T>({1, 2, 3}, {4, 2, 3}, {0, 0, 1}, index));
        EXPECT_EQ(a->BufferCount(), 0);
        EXPECT_EQ(a->ConnectionPoint().x, T(1));
        Acquired acq(1);
        a->Acquire(acq.vbs, acq.ibs);
        EXPECT_EQ(acq.builders[0]->vb.Count(), 0);
    }
    AutoPtr<ArrowHead2D<T>> u(new ArrowHead2D<T>({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, kArrowUndefined));
    EXPECT_EQ(u->BufferCount(), 0);
    EXPECT_EQ(u->ArrowType(), kArrowUndefined);
    AutoPtr<ArrowHead2D<T>> dot(new ArrowHead2D<T>({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, kArrowDot));
    _ArrayList<IVertexBufferBuilder*> none;
    _ArrayList<IIndexBufferBuilder*> noneI;
    dot->Acquire(none, noneI);  // short lists: nothing touched, no crash
}

TEST(ArrowHead2DTableTest, CustomShapesAndReplacement) {
    ArrowHead2DRawTable<double> table;
    EXPECT_EQ(table.Acquire(13), nullptr);
    EXPECT_EQ(table.SlotCount(), 14);
    auto* c1 = new ArrowHead2DRaw<double>(kArrowCustom);
    auto* c2 = new ArrowHead2DRaw<double>(kArrowCustom);
    EXPECT_EQ(table.Add(c1), 14);
    EXPECT_EQ(table.Add(c2), 15);
    EXPECT_EQ(table.Add(c1), 14);
    EXPECT_EQ(table.IndexOf(c2), 15);
    EXPECT_EQ(table.Acquire(14), c1);
    EXPECT_EQ(c1->ListOfBuffers()->Count(), 0);
    EXPECT_EQ(table.Add(nullptr), -1);
    auto* bad = new ArrowHead2DRaw<double>(static_cast<EArrowType>(20));
    EXPECT_EQ(table.Add(bad), -1);
    delete bad;
    ArrowHead2DRaw<double>* first = table.Acquire(kArrowOpen);
    first->ListOfBuffers();
    auto* second = new ArrowHead2DRaw<double>(kArrowOpen);
    EXPECT_EQ(table.Add(second), 5);
    EXPECT_EQ(table.Acquire(kArrowOpen), second);
    // The replaced shape stays alive (an arrowhead may still point at it).
    EXPECT_EQ(first->ListOfBuffers()->Count(), 1);
}

TEST(ArrowHead2DTableTest, ArrowheadsRealizedOnSeveralThreads) {
    std::vector<std::thread> threads;
    std::vector<int> counts(8, -1);
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([k, &counts] {
            AutoPtr<ArrowHead2D<float>> a(
                new ArrowHead2D<float>({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, EArrowType(1 + k % 12)));
            counts[k] = a->BufferCount();
            a->ConnectionPoint();
        });
    for (auto& t : threads) t.join();
    for (int c : counts) EXPECT_EQ(c, 1);
}

}  // namespace
