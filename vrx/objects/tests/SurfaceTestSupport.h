#pragma once
// Test support for the surface primitives: a vertex builder that records
// positions, normals and texture coordinates, the index list of an index
// builder, and a concrete surface writing a plain grid.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "PrimitiveTestSupport.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/surfaces/Surface.h"

namespace vrxtest {

class FullVertexFormat : public VRX::Objects::IVertexFormat {
public:
    int FormatBits(bool) override { return 1 | 2 | 0x10000; }
};

// Records positions and, per vertex, the last normal and texture coordinate.
class FullRecordingBuilder : public RecordingVertexBuilder {
public:
    VRX::Objects::IVertexFormat* GetVertexFormat() const override { return const_cast<FullVertexFormat*>(&mFormat); }
    void AddPosition(const VRX::vec3<float>& p) override {
        RecordingVertexBuilder::AddPosition(p);
        normals.push_back({});
        uvs.push_back({});
    }
    void Normal(const VRX::vec3<float>& n) override {
        if (!normals.empty()) normals.back() = n;
    }
    void TexCoord2D(int, float u, float v) override {
        if (!uvs.empty()) uvs.back() = {u, v};
    }
    std::vector<VRX::vec3<float>> normals;
    std::vector<VRX::vec2<float>> uvs;

private:
    FullVertexFormat mFormat;
};

inline std::vector<unsigned> Indices(const VRX::Objects::IIndexBufferBuilder& ib) {
    std::vector<unsigned> out;
    for (int i = 0; i < ib.Count(); ++i) out.push_back(ib.GetAt(i));
    return out;
}

// Every index lies in [first, count).
inline void ExpectIndicesBelow(const VRX::Objects::IIndexBufferBuilder& ib, int count, int first = 0) {
    for (int i = 0; i < ib.Count(); ++i) {
        ASSERT_LT(int(ib.GetAt(i)), count) << i;
        ASSERT_GE(int(ib.GetAt(i)), first) << i;
    }
}

// The counts list {u, v}.
inline VRX::Objects::ListOfInts UV(int u, int v) {
    VRX::Objects::ListOfInts c;
    c.Append(u);
    c.Append(v);
    return c;
}

// p mapped by the matrix (row vectors).
inline VRX::vec3<float> Transformed(const VRX::Objects::SharedMatrix& m, const VRX::vec3<float>& p) {
    const VRX::Objects::ADevMatrix& e = m.mMatrix;
    return {p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12], p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13],
            p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14]};
}

}  // namespace vrxtest
