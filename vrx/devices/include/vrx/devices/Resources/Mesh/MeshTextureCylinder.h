#pragma once
// Cylinder projection of texture coordinates about the Z axis of mapping
// space: u runs once around the axis (seam on x = 0, y > 0), v along it, with
// optional flat caps. Triangles across the seam get coordinates continued
// past 0 or 1; vertices shared across the seam or between side and cap are
// duplicated.

#include "vrx/devices/Resources/Mesh/AMeshTexturer.h"

namespace VRX::Devices {

// How caps are found and mapped.
struct CylinderCaps {
    bool enabled = true;
    // Choose cap triangles by the dominant normal axis instead of the angle.
    bool byDominantAxis = false;
    // A triangle whose mapped normal lies within this angle (radians) of
    // +Z or -Z is a cap triangle.
    float angle = 0.785398163f;
    // Axis codes as for the box projection: u along +X and v along +Y.
    int topU = 0, topV = 2, bottomU = 0, bottomV = 2;
};

class MeshTextureCylinder : public AMeshTexturer {
public:
    using Caps = CylinderCaps;

    explicit MeshTextureCylinder(EVertexFieldUsage textureUsage = 2, EResourceUsage usage = 0,
                                 EAccessFlags access = 3, EBufferState state = kBufferStateSystem,
                                 bool separateOutput = false, const Caps& caps = Caps());

    void ApplyTexture() override;
    // Regions 0, 1, 2 and 4 project onto the side, 8 onto the bottom cap,
    // 16 onto the top cap; any other value writes nothing.
    void Project(unsigned char region, const vec3<float>& mapped, float* out);
    void ProjectSide(unsigned char region, const vec3<float>& mapped, float* out);
    void ProjectTopCap(const vec3<float>& mapped, float* out);
    void ProjectBottomCap(const vec3<float>& mapped, float* out);
    // A point given in mapping space: -Z bottom cap, +Z top cap, otherwise
    // the side without seam correction.
    vec3<float> ProjectPoint(AxisDirection direction, const vec3<float>& point);
    // 4 (top), 5 (bottom) or 0 (side) for an object-space normal.
    int GetCap(const vec3<float>& normal);
    void InitializeDomainToBoundingBox();

protected:
    unsigned char TriangleRegion(const vec3<float>* corners) override;
    // A vertex on an upper quadrant takes that projection for its
    // lower-half triangles too.
    unsigned char AdjustMask(unsigned char mask) const override { return mask & 6 ? mask & ~1 : mask; }
    void ProjectRegion(unsigned char region, const vec3<float>& mapped, float* out) override {
        Project(region, mapped, out);
    }
    void ProjectCap(int uCode, int vCode, bool top, const vec3<float>& mapped, float* out) const;

    float mCapAngle;
    vec3<float> mMinimum{0, 0, 0};
    vec3<float> mMaximum{1, 1, 1};
    vec3<float> mInverseExtent{1, 1, 1};
    bool mCapsEnabled;
    bool mCapsByDominantAxis;
    int mTopU, mTopV, mBottomU, mBottomV;
    bool mMirrored = false;
    float mCosCap = 1.0f;
};

}  // namespace VRX::Devices
