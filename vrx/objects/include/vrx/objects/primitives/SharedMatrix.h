#pragma once
// SharedMatrix: a reference-counted holder of one single-precision model or
// world matrix, shared between scene users without copies. The process-wide
// identity instance lets scene code recognise the identity by pointer.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/primitives/ADevMatrix.h"

namespace VRX::Objects {

class SharedMatrix : public ARefCounted, public IClone, public NetObjectCountImpl<SharedMatrix> {
public:
    SharedMatrix() = default;
    explicit SharedMatrix(const ADevMatrix& matrix) : mMatrix(matrix) {}
    SharedMatrix(const SharedMatrix& other) : ARefCounted(other), IClone(), NetObjectCountImpl(other), mMatrix(other.mMatrix) {}
    ~SharedMatrix() override = default;

    IClone* Clone() const override;
    virtual int CurObjectCount() const { return NetObjectCount(); }

    ADevMatrix& Matrix() { return mMatrix; }
    const ADevMatrix& Matrix() const { return mMatrix; }

    // The process-wide identity (and all-zero) matrix objects, created once
    // under mMutex; callers take no reference of their own and must not
    // change them. They live until the process exits.
    static SharedMatrix* Identity();
    static SharedMatrix* Zero();

    static AutoPtr<SharedMatrix> mIdentity;
    static AutoPtr<SharedMatrix> mZeroMtx;
    static Threads::SpinMutex mMutex;

    ADevMatrix mMatrix;
};

}  // namespace VRX::Objects
