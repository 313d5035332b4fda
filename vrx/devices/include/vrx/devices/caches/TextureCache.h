#pragma once
// The texture cache of a device. Built so far: the classification of
// environment images by shape and the conversion of a cube laid out as a
// cross into the six faces of a cube texture. Loading, keys, paging and the
// environment-map acquisition come with the texture cache itself.

#include <cstddef>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/caches/ResourceCache.h"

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

class TextureCache : public ResourceHashCache, public VRX::Objects::NetObjectCountImpl<TextureCache> {
public:
    explicit TextureCache(AVirtualDevice* device);
    ~TextureCache() override = default;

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
};

}  // namespace VRX::Devices
