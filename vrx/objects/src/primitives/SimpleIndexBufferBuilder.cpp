// The in-memory index buffer builder.

#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

#include <climits>
#include <cstring>
#include <new>

namespace VRX::Objects {

namespace {

thread_local unsigned int gScratch32 = 0;
thread_local unsigned short gScratch16 = 0;

}  // namespace

SimpleIndexBufferBuilder::SimpleIndexBufferBuilder(int capacity)
    : mCapacity(0), mCount(0), mIndices32(nullptr), mIndices16(nullptr) {
    SetCapacity(capacity);
}

SimpleIndexBufferBuilder::SimpleIndexBufferBuilder(int capacity, bool shortIndices)
    : mCapacity(0), mCount(0), mIndices32(nullptr), mIndices16(nullptr) {
    if (shortIndices) mIndices16 = new (std::nothrow) unsigned short[1]{};
    SetCapacity(capacity);
}

SimpleIndexBufferBuilder::SimpleIndexBufferBuilder(const SimpleIndexBufferBuilder* source)
    : mCapacity(0), mCount(0), mIndices32(nullptr), mIndices16(nullptr) {
    if (!source) return;
    const int n = source->Count();
    if (source->mIndices16) {
        mIndices16 = n > 0 ? new (std::nothrow) unsigned short[n] : nullptr;
        if (n > 0 && !mIndices16) return;
        if (n > 0) std::memcpy(mIndices16, source->mIndices16, sizeof(unsigned short) * std::size_t(n));
        // A 16-bit copy of an empty builder keeps its width with a one-slot array.
        if (n == 0) mIndices16 = new (std::nothrow) unsigned short[1]{};
    } else {
        mIndices32 = n > 0 ? new (std::nothrow) unsigned int[n] : nullptr;
        if (n > 0 && !mIndices32) return;
        if (n > 0) std::memcpy(mIndices32, source->mIndices32, sizeof(unsigned int) * std::size_t(n));
    }
    mCapacity = mCount = n;
}

SimpleIndexBufferBuilder::~SimpleIndexBufferBuilder() {
    delete[] mIndices32;
    delete[] mIndices16;
}

bool SimpleIndexBufferBuilder::SetCapacity(int n) {
    if (n < 0) return false;
    const int keep = mCount < n ? mCount : n;
    if (mIndices16) {
        // Keep the 16-bit width: a zero capacity still holds a one-slot array.
        unsigned short* fresh = new (std::nothrow) unsigned short[n > 0 ? n : 1];
        if (!fresh) return false;
        if (keep > 0) std::memcpy(fresh, mIndices16, sizeof(unsigned short) * std::size_t(keep));
        if (n > keep) std::memset(fresh + keep, 0, sizeof(unsigned short) * std::size_t(n - keep));
        delete[] mIndices16;
        mIndices16 = fresh;
    } else {
        unsigned int* fresh = n > 0 ? new (std::nothrow) unsigned int[n] : nullptr;
        if (n > 0 && !fresh) return false;
        if (keep > 0) std::memcpy(fresh, mIndices32, sizeof(unsigned int) * std::size_t(keep));
        if (n > keep) std::memset(fresh + keep, 0, sizeof(unsigned int) * std::size_t(n - keep));
        delete[] mIndices32;
        mIndices32 = fresh;
    }
    mCount = keep;
    mCapacity = n;
    return true;
}

bool SimpleIndexBufferBuilder::CheckSize(int start, int n) {
    if (start < 0) return false;
    const long long need = static_cast<long long>(start) + n;
    if (need > INT_MAX) return false;
    if (need <= mCapacity) return true;
    const long long grown = 2 * need;
    return SetCapacity(grown > INT_MAX ? INT_MAX : static_cast<int>(grown));
}

bool SimpleIndexBufferBuilder::AddTriangle(int a, int b, int c) {
    if (!SimpleIndexBufferBuilder::CheckSize(mCount, 3)) return false;
    Store(mCount++, static_cast<unsigned int>(a));
    Store(mCount++, static_cast<unsigned int>(b));
    Store(mCount++, static_cast<unsigned int>(c));
    return true;
}

bool SimpleIndexBufferBuilder::AddIndexGrowing(int index) {
    if (!SimpleIndexBufferBuilder::CheckSize(mCount, 1)) return false;
    Store(mCount++, static_cast<unsigned int>(index));
    return true;
}

template <class S>
bool SimpleIndexBufferBuilder::AppendRun(int start, int n, const S* source, int base) {
    if (!SimpleIndexBufferBuilder::CheckSize(mCount, n)) return false;
    if (n <= 0) return true;
    if (!source || start < 0) return false;
    for (int i = 0; i < n; ++i) Store(mCount + i, static_cast<unsigned int>(source[start + i]) + unsigned(base));
    mCount += n;
    return true;
}

template <class S>
bool SimpleIndexBufferBuilder::WriteRun(int destination, int start, int n, const S* source, int base) {
    if (!SimpleIndexBufferBuilder::CheckSize(destination, n)) return false;
    if (n > 0 && (!source || start < 0)) return false;
    for (int i = 0; i < n; ++i)
        Store(destination + i, static_cast<unsigned int>(source[start + i]) + unsigned(base));
    const long long count = static_cast<long long>(destination) + n;
    mCount = count < 0 ? 0 : static_cast<int>(count);
    return true;
}

bool SimpleIndexBufferBuilder::AddIndices(int start, int n, const unsigned int* source, int base) {
    return AppendRun(start, n, source, base);
}

bool SimpleIndexBufferBuilder::AddIndices(int start, int n, const unsigned short* source, int base) {
    return AppendRun(start, n, source, base);
}

bool SimpleIndexBufferBuilder::SetIndices(int destination, int start, int n, const unsigned int* source, int base) {
    return WriteRun(destination, start, n, source, base);
}

bool SimpleIndexBufferBuilder::SetIndices(int destination, int start, int n, const unsigned short* source,
                                          int base) {
    return WriteRun(destination, start, n, source, base);
}

void SimpleIndexBufferBuilder::Clear() {
    if (mIndices16 && mCapacity > 0) std::memset(mIndices16, 0, sizeof(unsigned short) * std::size_t(mCapacity));
    if (!mIndices16 && mIndices32 && mCapacity > 0)
        std::memset(mIndices32, 0, sizeof(unsigned int) * std::size_t(mCapacity));
    mCount = 0;
}

unsigned int& SimpleIndexBufferBuilder::operator[](int i) const {
    if (mIndices16 || !mIndices32 || i < 0 || i >= mCapacity) {
        gScratch32 = 0;
        return gScratch32;
    }
    return mIndices32[i];
}

unsigned short& SimpleIndexBufferBuilder::operator[](unsigned short i) const {
    if (!mIndices16 || int(i) >= mCapacity) {
        gScratch16 = 0;
        return gScratch16;
    }
    return mIndices16[i];
}

unsigned int SimpleIndexBufferBuilder::GetAt(int i) const {
    if (i < 0 || i >= mCapacity) return 0;
    return mIndices16 ? mIndices16[i] : mIndices32[i];
}

void SimpleIndexBufferBuilder::SetAt(int i, unsigned int value) {
    if (i < 0 || i >= mCapacity) return;
    Store(i, value);
}

void* SimpleIndexBufferBuilder::Indices() const {
    return mIndices16 ? static_cast<void*>(mIndices16) : static_cast<void*>(mIndices32);
}

bool SimpleIndexBufferBuilder::CheckShortIndex() const {
    if (mIndices16) return true;
    for (int i = 0; i < mCount; ++i)
        if (mIndices32[i] >= 65536u) return false;
    return true;
}

IClone* SimpleIndexBufferBuilder::Clone() const { return new SimpleIndexBufferBuilder(this); }

}  // namespace VRX::Objects
