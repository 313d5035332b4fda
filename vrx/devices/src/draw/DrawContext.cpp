#include "vrx/devices/draw/DrawContext.h"

#include <cmath>
#include <mutex>

#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/devices/effects/Material.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/GridLocaleStrategy.h"

namespace VRX::Devices {

using VRX::Objects::ADevMatrix;
using VRX::Objects::ALocale;
using VRX::Objects::APlaneSetBase;
using VRX::Objects::SharedMatrix;
using VRX::Objects::XPlaneSet;

const int ADrawContext::kMatrixCacheBits[kMatrixCacheCount] = {
    10, 11, 12, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
    34, 35, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 52, 53};

namespace {

constexpr std::uint64_t Bits(int from, int to) {
    std::uint64_t r = 0;
    for (int b = from; b <= to; ++b) r |= 1ull << b;
    return r;
}
constexpr std::uint64_t Bit(int b) { return 1ull << b; }

constexpr std::uint64_t kWorldBits = Bits(9, 12) | Bits(29, 36) | Bits(46, 49);
constexpr std::uint64_t kWorldLocaleBits = Bit(8) | Bits(13, 20) | Bits(25, 37) | Bits(42, 49);
constexpr std::uint64_t kProjectionBits = Bit(8) | Bit(14) | Bits(21, 28) | Bits(33, 49) | Bit(51);
constexpr std::uint64_t kRenderItemBits = Bits(0, 4) | kWorldBits | Bit(52) | Bit(53);

// The process-wide default scheme of EmptyGraphicScheme.
struct EmptySchemeHolder {
    std::mutex mMutex;
    GraphicScheme* mScheme = nullptr;
    ~EmptySchemeHolder() {
        if (mScheme) mScheme->ReleaseRef();
    }
};
EmptySchemeHolder& EmptyScheme() {
    static EmptySchemeHolder holder;
    return holder;
}

template <class T>
void HoldRef(T*& slot, T* value) {
    if (value) value->AddRef();
    T* old = slot;
    slot = value;
    if (old) old->ReleaseRef();
}

mat4<double> Multiply(const mat4<double>& a, const mat4<double>& b) {
    mat4<double> r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += a(i, k) * b(k, j);
            r(i, j) = s;
        }
    return r;
}

ADevMatrix ToSingle(const mat4<double>& d) {
    ADevMatrix r;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(d.m[i]);
    return r;
}

// A double matrix in single precision, relative to a locale when there is one.
ADevMatrix RelativeTo(ALocale* locale, const mat4<double>& d) {
    return locale ? locale->CalculateRelativeViewTransform(d) : ToSingle(d);
}

VRX::Objects::ALocaleStrategy* StrategyOf(ALocale* locale) {
    auto* grid = dynamic_cast<VRX::Objects::GridLocaleStrategy::GridLocale*>(locale);
    return grid ? grid->Strategy() : nullptr;
}

// The device's projection conventions applied to a projection (half-pixel
// shift when pixel centres are integers, depth [0, 1] to [-1, 1] when the
// device's depth does not start from zero); false when none applies.
template <class M>
bool AdjustProjection(M& p, float pixelCenter, bool depthFromZero, int w, int h) {
    if (pixelCenter == 0.0f) {
        for (int i = 0; i < 4; ++i) {
            p(i, 0) -= p(i, 3) / w;
            p(i, 1) += p(i, 3) / h;
        }
        return true;
    }
    if (!depthFromZero) {
        for (int i = 0; i < 4; ++i) p(i, 2) = 2 * p(i, 2) - p(i, 3);
        return true;
    }
    return false;
}

}  // namespace

void FrameCBSet::Execute(ADrawContext& context, void* data) const {
    for (int i = 0; i < Count(); ++i) {
        const auto& d = (*this)[i];
        if (d.mFunction) d.mFunction(d.mUserData, context, data);
    }
}

void ADrawContext::Hold(SharedMatrix*& slot, SharedMatrix* matrix) { HoldRef(slot, matrix); }

