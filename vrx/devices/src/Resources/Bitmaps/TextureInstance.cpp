#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"

#include "vrx/devices/Resources/Bitmaps/LODTexture.h"
#include "vrx/devices/Resources/Bitmaps/ProceduralTexture.h"
#include "vrx/devices/Resources/Procedural/TextureFunction.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/states/StateCaches.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::KString;
using VRX::Objects::UString;

TextureInstance::TextureInstance(IBaseRaster* raster) {
    HoldReference(mTexture, raster);
}

TextureInstance::TextureInstance(const TextureInstance& other)
    : IClone(other),
      IValueEquals<TextureInstance>(other),
      ARefCounted(other),
      IDisposeResource(other),
      AAttachable(),
      NetObjectCountImpl<TextureInstance>(other),
      mTransform(other.mTransform),
      mColorScale(other.mColorScale),
      mInvert(other.mInvert),
      mUserValue(other.mUserValue),
      mUserPointer(other.mUserPointer),
      mUserIndex(other.mUserIndex),
      mUserFlags(other.mUserFlags) {
    HoldReference(mSamplerState, other.mSamplerState);
    HoldReference(mTexture, other.mTexture);
}

TextureInstance::~TextureInstance() {
    HoldReference<IBaseRaster>(mTexture, nullptr);
    HoldReference<ASamplerState>(mSamplerState, nullptr);
    ReleaseAttachments();
}

UString* TextureInstance::InterfaceID() {
    static UString* id = Intern(L"TextureInstance");
    return id;
}

IBaseInterface* TextureInstance::GetInterface(UString* name) {
    if (name == InterfaceID()) return static_cast<ARefCounted*>(this);
    return ARefCounted::GetInterface(name);
}

UString* TextureInstance::Name() const {
    return mTexture ? mTexture->Name() : nullptr;
}

bool TextureInstance::ValueEquals(TextureInstance* other) const {
    if (!other) return false;
    if (mSamplerState != other->mSamplerState || mInvert != other->mInvert || mTexture != other->mTexture ||
        mUserValue != other->mUserValue || mUserPointer != other->mUserPointer ||
        mUserIndex != other->mUserIndex || mUserFlags != other->mUserFlags)
        return false;
    if (!(mColorScale.x == other->mColorScale.x && mColorScale.y == other->mColorScale.y &&
          mColorScale.z == other->mColorScale.z))
        return false;
    for (int i = 0; i < 16; ++i)
        if (!(mTransform.m[i] == other->mTransform.m[i])) return false;
    return true;
}

void TextureInstance::TheTexture(IBaseRaster* raster) {
    if (raster == mTexture) return;
    HoldReference(mTexture, raster);
    mDirty = true;
}

void TextureInstance::SamplerState(ASamplerState* state) {
    if (state == mSamplerState) return;
    HoldReference(mSamplerState, state);
    mDirty = true;
}

void TextureInstance::Transform(const mat4<float>& transform) {
    mTransform = transform;
    mDirty = true;
}

IBaseRaster* TextureInstance::TheTextureByLOD(int lod) const {
    if (!mTexture) return nullptr;
    if (LODTexture* levels = mTexture->AsLODTexture()) return levels->TextureByLOD(lod);
    return mTexture;
}

vec4<float> TextureInstance::GetTextureAverageColor(AVirtualDevice& device, bool flag) {
    const vec4<float> fallback{1.0f, 1.0f, 1.0f, 1.0f};
    // One reference on the texture measured for the whole call.
    VRX::Objects::AutoPtr<ASimpleTexture> texture;
    LODTexture* levels = mTexture ? mTexture->AsLODTexture() : nullptr;
    if (levels && !levels->ImageFile().IsEmpty()) {
        TextureCache* cache = TextureCacheOf(&device);
        KString file(levels->ImageFile());
        if (!cache || cache->Acquire(texture, Intern(&file), 1, -1, 0, 0, nullptr, eTextureCacheLoad) != 0 || !texture)
            return fallback;
    } else if (mTexture && !levels) {
        auto* simple = mTexture->BitmapType() == eBitmapTexture ? dynamic_cast<ASimpleTexture*>(mTexture) : nullptr;
        if (!simple) return fallback;
        texture = simple;
    } else {
        auto* data = dynamic_cast<ProceduralTextureData*>(GetAttachmentIDeleteData(ProceduralTextureData::InterfaceID()));
        if (!data) return fallback;
        mat4<float> matrix = mat4<float>::Identity();
        texture = BuildProceduralTexture(device, *data, matrix);
        if (!texture) return fallback;
    }
    vec4<float> colour = texture->AverageColor(device, flag);
    colour.x *= mColorScale.x;
    colour.y *= mColorScale.y;
    colour.z *= mColorScale.z;
    if (mInvert) colour = {1.0f - colour.x, 1.0f - colour.y, 1.0f - colour.z, colour.w};
    return colour;
}

TextureInstance* TextureInstance::CreateFromRaster(IBaseRaster* raster) {
    return new TextureInstance(raster);
}

TextureInstance* TextureInstance::CreateFromRaster(ADrawContext& context, IBaseRaster* raster,
                                                   ETextureFilter filter, ETextureAddress address) {
    auto* instance = new TextureInstance(raster);
    AVirtualDevice* device = context.VirtualDevice();
    AVirtualDevice* real = device ? device->RealDevice() : nullptr;
    DevCacheManager* caches = real ? real->CacheManager() : nullptr;
    if (SamplerStateCache* samplers = caches ? caches->SamplerStates() : nullptr)
        instance->SamplerState(samplers->Acquire(filter, address));
    return instance;
}

}  // namespace VRX::Devices
