#pragma once
// Parallel copy tasks for vertex data: strided word copies, copies adding a
// translation, and transforms of positions, normals, tangents and
// bitangents by a 4x4 matrix (row vectors, translation in row 3). Each task
// is run by tbb::parallel_for over a blocked_range<int> of element indices;
// the loop body never changes the task. Strides and counts are in 32-bit
// words.

#include <cstdint>
#include <cstring>

#include <tbb/blocked_range.h>

#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Utilities {

// Four rows of four floats, each row one aligned four-wide vector.
struct VectorizedMatrix {
    struct alignas(16) Row {
        float v[4];
    };
    Row r[4];
};

class CopyHelper {
public:
    CopyHelper() = delete;
    static VectorizedMatrix ToVectorizedMatrix(const VRX::Objects::ADevMatrix& m);
    // The general inverse by cofactors, in row order; no singularity test.
    static VectorizedMatrix InverseMatrix(const VectorizedMatrix* m);
    // Rows 0 to 2 equal the identity's byte for byte (row 3 is ignored).
    static bool IsTranslationOnlyMatrix(const VRX::Objects::ADevMatrix* m);
};

// Copies `count` words per element between strided arrays.
class CopyDataTask {
public:
    CopyDataTask(float const* source, float const* destination, int destinationStride, int sourceStride, int count)
        : mDestinationStride(destinationStride),
          mSourceStride(sourceStride),
          mCount(count),
          mDestination(const_cast<float*>(destination)),
          mSource(source) {}
    void operator()(const tbb::blocked_range<int>& range) const {
        if (mCount <= 0) return;
        for (int i = range.begin(); i != range.end(); ++i)
            std::memcpy(mDestination + static_cast<std::int64_t>(i) * mDestinationStride,
                        mSource + static_cast<std::int64_t>(i) * mSourceStride, sizeof(float) * mCount);
    }

    int mDestinationStride;
    int mSourceStride;
    int mCount;
    float* mDestination;
    float const* mSource;
};

// The copy adding translation[j mod 3] to word j of every element.
class CopyTranslateDataTask {
public:
    CopyTranslateDataTask(float const* source, float const* destination, int destinationStride, int sourceStride,
                          int count, VRX::vec3<float> translation)
        : mDestinationStride(destinationStride),
          mSourceStride(sourceStride),
          mCount(count),
          mDestination(const_cast<float*>(destination)),
          mSource(source),
          mTranslation{translation.x, translation.y, translation.z} {}
    void operator()(const tbb::blocked_range<int>& range) const {
        for (int i = range.begin(); i != range.end(); ++i) {
            float* d = mDestination + static_cast<std::int64_t>(i) * mDestinationStride;
            const float* s = mSource + static_cast<std::int64_t>(i) * mSourceStride;
            for (int j = 0; j < mCount; ++j) d[j] = s[j] + mTranslation[j % 3];
        }
    }

    int mDestinationStride;
    int mSourceStride;
    int mCount;
    float* mDestination;
    float const* mSource;
    float mTranslation[3];
};

// The shared fields of the four transform tasks.
class TransformTaskBase {
public:
    TransformTaskBase(float* source, float* destination, int sourceOffset, int destinationOffset,
                      const VRX::Objects::ADevMatrix& matrix, int count, int sourceStride, int destinationStride)
        : mSource(source),
          mDestination(destination),
          mSourceOffset(sourceOffset),
          mDestinationOffset(destinationOffset),
          mMatrix(CopyHelper::ToVectorizedMatrix(matrix)),
          mCount(count),
          mSourceStride(sourceStride),
          mDestinationStride(destinationStride) {}

    float* mSource;
    float* mDestination;
    int mSourceOffset;
    int mDestinationOffset;
    VectorizedMatrix mMatrix;
    int mCount;
    int mSourceStride;
    int mDestinationStride;

protected:
    const float* In(int i) const { return mSource + static_cast<std::int64_t>(i) * mSourceStride; }
    float* Out(int i) const { return mDestination + static_cast<std::int64_t>(i) * mDestinationStride; }
};

// Points: (x, y, z, 1) times the matrix, divided by w unless w is 0.
class CopyTransformPositionTask : public TransformTaskBase {
public:
    using TransformTaskBase::TransformTaskBase;
    void operator()(const tbb::blocked_range<int>& range) const;
};

// Directions: (x, y, z, 0) times the matrix, neither normalised nor moved.
class CopyTransformTangentTask : public TransformTaskBase {
public:
    using TransformTaskBase::TransformTaskBase;
    void operator()(const tbb::blocked_range<int>& range) const;
};

class CopyTransformBiTangentTask : public CopyTransformTangentTask {
public:
    using CopyTransformTangentTask::CopyTransformTangentTask;
};

// Normals: times the transpose of the inverse's upper 3x3, normalised.
class CopyTransformNormalTask : public TransformTaskBase {
public:
    CopyTransformNormalTask(float* source, float* destination, int sourceOffset, int destinationOffset,
                            const VRX::Objects::ADevMatrix& matrix, int count, int sourceStride,
                            int destinationStride)
        : TransformTaskBase(source, destination, sourceOffset, destinationOffset, matrix, count, sourceStride,
                            destinationStride),
          mInverse(CopyHelper::InverseMatrix(&mMatrix)) {}
    void operator()(const tbb::blocked_range<int>& range) const;

    VectorizedMatrix mInverse;
};

}  // namespace VRX::Utilities

namespace VRX::Devices {

// The strided copy that interleaves the streams of a multi-stream vertex
// buffer into one vertex layout.
class DataCopyTask : public VRX::Utilities::CopyDataTask {
public:
    using VRX::Utilities::CopyDataTask::CopyDataTask;
};

}  // namespace VRX::Devices
