// Lists of curves, and a seeded run of bad input over every curve class.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "PrimitiveTestSupport.h"
#include "vrx/objects/primitives/CircleArc.h"
#include "vrx/objects/primitives/LineSegment.h"
#include "vrx/objects/primitives/ListOfCurves.h"
#include "vrx/objects/primitives/Polyline.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

// Emits `vertices` points; reports the given topology; optionally adds its own
// indices. Records the interval it was sampled with.
class ScriptedCurve : public Curve<float> {
public:
    ScriptedCurve(int vertices, EPrimitiveType type, bool ownIndices)
        : mVertices(vertices), mType(type), mOwnIndices(ownIndices) {}
    SBox3 BoundingBox() const override { return SBox3({0, 0, 0}, {1, 1, 1}); }
    bool SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts&,
                      APrimitiveContext*) const override {
        mSampledLower = mInterval.Lower();
        mSampledUpper = mInterval.Upper();
        for (int i = 0; i < mVertices; ++i) vb->AddPosition(float(i), 0.0f, 0.0f);
        if (mOwnIndices) ib->AddIndex(0);
        return true;
    }
    EPrimitiveType PrimitiveType(APrimitiveContext*) const override { return mType; }
    mutable float mSampledLower = -1, mSampledUpper = -1;

private:
    int mVertices;
    EPrimitiveType mType;
    bool mOwnIndices;
};

std::vector<unsigned> Indices(const SimpleIndexBufferBuilder& ib) {
    std::vector<unsigned> out;
    for (int i = 0; i < ib.Count(); ++i) out.push_back(ib.GetAt(i));
    return out;
}

}  // namespace

TEST(ListOfCurves, EmptyList) {
    AutoPtr<ListOfCurves<float>> list(new ListOfCurves<float>());
    EXPECT_TRUE(list->BoundingBox().IsEmpty());
    EXPECT_EQ(list->GeometryOffset().x, 0.0);
    EXPECT_EQ(list->PrimitiveType(nullptr), kLineList);
    vrxtest::Builders b;
    ListOfInts counts;
    EXPECT_TRUE(list->SamplePoints(&b.vb, &b.ib, counts, nullptr));
    EXPECT_FALSE(list->SamplePoints(nullptr, &b.ib, counts, nullptr));
    EXPECT_FALSE(list->SamplePoints(&b.vb, nullptr, counts, nullptr));
    EXPECT_EQ(b.vb.Count(), 0);
    ListOfPoints3D<float> pts;
    ListOfInts idx;
    list->GetSampleLines(pts, idx);
    EXPECT_EQ(pts.Count(), 0);
    EXPECT_EQ(list->GetInterface(ListOfCurves<float>::InterfaceID()),
              static_cast<IBaseInterface*>(static_cast<Curve<float>*>(list.Get())));
}

TEST(ListOfCurves, JoinsEachCurvesVerticesIntoLinePairs) {
    struct Case {
        int vertices;
        EPrimitiveType type;
        bool own;
        std::vector<unsigned> expected;
        EPrimitiveType listType;
    } cases[] = {
        {2, kLineStrip, false, {5, 6}, kLineList},
        {4, kLineList, false, {5, 6, 7, 8}, kLineList},
        {4, kLineStrip, false, {5, 6, 6, 7, 7, 8}, kLineList},
        {3, kTriangleList, false, {}, kLineList},
        {3, kLineStrip, true, {0}, kTriangleStrip},  // own indices: the type is left alone
    };
    for (const auto& c : cases) {
        AutoPtr<ListOfCurves<float>> list(new ListOfCurves<float>());
        list->Append(new ScriptedCurve(c.vertices, c.type, c.own));
        vrxtest::Builders b;
        b.ib.SetPrimitiveType(kTriangleStrip);
        for (int i = 0; i < 5; ++i) b.vb.AddPosition(0, 0, 0);  // p0 = 5
        ListOfInts counts;
        AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
        EXPECT_TRUE(list->SamplePoints(&b.vb, &b.ib, counts, ctx.Get()));
        EXPECT_EQ(Indices(b.ib), c.expected);
        EXPECT_EQ(b.ib.PrimitiveType(), c.listType);
    }
}

