#pragma once
// What the effects read of the draw context, in one place.

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/GraphicScheme.h"

namespace VRX::Objects {
class ALocale;
}

namespace VRX::Devices::DrawState {

// The context's world locale (null: absolute coordinates).
inline VRX::Objects::ALocale* Locale(const ADrawContext&) { return nullptr; }
// The graphic scheme in force for the draw.
inline GraphicScheme* Scheme(const ADrawContext&) { return nullptr; }
inline bool HasClippingPlanes(const ADrawContext&) { return false; }
inline int TextureLOD(const ADrawContext&) { return 0; }
// Whether several threads draw with the context's scene at once.
inline bool Concurrent(const ADrawContext&) { return false; }
inline bool AlphaTest(const ADrawContext& context) { return context.mAlphaTestEnable; }
inline int AlphaFunction(const ADrawContext& context) { return static_cast<int>(context.mAlphaTestFunction); }
inline float AlphaReference(const ADrawContext& context) { return context.mAlphaTestReference; }

}  // namespace VRX::Devices::DrawState
