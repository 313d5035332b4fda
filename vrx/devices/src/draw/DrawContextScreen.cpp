// Draw context: viewport queries, the frustum box, the view planes and the
// mapping between pixels and world points.

#include <algorithm>
#include <cmath>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::ADevMatrix;
using VRX::Objects::ObjModel;
using VRX::Objects::SharedMatrix;

namespace {

// (p, 1) x m with the division by w unless w is 0.
vec3<float> Project(const ADevMatrix& m, float x, float y, float z) {
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = x * m(0, j) + y * m(1, j) + z * m(2, j) + m(3, j);
    if (r[3] != 0.0f) return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    return {r[0], r[1], r[2]};
}

}  // namespace

vec2<int> ADrawContext::TargetSize() const {
    if (!mDevice) {
        ObjModel::Error(L"no virtual device");
        return {0, 0};
    }
    ATarget* target = mDevice->Target(0);
    if (!target) {
        ObjModel::Error(L"no target");
        return {0, 0};
    }
    return {target->Width(), target->Height()};
}

vec2<int> ADrawContext::ViewportSize() const {
    if (!mDevice) {
        ObjModel::Error(L"no virtual device");
        return {0, 0};
    }
    const auto& v = mDevice->Viewport().mValues;
    const int l = static_cast<int>(v[0]), t = static_cast<int>(v[1]);
    int r = static_cast<int>(v[2]), b = static_cast<int>(v[3]);
    if (ATarget* target = mDevice->Target(0)) {
        r = std::min(r, target->Width());
        b = std::min(b, target->Height());
    }
    return {r - std::max(l, 0), b - std::max(t, 0)};
}

vec2<int> ADrawContext::ViewportOrigin() const {
    if (!mDevice) {
        ObjModel::Error(L"no virtual device");
        return {0, 0};
    }
    const auto& v = mDevice->Viewport().mValues;
    return {std::max(static_cast<int>(v[0]), 0), std::max(static_cast<int>(v[1]), 0)};
}

