#pragma once
// Texture instances (a texture as an effect uses it: sampler, coordinate
// transform, tint) and texture descriptions. Only what effect parameters and
// their activation read is here; the textures subsystem completes them.

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class ASamplerState;

class TextureInstance : public VRX::Objects::ARefCounted, public VRX::Objects::NetObjectCountImpl<TextureInstance> {
public:
    // A new instance over a raster (one reference held on it).
    explicit TextureInstance(IBaseRaster* raster = nullptr);
    TextureInstance(const TextureInstance& other);
    TextureInstance& operator=(const TextureInstance&) = delete;
    ~TextureInstance() override;

    ASamplerState* SamplerState() const { return mSampler; }
    // Holds one reference on the sampler state.
    void SamplerState(ASamplerState* sampler);
    IBaseRaster* Raster() const { return mRaster; }
    // The raster for a level of detail: the raster itself (it has no
    // levels here), or null without one.
    IBaseRaster* TheTextureByLOD(int level) const;
    // Same raster, sampler state, transform, tint and invert flag.
    virtual bool ValueEquals(const TextureInstance* other) const;
    static int CurObjectCount() { return NetObjectCount(); }

    mat4<float> mTextureMatrix = mat4<float>::Identity();
    float mTint[3] = {1.0f, 1.0f, 1.0f};
    unsigned char mInvert = 0;
    unsigned char mChanged = 0;

private:
    IBaseRaster* mRaster = nullptr;
    ASamplerState* mSampler = nullptr;
};

// What a texture parameter's annotations say about its texture: the file
// it loads from, its kind, format and size.
class ATextureDesc : public VRX::Objects::HeapOperators {
public:
    ATextureDesc() = default;
    ATextureDesc(const ATextureDesc&) = default;
    ATextureDesc& operator=(const ATextureDesc&) = default;

    VRX::Objects::UString* mResourceName = nullptr;
    VRX::Objects::UString* mResourceType = nullptr;
    VRX::Objects::UString* mFormatName = nullptr;
    VRX::Objects::UString* mFunctionName = nullptr;
    int mWidth = 1;
    int mHeight = 1;
    int mDepth = 1;
};

}  // namespace VRX::Devices
