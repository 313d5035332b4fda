#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"

#include <cstring>

#include "vrx/devices/states/DeviceStates.h"

namespace VRX::Devices {

TextureInstance::TextureInstance(IBaseRaster* raster) { HoldReference(mRaster, raster); }

TextureInstance::TextureInstance(const TextureInstance& other)
    : ARefCounted(other),
      NetObjectCountImpl(other),
      mTextureMatrix(other.mTextureMatrix),
      mInvert(other.mInvert),
      mChanged(other.mChanged) {
    std::memcpy(mTint, other.mTint, sizeof(mTint));
    HoldReference(mRaster, other.mRaster);
    HoldReference(mSampler, other.mSampler);
}

TextureInstance::~TextureInstance() {
    HoldReference(mSampler, static_cast<ASamplerState*>(nullptr));
    HoldReference(mRaster, static_cast<IBaseRaster*>(nullptr));
}

void TextureInstance::SamplerState(ASamplerState* sampler) { HoldReference(mSampler, sampler); }

IBaseRaster* TextureInstance::TheTextureByLOD(int) const { return mRaster; }

bool TextureInstance::ValueEquals(const TextureInstance* other) const {
    if (!other) return false;
    if (other == this) return true;
    return other->mRaster == mRaster && other->mSampler == mSampler && other->mInvert == mInvert &&
           std::memcmp(other->mTint, mTint, sizeof(mTint)) == 0 &&
           std::memcmp(&other->mTextureMatrix, &mTextureMatrix, sizeof(mTextureMatrix)) == 0;
}

}  // namespace VRX::Devices
