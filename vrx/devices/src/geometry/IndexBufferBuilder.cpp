#include "vrx/devices/geometry/IndexBufferBuilder.h"

#include <algorithm>
#include <cstring>

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

namespace {
thread_local unsigned int tScratch32 = 0;
thread_local unsigned short tScratch16 = 0;
}  // namespace

IndexBufferBuilder::IndexBufferBuilder(int capacity, bool sixteenBit) {
    mPrimitiveType = VRX::Objects::kTriangleList;
    if (capacity < 0) capacity = 0;
    if (sixteenBit) mIndices16 = new unsigned short[static_cast<size_t>(std::max(capacity, 1))];
    else mIndices32 = new unsigned int[static_cast<size_t>(std::max(capacity, 1))];
    mCapacity = capacity;
}

IndexBufferBuilder::IndexBufferBuilder(AIndexBuffer* buffer) {
    mPrimitiveType = VRX::Objects::kTriangleList;
    EditBuffer(buffer);
}

IndexBufferBuilder::IndexBufferBuilder(const IndexBufferBuilder* other) {
    mPrimitiveType = VRX::Objects::kTriangleList;
    const int n = other ? other->mCount : 0;
    const bool sixteen = other && other->mIndices16;
    if (sixteen) {
        mIndices16 = new unsigned short[static_cast<size_t>(std::max(n, 1))];
        if (n) std::memcpy(mIndices16, other->mIndices16, static_cast<size_t>(n) * 2);
    } else {
        mIndices32 = new unsigned int[static_cast<size_t>(std::max(n, 1))];
        if (n && other->mIndices32) std::memcpy(mIndices32, other->mIndices32, static_cast<size_t>(n) * 4);
    }
    mCapacity = mCount = (sixteen || (other && other->mIndices32)) ? n : 0;
}

IndexBufferBuilder::~IndexBufferBuilder() {
    if (mEditBuffer) {
        mEditBuffer->UnMap(0, 0);
        mEditBuffer->ReleaseRef();
    } else {
        FreeArrays();
    }
}

void IndexBufferBuilder::FreeArrays() {
    delete[] mIndices32;
    delete[] mIndices16;
    mIndices32 = nullptr;
    mIndices16 = nullptr;
}

bool IndexBufferBuilder::SetCapacity(int capacity) {
    if (mEditBuffer) {
        Sys::Error(L"can't change size of existing buffer");
        return false;
    }
    if (capacity < 0) return false;
    const int keep = std::min(capacity, mCount);
    if (mIndices16) {
        auto* a = new unsigned short[static_cast<size_t>(std::max(capacity, 1))];
        if (keep > 0) std::memcpy(a, mIndices16, static_cast<size_t>(keep) * 2);
        delete[] mIndices16;
        mIndices16 = a;
    } else {
        auto* a = new unsigned int[static_cast<size_t>(std::max(capacity, 1))];
        if (keep > 0 && mIndices32) std::memcpy(a, mIndices32, static_cast<size_t>(keep) * 4);
        delete[] mIndices32;
        mIndices32 = a;
    }
    mCapacity = capacity;
    // Below the count the count is clamped.
    mCount = mIndices32 || mIndices16 ? keep : 0;
    return true;
}

bool IndexBufferBuilder::CheckSize(int start, int more) {
    if (start < 0 || more < 0) return false;
    const long long need = static_cast<long long>(start) + more;
    if (need <= mCapacity && (mIndices16 || mIndices32 || need == 0)) return true;
    if (mEditBuffer || 2 * need > 0x7fffffffLL) return false;
    return SetCapacity(static_cast<int>(std::max<long long>(2 * need, 1)));
}

void IndexBufferBuilder::Store(int i, long long value) {
    if (mIndices16) mIndices16[i] = static_cast<unsigned short>(value);
    else if (mIndices32) mIndices32[i] = static_cast<unsigned int>(value);
}

