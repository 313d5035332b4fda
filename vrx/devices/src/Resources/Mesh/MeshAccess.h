#pragma once
// Helpers of the mesh supplements: small 3-vector arithmetic, a mapping of
// several vertex fields that is released on every exit, and the walk over
// the triangles of a list or strip.

#include <cmath>
#include <initializer_list>
#include <utility>

#include "vrx/devices/Resources/Mesh/FaceWrapper.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices::MeshMath {

using V3 = vec3<float>;

inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator*(float s, V3 a) { return a * s; }
inline V3& operator+=(V3& a, V3 b) { return a = a + b; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length2(V3 a) { return Dot(a, a); }
inline float Length(V3 a) { return std::sqrt(Dot(a, a)); }
// a / |a| when |a| is not 0, else a.
inline V3 Normalized(V3 a) {
    const float l = Length(a);
    return l != 0.0f ? a * (1.0f / l) : a;
}
inline V3 Load(const float* p) { return {p[0], p[1], p[2]}; }
inline void Store(float* p, V3 a) {
    p[0] = a.x;
    p[1] = a.y;
    p[2] = a.z;
}

}  // namespace VRX::Devices::MeshMath

namespace VRX::Devices {

// Maps the streams that hold a set of fields, each stream once with the
// combined access, and unmaps every stream it mapped when it ends. A field
// the format lacks, whose stream failed to map or whose last vertex lies
// beyond the stream's capacity reads as absent.
class VertexFieldMap {
public:
    struct Field {
        float* mBase = nullptr;
        int mStride = 0;
        int mOffset = 0;
        int mComponents = 0;
        explicit operator bool() const { return mBase != nullptr; }
        float* operator()(int vertex) const {
            return mBase + static_cast<long long>(vertex) * mStride + mOffset;
        }
    };

    VertexFieldMap(AVertexBuffer* buffer, std::initializer_list<std::pair<EVertexFieldUsage, EAccessFlags>> fields);
    ~VertexFieldMap();
    VertexFieldMap(const VertexFieldMap&) = delete;
    VertexFieldMap& operator=(const VertexFieldMap&) = delete;

    const Field& operator[](int i) const { return mFields[i]; }
    int VertexCount() const { return mVertexCount; }
    // Every field is present.
    bool All() const;

private:
    static constexpr int kMax = 8;
    AVertexBuffer* mBuffer;
    Field mFields[kMax];
    int mFieldCount = 0;
    int mStreams[kMax];
    int mStreamCount = 0;
    int mVertexCount = 0;
};

// The triangles of a list (4) or strip (5) over n index positions, as
// position triples keeping every triangle's winding.
template <class F>
void ForEachTrianglePositions(int type, int n, F&& f) {
    if (type == 4) {
        for (int i = 0; i + 2 < n; i += 3) f(i, i + 1, i + 2);
    } else if (type == 5) {
        for (int i = 2; i < n; ++i) {
            if (i % 2 == 0)
                f(i - 2, i - 1, i);
            else
                f(i - 1, i - 2, i);
        }
    }
}

// The index positions of a mesh: the index count, or the vertex count
// without index buffer.
inline int IndexPositions(AIndexBuffer* indices, int vertexCount) {
    return indices ? indices->ElementCount() : vertexCount;
}

}  // namespace VRX::Devices
