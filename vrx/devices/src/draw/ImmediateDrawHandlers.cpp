// The immediate-draw handlers: at once through the simple draw manager,
// queued for a later flush, or through the draw manager's buffers.

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/system/Sys.h"

namespace VRX::Devices {

namespace {

SimpleDrawManager* Simple() { return Sys::mDrawManager ? &Sys::mDrawManager->mSimpleDrawManager : nullptr; }

}  // namespace

bool SimpleImmediateDraw::Draw(ADrawContext& context, IRenderGeom* geometry, void*) {
    SimpleDrawManager* simple = Simple();
    if (!simple || !geometry) return false;
    EffectInstance* instance = DrawManager::CurrentEffectInstance(context);
    return simple->ImmediateDraw(context, instance, geometry, context.CurrentWorldMatrix());
}

void SimpleImmediateDraw::End(ADrawContext& context, void*) {
    if (SimpleDrawManager* simple = Simple()) simple->Flush(context);
}

bool LegacyImmediateDraw::Draw(ADrawContext& context, IRenderGeom* geometry, void*) {
    auto* mesh = dynamic_cast<IConsolidateableGeom*>(geometry);
    if (!mesh || !Sys::mDrawManager) return false;
    VRX::Objects::AutoPtr<AVertexBuffer> vertices = mesh->SafeVertexBuffer();
    VRX::Objects::AutoPtr<AIndexBuffer> indices = mesh->SafeIndexBuffer();
    Sys::mDrawManager->ImmediateDraw(context, vertices.Get(), indices.Get(), geometry->PrimitiveType(), nullptr);
    return true;
}

bool DeferredImmediateDraw::Draw(ADrawContext& context, IRenderGeom* geometry, void*) {
    SimpleDrawManager* simple = Simple();
    if (!simple || !geometry) return false;
    EffectInstance* instance = DrawManager::CurrentEffectInstance(context);
    if (context.mSortedTransparency) {
        simple->FlushQueue(context);
        return simple->ImmediateDraw(context, instance, geometry, context.CurrentWorldMatrix());
    }
    return simple->EnqueueImmediateDraw(instance, geometry, context.CurrentWorldMatrix());
}

void DeferredImmediateDraw::End(ADrawContext& context, void*) {
    SimpleDrawManager* simple = Simple();
    if (!simple) return;
    if (context.mSortedTransparency) simple->Flush(context);
    simple->FlushQueue(context);
}

}  // namespace VRX::Devices
