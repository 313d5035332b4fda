// Screen quads and bitmaps: screen-aligned rectangles for overlays and
// full-target passes, drawn with their own matrices and, on request, with
// blending, culling and depth testing switched off around the draw.

#include "LightPasses.h"
#include "OverlaySupport.h"
#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/effects/SolidEffect.h"
#include "vrx/devices/effects/StockEffectNames.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Devices {

using VRX::Objects::_Box2;
using VRX::Objects::ADevMatrix;
using VRX::Objects::AutoPtr;
using VRX::Objects::SharedMatrix;

namespace {

// Slots of the device's screen quads and bitmap quads.
enum { kPlainQuad = 0, kFlippedQuad = 1, kUprightQuad = 2 };
enum { kBitmapQuad = 0, kFlippedBitmapQuad = 1 };

constexpr float kQuadPositions[6][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
constexpr float kBitmapPositions[6][2] = {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 0}};

const EPrimitiveType kTriangleList = static_cast<EPrimitiveType>(4);

// Position, normal (0, 0, 1), the usage-5 value 1 and, when textured, the
// texture coordinates the box gives (v from the maximum at y = -1 when
// flipped, from the minimum when upright). `reduceState` keeps only bit
// 0x100 of the vertex buffer's resource state.
IRenderGeom* MakeScreenQuad(AVirtualDevice* device, bool textured, bool flipped, bool reduceState, const _Box2& box) {
    DevCacheManager* caches = device->CacheManager();
    FormatCache* formats = caches ? caches->Formats() : nullptr;
    AVertexFormat* format = formats ? formats->Acquire(textured ? 0x10023u : 0x23u) : nullptr;
    float data[6 * 9];
    float* w = data;
    const float* b = box.mValues;
    for (const auto& p : kQuadPositions) {
        *w++ = p[0];
        *w++ = p[1];
        *w++ = 0.0f;
        *w++ = 0.0f;
        *w++ = 0.0f;
        *w++ = 1.0f;
        *w++ = 1.0f;
        if (textured) {
            *w++ = p[0] < 0 ? b[0] : b[2];
            const bool low = p[1] < 0;
            *w++ = flipped ? (low ? b[3] : b[1]) : (low ? b[1] : b[3]);
        }
    }
    SimpleMesh* mesh = Overlay::MakeMesh(caches ? caches->Buffers() : nullptr, format, data, 6, false, kTriangleList,
                                         kBufferStateDevice, false);
    AVertexBuffer* vb = mesh ? mesh->VertexBufferPtr() : nullptr;
    if (vb && reduceState) vb->State(vb->ResourceState() & 0x100);
    return mesh;
}

IRenderGeom* MakeBitmapQuad(AVirtualDevice* device, bool flipped) {
    ACacheManager* system = Sys::Caches();
    AVertexFormat* format = system && system->Formats() ? system->Formats()->Acquire(0x10001u) : nullptr;
    DevCacheManager* caches = device->CacheManager();
    float data[6 * 5];
    float* w = data;
    for (const auto& p : kBitmapPositions) {
        *w++ = p[0];
        *w++ = p[1];
        *w++ = 0.0f;
        *w++ = p[0];
        *w++ = flipped ? 1.0f - p[1] : p[1];
    }
    return Overlay::MakeMesh(caches ? caches->Buffers() : nullptr, format, data, 6, false, kTriangleList,
                             kBufferStateDevice, true);
}

void HoldIn(VRX::Objects::ARefCounted*& slot, IRenderGeom* geometry) {
    if (geometry) geometry->AddRef();
    if (slot) slot->ReleaseRef();
    slot = geometry;
}

bool SameBox(const _Box2& a, const _Box2& b) {
    for (int i = 0; i < 4; ++i)
        if (a.mValues[i] != b.mValues[i]) return false;
    return true;
}

// The context's world matrix replaced by `world`, its world locale cleared.
void InstallWorld(ADrawContext& context, SharedMatrix* world) {
    context.Invalidate(ADrawContext::kChangeWorld);
    context.SetWorldMatrix(world);
    if (context.mWorldLocale) {
        context.Invalidate(ADrawContext::kChangeWorldLocale);
        context.mWorldLocale = nullptr;
    }
}

// View (locale cleared) and projection installed as current.
void InstallViewAndProjection(ADrawContext& context, SharedMatrix* view, SharedMatrix* projection) {
    context.SetViewMatrix(view, nullptr);
    context.SetProjMatrix(projection);
}

}  // namespace

