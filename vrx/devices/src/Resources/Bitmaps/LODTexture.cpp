#include "vrx/devices/Resources/Bitmaps/LODTexture.h"

#include <cstdlib>

#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/system/Sys.h"

namespace VRX::Devices {

using namespace VRX::Objects;

namespace {
bool ValidLOD(int lod) {
    return lod >= 0 && lod < LODTexture::kMaxLevels;
}
}  // namespace

LODTexture::LODTexture(AVirtualDevice* device) : ARenderTexture(device) {
    for (int& entry : mClosest) entry = -1;
}

LODTexture::LODTexture(AVirtualDevice* device, const KString& file, UString* key)
    : ARenderTexture(device, key), mImageFile(file) {
    for (int& entry : mClosest) entry = -1;
}

LODTexture::LODTexture(const LODTexture& other)
    : ARenderTexture(other),
      NetObjectCountImpl<LODTexture>(other),
      mLevelCount(other.mLevelCount),
      mSemantic(other.mSemantic),
      mClosestValid(other.mClosestValid),
      mImageFile(other.mImageFile) {
    for (int i = 0; i < kMaxLevels; ++i) {
        mClosest[i] = other.mClosest[i];
        mLevels[i] = i < mLevelCount ? other.mLevels[i] : nullptr;
        if (mLevels[i]) mLevels[i]->AddRef();
    }
}

LODTexture::~LODTexture() {
    ReleaseAttachments();
    ClearLODs();
}

UString* LODTexture::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.LODTexture");
    return id;
}

IBaseInterface* LODTexture::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARenderTexture::GetInterface(name);
}

int LODTexture::SizeInMemory(EMemoryScope scope) const {
    long long total = 0;
    for (int i = 0; i < mLevelCount; ++i) total += mLevels[i]->SizeInMemory(scope);
    return total > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(total);
}

bool LODTexture::DisposeResource() {
    // Releasing the levels empties the list too: a list of released levels
    // would be released again by the destructor.
    ClearLODs();
    return true;
}

bool LODTexture::DisposeOld(int frame, int maxAge, float, float) {
    for (int i = 0; i < mLevelCount;) {
        if (mLevels[i]->IsOverAge(frame, maxAge))
            RemoveLODAt(i);
        else
            ++i;
    }
    return false;
}

int LODTexture::IndexOfLOD(int lod) {
    if (!ValidLOD(lod) || mLevelCount == 0) {
        Sys::Error(L"bad lod");
        return -1;
    }
    for (int i = 0; i < mLevelCount; ++i)
        if (mLevels[i]->mLOD == lod) return i;
    return -1;
}

int LODTexture::IndexOfClosest(int lod) {
    if (!ValidLOD(lod) || mLevelCount == 0) return -1;
    if (!mClosestValid) ComputeClosestMap();
    return mClosest[lod];
}

int LODTexture::ClosestLODValue(int lod) {
    if (!ValidLOD(lod)) {
        Sys::Error(L"bad lod");
        return -1;
    }
    const int index = IndexOfClosest(lod);
    return index < 0 ? -1 : mLevels[index]->mLOD;
}

ARenderTexture* LODTexture::TextureByLOD(int lod) {
    const int index = IndexOfClosest(lod);
    return index < 0 ? nullptr : mLevels[index];
}

ARenderTexture* LODTexture::TextureByIndex(int index) const {
    return index >= 0 && index < mLevelCount ? mLevels[index] : nullptr;
}

bool LODTexture::AddLOD(ARenderTexture* texture) {
    if (!texture || mLevelCount >= kMaxLevels) return false;
    texture->AddRef();
    mLevels[mLevelCount++] = texture;
    mClosestValid = false;
    return true;
}

AutoPtr<ARenderTexture> LODTexture::CreateTextureLOD(int lod) {
    const int existing = IndexOfLOD(lod);
    if (existing >= 0) return AutoPtr<ARenderTexture>(mLevels[existing]);
    if (!mName || !ValidLOD(lod)) return AutoPtr<ARenderTexture>();
    TextureCache* cache = TextureCacheOf(mDevice);
    TextureCache::TexturePtr made;
    if (!cache || cache->Acquire(made, mName, 0, lod, 0, 1, nullptr, eTextureCacheLoad) != eTextureCacheOK || !made) {
        Sys::Warning(L"bad texture create");
        return AutoPtr<ARenderTexture>();
    }
    made->mLOD = lod;
    if (!AddLOD(made.Get())) {
        Sys::Warning(L"bad texture create");
        return AutoPtr<ARenderTexture>();
    }
    return AutoPtr<ARenderTexture>(made.Get());
}

bool LODTexture::RemoveLOD(ARenderTexture* texture) {
    if (!texture) return false;
    for (int i = 0; i < mLevelCount; ++i)
        if (mLevels[i] == texture) return RemoveLODAt(i);
    return false;
}

bool LODTexture::RemoveLODAt(int index) {
    if (index < 0 || index >= mLevelCount) return false;
    ARenderTexture* removed = mLevels[index];
    for (int i = index; i + 1 < mLevelCount; ++i) mLevels[i] = mLevels[i + 1];
    mLevels[--mLevelCount] = nullptr;
    mClosestValid = false;
    removed->ReleaseRef();
    return true;
}

void LODTexture::ClearLODs() {
    const int count = mLevelCount;
    mLevelCount = 0;
    mClosestValid = false;
    for (int i = 0; i < count; ++i) {
        ARenderTexture* level = mLevels[i];
        mLevels[i] = nullptr;
        level->ReleaseRef();
    }
}

void LODTexture::ComputeClosestMap() {
    for (int lod = 0; lod < kMaxLevels; ++lod) mClosest[lod] = ComputeClosestLODIndex(lod);
    mClosestValid = true;
}

int LODTexture::ComputeClosestLODIndex(int lod) const {
    if (!ValidLOD(lod)) return -1;
    int best = -1;
    int distance = 1000;
    // Ties keep the earlier level in the list.
    for (int i = 0; i < mLevelCount; ++i) {
        const int d = std::abs(mLevels[i]->mLOD - lod);
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

void LODTexture::StampLOD(int lod, int frame) {
    if (ARenderTexture* level = TextureByLOD(lod)) level->FrameStamp(frame);
    FrameStamp(frame);
}

}  // namespace VRX::Devices
