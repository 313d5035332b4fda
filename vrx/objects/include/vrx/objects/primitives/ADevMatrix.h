#pragma once
// ADevMatrix: the single-precision 4x4 transform object. Sixteen floats row by
// row (m[4r + c] in row r, column c); points are row vectors multiplied on
// the left, so row 3 holds the translation and m[15] the weight.

#include "vrx/objects/BaseInterface.h"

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

    // The process-wide identity matrix, made on first call and kept.
    static ADevMatrix* Identity();
    // A new matrix (class heap, the caller deletes it): the inverse by
    // cofactors, scaled by 1 / determinant; a zero determinant is not tested.
    static ADevMatrix* Invert(const ADevMatrix& matrix);

    float m[16];
};

}  // namespace VRX::Objects
