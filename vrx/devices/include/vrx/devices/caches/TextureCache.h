#pragma once
// The texture cache of a device: textures by image file (with their loading
// options and the file's modification time in the key) or by a caller's name
// for pixels in memory, so that every request for the same image shares one
// texture; environment maps classified by shape, a cube cross converted into
// a cube texture; and the private folder textures page their pixels into.

#include <cstddef>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/system/Sys.h"

namespace VRX::Devices {

// Environment-map classification of an image.
enum : EEnvMapType {
    eEnvMapSquare = 1,
    eEnvMapFourToOne = 2,
    eEnvMapTwoToOne = 3,
    eEnvMapVerticalCross = 4,
    eEnvMapHorizontalCross = 5,
    eEnvMapCube = 6,
    eEnvMapOther = 7,
};

// Options of the texture-cache acquisitions.
enum ETextureCacheFlags : int {
    eTextureCacheLookUpOnly = 0,
    eTextureCacheLoad = 2,  // load on a miss
};

// Results of the texture-cache acquisitions; any other value is the device's
// own texture-creation code.
enum ETextureCacheResult : int {
    eTextureCacheOK = 0,
    eTextureCacheNotFound = 1,
    eTextureCacheBadImage = 2,
    eTextureCacheNoDevice = 4,
    eTextureCacheBadArgument = 5,
    eTextureCacheLoadFailed = 8,
    eTextureCacheNoFileInfo = 9,
};

// Called with every image the image handler loads for a file texture; when
// it answers true the texture is made from `out` and `outPixels` instead (the
// cache deletes the holder).
using TextureImageHook = bool (*)(const ImageDescription& loaded, const void* pixels, ImageDescription& out,
                                  VRX::Objects::IMemoryWrapper<void>*& outPixels);

class TextureCache : public ResourceHashCache, public VRX::Objects::NetObjectCountImpl<TextureCache> {
public:
    using KString = VRX::Objects::KString;
    using UString = VRX::Objects::UString;
    using TexturePtr = VRX::Objects::AutoPtr<ASimpleTexture>;

    // Creates the cache and, when the system has a file handler, its private
    // paging folder under the handler's activated temporary folder.
    explicit TextureCache(AVirtualDevice* device);
    // Deletes the paging folder with everything in it.
    ~TextureCache() override;

    void AddDefaults() override {}
    virtual bool Add(IDeviceResource* resource) { return InternalAdd(resource); }

    // Moves the paging folder under `parent` (a folder), once.
    void TextureCachePath(KString* parent);
    const KString& CacheFolder() const { return mCacheFolder; }
    const KString& FileExtension() const { return mFileExtension; }
    bool HostFolderSet() const { return mHostFolderSet; }

    // A texture from an image file: `sizeExponent` -1 keeps the image's size,
    // 0 to 15 makes a square of 2^sizeExponent pixels a side.
    int Acquire(TexturePtr& out, UString* file, EResizeMethod method, int sizeExponent, int frame, int levels,
                AVirtualDevice* device, ETextureCacheFlags flags);
    // A texture from an image file loaded into a given description.
    int Acquire(const KString& file, int width, int height, int depth, EFormat format, int levels,
                EResizeMethod method, EResourceUsage usage, EAccessFlags access, TexturePtr& out, LODTexture* lod,
                AVirtualDevice* device, ETextureCacheFlags flags);
    // A texture from pixels in memory cached under `name`.
    int Acquire(KString& name, const TextureAttribute& attributes, const void* pixels, EResizeMethod method,
                TexturePtr& out, LODTexture* lod, AVirtualDevice* device, ETextureCacheFlags flags);
    // An unnamed texture from pixels in memory: always created; `out` is
    // replaced only on success.
    int Acquire(const TextureAttribute& attributes, const void* pixels, EResizeMethod method, TexturePtr& out,
                LODTexture* lod, AVirtualDevice* device);

    // An environment texture from an image file (a cross becomes a cube).
    int AcquireEnvironmentMap(TexturePtr& out, UString* file, EResizeMethod method, int levels, bool zUp,
                              AVirtualDevice* device, ETextureCacheFlags flags);
    // An environment texture from pixels in memory, cached under `name`.
    int AcquireEnvironmentMap(TexturePtr& out, UString* name, const TextureAttribute& attributes,
                              const void* pixels, EResizeMethod method, int levels, bool zUp,
                              AVirtualDevice* device, ETextureCacheFlags flags);

