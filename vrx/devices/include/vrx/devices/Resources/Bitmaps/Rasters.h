#pragma once
// Raster bases of textures, render targets and swap chains: the members the
// device system and its caches read and write. The textures subsystem adds
// loading, paging and the cache hand-back.

#include <atomic>
#include <mutex>
#include <vector>

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/objects/KString.h"
#include "vrx/devices/system/CreationParameters.h"
#include "vrx/devices/system/DeviceResource.h"

namespace VRX::Devices {

using EEnvMapType = int;

class LODTexture;
class ASimpleTexture;

// Kinds of raster: what BitmapType() answers.
enum EBitmapType : int {
    eBitmapTexture = 0,
    eBitmapTarget = 1,
    eBitmapSwapChain = 2,
};

// A box of texels: the first texel included, the end excluded on each axis.
struct IBOX3 {
    int mLeft = 0, mTop = 0, mFront = 0;
    int mRight = 0, mBottom = 0, mBack = 0;
};

class IBaseRaster : public IDeviceResource, public VRX::Objects::NetObjectCountImpl<IBaseRaster> {
public:
    // Raster flags.
    using EFlags = unsigned int;
    static constexpr EFlags kInUse = 0x100;
    static constexpr EFlags kShareable = 0x2000;
    // Bit of the flag byte: the raster may page its pixels out.
    static constexpr unsigned char kPageable = 2;

    explicit IBaseRaster(AVirtualDevice* device = nullptr) : IDeviceResource(device) {}
    IBaseRaster(const IBaseRaster& other) = default;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();

    // 0 for textures, 1 for targets, 2 for swap chains (EBitmapType).
    virtual int BitmapType() const { return eBitmapTexture; }
    // The raster as a level-of-detail texture, null for any other raster.
    virtual LODTexture* AsLODTexture() { return nullptr; }
    // Null until the textures subsystem files rasters in its caches.
    AResourceCache* Owner() const override { return nullptr; }
    VRX::Objects::UString* Name() const override { return mName; }
    void Name(VRX::Objects::UString* name) override { mName = name; }
    int SizeInMemory(EMemoryScope) const override;
    bool OnDeviceLost() override { return true; }
    bool OnDeviceDispose() override { return true; }
    bool OnDeviceRestored() override { return true; }
    // Same format, size, samples and quality (the target cache's request).
    bool Matches(EFormat format, int width, int height, EMultiSampleType type, int quality) const {
        return mFormat == format && mWidth == width && mHeight == height && mMultiSampleType == type &&
               mMultiSampleQuality == quality;
    }
    // Same format, width and height, and this raster's flags equal to the
    // other's without its in-use bit.
    virtual bool Matches(const IBaseRaster& other) const;
    // Same format, flags, width and height.
    virtual bool Matches(int width, int height, EFormat format, EFlags flags) const;
    // Hands the raster back to the cache that handed it out; the device
    // implementations of each kind decide how (nothing here).
    virtual void ReleaseToCache() {}
    // The native object of the device implementation, created or restored as
    // the flags ask; null here.
    virtual void* DeviceObject(bool create, bool restore, bool flag) {
        (void)create, (void)restore, (void)flag;
        return nullptr;
    }
    // The native object as it is, without creating or restoring it.
    virtual void* DeviceObject() { return DeviceObject(false, false, false); }

    // Moves the pixels out of memory into the raster's paging file. The
    // textures subsystem does the paging; the base keeps its pixels.
    virtual bool PageToDisk() { return false; }

    EFormat Format() const { return mFormat; }
    EMultiSampleType MultiSampleType() const { return mMultiSampleType; }
    int MultiSampleQuality() const { return mMultiSampleQuality; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Depth() const { return mDepth; }

    EFlags mFlags = 0;
    EFormat mFormat = VRX::Objects::EFORMAT_UNKNOWN;
    EMultiSampleType mMultiSampleType = 1;
    int mMultiSampleQuality = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mDepth = 1;
    int mLayers = 1;
    bool mSecondUsage = false;
    unsigned char mFlagByte = 0;

protected:
    VRX::Objects::UString* mName = nullptr;
};

class AAtlas;

class ATarget : public IBaseRaster, public VRX::Objects::NetObjectCountImpl<ATarget> {
public:
    // Bit of the flag byte: the target's pixels are on the device.
    static constexpr unsigned char kResident = 1;

