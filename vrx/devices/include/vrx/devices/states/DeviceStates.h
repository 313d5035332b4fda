#pragma once
// Device state objects: rasterizer, depth-stencil, blend and sampler states,
// compared by value, with change masks and override resolution; the override
// record of an effect instance.

#include "vrx/devices/system/DeviceResource.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class ADrawContext;
class AVirtualDevice;

enum EFillMode : int { eFillPoint = 1, eFillWireframe = 2, eFillSolid = 3 };
enum ECull : int { eCullNone = 1, eCullFront = 2, eCullBack = 3 };
enum EBlend : int {
    eBlendZero = 1,
    eBlendOne = 2,
    eBlendSrcColor = 3,
    eBlendInvSrcColor = 4,
    eBlendSrcAlpha = 5,
    eBlendInvSrcAlpha = 6,
    eBlendDestAlpha = 7,
    eBlendInvDestAlpha = 8,
    eBlendDestColor = 9,
    eBlendInvDestColor = 10,
    eBlendSrcAlphaSat = 11,
    eBlendBothSrcAlpha = 12,
    eBlendBothInvSrcAlpha = 13,
    eBlendBlendFactor = 14,
    eBlendInvBlendFactor = 15,
};
enum EBlendOperation : int {
    eBlendOpAdd = 1,
    eBlendOpSubtract = 2,
    eBlendOpRevSubtract = 3,
    eBlendOpMin = 4,
    eBlendOpMax = 5
};
enum ECompare : int {
    eCompareNever = 1,
    eCompareLess = 2,
    eCompareEqual = 3,
    eCompareLessEqual = 4,
    eCompareGreater = 5,
    eCompareNotEqual = 6,
    eCompareGreaterEqual = 7,
    eCompareAlways = 8,
};
enum EStencilOperation : int {
    eStencilKeep = 1,
    eStencilZero = 2,
    eStencilReplace = 3,
    eStencilIncrSat = 4,
    eStencilDecrSat = 5,
    eStencilInvert = 6,
    eStencilIncr = 7,
    eStencilDecr = 8,
};
enum EColorWriteEnable : int {
    eWriteNone = 0,
    eWriteRed = 1,
    eWriteGreen = 2,
    eWriteBlue = 4,
    eWriteAlpha = 8,
    eWriteRGB = 7,
    eWriteAll = 15
};

// Device state type codes.
enum EDeviceStateType : int {
    eRasterizerStateType = 1,
    eDepthStencilStateType = 2,
    eBlendStateType = 4,
    eCombinedStateType = 7,
    eSamplerStateType = 256,
};

struct _SStencilOperation {
    int mStencilFail = eStencilKeep;
    int mDepthFail = eStencilKeep;
    int mPass = eStencilKeep;
    int mCompare = eCompareAlways;
    bool operator==(const _SStencilOperation& o) const {
        return mStencilFail == o.mStencilFail && mDepthFail == o.mDepthFail && mPass == o.mPass &&
               mCompare == o.mCompare;
    }
};

// Holder of the native object a device made for a state.
class DeviceObjectWrapper : public VRX::Objects::IDelete {
public:
    ~DeviceObjectWrapper() override = default;
    virtual void* Object() const = 0;
};

class IDeviceState : public IDeviceResource, public VRX::Objects::NetObjectCountImpl<IDeviceState> {
public:
    explicit IDeviceState(AVirtualDevice* device = nullptr) : IDeviceResource(device) {}
    IDeviceState(const IDeviceState& other)
        : IDeviceResource(other), NetObjectCountImpl<IDeviceState>(), mName(other.mName) {}
    int CurObjectCount() const override { return NetObjectCountImpl<IDeviceState>::mNetObjectCount; }
    AResourceCache* Owner() const override;
    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    bool OnDeviceLost() override { return true; }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override { return true; }

    virtual bool Initialize() = 0;
    virtual int DeviceStateType() const = 0;
    virtual bool Activate(ADrawContext& context, bool force) = 0;

    static int LiveStates() { return NetObjectCountImpl<IDeviceState>::mNetObjectCount; }

protected:
    VRX::Objects::UString* mName = nullptr;
};

// Shared parts of the four state classes: the device object and cloning.
template <class Self>
class TDeviceState : public IDeviceState, public VRX::Objects::NetObjectCountImpl<Self> {
public:
    explicit TDeviceState(AVirtualDevice* device) : IDeviceState(device) {}
    TDeviceState(const TDeviceState& other) : IDeviceState(other), VRX::Objects::NetObjectCountImpl<Self>() {}
    ~TDeviceState() override { DeleteDeviceObject(); }

