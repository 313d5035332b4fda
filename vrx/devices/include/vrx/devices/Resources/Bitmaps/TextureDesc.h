#pragma once
// What an effect parameter's annotations say about the texture it wants
// ("resourcename", "resourcetype", "format", "function", "width", "height",
// "depth", "dimensions"), and the attachment that names the effect parameter
// receiving the texture matrix of a baked procedural texture.

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class ATextureDesc : public VRX::Objects::IClone, public VRX::Objects::NetObjectCountImpl<ATextureDesc> {
public:
    using UString = VRX::Objects::UString;

    // Unknown format, 1 x 1 x 1, no names.
    ATextureDesc() = default;
    ATextureDesc(const ATextureDesc& other) = default;
    ATextureDesc& operator=(const ATextureDesc& other) = default;
    // A "surface" of the given size and format, depth 1.
    ATextureDesc(int width, int height, EFormat format);
    ~ATextureDesc() override = default;

    // A new copy; the caller deletes it.
    VRX::Objects::IClone* Clone() const override { return new ATextureDesc(*this); }
    static int CurObjectCount() { return NetObjectCount(); }

    bool mAnnotated = false;
    UString* mResourceName = nullptr;
    UString* mResourceType = nullptr;
    UString* mFormatName = nullptr;
    UString* mFunctionName = nullptr;
    void* mReserved[3] = {nullptr, nullptr, nullptr};
    EFormat mFormat = VRX::Objects::EFORMAT_UNKNOWN;
    int mWidth = 1;
    int mHeight = 1;
    int mDepth = 1;
};

// Attached to a texture instance under "ParameterDependencyInfo": the index
// of the effect parameter that receives the instance's texture matrix.
class ParameterDependencyInfo : public VRX::Objects::IDelete,
                                public VRX::Objects::IBaseInterface,
                                public VRX::Objects::NetObjectCountImpl<ParameterDependencyInfo> {
public:
    explicit ParameterDependencyInfo(int parameterIndex = 0) : mParameterIndex(parameterIndex) {}

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    // The interned "ParameterDependencyInfo", also the attachment key.
    static VRX::Objects::UString* InterfaceID();
    static int CurObjectCount() { return NetObjectCount(); }

    int mParameterIndex;
};

}  // namespace VRX::Devices
