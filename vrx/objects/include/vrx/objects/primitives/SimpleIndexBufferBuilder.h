#pragma once
// IIndexBufferBuilder: receives a primitive's topology and, for indexed
// topologies, its vertex indices. SimpleIndexBufferBuilder is the in-memory
// implementation: 32-bit storage, or 16-bit storage in copies of 16-bit
// builders (exactly one is in use).

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Objects {

class IIndexBufferBuilder {
public:
    IIndexBufferBuilder() : mPrimitiveType(kLineStrip) {}
    virtual ~IIndexBufferBuilder() = default;
    virtual void SetPrimitiveType(EPrimitiveType type) { mPrimitiveType = type; }
    virtual EPrimitiveType PrimitiveType() const { return mPrimitiveType; }
    virtual int Capacity() const = 0;
    virtual bool SetCapacity(int n) = 0;
    virtual bool CheckSize(int start, int n) = 0;
    virtual bool AddTriangle(int a, int b, int c) = 0;
    virtual bool AddIndex(int index) = 0;
    virtual bool AddIndices(int start, int n, const unsigned int* source, int base) = 0;
    virtual bool AddIndices(int start, int n, const unsigned short* source, int base) = 0;
    virtual bool SetIndices(int destination, int start, int n, const unsigned int* source, int base) = 0;
    virtual bool SetIndices(int destination, int start, int n, const unsigned short* source, int base) = 0;
    virtual void Clear() = 0;
    virtual int Count() const = 0;
    virtual unsigned int& operator[](int i) const = 0;
    virtual unsigned short& operator[](unsigned short i) const = 0;
    virtual unsigned int GetAt(int i) const = 0;
    virtual void SetAt(int i, unsigned int value) = 0;
    virtual void* Indices() const = 0;
    virtual bool CheckShortIndex() const = 0;

protected:
    EPrimitiveType mPrimitiveType;
};

class SimpleIndexBufferBuilder : public IIndexBufferBuilder, public IClone, public HeapOperators {
public:
    explicit SimpleIndexBufferBuilder(int capacity);
    // With shortIndices, 16-bit storage (values keep their low 16 bits).
    SimpleIndexBufferBuilder(int capacity, bool shortIndices);
    // A copy of the source's indices, in its width, with capacity = count.
    explicit SimpleIndexBufferBuilder(const SimpleIndexBufferBuilder* source);
    SimpleIndexBufferBuilder(const SimpleIndexBufferBuilder&) = delete;
    SimpleIndexBufferBuilder& operator=(const SimpleIndexBufferBuilder&) = delete;
    ~SimpleIndexBufferBuilder() override;

    int Capacity() const override { return mCapacity; }
    // Resizes the storage in use to n indices (the count is cut to n); a
    // negative n or a failed allocation is refused with false.
    bool SetCapacity(int n) override;
    // Grows to 2 (start + n) when start + n passes the capacity; refuses a
    // negative start or a size past the largest int.
    bool CheckSize(int start, int n) override;
    bool AddTriangle(int a, int b, int c) override;
    bool AddIndex(int index) override {
        if (mCount < mCapacity) {  // the common case: room left
            Store(mCount++, static_cast<unsigned int>(index));
            return true;
        }
        return AddIndexGrowing(index);
    }
    bool AddIndices(int start, int n, const unsigned int* source, int base) override;
    bool AddIndices(int start, int n, const unsigned short* source, int base) override;
    bool SetIndices(int destination, int start, int n, const unsigned int* source, int base) override;
    bool SetIndices(int destination, int start, int n, const unsigned short* source, int base) override;
    void Clear() override;
    int Count() const override { return mCount; }
    // Positions outside the storage answer a scratch slot, never memory
    // beyond the storage.
    unsigned int& operator[](int i) const override;
    unsigned short& operator[](unsigned short i) const override;
    unsigned int GetAt(int i) const override;
    void SetAt(int i, unsigned int value) override;
    void* Indices() const override;
    bool CheckShortIndex() const override;
    IClone* Clone() const override;

private:
    bool AddIndexGrowing(int index);
    template <class S>
    bool AppendRun(int start, int n, const S* source, int base);
    template <class S>
    bool WriteRun(int destination, int start, int n, const S* source, int base);
    void Store(int position, unsigned int value) {
        if (mIndices16)
            mIndices16[position] = static_cast<unsigned short>(value);
        else
            mIndices32[position] = value;
    }

    int mCapacity;
    int mCount;
    unsigned int* mIndices32;
    unsigned short* mIndices16;
};

}  // namespace VRX::Objects
