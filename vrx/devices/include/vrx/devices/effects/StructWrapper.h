#pragma once
// A reference-counted wrapper of a plain structure (or an array of them)
// that struct parameters hold and activation hands to the device as bytes.

#include <cstdlib>

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AStructWrapper : public VRX::Objects::ARefCounted, public VRX::Objects::NetObjectCountImpl<AStructWrapper> {
public:
    // `elementSize` bytes per element; `count` elements (0: one). An owning
    // wrapper frees the data (taken from std::malloc) when it dies.
    AStructWrapper(void* data, unsigned int elementSize, unsigned int count, bool ownsData)
        : mData(data), mOwnsData(ownsData), mCount(count), mElementSize(elementSize) {}
    AStructWrapper(const AStructWrapper&) = delete;
    AStructWrapper& operator=(const AStructWrapper&) = delete;
    ~AStructWrapper() override {
        if (mOwnsData) std::free(mData);
    }

    // The same data block and the same count.
    bool ValueEquals(const AStructWrapper* other) const {
        return other && other->mData == mData && other->mCount == mCount;
    }
    // Size in bytes: count times the element size, one element for count 0.
    unsigned int GetSize() const { return (mCount == 0 ? 1u : mCount) * mElementSize; }
    void* Data() const { return mData; }
    bool OwnsData() const { return mOwnsData; }
    unsigned int Count() const { return mCount; }
    unsigned int ElementSize() const { return mElementSize; }
    static int CurObjectCount() { return NetObjectCount(); }

private:
    void* mData;
    bool mOwnsData;
    unsigned int mCount;
    unsigned int mElementSize;
};

}  // namespace VRX::Devices