ADrawContext::ADrawContext(AVirtualDevice* device) {
    HoldRef(mDevice, device);
    if (mDevice) {
        const ADeviceCaps& caps = mDevice->Caps();
        mDeviceDependentProjection = caps.PixelCenter() == 0.0f ? true : !caps.DepthStartsFromZeroInNDC();
        mSingleThreadedDevice = !caps.SupportMultithreading();
    }
    Hold(mWorldMatrix, new SharedMatrix());
    Hold(mViewMatrix, new SharedMatrix());
    Hold(mProjMatrix, new SharedMatrix());
    InitializeMatrices();
    HoldRef(mViewPlanes, new XPlaneSet<float>(6, nullptr));
    mViewPlaneOctants = new int[6]();
}

ADrawContext::ADrawContext(ADrawContext& source)
    : ARefCounted(source), AAttachable(), IClone(), NetObjectCountImpl<ADrawContext>(source) {
    mCacheFlags.store(source.mCacheFlags.load());
    HoldRef(mDevice, source.mDevice);
    HoldRef(mRenderItem, source.mRenderItem);
    HoldRef(mRenderGeom, source.mRenderGeom);
    mDrawMethodCB = source.mDrawMethodCB;
    mDrawMethodOverride = source.mDrawMethodOverride;
    mEffectInstance = source.mEffectInstance;
    mOverrideEffectInstance = source.mOverrideEffectInstance;
    mFrustumBox = source.mFrustumBox;
    for (int i = 0; i < 4; ++i) mBackgroundColor[i] = source.mBackgroundColor[i];
    mWorldLocale = source.mWorldLocale;
    mViewPosition = source.mViewPosition;
    mViewDirection = source.mViewDirection;
    mViewUp = source.mViewUp;
    mViewRight = source.mViewRight;
    mLeftHanded = source.mLeftHanded;
    mAnimationTime = source.mAnimationTime;
    mUnlitScale = source.mUnlitScale;
    HoldRef(mViewPlanes, new XPlaneSet<float>(6, nullptr));
    HoldRef(mClippingPlanes, source.mClippingPlanes);
    mLODFactor = source.mLODFactor;
    mLODExtent = source.mLODExtent;
    mGeomLOD = source.mGeomLOD;
    mTextureLOD = source.mTextureLOD;
    mEffectLOD = source.mEffectLOD;
    mLODCallback = source.mLODCallback;
    for (int i = 0; i < 4; ++i) mExtraColorAndAlpha[i] = source.mExtraColorAndAlpha[i];
    mAlphaTest = source.mAlphaTest;
    mAlphaTestFunction = source.mAlphaTestFunction;
    mAlphaTestReference = source.mAlphaTestReference;
    mLocalViewer = source.mLocalViewer;
    mFlipBackFacingNormals = source.mFlipBackFacingNormals;
    mVertexColorIsDWORD = source.mVertexColorIsDWORD;
    mDeviceDependentProjection = source.mDeviceDependentProjection;
    mDrawOrderZ = source.mDrawOrderZ;
    mDepthPriority = source.mDepthPriority;
    HoldRef(mDepthPeelingTexture, source.mDepthPeelingTexture);
    mSelectionRegion = source.mSelectionRegion;
    mAborted = source.mAborted;
    for (int i = 0; i < 2; ++i) {
        mTileScale[i] = source.mTileScale[i];
        mTileOffset[i] = source.mTileOffset[i];
    }
    mIteratorFilter = source.mIteratorFilter;
    mParallel = source.mParallel;
    mSingleThreadedDevice = source.mSingleThreadedDevice;
    mSceneBegun = source.mSceneBegun;
    mSortedTransparency = source.mSortedTransparency;
    mLineWeight = source.mLineWeight;
    mTranslucency = source.mTranslucency;
    HoldRef(mThicknessMap, source.mThicknessMap);

    // Schemes have no copy of their own yet: the clone shares them.
    HoldRef(mGlobalScheme, source.mGlobalScheme);
    HoldRef(mLocalScheme, source.mLocalScheme);
    if (source.mLocalShaderStages) {
        auto* copy = dynamic_cast<ShaderStageSet*>(source.mLocalShaderStages->Clone());
        HoldRef(mLocalShaderStages, copy);
    }

    SetWorldMatrix(source.mWorldMatrix ? source.mWorldMatrix : SharedMatrix::Identity());
    SetViewMatrix(source.mViewMatrix, source.mViewLocale,
                  source.mHasAbsoluteView ? source.mAbsoluteView.m : nullptr);
    SetProjMatrix(source.mProjMatrix, source.mHasAbsoluteProj ? source.mAbsoluteProj.m : nullptr);
    InitializeMatrices();
    std::uint64_t derived = 0;
    for (int bit : kMatrixCacheBits) derived |= Bit(bit);
    ClearBits(derived);

    mViewPlaneOctants = new int[6];
    for (int i = 0; i < 6; ++i) mViewPlaneOctants[i] = source.mViewPlaneOctants[i];
    for (auto* a = source.Attachments(); a; a = a->Next()) {
        switch (a->GetKind()) {
        case VRX::Objects::Attachment::kRefCounted:
            AddRefCountedAttachment(a->Name(), a->RefCountedData());
            break;
        case VRX::Objects::Attachment::kIDelete:
            // An owned object can only follow the copy as a copy of its own.
            if (auto* c = dynamic_cast<VRX::Objects::IClone*>(a->IDeleteData())) {
                if (auto* d = dynamic_cast<VRX::Objects::IDelete*>(c->Clone())) AddIDeleteAttachment(a->Name(), d);
            }
            break;
        case VRX::Objects::Attachment::kVoid:
            AddVoidAttachment(a->Name(), a->VoidData());
            break;
        default:
            break;
        }
    }
}

