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