    bool Initialize() override { return true; }
    bool DisposeResource() override {
        DeleteDeviceObject();
        return true;
    }
    void* DeviceObject() const { return mDeviceObject ? mDeviceObject->Object() : nullptr; }
    void DeviceObject(DeviceObjectWrapper* wrapper) {
        if (wrapper == mDeviceObject) return;
        DeleteDeviceObject();
        mDeviceObject = wrapper;
    }
    DeviceObjectWrapper* DeviceObjectHolder() const { return mDeviceObject; }
    static int ClassCount() { return VRX::Objects::NetObjectCountImpl<Self>::mNetObjectCount; }

protected:
    void DeleteDeviceObject() {
        DeviceObjectWrapper* w = mDeviceObject;
        mDeviceObject = nullptr;
        if (w) w->Delete();
    }
    DeviceObjectWrapper* mDeviceObject = nullptr;
};

class ARasterizerState : public TDeviceState<ARasterizerState> {
public:
    explicit ARasterizerState(AVirtualDevice* device = nullptr) : TDeviceState(device) {}
    ARasterizerState(const ARasterizerState& other);
    ARasterizerState& operator=(const ARasterizerState& other);

    int DeviceStateType() const override { return eRasterizerStateType; }
    bool Activate(ADrawContext& context, bool force) override;
    int SizeInMemory(EMemoryScope) const override { return static_cast<int>(sizeof(ARasterizerState)); }
    virtual bool ValueEquals(const ARasterizerState* other) const;
    virtual ARasterizerState* Clone() const { return new ARasterizerState(*this); }
    // The cached state with this state's values and the override's fields
    // that this state did not set itself.
    ARasterizerState* Resolve(AVirtualDevice* device, const ARasterizerState* override) const;

    float DepthBiasFloat() const;
    int DepthBiasInt() const { return mDepthBias; }
    void DepthBias(float value);
    void DepthBiasBits(int value);

    unsigned short mChangeMask = 0;
    EFillMode FillMode = eFillSolid;
    ECull CullMode = eCullBack;
    bool ColorInterpolationEnable = true;
    bool DepthBiasIsFloat = false;
    int mDepthBias = 0;
    float DepthBiasClamp = 0.0f;
    float SlopeScaledDepthBias = 0.0f;
    bool DepthClipEnable = true;
    bool ScissorEnable = false;
    bool MultisampleEnable = false;
    bool AntialiasedLineEnable = false;
    float PointSize = 1.0f;

private:
    void CopyValues(const ARasterizerState& other);
};

class ADepthStencilState : public TDeviceState<ADepthStencilState> {
public:
    ADepthStencilState() : TDeviceState(nullptr) {}
    explicit ADepthStencilState(AVirtualDevice* device) : TDeviceState(device) {}
    ADepthStencilState(const ADepthStencilState& other);

    int DeviceStateType() const override { return eDepthStencilStateType; }
    bool Activate(ADrawContext& context, bool force) override;
    int SizeInMemory(EMemoryScope) const override { return static_cast<int>(sizeof(ADepthStencilState)); }
    virtual bool ValueEquals(const ADepthStencilState* other) const;
    virtual ADepthStencilState* Clone() const { return new ADepthStencilState(*this); }
    ADepthStencilState* Resolve(AVirtualDevice* device, const ADepthStencilState* override) const;

    unsigned short mChangeMask = 0;
    bool DepthEnable = true;
    bool DepthWriteEnable = true;
    ECompare DepthFunction = eCompareLess;
    bool StencilEnable = false;
    unsigned char StencilReadMask = 255;
    unsigned char StencilWriteMask = 255;
    _SStencilOperation FrontFace;
    _SStencilOperation BackFace;
    int ReferenceStencil = 0;
};

struct BlendTarget {
    bool BlendEnable = false;
    EBlend SourceBlend = eBlendOne;
    EBlend DestinationBlend = eBlendZero;
    EBlendOperation BlendOperation = eBlendOpAdd;
    EBlend AlphaSourceBlend = eBlendOne;
    EBlend AlphaDestinationBlend = eBlendZero;
    EBlendOperation AlphaBlendOperation = eBlendOpAdd;
    int WriteMask = eWriteAll;
    bool operator==(const BlendTarget& o) const {
        return BlendEnable == o.BlendEnable && SourceBlend == o.SourceBlend &&
               DestinationBlend == o.DestinationBlend && BlendOperation == o.BlendOperation &&
               AlphaSourceBlend == o.AlphaSourceBlend && AlphaDestinationBlend == o.AlphaDestinationBlend &&
               AlphaBlendOperation == o.AlphaBlendOperation && WriteMask == o.WriteMask;
    }
};

