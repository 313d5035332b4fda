#include "vrx/devices/effects/SolidEffect.h"

namespace VRX::Devices {

SolidEffectInstance::SolidEffectInstance(const SolidEffectInstance& other)
    : EffectInstance(other),
      mColor(other.mColor),
      mOpacity(other.mOpacity),
      mTextureAlphaFlag(other.mTextureAlphaFlag) {
    Texture(other.mTexture);
}

SolidEffectInstance::~SolidEffectInstance() { Texture(nullptr); }

VRX::Objects::UString* SolidEffectInstance::InterfaceID() {
    static UString* id = VRX::Objects::Intern(L"SolidEffectInstance");
    return id;
}

VRX::Objects::IBaseInterface* SolidEffectInstance::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return EffectInstance::GetInterface(id);
}

void SolidEffectInstance::Color(const vec3<float>& color) {
    auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
    if (unit(color.x) && unit(color.y) && unit(color.z)) mColor = color;
}

void SolidEffectInstance::Opacity(float opacity) {
    if (opacity >= 0.0f && opacity <= 1.0f) mOpacity = opacity;
}

void SolidEffectInstance::Texture(TextureInstance* texture) {
    if (texture == mTexture) return;
    if (texture) texture->AddRef();
    TextureInstance* old = mTexture;
    mTexture = texture;
    if (old) old->ReleaseRef();
}

}  // namespace VRX::Devices
