#include "vrx/devices/caches/TextureCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/OS.h"

using namespace VRX::Objects;

namespace VRX::Devices {

namespace {

// Strings the file handler answers are the caller's to delete.
using OwnedString = std::unique_ptr<KString>;

// True when the file opens and starts with "DDS ".
bool IsDDSFile(const KString& path) {
    FILE* file = nullptr;
    if (OS::wfopen(&file, path.ToChars(), L"rb") != 0 || !file) return false;
    char magic[4] = {};
    const size_t n = std::fread(magic, 1, 4, file);
    std::fclose(file);
    return n == 4 && std::memcmp(magic, "DDS ", 4) == 0;
}

// Raster usage of a texture type: 8 for one- and two-dimensional textures,
// 16 for cubes, 32 for volumes; other types are reported and use 8.
ERasterUsage UsageOfType(int type) {
    switch (type) {
        case 1:
        case 3: return eUsageTexture2D;
        case 5: return eUsageTextureCube;
        case 6: return eUsageTextureVolume;
        default: Sys::Error(L"It should not be here"); return eUsageTexture2D;
    }
}

EFormat CompatibleFormat(AVirtualDevice* device, EFormat format, ERasterUsage usage) {
    return device->Caps().GetCompatibleFormat(format, usage, 1, 0);
}

// Texture keys: the parts joined, integers in decimal, the device as 16
// lower-case hexadecimal digits.
class KeyBuilder {
public:
    KeyBuilder& operator<<(const wchar_t* text) {
        if (text) mText += text;
        return *this;
    }
    KeyBuilder& operator<<(int value) {
        mText += std::to_wstring(value);
        return *this;
    }
    KeyBuilder& Device(const AVirtualDevice* device) {
        wchar_t buffer[32];
        std::swprintf(buffer, 32, L"_VD0x%016lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(device)));
        mText += buffer;
        return *this;
    }
    UString* Intern() const { return VRX::Objects::Intern(mText.c_str()); }

private:
    std::wstring mText;
};

void DeleteDescription(ImageDesc* description) { delete description; }

}  // namespace

struct TextureCache::FoundFile {
    OwnedString path;
    wchar_t time[26] = {};
};

TextureCache* TextureCacheOf(AVirtualDevice* device) {
    AVirtualDevice* real = device ? device->RealDevice() : nullptr;
    DevCacheManager* manager = real ? real->CacheManager() : nullptr;
    return manager ? manager->Textures() : nullptr;
}

EFormat ImageFormatHandler::DeviceCompatibleFormat(EFormat format, ERasterUsage usage) {
    return mDevice ? CompatibleFormat(mDevice, format, usage) : EFORMAT_UNKNOWN;
}

TextureCache::TextureCache(AVirtualDevice* device) : ResourceHashCache(device), mFileExtension(L".dds") {
    Name(Intern(L"TextureCache"));
    IFileHandler* files = Sys::FileHandler();
    if (!files) return;
    OwnedString temp(files->GetActivatedTempDir());
    if (temp) mCacheFolder = MakePrivateFolder(*temp);
}

TextureCache::~TextureCache() {
    if (mCacheFolder.IsEmpty()) return;
    // Only a handler already loaded: a cache that outlives the system's
    // shutdown must not load the file-services plug-in again.
    if (IFileHandler* files = Sys::mFileHandler) {
        files->DeleteDirectory(mCacheFolder);
    } else {
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(mCacheFolder.ToChars()), error);
    }
}

// pid + "_TextureCache" + six characters mkdtemp chooses, made with mode
// 0700: two caches never share a folder, and no other user can guess or
// enter it.
KString TextureCache::MakePrivateFolder(const KString& parent) {
    KString prefix = parent;
    if (!prefix.IsEmpty() && prefix.ToChars()[prefix.GetLen() - 1] != L'/') prefix = prefix + L'/';
    prefix = prefix + static_cast<int>(::getpid()) + L"_TextureCache";
    std::string pattern = std::filesystem::path(prefix.ToChars()).native() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return KString();
    const std::string chosen = pattern.substr(pattern.size() - 6);
    return prefix + KString(std::wstring(chosen.begin(), chosen.end()).c_str()) + L'/';
}

void TextureCache::TextureCachePath(KString* parent) {
    if (mHostFolderSet || !parent) return;
    IFileHandler* files = Sys::FileHandler();
    if (!files || !files->IsDirectory(parent)) return;
    KString moved = MakePrivateFolder(*parent);
    if (moved.IsEmpty()) return;
    if (!mCacheFolder.IsEmpty()) files->DeleteDirectory(mCacheFolder);
    mCacheFolder = moved;
    mHostFolderSet = true;
}

TextureCache* TextureCache::CacheFor(AVirtualDevice* device) {
    if (!device || device == mDevice) return this;
    TextureCache* cache = TextureCacheOf(device);
    return cache ? cache : this;
}

bool TextureCache::LookUp(TextureCache* cache, UString* key, TexturePtr& out) {
    Threads::Lock lock(cache->Mutex());
    auto* texture = dynamic_cast<ASimpleTexture*>(cache->GetResource(static_cast<void*>(key)));
    if (!texture) return false;
    out = texture;
    return true;
}

void TextureCache::FinishAndInsert(TextureCache* cache, ASimpleTexture* made, UString* key, TexturePtr& out) {
    made->Name(key);
    ASimpleTexture* dropped = nullptr;
    {
        Threads::Lock lock(cache->Mutex());
        auto* cached = dynamic_cast<ASimpleTexture*>(cache->GetResource(static_cast<void*>(key)));
        if (cached) {
            Sys::Warning(L"Attempting to load same texture twice on different threads.");
            out = cached;
            dropped = made;
        } else {
            cache->Add(made);
            out.Attach(made);
        }
    }
    // Released outside the lock: the last release takes it again.
    if (dropped) dropped->ReleaseRef();
}

int TextureCache::FindWithTime(const KString& name, FoundFile& found) {
    IFileHandler* files = Sys::FileHandler();
    found.path.reset(files ? files->FindFile(&name, 32) : nullptr);
    if (!found.path) return eTextureCacheNotFound;
    struct ::stat info {};
    if (OS::wstat(found.path->ToChars(), &info) != 0) {
        Sys::Warning(L"fail to retrieve the file info");
        return eTextureCacheNoFileInfo;
    }
    const time_t modified = info.st_mtime;
    if (OS::wctime(found.time, 26, &modified) != 0) {
        Sys::Warning(L"fail to retrieve the time stamp of the file");
        return eTextureCacheNoFileInfo;
    }
    return eTextureCacheOK;
}

namespace {

// Deletes the image handler's pixel holder and the hook's one.
struct Pixels {
    IMemoryWrapper<void>* loaded = nullptr;
    IMemoryWrapper<void>* hooked = nullptr;
    ~Pixels() {
        if (hooked) hooked->Delete();
        if (loaded) loaded->Delete();
    }
    const void* Data() const {
        if (hooked) return hooked->GetData();
        return loaded ? loaded->GetData() : nullptr;
    }
};

void CopyAlphaFacts(ASimpleTexture* texture, const ImageDescription& description) {
    texture->HasAlpha(description.mAlpha);
    texture->HasTransparentAlpha(description.mTransparentAlpha);
    texture->HasZeroAlpha(description.mZeroAlpha);
    texture->FirstRowIsTopOfImage(description.mFirstRowIsTopOfImage);
}

}  // namespace

int TextureCache::Acquire(TexturePtr& out, UString* file, EResizeMethod method, int sizeExponent, int frame,
                          int levels, AVirtualDevice* device, ETextureCacheFlags flags) {
    out.Reset();
    if (!mDevice) return eTextureCacheNoDevice;
    if (!file || sizeExponent < -1 || sizeExponent > 15) return eTextureCacheBadArgument;
    FoundFile found;
    if (int code = FindWithTime(KString(file->Text()), found)) return code;
    const KString& path = *found.path;
    AVirtualDevice* target = device ? device : mDevice;
    KeyBuilder key;
    key << path.ToChars() << method << levels << L"_";
    if (sizeExponent >= 0) key << sizeExponent << L"_";
    key << frame << L"_" << found.time << mHookKey;
    UString* name = key.Device(target).Intern();
    TextureCache* cache = CacheFor(target);
    if (LookUp(cache, name, out)) return eTextureCacheOK;
    if (!(flags & eTextureCacheLoad)) return eTextureCacheNotFound;
    return LoadFromFile(out, cache, name, path, method, sizeExponent, frame, levels, target);
}

int TextureCache::LoadFromFile(TexturePtr& out, TextureCache* cache, UString* key, const KString& path,
                               EResizeMethod method, int sizeExponent, int frame, int levels,
                               AVirtualDevice* target) {
    IImageHandler* images = Sys::ImageHandler();
    std::unique_ptr<ImageDesc, void (*)(ImageDesc*)> description(nullptr, &DeleteDescription);
    if (images) {
        try {
            description.reset(images->GetImageDesc(path));
        } catch (const std::exception&) {
            Sys::Warning(L"Format is not supported.");
            return eTextureCacheBadImage;
        }
        if (!description) return eTextureCacheBadImage;
    }
    int width = description ? description->mWidth : 0;
    int height = description ? description->mHeight : 0;
    int depth = description ? description->mDepth : 1;
    if (sizeExponent >= 0) width = height = depth = 1 << sizeExponent;
    UString* internedPath = Intern(path.ToChars());
    int kept = eTextureCacheNoFileInfo;
    if (description && IsDDSFile(path)) {
        const int type = description->mTextureType;
        const ERasterUsage usage =
            type == eTextureVolume ? eUsageTextureVolume : type == eTextureCube ? eUsageTextureCube : eUsageTexture2D;
        const EFormat format = CompatibleFormat(target, description->mFormat, usage);
        ASimpleTexture* made = nullptr;
        kept = target->NewTexture(path, width, height, depth, format, levels, method, 0, 0, made, nullptr);
        if (kept == 0 && made) {
            made->mFileName = internedPath;
            made->mResizeMethod = method;
            made->mSizeExponent = sizeExponent;
            made->FirstRowIsTopOfImage(true);
            FinishAndInsert(cache, made, key, out);
            return eTextureCacheOK;
        }
        if (kept == 0) kept = eTextureCacheBadImage;
    }
    if (!images) return kept;
    if (description->mFormat == EFORMAT_UNKNOWN) {
        Sys::Warning(L"Unsupported format encoding!");
        return eTextureCacheBadImage;
    }
    const EFormat format = CompatibleFormat(target, description->mFormat, UsageOfType(description->mTextureType));
    if (format == EFORMAT_UNKNOWN) {
        Sys::Warning(L"Unsupported format encoding!");
        return eTextureCacheBadImage;
    }
    ASimpleTexture* made = nullptr;
    const int code = MakeFromImage(images, path, width, height, depth, format, frame, nullptr, method, levels, 0, 0,
                                   target, made);
    if (code != 0) return code;
    made->mFileName = internedPath;
    made->mResizeMethod = method;
    made->mSizeExponent = sizeExponent;
    FinishAndInsert(cache, made, key, out);
    return eTextureCacheOK;
}

int TextureCache::MakeFromImage(IImageHandler* images, const KString& path, int width, int height, int depth,
                                EFormat format, int frame, IImageFormatHandler* formats, EResizeMethod method,
                                int levels, EResourceUsage usage, EAccessFlags access, AVirtualDevice* target,
                                ASimpleTexture*& made) {
    made = nullptr;
    ImageDescription loaded;
    Pixels pixels;
    pixels.loaded = images->LoadTexture(loaded, path, width, height, depth, format, frame, 0, formats);
    if (!pixels.loaded || !pixels.loaded->GetData()) {
        Sys::Warning(L"Failed to load image");
        return eTextureCacheLoadFailed;
    }
    ImageDescription hooked;
    const ImageDescription* use = &loaded;
    if (mImageHook && mImageHook(loaded, pixels.loaded->GetData(), hooked, pixels.hooked) && pixels.hooked)
        use = &hooked;
    const int code = target->NewTexture(made, use->mTextureType, use->mWidth, use->mHeight, use->mDepth,
                                        use->mFormat, method, levels, 1, usage, access, nullptr, pixels.Data(),
                                        use->mRowPitch, 0);
    if (code != 0) return code;
    if (!made) return eTextureCacheBadImage;
    CopyAlphaFacts(made, *use);
    return eTextureCacheOK;
}

int TextureCache::Acquire(const KString& file, int width, int height, int depth, EFormat format, int levels,
                          EResizeMethod method, EResourceUsage usage, EAccessFlags access, TexturePtr& out,
                          LODTexture* lod, AVirtualDevice* device, ETextureCacheFlags flags) {
    out.Reset();
    if (!mDevice) return eTextureCacheBadArgument;
    FoundFile found;
    if (int code = FindWithTime(file, found)) return code;
    const KString& path = *found.path;
    AVirtualDevice* target = device ? device : mDevice;
    KeyBuilder key;
    key << path.ToChars() << L"_" << width << L"_" << height << L"_" << depth << L"_" << static_cast<int>(format)
        << L"_" << levels << L"_" << method << L"_" << usage << L"_" << access << found.time << mHookKey;
    UString* name = key.Device(target).Intern();
    TextureCache* cache = CacheFor(target);
    if (LookUp(cache, name, out)) return eTextureCacheOK;
    if (!(flags & eTextureCacheLoad)) return eTextureCacheNotFound;
    UString* internedPath = Intern(path.ToChars());
    int kept = eTextureCacheNoFileInfo;
    if (IsDDSFile(path)) {
        ASimpleTexture* made = nullptr;
        kept = target->NewTexture(path, width, height, depth, format, levels, method, usage, access, made, nullptr);
        if (kept == 0 && made) {
            made->mFileName = internedPath;
            made->mResizeMethod = method;
            made->mLODTexture = lod;
            made->FirstRowIsTopOfImage(true);
            FinishAndInsert(cache, made, name, out);
            return eTextureCacheOK;
        }
        if (kept == 0) kept = eTextureCacheBadImage;
    }
    IImageHandler* images = Sys::ImageHandler();
    if (!images) return kept;
    std::unique_ptr<ImageFormatHandler> formats(format == EFORMAT_UNKNOWN ? new ImageFormatHandler(target) : nullptr);
    ASimpleTexture* made = nullptr;
    const int code = MakeFromImage(images, path, width, height, depth, format, 0, formats.get(), method, levels,
                                   usage, access, target, made);
    if (code != 0) return code;
    made->mFileName = internedPath;
    made->mResizeMethod = method;
    made->mLODTexture = lod;
    FinishAndInsert(cache, made, name, out);
    return eTextureCacheOK;
}

namespace {

int NewFromAttributes(AVirtualDevice* target, const TextureAttribute& a, const void* pixels, EResizeMethod method,
                      LODTexture* lod, ASimpleTexture*& made) {
    made = nullptr;
    const int code = target->NewTexture(made, a.mTextureType, a.mWidth, a.mHeight, a.mDepth, a.mFormat, method,
                                        a.mMipLevels, a.mArraySlices, a.mUsage, a.mAccess, lod, pixels, a.mRowPitch,
                                        a.mSlicePitch);
    if (code == 0 && !made) return eTextureCacheBadImage;
    return code;
}

}  // namespace

int TextureCache::Acquire(KString& name, const TextureAttribute& attributes, const void* pixels,
                          EResizeMethod method, TexturePtr& out, LODTexture* lod, AVirtualDevice* device,
                          ETextureCacheFlags flags) {
    out.Reset();
    if (!mDevice) return eTextureCacheNoDevice;
    AVirtualDevice* target = device ? device : mDevice;
    KeyBuilder key;
    key << name.ToChars();
    UString* interned = key.Device(target).Intern();
    TextureCache* cache = CacheFor(target);
    if (LookUp(cache, interned, out)) return eTextureCacheOK;
    if (!(flags & eTextureCacheLoad)) return eTextureCacheNotFound;
    ASimpleTexture* made = nullptr;
    if (int code = NewFromAttributes(target, attributes, pixels, method, lod, made)) return code;
    made->mResizeMethod = method;
    made->mLODTexture = lod;
    FinishAndInsert(cache, made, interned, out);
    return eTextureCacheOK;
}

int TextureCache::Acquire(const TextureAttribute& attributes, const void* pixels, EResizeMethod method,
                          TexturePtr& out, LODTexture* lod, AVirtualDevice* device) {
    if (!mDevice) return eTextureCacheNoDevice;
    AVirtualDevice* target = device ? device : mDevice;
    ASimpleTexture* made = nullptr;
    if (int code = NewFromAttributes(target, attributes, pixels, method, lod, made)) return code;
    made->mResizeMethod = method;
    made->mLODTexture = lod;
    Add(made);
    out.Attach(made);
    return eTextureCacheOK;
}

int TextureCache::AcquireEnvironmentMap(TexturePtr& out, UString* file, EResizeMethod method, int levels,
                                        bool zUp, AVirtualDevice* device, ETextureCacheFlags flags) {
    out.Reset();
    if (!mDevice) return eTextureCacheNoDevice;
    if (!file) return eTextureCacheBadArgument;
    IFileHandler* files = Sys::FileHandler();
    const KString asked(file->Text());
    OwnedString path(files ? files->FindFile(&asked, 32) : nullptr);
    if (!path) return eTextureCacheBadArgument;
    AVirtualDevice* target = device ? device : mDevice;
    KeyBuilder key;
    key << path->ToChars();
    UString* name = key.Device(target).Intern();
    TextureCache* cache = CacheFor(target);
    if (LookUp(cache, name, out)) return eTextureCacheOK;
    if (!(flags & eTextureCacheLoad)) return eTextureCacheNotFound;
    IImageHandler* images = Sys::ImageHandler();
    std::unique_ptr<ImageDesc, void (*)(ImageDesc*)> description(nullptr, &DeleteDescription);
    if (images) {
        try {
            description.reset(images->GetImageDesc(*path));
        } catch (const std::exception&) {
            Sys::Warning(L"Format is not supported.");
            return eTextureCacheBadImage;
        }
    }
    if (!description) return eTextureCacheBadImage;
    const EEnvMapType type = GetEnvMapType(description->mWidth, description->mHeight, description->mTextureType);
    ETextureType textureType = description->mTextureType;
    ERasterUsage usage;
    if (type == eEnvMapVerticalCross || type == eEnvMapHorizontalCross) {
        textureType = eTexture2D;
        usage = eUsageTextureCube;
    } else {
        usage = UsageOfType(textureType);
        if (IsDDSFile(*path)) {
            const EFormat format = CompatibleFormat(target, description->mFormat, usage);
            ASimpleTexture* made = nullptr;
            const int code = target->NewTexture(*path, description->mWidth, description->mHeight,
                                                description->mDepth, format, levels, method, 0, 3, made, nullptr);
            if (code != 0) return code;
            if (!made) return eTextureCacheBadImage;
            made->mFileName = Intern(path->ToChars());
            made->mResizeMethod = method;
            made->EnvMapType(type);
            FinishAndInsert(cache, made, name, out);
            return eTextureCacheOK;
        }
    }
    const EFormat format = CompatibleFormat(target, description->mFormat, usage);
    if (format == EFORMAT_UNKNOWN) {
        Sys::Warning(L"Unsupported format encoding!");
        return eTextureCacheBadImage;
    }
    ImageDescription loaded;
    Pixels pixels;
    pixels.loaded = images->LoadTexture(loaded, *path, description->mWidth, description->mHeight,
                                        description->mDepth, format, 0, 0, nullptr);
    if (!pixels.loaded || !pixels.loaded->GetData()) {
        Sys::Warning(L"Failed to load image");
        return eTextureCacheLoadFailed;
    }
    TextureAttribute attributes;
    attributes.mWidth = description->mWidth;
    attributes.mHeight = description->mHeight;
    attributes.mDepth = description->mDepth;
    attributes.mRowPitch = loaded.mRowPitch;
    attributes.mFormat = format;
    attributes.mTextureType = textureType;
    return AcquireEnvironmentMap(out, Intern(path->ToChars()), attributes, pixels.Data(), method, levels, zUp,
                                 device, flags);
}

namespace {

// The pixels of a cross packed without row padding, or the pixels themselves
// when the rows are already tight; null when the pitch is too short.
const unsigned char* TightRows(const void* pixels, const TextureAttribute& a, size_t pixelSize,
                               std::unique_ptr<unsigned char[]>& copy) {
    const size_t row = static_cast<size_t>(a.mWidth) * pixelSize;
    const auto* bytes = static_cast<const unsigned char*>(pixels);
    if (a.mRowPitch <= 0 || static_cast<size_t>(a.mRowPitch) == row) return bytes;
    if (static_cast<size_t>(a.mRowPitch) < row) return nullptr;
    copy.reset(new (std::nothrow) unsigned char[row * static_cast<size_t>(a.mHeight)]);
    if (!copy) return nullptr;
    for (int y = 0; y < a.mHeight; ++y)
        std::memcpy(copy.get() + static_cast<size_t>(y) * row, bytes + static_cast<size_t>(y) * a.mRowPitch, row);
    return copy.get();
}

}  // namespace

int TextureCache::AcquireEnvironmentMap(TexturePtr& out, UString* name, const TextureAttribute& attributes,
                                        const void* pixels, EResizeMethod method, int levels, bool zUp,
                                        AVirtualDevice* device, ETextureCacheFlags flags) {
    out.Reset();
    if (!mDevice) return eTextureCacheNoDevice;
    if (!name) return eTextureCacheBadArgument;
    AVirtualDevice* target = device ? device : mDevice;
    KeyBuilder key;
    key << name->Text();
    UString* interned = key.Device(target).Intern();
    TextureCache* cache = CacheFor(target);
    if (LookUp(cache, interned, out)) return eTextureCacheOK;
    if (!(flags & eTextureCacheLoad)) return eTextureCacheNotFound;

    ETextureType type = attributes.mTextureType;
    int width = attributes.mWidth, height = attributes.mHeight, depth = attributes.mDepth;
    int pitch = attributes.mRowPitch;
    const void* data = pixels;
    std::unique_ptr<const unsigned char[]> faces;
    EEnvMapType envType = GetEnvMapType(width, height, type);
    if (type == eTexture2D && (envType == eEnvMapVerticalCross || envType == eEnvMapHorizontalCross)) {
        envType = eEnvMapOther;
        const int bits = AFormatConvertor::BitsPerPixel(attributes.mFormat);
        const bool blockFormat = attributes.mFormat >= 6 && attributes.mFormat <= 17;
        std::unique_ptr<unsigned char[]> tight;
        const unsigned char* source =
            (!blockFormat && bits >= 8 && bits % 8 == 0 && pixels && width > 0 && height > 0)
                ? TightRows(pixels, attributes, static_cast<size_t>(bits / 8), tight)
                : nullptr;
        const void* converted = nullptr;
        if (source &&
            EnvMapConvertor::ConvertBuffer(source, static_cast<unsigned>(bits / 8), static_cast<unsigned>(width),
                                           static_cast<unsigned>(height), &converted, zUp) == eEnvMapCube) {
            faces.reset(static_cast<const unsigned char*>(converted));
            if (CompatibleFormat(target, attributes.mFormat, eUsageTextureCube) != attributes.mFormat) {
                Sys::Warning(L"Unsupported format encoding!");
                return eTextureCacheBadImage;
            }
            type = eTextureCube;
            width = height = (width > height ? width : height) / 4;
            depth = 1;
            pitch = 0;
            data = faces.get();
            envType = eEnvMapCube;
        }
    }
    ASimpleTexture* made = nullptr;
    const int code = target->NewTexture(made, type, width, height, depth, attributes.mFormat, method, levels, 1, 0,
                                        3, nullptr, data, pitch, 0);
    faces.reset();
    if (code != 0) return code;
    if (!made) return eTextureCacheBadImage;
    made->mResizeMethod = method;
    made->EnvMapType(envType);
    FinishAndInsert(cache, made, interned, out);
    return eTextureCacheOK;
}

int TextureCache::FindInCache(TexturePtr& out, UString* key, AVirtualDevice* device) {
    TextureCache* cache = CacheFor(device);
    TexturePtr found;
    if (!key || !LookUp(cache, key, found)) return eTextureCacheNotFound;
    out = found.Get();
    return eTextureCacheOK;
}

int TextureCache::RemoveByName(UString* key, AVirtualDevice* device) {
    if (!mDevice) return eTextureCacheBadArgument;
    TextureCache* cache = CacheFor(device);
    Threads::Lock lock(cache->Mutex());
    const int slot = key ? cache->IndexOf(static_cast<void*>(key)) : -1;
    if (slot < 0) return eTextureCacheNotFound;
    return cache->RemoveAt(slot) ? eTextureCacheOK : eTextureCacheNoFileInfo;
}

vec4<float> TextureCache::AcquireAverageColor(const KString& file) {
    IImageHandler* images = Sys::ImageHandler();
    if (!images) return {0.0f, 0.0f, 0.0f, 0.0f};
    return images->GetAverageColor(file, true);
}

EEnvMapType TextureCache::GetEnvMapType(int width, int height, ETextureType type) {
    if (type == eTextureCube) return eEnvMapCube;
    if (type != eTexture2D || height == 0) return eEnvMapOther;
    const float x = static_cast<float>(width) / static_cast<float>(height);
    if (std::fabs(x - 0.75f) < 0.0075f) return eEnvMapVerticalCross;
    if (std::fabs(x - 4.0f / 3.0f) < 0.013333334f) return eEnvMapHorizontalCross;
    if (std::fabs(x - 2.0f) < 0.02f) return eEnvMapTwoToOne;
    if (std::fabs(x - 4.0f) < 0.04f) return eEnvMapFourToOne;
    if (std::fabs(x - 1.0f) < 0.01f) return eEnvMapSquare;
    return eEnvMapOther;
}

TextureCache::EnvMapConvertor::Tables TextureCache::EnvMapConvertor::Init(bool zUp, bool horizontal) {
    // Corners (x, y): top-left (0, 0), top-right (1, 0), bottom-left (0, 1),
    // bottom-right (1, 1); steps +x (1, 0), -x (-1, 0), +y (0, 1), -y (0, -1).
    constexpr Walk kTopLeftXY{0, 0, 1, 0, 0, 1};
    constexpr Walk kBottomRightBack{1, 1, -1, 0, 0, -1};
    constexpr Walk kTopRightMirror{1, 0, -1, 0, 0, 1};
    constexpr Walk kBottomLeftUp{0, 1, 1, 0, 0, -1};
    Tables t{};
    const int zUpOrder[6] = {1, 0, 4, 5, 2, 3};
    for (int i = 0; i < 6; ++i) t.faceOrder[i] = zUp ? zUpOrder[i] : i;
    // Faces 0 to 4 share a walk; face 5 has its own.
    auto place = [&t](int facesPerRow, const int (&columns)[6], const int (&rows)[6], Walk walk, Walk last) {
        t.facesPerRow = facesPerRow;
        for (int i = 0; i < 6; ++i) {
            t.faceColumn[i] = columns[i];
            t.faceRow[i] = rows[i];
            t.walks[i] = i < 5 ? walk : last;
        }
    };
    if (horizontal) {
        place(4, {1, 1, 0, 2, 1, 3}, {0, 2, 1, 1, 1, 1}, kTopLeftXY, kBottomRightBack);
    } else {
        place(3, {0, 2, 1, 1, 1, 1}, {1, 1, 0, 2, 1, 3}, kTopRightMirror, kBottomLeftUp);
        if (zUp) {
            const Walk zUpWalks[6] = {kBottomRightBack, kTopLeftXY, kBottomLeftUp,
                                      kTopRightMirror,  kBottomLeftUp, kBottomLeftUp};
            for (int i = 0; i < 6; ++i) t.walks[i] = zUpWalks[i];
        }
    }
    return t;
}

namespace {

// One output row: `count` pixels of N bytes, `stride` bytes apart in the source.
template <size_t N>
void CopyPixels(const unsigned char* from, ptrdiff_t stride, size_t count, unsigned char* to) {
    for (size_t i = 0; i < count; ++i, from += stride, to += N) std::memcpy(to, from, N);
}

void CopyPixels(const unsigned char* from, ptrdiff_t stride, size_t count, size_t pixelSize, unsigned char* to) {
    switch (pixelSize) {
        case 1: return CopyPixels<1>(from, stride, count, to);
        case 2: return CopyPixels<2>(from, stride, count, to);
        case 4: return CopyPixels<4>(from, stride, count, to);
        case 8: return CopyPixels<8>(from, stride, count, to);
        case 16: return CopyPixels<16>(from, stride, count, to);
        default:
            for (size_t i = 0; i < count; ++i, from += stride, to += pixelSize) std::memcpy(to, from, pixelSize);
    }
}

}  // namespace

void TextureCache::EnvMapConvertor::ConvertCrossFace(const unsigned char* face, size_t rowBytes, size_t pixelSize,
                                                     size_t e, int startX, int startY, int innerX, int innerY,
                                                     int outerX, int outerY, unsigned char* out) {
    const ptrdiff_t last = static_cast<ptrdiff_t>(e) - 1;
    const ptrdiff_t pitch = static_cast<ptrdiff_t>(rowBytes), pixel = static_cast<ptrdiff_t>(pixelSize);
    const unsigned char* row = face + (startY ? last : 0) * pitch + (startX ? last : 0) * pixel;
    const ptrdiff_t inner = innerY * pitch + innerX * pixel;
    const ptrdiff_t outer = outerY * pitch + outerX * pixel;
    const size_t outRow = e * pixelSize;
    for (size_t r = 0; r < e; ++r, row += outer, out += outRow) {
        if (inner == pixel)
            std::memcpy(out, row, outRow);  // a source row read left to right
        else
            CopyPixels(row, inner, e, pixelSize, out);
    }
}

int TextureCache::EnvMapConvertor::ConvertBuffer(const void* pixels, unsigned pixelSize, unsigned width,
                                                 unsigned height, const void** out, bool zUp) {
    if (!out) return eEnvMapOther;
    const uint64_t w = width, h = height;
    if (w == 2 * h) {
        *out = pixels;
        return eEnvMapTwoToOne;
    }
    if (w == h) {
        *out = pixels;
        return eEnvMapSquare;
    }
    *out = nullptr;
    bool horizontal;
    if (w * 4 == h * 3)
        horizontal = false;
    else if (w * 3 == h * 4)
        horizontal = true;
    else
        return eEnvMapOther;
    if (!pixels || pixelSize == 0) return eEnvMapOther;
    const Tables t = Init(zUp, horizontal);
    const uint64_t e = horizontal ? w / 4 : h / 4;
    const uint64_t faceBytes = e * e * pixelSize;
    const uint64_t rowBytes = e * static_cast<uint64_t>(t.facesPerRow) * pixelSize;
    if (e == 0 || faceBytes > (SIZE_MAX / 6)) return eEnvMapOther;
    auto* faces = new (std::nothrow) unsigned char[static_cast<size_t>(faceBytes * 6)];
    if (!faces) return eEnvMapOther;
    const auto* cross = static_cast<const unsigned char*>(pixels);
    for (int i = 0; i < 6; ++i) {
        const int f = t.faceOrder[i];
        const unsigned char* face = cross + static_cast<size_t>(t.faceRow[f] * e) * rowBytes +
                                    static_cast<size_t>(t.faceColumn[f] * e) * pixelSize;
        const Walk& walk = t.walks[f];
        const bool swap = zUp && f <= 1;
        ConvertCrossFace(face, static_cast<size_t>(rowBytes), pixelSize, static_cast<size_t>(e), walk.startX,
                         walk.startY, swap ? walk.bx : walk.ax, swap ? walk.by : walk.ay, swap ? walk.ax : walk.bx,
                         swap ? walk.ay : walk.by, faces + static_cast<size_t>(faceBytes) * static_cast<size_t>(i));
    }
    *out = faces;
    return eEnvMapCube;
}

}  // namespace VRX::Devices
