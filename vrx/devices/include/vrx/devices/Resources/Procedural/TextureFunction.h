#pragma once
// Procedural texture functions: reference-counted objects that give a colour
// for any point of a texture domain. Material translators build trees of them
// (a checker whose colours are noise functions, ...); the procedural baker
// evaluates a tree once per texel and caches the result under the key the
// tree composes. This header holds the abstract base, the constant leaf, the
// diagnostic default pattern and the record that ties a function to the
// texture instance baked from it.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/TextureEnums.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {
class StringBuilder;
class UString;
}  // namespace VRX::Objects

namespace VRX::Devices {

class AVirtualDevice;
// The texture instance a ProceduralTextureData record is attached to.
class TextureInstance;

using VRX::Objects::EFormat;

class ATextureFunction : public VRX::Objects::ARefCounted,
                         public VRX::Objects::NetObjectCountImpl<ATextureFunction> {
public:
    // Kinds of texture a function is baked into.
    enum EDimension { eTwoDimensional = 0, eVolume = 1, eCube = 2 };

    ATextureFunction(const wchar_t* name, int dimension);
    ~ATextureFunction() override;
    ATextureFunction(const ATextureFunction&) = delete;
    ATextureFunction& operator=(const ATextureFunction&) = delete;

    IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override;
    virtual int CurObjectCount() const { return NetObjectCount(); }

    virtual int SubTextureCount() const { return 0; }
    virtual ATextureFunction* SubTextureFunction(int) const { return nullptr; }
    // True maps exactly one period of the function (the unit box) onto the
    // baked texture.
    virtual bool IsTileable() const { return false; }
    // The colour (red, green, blue, alpha) at p. Callable from several threads
    // at once between StartEvaluation and EndEvaluation.
    virtual vec4<float> Evaluate(const vec3<float>& p) const = 0;
    virtual bool RepeatX() const { return mRepeatX; }
    virtual void RepeatX(bool repeat) { mRepeatX = repeat; }
    virtual bool RepeatY() const { return mRepeatY; }
    virtual void RepeatY(bool repeat) { mRepeatY = repeat; }
    // Appends the cache key: the transform rows, the repeat flags and each
    // sub-texture's key in braces. False when the function (or a sub-texture)
    // cannot be keyed; the baked texture is then not shared.
    virtual bool CreateKey(VRX::Objects::StringBuilder& builder) const;
    virtual void StartEvaluationImp(const vec2<int>& size, AVirtualDevice& device);
    virtual void EndEvaluationImp();

    // Prepares (finishes) per-bake state of this function, then of every
    // sub-texture in index order, depth first.
    void StartEvaluation(const vec2<int>& size, AVirtualDevice& device);
    void EndEvaluation();

    VRX::Objects::UString* Name() const { return mName; }
    int Dimension() const { return mDimension; }

    static VRX::Objects::UString* InterfaceID();

    VRX::Objects::UString* mName;
    int mDimension;
    mat4<float> mTransform;
    bool mRepeatX = true;
    bool mRepeatY = true;

protected:
    // Replaces a counted sub-texture slot: the new function gains a reference
    // before the old one loses its own. A null function is refused (false) so
    // that a required slot always holds a function.
    static bool AssignSubTexture(ATextureFunction*& slot, ATextureFunction* function);
    // Fills a slot with a new constant of `colour` (one reference held).
    static ATextureFunction* NewConstant(const vec4<float>& colour);
    // Releases the slot's reference and clears it.
    static void ReleaseSubTexture(ATextureFunction*& slot);
};

// A single colour whatever the point; keyed by the colour alone.
class ConstantTexture : public ATextureFunction {
public:
    explicit ConstantTexture(const vec4<float>& colour = {0.0f, 0.0f, 0.0f, 1.0f});
    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;

    vec4<float> mColor;
};

// A function that blends two colour functions (sub-textures 0 and 1),
// each defaulting to a constant.
class TwoColorTextureFunction : public ATextureFunction {
public:
    TwoColorTextureFunction(const wchar_t* name, int dimension, const vec4<float>& color1,
                            const vec4<float>& color2);
    ~TwoColorTextureFunction() override;

    int SubTextureCount() const override { return 2; }
    ATextureFunction* SubTextureFunction(int index) const override;

    // Replace a colour function (false, nothing changed, for null).
    bool Color1(ATextureFunction* function) { return AssignSubTexture(mColor1, function); }
    bool Color2(ATextureFunction* function) { return AssignSubTexture(mColor2, function); }

    ATextureFunction* mColor1;
    ATextureFunction* mColor2;
};

// A diagnostic pattern: a red diagonal cross in every unit cell on black.
vec4<float> DefaultTextureFunction(const vec3<float>& p);

// Attached to a texture instance (under ProceduralTextureData::InterfaceID())
// to say that its texture is baked from a function, at what size, format and
// over what box of the function's input space.
class ProceduralTextureData : public VRX::Objects::IDelete, public VRX::Objects::IBaseInterface {
public:
    ProceduralTextureData(ATextureFunction* function, vec3<int> size, int texelsPerUnit,
                          bool transformApplied, EFormat format);
    ~ProceduralTextureData() override;
    ProceduralTextureData(const ProceduralTextureData&) = delete;
    ProceduralTextureData& operator=(const ProceduralTextureData&) = delete;

    IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override;
    static VRX::Objects::UString* InterfaceID();

    // The unit box for a tileable function, else the stored domain.
    void GetTextureDomain(vec3<float>& min, vec3<float>& max) const;
    // Replaces the function (the new one gains a reference first).
    void Function(ATextureFunction* function);
    ATextureFunction* Function() const { return mFunction; }

    ATextureFunction* mFunction = nullptr;
    vec3<int> mSize;
    EFormat mFormat;
    int mUsage = 0;
    int mMipLevels = 0;
    bool mReadable = false;
    int mTexelsPerUnit;
    bool mTransformApplied;
    vec3<float> mDomainMin;
    vec3<float> mDomainMax;
};

}  // namespace VRX::Devices
