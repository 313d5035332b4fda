#include "vrx/devices/Resources/Bitmaps/Rasters.h"

#include <algorithm>
#include <memory>

#include "vrx/devices/Resources/Bitmaps/Atlas.h"
#include "vrx/devices/Resources/Bitmaps/TextureDesc.h"

#include "vrx/devices/caches/TargetCache.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/Threads.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::UString;

UString* IBaseRaster::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.IBaseRaster");
    return id;
}

IBaseInterface* IBaseRaster::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IDeviceResource::GetInterface(name);
}

bool IBaseRaster::Matches(const IBaseRaster& other) const {
    return mFormat == other.mFormat && mFlags == (other.mFlags & ~kInUse) && mWidth == other.mWidth &&
           mHeight == other.mHeight;
}

bool IBaseRaster::Matches(int width, int height, EFormat format, EFlags flags) const {
    return mFormat == format && mFlags == flags && mWidth == width && mHeight == height;
}

int IBaseRaster::SizeInMemory(EMemoryScope) const {
    const long bits = static_cast<long>(mWidth) * mHeight * (mDepth > 0 ? mDepth : 1) *
                      AFormatConvertor::BitsPerPixel(mFormat);
    const long bytes = bits / 8;
    return bytes > 0x7fffffffL ? 0x7fffffff : static_cast<int>(bytes < 0 ? 0 : bytes);
}

AResourceCache* ATarget::Owner() const {
    return TargetCacheOf(mDevice);
}

UString* ATarget::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.ATarget");
    return id;
}

IBaseInterface* ATarget::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IBaseRaster::GetInterface(name);
}

void ATarget::ReleaseToCache() {
    TargetCache* cache = TargetCacheOf(mDevice);
    if (!cache || !cache->Contains(static_cast<ICacheableResource*>(this))) return;
    cache->ReleaseToCache(this);
}

void ATarget::Atlas(AAtlas* atlas) {
    if (atlas) atlas->AddRef();
    if (mAtlas) mAtlas->ReleaseRef();
    mAtlas = atlas;
}

ATarget::~ATarget() {
    Atlas(nullptr);
    if (mBackup) mBackup->ReleaseRef();
}

UString* ASwapChain::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.ASwapChain");
    return id;
}

IBaseInterface* ASwapChain::GetInterface(UString* name) {
    if (name == InterfaceID() || name == ATarget::InterfaceID()) return this;
    return IBaseRaster::GetInterface(name);
}

void ASwapChain::ReleaseToCache() {
    TargetCache* cache = TargetCacheOf(mDevice);
    if (!cache || !cache->Contains(static_cast<ICacheableResource*>(this))) return;
    if (mFlags & kShareable)
        cache->ReleaseToCache(this);
    else
        cache->Remove(this);
}

bool ATarget::IsBoundToDevice() const {
    if (!mDevice) return false;
    if (mDevice->ZBuffer() == this) return true;
    for (int i = 0; i < mDevice->TargetCount(); ++i)
        if (mDevice->Target(i) == this) return true;
    return false;
}

bool ATarget::IsOverAge(int frame, int ageLimit) const {
    if (InUse() || (mState & kResourceStateKeep)) return false;
    return FrameAge(frame, FrameStamp()) > ageLimit;
}

int ATarget::SizeInMemory(EMemoryScope scope) const {
    const long long size = static_cast<long long>(mWidth) * mHeight * DeviceBytesPerTexel(mDevice, mFormat) *
                           mMultiSampleType;
    const int clamped = size > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(size < 0 ? 0 : size);
    switch (scope) {
    case 0:
        return clamped;
    case 2:
        return Resident() ? clamped : 0;
    case 1:
    case 3:
        return 0;
    default:
        Sys::Warning(L"Invalid memory scope for ATarget");
        return 0;
    }
}

bool ATarget::PageToDisk() {
    using namespace VRX::Objects;
    if (!Resident()) return true;
    State(mState | kResourceStateKeep);
    if (mBackup) {
        mBackup->ReleaseRef();
        mBackup = nullptr;
    }
    // Depth formats are kept in the colour format of the same layout.
    EFormat format = mFormat;
    if (format == EFORMAT_D32_FLOAT)
        format = EFORMAT_R32_FLOAT;
    else if (format == EFORMAT_D24S8)
        format = EFORMAT_R24G8;
    else if (format == EFORMAT_D24X8)
        format = EFORMAT_R24X8;
    TextureAttribute attributes;
    attributes.mTextureType = eTexture2D;
    attributes.mWidth = mWidth;
    attributes.mHeight = mHeight;
    attributes.mDepth = mDepth;
    attributes.mMipLevels = 1;
    attributes.mArraySlices = 1;
    attributes.mUsage = 0;
    attributes.mAccess = 3;
    attributes.mFormat = format;
    TextureCache::TexturePtr texture;
    TextureCache* cache = TextureCacheOf(mDevice);
    bool paged = false;
    if (cache && cache->Acquire(attributes, nullptr, 0, texture, nullptr, nullptr) == eTextureCacheOK && texture &&
        mDevice->CopyRaster(this, texture) && texture->PageToDisk()) {
        DisposeResource();
        Resident(false);
        mBackup = texture.Detach();
        paged = true;
    }
    State(mState & ~kResourceStateKeep);
    return paged;
}

