// The surface base: defaults, level of detail, explicit sampling, grid
// indices, sharing and patch normals.

#include <gtest/gtest.h>

#include "SurfaceTestSupport.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/primitives/SharedMatrix.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

// A surface that records the counts and offset it is sampled with.
template <class T>
class GridSurface : public Surface<T> {
public:
    explicit GridSurface(UString* name = nullptr) {
        if (name) this->Name(name);
    }
    SBox3 BoundingBox() const override { return SBox3(); }
    bool SamplePoints(IVertexBufferBuilder*, IIndexBufferBuilder*, ListOfInts& counts,
                      APrimitiveContext* context) const override {
        seen = {counts[0], counts[1]};
        offset = this->ActiveGeometryOffset(context);
        leftHanded = context->IsLeftHanded();
        return true;
    }
    void GetSampleCurves(ListOfCurves<T>&, int) const override {}
    mutable std::pair<int, int> seen{-1, -1};
    mutable vec3<double> offset{};
    mutable bool leftHanded = false;
};

class Patch : public SurfacePatch<float> {
public:
    SBox3 BoundingBox() const override { return SBox3(); }
    bool SamplePoints(IVertexBufferBuilder*, IIndexBufferBuilder*, ListOfInts&, APrimitiveContext*) const override {
        return false;
    }
    void GetSampleCurves(ListOfCurves<float>&, int) const override {}
    vec3<float> Position(float, float) const override { return {}; }
    vec3<float> DU(float, float) const override { return {1, 0, 0}; }
    vec3<float> DV(float, float) const override { return {0, 2, 0}; }
    vec3<float> DUU(float, float) const override { return {}; }
    vec3<float> DUV(float, float) const override { return {}; }
    vec3<float> DVV(float, float) const override { return {}; }
};

}  // namespace

TEST(Surface, DefaultsAndIdentity) {
    AutoPtr<GridSurface<double>> s(new GridSurface<double>());
    EXPECT_EQ(s->SamplingCountU(), 32);
    EXPECT_EQ(s->SamplingCountV(), 32);
    EXPECT_TRUE(s->IntervalU() == ParamInterval<double>(0, 1, 0, 1));
    EXPECT_TRUE(s->IntervalV() == ParamInterval<double>(0, 1, 0, 1));
    EXPECT_EQ(s->SupportedChannels(), 3);
    EXPECT_EQ(s->GetPrecision(), 1);
    EXPECT_EQ(s->GetInterface(Surface<double>::InterfaceID()), s.Get());
    EXPECT_EQ(s->GetInterface(Surface<float>::InterfaceID()), nullptr);
    AutoPtr<SharedMatrix> m(new SharedMatrix());
    m->mMatrix[0] = 5;
    EXPECT_TRUE(s->RealizeModelMatrix(m, nullptr, nullptr));
    EXPECT_EQ(m->mMatrix[0], 1.0f);
}

TEST(Surface, ActiveSamplingCountFollowsLevelOfDetail) {
    struct Case {
        int lod, u, v, eu, ev;
    } cases[] = {{15, 32, 32, 64, 64}, {12, 32, 32, 64, 64}, {11, 32, 32, 32, 32}, {8, 32, 32, 32, 32},
                 {7, 32, 32, 16, 16},  {4, 32, 32, 16, 16},  {3, 32, 32, 8, 8},     {0, 32, 32, 8, 8},
                 {5, 33, 7, 16, 3}};
    for (const auto& c : cases) {
        AutoPtr<GridSurface<float>> s(new GridSurface<float>());
        s->SamplingCountU(c.u);
        s->SamplingCountV(c.v);
        AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
        ctx->GeomLOD(c.lod);
        ListOfInts counts;
        counts.Append(99);
        EXPECT_TRUE(s->ActiveSamplingCount(counts, ctx));
        ASSERT_EQ(counts.Count(), 2);
        EXPECT_EQ(counts[0], c.eu) << c.lod;
        EXPECT_EQ(counts[1], c.ev) << c.lod;
        s->IsFixedSamplingCount(true);
        s->ActiveSamplingCount(counts, ctx);
        EXPECT_EQ(counts[0], c.u);
        EXPECT_EQ(counts[1], c.v);
    }
}

TEST(Surface, GetSamplePointsScalesCountsAndCarriesOffsetAndHandedness) {
    AutoPtr<GridSurface<float>> s(new GridSurface<float>());
    s->SamplingCountV(33);
    vrxtest::Builders b;
    EXPECT_TRUE(s->GetSamplePoints(&b.vb, &b.ib, 0.5f, vec3<double>{1, 2, 3}, false));
    EXPECT_EQ(s->seen, std::make_pair(16, 16));
    vrxtest::ExpectNear(s->offset, 1, 2, 3);
    EXPECT_FALSE(s->leftHanded);
    s->GetSamplePoints(&b.vb, &b.ib, 0.01f, vec3<double>{}, true);
    EXPECT_EQ(s->seen, std::make_pair(0, 0));
    EXPECT_TRUE(s->leftHanded);
    s->GetSamplePoints(&b.vb, &b.ib, vec3<double>{}, true);
    EXPECT_EQ(s->seen, std::make_pair(32, 33));
    // A scale that overflows a count samples nothing rather than wrapping.
    s->GetSamplePoints(&b.vb, &b.ib, 1e30f, vec3<double>{}, true);
    EXPECT_EQ(s->seen, std::make_pair(0, 0));
}