void DrawManager::InitScreenQuad(AVirtualDevice* device, _Box2& box) {
    if (!device) return;
    _SDeviceStateSettings& slots = device->Settings();
    std::lock_guard<std::mutex> lock(Overlay::SlotMutex());
    if (slots.mScreenQuadMeshes[kPlainQuad] && SameBox(slots.mScreenQuadBox, box)) return;
    if (&box != &slots.mScreenQuadBox) slots.mScreenQuadBox = box;
    for (auto*& quad : slots.mScreenQuadMeshes) HoldIn(quad, nullptr);
    const _Box2 b = slots.mScreenQuadBox;
    HoldIn(slots.mScreenQuadMeshes[kPlainQuad], MakeScreenQuad(device, false, false, true, b));
    HoldIn(slots.mScreenQuadMeshes[kFlippedQuad], MakeScreenQuad(device, true, true, true, b));
    HoldIn(slots.mScreenQuadMeshes[kUprightQuad], MakeScreenQuad(device, true, false, false, b));
}

void DrawManager::DrawScreenQuad(ADrawContext& context, bool useTexture, const EffectInstance& instance,
                                 const vec2<int>& origin, const vec2<int>& size, float depth, bool setStates,
                                 _Box2 box) {
    AVirtualDevice* device = context.VirtualDevice();
    ATarget* target = device ? device->Target(0) : nullptr;
    if (!target) return;
    const float W = static_cast<float>(target->Width());
    const float H = static_cast<float>(target->Height());
    // A target or rectangle of no size has no pixels to cover.
    if (!(W > 0.0f) || !(H > 0.0f) || size.x <= 0 || size.y <= 0) return;
    InitScreenQuad(device, box);

    AutoPtr<SharedMatrix> placed(new SharedMatrix());
    ADevMatrix& s = placed->Matrix();
    const float sx = static_cast<float>(size.x), sy = static_cast<float>(size.y);
    s(0, 0) = sx / W;
    s(1, 1) = sy / H;
    s(3, 0) = (2.0f * static_cast<float>(origin.x) + sx - W) / W;
    s(3, 1) = (H - sy - 2.0f * static_cast<float>(origin.y)) / H;
    s(3, 2) = depth;
    *mScratchMatrix = ADevMatrix();
    InstallWorld(context, placed.Get());
    InstallViewAndProjection(context, SharedMatrix::Identity(), SharedMatrix::Identity());

    CurrentEffectInstance(context);
    const bool override = !context.mEffectInstance && !context.mOverrideEffectInstance;
    if (override) {
        context.Invalidate(ADrawContext::kChangeEffectInstance);
        context.mOverrideEffectInstance = const_cast<EffectInstance*>(&instance);
    }
    {
        Overlay::StateSwitch states(*device, setStates);
        DrawWithLightPasses(context, instance, [&]() { DrawScreenQuadEffect(context, instance, useTexture); });
        if (override) {
            context.Invalidate(ADrawContext::kChangeEffectInstance);
            context.mOverrideEffectInstance = nullptr;
        }
    }
}

void DrawManager::DrawScreenQuad(ADrawContext& context, bool useTexture, const EffectInstance& instance, float depth,
                                 bool setStates) {
    AVirtualDevice* device = context.VirtualDevice();
    ATarget* target = device ? device->Target(0) : nullptr;
    if (!target) return;
    _Box2 unit;
    unit.mValues[2] = unit.mValues[3] = 1.0f;
    DrawScreenQuad(context, useTexture, instance, {0, 0}, {target->Width(), target->Height()}, depth, setStates,
                   unit);
}