class ABlendState : public TDeviceState<ABlendState> {
public:
    static constexpr int kTargets = 8;
    ABlendState() : TDeviceState(nullptr) {}
    explicit ABlendState(AVirtualDevice* device) : TDeviceState(device) {}
    ABlendState(const ABlendState& other);

    int DeviceStateType() const override { return eBlendStateType; }
    bool Activate(ADrawContext& context, bool force) override;
    int SizeInMemory(EMemoryScope) const override { return static_cast<int>(sizeof(ABlendState)); }
    virtual bool ValueEquals(const ABlendState* other) const;
    virtual ABlendState* Clone() const { return new ABlendState(*this); }
    ABlendState* Resolve(AVirtualDevice* device, const ABlendState* override) const;

    // The alpha factors that apply: the colour factors on a device without
    // separate alpha blending. A target outside 0 to 7 answers blend one
    // (source) and zero (destination), the defaults.
    EBlend AlphaSourceBlend(int target) const;
    EBlend AlphaDestinationBlend(int target) const;
    static bool ValidTarget(int target) { return target >= 0 && target < kTargets; }

    unsigned short mChangeMask = 0;
    bool AlphaToCoverageEnable = false;
    bool IndependentBlendEnable = false;
    vec4<float> BlendFactor{1.0f, 1.0f, 1.0f, 1.0f};
    unsigned int MultiSampleMask = 0xFFFFFFFFu;
    BlendTarget Targets[kTargets];
};

class ASamplerState : public TDeviceState<ASamplerState> {
public:
    ASamplerState() : TDeviceState(nullptr) {}
    explicit ASamplerState(AVirtualDevice* device) : TDeviceState(device) {}
    ASamplerState(const ASamplerState& other);

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();

    int DeviceStateType() const override { return eSamplerStateType; }
    // A sampler needs a stage and a unit: reported, nothing set.
    bool Activate(ADrawContext& context, bool force) override;
    int SizeInMemory(EMemoryScope) const override { return static_cast<int>(sizeof(ASamplerState)); }
    virtual bool ValueEquals(const ASamplerState* other) const;
    virtual bool Activate(ADrawContext& context, EShaderType stage, int unit, bool force);
    virtual void SetDefault();
    virtual ASamplerState* Clone() const { return new ASamplerState(*this); }

    int Filters = eFilterLinearCode;
    int AddressU = 1;
    int AddressV = 1;
    int AddressW = 1;
    float LODBias = 0.0f;
    int MaxAnisotropy = 1;
    vec4<float> BorderColor{0.0f, 0.0f, 0.0f, 0.0f};
    float MinLOD = 0.0f;
    float MaxLOD = 16.0f;
    bool LinearizeSRGB = false;
    bool MultiSampled = false;
    int ElementIndex = 0;
    int TextureCoordCount = 2;

private:
    static constexpr int eFilterLinearCode = 21;
    void CopyValues(const ASamplerState& other);
};

// The overrides of an effect instance: for each render-state kind, the
// override, the state it was last resolved against and the resolved state.
class OverrideDeviceState : public VRX::Objects::IClone,
                            public VRX::Objects::HeapOperators,
                            public VRX::Objects::NetObjectCountImpl<OverrideDeviceState> {
public:
    OverrideDeviceState() = default;
    OverrideDeviceState(const OverrideDeviceState& other);
    OverrideDeviceState& operator=(const OverrideDeviceState&) = delete;
    ~OverrideDeviceState() override;

    void RasterizerState(ARasterizerState* state);
    void DepthStencilState(ADepthStencilState* state);
    void BlendState(ABlendState* state);
    void Resolve(AVirtualDevice& device);
    void Restore(AVirtualDevice& device);
    int SizeInMemory(EMemoryScope scope) const;
    VRX::Objects::IClone* Clone() const override { return new OverrideDeviceState(*this); }
    bool ValueEquals(const OverrideDeviceState* other) const;

    ARasterizerState* mRasterizer[3] = {nullptr, nullptr, nullptr};
    ADepthStencilState* mDepthStencil[3] = {nullptr, nullptr, nullptr};
    ABlendState* mBlend[3] = {nullptr, nullptr, nullptr};
};

}  // namespace VRX::Devices
