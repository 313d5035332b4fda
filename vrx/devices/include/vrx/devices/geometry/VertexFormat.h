#pragma once
// Vertex formats: the ordered fields of one vertex (usage, type, offset,
// stream), built from a predefined layout code or field by field, sorted and
// resolved for the level of usages a consumer understands.

#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/system/DeviceResource.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Objects {
// Predefined vertex layout: a bit set (see VertexFormat::SetFormatBits).
using EVertexFormat = unsigned int;
}  // namespace VRX::Objects

namespace VRX::Devices {

using VRX::Objects::EVertexFormat;
using EVertexFieldUsage = int;
using EVertexFieldType = int;

// Custom mark inside a format's cached code.
constexpr unsigned int kVertexFormatCustom = 0x8000;

// The interned usage names that ResolveNamedFields recognises.
extern VRX::Objects::UString* gsVtxPosition;
extern VRX::Objects::UString* gsVtxNormal;
extern VRX::Objects::UString* gsVtxColor;
extern VRX::Objects::UString* gsVtxUVSet;
extern VRX::Objects::UString* gsVtxTangent;
extern VRX::Objects::UString* gsVtxBitangent;
extern VRX::Objects::UString* gsVtxPointSize;
extern VRX::Objects::UString* gsVtxBlendIndices;
extern VRX::Objects::UString* gsVtxBlendWeights;

// Bytes of a field type; 0 for unusable types.
int VertexFieldTypeSize(EVertexFieldType type);

class VertexField : public VRX::Objects::IClone {
public:
    VertexField();
    VertexField(EVertexFieldUsage usage, EVertexFieldType type, int offset, int stepRate,
                VRX::Objects::UString* name);
    VertexField(VRX::Objects::UString* usageName, EVertexFieldType type, VRX::Objects::UString* name);
    VertexField(const VertexField& other);
    VertexField& operator=(const VertexField& other) = default;
    ~VertexField() override;

    VRX::Objects::IClone* Clone() const override { return new VertexField(*this); }
    virtual bool ValueEquals(const VertexField* other) const;
    int SizeInMemory() const { return VertexFieldTypeSize(mType); }
    // The code bit of the field's usage (0x100 for a four-float colour).
    unsigned int CodeBit() const;

    EVertexFieldType mType;
    EVertexFieldUsage mUsage;
    short mOffset;
    short mStream;
    short mUsageIndex;
    short mInstanceStepRate;
    VRX::Objects::UString* mName;
    VRX::Objects::UString* mUsageName;

    static int mNetObjectCount;
};

class AVertexFormat : public IDeviceResource, public VRX::Objects::IVertexFormat, public VRX::Objects::IClone {
public:
    // Levels of usages a consumer understands.
    enum EVtxFieldSupport { kSupportBasic = 0, kSupportTangents = 1, kSupportAll = 2 };
    static constexpr int kMaxFields = 32;

    explicit AVertexFormat(AVirtualDevice* device = nullptr);
    AVertexFormat(const AVertexFormat& other);
    ~AVertexFormat() override;

    // The predefined code the fields equal; the flag adds the code bits of
    // fields whose type is not the default one.
    int FormatBits(bool withNonDefault) override = 0;
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return mNetObjectCount; }
    // The format cache of the device's caches; null without a device or
    // while the device system resets.
    AResourceCache* Owner() const override;
    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    bool OnDeviceLost() override { return true; }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override { return true; }

    virtual void* DeviceObject() const = 0;
    virtual void SetFormatBits(EVertexFormat code) = 0;
    virtual bool UsesDefaultFieldTypes() const = 0;
    virtual bool OverrideColorFormat(EVertexFormat code);
    virtual int StreamCount() const = 0;
    virtual bool ValueEquals(AVertexFormat* other) = 0;
    virtual int AddField(const VertexField& field) = 0;
    virtual void SetStdOffsets() = 0;
    virtual bool Contains(EVertexFieldUsage usage) = 0;
    virtual bool Contains(VRX::Objects::UString* usageName) const = 0;
    virtual bool ContainsName(VRX::Objects::UString* name) const = 0;
    virtual int IndexOf(EVertexFieldUsage usage) const = 0;
    virtual int IndexOf(EVertexFieldUsage usage, int usageIndex) const = 0;
    virtual int IndexOf(VRX::Objects::UString* usageName) const = 0;
    virtual int IndexOfName(VRX::Objects::UString* name) const = 0;
    virtual int Offset(EVertexFieldUsage usage) const = 0;
    virtual int SizeOf(EVertexFieldUsage usage) const = 0;
    virtual void ClearFields() = 0;
    virtual bool ResolveNamedFields(bool multiStream, EVtxFieldSupport support) = 0;
    virtual bool HasNamedFields() const = 0;
    virtual void SortFields(bool multiStream, EVtxFieldSupport support) = 0;
    virtual EVtxFieldSupport SortFields(EVtxFieldSupport support) = 0;
    virtual void ToMultiStream() = 0;
    virtual void ToSingleStream() = 0;
    virtual VRX::Objects::UString* GetUsageName(EVertexFieldUsage usage) const = 0;

