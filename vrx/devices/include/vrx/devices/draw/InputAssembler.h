#pragma once
// The caller's arrays of one immediate draw: one InputStream per kind of
// data, gathered per vertex source in an InputAssembler. Element i of a
// stream is read at data + i * element size + offset.

#include <cstdint>

namespace VRX::Devices {

struct InputStream {
    const void* mData = nullptr;
    int mElementSize = 0;
    int mCount = 0;
    int mOffset = 0;
    int mStride = 0;

    bool Empty() const { return !mData || mCount <= 0; }
    void Clear() { *this = InputStream(); }
    void Set(const void* data, int elementSize, int count) {
        mData = data;
        mElementSize = elementSize;
        mCount = data ? count : 0;
        mOffset = 0;
        mStride = elementSize;
        if (!data) Clear();
    }
    // Element i, as raw bytes.
    const unsigned char* At(long long i) const {
        return static_cast<const unsigned char*>(mData) + i * mElementSize + mOffset;
    }
};

struct InputAssembler {
    static constexpr int kTexCoords = 16;

    InputStream mIndices;
    InputStream mPositions;
    InputStream mNormals;
    InputStream mColors;
    InputStream mTangents;
    InputStream mBinormals;
    InputStream mStripSet;
    InputStream mReserved;
    InputStream mTexCoords[kTexCoords];

    void Clear() { *this = InputAssembler(); }
};

}  // namespace VRX::Devices
