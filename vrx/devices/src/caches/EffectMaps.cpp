#include "vrx/devices/caches/EffectMaps.h"

#include <cstring>
#include <vector>

namespace VRX::Devices {

using VRX::Objects::UString;

namespace {

unsigned int HashOf(const UString* s) {
    return s ? s->HashCode() : 0u;
}

ShaderMacros* MakeMacros(const ShaderMacro* macros, unsigned int count) {
    if (count == 0) return nullptr;
    auto* set = new ShaderMacros(macros, count);
    set->AddRef();
    return set;
}

void Hold(ShaderMacros*& slot, ShaderMacros* macros) {
    if (macros) macros->AddRef();
    ShaderMacros* old = slot;
    slot = macros;
    if (old) old->ReleaseRef();
}

bool SameMacros(const ShaderMacros* a, const ShaderMacros* b) {
    if (!a || !b) return a == b;
    return a->ValueEquals(b);
}

}  // namespace

// ---------------------------------------------------------------------------
// EffectHashKey

EffectHashKey::EffectHashKey(UString* name, UString* technique, const ShaderMacro* macros, unsigned int count,
                             unsigned int variant)
    : mName(name), mTechnique(technique), mMacros(MakeMacros(macros, count)), mVariant(variant) {}

EffectHashKey::EffectHashKey(const EffectHashKey& other)
    : mName(other.mName), mTechnique(other.mTechnique), mVariant(other.mVariant) {
    Hold(mMacros, other.mMacros);
}

EffectHashKey& EffectHashKey::operator=(const EffectHashKey& other) {
    mName = other.mName;
    mTechnique = other.mTechnique;
    mVariant = other.mVariant;
    Hold(mMacros, other.mMacros);
    return *this;
}

EffectHashKey::~EffectHashKey() {
    Hold(mMacros, nullptr);
}

unsigned int EffectHashKey::Hash() const {
    return 31u * HashOf(mName) + HashOf(mTechnique) + mVariant;
}

bool EffectHashKey::operator==(const EffectHashKey& o) const {
    return mName == o.mName && mTechnique == o.mTechnique && mVariant == o.mVariant && SameMacros(mMacros, o.mMacros);
}

// ---------------------------------------------------------------------------
// EffectBufferHashKey

unsigned int EffectBufferHashKey::HashBytes(const void* data, unsigned int length) {
    unsigned int h = 0;
    const auto* bytes = static_cast<const signed char*>(data);
    for (unsigned int i = 0; data && i < length; ++i) h = h * 31u + static_cast<unsigned int>(bytes[i]);
    return h;
}

EffectBufferHashKey::EffectBufferHashKey(const void* data, unsigned int length, UString* technique,
                                         const ShaderMacro* macros, unsigned int count, unsigned int variant,
                                         bool borrowed)
    : mLength(length), mSourceHash(HashBytes(data, length)), mTechnique(technique),
      mMacros(MakeMacros(macros, count)), mVariant(variant), mBorrowed(borrowed) {
    if (borrowed)
        mData = static_cast<unsigned char*>(const_cast<void*>(data));
    else
        CopyBytes(data, length);
}

void EffectBufferHashKey::CopyBytes(const void* data, unsigned int length) {
    mData = nullptr;
    if (!data) return;
    mData = new unsigned char[length ? length : 1];
    if (length) std::memcpy(mData, data, length);
}

EffectBufferHashKey::EffectBufferHashKey(const EffectBufferHashKey& other)
    : mLength(other.mLength), mSourceHash(other.mSourceHash), mTechnique(other.mTechnique),
      mVariant(other.mVariant), mBorrowed(false) {
    CopyBytes(other.mData, other.mLength);
    Hold(mMacros, other.mMacros);
}

EffectBufferHashKey& EffectBufferHashKey::operator=(const EffectBufferHashKey& other) {
    if (this == &other) return *this;
    if (!mBorrowed && mData && mLength >= other.mLength && other.mData) {
        if (other.mLength) std::memcpy(mData, other.mData, other.mLength);
    } else {
        if (!mBorrowed) delete[] mData;
        CopyBytes(other.mData, other.mLength);
    }
    mLength = other.mLength;
    mSourceHash = other.mSourceHash;
    mTechnique = other.mTechnique;
    mVariant = other.mVariant;
    mBorrowed = false;
    Hold(mMacros, other.mMacros);
    return *this;
}

EffectBufferHashKey::~EffectBufferHashKey() {
    if (!mBorrowed) delete[] mData;
    Hold(mMacros, nullptr);
}

unsigned int EffectBufferHashKey::Hash() const {
    if (!mData) return 0;
    return 31u * mSourceHash + HashOf(mTechnique);
}

bool EffectBufferHashKey::operator==(const EffectBufferHashKey& o) const {
    if (mLength != o.mLength || mTechnique != o.mTechnique) return false;
    if ((mData == nullptr) != (o.mData == nullptr)) return false;
    if (mData && mLength && std::memcmp(mData, o.mData, mLength) != 0) return false;
    return SameMacros(mMacros, o.mMacros);
}

// ---------------------------------------------------------------------------
// EffectMap

template <class Key>
IRenderEffect* EffectMap<Key>::Add(const Key& key, IRenderEffect* effect) {
    if (!effect) return nullptr;
    effect->AddRef();
    IRenderEffect* stored;
    {
        typename Map::accessor entry;
        if (mMap.insert(entry, key)) {
            entry->second = effect;
            return effect;
        }
        stored = entry->second;
    }
    effect->ReleaseRef();
    return stored;
}

template <class Key>
IRenderEffect* EffectMap<Key>::Find(const Key& key) const {
    typename Map::const_accessor entry;
    return mMap.find(entry, key) ? entry->second : nullptr;
}

template <class Key>
bool EffectMap<Key>::Remove(const Key& key) {
    IRenderEffect* effect = nullptr;
    {
        typename Map::accessor entry;
        if (!mMap.find(entry, key)) return false;
        effect = entry->second;
        mMap.erase(entry);
    }
    if (effect) effect->ReleaseRef();
    return true;
}

template <class Key>
void EffectMap<Key>::ClearAll() {
    std::vector<IRenderEffect*> effects;
    effects.reserve(mMap.size());
    for (auto& entry : mMap) effects.push_back(entry.second);
    mMap.clear();
    for (IRenderEffect* effect : effects)
        if (effect) effect->ReleaseRef();
}

template class EffectMap<EffectHashKey>;
template class EffectMap<EffectBufferHashKey>;

}  // namespace VRX::Devices
