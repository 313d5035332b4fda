#pragma once
// Sphere projection of texture coordinates about the origin of mapping
// space: u the longitude around Z (seam on x = 0, y > 0), v the latitude
// from the -Z pole to the +Z pole, w the distance. Upper triangles across the
// seam get longitudes continued past 0 or 1; their shared vertices are
// duplicated.

#include "vrx/devices/Resources/Mesh/AMeshTexturer.h"

namespace VRX::Devices {

class MeshTextureSphere : public AMeshTexturer {
public:
    explicit MeshTextureSphere(EVertexFieldUsage textureUsage = 2, EResourceUsage usage = 0, EAccessFlags access = 3,
                               EBufferState state = kBufferStateSystem, bool separateOutput = false);

    void ApplyTexture() override;
    // Region 1 and 2 are the upper quadrants x <= 0 and x > 0; 0 is no
    // seam correction.
    void Project(unsigned char region, const vec3<float>& mapped, float* out) const;
    vec3<float> ProjectPoint(const vec3<float>& point) const;
    // Rows S x P (P x S when mirrored), S, P and (0, 0, 0, 1) for the unit
    // vectors of the pole P and the seam S.
    static void CreateOrientationTransform(AxisDirection pole, AxisDirection seam, bool mirror, mat4<float>& out);

protected:
    unsigned char TriangleRegion(const vec3<float>* corners) override;
    void ProjectRegion(unsigned char region, const vec3<float>& mapped, float* out) override {
        Project(region, mapped, out);
    }
};

}  // namespace VRX::Devices