void DrawManager::DrawScreenQuadEffect(ADrawContext& context, const EffectInstance& instance, bool useTexture) {
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return;
    int slot = kPlainQuad;
    if (useTexture) {
        slot = kFlippedQuad;
        const int n = instance.TextureCount();
        if (n > 0 && !device->Caps().OriginUpperLeft()) {
            // Render targets are stored upside down compared with images.
            int targets = 0;
            for (int i = 0; i < n; ++i) {
                TextureInstance* t = instance.Texture(i);
                IBaseRaster* raster = t ? t->TheTexture() : nullptr;
                if (!raster || raster->BitmapType() != 0) ++targets;
            }
            if (targets == n) slot = kUprightQuad;
        }
    }
    // Held for the draw: another draw manager may rebuild the quads.
    AutoPtr<IRenderGeom> quad;
    {
        std::lock_guard<std::mutex> lock(Overlay::SlotMutex());
        quad = dynamic_cast<IRenderGeom*>(device->Settings().mScreenQuadMeshes[slot]);
    }
    DrawEffectPasses(context, instance, quad.Get());
    device->FinishCommands(0);
}

void DrawManager::SaveViewAndProjection(ADrawContext& context) {
    if (!context.IsSet(50)) {
        Sys::Error(L"get view matrix without set");
        Sys::Error(L"get view locale without set");
        context.SetViewMatrix(SharedMatrix::Identity(), nullptr);
    }
    context.EnsureProjection();
    auto hold = [](SharedMatrix*& slot, SharedMatrix* m) {
        if (m) m->AddRef();
        if (slot) slot->ReleaseRef();
        slot = m;
    };
    hold(mSavedView, context.mViewMatrix);
    mSavedViewLocale = context.mViewLocale;
    hold(mSavedProjection, context.mProjMatrix);
}

void DrawManager::RestoreViewAndProjection(ADrawContext& context) {
    context.SetViewMatrix(mSavedView ? mSavedView : SharedMatrix::Identity(), mSavedViewLocale);
    context.SetProjMatrix(mSavedProjection ? mSavedProjection : SharedMatrix::Identity());
}

