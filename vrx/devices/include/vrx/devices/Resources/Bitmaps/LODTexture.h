#pragma once
// A level-of-detail texture: one image held at up to sixteen power-of-two
// size classes, each a device texture made on demand through the texture
// cache; views take the class closest to their size on screen.

#include "vrx/devices/Resources/Bitmaps/Rasters.h"

namespace VRX::Devices {

class LODTexture : public ARenderTexture, public VRX::Objects::NetObjectCountImpl<LODTexture> {
public:
    using KString = VRX::Objects::KString;
    using UString = VRX::Objects::UString;
    static constexpr int kMaxLevels = 16;

    explicit LODTexture(AVirtualDevice* device);
    // Levels are made from `file`, which the texture cache knows under `key`.
    LODTexture(AVirtualDevice* device, const KString& file, UString* key);
    // Shares the levels (one reference each) and the closest map.
    LODTexture(const LODTexture& other);
    ~LODTexture() override;

    VRX::Objects::IBaseInterface* GetInterface(UString* name) override;
    static UString* InterfaceID();
    UString* ClassName() const override { return InterfaceID(); }
    LODTexture* AsLODTexture() override { return this; }
    int CurObjectCount() const override { return NetObjectCountImpl<LODTexture>::NetObjectCount(); }
    // The sum over the levels.
    int SizeInMemory(EMemoryScope scope) const override;
    bool OnDeviceLost() override { return true; }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override { return true; }
    // Releases every level and empties the list.
    bool DisposeResource() override;
    // Removes every level over age; the texture itself stays.
    bool DisposeOld(int frame, int maxAge, float systemRatio, float pressure) override;
    int BitmapType() const override { return 0; }

    UString* Semantic() const { return mSemantic; }
    void Semantic(UString* semantic) { mSemantic = semantic; }
    const KString& ImageFile() const { return mImageFile; }

    // Index of the level numbered exactly `lod`; -1 (and "bad lod" for a
    // number outside 0..15 or an empty texture) otherwise.
    int IndexOfLOD(int lod);
    // Index of the closest level held, -1 when none or `lod` outside 0..15.
    int IndexOfClosest(int lod);
    int IndexOfBest() { return IndexOfClosest(15); }
    // Number of the closest level, -1 when none ("bad lod" outside 0..15).
    int ClosestLODValue(int lod);
    int LODCount() const { return mLevelCount; }
    ARenderTexture* TextureByLOD(int lod);
    ARenderTexture* BestTexture() { return TextureByLOD(15); }
    ARenderTexture* TextureByIndex(int index) const;
    ARenderTexture* operator[](int index) const { return TextureByIndex(index); }

    // Appends a level (its mLOD set by its maker); false for null or a full set.
    bool AddLOD(ARenderTexture* texture);
    // The level numbered `lod`, made through the texture cache when missing.
    VRX::Objects::AutoPtr<ARenderTexture> CreateTextureLOD(int lod);
    bool RemoveLOD(ARenderTexture* texture);
    bool RemoveLODAt(int index);
    void ClearLODs();

    int RawWidth() const { return 0; }
    int RawHeight() const { return 0; }
    EFormat RawFormat() const { return VRX::Objects::EFORMAT_UNKNOWN; }
    int RawDepth() const { return 0; }

    void ComputeClosestMap();
    // The closest index computed afresh, the map untouched.
    int ComputeClosestLODIndex(int lod) const;
    // Stamps the frame on the closest level and on this texture.
    void StampLOD(int lod, int frame);

private:
    ARenderTexture* mLevels[kMaxLevels] = {};
    int mLevelCount = 0;
    UString* mSemantic = nullptr;
    int mClosest[kMaxLevels];
    bool mClosestValid = false;
    KString mImageFile;
};

}  // namespace VRX::Devices