ADrawContext::~ADrawContext() {
    if (mGlobalScheme) mGlobalScheme->ReleaseRef();
    if (mLocalScheme) mLocalScheme->ReleaseRef();
    if (mLocalShaderStages) mLocalShaderStages->ReleaseRef();
    for (auto*& m : mMatrixCaches)
        if (m) m->ReleaseRef();
    if (mWorldMatrix) mWorldMatrix->ReleaseRef();
    if (mViewMatrix) mViewMatrix->ReleaseRef();
    if (mProjMatrix) mProjMatrix->ReleaseRef();
    for (APlaneSetBase* p : {static_cast<APlaneSetBase*>(mViewPlanes), mClippingPlanes,
                             static_cast<APlaneSetBase*>(mClippingPlanesSingle), mClippingPlanesDouble,
                             static_cast<APlaneSetBase*>(mClippingPlanesWorld)})
        if (p) p->ReleaseRef();
    delete[] mViewPlaneOctants;
    if (mDepthPeelingTexture) mDepthPeelingTexture->ReleaseRef();
    if (mThicknessMap) mThicknessMap->ReleaseRef();
    if (mRenderGeom) mRenderGeom->ReleaseRef();
    if (mRenderItem) mRenderItem->ReleaseRef();
    if (mDevice) mDevice->ReleaseRef();
}

VRX::Objects::IClone* ADrawContext::Clone() const {
    return new ADrawContext(const_cast<ADrawContext&>(*this));
}

void ADrawContext::VirtualDevice(AVirtualDevice* device) { HoldRef(mDevice, device); }

void ADrawContext::InitializeMatrices() {
    for (auto*& m : mMatrixCaches) Hold(m, new SharedMatrix());
}

void ADrawContext::Invalidate(long long kind) {
    switch (kind) {
    case kChangeRenderItem: ClearBits(kRenderItemBits); return;
    case kChangeEffectInstance: ClearBits(Bit(1)); return;
    case kChangeRenderGeom: ClearBits(Bit(2)); return;
    case kChangeDrawMethod: ClearBits(Bit(4)); return;
    case kChangeWorld: ClearBits(kWorldBits); return;
    case kChangeWorldLocale: ClearBits(kWorldLocaleBits); return;
    case kChangeProjection: ClearBits(kProjectionBits); return;
    case kChangeView: ClearBits(Bit(50) | Bit(51) | kWorldLocaleBits); return;
    case kChangeAll: mCacheFlags.store(0); return;
    default:
        ClearBits(static_cast<std::uint64_t>(kind));
        Sys::Warning(L"unimplemented drawContext invalidate!");
        return;
    }
}

void ADrawContext::SetRenderItem(IRenderItem* item) {
    Invalidate(kChangeRenderItem);
    HoldRef(mRenderItem, item);
    SetBit(0);
}

