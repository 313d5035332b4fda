#pragma once
// ADevMatrix: the single-precision 4x4 transform object. Sixteen floats row by
// row (m[4r + c] in row r, column c); points are row vectors multiplied on
// the left, so row 3 holds the translation and m[15] the weight. The product
// a·b applies a first, then b.
//
// Also the home of the projection and view builders on plain mat4<T> values
// (T float or double); projections map view space (camera looking along +z)
// to depth 0 at the near plane and 1 at the far plane.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {

class ADevMatrix : public HeapOperators, public IClone {
public:
    // A new matrix is the identity.
    ADevMatrix();
    explicit ADevMatrix(const float values[16]);
    ADevMatrix(const ADevMatrix& other);
    ADevMatrix& operator=(const ADevMatrix& other);
    ~ADevMatrix() override = default;

    IClone* Clone() const override;

    float& operator()(int row, int column) { return m[4 * row + column]; }
    float operator()(int row, int column) const { return m[4 * row + column]; }
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    // True when the upper-left 3x3 block is orthogonal up to one common scale
    // (absolute tolerance 1e-6).
    bool IsOrthogonal() const;

    // Rotation about axis 0, 1 or 2 (any other axis: identity); with row
    // vectors it turns points by -angle about the axis.
    static ADevMatrix Rotation(int axis, float angle);
    static ADevMatrix Scale(const vec3<float>& s);
    static ADevMatrix Translation(const vec3<float>& t);
    static ADevMatrix Transpose(const ADevMatrix& a);
    // Adjugate over determinant in single precision; a singular matrix gives
    // non-finite elements (there is no singularity test).
    static ADevMatrix Invert(const ADevMatrix& a);
    static ADevMatrix Multiply(const ADevMatrix& a, const ADevMatrix& b);

    // The shared identity and zero matrices, made once on first use (also
    // under concurrent first use). Callers must not change or delete them;
    // the device system's shutdown deletes them and resets the pointers.
    static ADevMatrix* Identity();
    static ADevMatrix* Zero();

    template <class T>
    static void ComputeFOVProjection(mat4<T>& out, T fovY, T aspect, T nearZ, T farZ, bool flag);
    template <class T>
    static void ComputeOrthoProjection(mat4<T>& out, T width, T height, T nearZ, T farZ, bool flag);
    template <class T>
    static void ComputeOrthoProjectionBounds(const mat4<T>& m, T& left, T& right, T& bottom, T& top, T& nearZ,
                                             T& farZ);
    template <class T>
    static void ComputePerspectiveProjectionBounds(const mat4<T>& m, T& left, T& right, T& bottom, T& top,
                                                   T& nearZ, T& farZ);
    template <class T>
    static void ComputeViewMatrix(mat4<T>& out, const vec3<T>& eye, const vec3<T>& direction, const vec3<T>& up);
    template <class T>
    static void LookAtMatrix(mat4<T>& out, const vec3<T>& eye, const vec3<T>& target, const vec3<T>& up);

    static ADevMatrix* mIdentity;
    static ADevMatrix* mZeroMtx;

    float m[16];
};

}  // namespace VRX::Objects

namespace VRX {
// One static single-precision identity.
const mat4<float>& id4x4();
}  // namespace VRX
