#include "vrx/devices/Resources/Mesh/MeshTextureBox.h"

#include "MeshTexturerMath.h"

namespace VRX::Devices {

using namespace TexturerMath;
using V3 = vec3<float>;

namespace {
constexpr int kDefaultU[6] = {2, 3, 1, 0, 0, 1};
constexpr int kDefaultV[6] = {4, 4, 4, 4, 2, 2};
}  // namespace

MeshTextureBox::MeshTextureBox(EVertexFieldUsage textureUsage, EResourceUsage usage, EAccessFlags access,
                               EBufferState state, bool separateOutput, const int* uAxisCodes, const int* vAxisCodes)
    : AMeshTexturer(textureUsage, usage, access, state, separateOutput) {
    for (int side = 0; side < 6; ++side) {
        mUAxis[side] = uAxisCodes ? uAxisCodes[side] : kDefaultU[side];
        mVAxis[side] = vAxisCodes ? vAxisCodes[side] : kDefaultV[side];
    }
}

void MeshTextureBox::ApplyTexture() {
    mMirrored = Determinant() < 0.0f;
    ProjectRegions();
}

unsigned char MeshTextureBox::TriangleRegion(const V3* corners) {
    const V3 n = FaceNormal(corners, mMirrored);
    const int axis = DominantAxis(n);
    return static_cast<unsigned char>(1u << (2 * axis + (Component(n, axis) > 0.0f ? 1 : 0)));
}

void MeshTextureBox::ProjectSide(int side, const V3& p, float* out) const {
    const int uCode = mUAxis[side] & 7, vCode = mVAxis[side] & 7;
    float u = AxisValue(uCode > 5 ? 4 : uCode, p, mMinimum, mInverseExtent);
    if (uCode & 1) u = -u;
    out[0] = u;
    if (mDimension >= 2) {
        const float v = AxisValue(vCode > 5 ? 4 : vCode, p, mMinimum, mInverseExtent);
        out[1] = (vCode & 1) ? 1.0f - v : v;
    }
    if (mDimension >= 3) {
        const float w = AxisValue(side, p, mMinimum, mInverseExtent);
        out[2] = (side & 1) ? 1.0f - w : w;
    }
}

void MeshTextureBox::Project(unsigned char sideMask, const V3& mapped, float* out) {
    int side;
    switch (sideMask) {
    case 1: side = kAxisNegativeX; break;
    case 2: side = kAxisPositiveX; break;
    case 4: side = kAxisNegativeY; break;
    case 8: side = kAxisPositiveY; break;
    case 16: side = kAxisNegativeZ; break;
    default: side = kAxisPositiveZ; break;
    }
    ProjectSide(side, mapped, out);
}

V3 MeshTextureBox::ProjectPoint(AxisDirection side, const V3& point) {
    float out[4] = {0, 0, 0, 0};
    ProjectSide(side >= 0 && side < 6 ? side : kAxisPositiveZ, TransformPoint(point), out);
    return {out[0], out[1], out[2]};
}

AxisDirection MeshTextureBox::GetSide(const V3& normal) {
    const V3 n = TransformNormal(normal, false);
    const int axis = DominantAxis(n);
    return static_cast<AxisDirection>(2 * axis + (Component(n, axis) < 0.0f ? 1 : 0));
}

bool MeshTextureBox::InitializeDomainToBoundingBox(bool cube) {
    if (!GetBoundingBoxAfterTransform(mMinimum, mMaximum)) {
        mMinimum = {0, 0, 0};
        mMaximum = {1, 1, 1};
        mInverseExtent = {1, 1, 1};
        return false;
    }
    V3 e{mMaximum.x - mMinimum.x, mMaximum.y - mMinimum.y, mMaximum.z - mMinimum.z};
    const float h = e.x > e.y ? (e.x > e.z ? e.x : e.z) : (e.y > e.z ? e.y : e.z);
    if (cube && h > 0.0f) {
        float* minimum[3] = {&mMinimum.x, &mMinimum.y, &mMinimum.z};
        float* maximum[3] = {&mMaximum.x, &mMaximum.y, &mMaximum.z};
        float* extent[3] = {&e.x, &e.y, &e.z};
        for (int a = 0; a < 3; ++a) {
            if (*extent[a] >= h) continue;
            *minimum[a] = *minimum[a] + *extent[a] / 2.0f - h / 2.0f;
            *maximum[a] = *minimum[a] + h;
            *extent[a] = h;
        }
    }
    mInverseExtent = {e.x != 0.0f ? 1.0f / e.x : 1.0f, e.y != 0.0f ? 1.0f / e.y : 1.0f,
                      e.z != 0.0f ? 1.0f / e.z : 1.0f};
    return true;
}

}  // namespace VRX::Devices