void ADrawContext::RenderGeom(IRenderGeom* geom) { HoldRef(mRenderGeom, geom); }
void ADrawContext::DepthPeelingTexture(TextureInstance* texture) { HoldRef(mDepthPeelingTexture, texture); }
void ADrawContext::ThicknessMap(TextureInstance* texture) { HoldRef(mThicknessMap, texture); }

void ADrawContext::GlobalGraphicScheme(GraphicScheme* scheme) { HoldRef(mGlobalScheme, scheme); }

GraphicScheme* ADrawContext::GlobalGraphicScheme() const {
    if (!mGlobalScheme) HoldRef(const_cast<ADrawContext*>(this)->mGlobalScheme, new GraphicScheme());
    return mGlobalScheme;
}

void ADrawContext::LocalGraphicScheme(GraphicScheme* scheme) { HoldRef(mLocalScheme, scheme); }

GraphicScheme* ADrawContext::ActiveGraphicScheme() const {
    return mLocalScheme ? mLocalScheme : GlobalGraphicScheme();
}

GraphicScheme* ADrawContext::EmptyGraphicScheme() {
    EmptySchemeHolder& h = EmptyScheme();
    std::lock_guard<std::mutex> lock(h.mMutex);
    if (!h.mScheme) HoldRef(h.mScheme, new GraphicScheme());
    return h.mScheme;
}

void ADrawContext::ClearEmptyGraphicScheme() {
    EmptySchemeHolder& h = EmptyScheme();
    std::lock_guard<std::mutex> lock(h.mMutex);
    GraphicScheme* none = nullptr;
    HoldRef(h.mScheme, none);
}

void ADrawContext::LocalShaderStageSet(ShaderStageSet* set) { HoldRef(mLocalShaderStages, set); }

void ADrawContext::ClippingPlanes(APlaneSetBase* set) {
    HoldRef(mClippingPlanes, set);
    XPlaneSet<float>* single = set && !set->mIsDouble ? static_cast<XPlaneSet<float>*>(set) : nullptr;
    HoldRef(mClippingPlanesSingle, single);
    HoldRef(mClippingPlanesDouble, set && set->mIsDouble ? set : nullptr);
    XPlaneSet<float>* none = nullptr;
    HoldRef(mClippingPlanesWorld, none);
    mClippingPlanesWorldLocale = nullptr;
}

void ADrawContext::BeginFrame(void* data) { mBeginFrameCBs.Execute(*this, data); }
void ADrawContext::EndFrame(void* data) { mEndFrameCBs.Execute(*this, data); }

float ADrawContext::DefaultLODforDeviceCB(float level) { return level <= 8.0f ? 1.0f : 4.0f; }

float ADrawContext::GeomLODParameter() const {
    if (!mLODCallback) return 1.0f;
    const float v = mLODCallback(static_cast<float>(mGeomLOD));
    return v < 0.0f ? 0.0f : v;
}

// ---- matrices ----

void ADrawContext::SetWorldMatrix(SharedMatrix* matrix) {
    Hold(mWorldMatrix, matrix ? matrix : SharedMatrix::Identity());
    ClearBits(kWorldBits);
    SetBit(9);
}

void ADrawContext::SetViewMatrix(SharedMatrix* matrix, ALocale* locale, const double* absoluteView) {
    Invalidate(kChangeView);
    Hold(mViewMatrix, matrix ? matrix : SharedMatrix::Identity());
    mViewLocale = locale;
    mHasAbsoluteView = absoluteView != nullptr;
    if (absoluteView)
        for (int i = 0; i < 16; ++i) mAbsoluteView.m[i] = absoluteView[i];
    SetBit(50);
}

void ADrawContext::SetProjMatrix(SharedMatrix* matrix, const double* absoluteProj) {
    Invalidate(kChangeProjection);
    Hold(mProjMatrix, matrix ? matrix : SharedMatrix::Identity());
    mHasAbsoluteProj = absoluteProj != nullptr;
    if (absoluteProj)
        for (int i = 0; i < 16; ++i) mAbsoluteProj.m[i] = absoluteProj[i];
    SetBit(21);
}