    explicit ATarget(AVirtualDevice* device = nullptr) : IBaseRaster(device) {
        mFlags = kInUse | kShareable;
        mFlagByte = kResident;
    }
    // Releases the atlas and the backup texture.
    ~ATarget() override;
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return VRX::Objects::NetObjectCountImpl<ATarget>::NetObjectCount(); }
    int BitmapType() const override { return eBitmapTarget; }

    // The native object without creating or restoring it.
    void* DeviceObject() { return DeviceObject(false, false, false); }
    // ---- What the device implementation provides (none here: null, false).
    // The native object, created or restored as asked.
    virtual void* DeviceObject(bool create, bool restore, bool flag) {
        (void)create, (void)restore, (void)flag;
        return nullptr;
    }
    virtual bool Initialize(void* object, int kind) {
        (void)object, (void)kind;
        return false;
    }
    // A new mappable surface of the target's pixels (the caller deletes it), or null.
    virtual class AMappableRaster* MappableSurface(int index) {
        (void)index;
        return nullptr;
    }

    // The atlas the target carries (one reference held).
    AAtlas* Atlas() const { return mAtlas; }
    void Atlas(AAtlas* atlas);
    // The target cache of the target's device.
    AResourceCache* Owner() const override;
    // Hands the target back to its device's target cache when it is there; a
    // swap chain that may not be shared leaves the cache instead (which may
    // destroy it).
    void ReleaseToCache() override;
    // Prepares the target for binding: a paged target gets its device object
    // back with the pixels of its backup texture; false when it cannot.
    virtual bool Activate();
    // Copies the pixels into a backup texture that pages itself to disk and
    // frees the device object; false (still resident) on any failure.
    bool PageToDisk() override;
    // True when the device draws into the target now.
    bool IsBoundToDevice() const;
    // Never over age while handed out or locked.
    bool IsOverAge(int frame, int ageLimit) const;
    // Width x height x bytes per texel x samples: everywhere while resident,
    // only as scope 0 while paged.
    int SizeInMemory(EMemoryScope scope) const override;
    bool Resident() const { return (mFlagByte & kResident) != 0; }
    void Resident(bool resident) {
        mFlagByte = static_cast<unsigned char>(resident ? mFlagByte | kResident : mFlagByte & ~kResident);
    }
    // The texture holding the pixels while the target is paged out.
    ASimpleTexture* Backup() const { return mBackup; }
    bool Pageable() const { return (mFlagByte & kPageable) != 0; }
    bool InUse() const { return (mFlags & kInUse) != 0; }
    // Leaves the cache when old enough, not in use and held by the cache
    // alone; under memory pressure a pageable target pages its pixels out.
    bool DisposeOld(int frame, int ageLimit, float systemRatio, float graphicsRatio) override;

private:
    ASimpleTexture* mBackup = nullptr;  // one reference while set
    AAtlas* mAtlas = nullptr;           // one reference while set
};

class ASwapChain : public ATarget, public VRX::Objects::NetObjectCountImpl<ASwapChain> {
public:
    explicit ASwapChain(AVirtualDevice* device = nullptr) : ATarget(device) {}
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return VRX::Objects::NetObjectCountImpl<ASwapChain>::NetObjectCount(); }
    int BitmapType() const override { return eBitmapSwapChain; }
    // A swap chain belongs to its window: it never matches another request.
    bool Matches(const IBaseRaster&) const override { return false; }
    bool Matches(int, int, EFormat, EFlags) const override { return false; }
    // Back to the target cache when shareable (0x2000), else out of it.
    void ReleaseToCache() override;

    // ---- What the device implementation provides (none here: false).
    virtual void SetDeviceObjects(void* surface, void* context) {
        (void)surface, (void)context;
    }
    virtual const ACreationParameters* CreationParameters() const { return &mParameters; }
    virtual bool Present() { return false; }
    virtual bool Present(const vec2<int>& from, const vec2<int>& to) {
        (void)from, (void)to;
        return false;
    }
    virtual bool Resize(int width, int height) {
        (void)width, (void)height;
        return false;
    }

    // The parameters naming the swap chain's native window.
    ACreationParameters mParameters;
};

