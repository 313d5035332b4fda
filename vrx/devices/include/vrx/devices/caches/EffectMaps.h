#pragma once
// Keys and concurrent maps of the effect cache: effects named by interned
// strings (EffectHashKey) and effects made from source text in memory
// (EffectBufferHashKey), each mapped to the effect made from it. Every entry
// holds one reference on its effect.

#include <tbb/concurrent_hash_map.h>

#include <cstddef>

#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/effects/ShaderMacros.h"
#include "vrx/objects/HeapOperators.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

// Variant every key of the system is made with.
constexpr unsigned int kEffectKeyVariant = 255;

class EffectHashKey {
public:
    EffectHashKey() = default;
    // A macro count of zero leaves the macros null whatever the array is.
    EffectHashKey(VRX::Objects::UString* name, VRX::Objects::UString* technique, const ShaderMacro* macros,
                  unsigned int count, unsigned int variant);
    EffectHashKey(const EffectHashKey& other);
    EffectHashKey& operator=(const EffectHashKey& other);
    ~EffectHashKey();

    // 31 x name hash + technique hash + variant, wrapping.
    unsigned int Hash() const;
    bool operator==(const EffectHashKey& other) const;

    VRX::Objects::UString* Name() const { return mName; }
    VRX::Objects::UString* Technique() const { return mTechnique; }
    ShaderMacros* Macros() const { return mMacros; }
    unsigned int Variant() const { return mVariant; }

private:
    VRX::Objects::UString* mName = nullptr;
    VRX::Objects::UString* mTechnique = nullptr;
    ShaderMacros* mMacros = nullptr;  // held
    unsigned int mVariant = kEffectKeyVariant;
};

class EffectBufferHashKey {
public:
    EffectBufferHashKey() = default;
    // A borrowed key points at the caller's bytes; otherwise it copies them.
    EffectBufferHashKey(const void* data, unsigned int length, VRX::Objects::UString* technique,
                        const ShaderMacro* macros, unsigned int count, unsigned int variant, bool borrowed);
    // A copy always owns its bytes.
    EffectBufferHashKey(const EffectBufferHashKey& other);
    EffectBufferHashKey& operator=(const EffectBufferHashKey& other);
    ~EffectBufferHashKey();

    // 0 without data, else 31 x source hash + technique hash, wrapping.
    unsigned int Hash() const;
    // Same bytes, technique and macros; the variant takes no part.
    bool operator==(const EffectBufferHashKey& other) const;

    const unsigned char* Data() const { return mData; }
    unsigned int Length() const { return mLength; }
    unsigned int SourceHash() const { return mSourceHash; }
    VRX::Objects::UString* Technique() const { return mTechnique; }
    ShaderMacros* Macros() const { return mMacros; }
    unsigned int Variant() const { return mVariant; }
    bool Borrowed() const { return mBorrowed; }

    // Bytes taken as signed 8-bit values: h = h x 31 + byte, wrapping.
    static unsigned int HashBytes(const void* data, unsigned int length);

private:
    void CopyBytes(const void* data, unsigned int length);

    unsigned char* mData = nullptr;
    unsigned int mLength = 0;
    unsigned int mSourceHash = 0;
    VRX::Objects::UString* mTechnique = nullptr;
    ShaderMacros* mMacros = nullptr;  // held
    unsigned int mVariant = kEffectKeyVariant;
    bool mBorrowed = false;
};

template <class Key>
struct EffectKeyHashCompare {
    static std::size_t hash(const Key& key) { return key.Hash(); }
    static bool equal(const Key& a, const Key& b) { return a == b; }
};

// A concurrent map from a key kind to the effect made from it.
template <class Key>
class EffectMap : public VRX::Objects::HeapOperators {
public:
    using Map = tbb::concurrent_hash_map<Key, IRenderEffect*, EffectKeyHashCompare<Key>>;
    static constexpr std::size_t kReserved = 40;

    EffectMap() : mMap(kReserved) {}
    ~EffectMap() { ClearAll(); }
    EffectMap(const EffectMap&) = delete;
    EffectMap& operator=(const EffectMap&) = delete;

    // The first insertion under a key wins: a later effect's extra reference
    // is released again and the stored effect answered.
    IRenderEffect* Add(const Key& key, IRenderEffect* effect);
    // The stored effect, valid while its entry exists, or null.
    IRenderEffect* Find(const Key& key) const;
    // Erases the entry under its accessor, then releases its effect, so no
    // thread finds a released effect. True when an entry was removed.
    bool Remove(const Key& key);
    // Empties the map, then releases every effect it held.
    void ClearAll();
    std::size_t Count() const { return mMap.size(); }

private:
    Map mMap;
};

extern template class EffectMap<EffectHashKey>;
extern template class EffectMap<EffectBufferHashKey>;

class EffectHashMap : public EffectMap<EffectHashKey> {};
class EffectBufferHashMap : public EffectMap<EffectBufferHashKey> {};

}  // namespace VRX::Devices