bool IndexBufferBuilder::AddIndex(int index) {
    if (!CheckSize(mCount, 1)) return false;
    Store(mCount++, index);
    return true;
}

bool IndexBufferBuilder::AddTriangle(int a, int b, int c) {
    if (!CheckSize(mCount, 3)) return false;
    Store(mCount++, a);
    Store(mCount++, b);
    Store(mCount++, c);
    return true;
}

template <class Src>
bool IndexBufferBuilder::Append(int at, int first, int count, const Src* values, int base, bool setCount) {
    if (count <= 0) return count == 0 || !setCount ? count == 0 : false;
    if (first < 0 || !values) return false;
    if (!CheckSize(at, count)) return false;
    for (int k = 0; k < count; ++k)
        Store(at + k, static_cast<unsigned int>(values[first + k]) + static_cast<unsigned int>(base));
    if (setCount) mCount = at + count;
    else mCount += count;
    return true;
}

bool IndexBufferBuilder::AddIndices(int first, int count, const unsigned int* values, int base) {
    if (count <= 0) return true;
    return Append(mCount, first, count, values, base, false);
}
bool IndexBufferBuilder::AddIndices(int first, int count, const unsigned short* values, int base) {
    if (count <= 0) return true;
    return Append(mCount, first, count, values, base, false);
}
bool IndexBufferBuilder::SetIndices(int at, int first, int count, const unsigned int* values, int base) {
    if (at < 0 || count < 0) return false;
    return Append(at, first, count, values, base, true);
}
bool IndexBufferBuilder::SetIndices(int at, int first, int count, const unsigned short* values, int base) {
    if (at < 0 || count < 0) return false;
    return Append(at, first, count, values, base, true);
}

unsigned int& IndexBufferBuilder::operator[](int i) const {
    if (!mIndices32 || i < 0 || i >= mCapacity) return tScratch32 = 0;
    return mIndices32[i];
}

unsigned short& IndexBufferBuilder::operator[](unsigned short i) const {
    if (!mIndices16 || i >= mCapacity) return tScratch16 = 0;
    return mIndices16[i];
}

unsigned int IndexBufferBuilder::GetAt(int i) const {
    if (i < 0 || i >= mCapacity) return 0;
    if (mIndices16) return mIndices16[i];
    return mIndices32 ? mIndices32[i] : 0;
}

void IndexBufferBuilder::SetAt(int i, unsigned int value) {
    if (i >= 0 && i < mCapacity) Store(i, value);
}

void* IndexBufferBuilder::Indices() const {
    return mIndices16 ? static_cast<void*>(mIndices16) : static_cast<void*>(mIndices32);
}

bool IndexBufferBuilder::CheckShortIndex() const {
    if (mIndices16 || !mIndices32) return true;
    for (int i = 0; i < mCount; ++i)
        if (mIndices32[i] > 0xFFFF) return false;
    return true;
}

bool IndexBufferBuilder::SetCount(int count) {
    if (count < 0 || count > mCapacity) return false;
    mCount = count;
    return true;
}

template <class Dest, class Store, class Src>
bool IndexBufferBuilder::AddData(Dest* dest, AIndexBuffer* source, int& count, int base, int perPrimitive, int step,
                                 int total) {
    const auto* src = static_cast<const Src*>(source->Map(1, 0, 0, kBufferStateTemporary));
    if (!src) {
        source->UnMap(0, 0);
        return false;
    }
    const long long n = source->ElementCount();
    const bool strip = step == 1 && perPrimitive == 3;
    int emitted = 0;
    // A partial last primitive is dropped: nothing is read past the source.
    for (long long e = 0, prim = 0; emitted < total && e + perPrimitive <= n; e += step, ++prim) {
        for (int k = 0; k < perPrimitive; ++k) {
            const long long at = strip && (prim & 1) ? e + perPrimitive - 1 - k : e + k;
            dest[count++] = static_cast<Store>(static_cast<unsigned int>(src[at]) + static_cast<unsigned int>(base));
        }
        emitted += perPrimitive;
    }
    source->UnMap(0, 0);
    return true;
}