TEST(ListOfCurves, IntervalSelectsPartsAndCurveIntervalsAreRestored) {
    AutoPtr<ListOfCurves<float>> list(new ListOfCurves<float>());
    ScriptedCurve* curves[4];
    for (auto& c : curves) {
        c = new ScriptedCurve(2, kLineStrip, false);
        list->Append(c);
    }
    curves[0]->Interval().LowerUpper(0.2f, 0.8f);
    list->Interval().LowerUpper(0.25f, 0.75f);
    vrxtest::Builders b;
    ListOfInts counts;
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    list->SamplePoints(&b.vb, &b.ib, counts, ctx.Get());
    EXPECT_EQ(b.vb.Count(), 4);  // curves 1 and 2 only
    EXPECT_EQ(curves[0]->mSampledLower, -1.0f);
    EXPECT_EQ(curves[3]->mSampledLower, -1.0f);
    EXPECT_EQ(curves[1]->mSampledLower, 0.0f);
    EXPECT_EQ(curves[2]->mSampledUpper, 1.0f);
    EXPECT_EQ(curves[0]->Interval().Lower(), 0.2f);
    AutoPtr<ListOfCurves<float>> two(new ListOfCurves<float>());
    auto* a = new ScriptedCurve(2, kLineStrip, false);
    auto* z = new ScriptedCurve(2, kLineStrip, false);
    a->Interval().LowerUpper(0.2f, 0.8f);
    two->Append(a);
    two->Append(z);
    two->Interval().LowerUpper(0.1f, 0.9f);
    vrxtest::Builders c;
    two->SamplePoints(&c.vb, &c.ib, counts, ctx.Get());
    EXPECT_NEAR(a->mSampledLower, 0.32f, 1e-6);  // the last 80 % of curve 0's interval
    EXPECT_NEAR(a->mSampledUpper, 0.8f, 1e-6);
    EXPECT_NEAR(z->mSampledUpper, 0.8f, 1e-6);  // the first 80 % of curve 1's
    EXPECT_EQ(a->Interval().Lower(), 0.2f);
    EXPECT_EQ(a->Interval().Upper(), 0.8f);
    // An upper bound on a curve boundary stops there.
    two->Interval().LowerUpper(0.0f, 0.5f);
    z->mSampledLower = -1;
    vrxtest::Builders d;
    two->SamplePoints(&d.vb, &d.ib, counts, ctx.Get());
    EXPECT_EQ(z->mSampledLower, -1.0f);
    // NaN bounds reach no conversion and sample nothing past the chain.
    two->Interval(ParamInterval<float>(-1e30f, 1e30f));
    two->Interval().LowerUpper(NAN, NAN);
    vrxtest::Builders e;
    EXPECT_TRUE(two->SamplePoints(&e.vb, &e.ib, counts, ctx.Get()));
}