    // 0 and the texture cached under `key` in `device`'s texture cache, else
    // 1 with `out` unchanged.
    int FindInCache(TexturePtr& out, UString* key, AVirtualDevice* device);
    // 5 without a device, 1 when `key` is not cached, 0 when it left the
    // cache, 9 when the removal failed.
    int RemoveByName(UString* key, AVirtualDevice* device);
    // The image handler's average colour of a file; zeros without a handler.
    vec4<float> AcquireAverageColor(const KString& file);

    // The image hook and the key mixed into file-texture keys while it is set.
    void ImageHook(TextureImageHook hook, int key) {
        mImageHook = hook;
        mHookKey = hook ? key : 0;
    }
    TextureImageHook ImageHook() const { return mImageHook; }

    // 6 for a cube texture (type 5); for a two-dimensional one (type 3) the
    // class of its width-to-height ratio; 7 otherwise.
    static EEnvMapType GetEnvMapType(int width, int height, ETextureType type);

    // Turns a cube cross into six square faces. The layout tables are made
    // per call, so conversions on several threads never disturb each other.
    class EnvMapConvertor {
    public:
        // A corner of a face and the unit steps of a walk over it.
        struct Walk {
            int startX, startY;  // 0 or 1: left or right, top or bottom
            int ax, ay;          // step A (along an output row)
            int bx, by;          // step B (to the next output row)
        };
        struct Tables {
            int faceOrder[6];
            int facesPerRow;
            int faceColumn[6];
            int faceRow[6];
            Walk walks[6];
        };

        static Tables Init(bool zUp, bool horizontal);
        // 3 for a 2:1 image and 1 for a square one (out = pixels), 6 for a
        // cross converted into a new buffer of six faces that the caller frees
        // with delete[], 7 for any other size (out null). Sizes are computed
        // in 64 bits; a buffer that cannot be allocated answers 7.
        static int ConvertBuffer(const void* pixels, unsigned pixelSize, unsigned width, unsigned height,
                                 const void** out, bool zUp);
        // Copies one e by e face whose top-left pixel is `face` (rows of
        // `rowBytes`) into `out`, walking from the start corner with the
        // inner and outer steps.
        static void ConvertCrossFace(const unsigned char* face, size_t rowBytes, size_t pixelSize, size_t e,
                                     int startX, int startY, int innerX, int innerY, int outerX, int outerY,
                                     unsigned char* out);
    };

    static int CurObjectCount() { return VRX::Objects::NetObjectCountImpl<TextureCache>::NetObjectCount(); }

private:
    struct FoundFile;
    // The texture cache searched for `device` (this one for its own device).
    TextureCache* CacheFor(AVirtualDevice* device);
    // Takes a reference on the texture cached under `key` into `out`.
    static bool LookUp(TextureCache* cache, UString* key, TexturePtr& out);
    // Names the new texture (one reference, given up here) with `key` and
    // files it in `cache`, unless another thread filed the key meanwhile:
    // then the new one is dropped and the cached one answered.
    static void FinishAndInsert(TextureCache* cache, ASimpleTexture* made, UString* key, TexturePtr& out);
    // Loads a file texture on a miss and files it under `key` in `cache`.
    int LoadFromFile(TexturePtr& out, TextureCache* cache, UString* key, const KString& path, EResizeMethod method,
                     int sizeExponent, int frame, int levels, AVirtualDevice* target);
    // Loads an image through the image handler (the hook may replace it) and
    // makes a texture of its pixels with the loaded alpha facts.
    int MakeFromImage(IImageHandler* images, const KString& path, int width, int height, int depth, EFormat format,
                      int frame, IImageFormatHandler* formats, EResizeMethod method, int levels, EResourceUsage usage,
                      EAccessFlags access, AVirtualDevice* target, ASimpleTexture*& made);
    // The file found through the file handler with its status and time text.
    int FindWithTime(const KString& name, FoundFile& found);
    // Makes the folder under `parent` (ending in a separator); empty on failure.
    static KString MakePrivateFolder(const KString& parent);

    bool mHostFolderSet = false;
    int mHookKey = 0;
    KString mCacheFolder;
    KString mFileExtension;
    TextureImageHook mImageHook = nullptr;
};

// The texture cache of a device's real device, or null.
TextureCache* TextureCacheOf(AVirtualDevice* device);

// Gives the image handler the device's compatible formats.
class ImageFormatHandler : public IImageFormatHandler {
public:
    explicit ImageFormatHandler(AVirtualDevice* device) : mDevice(device) {}
    void Delete() override { delete this; }
    EFormat DeviceCompatibleFormat(EFormat format, ERasterUsage usage) override;

private:
    AVirtualDevice* mDevice;
};

}  // namespace VRX::Devices