void DrawManager::DrawBitmap(ADrawContext& context, vec2<float> position, ARenderTexture* texture, float opacity,
                             bool setStates) {
    AVirtualDevice* device = context.VirtualDevice();
    ATarget* target = device ? device->Target(0) : nullptr;
    if (!texture || !target || !(opacity >= 0.0f && opacity <= 1.0f) ||
        texture->mTextureType != VRX::Objects::eTexture2D)
        return;
    const float W = static_cast<float>(target->Width());
    const float H = static_cast<float>(target->Height());
    if (!(W > 0.0f) || !(H > 0.0f) || texture->Width() <= 0 || texture->Height() <= 0) return;
    const int imageWidth = texture->mRequestedWidth > 0 ? texture->mRequestedWidth : texture->Width();
    const int imageHeight = texture->mRequestedHeight > 0 ? texture->mRequestedHeight : texture->Height();

    SaveViewAndProjection(context);
    InstallViewAndProjection(context, mBitmapView, mBitmapProjection);
    const bool alpha = texture->HasAlpha();
    {
        Overlay::StateSwitch states(*device, setStates, alpha);
        {
            std::lock_guard<std::mutex> lock(Overlay::SlotMutex());
            _SDeviceStateSettings& slots = device->Settings();
            if (!slots.mBitmapMeshes[kBitmapQuad]) HoldIn(slots.mBitmapMeshes[kBitmapQuad], MakeBitmapQuad(device, false));
            if (!slots.mBitmapMeshes[kFlippedBitmapQuad])
                HoldIn(slots.mBitmapMeshes[kFlippedBitmapQuad], MakeBitmapQuad(device, true));
        }
        static VRX::Objects::UString* const kName = VRX::Objects::Intern(L"DrawMgrSolidTex");
        AutoPtr<EffectInstance> instance =
            Overlay::AcquireStockInstance(*device, StockEffectNames::SolidTex(), kName, Overlay::kBitmapInstance);
        if (instance) {
            auto* solid = dynamic_cast<SolidEffectInstance*>(instance.Get());
            if (solid) solid->Opacity(opacity);
            AutoPtr<TextureInstance> textureInstance(TextureInstance::CreateFromRaster(
                context, texture, static_cast<VRX::Objects::ETextureFilter>(0),
                static_cast<VRX::Objects::ETextureAddress>(1)));
            if (texture->mResizeMethod == 2) {
                mat4<float> m = mat4<float>::Identity();
                m(0, 0) = static_cast<float>(imageWidth) / static_cast<float>(texture->Width());
                m(1, 1) = static_cast<float>(imageHeight) / static_cast<float>(texture->Height());
                textureInstance->Transform(m);
            }
            if (solid) {
                solid->Texture(textureInstance.Get());
                solid->TextureAlphaFlag(alpha);
            }
            ADevMatrix& w = mBitmapWorld->Matrix();
            w(0, 0) = static_cast<float>(imageWidth) / W;
            w(1, 1) = static_cast<float>(imageHeight) / H;
            w(3, 0) = position.x / W - 0.5f;
            w(3, 1) = -position.y / H - static_cast<float>(imageHeight) / H + 0.5f;
            InstallWorld(context, mBitmapWorld);
            AutoPtr<IRenderGeom> quad;
            {
                std::lock_guard<std::mutex> lock(Overlay::SlotMutex());
                quad = dynamic_cast<IRenderGeom*>(
                    device->Settings().mBitmapMeshes[texture->FirstRowIsTopOfImage() ? kFlippedBitmapQuad : kBitmapQuad]);
            }
            context.mEffectInstance = instance.Get();
            context.SetBit(1);
            DrawWithLightPasses(context, *instance, [&]() { DrawEffectPasses(context, *instance, quad.Get()); });
        }
        RestoreViewAndProjection(context);
    }
}

void DrawManager::DrawBitmap(ADrawContext& context, const _Box2& viewport, const _Box2& region,
                             const EffectInstance& instance, IRenderGeom* geometry, bool setStates) {
    AVirtualDevice* device = context.VirtualDevice();
    if (!device) return;
    const float* r = region.mValues;
    const float width = r[2] - r[0], height = r[3] - r[1];
    // A region of no size maps nothing.
    if (!(width != 0.0f) || !(height != 0.0f)) return;
    const _Box2 previousViewport = device->Viewport();
    device->Viewport(&viewport);
    SaveViewAndProjection(context);
    {
        Overlay::StateSwitch states(*device, setStates);
        AutoPtr<SharedMatrix> world(new SharedMatrix());
        AutoPtr<SharedMatrix> view(new SharedMatrix());
        AutoPtr<SharedMatrix> projection(new SharedMatrix());
        ADevMatrix& m = world->Matrix();
        m(0, 0) = 2.0f / width;
        m(1, 1) = -2.0f / height;
        m(3, 0) = -1.0f - 2.0f * r[0] / width;
        m(3, 1) = 2.0f * r[1] / height + 1.0f;
        InstallWorld(context, world.Get());
        InstallViewAndProjection(context, view.Get(), projection.Get());
        context.mEffectInstance = const_cast<EffectInstance*>(&instance);
        context.SetBit(1);
        DrawWithLightPasses(context, instance, [&]() { DrawEffectPasses(context, instance, geometry); });
        RestoreViewAndProjection(context);
        device->Viewport(&previousViewport);
    }
    device->FinishCommands(0);
}

}  // namespace VRX::Devices