bool IndexBufferBuilder::AddIndices(AIndexBuffer* source, int base, VRX::Objects::EPrimitiveType type) {
    if (!source) return false;
    const long long n = source->ElementCount();
    int p = 3, s = 3;
    long long total = n;
    switch (type & 0xfff) {
    case 1: p = 1, s = 1; break;
    case 2: p = 2, s = 2; break;
    case 3: p = 2, s = 1, total = 2 * n - 2; break;
    case 5: p = 3, s = 1, total = 3 * n - 6; break;
    default: break;
    }
    // Whole primitives only.
    if (s == p) total = total / p * p;
    if (total <= 0) return true;
    if (total > 0x7fffffffLL || !CheckSize(mCount, static_cast<int>(total))) return false;
    const bool sourceShort = source->ElementSizeBytes() == 2;
    if (mIndices16)
        return sourceShort ? AddData<unsigned short, unsigned short, unsigned short>(mIndices16, source, mCount, base, p, s, static_cast<int>(total))
                           : AddData<unsigned short, unsigned short, unsigned int>(mIndices16, source, mCount, base, p, s, static_cast<int>(total));
    if (!mIndices32) return false;
    return sourceShort ? AddData<unsigned int, unsigned int, unsigned short>(mIndices32, source, mCount, base, p, s, static_cast<int>(total))
                       : AddData<unsigned int, unsigned int, unsigned int>(mIndices32, source, mCount, base, p, s, static_cast<int>(total));
}

int IndexBufferBuilder::EditBuffer(AIndexBuffer* buffer) {
    if (!buffer) return 0;
    if (mEditBuffer) EndEdit();
    FreeArrays();
    buffer->AddRef();
    mEditBuffer = buffer;
    void* p = buffer->Map(3, 0, 0, kBufferStateTemporary);
    if (buffer->ElementSizeBytes() == 2) mIndices16 = static_cast<unsigned short*>(p);
    else mIndices32 = static_cast<unsigned int*>(p);
    // A mapping that failed leaves nothing to write through.
    mCapacity = mCount = p ? buffer->ElementCount() : 0;
    return buffer->ElementCount();
}

AIndexBuffer* IndexBufferBuilder::EndEdit() {
    AIndexBuffer* buffer = mEditBuffer;
    mIndices16 = nullptr;
    mIndices32 = nullptr;
    if (buffer) {
        buffer->UnMap(0, 0);
        mEditBuffer = nullptr;
        buffer->ReleaseRef();
    }
    // No storage: the capacity starts again from zero.
    mCount = 0;
    mCapacity = 0;
    return buffer;
}

AIndexBuffer* IndexBufferBuilder::ToIndexBuffer(AVirtualDevice* device, bool sixteenBit, EResourceUsage usage,
                                                EAccessFlags access, EBufferState state, bool flag) {
    if (mEditBuffer) {
        AIndexBuffer* buffer = EndEdit();
        SetCapacity(64);
        return buffer;
    }
    ACacheManager* manager = device ? device->RealDevice()->CacheManager() : Sys::Caches();
    BufferCache* cache = manager ? dynamic_cast<BufferCache*>(manager->Buffers()) : nullptr;
    if (!cache) return nullptr;
    if (mIndices16)
        return cache->Acquire(mCount, sixteenBit ? 0 : 1, true, mIndices16, usage, access, state, flag);
    if (!mIndices32) return nullptr;
    bool narrow = sixteenBit;
    if (device && device->Caps().SixteenBitIndicesOnly()) {
        if (!CheckShortIndex()) return nullptr;
        narrow = true;
    } else if (sixteenBit && !CheckShortIndex()) {
        // An index above 0xFFFF needs 32 bits.
        narrow = false;
    }
    return cache->Acquire(mCount, narrow ? 0 : 1, false, mIndices32, usage, access, state, flag);
}

}  // namespace VRX::Devices