VRX::Objects::SBox3& ADrawContext::FrustumBox() {
    if (IsSet(8)) return mFrustumBox;
    mFrustumBox.MakeEmpty();
    const ADevMatrix inv = ViewProjInverse()->Matrix();
    static const float kCorners[8][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                                          {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (const auto& c : kCorners) {
        const vec3<float> p = Project(inv, c[0], c[1], c[2]);
        const double q[3] = {p.x, p.y, p.z};
        double* mn[3] = {&mFrustumBox.mMin.x, &mFrustumBox.mMin.y, &mFrustumBox.mMin.z};
        double* mx[3] = {&mFrustumBox.mMax.x, &mFrustumBox.mMax.y, &mFrustumBox.mMax.z};
        for (int k = 0; k < 3; ++k) {
            if (*mn[k] > q[k]) *mn[k] = q[k];
            if (*mx[k] < q[k]) *mx[k] = q[k];
        }
    }
    mFrustumBox.mRadius = -1.0;
    SetBit(8);
    return mFrustumBox;
}

void ADrawContext::ComputeViewPlanes() {
    if (!mDevice || IsSet(37)) return;
    ADevMatrix m = ViewLocaleProjMatrix()->Matrix();
    ARasterizerState* rs = mDevice->RasterizerState();
    const auto& s = mDevice->ScissorBox().mValues;
    if (rs && rs->ScissorEnable && s[2] != 0.0f) {
        const vec2<int> o = ViewportOrigin();
        const vec2<int> size = ViewportSize();
        const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
        const float l1 = s[0] - o.x, t1 = s[1] - o.y, r1 = s[2] - o.x, b1 = s[3] - o.y;
        if (l1 > 0 || t1 > 0 || r1 < w || b1 < h) {
            const float r2 = std::min(r1, w), l2 = std::max(l1, 0.0f);
            const float b2 = std::min(b1, h), t2 = std::max(t1, 0.0f);
            const float kx = w / std::max(r2 - l2, 1.0f), ky = h / std::max(b2 - t2, 1.0f);
            ADevMatrix z;
            z(0, 0) = kx;
            z(1, 1) = ky;
            z(3, 0) = (1.0f - (r2 + l2) / w) * kx;
            z(3, 1) = -(1.0f - (b2 + t2) / h) * ky;
            m = ADevMatrix::Multiply(m, z);
        }
    }
    auto column = [&](int j) { return vec4<float>{m(0, j), m(1, j), m(2, j), m(3, j)}; };
    auto add = [](vec4<float> a, vec4<float> b, float sign) {
        return vec4<float>{a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
    };
    auto nudge = [](vec4<float> p) {
        int e = 0;
        std::frexp(p.w, &e);
        p.w += static_cast<float>(std::ldexp(3.0, e - 24));
        return p;
    };
    const vec4<float> c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    const vec4<float> planes[6] = {nudge(c2),           add(c3, c0, 1.0f), add(c3, c0, -1.0f),
                                   add(c3, c1, 1.0f),   add(c3, c1, -1.0f), nudge(add(c3, c2, -1.0f))};
    for (int i = 0; i < 6; ++i) {
        VRX::Objects::XPlane<float> plane(planes[i].x, planes[i].y, planes[i].z, planes[i].w);
        const vec3<float> point = plane.GetPointOnPlane();
        vec3<float> n = plane.PlaneNormal();
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len != 0.0f) n = {n.x / len, n.y / len, n.z / len};
        const float d = -(n.x * point.x + n.y * point.y + n.z * point.z);
        mViewPlanes->Plane(i).Set(n.x, n.y, n.z, d);
        mViewPlaneOctants[i] = (n.x >= 0 ? 1 : 0) + (n.y >= 0 ? 2 : 0) + (n.z >= 0 ? 4 : 0);
    }
    SetBit(37);
}

void ADrawContext::ScreenPointToWorldRay(vec3<float>& origin, vec3<float>& direction, int x, int y) {
    const vec2<int> size = ViewportSize();
    if (size.x < 1 || size.y < 1) {
        ObjModel::Error(L"bad target size = 0");
        origin = direction = {0, 0, 0};
        return;
    }
    const vec2<int> o = ViewportOrigin();
    const float nx = 2.0f * static_cast<float>(x - o.x) / size.x - 1.0f;
    const float ny = 1.0f - 2.0f * static_cast<float>(y - o.y) / size.y;
    const ADevMatrix inv = ViewProjInverse()->Matrix();
    origin = Project(inv, nx, ny, 0.0f);
    const vec3<float> far = Project(inv, nx, ny, 1.0f);
    direction = {far.x - origin.x, far.y - origin.y, far.z - origin.z};
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (len != 0.0f) direction = {direction.x / len, direction.y / len, direction.z / len};
}

bool ADrawContext::WorldPointToScreenPoint(const vec3<float>& point, vec2<float>& pixel) {
    const ADevMatrix& vp = ViewProjMatrix()->Matrix();
    float c[4];
    for (int j = 0; j < 4; ++j) c[j] = point.x * vp(0, j) + point.y * vp(1, j) + point.z * vp(2, j) + vp(3, j);
    const float s = c[3] != 0.0f ? 1.0f / c[3] : 1.0f;
    const vec2<int> size = ViewportSize();
    if (size.x < 1 || size.y < 1) {
        ObjModel::Error(L"bad target size = 0");
        pixel = {0, 0};
        return false;
    }
    const vec2<int> o = ViewportOrigin();
    pixel.x = (c[0] * s * 0.5f + 0.5f) * size.x + o.x;
    pixel.y = (0.5f - c[1] * s * 0.5f) * size.y + o.y;
    return pixel.y >= 0.0f && pixel.x >= 0.0f && static_cast<int>(pixel.x) < size.x && pixel.y < size.y;
}

float ADrawContext::WidthToScreen(float width) {
    const vec2<int> size = ViewportSize();
    if (size.x < 1 || size.y < 1) {
        ObjModel::Error(L"bad target size = 0");
        return 0.0f;
    }
    const ADevMatrix& vp = ViewProjMatrix()->Matrix();
    const vec3<float> a = Project(vp, width, 0, 0), b = Project(vp, 0, width, 0);
    const float la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
    return lb > la ? 0.5f * (la * size.x) : 0.5f * (lb * size.y);
}

}  // namespace VRX::Devices
