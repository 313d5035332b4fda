#pragma once
// A stateless toolbox of the image handler: rectangle copies between images,
// re-orientation of image rows, colours recovered from premultiplied alpha,
// the kind of alpha an image has, average colours (optionally in linear
// light), conversions of grey, RGB and BGRA buffers into the layouts textures
// need, and the choice of resampler for an image.

#include <cstdint>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/Utilities/ImageResampler.h"

namespace VRX::Devices {

// Entry i = floor(sRGB-decoded (i / 255) * 4095).
extern const uint32_t (&gammaCorrectionMap)[256];

class ImageHandlerHelper {
public:
    ImageHandlerHelper() = default;

    // Scales the source into the target (allocated by the caller). False when
    // the sizes are equal (the caller keeps the source), for block-compressed
    // and unsupported formats and for bad sizes, pitches or pointers.
    bool ResampleImage(const void* source, VRX::vec2<int> sourceSize, int sourcePitch, EFormat format,
                       EImageFilterType filter, void*& target, VRX::vec2<int> targetSize, int targetPitch);

    // Copies a width x height rectangle; false unless it lies inside both images.
    bool Past(const void* source, EFormat format, VRX::vec2<int> sourceSize, int sourcePitch, int sourceX,
              int sourceY, int width, int height, void*& target, VRX::vec2<int> targetSize, int targetPitch,
              int targetX, int targetY);

    // Writes the image re-oriented from one corner to another into target
    // (same size and pitch).
    bool ConvertDataOrientation(const void* source, VRX::vec2<int> size, int pitch, EFormat format,
                                EDataOrientation from, EDataOrientation to, void*& target);
    bool ConvertDataOrientation(const ImageDescription& description, const void* data, EDataOrientation from,
                                EDataOrientation to, void*& target);

    bool GetColorBeforeAlphaPremultiplied(const ImageDescription& description, void* data);
    bool GetColorBeforeAlphaPremultipliedR8G8B8A8(const ImageDescription& description, void* data);

    bool GetAlphaInfor(const ImageDescription& description, const void* data, bool& hasZeroAlpha,
                       bool& hasPartialAlpha);
    bool GetAlphaInforR8G8B8A8(const ImageDescription& description, const void* data, bool& hasZeroAlpha,
                               bool& hasPartialAlpha);

    VRX::vec4<float> GetAverageColor2D(const ImageDescription& description, const void* data, bool linear);
    VRX::vec4<float> GetAverageColor2DR8G8B8A8(const ImageDescription& description, const void* data, bool linear);
    VRX::vec4<float> GetAverageColor2DL8(const ImageDescription& description, const void* data, bool linear);

    // Buffer conversions: new arrays (delete[]) from count input bytes.
    unsigned short* GrayToR16(unsigned char* gray, int count);
    unsigned int* GrayToR16G16(unsigned char* gray, int count);
    unsigned char* GrayToRGB(unsigned char* gray, int count);
    unsigned char* GrayToRGBA(unsigned char* gray, int count);
    unsigned short* GrayToRGB16(unsigned char* gray, int count, bool alpha);
    float* RGBToRGB32F(void* bytes, int count);
    unsigned char* RGBToRGBA(unsigned char* rgb, int count);
    unsigned char* BGRAToRGBA(unsigned char* bgra, int count);
    float* BGRAToRGBA32F(unsigned char* bgra, int count);
    unsigned int* R16ToR16G16(unsigned short* values, int count);
    unsigned char* Gray16ToRGB(unsigned short* values, int count);
};

}  // namespace VRX::Devices
