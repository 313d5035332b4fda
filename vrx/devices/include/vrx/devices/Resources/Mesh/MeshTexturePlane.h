#pragma once
// Plane projection of texture coordinates: every vertex takes its own mapped
// position (divided by w for a perspective transform), optionally rescaled
// by a domain. No vertex is ever added and the indices never change.

#include "vrx/devices/Resources/Mesh/AMeshTexturer.h"

namespace VRX::Devices {

class MeshTexturePlane : public AMeshTexturer {
public:
    explicit MeshTexturePlane(EVertexFieldUsage textureUsage = 2, EResourceUsage usage = 0, EAccessFlags access = 3,
                              EBufferState state = kBufferStateSystem, bool separateOutput = false);

    bool ClonesVertices() const override { return false; }
    void ApplyTexture() override;
    vec3<float> ProjectPoint(const vec3<float>& point) const;
    // The domain becomes the mapped bounding box; false, with the unit
    // domain, when the mesh has no positions.
    bool InitializeDomainToBoundingBox();

protected:
    unsigned char TriangleRegion(const vec3<float>*) override { return 0; }
    void ProjectRegion(unsigned char, const vec3<float>&, float*) override {}
    // 1 / (maximum - minimum) for a proper range, else 1.
    float Scale(int axis) const;

    vec3<float> mMinimum{0, 0, 0};
    vec3<float> mMaximum{1, 1, 1};
};

}  // namespace VRX::Devices
