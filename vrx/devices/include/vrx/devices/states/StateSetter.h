#pragma once
// Scoped state changes: a setter captures the device's rasterizer,
// depth-stencil and blend states, builds modified copies field by field,
// commits the shared cached equivalents and restores what it captured. The
// converter turns script names of state changes and values into codes.

#include "vrx/devices/states/DeviceStates.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class ADrawContext;
class AVirtualDevice;

class StateSetter : public VRX::Objects::HeapOperators, public VRX::Objects::NetObjectCountImpl<StateSetter> {
public:
    explicit StateSetter(AVirtualDevice* device);
    StateSetter(const StateSetter&) = delete;
    StateSetter& operator=(const StateSetter&) = delete;

    virtual void Commit();
    virtual ~StateSetter();
    virtual void Initialization(AVirtualDevice& device);
    virtual bool CommitIfValid(bool resync);
    virtual void RestorePreviousState();

    void CommitNewStates();
    void SetRasterizeState(ARasterizerState* state, bool shared);
    void SetDepthStencilState(ADepthStencilState* state, bool shared);
    void SetBlendState(ABlendState* state, bool shared);
    // Prepare the pending state of a kind for writing; false when there is
    // nothing captured to clone from.
    bool AllocOrCloneRastStateIfNeeded();
    bool AllocOrCloneDepthStencilStateIfNeeded();
    bool AllocOrCloneBlendStateIfNeeded();

    void FillMode(EFillMode mode);
    void CullMode(ECull mode);
    void ColorInterpolationEnable(bool enable);
    void DepthBias(float bias);
    void DepthBiasBits(int bias);
    void DepthBiasClamp(float clamp);
    void SlopeScaledDepthBias(float bias);
    void DepthClipEnable(bool enable);
    void ScissorEnable(bool enable);
    void MultisampleEnable(bool enable);
    void AntialiasedLineEnable(bool enable);
    void PointSize(float size);
    void BlendFactor(const vec4<float>& factor);
    void AlphaToCoverageEnable(bool enable);
    void IndependentBlendEnable(bool enable);
    // Per-target setters ignore targets outside 0 to 7.
    void SetBlendEnable(int target, bool enable);
    void SetWriteMask(int target, EColorWriteEnable mask);
    void SourceBlend(int target, EBlend blend);
    void DestinationBlend(int target, EBlend blend);
    void BlendOperation(int target, EBlendOperation operation);
    void AlphaSourceBlend(int target, EBlend blend);
    void AlphaDestinationBlend(int target, EBlend blend);
    void AlphaBlendOperation(int target, EBlendOperation operation);
    void MultiSampleMask(unsigned int mask);
    void DepthEnable(bool enable);
    void DepthWriteEnable(bool enable);
    void DepthFunction(ECompare function);
    void StencilEnable(bool enable);
    void StencilReadMask(unsigned char mask);
    void StencilWriteMask(unsigned char mask);
    void ReferenceStencil(int reference);
    // A null operation record is ignored.
    void StencilFrontFaceOp(const _SStencilOperation* operation);
    void StencilBackFaceOp(const _SStencilOperation* operation);

    AVirtualDevice* Device() const { return mDevice; }
    ARasterizerState* PendingRasterizer() const { return mNewRasterizer; }
    ADepthStencilState* PendingDepthStencil() const { return mNewDepthStencil; }
    ABlendState* PendingBlend() const { return mNewBlend; }
    ARasterizerState* CapturedRasterizer() const { return mPrevRasterizer; }
    ADepthStencilState* CapturedDepthStencil() const { return mPrevDepthStencil; }
    ABlendState* CapturedBlend() const { return mPrevBlend; }
    bool Valid(int kind) const { return mValid[kind]; }

protected:
    enum Kind { kRasterizer = 0, kDepthStencil = 1, kBlend = 2 };
    ARasterizerState* EditRasterizer();
    ADepthStencilState* EditDepthStencil();
    ABlendState* EditBlend();

    AVirtualDevice* mDevice;
    ARasterizerState* mPrevRasterizer = nullptr;
    ADepthStencilState* mPrevDepthStencil = nullptr;
    ABlendState* mPrevBlend = nullptr;
    ARasterizerState* mNewRasterizer = nullptr;
    ADepthStencilState* mNewDepthStencil = nullptr;
    ABlendState* mNewBlend = nullptr;
    bool mValid[3] = {false, false, false};
    bool mShared[3] = {false, false, false};
    // The kind was captured at least once (a captured state may be null).
    bool mCaptured[3] = {false, false, false};
};

class ExtendedStateSetter : public StateSetter, public VRX::Objects::NetObjectCountImpl<ExtendedStateSetter> {
public:
    explicit ExtendedStateSetter(ADrawContext* context);
    void Commit() override;
    ~ExtendedStateSetter() override;
    using StateSetter::Initialization;
    void Initialization(ADrawContext* context);
    bool CommitIfValid(bool resync) override;
    void RestorePreviousState() override;

    void AlphaTestEnabled(bool enable);
    void AlphaTestFunction(ECompare function);
    void AlphaTestReference(float reference);

    bool AlphaTestChanged() const { return mAlphaChanged; }
    float NewAlphaTestReference() const { return mNewReference; }

private:
    ADrawContext* mContext;
    bool mPrevEnable = false;
    ECompare mPrevFunction = eCompareAlways;
    float mPrevReference = 0.0f;
    bool mNewEnable = false;
    ECompare mNewFunction = eCompareAlways;
    float mNewReference = 0.0f;
    bool mAlphaChanged = false;
    bool mFirstCycle = true;
};

class StateChangeConverter {
public:
    using UString = VRX::Objects::UString;
    StateChangeConverter() = delete;
    static int StringToStateChangeOp(UString* name);
    static int StringToFillMode(UString* name);
    static int StringToCullMode(UString* name);
    static int StringToMultiSampleType(UString* name);
    static int StringToColorWriteEnable(UString* name);
    static int StringToBlend(UString* name);
    static int StringToBlendOperation(UString* name);
    static int StringToCompare(UString* name);
    static int StringToStencilOperation(UString* name);
};

}  // namespace VRX::Devices
