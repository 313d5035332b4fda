#include "vrx/devices/Resources/Mesh/MeshTextureCylinder.h"

#include <cmath>

#include "MeshTexturerMath.h"

namespace VRX::Devices {

using namespace TexturerMath;
using V3 = vec3<float>;

MeshTextureCylinder::MeshTextureCylinder(EVertexFieldUsage textureUsage, EResourceUsage usage, EAccessFlags access,
                                         EBufferState state, bool separateOutput, const Caps& caps)
    : AMeshTexturer(textureUsage, usage, access, state, separateOutput), mCapAngle(caps.angle),
      mCapsEnabled(caps.enabled), mCapsByDominantAxis(caps.byDominantAxis), mTopU(caps.topU & 7),
      mTopV(caps.topV & 7), mBottomU(caps.bottomU & 7), mBottomV(caps.bottomV & 7) {
    for (int* code : {&mTopU, &mTopV, &mBottomU, &mBottomV})
        if (*code > 5) *code = 4;
}

void MeshTextureCylinder::ApplyTexture() {
    mMirrored = Determinant() < 0.0f;
    mCosCap = std::cos(mCapAngle);
    ProjectRegions();
}

unsigned char MeshTextureCylinder::TriangleRegion(const V3* corners) {
    const V3 n = FaceNormal(corners, mMirrored);
    if (mCapsEnabled && !mCapsByDominantAxis) {
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0.0f && n.z / length >= mCosCap) return 16;
        if (length > 0.0f && n.z / length <= -mCosCap) return 8;
    } else if (mCapsEnabled && std::fabs(n.z) > std::fabs(n.x) && std::fabs(n.z) > std::fabs(n.y)) {
        return n.z < 0.0f ? 8 : 16;
    }
    if (corners[0].y + corners[1].y + corners[2].y <= 0.0f) return 1;
    return corners[0].x + corners[1].x + corners[2].x <= 0.0f ? 2 : 4;
}

void MeshTextureCylinder::ProjectSide(unsigned char region, const V3& p, float* out) {
    float u = Longitude(p.x, p.y);
    if (region == 2 && u > 0.5f) u -= 1.0f;
    if (region == 4 && u < 0.5f) u += 1.0f;
    out[0] = u;
    if (mDimension >= 2) out[1] = (p.z - mMinimum.z) * mInverseExtent.z;
    if (mDimension >= 3) out[2] = std::sqrt(p.x * p.x + p.y * p.y);
}

void MeshTextureCylinder::ProjectCap(int uCode, int vCode, bool top, const V3& p, float* out) const {
    const float u = AxisValue(uCode, p, mMinimum, mInverseExtent);
    out[0] = (uCode & 1) ? -u : u;
    if (mDimension >= 2) {
        const float v = AxisValue(vCode, p, mMinimum, mInverseExtent);
        out[1] = (vCode & 1) ? -v : v;
    }
    if (mDimension >= 3) {
        const float height = (p.z - mMinimum.z) * mInverseExtent.z;
        out[2] = top ? height : 1.0f - height;
    }
}

void MeshTextureCylinder::ProjectTopCap(const V3& mapped, float* out) { ProjectCap(mTopU, mTopV, true, mapped, out); }

void MeshTextureCylinder::ProjectBottomCap(const V3& mapped, float* out) {
    ProjectCap(mBottomU, mBottomV, false, mapped, out);
}

void MeshTextureCylinder::Project(unsigned char region, const V3& mapped, float* out) {
    switch (region) {
    case 0:
    case 1:
    case 2:
    case 4: ProjectSide(region, mapped, out); break;
    case 8: ProjectBottomCap(mapped, out); break;
    case 16: ProjectTopCap(mapped, out); break;
    default: break;
    }
}

V3 MeshTextureCylinder::ProjectPoint(AxisDirection direction, const V3& point) {
    float out[4] = {0, 0, 0, 0};
    if (direction == kAxisNegativeZ)
        ProjectBottomCap(point, out);
    else if (direction == kAxisPositiveZ)
        ProjectTopCap(point, out);
    else
        ProjectSide(0, point, out);
    return {out[0], out[1], out[2]};
}

int MeshTextureCylinder::GetCap(const V3& normal) {
    if (!mCapsEnabled) return 0;
    if (mCapsByDominantAxis) {
        const V3 n = TransformNormal(normal, false);
        if (std::fabs(n.x) >= std::fabs(n.z) || std::fabs(n.z) <= std::fabs(n.y)) return 0;
        return n.z < 0.0f ? 5 : 4;
    }
    const V3 n = TransformNormal(normal, true);
    const float c = std::cos(mCapAngle);
    if (n.z >= c) return 4;
    if (n.z <= -c) return 5;
    return 0;
}

void MeshTextureCylinder::InitializeDomainToBoundingBox() {
    if (!GetBoundingBoxAfterTransform(mMinimum, mMaximum)) {
        mMinimum = {0, 0, 0};
        mMaximum = {1, 1, 1};
        mInverseExtent = {1, 1, 1};
        return;
    }
    auto inverse = [](float lo, float hi) { return hi > lo ? 1.0f / (hi - lo) : 1.0f; };
    mInverseExtent = {inverse(mMinimum.x, mMaximum.x), inverse(mMinimum.y, mMaximum.y),
                      inverse(mMinimum.z, mMaximum.z)};
}

}  // namespace VRX::Devices