    int FieldCount() const { return mFieldCount; }
    const VertexField& Field(int i) const { return mFields[i]; }
    int Stride() const { return mStride; }
    int SortedFor() const { return mSortedFor; }

    static int mNetObjectCount;

protected:
    VRX::Objects::UString* mName = nullptr;
    int mFieldCount = 0;
    VertexField mFields[kMaxFields];
    int mStride = 0;
    signed char mSortedFor = -1;
};

class VertexFormat : public AVertexFormat {
public:
    VertexFormat();
    explicit VertexFormat(EVertexFormat code);
    VertexFormat(const VertexFormat& other);
    ~VertexFormat() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();

    int FormatBits(bool withNonDefault) override;
    VRX::Objects::IClone* Clone() const override { return new VertexFormat(*this); }
    void* DeviceObject() const override;
    // Takes ownership of the device's realisation of the format; the one held
    // before is deleted.
    void DeviceObject(DeviceObjectWrapper* wrapper);
    // The device's realisation itself (the wrapper), null when none.
    DeviceObjectWrapper* DeviceObjectHolder() const { return mpDeviceObject; }
    void SetFormatBits(EVertexFormat code) override;
    bool UsesDefaultFieldTypes() const override { return (mFormatBits & kVertexFormatCustom) == 0; }
    int StreamCount() const override;
    bool ValueEquals(AVertexFormat* other) override;
    int AddField(const VertexField& field) override;
    void SetStdOffsets() override;
    bool Contains(EVertexFieldUsage usage) override;
    bool Contains(VRX::Objects::UString* usageName) const override { return IndexOf(usageName) >= 0; }
    bool ContainsName(VRX::Objects::UString* name) const override { return IndexOfName(name) >= 0; }
    int IndexOf(EVertexFieldUsage usage) const override;
    int IndexOf(EVertexFieldUsage usage, int usageIndex) const override;
    int IndexOf(VRX::Objects::UString* usageName) const override;
    int IndexOfName(VRX::Objects::UString* name) const override;
    int Offset(EVertexFieldUsage usage) const override;
    int SizeOf(EVertexFieldUsage usage) const override;
    void ClearFields() override;
    int SizeInMemory(EMemoryScope scope) const override;
    bool OnDeviceLost() override { return DisposeResource(); }
    bool OnDeviceDispose() override { return DisposeResource(); }
    bool DisposeResource() override;
    bool ResolveNamedFields(bool multiStream, EVtxFieldSupport support) override;
    bool HasNamedFields() const override;
    void SortFields(bool multiStream, EVtxFieldSupport support) override;
    EVtxFieldSupport SortFields(EVtxFieldSupport support) override;
    void ToMultiStream() override;
    void ToSingleStream() override;
    VRX::Objects::UString* GetUsageName(EVertexFieldUsage usage) const override;

    static EVertexFieldUsage GetStandardUsageByName(VRX::Objects::UString* name, EVtxFieldSupport support);
    short NextUsageIndex(int count, EVertexFieldUsage usage) const;
    static int SupportedUsageOrder(EVertexFieldUsage usage, EVtxFieldSupport support);
    bool CheckFieldOrder(EVtxFieldSupport support) const;
    static bool IsDefaultFieldType(const VertexField& field);

    unsigned int CachedFormatBits() const { return mFormatBits; }
    static int mNetObjectCount;

private:
    // Field a goes before field b in the sort order of the level.
    bool SortsBefore(const VertexField& a, const VertexField& b, EVtxFieldSupport support) const;
    int MaxTextureCoordinates() const;

    DeviceObjectWrapper* mpDeviceObject = nullptr;
    unsigned int mFormatBits = 0;
    unsigned int mNonDefaultTypeBits = 0;
};

}  // namespace VRX::Devices
