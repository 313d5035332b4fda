#include "vrx/devices/views/SystemShaderParameters.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/Utilities/EnhancedMeshHelper.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/MultiDrawParamBuffer.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/supplements/TransformHelper.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/GridLocaleStrategy.h"
#include "vrx/objects/OS.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/primitives/ADevMatrix.h"

using namespace VRX::Objects;

namespace VRX::Devices {

using M = ADrawContext::EMatrixCache;

#define VRX_SYSTEM(Name)                                                                                \
    void Name([[maybe_unused]] ADrawContext& context, const AParameter*& parameter, const ParameterValues*, int, \
              IParameterActivationTarget* target)

namespace {

const mat4<float>& AsMat4(const ADevMatrix& m) { return *reinterpret_cast<const mat4<float>*>(m.m); }

void Push(IParameterActivationTarget* target, const AParameter* parameter, const ADevMatrix& m) {
    if (target && parameter) target->ActivateMatrix(*parameter, AsMat4(m));
}
void Push(IParameterActivationTarget* target, const AParameter* parameter, SharedMatrix* m) {
    Push(target, parameter, m ? m->Matrix() : *ADevMatrix::Identity());
}

// A derived matrix of the context, computed into its cache once.
template <class F>
SharedMatrix* Derived(ADrawContext& context, M which, F&& compute) {
    if (context.IsCached(which)) return context.MatrixCache(which);
    return context.StoreMatrix(which, compute());
}

SharedMatrix* Transposed(ADrawContext& context, M which, SharedMatrix* source) {
    return Derived(context, which, [&] { return ADevMatrix::Transpose(source->Matrix()); });
}

SharedMatrix* Inverted(ADrawContext& context, M which, SharedMatrix* source) {
    return Derived(context, which, [&] { return ADevMatrix::Invert(source->Matrix()); });
}

bool DD(const ADrawContext& context) { return context.mDeviceDependentProjection; }

// The projection as set; the identity (reported) while none is.
const ADevMatrix& Projection(ADrawContext& context) {
    context.EnsureProjection();
    return context.mProjMatrix->Matrix();
}

}  // namespace

// ---------------------------------------------------------------- transforms

VRX_SYSTEM(ActivateWorld) { Push(target, parameter, context.CurrentWorldMatrix()); }
VRX_SYSTEM(ActivateWorldT) {
    Push(target, parameter, Transposed(context, M::kWorldTranspose, context.CurrentWorldMatrix()));
}
VRX_SYSTEM(ActivateWorldI) { Push(target, parameter, context.WorldInverse()); }
VRX_SYSTEM(ActivateWorldIT) {
    SharedMatrix* inverse = context.WorldInverse();
    Push(target, parameter, Transposed(context, M::kWorldInverseTranspose, inverse));
}
VRX_SYSTEM(ActivateWorldViewMatrix) { Push(target, parameter, context.WorldViewMatrix()); }
VRX_SYSTEM(ActivateWorldViewT) {
    SharedMatrix* wv = context.WorldViewMatrix();
    Push(target, parameter, Transposed(context, M::kWorldViewTranspose, wv));
}
VRX_SYSTEM(ActivateWorldViewI) {
    SharedMatrix* wv = context.WorldViewMatrix();
    Push(target, parameter, Inverted(context, M::kWorldViewInverse, wv));
}
VRX_SYSTEM(ActivateWorldViewIT) {
    SharedMatrix* wv = context.WorldViewMatrix();
    SharedMatrix* inverse = Inverted(context, M::kWorldViewInverse, wv);
    Push(target, parameter, Transposed(context, M::kWorldViewInverseTranspose, inverse));
}
VRX_SYSTEM(ActivateWorldViewProjMatrix) { Push(target, parameter, context.DeviceDependentWorldViewProjMatrix()); }
VRX_SYSTEM(ActivateWorldViewProjT) {
    SharedMatrix* wvp = context.DeviceDependentWorldViewProjMatrix();
    Push(target, parameter,
         Transposed(context, DD(context) ? M::kDDWorldViewProjTranspose : M::kWorldViewProjTranspose, wvp));
}
VRX_SYSTEM(ActivateWorldViewProjI) {
    SharedMatrix* wvp = context.DeviceDependentWorldViewProjMatrix();
    Push(target, parameter,
         Inverted(context, DD(context) ? M::kDDWorldViewProjInverse : M::kWorldViewProjInverse, wvp));
}
VRX_SYSTEM(ActivateWorldViewProjIT) { Push(target, parameter, context.DeviceDependentWorldViewProjAdjoint()); }

// Render items carry no texture matrix: the texture transforms are the
// identity and nothing is cached for them.
VRX_SYSTEM(ActivateTextureMatrix) { Push(target, parameter, *ADevMatrix::Identity()); }
VRX_SYSTEM(ActivateTextureMatrixIT) { Push(target, parameter, *ADevMatrix::Identity()); }
VRX_SYSTEM(ActivateTextureInverseWorldAdjiont) { Push(target, parameter, *ADevMatrix::Identity()); }

VRX_SYSTEM(ActivateView) { Push(target, parameter, context.ViewMatrix()); }
VRX_SYSTEM(ActivateViewT) {
    SharedMatrix* v = context.ViewMatrix();
    Push(target, parameter, Transposed(context, M::kViewTranspose, v));
}
VRX_SYSTEM(ActivateViewI) { Push(target, parameter, context.ViewInverse()); }
VRX_SYSTEM(ActivateViewIT) {
    SharedMatrix* inverse = context.ViewInverse();
    Push(target, parameter, Transposed(context, M::kViewInverseTranspose, inverse));
}

VRX_SYSTEM(ActivateProj) { Push(target, parameter, context.DeviceDependentProjMatrix()); }
VRX_SYSTEM(ActivateProjT) {
    if (DD(context)) {
        SharedMatrix* p = context.DeviceDependentProjMatrix();
        Push(target, parameter, Transposed(context, M::kDDProjTranspose, p));
        return;
    }
    const ADevMatrix& p = Projection(context);
    Push(target, parameter, Derived(context, M::kProjTranspose, [&] { return ADevMatrix::Transpose(p); }));
}
namespace {
SharedMatrix* ProjectionInverse(ADrawContext& context) {
    if (!DD(context)) return context.ProjInverse();
    SharedMatrix* p = context.DeviceDependentProjMatrix();
    return Inverted(context, M::kDDProjInverse, p);
}
}  // namespace
VRX_SYSTEM(ActivateProjI) { Push(target, parameter, ProjectionInverse(context)); }
VRX_SYSTEM(ActivateProjIT) {
    SharedMatrix* inverse = ProjectionInverse(context);
    Push(target, parameter,
         Transposed(context, DD(context) ? M::kDDProjInverseTranspose : M::kProjInverseTranspose, inverse));
}

VRX_SYSTEM(ActivateProjZSense) {
    const ADevMatrix& p = Projection(context);
    const float z = 0.0f * p(0, 2) + 0.0f * p(1, 2) + p(2, 2);
    const float sense = z < 0.0f ? -1.0f : 1.0f;
    if (target && parameter) target->ActivateFloat(*parameter, sense);
}

VRX_SYSTEM(ActivateLeftHandedSign) {
    const float sign = context.mLeftHanded ? 1.0f : -1.0f;
    if (target && parameter) target->ActivateFloat(*parameter, sign);
}

VRX_SYSTEM(ActivateCameraRange) {
    const vec2<float> range = VRX::Utilities::TransformHelper::GetNearFarFromProjection(context.DeviceDependentProjMatrix());
    if (target && parameter) target->ActivateFloat2(*parameter, range);
}

VRX_SYSTEM(ActivateViewProj) { Push(target, parameter, context.DeviceDependentViewProjMatrix()); }
VRX_SYSTEM(ActivateViewProjT) {
    SharedMatrix* vp = DD(context) ? context.DeviceDependentViewProjMatrix() : context.ViewProjMatrix();
    Push(target, parameter, Transposed(context, DD(context) ? M::kDDViewProjTranspose : M::kViewProjTranspose, vp));
}
VRX_SYSTEM(ActivateViewProjI) { Push(target, parameter, context.DeviceDependentViewProjInverse()); }
VRX_SYSTEM(ActivateViewProjIT) {
    if (!DD(context)) {
        Push(target, parameter, context.ViewProjAdjoint());
        return;
    }
    SharedMatrix* inverse = context.DeviceDependentViewProjInverse();
    Push(target, parameter, Transposed(context, M::kDDViewProjInverseTranspose, inverse));
}
VRX_SYSTEM(ActivateViewDirection) {
    const vec3<float> d = context.ViewDirection();
    if (target && parameter) target->ActivateFloat3(*parameter, d);
}
VRX_SYSTEM(ActivateViewPosition) {
    const vec3<float> p = context.ViewPosition();
    if (target && parameter) target->ActivateFloat3(*parameter, p);
}

// ---------------------------------------------------------------- lights

namespace {

LightInstance* AsLight(AFragmentInstance* instance) {
    return instance ? static_cast<LightInstance*>(instance->GetInterface(LightInstance::InterfaceID())) : nullptr;
}

// The activated lights of the context's active scheme, sorted first.
int ActivatedLightCount(GraphicScheme& scheme) {
    scheme.SortFragmentInstances();
    LightSet* set = scheme.ActiveLightSet();
    return set ? set->ShadowedCount + set->NativeCount : scheme.ShadowedLightCount() + scheme.NativeLightCount();
}

// The first activated light, or null without one.
LightInstance* FirstLight(ADrawContext& context) {
    GraphicScheme* scheme = context.ActiveGraphicScheme();
    if (!scheme || ActivatedLightCount(*scheme) == 0) return nullptr;
    return AsLight(scheme->GetActivatedLight(0));
}

vec3<float> Normalized(vec3<float> v) {
    const float sum = v.x * v.x + v.y * v.y + v.z * v.z;
    if (sum != 0.0f) {
        const float k = 1.0f / std::sqrt(sum);
        v = {v.x * k, v.y * k, v.z * k};
    }
    return v;
}

// A matrix given relative to one locale, re-expressed for another (null:
// absolute coordinates).
ADevMatrix BetweenLocales(const ADevMatrix& m, ALocale* from, ALocale* to) {
    if (from == to) return m;
    mat4<double> absolute;
    if (from) {
        absolute = from->CalculateAbsoluteTransform(m, vec3<double>{0, 0, 0});
    } else {
        for (int i = 0; i < 16; ++i) absolute.m[i] = m[i];
    }
    if (to) return to->CalculateRelativeTransform(absolute, vec3<double>{0, 0, 0});
    ADevMatrix narrowed;
    for (int i = 0; i < 16; ++i) narrowed[i] = static_cast<float>(absolute.m[i]);
    return narrowed;
}

vec3<float> PositionIn(const BasicLightProperties& light, ALocale* to) {
    const vec3<float> p = light.Position();
    if (light.mLocale == to) return p;
    const ADevMatrix moved = BetweenLocales(ADevMatrix::Translation(p), light.mLocale, to);
    return {moved(3, 0), moved(3, 1), moved(3, 2)};
}

TextureInstance* ShadowMapOf(const BasicLightProperties& light) {
    if (light.mShadowMapLink) return light.mShadowMapLink->AsTexture();
    return light.mShadowMap;
}

}  // namespace

VRX_SYSTEM(ActivateLightColor) {
    if (LightInstance* light = FirstLight(context))
        if (target && parameter) target->ActivateFloat3(*parameter, light->LightProperties().Color());
}
VRX_SYSTEM(ActivateLightAmbientColor) {
    if (LightInstance* light = FirstLight(context))
        if (target && parameter) target->ActivateFloat3(*parameter, light->LightProperties().mAmbient);
}
VRX_SYSTEM(ActivateLightSpecularColor) {
    if (LightInstance* light = FirstLight(context))
        if (target && parameter) target->ActivateFloat3(*parameter, light->LightProperties().SpecularColor());
}
VRX_SYSTEM(ActivateLightDirection) {
    if (LightInstance* light = FirstLight(context))
        if (target && parameter) target->ActivateFloat3(*parameter, Normalized(light->LightProperties().Direction()));
}
VRX_SYSTEM(ActivateLightPosition) {
    if (LightInstance* light = FirstLight(context))
        if (target && parameter)
            target->ActivateFloat3(*parameter, PositionIn(light->LightProperties(), context.mWorldLocale));
}
VRX_SYSTEM(ActivateShadowMap) {
    LightInstance* light = FirstLight(context);
    if (!light || !target || !parameter) return;
    TextureInstance* map = ShadowMapOf(light->LightProperties());
    target->ActivateTexture(*parameter, map ? map->TheTextureByLOD(context.mTextureLOD) : nullptr, false, false);
}
VRX_SYSTEM(ActivateShadowMapSampler) {
    LightInstance* light = FirstLight(context);
    if (!light || !target || !parameter) return;
    TextureInstance* map = ShadowMapOf(light->LightProperties());
    target->ActivateSampler(*parameter, map ? map->SamplerState() : nullptr);
}
VRX_SYSTEM(ActivateShadowMapSize) {
    LightInstance* light = FirstLight(context);
    if (!light || !target || !parameter) return;
    TextureInstance* map = ShadowMapOf(light->LightProperties());
    IBaseRaster* raster = map ? map->TheTextureByLOD(context.mTextureLOD) : nullptr;
    if (raster) target->ActivateInt(*parameter, raster->Width());
}
VRX_SYSTEM(ActivateShadowMapTransform) {
    LightInstance* light = FirstLight(context);
    if (!light || !target || !parameter) return;
    const BasicLightProperties& p = light->LightProperties();
    ADevMatrix m;
    if (p.mShadowTransformLink && p.mShadowTransformLink->AsMatrix())
        std::memcpy(m.m, p.mShadowTransformLink->AsMatrix()->m, sizeof(m.m));
    else
        std::memcpy(m.m, p.mShadowTransform.m, sizeof(m.m));
    Push(target, parameter, BetweenLocales(m, p.mLocale, context.mWorldLocale));
}

IParameterActivationTarget*& LightArrayTarget() {
    // Per thread: draw contexts on several threads activate at once.
    thread_local IParameterActivationTarget* target = nullptr;
    return target;
}

unsigned int& LightArraySize() {
    thread_local unsigned int size = 0;
    return size;
}

VRX_SYSTEM(ActivateLightArray) {
    GraphicScheme* scheme = context.ActiveGraphicScheme();
    if (!target || !parameter) return;
    const int n = scheme ? ActivatedLightCount(*scheme) : 0;
    if (n == 0) {
        target->ActivateLightArray(*parameter, nullptr, 0);
        return;
    }
    const unsigned int size = parameter->ArraySize();
    if (size == 0) return;
    LightArrayTarget() = target;
    LightArraySize() = size;
    std::vector<LightInstance*> directional, point, spot;
    for (int i = 0; i < n && directional.size() + point.size() + spot.size() < size; ++i) {
        LightInstance* light = AsLight(scheme->GetActivatedLight(i));
        if (!light || light->LightProperties().IsDegenerate()) continue;
        switch (light->LightProperties().mType) {
            case eLightPoint: point.push_back(light); break;
            case eLightSpot: spot.push_back(light); break;
            case eLightDirectional: directional.push_back(light); break;
            default: ObjModel::Warning(L"bad light type", nullptr, nullptr, nullptr, 0); break;
        }
    }
    std::vector<ActivationLight> records(size);
    std::memset(static_cast<void*>(records.data()), 0, sizeof(ActivationLight) * size);
    size_t r = 0;
    for (const auto* list : {&directional, &point, &spot}) {
        for (LightInstance* light : *list) {
            BasicLightProperties& p = light->LightProperties();
            ActivationLight& record = records[r++];
            const vec3<float> c = p.Color(), a = p.mAmbient, s = p.SpecularColor();
            record.Color = {c.x, c.y, c.z, 1.0f};
            record.AmbColor = {a.x, a.y, a.z, 1.0f};
            record.SpecColor = {s.x, s.y, s.z, 1.0f};
            if (p.mType != eLightPoint) {
                const vec3<float> d = Normalized(p.Direction());
                record.Dir = {-d.x, -d.y, -d.z, 0.0f};
            }
            if (p.mType != eLightDirectional) {
                const vec3<float> pos = PositionIn(p, context.mWorldLocale);
                record.Pos = {pos.x, pos.y, pos.z, 1.0f};
                const vec3<float> at = p.Attenuation();
                const float range = p.CutoffRange();
                if (p.mRangeLink) p.mRange = range;
                record.Atten = {at.x, at.y, at.z, range};
            }
            if (p.mType == eLightSpot) {
                const vec2<float> cone = p.ConeCosines();
                record.Cone = {cone.x, cone.y, 0.0f, 0.0f};
            }
        }
    }
    target->ActivateLightArray(*parameter, records.data(), static_cast<unsigned int>(r));
}

namespace {
void ActivateLightCount(ADrawContext& context, const AParameter* parameter, IParameterActivationTarget* target,
                        ELightType type) {
    if (!target || !parameter || target != LightArrayTarget()) return;
    GraphicScheme* scheme = context.ActiveGraphicScheme();
    const int n = scheme ? ActivatedLightCount(*scheme) : 0;
    unsigned int mine = 0, others = 0;
    for (int i = 0; i < n && mine + others < LightArraySize(); ++i) {
        LightInstance* light = AsLight(scheme->GetActivatedLight(i));
        if (!light || light->LightProperties().IsDegenerate()) continue;
        (light->LightProperties().mType == type ? mine : others) += 1;
    }
    target->ActivateInt(*parameter, static_cast<int>(mine));
}
}  // namespace

VRX_SYSTEM(ActivateDirLightCount) { ActivateLightCount(context, parameter, target, eLightDirectional); }
VRX_SYSTEM(ActivatePointLightCount) { ActivateLightCount(context, parameter, target, eLightPoint); }
VRX_SYSTEM(ActivateSpotLightCount) { ActivateLightCount(context, parameter, target, eLightSpot); }

TextureInstance* FindIBLRadianceMap(GraphicScheme& scheme) {
    static UString* radiance = Intern(L"radiance_tex");
    for (int i = scheme.InstanceCount() - 1; i >= 0; --i) {
        auto* ibl = static_cast<IBLInstance*>(scheme.Instance(i)->GetInterface(IBLInstance::InterfaceID()));
        if (!ibl || !ibl->SpecularShader()) continue;
        AParameter* input = ibl->SpecularShader()->Inputs()[radiance];
        TextureInstance* texture = input ? input->AsTexture() : nullptr;
        if (!texture) continue;
        auto* simple = dynamic_cast<ASimpleTexture*>(texture->TheTexture());
        if (simple && simple->EnvMapType() != 6) return nullptr;
        return texture;
    }
    return nullptr;
}

VRX_SYSTEM(ActivateRadianceEnvMap) {
    if (!target || !parameter) return;
    GraphicScheme* scheme = context.ActiveGraphicScheme();
    TextureInstance* map = scheme ? FindIBLRadianceMap(*scheme) : nullptr;
    if (!map) {
        target->ActivateTexture(*parameter, nullptr, false, false);
        return;
    }
    const bool linearize = map->SamplerState() && map->SamplerState()->LinearizeSRGB;
    target->ActivateTexture(*parameter, map->TheTextureByLOD(context.mTextureLOD), linearize, false);
}

VRX_SYSTEM(ActivateRadianceEnvMapSampler) {
    if (!target || !parameter) return;
    GraphicScheme* scheme = context.ActiveGraphicScheme();
    TextureInstance* map = scheme ? FindIBLRadianceMap(*scheme) : nullptr;
    target->ActivateSampler(*parameter, map ? map->SamplerState() : nullptr);
}

// ---------------------------------------------------------------- clipping, viewport, per-draw state

int GetActiveClippingPlaneCount(ADrawContext& context) {
    if (!context.ClippingPlanes() || !context.VirtualDevice()) return 0;
    XPlaneSet<float>* planes = context.ClippingPlanesInWorldLocale();
    const int limit = context.VirtualDevice()->Caps().MaxClipPlanes(true);
    const int n = planes ? planes->mPlaneCount : 0;
    if (limit <= 0 || n <= 0) return 0;
    const int usable = limit < n ? limit : n;
    int count = 0;
    // Only the mask's 16 bits name planes.
    for (int i = 0; i < usable && i < 16; ++i) count += (planes->mEnableMask >> i) & 1u;
    return count;
}

namespace {
vec4<float> Equation(const XPlane<float>& plane) {
    XPlane<float>& p = const_cast<XPlane<float>&>(plane);
    return {p[0], p[1], p[2], p[3]};
}

void ClippingRows(ADrawContext& context, const AParameter* parameter, IParameterActivationTarget* target, int first) {
    if (!target || !parameter) return;
    mat4<float> rows;
    if (GetActiveClippingPlaneCount(context) > 0) {
        XPlaneSet<float>* planes = context.ClippingPlanesInWorldLocale();
        int k = 0;
        for (int i = 0; i < planes->mPlaneCount && i < 16; ++i) {
            if (((planes->mEnableMask >> i) & 1u) == 0) continue;
            const int row = k++ - first;
            if (row < 0) continue;
            if (row > 3) break;
            const vec4<float> e = Equation(planes->Planes()[i]);
            rows(row, 0) = e.x;
            rows(row, 1) = e.y;
            rows(row, 2) = e.z;
            rows(row, 3) = e.w;
        }
    }
    target->ActivateMatrix(*parameter, rows);
}
}  // namespace

VRX_SYSTEM(ActivateClippingPlanes) {
    const int count = GetActiveClippingPlaneCount(context);
    if (count == 0 || !target || !parameter) return;
    XPlaneSet<float>* planes = context.ClippingPlanesInWorldLocale();
    const int limit = context.VirtualDevice()->Caps().MaxClipPlanes(true);
    const int usable = limit < planes->mPlaneCount ? limit : planes->mPlaneCount;
    std::vector<vec4<float>> equations;
    for (int i = 0; i < usable && i < 16; ++i)
        if ((planes->mEnableMask >> i) & 1u) equations.push_back(Equation(planes->Planes()[i]));
    target->ActivateFloat4Array(*parameter, equations.data(), static_cast<unsigned int>(equations.size()));
}
VRX_SYSTEM(ActivateClippingPlanes0_3) { ClippingRows(context, parameter, target, 0); }
VRX_SYSTEM(ActivateClippingPlanes4_7) { ClippingRows(context, parameter, target, 4); }
VRX_SYSTEM(ActivateClippingPlaneCount) {
    if (target && parameter) target->ActivateInt(*parameter, GetActiveClippingPlaneCount(context));
}

#define VRX_VALUE(Name, Operation, Expression)                      \
    VRX_SYSTEM(Name) {                                             \
        if (!target || !parameter) return;                         \
        const auto value = Expression;                             \
        target->Operation(*parameter, value);                      \
    }
VRX_VALUE(ActivateLocalViewer, ActivateBool, context.mLocalViewer)
VRX_VALUE(ActivateBackgroundColor, ActivateFloat4,
          (vec4<float>{context.mBackgroundColor[0], context.mBackgroundColor[1], context.mBackgroundColor[2],
                       context.mBackgroundColor[3]}))
VRX_VALUE(ActivateFrameNumber, ActivateInt, Sys::FrameStamp())
VRX_VALUE(ActivateAnimationTime, ActivateFloat, static_cast<float>(context.mAnimationTime))
VRX_VALUE(ActivateUnlitScale, ActivateFloat, context.mUnlitScale)
VRX_VALUE(ActivateDepthPriority, ActivateFloat, static_cast<float>(context.mDepthPriority) * 9.5367431640625e-07f)
VRX_VALUE(ActivateAlphaTestFunction, ActivateInt,
          context.mAlphaTest ? static_cast<int>(context.mAlphaTestFunction) : 8)
VRX_VALUE(ActivateAlphaTestReference, ActivateFloat, context.mAlphaTestReference)
VRX_VALUE(ActivateTranslucency, ActivateBool, context.mTranslucency)
VRX_VALUE(ActivateFlipBackFacingNormals, ActivateBool, context.mFlipBackFacingNormals)
VRX_VALUE(ActivateTileScale, ActivateFloat2, (vec2<float>{context.mTileScale[0], context.mTileScale[1]}))
VRX_VALUE(ActivateTileOffset, ActivateFloat2, (vec2<float>{context.mTileOffset[0], context.mTileOffset[1]}))
VRX_VALUE(ActivateDrawOrderZ, ActivateFloat, context.mDrawOrderZ)
VRX_VALUE(ActivateLineWeight, ActivateFloat, context.mLineWeight)
#undef VRX_VALUE

VRX_SYSTEM(ActivateViewportSize) {
    if (!target || !parameter || !context.VirtualDevice()) return;
    const _Box2& box = context.VirtualDevice()->Viewport();
    target->ActivateFloat2(*parameter,
                           vec2<float>{box.mValues[2] - box.mValues[0], box.mValues[3] - box.mValues[1]});
}

VRX_SYSTEM(ActivatePointSize) {
    if (!target || !parameter || !context.VirtualDevice()) return;
    ARasterizerState* state = context.VirtualDevice()->RasterizerState();
    target->ActivateFloat(*parameter, state ? state->PointSize : 1.0f);
}

VRX_SYSTEM(ActivateExtraColorAndAlpha) {
    if (!target || !parameter) return;
    const float* c = context.mExtraColorAndAlpha;
    if (parameter->Type() == AParameter::Float3)
        target->ActivateFloat3(*parameter, vec3<float>{c[0], c[1], c[2]});
    else if (parameter->Type() == AParameter::Float4)
        target->ActivateFloat4(*parameter, vec4<float>{c[0], c[1], c[2], c[3]});
}

VRX_SYSTEM(ActivateThicknessMap) {
    if (!target || !parameter) return;
    TextureInstance* map = context.mTranslucency ? context.mThicknessMap : nullptr;
    target->ActivateTexture(*parameter, map ? map->TheTextureByLOD(context.mTextureLOD) : nullptr, false, false);
}
VRX_SYSTEM(ActivateThicknessMapSampler) {
    if (!target || !parameter) return;
    TextureInstance* map = context.mTranslucency ? context.mThicknessMap : nullptr;
    target->ActivateSampler(*parameter, map ? map->SamplerState() : nullptr);
}
VRX_SYSTEM(ActivateDepthPeelingDepthTexture) {
    if (!target || !parameter) return;
    TextureInstance* map = context.mDepthPeelingTexture;
    target->ActivateTexture(*parameter, map ? map->TheTextureByLOD(context.mTextureLOD) : nullptr, false, false);
}
VRX_SYSTEM(ActivateDepthPeelingDepthSampler) {
    if (!target || !parameter) return;
    TextureInstance* map = context.mDepthPeelingTexture;
    target->ActivateSampler(*parameter, map ? map->SamplerState() : nullptr);
}

VRX_SYSTEM(ActivateVertexColorIsDWORD) {
    if (!target || !parameter) return;
    IRenderGeom* geometry = context.CurrentRenderGeom();
    AVertexFormat* format = geometry ? geometry->VertexFormat() : nullptr;
    const bool packed = format ? format->SizeOf(static_cast<EVertexFieldUsage>(7)) == 1 : context.mVertexColorIsDWORD;
    target->ActivateBool(*parameter, packed);
}

VRX_SYSTEM(ActivateGeomLOD) {
    if (!target || !parameter) return;
    float v = context.mLODCallback ? context.mLODCallback(static_cast<float>(context.mGeomLOD)) : 1.0f;
    if (v < 0.0f) v = 0.0f;
    target->ActivateFloat(*parameter, v);
}

VRX_SYSTEM(ActivateBoundingBox) {
    if (!target || !parameter) return;
    const float big = 2.0e30f;
    vec4<float> box[2] = {{big, big, big, 1.0f}, {-big, -big, -big, 1.0f}};
    if (IRenderGeom* geometry = context.CurrentRenderGeom()) {
        const Box3& model = geometry->ModelBox();
        box[0] = {model.mMin[0], model.mMin[1], model.mMin[2], 1.0f};
        box[1] = {model.mMax[0], model.mMax[1], model.mMax[2], 1.0f};
    }
    target->ActivateFloat4Array(*parameter, box, 2);
}

namespace {
ARefCounted* GeometryAttachment(ADrawContext& context, UString* key) {
    IRenderGeom* geometry = context.CurrentRenderGeom();
    return geometry ? geometry->GetAttachmentRefCountedData(key) : nullptr;
}
}  // namespace

VRX_SYSTEM(ActivateEdgeNormalsBuffer) {
    static UString* key = Intern(L"MeshEdgeNormalsBuffer");
    auto* buffer = dynamic_cast<IBuffer*>(GeometryAttachment(context, key));
    if (buffer && target && parameter) target->ActivateBufferSRV(*parameter, buffer);
}

VRX_SYSTEM(ActivateMeshEdgeNormalFlagTexture) {
    ARefCounted* data = GeometryAttachment(context, VRX::Utilities::EnhancedMeshHelper::MeshEdgeDataAttachmentID());
    auto* raster = dynamic_cast<IBaseRaster*>(data);
    if (raster && target && parameter) target->ActivateTexture(*parameter, raster, false, false);
}

VRX_SYSTEM(ActivateMeshEdgeNormalFlag) {
    ARefCounted* data = GeometryAttachment(context, VRX::Utilities::EnhancedMeshHelper::MeshEdgeDataAttachmentID());
    if (target && parameter) target->ActivateBool(*parameter, data != nullptr);
}

VRX_SYSTEM(ActivateMultiDrawParameter) {
    auto* buffer = dynamic_cast<MultiDrawParamBuffer*>(GeometryAttachment(context, MultiDrawParamBuffer::InterfaceID()));
    if (buffer && parameter) buffer->ActivateParameter(context, *parameter, target);
}

// ---------------------------------------------------------------- the table

SystemShaderParameters::SystemShaderParameters() { CreateDefaultParameters(); }

UString* SystemShaderParameters::LowerKey(const wchar_t* text) {
    if (!text) return nullptr;
    std::wstring copy(text);
    OS::wcslwr(copy.data(), copy.size() + 1);
    return Intern(copy.c_str());
}

bool SystemShaderParameters::Add(const SystemShaderParameter& entry) {
    UString* key = LowerKey(entry.name ? entry.name->Text() : nullptr);
    if (!key) return false;
    return mEntries.emplace(key, entry).second;
}

const SystemShaderParameter* SystemShaderParameters::Find(UString* semantic) const {
    UString* key = semantic ? LowerKey(semantic->Text()) : nullptr;
    auto it = key ? mEntries.find(key) : mEntries.end();
    return it == mEntries.end() ? nullptr : &it->second;
}

bool SystemShaderParameters::UpdateParameter(AParameter& parameter) const {
    const SystemShaderParameter* entry = Find(parameter.Semantic());
    if (!entry) return false;
    parameter.ActivationFunction(entry->function);
    parameter.ActivationGroup(entry->group);
    return true;
}

void SystemShaderParameters::CreateDefaultParameters() {
    const struct {
        const wchar_t* name;
        ParameterActivationFunction function;
        int group;
    } rows[] = {
        {L"world", ActivateWorld, 3},
        {L"worldtranspose", ActivateWorldT, 3},
        {L"worldinverse", ActivateWorldI, 3},
        {L"WorldInverseTranspose", ActivateWorldIT, 3},
        {L"worldview", ActivateWorldViewMatrix, 3},
        {L"worldviewtranspose", ActivateWorldViewT, 3},
        {L"worldviewinverse", ActivateWorldViewI, 3},
        {L"worldviewinversetranspose", ActivateWorldViewIT, 3},
        {L"WorldViewProjection", ActivateWorldViewProjMatrix, 3},
        {L"worldviewprojectiontranspose", ActivateWorldViewProjT, 3},
        {L"worldviewprojectioninverse", ActivateWorldViewProjI, 3},
        {L"worldviewprojectioninversetranspose", ActivateWorldViewProjIT, 3},
        {L"texturematrix", ActivateTextureMatrix, 3},
        {L"texturematrixit", ActivateTextureMatrixIT, 3},
        {L"textureinverseworldadjoint", ActivateTextureInverseWorldAdjiont, 3},
        {L"view", ActivateView, 6},
        {L"viewtranspose", ActivateViewT, 6},
        {L"ViewInverse", ActivateViewI, 6},
        {L"viewinversetranspose", ActivateViewIT, 6},
        {L"projection", ActivateProj, 1},
        {L"projectiontranspose", ActivateProjT, 1},
        {L"projectioninverse", ActivateProjI, 1},
        {L"projectioninversetranspose", ActivateProjIT, 1},
        {L"projectionzsense", ActivateProjZSense, 1},
        {L"lefthandedsign", ActivateLeftHandedSign, 1},
        {L"camerarange", ActivateCameraRange, 1},
        {L"viewprojection", ActivateViewProj, 6},
        {L"viewprojectiontranspose", ActivateViewProjT, 6},
        {L"viewprojectioninverse", ActivateViewProjI, 6},
        {L"viewprojectioninversetranspose", ActivateViewProjIT, 6},
        {L"viewdirection", ActivateViewDirection, 1},
        {L"worldcameraposition", ActivateViewPosition, 6},
        {L"localviewer", ActivateLocalViewer, 1},
        {L"viewportpixelsize", ActivateViewportSize, 1},
        {L"backgroundcolor", ActivateBackgroundColor, 1},
        {L"framenumber", ActivateFrameNumber, 1},
        {L"animationtime", ActivateAnimationTime, 1},
        {L"lightcolor", ActivateLightColor, 2},
        {L"lightambientcolor", ActivateLightAmbientColor, 2},
        {L"lightspecularcolor", ActivateLightSpecularColor, 2},
        {L"lightdirection", ActivateLightDirection, 2},
        {L"lightposition", ActivateLightPosition, 7},
        {L"shadowmap", ActivateShadowMap, 2},
        {L"shadowmapsampler", ActivateShadowMapSampler, 2},
        {L"shadowmapsize", ActivateShadowMapSize, 2},
        {L"shadowmapxform", ActivateShadowMapTransform, 7},
        {L"LightArray", ActivateLightArray, 7},
        {L"dirlightcount", ActivateDirLightCount, 2},
        {L"pointlightcount", ActivatePointLightCount, 2},
        {L"spotlightcount", ActivateSpotLightCount, 2},
        {L"unlitscale", ActivateUnlitScale, 2},
        {L"vertexcolorisdword", ActivateVertexColorIsDWORD, 3},
        {L"depthpriority", ActivateDepthPriority, 3},
        {L"clippingplanes", ActivateClippingPlanes, 4},
        {L"clippingplanes0_3", ActivateClippingPlanes0_3, 4},
        {L"clippingplanes4_7", ActivateClippingPlanes4_7, 4},
        {L"clippingplanecount", ActivateClippingPlaneCount, 4},
        {L"alphatestfunction", ActivateAlphaTestFunction, 5},
        {L"alphatestreference", ActivateAlphaTestReference, 5},
        {L"pointsize", ActivatePointSize, 3},
        {L"extracolorandalpha", ActivateExtraColorAndAlpha, 3},
        {L"enabletranslucency", ActivateTranslucency, 1},
        {L"thicknessmap", ActivateThicknessMap, 1},
        {L"thicknessmapsampler", ActivateThicknessMapSampler, 1},
        {L"flipbackfacingnormals", ActivateFlipBackFacingNormals, 3},
        {L"radianceenvironmentmap", ActivateRadianceEnvMap, 2},
        {L"radianceenvironmentmapSampler", ActivateRadianceEnvMapSampler, 2},
        {L"depthtexture", ActivateDepthPeelingDepthTexture, 1},
        {L"depthtexturesampler", ActivateDepthPeelingDepthSampler, 1},
        {L"tilescale", ActivateTileScale, 3},
        {L"tileoffset", ActivateTileOffset, 3},
        {L"draworderz", ActivateDrawOrderZ, 3},
        {L"lineweight", ActivateLineWeight, 3},
        {L"geomlod", ActivateGeomLOD, 3},
        {L"boundingbox", ActivateBoundingBox, 3},
        {L"meshedgenormalsbuffer", ActivateEdgeNormalsBuffer, 3},
        {L"worldmd", ActivateMultiDrawParameter, 3},
        {L"worldimd", ActivateMultiDrawParameter, 3},
        {L"worldtmd", ActivateMultiDrawParameter, 3},
        {L"worlditmd", ActivateMultiDrawParameter, 3},
        {L"worldviewmd", ActivateMultiDrawParameter, 3},
        {L"worldviewimd", ActivateMultiDrawParameter, 3},
        {L"worldviewtmd", ActivateMultiDrawParameter, 3},
        {L"worldviewitmd", ActivateMultiDrawParameter, 3},
        {L"worldviewprojmd", ActivateMultiDrawParameter, 3},
        {L"worldviewprojimd", ActivateMultiDrawParameter, 3},
        {L"worldviewprojtmd", ActivateMultiDrawParameter, 3},
        {L"worldviewprojitmd", ActivateMultiDrawParameter, 3},
        {L"meshedgenormalflagtexture", ActivateMeshEdgeNormalFlagTexture, 3},
        {L"hasedgenormalflagtexture", ActivateMeshEdgeNormalFlag, 3},
    };
    for (const auto& row : rows)
        Add(SystemShaderParameter{Intern(row.name), row.function, static_cast<EParameterActivationGroup>(row.group)});
}

}  // namespace VRX::Devices
