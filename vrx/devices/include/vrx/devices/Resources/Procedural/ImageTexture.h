#pragma once
// A bitmap file looked up with nearest-texel sampling, scaled per channel and
// optionally inverted. The image is loaded through the device system's image
// handler for the length of one bake.

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/Resources/Procedural/TextureFunction.h"

namespace VRX::Objects {
template <class T>
class IMemoryWrapper;
}  // namespace VRX::Objects

namespace VRX::Devices {

class ImageTexture : public ATextureFunction {
public:
    ImageTexture();
    ~ImageTexture() override;

    bool IsTileable() const override { return true; }
    vec4<float> Evaluate(const vec3<float>& p) const override;
    bool CreateKey(VRX::Objects::StringBuilder& builder) const override;
    // Loads the image at the bake's size (null path or a failed load: none).
    void StartEvaluationImp(const vec2<int>& size, AVirtualDevice& device) override;
    // Frees the loaded image.
    void EndEvaluationImp() override;

    // Whether an image is loaded (between StartEvaluation and EndEvaluation).
    bool HasImage() const { return mImage != nullptr; }

    // Lower and upper clamp of every channel.
    static const vec4<float> BlackColor;
    static const vec4<float> WhiteColor;

    ImageDescription mDescription;
    VRX::Objects::UString* mPath = nullptr;
    VRX::Objects::IMemoryWrapper<void>* mImage = nullptr;
    bool mInvert = false;
    vec3<float> mAmount{1.0f, 1.0f, 1.0f};

private:
    void FreeImage();
    const unsigned char* mPixels = nullptr;
    int mTexelBytes = 0;
    bool mRedFirst = false;
};

}  // namespace VRX::Devices
