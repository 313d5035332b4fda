// Polylines, clip polylines and lists of polylines.

#include <gtest/gtest.h>

#include <cmath>

#include "PrimitiveTestSupport.h"
#include "vrx/objects/primitives/Polyline.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

template <class T>
Polyline<T>* Make(std::initializer_list<vec3<T>> pts, bool closed) {
    ListOfPoints3D<T> list;
    for (const auto& p : pts) list.Append(p);
    return new Polyline<T>(list, closed);
}

void ExpectPoints(const vrxtest::RecordingVertexBuilder& vb, std::initializer_list<vec3<float>> expected) {
    ASSERT_EQ(vb.Count(), int(expected.size()));
    int i = 0;
    for (const auto& e : expected) {
        EXPECT_NEAR(vb.At(i).x, e.x, 1e-6) << i;
        EXPECT_NEAR(vb.At(i).y, e.y, 1e-6) << i;
        EXPECT_NEAR(vb.At(i).z, e.z, 1e-6) << i;
        ++i;
    }
}

}  // namespace

TEST(Polyline, SamplesTheSelectedPartOfTheChain) {
    AutoPtr<Polyline<float>> open(Make<float>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false));
    ListOfInts counts = vrxtest::Counts(2);
    vrxtest::Builders b;
    EXPECT_TRUE(open->SamplePoints(&b.vb, &b.ib, counts, nullptr));
    ExpectPoints(b.vb, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(b.ib.PrimitiveType(), kLineStrip);
    open->Interval().LowerUpper(0.25f, 0.75f);
    vrxtest::Builders part;
    open->SamplePoints(&part.vb, &part.ib, counts, nullptr);
    ExpectPoints(part.vb, {{0.5f, 0, 0}, {1, 0, 0}, {1, 0.5f, 0}});

    AutoPtr<Polyline<float>> closed(Make<float>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true));
    vrxtest::Builders c;
    closed->SamplePoints(&c.vb, &c.ib, counts, nullptr);
    ExpectPoints(c.vb, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    // Ends within 8 units in the last place count as already closed.
    const float almost = std::nextafter(std::nextafter(0.0f, 1.0f), 1.0f);
    AutoPtr<Polyline<float>> already(Make<float>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {almost, 0, 0}}, true));
    vrxtest::Builders d;
    already->SamplePoints(&d.vb, &d.ib, counts, nullptr);
    EXPECT_EQ(d.vb.Count(), 4);
    // ... while evaluation still appends a zero-length closing segment.
    EXPECT_EQ(already->EvaluatePosition(1.0f).x, 0.0f);
}

TEST(Polyline, OffsetsSinglePointsAndEmptyChains) {
    AutoPtr<Polyline<double>> far(Make<double>({{1e9, 0, 0}, {1e9 + 0.5, 0, 0}}, false));
    ListOfInts counts = vrxtest::Counts(2);
    vrxtest::Builders b;
    far->SamplePoints(&b.vb, &b.ib, counts, nullptr);
    ExpectPoints(b.vb, {{0, 0, 0}, {0.5f, 0, 0}});  // the offset is subtracted in double
    AutoPtr<Polyline<double>> one(Make<double>({{3, 4, 5}}, false));
    vrxtest::Builders o;
    EXPECT_TRUE(one->SamplePoints(&o.vb, &o.ib, counts, nullptr));
    EXPECT_EQ(o.vb.Count(), 2);
    EXPECT_EQ(one->EvaluatePosition(0.7).y, 4.0);
    AutoPtr<Polyline<double>> none(new Polyline<double>());
    vrxtest::Builders n;
    EXPECT_FALSE(none->SamplePoints(&n.vb, &n.ib, counts, nullptr));
    EXPECT_EQ(n.ib.PrimitiveType(), EPrimitiveType(0));
    EXPECT_EQ(none->EvaluatePosition(0.5).x, 0.0);
    EXPECT_TRUE(none->BoundingBox().IsEmpty());
    EXPECT_EQ(none->GeometryOffset().x, 0.0);
}

TEST(Polyline, EvaluationAndDerivatives) {
    AutoPtr<Polyline<float>> p(Make<float>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false));
    EXPECT_EQ(p->EvaluatePosition(0.5f).x, 1.0f);
    EXPECT_EQ(p->EvaluatePosition(0.75f).y, 0.5f);
    EXPECT_EQ(p->EvaluatePosition(1.0f).y, 1.0f);
    ListOfPoints3D<float> d;
    p->EvaluatePosition(0.75f, 1, d);
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d[0].y, 1.0f);
    d.Append(vec3<float>{7, 7, 7});
    p->EvaluatePosition(0.5f, 1, d);
    EXPECT_EQ(d.Count(), 2);  // on a vertex the list keeps what it held
    const SBox3 box = p->BoundingBox();
    EXPECT_EQ(box.mMax.y, 1.0);
}

