#pragma once
// TransformHelper: static operations that move geometry between the spaces
// of a draw (object, world, view, projection, viewport pixels, target
// pixels), transform points, vectors, normals and planes, test polygon
// winding on screen, read near and far out of a projection, and transform
// runs of packed vertex data in place. Row vectors throughout: a point maps
// to (x, y, z, 1) x M, row 3 holds the translation.

#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/Vec.h"
#include "vrx/objects/surfaces/XPlane.h"

namespace VRX::Objects {
class SharedMatrix;
}

namespace VRX::Devices {
class ADrawContext;
class AVertexFormat;
class IRenderCamera;
}  // namespace VRX::Devices

namespace VRX::Utilities {

enum ETransformSpace : int {
    kObjectSpace = 0,
    kWorldSpace = 1,
    kViewSpace = 2,
    kProjectionSpace = 3,
    kViewportSpace = 4,
    kTargetSpace = 5,
};

// A 4x4 float matrix as four 16-byte aligned rows of four floats.
struct alignas(16) VectorizedMatrix {
    alignas(16) float mRows[4][4];

    VectorizedMatrix() = default;
    explicit VectorizedMatrix(const float* m) {
        for (int i = 0; i < 16; ++i) mRows[i / 4][i % 4] = m[i];
    }
};

class TransformHelper {
public:
    using mat4f = mat4<float>;

    // The matrix from `from` to `to` with the world matrix of the context's
    // current render item.
    static mat4f GetTransform(VRX::Devices::ADrawContext& context, ETransformSpace from, ETransformSpace to);
    static mat4f GetTransform(VRX::Devices::ADrawContext& context, VRX::Objects::SharedMatrix* world,
                              ETransformSpace from, ETransformSpace to);
    static vec2<float> WorldToTarget(VRX::Devices::ADrawContext& context, const vec3<float>& point);
    static vec3<float> TargetToWorld(VRX::Devices::ADrawContext& context, const vec3<float>& point);

    static void TransformPoint(float* dst, int n, float* src, const mat4f& m);
    static void TransformVector(float* dst, int n, bool normalize, float* src, const mat4f& m);
    static void TransformPoints(float* dst, float* src, const mat4f& m, int count, int srcStride, int srcOffset,
                                int dstStride, int dstOffset);
    static void TransformVectors(float* dst, bool normalize, float* src, const mat4f& m, int count, int srcStride,
                                 int srcOffset, int dstStride, int dstOffset);
    static vec3<float> TransformNormal(const mat4f& m, const vec3<float>& n, bool normalize);
    static VRX::Objects::XPlane<float> TransformPlane(VRX::Objects::XPlane<float>& plane,
                                                      const VRX::Objects::ADevMatrix& m);

    static bool IsClockwisePolygon(const mat4f& view, const mat4f& projection, const float* points, int stride,
                                   int count);
    static bool IsClockwisePolygon(const mat4f& view, const mat4f& projection, const vec3<float>* points,
                                   int count);
    static bool IsClockwiseTriangle(const mat4f& view, const mat4f& projection, const vec3<float>& a,
                                    const vec3<float>& b, const vec3<float>& c);

    // The same with the camera's view and projection (identity when absent).
    static bool IsClockwisePolygon(VRX::Devices::IRenderCamera& camera, const float* points, int stride, int count);
    static bool IsClockwisePolygon(VRX::Devices::IRenderCamera& camera, const vec3<float>* points, int count);
    static bool IsClockwiseTriangle(VRX::Devices::IRenderCamera& camera, const vec3<float>& a, const vec3<float>& b,
                                    const vec3<float>& c);

    // (near, far) of a projection; null gives (1e-5, 3.40282e38).
    static vec2<float> GetNearFarFromProjection(VRX::Objects::SharedMatrix* projection);

    // Transforms vertices [first, first + count) of the streams in place:
    // positions as points, normals by the inverse transpose (renormalised),
    // tangents and bitangents as vectors. False on a null argument.
    static bool TransformBuffer(float** streams, VRX::Devices::AVertexFormat* format, int first, int count,
                                VRX::Objects::ADevMatrix* matrix);

    // General 4x4 inverse by cofactors (no singularity check) and product.
    static mat4f Inverse(const mat4f& m);
    static mat4f Multiply(const mat4f& a, const mat4f& b);
};

}  // namespace VRX::Utilities
