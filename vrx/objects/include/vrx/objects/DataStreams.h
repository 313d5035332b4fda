#pragma once
// Readable data streams (a stored scene's package entries read piece by piece)
// and the owning wrapper of a byte array handed from one layer to another.

#include <cstddef>

#include "vrx/objects/BaseInterface.h"

namespace VRX::Objects {

// Origin of a stream seek.
enum EStreamPosition : int {
    eStreamBegin = 0,
    eStreamCurrent = 1,
    eStreamEnd = 2,
};

// A stream read from its start onward. Read answers the bytes read, 0 or
// less at the end or on failure.
class IReadDataStream : public IDelete {
public:
    ~IReadDataStream() override = default;
    virtual bool OpenForRead() = 0;
    virtual void CloseForRead() = 0;
    virtual long AvailableToRead() = 0;
    virtual long Read(void* buffer, size_t bytes) = 0;
    virtual bool RSeek(size_t position, EStreamPosition origin) = 0;
};

// Owns an array made with new[]; the destructor frees it.
template <class Base, class Element>
class MemoryArrayWrapper : public IDelete {
public:
    MemoryArrayWrapper(Element* array, size_t count) : mArray(array), mCount(count) {}
    ~MemoryArrayWrapper() override { delete[] mArray; }
    MemoryArrayWrapper(const MemoryArrayWrapper&) = delete;
    MemoryArrayWrapper& operator=(const MemoryArrayWrapper&) = delete;

    Element* Array() const { return mArray; }
    Base* Data() const { return mArray; }
    size_t Count() const { return mCount; }

private:
    Element* mArray;
    size_t mCount;
};

}  // namespace VRX::Objects
