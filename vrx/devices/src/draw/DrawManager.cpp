#include "vrx/devices/draw/DrawManager.h"

#include <cstdlib>

#include "LightPasses.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/LODEffectInstance.h"
#include "vrx/devices/effects/LayeredEffectInstance.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/devices/geometry/VertexBufferBuilder.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Devices {

using VRX::Objects::ADevMatrix;
using VRX::Objects::AutoPtr;
using VRX::Objects::SharedMatrix;

namespace {

SharedMatrix* NewHeldMatrix() {
    auto* m = new SharedMatrix();
    m->AddRef();
    return m;
}

void Release(SharedMatrix*& m) {
    if (m) m->ReleaseRef();
    m = nullptr;
}

// The instance as a T when its class name is T's, else null.
template <class T>
T* As(EffectInstance* instance, VRX::Objects::UString* className) {
    static VRX::Objects::UString* const id = T::InterfaceID();
    if (className != id) return nullptr;
    return dynamic_cast<T*>(instance->GetInterface(id));
}

}  // namespace

DrawManager::DrawManager() {
    try {
        mScratchMatrix = new ADevMatrix();
        mBitmapWorld = NewHeldMatrix();
        mBitmapView = NewHeldMatrix();
        mBitmapProjection = NewHeldMatrix();
        mSavedView = NewHeldMatrix();
        mSavedProjection = NewHeldMatrix();
        mat4<float> m;
        ADevMatrix::LookAtMatrix<float>(m, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        mBitmapView->Matrix() = ADevMatrix(m.m);
        ADevMatrix::ComputeOrthoProjection<float>(m, 1.0f, 1.0f, 0.0f, 2.0f, true);
        mBitmapProjection->Matrix() = ADevMatrix(m.m);
        mVertexBufferBuilder = new VertexBufferBuilder();
        mIndexBufferBuilder = new IndexBufferBuilder(64, false);
    } catch (...) {
        Destroy();
        throw;
    }
}

DrawManager::~DrawManager() { Destroy(); }

void DrawManager::Destroy() {
    delete mScratchMatrix;
    mScratchMatrix = nullptr;
    std::free(mStripIndexScratch);
    mStripIndexScratch = nullptr;
    mStripIndexScratchSize = 0;
    std::free(mStreamScratch);
    mStreamScratch = nullptr;
    mStreamScratchSize = 0;
    std::free(mConvertedIndices);
    mConvertedIndices = nullptr;
    delete mVertexBufferBuilder;
    mVertexBufferBuilder = nullptr;
    delete mIndexBufferBuilder;
    mIndexBufferBuilder = nullptr;
    Release(mWorldMatrix);
    Release(mBitmapWorld);
    Release(mBitmapProjection);
    Release(mBitmapView);
    Release(mSavedProjection);
    Release(mSavedView);
}

void DrawManager::VirtualDevice(AVirtualDevice* device) {
    if (device) device->CreateDynamicBufferManager();
}

EffectInstance* DrawManager::CurrentEffectInstance(ADrawContext& context) {
    if (context.IsSet(1)) return context.mEffectInstance;
    EffectInstance* instance = context.mOverrideEffectInstance;
    if (!instance) {
        IRenderItem* item = context.RenderItem();
        if (!item) {
            context.mEffectInstance = nullptr;
            return nullptr;
        }
        instance = item->EffectInst();
    }
    context.mEffectInstance = instance;
    context.SetBit(1);
    return instance;
}

void DrawManager::DrawEffectPasses(ADrawContext& context, const EffectInstance& instance, IRenderGeom* geometry) {
    AVirtualDevice* device = context.VirtualDevice();
    if (!device || !geometry) return;
    // An instance without an effect for the device draws nothing.
    IRenderEffect* effect = instance.GetContextEffect(*device);
    if (!effect) return;
    effect->Activate(context, false);
    instance.Apply(context);
    const unsigned int passes = effect->GetPassCount(context);
    for (unsigned int p = 0; p < passes; ++p) {
        effect->ActivatePass(context, p);
        geometry->Draw(context, context.mGeomLOD);
    }
    effect->PassesFinished(context);
}

void DrawManager::StdDraw(ADrawContext& context) {
    // The context holds the geometry (and its item holds it too) for the call.
    IRenderGeom* geometry = context.CurrentRenderGeom();
    if (!geometry) return;
    EffectInstance* instance = CurrentEffectInstance(context);
    if (!instance) return;
    VRX::Objects::UString* className = instance->ClassName();
    if (auto* lod = As<LODEffectInstance>(instance, className)) {
        // A level without a member draws nothing.
        instance = lod->EffectInstanceByLOD(context.mEffectLOD);
        if (!instance) return;
        className = instance->ClassName();
    }
    if (auto* layered = As<LayeredEffectInstance>(instance, className)) {
        layered->Draw(context);
        return;
    }
    DrawWithLightPasses(context, *instance, [&]() { DrawEffectPasses(context, *instance, geometry); });
}

void DrawManager::StdDrawPass(ADrawContext& context, const EffectInstance& instance) {
    if (!context.CurrentRenderGeom()) return;
    instance.Apply(context);
    // Applying may have dropped the context's geometry cache.
    AutoPtr<IRenderGeom> geometry(context.CurrentRenderGeom());
    if (geometry) geometry->Draw(context, context.mGeomLOD);
}

}  // namespace VRX::Devices
