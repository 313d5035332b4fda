// Image lookup: nearest texel of the image loaded for the bake, row 0 at the
// top, 16-byte float texels or 4-byte RGBA/BGRA texels.

#include "vrx/devices/Resources/Procedural/ImageTexture.h"

#include <cstring>

#include "ProceduralMath.h"
#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/StringBuilder.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

using namespace Procedural;
using VRX::Objects::EFormat;
using VRX::Objects::KString;
using VRX::Objects::ObjModel;

const vec4<float> ImageTexture::BlackColor{0.0f, 0.0f, 0.0f, 0.0f};
const vec4<float> ImageTexture::WhiteColor{1.0f, 1.0f, 1.0f, 1.0f};

ImageTexture::ImageTexture() : ATextureFunction(L"Image", eTwoDimensional) {}

ImageTexture::~ImageTexture() { FreeImage(); }

void ImageTexture::FreeImage() {
    VRX::Objects::IMemoryWrapper<void>* image = mImage;
    mImage = nullptr;
    mPixels = nullptr;
    mTexelBytes = 0;
    if (image) image->Delete();
}

void ImageTexture::StartEvaluationImp(const vec2<int>& size, AVirtualDevice& device) {
    FreeImage();
    if (!mPath) return;
    IImageHandler* handler = Sys::ImageHandler();
    if (!handler) return;
    mDescription = ImageDescription();
    const EFormat format = device.Caps().GetCompatibleFormat(VRX::Objects::EFORMAT_B8G8R8X8, eUsageTexture2D, 1, 0);
    mImage = handler->LoadTexture(mDescription, KString(mPath->Text()), size.x, size.y, 1, format, 0, 0, nullptr);
    if (!mImage) return;

    // Only images the lookup can index safely are kept.
    const ImageDescription& d = mDescription;
    const int bytes = static_cast<int>(d.mFormat) >= 0 && static_cast<int>(d.mFormat) < AFormatConvertor::kFormatCount
                          ? AFormatConvertor::BitsPerPixel(d.mFormat) / 8
                          : 0;
    const void* pixels = mImage->GetData();
    if (!pixels || d.mWidth < 1 || d.mHeight < 1 || (bytes != 4 && bytes != 16) ||
        static_cast<long long>(d.mRowPitch) < static_cast<long long>(d.mWidth) * bytes) {
        ObjModel::Warning(L"Image texture: the loaded image has no usable size, row pitch or texel layout.");
        FreeImage();
        return;
    }
    if (bytes == 4) {
        const EFormat f = d.mFormat;
        if (f == VRX::Objects::EFORMAT_R8G8B8A8_UNORM || f == VRX::Objects::EFORMAT_R8G8B8X8) {
            mRedFirst = true;
        } else if (f == VRX::Objects::EFORMAT_B8G8R8A8 || f == VRX::Objects::EFORMAT_B8G8R8X8) {
            mRedFirst = false;
        } else {
            ObjModel::Warning(L"Currently not supported.");
            FreeImage();
            return;
        }
    }
    mPixels = static_cast<const unsigned char*>(pixels);
    mTexelBytes = bytes;
}

void ImageTexture::EndEvaluationImp() { FreeImage(); }

vec4<float> ImageTexture::Evaluate(const vec3<float>& p) const {
    if (!mImage || !mPixels) return {0.0f, 0.0f, 0.0f, 1.0f};
    vec2<float> uv = TexCoords(mTransform, p);
    if (!WrapCoordinate(uv.x, mRepeatX) || !WrapCoordinate(uv.y, mRepeatY)) return kTransparentBlack;
    const int width = mDescription.mWidth;
    const int height = mDescription.mHeight;
    int column = TruncCell(static_cast<double>(uv.x) * width);
    int row = TruncCell((1.0 - static_cast<double>(uv.y)) * height);
    column = column < 0 ? 0 : (column > width - 1 ? width - 1 : column);
    row = row < 0 ? 0 : (row > height - 1 ? height - 1 : row);

    vec4<float> texel;
    const long long pitch = mDescription.mRowPitch;
    if (mTexelBytes == 16) {
        float v[4];
        std::memcpy(v, mPixels + (row * (pitch / 16) + column) * 16, sizeof v);
        texel = {v[0], v[1], v[2], v[3]};
    } else {
        const unsigned char* t = mPixels + (row * (pitch / 4) + column) * 4;
        const float r = t[mRedFirst ? 0 : 2] / 255.0f;
        const float b = t[mRedFirst ? 2 : 0] / 255.0f;
        texel = {r, t[1] / 255.0f, b, t[3] / 255.0f};
    }
    vec4<float> c = ClampColour({texel.x * mAmount.x, texel.y * mAmount.y, texel.z * mAmount.z, texel.w},
                                BlackColor, WhiteColor);
    if (mInvert) return {1.0f - c.x, 1.0f - c.y, 1.0f - c.z, 1.0f};
    return c;
}

bool ImageTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Image_");
    if (mPath) builder.Add(mPath->Text());
    builder.Add(L"_");
    builder.Add(static_cast<int>(mInvert));
    builder.Add(L"_");
    builder.Add(mAmount);
    builder.Add(L"_");
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
