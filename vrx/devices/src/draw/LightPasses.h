#pragma once
// The light-pass loop shared by standard drawing and overlay drawing.

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/LightSeparator.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

// Calls draw() once, or once per light set of the instance's effect when the
// context's active scheme separates lights; the context's unlit scale is
// scaled per pass and restored afterwards.
template <class Draw>
void DrawWithLightPasses(ADrawContext& context, const EffectInstance& instance, Draw&& draw) {
    AVirtualDevice* device = context.VirtualDevice();
    GraphicScheme* scheme = context.ActiveGraphicScheme();
    const int stamp = device ? static_cast<int>(device->SceneCounter()) : 0;
    scheme->ActiveLightSet(nullptr);
    scheme->UpdateCompositeKey(stamp);
    if (ShaderStageSet* stages = context.LocalShaderStageSet()) stages->UpdateCompositeKey(stamp);
    if (!scheme->SeparateLights() || !device) {
        draw();
        return;
    }
    LightSeparator separator;
    if (!separator.InitLightPasses(scheme, &instance)) {
        draw();
        return;
    }
    const float unlit = context.mUnlitScale;
    while (!separator.Terminated()) {
        if (separator.BeginPass(*device)) {
            context.mUnlitScale = separator.UnlitScale() * unlit;
            draw();
            separator.EndPass();
        }
        separator.NextPass();
    }
    context.mUnlitScale = unlit;
}

}  // namespace VRX::Devices