bool ATarget::Activate() {
    if (Resident()) return true;
    if (!mBackup || !mBackup->Activate()) return false;
    ASimpleTexture* backup = mBackup;
    backup->State(backup->State() | kResourceStateKeep);
    const bool restored = OnDeviceRestored();
    bool copied = false;
    if (restored) copied = mDevice && mDevice->CopyRaster(backup, this);
    backup->State(backup->State() & ~kResourceStateKeep);
    if (!restored) return false;
    mBackup = nullptr;
    backup->ReleaseRef();
    return copied;
}

bool ATarget::DisposeOld(int frame, int ageLimit, float, float graphicsRatio) {
    using VRX::Objects::ObjModel;
    if (mState & kResourceStateKeep) return false;
    const float high = ObjModel::mThresholdForHighGPUMemoryPressure;
    const float paging = ObjModel::mThresholdForGPUMemoryPaging;
    if (graphicsRatio < high && FrameAge(frame, FrameStamp()) <= ageLimit) return false;
    if (!InUse() && RefCount() < 2) return true;
    if ((graphicsRatio >= paging || graphicsRatio >= high) && Pageable() && mMultiSampleType == 1 &&
        !IsBoundToDevice())
        PageToDisk();
    return false;
}

// The recursive mutexes that serialise reloading a paged texture, picked by
// the texture's address; made when the library loads and never freed, so a
// texture destroyed at exit still finds them.
VRX::Objects::Threads::MutexPool<VRX::Objects::Threads::Mutex>& mutexPool =
    *new VRX::Objects::Threads::MutexPool<VRX::Objects::Threads::Mutex>(3.4687209f);

int DeviceBytesPerTexel(AVirtualDevice* device, EFormat format) {
    if (static_cast<unsigned int>(format) >= 80u) return -1;
    AFormatConvertor* convertor = device ? device->FormatDesc() : nullptr;
    if (!convertor || !convertor->IsNativeFormat(format)) return 0;
    if (format >= 6 && format <= 17) return -1;
    return AFormatConvertor::BitsPerPixel(format) / 8;
}

ARenderTexture::ARenderTexture(const ARenderTexture& other)
    : IBaseRaster(other),
      NetObjectCountImpl<ARenderTexture>(other),
      mTextureType(other.mTextureType),
      mResizeMethod(other.mResizeMethod),
      mLOD(other.mLOD),
      mRequestedWidth(other.mRequestedWidth),
      mRequestedHeight(other.mRequestedHeight),
      mDesc(other.mDesc ? static_cast<ATextureDesc*>(other.mDesc->Clone()) : nullptr),
      mHasAlpha(other.mHasAlpha),
      mTransparentAlpha(other.mTransparentAlpha),
      mZeroAlpha(other.mZeroAlpha),
      mTransparentAlphaKnown(other.mTransparentAlphaKnown),
      mZeroAlphaKnown(other.mZeroAlphaKnown),
      mFirstRowIsTop(other.mFirstRowIsTop) {
    HoldReference(mCompanion, other.mCompanion);
}

ARenderTexture::~ARenderTexture() {
    while (PushedDevices() > 0) PopDevice();
    delete mDesc;
    HoldReference<VRX::Objects::ARefCounted>(mCompanion, nullptr);
}

UString* ARenderTexture::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.ARenderTexture");
    return id;
}

IBaseInterface* ARenderTexture::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IBaseRaster::GetInterface(name);
}

AResourceCache* ARenderTexture::Owner() const {
    if (!mDevice || Sys::Resetting()) return nullptr;
    return TextureCacheOf(mDevice);
}

void ARenderTexture::Name(UString* name) {
    if (CacheIndex() == -1) mName = name;
}

void ARenderTexture::Desc(ATextureDesc* desc) {
    if (desc == mDesc) return;
    delete mDesc;
    mDesc = desc;
}

void ARenderTexture::PushDevice(AVirtualDevice* device) {
    std::lock_guard<std::mutex> hold(mDeviceStackLock);
    // The saved device keeps the reference the texture held on it.
    mDeviceStack.push_back(mDevice);
    if (device) device->AddRef();
    mDevice = device;
}

AVirtualDevice* ARenderTexture::PopDevice() {
    AVirtualDevice* left;
    {
        std::lock_guard<std::mutex> hold(mDeviceStackLock);
        if (mDeviceStack.empty()) return mDevice;
        left = mDevice;
        mDevice = mDeviceStack.back();
        mDeviceStack.pop_back();
    }
    if (left) left->ReleaseRef();
    return left;
}

int ARenderTexture::PushedDevices() const {
    std::lock_guard<std::mutex> hold(mDeviceStackLock);
    return static_cast<int>(mDeviceStack.size());
}

int ARenderTexture::SizeToLOD(int size) {
    int power = 1 << 15;
    int index = 15;
    while (index > 0 && power > size) {
        power >>= 1;
        --index;
    }
    return index;
}