// The description of a texture made from pixels in memory.
struct TextureAttribute {
    int mWidth = 0;
    int mHeight = 0;
    int mDepth = 1;
    int mRowPitch = 0;  // 0: the device computes it from the width and format
    int mSlicePitch = 0;
    EFormat mFormat = VRX::Objects::EFORMAT_UNKNOWN;
    int mMipLevels = 1;
    int mArraySlices = 1;
    EResourceUsage mUsage = 0;
    EAccessFlags mAccess = 0;
    ETextureType mTextureType = VRX::Objects::eTexture2D;
};

// What the image handler's load filled in about the pixels it answers.
struct ImageDescription {
    int mWidth = 0;
    int mHeight = 0;
    int mDepth = 1;
    EFormat mFormat = VRX::Objects::EFORMAT_UNKNOWN;
    int mRowPitch = 0;
    int mFaceSize = 0;
    ETextureType mTextureType = VRX::Objects::eTexture2D;
    bool mZeroAlpha = false;
    bool mTransparentAlpha = false;
    bool mAlpha = false;
    bool mFirstRowIsTopOfImage = true;
};

// Bytes of one texel of `format` as `device` stores it: -1 for a format
// number past the table and for block-compressed formats, 0 for a format the
// device's convertor does not list as native (or without a device).
int DeviceBytesPerTexel(AVirtualDevice* device, EFormat format);

class ATextureDesc;

// The base of textures: the device stack of borrowed textures, the alpha
// facts, the effect description and the level-of-detail size classes.
class ARenderTexture : public IBaseRaster, public VRX::Objects::NetObjectCountImpl<ARenderTexture> {
public:
    explicit ARenderTexture(AVirtualDevice* device = nullptr, VRX::Objects::UString* name = nullptr)
        : IBaseRaster(device) {
        mName = name;
    }
    // Copies the raster and texture values, shares the companion and clones
    // the description; the copy has borrowed no device.
    ARenderTexture(const ARenderTexture& other);
    ARenderTexture& operator=(const ARenderTexture&) = delete;
    // Releases every device still borrowed (in reverse order), deletes the
    // description and releases the companion.
    ~ARenderTexture() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();

    // The device's texture cache; null without a device or while the device
    // system resets.
    AResourceCache* Owner() const override;
    // Renaming is refused while a cache holds the texture: caches find
    // textures by name.
    void Name(VRX::Objects::UString* name) override;
    using IBaseRaster::Name;
    // The native object, created when missing.
    void* DeviceObject() override { return DeviceObject(true, false, false); }
    using IBaseRaster::DeviceObject;

    // Lends the texture to `device`: the current device is saved and `device`
    // becomes the owner with a reference taken on it.
    void PushDevice(AVirtualDevice* device);
    // Restores the device of the most recent push and releases the reference
    // that push took; returns the device left, or the current device (nothing
    // changed) when no push is outstanding.
    AVirtualDevice* PopDevice();
    int PushedDevices() const;

    // Index of the highest power of two not above `size`, clamped to 0..15.
    static int SizeToLOD(int size);

    bool FirstRowIsTopOfImage() const { return mFirstRowIsTop; }
    void FirstRowIsTopOfImage(bool top) { mFirstRowIsTop = top; }
    // Alpha facts: the alpha flag answers both questions until they are set.
    bool HasAlpha() const { return mHasAlpha; }
    void HasAlpha(bool alpha) { mHasAlpha = alpha; }
    bool HasTransparentAlpha() const { return mTransparentAlphaKnown ? mTransparentAlpha : mHasAlpha; }
    void HasTransparentAlpha(bool value) {
        mTransparentAlpha = value;
        mTransparentAlphaKnown = true;
    }
    bool HasZeroAlpha() const { return mZeroAlphaKnown ? mZeroAlpha : mHasAlpha; }
    void HasZeroAlpha(bool value) {
        mZeroAlpha = value;
        mZeroAlphaKnown = true;
    }

    // The effect description (owned; the old one is deleted).
    ATextureDesc* Desc() const { return mDesc; }
    void Desc(ATextureDesc* desc);
    // The device implementation's companion object (one reference held).
    VRX::Objects::ARefCounted* Companion() const { return mCompanion; }
    void Companion(VRX::Objects::ARefCounted* companion) { HoldReference(mCompanion, companion); }

