// Seeded bad input across the surface primitives: zero, negative, huge and
// NaN sizes, zero directions, counts from -1 to 20, intervals outside [0, 1].
// Every call returns, indices stay below the vertex count, and the sanitizers
// see nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "SurfaceTestSupport.h"
#include "vrx/objects/surfaces/ArrowHead3D.h"
#include "vrx/objects/surfaces/BSplineSurface.h"
#include "vrx/objects/surfaces/Disk.h"
#include "vrx/objects/surfaces/IntersectionTest.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

struct Gen {
    std::mt19937 rng;
    explicit Gen(unsigned seed) : rng(seed) {}
    double Value() {
        static const double special[] = {0, -1, 1, 1e-9, -3, 2.5, 1e20, std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity()};
        std::uniform_int_distribution<int> pick(0, 8);
        return special[pick(rng)];
    }
    vec3<double> Vec() { return {Value(), Value(), Value()}; }
    int Count() { return std::uniform_int_distribution<int>(-1, 20)(rng); }
};

void Exercise(Surface<double>& s, Gen& g) {
    for (int k = 0; k < 3; ++k) {
        if (k == 2) s.IntervalU(ParamInterval<double>(-0.5, 1.5, -1, 2));
        vrxtest::Builders b;
        b.vb.AddPosition(vec3<float>{});
        ListOfInts counts = vrxtest::UV(g.Count(), g.Count());
        AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
        ctx->TessellateMode(ETessellateMode(k % 3));
        s.SamplePoints(&b.vb, &b.ib, counts, ctx);
        vrxtest::ExpectIndicesBelow(b.ib, b.vb.Count(), 1);
        (void)s.BoundingBox();
        AutoPtr<ListOfCurves<double>> curves(new ListOfCurves<double>());
        s.GetSampleCurves(*curves, g.Count());
        (void)s.EvaluatePosition(VRX::vec2<double>{g.Value(), g.Value()});
    }
}

}  // namespace

TEST(SurfaceBadInput, EveryPrimitiveSurvives) {
    Gen g(2027);
    for (int i = 0; i < 120; ++i) {
        Sphere<double> sphere(g.Vec(), g.Value());
        Exercise(sphere, g);
        TruncatedCone<double> cone(g.Value(), g.Value(), g.Value(), g.Vec(), g.Vec());
        Exercise(cone, g);
        Torus<double> torus(g.Vec(), g.Value(), g.Value(), g.Vec());
        Exercise(torus, g);
        Disk<double> disk(g.Vec(), g.Value(), g.Vec());
        Exercise(disk, g);
        BoundedPlane<double> plane(g.Vec(), g.Vec(), g.Vec(), g.Vec());
        Exercise(plane, g);
        XPlane<double> xplane(g.Value(), g.Value(), g.Value(), g.Value());
        SBox3 box(g.Vec(), g.Vec());
        xplane.SetWorldBox(box);
        Exercise(xplane, g);
        std::vector<vec3<double>> net;
        for (int k = 0; k < 16; ++k) net.push_back(g.Vec());
        BezierSurface<double> bezier(g.Count() % 4, g.Count() % 4, net.data());
        Exercise(bezier, g);
        BSplineSurface<double> bspline(g.Count() % 4, g.Count() % 4, net.data(), 4, 4,
                                       BSplineCurve<double>::EBSplineType(g.Count() % 4));
        Exercise(bspline, g);
        // The tests with degenerate operands.
        Ray<double> ray(g.Vec(), g.Vec());
        double a = 0, b = 0;
        (void)sphere.Intersect(ray, a, b);
        (void)cone.Intersect(ray, a, b);
        Box<double> obox(g.Vec(), g.Vec(), g.Vec(), g.Vec(), g.Value(), g.Value(), g.Value());
        (void)obox.Intersect(ray, a, b);
        (void)obox.Intersect(box);
        (void)obox.Intersect(sphere);
        (void)plane.Intersect(box);
        (void)plane.Intersect(g.Value(), g.Value());
        (void)plane.Intersect(sphere);
        (void)torus.Intersect(sphere);
        (void)cone.Intersect(sphere);
        ListOfPoints3D<double> cut;
        xplane.IntersectWithBox(box, cut);
        EXPECT_LE(cut.Count(), 6);
        (void)IntersectionTest<double>::Intersect(plane, sphere);
        (void)IntersectionTest<double>::Intersect(plane, Circle<double>(g.Vec(), g.Value(), g.Vec()));
    }
}
