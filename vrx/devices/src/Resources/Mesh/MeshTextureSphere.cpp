#include "vrx/devices/Resources/Mesh/MeshTextureSphere.h"

#include <cmath>

#include "MeshTexturerMath.h"

namespace VRX::Devices {

using namespace TexturerMath;
using V3 = vec3<float>;

MeshTextureSphere::MeshTextureSphere(EVertexFieldUsage textureUsage, EResourceUsage usage, EAccessFlags access,
                                     EBufferState state, bool separateOutput)
    : AMeshTexturer(textureUsage, usage, access, state, separateOutput) {}

void MeshTextureSphere::ApplyTexture() { ProjectRegions(); }

unsigned char MeshTextureSphere::TriangleRegion(const V3* corners) {
    if (corners[0].y + corners[1].y + corners[2].y <= 0.0f) return 0;
    return corners[0].x + corners[1].x + corners[2].x <= 0.0f ? 1 : 2;
}

void MeshTextureSphere::Project(unsigned char region, const V3& p, float* out) const {
    float u = Longitude(p.x, p.y);
    if (region == 1 && u > 0.5f) u -= 1.0f;
    if (region == 2 && u < 0.5f) u += 1.0f;
    out[0] = u;
    const float rho = std::sqrt(p.x * p.x + p.y * p.y);
    if (mDimension >= 2) out[1] = rho == 0.0f && p.z == 0.0f ? 0.5f : std::atan2(p.z, rho) / 3.1415927f + 0.5f;
    if (mDimension >= 3) out[2] = std::sqrt(p.z * p.z + rho * rho);
}

V3 MeshTextureSphere::ProjectPoint(const V3& point) const {
    float out[4] = {0, 0, 0, 0};
    Project(0, TransformPoint(point), out);
    return {out[0], out[1], out[2]};
}

void MeshTextureSphere::CreateOrientationTransform(AxisDirection pole, AxisDirection seam, bool mirror,
                                                   mat4<float>& out) {
    const V3 p = AxisToVector(pole), s = AxisToVector(seam);
    auto cross = [](const V3& a, const V3& b) {
        return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const V3 x = mirror ? cross(p, s) : cross(s, p);
    const V3 rows[3] = {x, s, p};
    out = mat4<float>();
    for (int r = 0; r < 3; ++r) {
        out(r, 0) = rows[r].x;
        out(r, 1) = rows[r].y;
        out(r, 2) = rows[r].z;
    }
    out(3, 3) = 1.0f;
}

}  // namespace VRX::Devices
