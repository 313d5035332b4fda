#pragma once
// Box projection of texture coordinates: each triangle takes the side of an
// axis-aligned box (in mapping space) that its mapped normal faces most, and
// its corners the coordinates of that side; a vertex shared by triangles of
// several sides is duplicated once per extra side.

#include "vrx/devices/Resources/Mesh/AMeshTexturer.h"

namespace VRX::Devices {

class MeshTextureBox : public AMeshTexturer {
public:
    // Axis codes per side (indexed by AxisDirection): code c names axis c / 2
    // and an odd code flips the coordinate. Null gives the defaults: u along
    // +Y, -Y, -X, +X, +X, -X and v along +Z, +Z, +Z, +Z, +Y, +Y for the sides
    // +X, -X, +Y, -Y, +Z, -Z.
    explicit MeshTextureBox(EVertexFieldUsage textureUsage = 2, EResourceUsage usage = 0, EAccessFlags access = 3,
                            EBufferState state = kBufferStateSystem, bool separateOutput = false,
                            const int* uAxisCodes = nullptr, const int* vAxisCodes = nullptr);

    void ApplyTexture() override;
    // The coordinate of a mapped point on the side the mask names (1 -X,
    // 2 +X, 4 -Y, 8 +Y, 16 -Z, anything else +Z).
    void Project(unsigned char sideMask, const vec3<float>& mapped, float* out);
    // The coordinate of an object-space point on one side; components
    // beyond the texture dimension are 0.
    vec3<float> ProjectPoint(AxisDirection side, const vec3<float>& point);
    AxisDirection GetSide(const vec3<float>& normal);
    // Fits the box to the mapped mesh (a cube about its centre when asked);
    // false, with the unit box, when the mesh has no positions.
    bool InitializeDomainToBoundingBox(bool cube);

    const vec3<float>& DomainMinimum() const { return mMinimum; }
    const vec3<float>& DomainMaximum() const { return mMaximum; }

protected:
    unsigned char TriangleRegion(const vec3<float>* corners) override;
    void ProjectRegion(unsigned char region, const vec3<float>& mapped, float* out) override {
        Project(region, mapped, out);
    }
    void ProjectSide(int side, const vec3<float>& mapped, float* out) const;

    vec3<float> mMinimum{0, 0, 0};
    vec3<float> mMaximum{1, 1, 1};
    vec3<float> mInverseExtent{1, 1, 1};
    int mUAxis[6];
    int mVAxis[6];
    bool mMirrored = false;
};

}  // namespace VRX::Devices
