#pragma once
// A texture instance: one use of a raster by an effect, with the sampler
// state to read it with, the texture-space transform handed to the effect, a
// colour scale and an invert switch for its average colour. Effect parameter
// values, materials and scene agents hold and share them; a procedural
// function attached under "ProceduralTextureData" is baked into its raster.

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class ADrawContext;
class ASamplerState;

class TextureInstance : public VRX::Objects::IClone,
                        public VRX::Objects::IValueEquals<TextureInstance>,
                        public VRX::Objects::ARefCounted,
                        public VRX::Objects::IDisposeResource,
                        public VRX::Objects::AAttachable,
                        public VRX::Objects::NetObjectCountImpl<TextureInstance> {
public:
    using UString = VRX::Objects::UString;

    TextureInstance() = default;
    // Holds `raster` (one reference), no sampler state.
    explicit TextureInstance(IBaseRaster* raster);
    // Shares the raster and the sampler state and copies every value; the
    // attachments stay with the original and the copy starts dirty.
    TextureInstance(const TextureInstance& other);
    TextureInstance& operator=(const TextureInstance&) = delete;
    // Releases the raster, the sampler state and the attachments.
    ~TextureInstance() override;

    // A new copy with no reference; the caller takes the first one.
    VRX::Objects::IClone* Clone() const override { return new TextureInstance(*this); }
    VRX::Objects::IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override { return InterfaceID(); }
    // The interned "TextureInstance".
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return NetObjectCount(); }
    // The raster's name, null without a raster.
    virtual UString* Name() const;
    // Same sampler state, invert flag, raster and further values, and equal
    // colour scale and transform compared as floats (so NaN never equals).
    bool ValueEquals(TextureInstance* other) const override;
    // Nothing to free: the raster belongs to its cache.
    bool DisposeResource() override { return true; }

    IBaseRaster* TheTexture() const { return mTexture; }
    // Holds `raster` instead of the current one and marks the instance
    // dirty; the raster already held changes nothing.
    void TheTexture(IBaseRaster* raster);
    ASamplerState* SamplerState() const { return mSamplerState; }
    // The same rule for the sampler state.
    void SamplerState(ASamplerState* state);
    const mat4<float>& Transform() const { return mTransform; }
    // Replaces the texture-space transform and marks the instance dirty.
    void Transform(const mat4<float>& transform);
    // The level closest to `lod` of a level-of-detail raster, any other
    // raster as it is, null without one.
    IBaseRaster* TheTextureByLOD(int lod) const;

    // The average colour of the texture the instance shows (the image of a
    // level-of-detail raster, a simple texture, or the bake of its
    // procedural data when it has no raster), red, green and blue scaled by
    // the colour scale and inverted when asked; (1, 1, 1, 1) when there is
    // none.
    vec4<float> GetTextureAverageColor(AVirtualDevice& device, bool flag);

    // A new instance (no reference) holding `raster` and no sampler state.
    static TextureInstance* CreateFromRaster(IBaseRaster* raster);
    // A new instance (no reference) holding `raster` and the sampler state
    // the context's device caches for the filter and the address mode on all
    // three axes.
    static TextureInstance* CreateFromRaster(ADrawContext& context, IBaseRaster* raster, ETextureFilter filter,
                                             ETextureAddress address);

    ASamplerState* mSamplerState = nullptr;
    mat4<float> mTransform = mat4<float>::Identity();
    vec3<float> mColorScale{1.0f, 1.0f, 1.0f};
    bool mInvert = false;
    IBaseRaster* mTexture = nullptr;
    // Values of the instance's users: copied and compared, never read here.
    unsigned long long mUserValue = 0;
    void* mUserPointer = nullptr;
    int mUserIndex = 0;
    int mUserFlags = 0;
    // Set by every change of raster, sampler state or transform made here;
    // users clear it once they took the change into account.
    bool mDirty = true;
};

}  // namespace VRX::Devices
