#pragma once
// The index buffer builder: collects 16-bit or 32-bit vertex indices in
// system memory (width chosen at construction) and turns them into an index
// buffer through the buffer cache; it can also edit an index buffer in place.

#include "vrx/devices/geometry/Buffers.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Devices {

class IndexBufferBuilder : public VRX::Objects::IIndexBufferBuilder,
                           public VRX::Objects::IClone,
                           public VRX::Objects::NetObjectCountImpl<IndexBufferBuilder> {
public:
    IndexBufferBuilder(int capacity, bool sixteenBit);
    explicit IndexBufferBuilder(AIndexBuffer* buffer);
    explicit IndexBufferBuilder(const IndexBufferBuilder* other);
    IndexBufferBuilder(const IndexBufferBuilder&) = delete;
    IndexBufferBuilder& operator=(const IndexBufferBuilder&) = delete;
    ~IndexBufferBuilder() override;

    int Capacity() const override { return mCapacity; }
    bool SetCapacity(int capacity) override;
    bool CheckSize(int start, int more) override;
    bool AddTriangle(int a, int b, int c) override;
    bool AddIndex(int index) override;
    bool AddIndices(int first, int count, const unsigned int* values, int base) override;
    bool AddIndices(int first, int count, const unsigned short* values, int base) override;
    bool SetIndices(int at, int first, int count, const unsigned int* values, int base) override;
    bool SetIndices(int at, int first, int count, const unsigned short* values, int base) override;
    void Clear() override { mCount = 0; }
    int Count() const override { return mCount; }
    // Out of range, or without that width's storage, a scratch element.
    unsigned int& operator[](int i) const override;
    unsigned short& operator[](unsigned short i) const override;
    unsigned int GetAt(int i) const override;
    void SetAt(int i, unsigned int value) override;
    void* Indices() const override;
    bool CheckShortIndex() const override;

    virtual int EditBuffer(AIndexBuffer* buffer);
    virtual AIndexBuffer* EndEdit();
    VRX::Objects::IClone* Clone() const override { return new IndexBufferBuilder(this); }
    virtual bool IsFixedCapacity() const { return mEditBuffer != nullptr; }
    virtual bool AddIndices(AIndexBuffer* source, int base, VRX::Objects::EPrimitiveType type);
    virtual bool SetCount(int count);
    virtual AIndexBuffer* ToIndexBuffer(AVirtualDevice* device, bool sixteenBit, EResourceUsage usage,
                                        EAccessFlags access, EBufferState state, bool flag);

private:
    template <class Dest, class Store, class Src>
    bool AddData(Dest* dest, AIndexBuffer* source, int& count, int base, int perPrimitive, int step, int total);
    template <class Src>
    bool Append(int at, int first, int count, const Src* values, int base, bool setCount);
    void Store(int i, long long value);
    void FreeArrays();

    int mCapacity = 0;
    int mCount = 0;
    unsigned int* mIndices32 = nullptr;
    unsigned short* mIndices16 = nullptr;
    AIndexBuffer* mEditBuffer = nullptr;  // held
};

}  // namespace VRX::Devices
