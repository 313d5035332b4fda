// The derived transforms, clipping planes and geometry the system shader
// parameters read from a draw context. Each derived matrix is computed into
// its cache once per change of its inputs; inputs that are themselves cached
// are fetched before the cache's lock is taken (the lock is not recursive).

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/objects/GridLocaleStrategy.h"
#include "vrx/objects/primitives/ADevMatrix.h"

using VRX::Objects::ADevMatrix;
using VRX::Objects::SharedMatrix;
using VRX::Objects::XPlaneSet;

namespace VRX::Devices {

namespace {
constexpr int kGeometryBit = 2;
}  // namespace

SharedMatrix* ADrawContext::WorldInverse() {
    if (IsCached(kWorldInverse)) return MatrixCache(kWorldInverse);
    return StoreMatrix(kWorldInverse, ADevMatrix::Invert(CurrentWorldMatrix()->Matrix()));
}

SharedMatrix* ADrawContext::WorldViewMatrix() {
    if (IsCached(kWorldView)) return MatrixCache(kWorldView);
    const ADevMatrix w = CurrentWorldMatrix()->Matrix();
    return StoreMatrix(kWorldView, ADevMatrix::Multiply(w, ViewMatrix()->Matrix()));
}

SharedMatrix* ADrawContext::WorldViewProjMatrix() {
    if (IsCached(kWorldViewProj)) return MatrixCache(kWorldViewProj);
    const ADevMatrix w = CurrentWorldMatrix()->Matrix();
    return StoreMatrix(kWorldViewProj, ADevMatrix::Multiply(w, ViewProjMatrix()->Matrix()));
}

SharedMatrix* ADrawContext::DeviceDependentWorldViewProjMatrix() {
    if (!mDeviceDependentProjection) return WorldViewProjMatrix();
    if (IsCached(kDDWorldViewProj)) return MatrixCache(kDDWorldViewProj);
    const ADevMatrix w = CurrentWorldMatrix()->Matrix();
    return StoreMatrix(kDDWorldViewProj, ADevMatrix::Multiply(w, DeviceDependentViewProjMatrix()->Matrix()));
}

SharedMatrix* ADrawContext::DeviceDependentWorldViewProjAdjoint() {
    const bool dd = mDeviceDependentProjection;
    const EMatrixCache adjoint = dd ? kDDWorldViewProjAdjoint : kWorldViewProjAdjoint;
    const EMatrixCache inverse = dd ? kDDWorldViewProjInverse : kWorldViewProjInverse;
    if (IsCached(adjoint)) return MatrixCache(adjoint);
    SharedMatrix* inv = IsCached(inverse)
                            ? MatrixCache(inverse)
                            : StoreMatrix(inverse, ADevMatrix::Invert(DeviceDependentWorldViewProjMatrix()->Matrix()));
    return StoreMatrix(adjoint, ADevMatrix::Transpose(inv->Matrix()));
}

SharedMatrix* ADrawContext::ViewInverse() {
    if (IsCached(kViewInverse)) return MatrixCache(kViewInverse);
    return StoreMatrix(kViewInverse, ADevMatrix::Invert(ViewMatrix()->Matrix()));
}

SharedMatrix* ADrawContext::ProjInverse() {
    if (IsCached(kProjInverse)) return MatrixCache(kProjInverse);
    EnsureProjection();
    return StoreMatrix(kProjInverse, ADevMatrix::Invert(mProjMatrix->Matrix()));
}

SharedMatrix* ADrawContext::DeviceDependentViewProjInverse() {
    if (!mDeviceDependentProjection) return ViewProjInverse();
    if (IsCached(kDDViewProjInverse)) return MatrixCache(kDDViewProjInverse);
    return StoreMatrix(kDDViewProjInverse, ADevMatrix::Invert(DeviceDependentViewProjMatrix()->Matrix()));
}

SharedMatrix* ADrawContext::ViewProjAdjoint() {
    if (IsCached(kViewProjAdjoint)) return MatrixCache(kViewProjAdjoint);
    return StoreMatrix(kViewProjAdjoint, ADevMatrix::Transpose(ViewProjInverse()->Matrix()));
}

XPlaneSet<float>* ADrawContext::ClippingPlanesSingle() const {
    auto* self = const_cast<ADrawContext*>(this);
    if (mClippingPlanesSingle) return mClippingPlanesSingle;
    if (!mClippingPlanes || !mClippingPlanesDouble) return nullptr;
    auto* single = new XPlaneSet<float>(*mClippingPlanesDouble);
    single->AddRef();
    self->mClippingPlanesSingle = single;
    return single;
}

XPlaneSet<float>* ADrawContext::ClippingPlanesInWorldLocale() const {
    auto* self = const_cast<ADrawContext*>(this);
    if (!mClippingPlanes) return nullptr;
    auto keep = [self](XPlaneSet<float>* set, VRX::Objects::ALocale* locale) {
        if (set) set->AddRef();
        if (self->mClippingPlanesWorld) self->mClippingPlanesWorld->ReleaseRef();
        self->mClippingPlanesWorld = set;
        self->mClippingPlanesWorldLocale = locale;
        return set;
    };
    if (mWorldLocale) {
        if (mClippingPlanesWorld && mClippingPlanesWorldLocale == mWorldLocale) return mClippingPlanesWorld;
        XPlaneSet<float>* moved =
            mClippingPlanesDouble
                ? static_cast<XPlaneSet<double>*>(mClippingPlanesDouble)->TransformLocale(nullptr, mWorldLocale)
                : ClippingPlanesSingle()->TransformLocale(nullptr, mWorldLocale);
        XPlaneSet<float>* kept = keep(moved, mWorldLocale);
        return kept;
    }
    if (mClippingPlanesWorld) return mClippingPlanesWorld;
    return keep(ClippingPlanesSingle(), nullptr);
}

IRenderGeom* ADrawContext::CurrentRenderGeom() {
    if (IsSet(kGeometryBit)) return mRenderGeom;
    if (IsSet(0) && mRenderItem) {
        RenderGeom(mRenderItem->RenderGeometry());
        SetBit(kGeometryBit);
        return mRenderGeom;
    }
    RenderGeom(nullptr);
    return nullptr;
}

}  // namespace VRX::Devices