TEST(Polyline, IntervalsOutsideTheUnitRangeNeverReadPastTheLastVertex) {
    AutoPtr<Polyline<float>> p(Make<float>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true));
    const float bad[][2] = {{-5, 7}, {NAN, 0.5f}, {0.5f, NAN}, {0.9f, 0.1f}, {1e30f, -1e30f}, {INFINITY, INFINITY}};
    for (const auto& iv : bad) {
        // The setters clamp to [Min, Max]; a stored file can carry wider
        // limits, so widen them first.
        p->Interval(ParamInterval<float>(-1e38f, 1e38f));
        p->Interval().LowerUpper(iv[0], iv[1]);
        vrxtest::Builders b;
        ListOfInts counts = vrxtest::Counts(4);
        EXPECT_TRUE(p->SamplePoints(&b.vb, &b.ib, counts, nullptr));
        for (const auto& v : b.vb.All()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        const vec3<float> e = p->EvaluatePosition(iv[0]);
        EXPECT_TRUE(std::isfinite(e.x));
    }
}

TEST(Polyline, FillingNeedsAClosedChain) {
    vrxtest::RecordingErrorHandler errors;
    AutoPtr<Polyline<float>> open(Make<float>({{0, 0, 0}, {1, 0, 0}}, false));
    open->Fillable(true);
    EXPECT_FALSE(open->Fillable());
    EXPECT_EQ(errors.Count(L"Cannot fill opened polyline."), 1);
    AutoPtr<Polyline<float>> closed(Make<float>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true));
    closed->Fillable(true);
    EXPECT_TRUE(closed->Fillable());
    EXPECT_EQ(closed->PrimitiveType(nullptr), kTriangleList);
    vrxtest::Builders b;
    ListOfInts counts = vrxtest::Counts(2);
    closed->SamplePoints(&b.vb, &b.ib, counts, nullptr);
    EXPECT_EQ(b.ib.PrimitiveType(), kLineStrip);
}

TEST(ClipPolyline, PlaneSetCachePerLocale) {
    ListOfPoints3D<double> pts;
    pts.Append(vec3<double>{0, 0, 0});
    pts.Append(vec3<double>{1, 0, 0});
    AutoPtr<ClipPolyline<double>> clip(new ClipPolyline<double>(pts, true));
    EXPECT_TRUE(clip->Bound().IsEmpty());
    EXPECT_FALSE(clip->Invert());
    EXPECT_NE(clip->GetInterface(Polyline<double>::InterfaceID()), nullptr);
    auto* localeA = reinterpret_cast<ALocale*>(0x1000);
    auto* first = new ClipPolyline<double>::ListOfFloat4Sets(localeA);
    first->Append(ClipPolyline<double>::ListOfFloat4());
    (*first)[0].Append(VRX::vec4<float>{1, 0, 0, 0});
    EXPECT_TRUE(clip->GeneratedPlaneSets(first));
    EXPECT_TRUE(clip->GeneratedPlaneSets(new ClipPolyline<double>::ListOfFloat4Sets(localeA)));
    EXPECT_EQ(clip->GeneratedPlaneSets(localeA), first);
    EXPECT_EQ(clip->GeneratedPlaneSets(static_cast<ALocale*>(nullptr)), nullptr);
    SBox3 box({0, 0, 0}, {1, 1, 1});
    clip->Bound(box);
    clip->Bound(clip->Bound());
    EXPECT_EQ(clip->Bound().mMax.x, 1.0);
    clip->ClearPlaneSets();
    EXPECT_EQ(clip->GeneratedPlaneSets(localeA), nullptr);
    clip->GeneratedPlaneSets(new ClipPolyline<double>::ListOfFloat4Sets(localeA));  // freed with the polyline
}

TEST(ListOfPolylines, HoldsAndReleasesReferences) {
    AutoPtr<Polyline<float>> a(Make<float>({{0, 0, 0}}, false)), b(Make<float>({{1, 0, 0}}, false));
    {
        ListOfPolylines<float> list;
        list.Append(a.Get());
        list.Append(b.Get());
        EXPECT_EQ(a->RefCount(), 2);
        ListOfPolylines<float> copy(list);
        EXPECT_EQ(b->RefCount(), 3);
    }
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(b->RefCount(), 1);
}