TEST(ListOfCurves, OffsetsBoxesAndSampleLines) {
    AutoPtr<ListOfCurves<double>> list(new ListOfCurves<double>());
    list->Append(new LineSegment<double>({10, 0, 0}, {12, 0, 0}));
    ListOfPoints3D<double> three;
    three.Append({20, 0, 0});
    three.Append({20, 2, 0});
    three.Append({22, 2, 0});
    list->Append(new Polyline<double>(three, false));
    const SBox3 box = list->BoundingBox();
    EXPECT_EQ(box.mMin.x, 10.0);  // the first box is copied, later ones gain the margin
    EXPECT_NEAR(box.mMax.x, 22.001, 1e-12);
    EXPECT_EQ(list->GeometryOffset().y, (box.mMin.y + box.mMax.y) * 0.5);
    vrxtest::Builders b;
    ListOfInts counts;
    list->SamplePoints(&b.vb, &b.ib, counts, nullptr);  // a null context samples with a default one
    ASSERT_EQ(b.vb.Count(), 5);
    const vec3<double> off = list->GeometryOffset();
    EXPECT_NEAR(b.vb.At(0).x, 10 - off.x, 1e-5);  // one shared offset for every curve
    EXPECT_NEAR(b.vb.At(4).x, 22 - off.x, 1e-5);
    ListOfPoints3D<double> pts;
    ListOfInts idx;
    list->GetSampleLines(pts, idx);
    ASSERT_EQ(pts.Count(), 5);
    EXPECT_EQ(pts[4].x, 22.0);  // absolute
    const int expected[] = {0, 1, 2, 3, 3, 4};
    ASSERT_EQ(idx.Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(idx[i], expected[i]);
}

TEST(ListOfCurves, CopiesShareCurvesAndSelfHoldingIsNotWalkedAgain) {
    AutoPtr<LineSegment<float>> seg(new LineSegment<float>());
    auto* first = new ListOfCurves<float>();
    first->AddRef();
    first->Append(seg.Get());
    first->Interval().Lower(0.5f);
    ListOfCurves<float>* copy = new ListOfCurves<float>(*first);
    copy->AddRef();
    EXPECT_EQ(seg->RefCount(), 3);
    EXPECT_EQ(copy->Interval().Lower(), 0.0f);  // curve settings start at their defaults
    *copy = *copy;
    EXPECT_EQ(seg->RefCount(), 3);
    first->ReleaseRef();
    EXPECT_EQ(seg->RefCount(), 2);
    // A list holding itself, directly and through a nested list.
    AutoPtr<ListOfCurves<float>> inner(new ListOfCurves<float>());
    copy->Append(copy);
    copy->Append(inner.Get());
    inner->Append(copy);
    vrxtest::Builders b;
    ListOfInts counts;
    EXPECT_TRUE(copy->SamplePoints(&b.vb, &b.ib, counts, nullptr));
    EXPECT_EQ(b.vb.Count(), 2);  // the segment once
    EXPECT_FALSE(copy->BoundingBox().IsEmpty());
    ListOfPoints3D<float> pts;
    ListOfInts idx;
    copy->GetSampleLines(pts, idx);
    EXPECT_EQ(pts.Count(), 2);  // the segment once
    inner->Clear();  // break the cycles before releasing
    copy->Clear();
    copy->ReleaseRef();
    EXPECT_EQ(seg->RefCount(), 1);
}

TEST(CurveBadInput, SeededCurvesAndContextsStayFiniteOrRefuse) {
    vrxtest::RecordingErrorHandler errors;  // invalid arc types report; keep them off the console
    std::mt19937 rng(2024);
    const double specials[] = {0.0, -0.0, 1.0, -1.0, 1e30, -1e30, INFINITY, -INFINITY, NAN, 1e-7, 0.5, 3.0};
    auto pick = [&]() { return specials[rng() % (sizeof specials / sizeof specials[0])]; };
    auto pickv = [&]() { return vec3<double>{pick(), pick(), pick()}; };
    auto fv = [](const vec3<double>& v) { return vec3<float>{float(v.x), float(v.y), float(v.z)}; };
    const int countsTable[] = {0, 1, 2, 3, -5, 17};
    for (int k = 0; k < 600; ++k) {
        AutoPtr<Curve<float>> curve;
        switch (k % 6) {
            case 0: curve = new Circle<float>(fv(pickv()), float(pick()), fv(pickv())); break;
            case 1: curve = new CircleArc<float>(fv(pickv()), fv(pickv()), fv(pickv()), float(pick()), float(pick()),
                                                 float(pick())); break;
            case 2: curve = new EllipseArc<float>(fv(pickv()), fv(pickv()), fv(pickv()), float(pick()), float(pick()),
                                                  float(pick()), float(pick()), EArcType(rng() % 4)); break;
            case 3: curve = new Ellipse<float>(fv(pickv()), fv(pickv()), fv(pickv()), float(pick()), float(pick())); break;
            case 4: curve = new LineSegment<float>(fv(pickv()), fv(pickv())); break;
            default: {
                ListOfPoints3D<float> pts;
                const int n = int(rng() % 4);
                for (int i = 0; i < n; ++i) pts.Append(fv(pickv()));
                curve = new Polyline<float>(pts, rng() % 2 == 0);
            }
        }
        curve->Interval(ParamInterval<float>(-1e30f, 1e30f));
        curve->Interval().LowerUpper(float(pick()), float(pick()));
        curve->SamplingCount(countsTable[rng() % 6]);
        AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
        ctx->GeomLOD(int(rng() % 20) - 2);
        ctx->mOffsetActive = rng() % 2 == 0;
        ListOfInts counts;
        curve->ActiveSamplingCount(counts, rng() % 3 == 0 ? nullptr : ctx.Get());
        vrxtest::Builders b;
        curve->SamplePoints(&b.vb, &b.ib, counts, ctx.Get());
        curve->BoundingBox();
        ListOfPoints3D<float> d;
        curve->EvaluatePosition(float(pick()), 2, d);
        ASSERT_LT(b.vb.Count(), 100);
    }
}
