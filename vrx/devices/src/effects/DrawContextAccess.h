#pragma once
// What the effects read of the draw context, in one place.

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/GraphicScheme.h"

namespace VRX::Objects {
class ALocale;
}

namespace VRX::Devices::DrawState {

// The context's world locale (null: absolute coordinates).
inline VRX::Objects::ALocale* Locale(const ADrawContext& context) { return context.mWorldLocale; }
// The graphic scheme in force for the draw.
inline GraphicScheme* Scheme(const ADrawContext& context) { return context.ActiveGraphicScheme(); }
inline bool HasClippingPlanes(const ADrawContext& context) { return context.ClippingPlanes() != nullptr; }
inline int TextureLOD(const ADrawContext& context) { return context.mTextureLOD; }
// Whether several threads draw with the context's scene at once.
inline bool Concurrent(const ADrawContext& context) { return context.mParallel; }
inline bool AlphaTest(const ADrawContext& context) { return context.mAlphaTest; }
inline int AlphaFunction(const ADrawContext& context) { return static_cast<int>(context.mAlphaTestFunction); }
inline float AlphaReference(const ADrawContext& context) { return context.mAlphaTestReference; }

}  // namespace VRX::Devices::DrawState