std::atomic<unsigned int> ASimpleTexture::mUniqueID{0};

ASimpleTexture::ASimpleTexture(AVirtualDevice* device) : ARenderTexture(device) {
    mMipLevels = 0;
    mArraySlices = 0;
    const unsigned int id = ++mUniqueID;
    if (!device) return;
    // The cache's folder is private (mkdtemp), and the number is this
    // texture's alone, so no two textures or users share a page file.
    if (TextureCache* cache = TextureCacheOf(device); cache && !cache->CacheFolder().IsEmpty())
        mPageFile = cache->CacheFolder() + L"SimpleTexture" + static_cast<int>(id) + cache->FileExtension();
}

UString* ASimpleTexture::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.ASimpleTexture");
    return id;
}

IBaseInterface* ASimpleTexture::GetInterface(UString* name) {
    if (name == InterfaceID() || name == ARenderTexture::InterfaceID()) return this;
    return IBaseRaster::GetInterface(name);
}

ASimpleTexture::~ASimpleTexture() {
    if (mPageFile.IsEmpty()) return;
    if (IFileHandler* files = Sys::mFileHandler) files->DelFile(mPageFile);
}

int ASimpleTexture::CalcMipLevels(int width, int height, int depth) {
    int largest = width > height ? width : height;
    if (depth > largest) largest = depth;
    int levels = 0;
    while (largest > 0) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

long long ASimpleTexture::ComputeSize() const {
    const int bytes = DeviceBytesPerTexel(mDevice, mFormat);
    long long total = 0;
    for (int i = 0; i < mMipLevels && i < 32; ++i) {
        const long long w = std::max(1, mWidth >> i), h = std::max(1, mHeight >> i), d = std::max(1, mDepth >> i);
        const long long texels = w * h * d * mArraySlices;
        if (mFormat == 6 || mFormat == 7 || mFormat == 14 || mFormat == 15)
            total += texels / 2;
        else if ((mFormat >= 8 && mFormat <= 13) || mFormat == 16 || mFormat == 17)
            total += texels;
        else
            total += texels * bytes;
    }
    return total;
}

int ASimpleTexture::SizeInMemory(EMemoryScope scope) const {
    const auto clamp = [](long long size) {
        return size > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(size < 0 ? 0 : size);
    };
    switch (scope) {
    case 0:
        if (Resident()) return clamp(ComputeSize());
        [[fallthrough]];
    case 3: {
        IFileHandler* files = Sys::FileHandler();
        if (!files || mPageFile.IsEmpty()) return 0;
        std::unique_ptr<KString> found(files->FindFile(&mPageFile, kFindInTempDirectory));
        return found ? clamp(ComputeSize()) : 0;
    }
    case 1:
        return 0;
    case 2:
        return Resident() ? clamp(ComputeSize()) : 0;
    default:
        Sys::Warning(L"Invalid memory scope for ASimpleTexture");
        return 0;
    }
}

bool ASimpleTexture::PageToDisk() {
    if (!Resident()) return true;
    if (mPageFile.IsEmpty()) return false;
    if (IFileHandler* files = Sys::FileHandler()) files->DelFile(mPageFile);
    if (!SaveTexture(mPageFile)) return false;
    DisposeResource();
    Resident(false);
    return true;
}

bool ASimpleTexture::Activate() {
    if (Resident()) return true;
    // The lock is released on every way out, a throwing load included.
    VRX::Objects::Threads::Lock hold(mutexPool.Mutex(this));
    if (Resident()) return true;
    IFileHandler* files = Sys::FileHandler();
    if (!files || mPageFile.IsEmpty()) return false;
    std::unique_ptr<KString> found(files->FindFile(&mPageFile, kFindInCurrentDirectory));
    if (!found) return false;
    // The load may rename the texture: the names are put back afterwards.
    VRX::Objects::UString* const fileName = mFileName;
    VRX::Objects::UString* const name = mName;
    bool loaded = false;
    try {
        loaded = LoadTexture(mPageFile, mWidth, mHeight, mDepth, mFormat, mMipLevels);
    } catch (...) {
        Sys::Warning(L"Failed to activate texture");
        loaded = false;
    }
    mFileName = fileName;
    mName = name;
    return loaded;
}

AResourceCache* ASimpleTexture::Owner() const {
    return ARenderTexture::Owner();
}

bool ASimpleTexture::DisposeOld(int frame, int ageLimit, float, float graphicsRatio) {
    using VRX::Objects::ObjModel;
    if (mUsage == 1 || (mState & kResourceStateKeep) || ageLimit < 0) return false;
    const float high = ObjModel::mThresholdForHighGPUMemoryPressure;
    const float paging = ObjModel::mThresholdForGPUMemoryPaging;
    if (graphicsRatio >= high || (graphicsRatio >= paging && IsOverAge(frame, ageLimit))) PageToDisk();
    return false;
}

void AMappableRaster::ParentTexture(ASimpleTexture* parent) {
    if (parent) parent->AddRef();
    ASimpleTexture* old = mParentTexture;
    mParentTexture = parent;
    if (old) old->ReleaseRef();
}

}  // namespace VRX::Devices
