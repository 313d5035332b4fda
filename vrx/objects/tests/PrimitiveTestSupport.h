#pragma once
// Test support for the display primitives: a recording vertex builder (the
// positions as float triples, exactly as the primitive wrote them), an index
// builder beside it, and a fixture that starts the object model and puts a
// unit circle and a unit ellipse of both precisions into the shared cache.

#include <gtest/gtest.h>

#include <vector>

#include "ObjectsCoreSupport.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/primitives/Curve.h"
#include "vrx/objects/primitives/EllipseArc.h"
#include "vrx/objects/primitives/PrimitiveCache.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace vrxtest {

struct RecordedPoints {
    VRX::Objects::ListOfPoints3D<float> mRecorded;
};

// Records every position added; the other channels are dropped.
class RecordingVertexBuilder : private RecordedPoints, public VRX::Objects::PositionBufferBuilder<float> {
public:
    RecordingVertexBuilder() : VRX::Objects::PositionBufferBuilder<float>(mRecorded) {}
    int Count() const { return mRecorded.Count(); }
    VRX::vec3<float> At(int i) const { return mRecorded[i]; }
    std::vector<VRX::vec3<float>> All() const {
        std::vector<VRX::vec3<float>> out;
        for (int i = 0; i < mRecorded.Count(); ++i) out.push_back(mRecorded[i]);
        return out;
    }
};

// A vertex builder and an index builder for one sampling call.
struct Builders {
    RecordingVertexBuilder vb;
    VRX::Objects::SimpleIndexBufferBuilder ib{16};
    Builders() { ib.SetPrimitiveType(VRX::Objects::EPrimitiveType(0)); }
};

// The smallest concrete primitive: named, not sampled, with a fixed offset.
class TestPrimitive : public VRX::Objects::APrimitive {
public:
    explicit TestPrimitive(VRX::Objects::UString* name = nullptr) : APrimitive(name) {}
    int SupportedChannels() const override { return 1; }
    int GetPrecision() const override { return 0; }
    VRX::Objects::SBox3 BoundingBox() const override { return VRX::Objects::SBox3(); }
    bool SamplePoints(VRX::Objects::IVertexBufferBuilder*, VRX::Objects::IIndexBufferBuilder*,
                      VRX::Objects::ListOfInts&, VRX::Objects::APrimitiveContext*) const override {
        return false;
    }
    VRX::Objects::EPrimitiveType PrimitiveType(VRX::Objects::APrimitiveContext*) const override {
        return VRX::Objects::kPointList;
    }
    bool ActiveSamplingCount(VRX::Objects::ListOfInts&, VRX::Objects::APrimitiveContext*) override { return true; }
    VRX::vec3<double> GeometryOffset() const override { return {7, 8, 9}; }
};

// Component-wise closeness of two points of any precision.
template <class A, class B>
void ExpectNear(const VRX::vec3<A>& a, const VRX::vec3<B>& b, double tol = 1e-5) {
    EXPECT_NEAR(double(a.x), double(b.x), tol);
    EXPECT_NEAR(double(a.y), double(b.y), tol);
    EXPECT_NEAR(double(a.z), double(b.z), tol);
}
template <class A>
void ExpectNear(const VRX::vec3<A>& a, double x, double y, double z, double tol = 1e-5) {
    ExpectNear(a, VRX::vec3<double>{x, y, z}, tol);
}

inline VRX::Objects::ListOfInts Counts(int n) {
    VRX::Objects::ListOfInts c;
    c.Append(n);
    return c;
}

// Started object model with unit circles and ellipses in the cache (centre at
// the origin, radius 1, normal z; ellipse axes x and y).
class SharedUnitPrimitives : public StartedObjModel {
protected:
    void SetUp() override {
        StartedObjModel::SetUp();
        using namespace VRX::Objects;
        auto* cache = PrimitiveCache::mInstance;
        cache->Add(Circle<float>::InterfaceID(),
                   AutoPtr<APrimitive>(new Circle<float>(VRX::vec3<float>{}, 1.0f, VRX::vec3<float>{0, 0, 1})));
        cache->Add(Circle<double>::InterfaceID(),
                   AutoPtr<APrimitive>(new Circle<double>(VRX::vec3<double>{}, 1.0, VRX::vec3<double>{0, 0, 1})));
        cache->Add(Ellipse<float>::InterfaceID(),
                   AutoPtr<APrimitive>(new Ellipse<float>(VRX::vec3<float>{}, {1, 0, 0}, {0, 1, 0}, 1.0f, 1.0f)));
        cache->Add(Ellipse<double>::InterfaceID(),
                   AutoPtr<APrimitive>(new Ellipse<double>(VRX::vec3<double>{}, {1, 0, 0}, {0, 1, 0}, 1.0, 1.0)));
    }
};

}  // namespace vrxtest