void ADrawContext::SetWorldMatrixWithOffset(ADevMatrix* m, const vec3<float>& offset) {
    if (!m) return;
    // The shared identity is never written: a context holding it gets a
    // matrix object of its own first.
    if (!mWorldMatrix || mWorldMatrix == SharedMatrix::Identity()) Hold(mWorldMatrix, new SharedMatrix());
    ADevMatrix& w = mWorldMatrix->Matrix();
    w = *m;
    w(0, 2) = 0.0f;
    w(1, 2) = 0.0f;
    w(2, 2) = 1.0f;
    w(3, 0) += offset.x;
    w(3, 1) += offset.y;
    w(3, 2) = offset.z;
    ClearBits(kWorldBits);
    SetBit(9);
}

SharedMatrix* ADrawContext::CurrentWorldMatrix() {
    if (IsSet(9)) return mWorldMatrix ? mWorldMatrix : SharedMatrix::Identity();
    if (mRenderItem) {
        SharedMatrix* w = mRenderItem->WorldMatrix();
        Hold(mWorldMatrix, w ? w : SharedMatrix::Identity());
        SetBit(9);
        return mWorldMatrix;
    }
    Hold(mWorldMatrix, SharedMatrix::Identity());
    return mWorldMatrix;
}

void ADrawContext::EnsureView() {
    if (IsSet(50)) return;
    Sys::Error(L"get view matrix without set");
    Hold(mViewMatrix, SharedMatrix::Identity());
    mViewLocale = nullptr;
    mHasAbsoluteView = false;
}

void ADrawContext::EnsureProjection() {
    if (IsSet(21)) return;
    Sys::Error(L"get projection matrix without set");
    Hold(mProjMatrix, SharedMatrix::Identity());
    mHasAbsoluteProj = false;
}

template <class F>
SharedMatrix* ADrawContext::Cached(EMatrixCache which, F&& compute) {
    const int bit = kMatrixCacheBits[which];
    SharedMatrix* cache = mMatrixCaches[which];
    if (IsSet(bit)) return cache;
    std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(mSpinLock);
    if (!IsSet(bit)) {
        cache->Matrix() = compute();
        SetBit(bit);
    }
    return cache;
}

SharedMatrix* ADrawContext::StoreMatrix(EMatrixCache which, const ADevMatrix& value) {
    return Cached(which, [&]() { return value; });
}

SharedMatrix* ADrawContext::ViewMatrix() {
    if (IsSet(17)) return mMatrixCaches[kViewCache];
    EnsureView();
    return Cached(kViewCache, [&]() -> ADevMatrix {
        if (mHasAbsoluteView && mWorldLocale) return mWorldLocale->CalculateRelativeViewTransform(mAbsoluteView);
        if (mWorldLocale == mViewLocale) return mViewMatrix->Matrix();
        if (mWorldLocale) {
            if (auto* s = StrategyOf(mWorldLocale))
                return s->CalculateViewTransformInternal(mWorldLocale, mViewMatrix->Matrix(), mViewLocale);
            return mViewMatrix->Matrix();
        }
        if (auto* s = StrategyOf(mViewLocale))
            return s->CalculateViewTransformInternal(nullptr, mViewMatrix->Matrix(), mViewLocale);
        return mViewMatrix->Matrix();
    });
}

SharedMatrix* ADrawContext::ViewProjMatrix() {
    if (IsSet(25)) return mMatrixCaches[kViewProj];
    SharedMatrix* v = ViewMatrix();
    EnsureProjection();
    return Cached(kViewProj, [&]() -> ADevMatrix {
        if (mHasAbsoluteView && mHasAbsoluteProj)
            return RelativeTo(mWorldLocale, Multiply(mAbsoluteView, mAbsoluteProj));
        return ADevMatrix::Multiply(v->Matrix(), mProjMatrix->Matrix());
    });
}

SharedMatrix* ADrawContext::ViewLocaleProjMatrix() {
    if (IsSet(51)) return mMatrixCaches[kViewLocaleProj];
    EnsureView();
    EnsureProjection();
    return Cached(kViewLocaleProj, [&]() -> ADevMatrix {
        if (mHasAbsoluteView && mHasAbsoluteProj)
            return RelativeTo(mViewLocale, Multiply(mAbsoluteView, mAbsoluteProj));
        return ADevMatrix::Multiply(mViewMatrix->Matrix(), mProjMatrix->Matrix());
    });
}