TEST(Surface, ComputeIndexBufferTriangleWinding) {
    AutoPtr<GridSurface<float>> s(new GridSurface<float>());
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->IsLeftHanded(true);
    vrxtest::Builders b;
    s->ComputeIndexBuffer(3, 2, 10, &b.vb, &b.ib, ctx);
    EXPECT_EQ(b.ib.PrimitiveType(), kTriangleList);
    EXPECT_EQ(vrxtest::Indices(b.ib), (std::vector<unsigned>{10, 14, 13, 10, 11, 14, 11, 15, 14, 11, 12, 15}));
    ctx->IsLeftHanded(false);
    vrxtest::Builders c;
    s->ComputeIndexBuffer(3, 2, 10, &c.vb, &c.ib, ctx);
    EXPECT_EQ(vrxtest::Indices(c.ib), (std::vector<unsigned>{10, 13, 14, 10, 14, 11, 11, 14, 15, 11, 15, 12}));
}

TEST(Surface, ComputeIndexBufferEdgeLines) {
    AutoPtr<GridSurface<float>> s(new GridSurface<float>());
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    ctx->TessellateMode(kTessellateLines);
    vrxtest::Builders b;
    s->ComputeIndexBuffer(3, 2, 0, &b.vb, &b.ib, ctx);
    EXPECT_EQ(b.ib.PrimitiveType(), kLineList);
    EXPECT_EQ(vrxtest::Indices(b.ib), (std::vector<unsigned>{0, 3, 0, 4, 0, 1, 3, 4, 1, 4, 1, 5, 1, 2, 5, 2, 4, 5}));
    // Mode 2: no diagonals, drawn as a line list although PrimitiveType
    // answers the triangle list.
    ctx->TessellateMode(ETessellateMode(2));
    vrxtest::Builders c;
    s->ComputeIndexBuffer(3, 2, 0, &c.vb, &c.ib, ctx);
    EXPECT_EQ(c.ib.PrimitiveType(), kLineList);
    EXPECT_EQ(s->PrimitiveType(ctx), kTriangleList);
    EXPECT_EQ(vrxtest::Indices(c.ib), (std::vector<unsigned>{0, 3, 0, 1, 3, 4, 1, 4, 1, 2, 5, 2, 4, 5}));
}

TEST(Surface, ComputeIndexBufferDegenerateGridsOnlySetTheType) {
    AutoPtr<GridSurface<float>> s(new GridSurface<float>());
    AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
    for (auto lr : {std::make_pair(5, 1), std::make_pair(1, 5), std::make_pair(-3, 4), std::make_pair(0, 0)}) {
        vrxtest::Builders b;
        s->ComputeIndexBuffer(lr.first, lr.second, 0, &b.vb, &b.ib, ctx);
        EXPECT_EQ(b.ib.Count(), 0);
        EXPECT_EQ(b.ib.PrimitiveType(), kTriangleList);
    }
}

class SurfaceSharing : public vrxtest::StartedObjModel {};

TEST_F(SurfaceSharing, RequiresEqualIntervals) {
    UString* name = Intern(L"GridSurfaceForSharing");
    PrimitiveCache::mInstance->Add(name, AutoPtr<APrimitive>(new GridSurface<float>(name)));
    AutoPtr<GridSurface<float>> s(new GridSurface<float>(name));
    EXPECT_TRUE(s->IsSharable());
    ParamInterval<float> v(0, 1, 0, 1);
    v.Max(2);
    s->IntervalV(v);
    EXPECT_FALSE(s->IsSharable());
    s->IntervalV(ParamInterval<float>(0, 1, 0, 1));
    s->SetSharable(false);
    EXPECT_FALSE(s->IsSharable());
    // A double surface of the same name does not answer the float identifier.
    AutoPtr<GridSurface<double>> d(new GridSurface<double>(name));
    EXPECT_FALSE(d->IsSharable());
}

TEST(SurfacePatch, NormalIsTheCrossOfTheDerivatives) {
    AutoPtr<Patch> p(new Patch());
    vrxtest::ExpectNear(p->Normal(0.3f, 0.4f), 0, 0, 2);
    EXPECT_TRUE(p->IsPatch());
    EXPECT_EQ(p->GetInterface(Surface<float>::InterfaceID()), static_cast<IBaseInterface*>(p.Get()));
    float k1 = 1, k2 = 1;
    vec3<float> d1{1, 1, 1}, d2{1, 1, 1};
    p->PrincipalCurvature(0, 0, k1, k2, d1, d2);
    EXPECT_EQ(k1, 0);
    EXPECT_EQ(k2, 0);
    vrxtest::ExpectNear(d1, 0, 0, 0);
}