    ETextureType mTextureType = VRX::Objects::eTexture2D;
    EResizeMethod mResizeMethod = 0;
    int mLOD = -1;
    int mRequestedWidth = -1;
    int mRequestedHeight = -1;

protected:
    ATextureDesc* mDesc = nullptr;
    VRX::Objects::ARefCounted* mCompanion = nullptr;
    bool mHasAlpha = true;
    bool mTransparentAlpha = true;
    bool mZeroAlpha = true;
    bool mTransparentAlphaKnown = false;
    bool mZeroAlphaKnown = false;
    bool mFirstRowIsTop = true;

private:
    mutable std::mutex mDeviceStackLock;
    // A stack, not a queue: pops restore the most recent push.
    std::vector<AVirtualDevice*> mDeviceStack;
};

class ATarget;
class ATextureFunction;

// Refills a texture whose device lost its contents: true only when `bytes`
// is the size the generator expects and `destination` was filled.
using TextureDataGenerator = bool (*)(class ASimpleTexture* texture, int bytes, void* destination);

class ASimpleTexture : public ARenderTexture, public VRX::Objects::NetObjectCountImpl<ASimpleTexture> {
public:
    using KString = VRX::Objects::KString;

    // A texture of `device` names its page file in the device's texture-cache
    // folder with a number no other texture of the process gets.
    explicit ASimpleTexture(AVirtualDevice* device = nullptr);
    // Deletes the page file.
    ~ASimpleTexture() override;

    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* name) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    static VRX::Objects::UString* InterfaceID();
    int CurObjectCount() const override { return VRX::Objects::NetObjectCountImpl<ASimpleTexture>::NetObjectCount(); }
    int BitmapType() const override { return eBitmapTexture; }

    virtual int MipLevels() const { return mMipLevels; }
    virtual void MipLevels(int levels) { mMipLevels = levels; }
    // Never leaves the cache this way: under memory pressure, or when over
    // age past the paging threshold, the texture pages its pixels out.
    bool DisposeOld(int frame, int ageLimit, float systemRatio, float graphicsRatio) override;

    // Number of mip levels down to one texel: the bit length of the largest size.
    static int CalcMipLevels(int width, int height, int depth);
    // Bytes of every level and slice (block formats at 4 or 8 bits a texel).
    long long ComputeSize() const;
    int SizeInMemory(EMemoryScope scope) const override;

    // ---- What the device implementation provides
    // Builds the mip chain from level 0 (false when the device cannot).
    virtual bool GenerateMipLevels() { return false; }
    // Writes the contents to `file` (false when the device cannot).
    virtual bool SaveTexture(const KString& file) {
        (void)file;
        return false;
    }
    // Reads contents saved by SaveTexture back onto the device and marks the
    // texture resident (false when the device cannot).
    virtual bool LoadTexture(const KString& file, int width, int height, int depth, EFormat format,
                             int mipLevels) {
        (void)file, (void)width, (void)height, (void)depth, (void)format, (void)mipLevels;
        return false;
    }
    // Sub-images: face x MipLevels() + level; a new mappable raster the
    // caller deletes, or null when the device has none at that index.
    virtual int SubTextureCount() const { return 0; }
    virtual class AMappableRaster* SubTexture(int index) {
        (void)index;
        return nullptr;
    }
    // A target drawing into sub-image `index`, or null.
    virtual ATarget* SubTarget(int index) {
        (void)index;
        return nullptr;
    }
    // Copies `data` (rows and slices of the given pitches) into the box of
    // sub-image `index` (the whole sub-image for a null box).
    virtual bool UpdateSubTexture(int index, const IBOX3* box, const void* data, int rowPitch, int slicePitch) {
        (void)index, (void)box, (void)data, (void)rowPitch, (void)slicePitch;
        return false;
    }

    // Saves the contents to the page file and frees the device object; false
    // (still resident) when saving fails.
    bool PageToDisk() override;
    // Loads paged contents back, once however many threads ask at a time.
    bool Activate();
    bool Resident() const { return mResident.load(); }
    void Resident(bool resident) { mResident.store(resident); }
    const KString& PageFile() const { return mPageFile; }

    int Priority() const { return mPriority; }
    void Priority(int priority) { mPriority = priority; }
    int ArraySlices() const { return mArraySlices; }
    void ArraySlices(int slices) { mArraySlices = slices; }
    int MaxAvailableLevel() const { return mMaxAvailableLevel; }
    void MaxAvailableLevel(int level) { mMaxAvailableLevel = level; }
    EEnvMapType EnvMapType() const { return mEnvMapType; }
    void EnvMapType(EEnvMapType type) { mEnvMapType = type; }
    // Advanced whenever the contents change (0 when made); texture
    // parameters compare it with the stamp they last handed over.
    unsigned int UpdateStamp() const { return mUpdateStamp.load(); }
    void TouchUpdateStamp() { mUpdateStamp.fetch_add(1); }
    // The device's texture cache while the device has one (textures leave it
    // on their last release).
    AResourceCache* Owner() const override;

    // Numbers handed to new textures so far.
    static unsigned int UniqueID() { return mUniqueID.load(); }

    // ---- Analysis of two-dimensional textures: the top level is read back
    // (through a staging copy unless the CPU may read the texture) and handed
    // to the image handler. Other texture types give the default result.
    // The average colour, cached; (-999, -999, -999, -999) when it cannot be read.
    vec4<float> AverageColor(AVirtualDevice& device, bool flag);
    // The image-based lighting intensity; (-999, -999, -999) when it cannot be read.
    vec3<float> IBLIntensity(AVirtualDevice& device, bool flag, vec3<float>* out);
    // The dominant light directions found (0 when the texture cannot be read).
    unsigned FindIBLLightDirections(AVirtualDevice& device, vec3<float>* first, vec3<float>* second,
                                    unsigned count);

    int mPriority = 0;
    int mMipLevels = 1;
    int mMaxAvailableLevel = 0;
    int mArraySlices = 1;
    VRX::Objects::UString* mFileName = nullptr;
    int mSizeExponent = 0;
    LODTexture* mLODTexture = nullptr;
    // (-999, -999, -999, -999) until measured.
    vec4<float> mAverageColor{-999.0f, -999.0f, -999.0f, -999.0f};
    TextureDataGenerator mDataGenerator = nullptr;

