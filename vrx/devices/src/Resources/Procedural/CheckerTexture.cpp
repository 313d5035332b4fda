// Checkerboard: colour 1 where exactly one of the coordinate fractions lies
// in the upper half of its unit, colour 2 elsewhere; a soften width blends by
// the box-filtered share of each colour.

#include "vrx/devices/Resources/Procedural/CheckerTexture.h"

#include <algorithm>
#include <cmath>

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

CheckerTexture::CheckerTexture()
    : TwoColorTextureFunction(L"Checker", eTwoDimensional, {0.0f, 0.0f, 0.0f, 1.0f},
                              {1.0f, 1.0f, 1.0f, 1.0f}) {}

namespace {

// Running integral of the square wave that is 1 on the upper half of every unit.
float UpperHalfIntegral(float t) {
    const float f = std::floor(t);
    return f / 2.0f + std::max(0.0f, t - f - 0.5f);
}

}  // namespace

vec4<float> CheckerTexture::Evaluate(const vec3<float>& p) const {
    vec2<float> uv = TexCoords(mTransform, p);
    if (!WrapCoordinate(uv.x, mRepeatX, false) || !WrapCoordinate(uv.y, mRepeatY, false))
        return kTransparentBlack;
    if (mSoften == 0.0f) {
        const float fu = uv.x - std::floor(uv.x);
        const float fv = uv.y - std::floor(uv.y);
        return ((fu > 0.5f) != (fv > 0.5f)) ? mColor1->Evaluate(p) : mColor2->Evaluate(p);
    }
    const float o = mSoften / 2.0f;
    const float fu = (UpperHalfIntegral(uv.x + o) - UpperHalfIntegral(uv.x - o)) / mSoften;
    const float fv = (UpperHalfIntegral(uv.y + o) - UpperHalfIntegral(uv.y - o)) / mSoften;
    const float w = (1.0f - fu) * (1.0f - fv) + fu * fv;
    return BlendFunctions(mColor1, mColor2, p, w, 0.0005f, 0.9995f, true, true);
}

bool CheckerTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Checker_");
    builder.Add(mSoften);
    builder.Add(L"_");
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
