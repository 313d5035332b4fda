#pragma once
// Baking of procedural texture functions into device textures: the texture
// type and domain come from the function and its procedural data, every texel
// is evaluated once on the task scheduler's worker threads (rows in parallel)
// and written in the texture's pixel format, and the result is shared
// through the device's texture cache under a key the function tree composes.

#include <tbb/blocked_range.h>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class ATextureFunction;
class EffectInstance;
class IRenderGeom;
class ProceduralTextureData;
class TextureInstance;

// The body of the parallel loop over the rows of one slice or cube face.
class ThreadedFill {
public:
    // Writes the texels of the rows of `rows`: row r at v = vFirst - r dv,
    // column c at u = uFirst + c du, each the function's colour at (u, v, z)
    // (turned into the face's direction when filling a cube face).
    void operator()(const tbb::blocked_range<int>& rows) const;
    // The direction of the cube face `mFace` through p = (u, v, z).
    vec3<float> TransformToFaceDirection(const vec3<float>& p) const;

    const ATextureFunction* mFunction = nullptr;
    char* mRowBase = nullptr;
    float du = 0.0f, dv = 0.0f;
    float uFirst = 0.0f, vFirst = 0.0f;
    int mRowLength = 0;
    int mRowPitch = 0;
    int mBytesPerTexel = 0;
    float z = 0.0f;
    EFormat mFormat = VRX::Objects::EFORMAT_UNKNOWN;
    int mFace = -1;  // -1: not a cube face
};

// Bakes (or finds in the device's texture cache) the texture of `data`.
// `textureMatrix` is multiplied on the right by the matrix mapping the
// function's domain onto the texture, also when the bake fails. Null, after
// a warning, when no texture could be made or filled.
VRX::Objects::AutoPtr<ASimpleTexture> BuildProceduralTexture(AVirtualDevice& device,
                                                             const ProceduralTextureData& data,
                                                             mat4<float>& textureMatrix);
// Bakes the procedural data attached to `instance` (nothing without it) at
// `size` when it is set, over the texture-coordinate box of `geometry` when
// one is given, and installs the texture in the instance. With a
// "ParameterDependencyInfo" attachment the texture matrix goes into the
// instance (and into the effect's parameter when an effect is given) and the
// procedural data is dropped, so the instance is not baked again.
void BuildProceduralTexture(AVirtualDevice& device, TextureInstance* instance, IRenderGeom* geometry,
                            const EffectInstance* effect, const vec3<int>& size);

// Replaces the transform of every function of the tree by m^-1 x its own.
void RemoveTransform(ATextureFunction* function, const mat4<float>& m);

// The inverse of m by cofactors over the determinant (non-finite values for
// a singular m).
mat4<float> InvertMatrix(const mat4<float>& m);
// a x b with row vectors (a applies first).
mat4<float> MultiplyMatrices(const mat4<float>& a, const mat4<float>& b);

}  // namespace VRX::Devices