protected:
    EEnvMapType mEnvMapType = 0;
    std::atomic<unsigned int> mUpdateStamp{0};
    KString mPageFile;
    std::atomic<bool> mResident{true};

private:
    // Atomic: textures made on several threads at once never share a number.
    static std::atomic<unsigned int> mUniqueID;
};

// One sub-image (face x mip levels + level) of a simple texture that the
// CPU maps to read or write its texels.
class IMappableRaster : public VRX::Objects::IDelete, public VRX::Objects::NetObjectCountImpl<IMappableRaster> {
public:
    virtual ASimpleTexture* ParentTexture() const = 0;
    virtual int SubTextureIndex() const = 0;
    // The first texel with the row and slice pitches in bytes, or null.
    virtual void* Map(EAccessFlags access, int& rowPitch, int& slicePitch) = 0;
    virtual void UnMap() = 0;
    // Writes `function` over the box min..max into every slice of the
    // sub-image; false (nothing written) when it cannot.
    virtual bool Fill(ATextureFunction* function, const vec3<float>& min, const vec3<float>& max) = 0;
    // Writes one face (0 to 5) of a cube function into the sub-image.
    virtual bool FillCube(ATextureFunction* function, int face) = 0;
    virtual int BitmapType() const { return 0; }
};

class AMappableRaster : public IMappableRaster {
public:
    AMappableRaster(ASimpleTexture* parent = nullptr, int index = 0) : mSubTextureIndex(index) {
        ParentTexture(parent);
    }
    AMappableRaster(const AMappableRaster&) = delete;
    AMappableRaster& operator=(const AMappableRaster&) = delete;
    ~AMappableRaster() override { ParentTexture(nullptr); }
    ASimpleTexture* ParentTexture() const override { return mParentTexture; }
    // Takes a reference on the new parent and releases the old one.
    void ParentTexture(ASimpleTexture* parent);
    int SubTextureIndex() const override { return mSubTextureIndex; }
    void SubTextureIndex(int index) { mSubTextureIndex = index; }
    // Both map the sub-image for writing and evaluate the function once per
    // texel on the task scheduler's worker threads, rows in parallel.
    bool Fill(ATextureFunction* function, const vec3<float>& min, const vec3<float>& max) override;
    bool FillCube(ATextureFunction* function, int face) override;
    void* DeviceObject() const { return mDeviceObject; }
    void DeviceObject(void* object) { mDeviceObject = object; }

protected:
    ASimpleTexture* mParentTexture = nullptr;
    int mSubTextureIndex = 0;
    void* mDeviceObject = nullptr;
};

}  // namespace VRX::Devices