SharedMatrix* ADrawContext::ViewProjInverse() {
    if (IsSet(27)) return mMatrixCaches[kViewProjInverse];
    SharedMatrix* vp = ViewProjMatrix();
    return Cached(kViewProjInverse, [&]() { return ADevMatrix::Invert(vp->Matrix()); });
}

SharedMatrix* ADrawContext::DeviceDependentProjMatrix() {
    if (!mDevice) {
        EnsureProjection();
        return mProjMatrix;
    }
    const ADeviceCaps& caps = mDevice->Caps();
    const float pc = caps.PixelCenter();
    const bool fromZero = caps.DepthStartsFromZeroInNDC();
    if (pc != 0.0f && fromZero) {
        EnsureProjection();
        return mProjMatrix;
    }
    if (IsSet(38)) return mMatrixCaches[kDDProj];
    const vec2<int> size = pc == 0.0f ? ViewportSize() : vec2<int>{1, 1};
    return Cached(kDDProj, [&]() {
        ADevMatrix p = mProjMatrix->Matrix();
        AdjustProjection(p, pc, fromZero, size.x, size.y);
        return p;
    });
}

SharedMatrix* ADrawContext::DeviceDependentViewProjMatrix() {
    if (!mDeviceDependentProjection) return ViewProjMatrix();
    if (IsSet(42)) return mMatrixCaches[kDDViewProj];
    EnsureProjection();
    if (mHasAbsoluteView && mHasAbsoluteProj) {
        float pc = 0.5f;
        bool fromZero = true;
        if (mDevice) {
            pc = mDevice->Caps().PixelCenter();
            fromZero = mDevice->Caps().DepthStartsFromZeroInNDC();
        }
        const vec2<int> size = pc == 0.0f ? ViewportSize() : vec2<int>{1, 1};
        return Cached(kDDViewProj, [&]() {
            mat4<double> p = mAbsoluteProj;
            AdjustProjection(p, pc, fromZero, size.x, size.y);
            return RelativeTo(mWorldLocale, Multiply(mAbsoluteView, p));
        });
    }
    SharedMatrix* v = ViewMatrix();
    SharedMatrix* p = DeviceDependentProjMatrix();
    return Cached(kDDViewProj, [&]() { return ADevMatrix::Multiply(v->Matrix(), p->Matrix()); });
}

const vec3<float>& ADrawContext::ViewPosition() {
    if (IsSet(13)) return mViewPosition;
    SharedMatrix* v = ViewMatrix();
    std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(mSpinLock);
    if (!IsSet(13)) {
        const ADevMatrix inv = ADevMatrix::Invert(v->Matrix());
        mViewPosition = {inv(3, 0), inv(3, 1), inv(3, 2)};
        SetBit(13);
    }
    return mViewPosition;
}

namespace {
vec3<float> UnitColumn(const ADevMatrix& m, int c) {
    vec3<float> r{m(0, c), m(1, c), m(2, c)};
    const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (len != 0.0f) r = {r.x / len, r.y / len, r.z / len};
    return r;
}
}  // namespace

const vec3<float>& ADrawContext::ViewDirection() {
    if (IsSet(14)) return mViewDirection;
    SharedMatrix* v = ViewMatrix();
    EnsureProjection();
    // Under the lock like the camera position: contexts are read by several
    // threads at once.
    std::lock_guard<VRX::Objects::Threads::SpinMutex> lock(mSpinLock);
    if (!IsSet(14)) {
        vec3<float> d = UnitColumn(v->Matrix(), 2);
        if (mProjMatrix->Matrix()(2, 2) < 0.0f) d = {-d.x, -d.y, -d.z};
        mViewDirection = d;
        SetBit(14);
    }
    return mViewDirection;
}

const vec3<float>& ADrawContext::ViewUp() {
    if (IsSet(15)) return mViewUp;
    mViewUp = UnitColumn(ViewMatrix()->Matrix(), 1);
    SetBit(15);
    return mViewUp;
}

const vec3<float>& ADrawContext::ViewRight() {
    if (IsSet(16)) return mViewRight;
    mViewRight = UnitColumn(ViewMatrix()->Matrix(), 0);
    SetBit(16);
    return mViewRight;
}

}  // namespace VRX::Devices
