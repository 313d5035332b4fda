#pragma once
// The draw context: the state handed to every draw call. It names the device
// and the current render item (with that item's geometry, effect instance and
// draw method cached), holds the camera (world, view and projection matrices,
// their locales and the derived matrices computed on demand), the graphic
// schemes, clipping planes and the per-draw settings that effects read as
// system shader parameters.
//
// mCacheFlags: a set bit says that a cache is current, except bits 9, 21 and
// 50, which say that the world, projection and view have been installed.

#include <atomic>
#include <cstdint>

#include "vrx/devices/states/DeviceStates.h"
#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/primitives/Vec.h"
#include "vrx/objects/surfaces/XPlaneSet.h"

namespace VRX::Objects {
class ALocale;
}

namespace VRX::Devices {

class AVirtualDevice;
class ADrawContext;
class IRenderItem;
class IRenderGeom;
class EffectInstance;
class GraphicScheme;
class ShaderStageSet;
class TextureInstance;
class ISelectionRegion;

// One frame callback: a function and its user data.
template <class F>
struct _Delegate {
    F mFunction = nullptr;
    void* mUserData = nullptr;
    bool operator==(const _Delegate& o) const { return mFunction == o.mFunction && mUserData == o.mUserData; }
};

template <class F>
struct _DelegateSet {
    using FunctionList = VRX::Objects::_ArrayList<_Delegate<F>, VRX::Objects::NoLifetime>;
};

using FrameCallback = void (*)(void*, ADrawContext&, void*);

// The begin- and end-frame callbacks of a draw context.
class FrameCBSet : public _DelegateSet<FrameCallback>::FunctionList {
public:
    void Add(FrameCallback function, void* userData) { Append(_Delegate<FrameCallback>{function, userData}); }
    // Calls every delegate in list order with (user data, context, data).
    void Execute(ADrawContext& context, void* data) const;
};

class ADrawContext : public VRX::Objects::ARefCounted,
                     public VRX::Objects::AAttachable,
                     public VRX::Objects::IClone,
                     public VRX::Objects::NetObjectCountImpl<ADrawContext> {
public:
    using SharedMatrix = VRX::Objects::SharedMatrix;
    using DrawMethod = void (*)(ADrawContext&);

    // Change kinds of Invalidate.
    static constexpr long long kChangeRenderItem = 1;
    static constexpr long long kChangeEffectInstance = 2;
    static constexpr long long kChangeRenderGeom = 4;
    static constexpr long long kChangeDrawMethod = 0x10;
    static constexpr long long kChangeWorld = 0x200;
    static constexpr long long kChangeWorldLocale = 0x20000;
    static constexpr long long kChangeProjection = 0x200000;
    static constexpr long long kChangeView = 0x4000000000000LL;
    static constexpr long long kChangeAll = -1;

    // The derived-matrix caches, each with the bit of mCacheFlags that says
    // it is current (see kMatrixCacheBits).
    enum EMatrixCache {
        kWorldTranspose, kWorldInverse, kWorldInverseTranspose,
        kViewCache, kViewTranspose, kViewInverse, kViewInverseTranspose,
        kProjTranspose, kProjInverse, kProjInverseTranspose,
        kViewProj, kViewProjTranspose, kViewProjInverse, kViewProjAdjoint,
        kWorldView, kWorldViewTranspose, kWorldViewInverse, kWorldViewInverseTranspose,
        kWorldViewProj, kWorldViewProjTranspose, kWorldViewProjInverse, kWorldViewProjAdjoint,
        kDDProj, kDDProjTranspose, kDDProjInverse, kDDProjInverseTranspose,
        kDDViewProj, kDDViewProjTranspose, kDDViewProjInverse, kDDViewProjInverseTranspose,
        kDDWorldViewProj, kDDWorldViewProjTranspose, kDDWorldViewProjInverse, kDDWorldViewProjAdjoint,
        kViewLocaleProj, kTextureInverseTranspose, kTextureInverseWorldAdjoint,
        kMatrixCacheCount
    };
    static const int kMatrixCacheBits[kMatrixCacheCount];

    explicit ADrawContext(AVirtualDevice* device = nullptr);
    ADrawContext(ADrawContext& source);
    ADrawContext(const ADrawContext&) = delete;
    ADrawContext& operator=(const ADrawContext&) = delete;
    ~ADrawContext() override;

    virtual int CurObjectCount() const { return NetObjectCountImpl<ADrawContext>::mNetObjectCount; }

    // Screen mapping (see DrawContextScreen.cpp).
    virtual void ScreenPointToWorldRay(vec3<float>& origin, vec3<float>& direction, int x, int y);
    virtual bool WorldPointToScreenPoint(const vec3<float>& point, vec2<float>& pixel);
    virtual float WidthToScreen(float width);
    virtual void BeginFrame(void* data);
    virtual void EndFrame(void* data);
    // A heap copy (see the copying constructor).
    VRX::Objects::IClone* Clone() const override;

    AVirtualDevice* VirtualDevice() const { return mDevice; }
    void VirtualDevice(AVirtualDevice* device);

    // --- state, caches and lifecycle ---
    bool IsSet(int bit) const { return (mCacheFlags.load(std::memory_order_acquire) >> bit) & 1u; }
    void SetBit(int bit) { mCacheFlags.fetch_or(1ull << bit, std::memory_order_acq_rel); }
    void Invalidate(long long kind);
    void SetRenderItem(IRenderItem* item);
    IRenderItem* RenderItem() const { return mRenderItem; }
    // Holds the geometry of the current item (standard drawing caches it).
    void RenderGeom(IRenderGeom* geom);

    void GlobalGraphicScheme(GraphicScheme* scheme);
    GraphicScheme* GlobalGraphicScheme() const;
    void LocalGraphicScheme(GraphicScheme* scheme);
    GraphicScheme* LocalGraphicScheme() const { return mLocalScheme; }
    GraphicScheme* ActiveGraphicScheme() const;
    // A process-wide default scheme, made once; ClearEmptyGraphicScheme
    // releases it.
    static GraphicScheme* EmptyGraphicScheme();
    static void ClearEmptyGraphicScheme();
    void LocalShaderStageSet(ShaderStageSet* set);
    ShaderStageSet* LocalShaderStageSet() const { return mLocalShaderStages; }
    void ClippingPlanes(VRX::Objects::APlaneSetBase* set);
    VRX::Objects::APlaneSetBase* ClippingPlanes() const { return mClippingPlanes; }

    // 1 for a level up to 8, else 4 (also for NaN).
    static float DefaultLODforDeviceCB(float level);
    // mLODCallback of mGeomLOD clamped below at 0; 1 without a callback.
    float GeomLODParameter() const;

    // --- matrices, locales and device-dependent projection ---
    void SetWorldMatrix(SharedMatrix* matrix);
    void SetViewMatrix(SharedMatrix* matrix, VRX::Objects::ALocale* locale, const double* absoluteView = nullptr);
    void SetProjMatrix(SharedMatrix* matrix, const double* absoluteProj = nullptr);
    void SetWorldMatrixWithOffset(VRX::Objects::ADevMatrix* m, const vec3<float>& offset);
    SharedMatrix* CurrentWorldMatrix();
    SharedMatrix* ViewMatrix();
    SharedMatrix* ViewProjMatrix();
    SharedMatrix* ViewLocaleProjMatrix();
    SharedMatrix* ViewProjInverse();
    SharedMatrix* DeviceDependentProjMatrix();
    SharedMatrix* DeviceDependentViewProjMatrix();
    // The projection as installed (the identity before one is set).
    SharedMatrix* ProjMatrix() const { return mProjMatrix; }
    SharedMatrix* InstalledViewMatrix() const { return mViewMatrix; }
    SharedMatrix* MatrixCache(EMatrixCache which) const { return mMatrixCaches[which]; }
    // Stores a derived matrix into its cache unless another thread did
    // (double-checked under the spin lock) and answers the cache.
    SharedMatrix* StoreMatrix(EMatrixCache which, const VRX::Objects::ADevMatrix& value);
    bool IsCached(EMatrixCache which) const { return IsSet(kMatrixCacheBits[which]); }
    // Derived transforms of the system shader parameters (DrawContextTransforms.cpp).
    SharedMatrix* WorldInverse();
    SharedMatrix* WorldViewMatrix();
    SharedMatrix* WorldViewProjMatrix();
    SharedMatrix* DeviceDependentWorldViewProjMatrix();
    SharedMatrix* DeviceDependentWorldViewProjAdjoint();
    SharedMatrix* ViewInverse();
    SharedMatrix* ProjInverse();
    SharedMatrix* DeviceDependentViewProjInverse();
    SharedMatrix* ViewProjAdjoint();
    // The clipping planes in single precision and in the world locale
    // (cached until the planes or the locale change).
    VRX::Objects::XPlaneSet<float>* ClippingPlanesSingle() const;
    VRX::Objects::XPlaneSet<float>* ClippingPlanesInWorldLocale() const;
    // The current item's geometry, cached like the world matrix.
    IRenderGeom* CurrentRenderGeom();
    // A missing view or projection is reported and replaced by the identity
    // (the set bit stays clear, so the report repeats).
    void EnsureView();
    void EnsureProjection();
    // Cached eye position and view directions.
    const vec3<float>& ViewPosition();
    const vec3<float>& ViewDirection();
    const vec3<float>& ViewUp();
    const vec3<float>& ViewRight();

    // --- frustum, view planes and screen mapping ---
    vec2<int> TargetSize() const;
    vec2<int> ViewportSize() const;
    vec2<int> ViewportOrigin() const;
    VRX::Objects::SBox3& FrustumBox();
    void ComputeViewPlanes();

    // ---- members (public: the draw manager, items, effects and cameras
    // read and write them directly) ----
    std::atomic<std::uint64_t> mCacheFlags{0};
    AVirtualDevice* mDevice = nullptr;  // held
    IRenderItem* mRenderItem = nullptr;  // held
    IRenderGeom* mRenderGeom = nullptr;  // held
    DrawMethod mDrawMethodCB = nullptr;
    DrawMethod mDrawMethodOverride = nullptr;
    EffectInstance* mEffectInstance = nullptr;          // borrowed
    EffectInstance* mOverrideEffectInstance = nullptr;  // borrowed
    VRX::Objects::SBox3 mFrustumBox;
    float mBackgroundColor[4] = {0, 0, 0, 1};
    SharedMatrix* mWorldMatrix = nullptr;  // held
    SharedMatrix* mMatrixCaches[kMatrixCacheCount] = {};  // held
    SharedMatrix* mViewMatrix = nullptr;  // held
    SharedMatrix* mProjMatrix = nullptr;  // held
    VRX::Objects::ALocale* mWorldLocale = nullptr;  // borrowed
    VRX::Objects::ALocale* mViewLocale = nullptr;   // borrowed
    vec3<float> mViewPosition, mViewDirection, mViewUp, mViewRight;
    mat4<double> mAbsoluteView;
    mat4<double> mAbsoluteProj;
    bool mLeftHanded = true;
    double mAnimationTime = 0.0;
    GraphicScheme* mGlobalScheme = nullptr;  // held (mutable through the lazy default)
    GraphicScheme* mLocalScheme = nullptr;   // held
    ShaderStageSet* mLocalShaderStages = nullptr;  // held
    float mUnlitScale = 1.0f;
    FrameCBSet mBeginFrameCBs;
    FrameCBSet mEndFrameCBs;
    VRX::Objects::XPlaneSet<float>* mViewPlanes = nullptr;  // held
    VRX::Objects::APlaneSetBase* mClippingPlanes = nullptr;  // held
    VRX::Objects::XPlaneSet<float>* mClippingPlanesSingle = nullptr;  // held
    VRX::Objects::APlaneSetBase* mClippingPlanesDouble = nullptr;  // held
    VRX::Objects::XPlaneSet<float>* mClippingPlanesWorld = nullptr;  // held
    VRX::Objects::ALocale* mClippingPlanesWorldLocale = nullptr;  // borrowed
    int* mViewPlaneOctants = nullptr;  // owned, six codes
    float mLODFactor = 0.0f;
    float mLODExtent = 0.0f;
    int mGeomLOD = 0;
    int mTextureLOD = 0;
    int mEffectLOD = 0;
    float (*mLODCallback)(float) = &DefaultLODforDeviceCB;
    float mExtraColorAndAlpha[4] = {1, 1, 1, 1};
    bool mAlphaTest = false;
    ECompare mAlphaTestFunction = eCompareAlways;
    float mAlphaTestReference = 0.0f;
    bool mLocalViewer = false;
    bool mFlipBackFacingNormals = false;
    bool mVertexColorIsDWORD = false;
    bool mDeviceDependentProjection = false;
    float mDrawOrderZ = 0.0f;
    int mDepthPriority = 0;
    TextureInstance* mDepthPeelingTexture = nullptr;  // held
    ISelectionRegion* mSelectionRegion = nullptr;  // borrowed
    bool mAborted = false;
    bool mHasAbsoluteView = false;
    bool mHasAbsoluteProj = false;
    VRX::Objects::Threads::SpinMutex mSpinLock;
    float mTileScale[2] = {1, 1};
    float mTileOffset[2] = {0, 0};
    int mIteratorFilter = 3;
    bool mParallel = false;
    bool mSingleThreadedDevice = false;
    bool mSceneBegun = false;
    bool mSortedTransparency = false;
    float mLineWeight = 1.0f;
    bool mTranslucency = false;
    TextureInstance* mThicknessMap = nullptr;  // held
    // Replace the two held textures (reference taken on the new one).
    void DepthPeelingTexture(TextureInstance* texture);
    void ThicknessMap(TextureInstance* texture);

private:
    // A new identity for each of the derived caches.
    void InitializeMatrices();
    void ClearBits(std::uint64_t bits) { mCacheFlags.fetch_and(~bits, std::memory_order_acq_rel); }
    // The lock-protected fill pattern: computes into cache `which` when its
    // bit is clear, testing the bit again under mSpinLock.
    template <class F>
    SharedMatrix* Cached(EMatrixCache which, F&& compute);
    static void Hold(SharedMatrix*& slot, SharedMatrix* matrix);
};

}  // namespace VRX::Devices
