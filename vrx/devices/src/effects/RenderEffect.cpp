#include "vrx/devices/effects/RenderEffect.h"

#include "vrx/devices/caches/EffectMaps.h"

namespace VRX::Devices {

IRenderEffect::~IRenderEffect() {
    delete mHashKey;
    delete mBufferHashKey;
}

void IRenderEffect::SetHashKey(const EffectHashKey& key) {
    if (mHashKey)
        *mHashKey = key;
    else
        mHashKey = new EffectHashKey(key);
}

void IRenderEffect::SetBufferHashKey(const EffectBufferHashKey& key) {
    if (mBufferHashKey)
        *mBufferHashKey = key;
    else
        mBufferHashKey = new EffectBufferHashKey(key);
}

}  // namespace VRX::Devices
