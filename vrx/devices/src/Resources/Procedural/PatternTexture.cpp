// Pattern masks: every edge is a smooth-stepped ramp of width `mSoftness`
// (a hard edge at width 0).

#include "vrx/devices/Resources/Procedural/PatternTexture.h"

#include <cmath>

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

PatternTexture::PatternTexture()
    : TwoColorTextureFunction(L"Pattern", eTwoDimensional, {1.0f, 1.0f, 1.0f, 1.0f},
                              {0.0f, 0.0f, 0.0f, 0.0f}) {}

PatternTexture::~PatternTexture() {
    ReleaseSubTexture(mMask);
}

ATextureFunction* PatternTexture::SubTextureFunction(int index) const {
    switch (index) {
        case 0:
            return mColor1;
        case 1:
            return mColor2;
        case 2:
            return mMask;
        default:
            return nullptr;
    }
}

void PatternTexture::Mask(ATextureFunction* function) {
    if (function)
        AssignSubTexture(mMask, function);
    else
        ReleaseSubTexture(mMask);
}

namespace {

// clamp01((x - start) / width), a step at `start` when the width is 0.
float Ramp(float x, float start, float width) {
    if (width == 0.0f) return x > start ? 1.0f : 0.0f;
    return Clamp01((x - start) / width);
}

float Distance(const vec2<float>& a, const vec2<float>& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

float SegmentDistance(const vec2<float>& p, const vec2<float>& a, const vec2<float>& b) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float lengthSquared = ex * ex + ey * ey;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / lengthSquared : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Distance(p, {a.x + t * ex, a.y + t * ey});
}

float Union(float a, float b) {
    return a + b - a * b;
}

}  // namespace

float PatternTexture::MaskValue(const vec2<float>& uv, const vec3<float>& p) const {
    float u = uv.x;
    const float v = uv.y;
    const float s = mSoftness;
    const float k = mShapeSpace / (mShapeSize + mShapeSpace);
    switch (mPatternType) {
        case eStaggeredRectangles: {
            float half = v / 2.0f - std::trunc(v / 2.0f);
            if (half < 0.0f) half += 1.0f;
            if (half <= 0.5f) u += mRowOffset;
            const float fx = u - std::floor(u), fy = v - std::floor(v);
            const float g = k / 2.0f;
            const float a = g - s / 2.0f, c = 1.0f - g - s / 2.0f;
            const float ly = SmoothStep(Ramp(fy, a, s)) - SmoothStep(Ramp(fy, c, s));
            const float lx = SmoothStep(Ramp(fx, a, s)) - SmoothStep(Ramp(fx, c, s));
            return 1.0f - ly * lx;
        }
        case eCircles: {
            const vec2<float> f{u - std::floor(u), v - std::floor(v)};
            const float r = (1.0f - k) / 2.0f;
            return SmoothStep(Ramp(Distance(f, {0.5f, 0.5f}), r - s, s));
        }
        case eStaggeredCircles: {
            vec2<float> d, c1, c2;
            voronoi2D(uv, d, c1, c2, true);
            const float r = (1.0f - k) / 2.0f;
            return SmoothStep(Ramp(d.x, r - s, s));
        }
        case eCellBorders: {
            vec2<float> d, c1, c2;
            voronoi2D(uv, d, c1, c2, true);
            const float w = k * Distance(c1, c2) / (Distance(uv, c2) + Distance(c1, uv));
            return 1.0f - SmoothStep(Ramp(d.y - d.x, w - s, s));
        }
        case eLineLattice: {
            const vec2<float> q{v - std::floor(v), u - std::floor(u)};
            const float w = mShapeSpace;
            const auto line = [&](vec2<float> a, vec2<float> b) {
                return 1.0f - SmoothStep(Ramp(SegmentDistance(q, a, b), w / 2.0f - s, s));
            };
            const float edges = Union(Union(line({0, 0}, {1, 0}), line({1, 0}, {1, 1})),
                                      Union(line({1, 1}, {0, 1}), line({0, 1}, {0, 0})));
            const float diagonals = Union(line({0, 0}, {1, 1}), line({1, 0}, {0, 1}));
            return Union(edges, diagonals);
        }
        case eCrosses: {
            vec2<float> d, c1, c2;
            voronoi2D(uv, d, c1, c2, true);
            const float q1 =
                1.0f - SmoothStep(Ramp(SegmentDistance(c1, {u - 0.2f, v}, {u + 0.2f, v}), 0.2f, s));
            const float q2 =
                1.0f - SmoothStep(Ramp(SegmentDistance(c1, {u, v - 0.2f}, {u, v + 0.2f}), 0.2f, s));
            return 1.0f - Union(q1, q2);
        }
        case eMaskTexture:
            if (mMask) {
                const vec4<float> m = mMask->Evaluate(p);
                return m.x * 0.33333334f + m.y * 0.33333334f + m.z * 0.33333334f;
            }
            return 0.5f;
        default:
            return 0.5f;
    }
}

vec4<float> PatternTexture::Evaluate(const vec3<float>& p) const {
    const float m = MaskValue(TexCoords(mTransform, p), p);
    const vec4<float> c2 = mColor2->Evaluate(p);
    const vec4<float> c1 = mColor1->Evaluate(p);
    return Mix(c2, c1, m);
}

bool PatternTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Pattern_");
    builder.Add(mPatternType);
    for (float value : {mShapeSize, mShapeSpace, mRowOffset, mSoftness}) {
        builder.Add(L"_");
        builder.Add(value);
    }
    builder.Add(L"_");
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
