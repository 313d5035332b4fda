#pragma once
// CPU resampling of one 2D image to another size: point sampling with
// rounding (scale), nearest neighbour, bilinear and a separable
// Mitchell-Netravali filter (B = C = 1/3). Pixels are pixelBytes bytes of
// unsigned 8-bit channels or of 32-bit float channels; rows are found through
// the pitches. Other channel types are refused with a warning.
//
// Every resampler refuses null images, sizes below 1, pitches shorter than a
// row and pixel sizes that do not fit the channel type, and then leaves the
// target untouched.

#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/TextureEnums.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

using VRX::Objects::EFormat;

enum EImageChannelDataType : int {
    eChannelUnsupported = 0,
    eChannelUInt8 = 1,
    eChannelSInt8 = 2,
    eChannelUInt16 = 3,
    eChannelSInt16 = 4,
    eChannelUInt32 = 5,
    eChannelSInt32 = 6,
    eChannelFloat16 = 7,
    eChannelFloat32 = 8,
};

// The channel type of a pixel format; 0 with the warning "Raster format not
// supported" for formats outside the table.
EImageChannelDataType GetImageChannelDataType(EFormat format);

class IImageResampler {
public:
    virtual ~IImageResampler() = default;
    virtual bool Resampling(const void* source, VRX::vec2<int> sourceSize, int sourcePitch, int pixelBytes,
                            EImageChannelDataType type, void*& target, VRX::vec2<int> targetSize,
                            int targetPitch) = 0;
};

// Target pixel (x, y) copies source pixel (round(x * sw / tw), round(y * sh / th)).
class ScaleResampler : public IImageResampler {
public:
    bool Resampling(const void* source, VRX::vec2<int> sourceSize, int sourcePitch, int pixelBytes,
                    EImageChannelDataType type, void*& target, VRX::vec2<int> targetSize, int targetPitch) override;
};

class NearestNeighborResampler : public IImageResampler {
public:
    bool Resampling(const void* source, VRX::vec2<int> sourceSize, int sourcePitch, int pixelBytes,
                    EImageChannelDataType type, void*& target, VRX::vec2<int> targetSize, int targetPitch) override;
};

// 8-bit channels in 16.16 fixed point with 8-bit weights (a constant 255
// comes out as 253); float channels in single precision.
class BILINEARResampler : public IImageResampler {
public:
    bool Resampling(const void* source, VRX::vec2<int> sourceSize, int sourcePitch, int pixelBytes,
                    EImageChannelDataType type, void*& target, VRX::vec2<int> targetSize, int targetPitch) override;
};

// One filter tap.
struct Contributer {
    float mWeight;
    int mPixel;
};

// The taps of one target pixel: a run of a shared array.
struct ContributerList {
    Contributer* mContributers;
    int mCount;
};

class MitchellResampler : public IImageResampler {
public:
    bool Resampling(const void* source, VRX::vec2<int> sourceSize, int sourcePitch, int pixelBytes,
                    EImageChannelDataType type, void*& target, VRX::vec2<int> targetSize, int targetPitch) override;

    // The filter's weight at distance x.
    static double Filter(double x);
    // One tap list per target pixel over a shared tap array; both are
    // allocated with new[] and freed by the caller with delete[]. Weights are
    // not normalised; taps of weight 0 are left out.
    static void ResampleContributers(int sourceCount, int targetCount, ContributerList*& lists,
                                     Contributer*& contributors);
};

}  // namespace VRX::Devices
