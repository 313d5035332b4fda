#pragma once
// The instance of the solid stock effect ("Stock_Solid", "Stock_SolidT"):
// one colour with an opacity, optionally modulated by a texture. Only the
// values that overlay drawing sets are part of the library yet; they are
// kept on the instance.

#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/effects/EffectInstance.h"

namespace VRX::Devices {

class SolidEffectInstance : public EffectInstance {
public:
    SolidEffectInstance(IRenderEffect& effect, unsigned int id) : EffectInstance(effect, id) {}
    SolidEffectInstance(const SolidEffectInstance& other);
    SolidEffectInstance& operator=(const SolidEffectInstance&) = delete;
    ~SolidEffectInstance() override;

    // The interned "SolidEffectInstance".
    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    VRX::Objects::IClone* Clone() const override { return new SolidEffectInstance(*this); }

    const vec3<float>& Color() const { return mColor; }
    // Stored only when every component lies in [0, 1].
    void Color(const vec3<float>& color);
    float Opacity() const { return mOpacity; }
    // Stored only within [0, 1].
    void Opacity(float opacity);
    TextureInstance* Texture() const { return mTexture; }
    // Holds the texture instance (one reference).
    void Texture(TextureInstance* texture);
    bool TextureAlphaFlag() const { return mTextureAlphaFlag; }
    void TextureAlphaFlag(bool on) { mTextureAlphaFlag = on; }

private:
    vec3<float> mColor{1.0f, 1.0f, 1.0f};
    float mOpacity = 1.0f;
    TextureInstance* mTexture = nullptr;  // held
    bool mTextureAlphaFlag = false;
};

}  // namespace VRX::Devices
