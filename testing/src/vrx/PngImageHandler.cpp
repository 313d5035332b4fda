#include "testing/vrx/PngImageHandler.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace cgtest {

using namespace VRX::Devices;
using namespace VRX::Objects;

namespace {

std::string Narrow(const KString& text) {
    std::string out;
    for (const wchar_t* c = text.ToChars(); c && *c; ++c) out += static_cast<char>(*c);
    return out;
}

class PixelBlock : public IMemoryWrapper<void> {
public:
    explicit PixelBlock(std::vector<unsigned char> bytes) : mBytes(std::move(bytes)) {}
    void* GetData() override { return mBytes.data(); }
    void Delete() override { delete this; }

private:
    std::vector<unsigned char> mBytes;
};

bool ReadPng(const std::string& path, int& width, int& height, std::vector<unsigned char>* rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    if (!rgba) {
        png_image_free(&image);
        return true;
    }
    rgba->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace

VRX::vec3<int> PngImageHandler::GetImageSize(const KString& file) {
    int w = 0, h = 0;
    if (!ReadPng(Narrow(file), w, h, nullptr)) return {0, 0, 0};
    return {w, h, 1};
}

ImageDesc* PngImageHandler::GetImageDesc(const KString& file) {
    ++mDescribes;
    if (mThrowOnDescribe) throw std::runtime_error("cannot describe");
    if (mNullDescribe) return nullptr;
    if (mFixedDesc) return new ImageDesc(*mFixedDesc);
    int w = 0, h = 0;
    if (!ReadPng(Narrow(file), w, h, nullptr)) return nullptr;
    auto* description = new ImageDesc;
    description->mWidth = w;
    description->mHeight = h;
    description->mFormat = EFORMAT_R8G8B8A8_UNORM;
    return description;
}

IMemoryWrapper<void>* PngImageHandler::LoadTexture(ImageDescription& out, const KString& file, int width,
                                                   int height, int, EFormat, int, int,
                                                   IImageFormatHandler* handler) {
    ++mLoads;
    mLastHadFormatHandler = handler != nullptr;
    if (mFailLoad) return nullptr;
    int w = 0, h = 0;
    std::vector<unsigned char> source;
    if (!ReadPng(Narrow(file), w, h, &source)) return nullptr;
    if (width <= 0) width = w;
    if (height <= 0) height = h;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    bool zeroAlpha = false, partialAlpha = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t from = (static_cast<size_t>(y) * h / height * w + static_cast<size_t>(x) * w / width) * 4;
            unsigned char* to = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            std::memcpy(to, &source[from], 4);
            zeroAlpha |= to[3] == 0;
            partialAlpha |= to[3] != 255;
        }
    // A file described as a cube answers its image as each of the six faces.
    if (mFixedDesc && mFixedDesc->mTextureType == eTextureCube) {
        const size_t face = pixels.size();
        pixels.resize(face * 6);
        for (int f = 1; f < 6; ++f) std::memcpy(pixels.data() + face * f, pixels.data(), face);
    }
    out.mWidth = width;
    out.mHeight = height;
    out.mDepth = 1;
    out.mFormat = EFORMAT_R8G8B8A8_UNORM;
    out.mRowPitch = width * 4;
    out.mFaceSize = width * height * 4;
    out.mTextureType = mFixedDesc ? mFixedDesc->mTextureType : eTexture2D;
    out.mZeroAlpha = zeroAlpha;
    out.mTransparentAlpha = partialAlpha;
    out.mAlpha = partialAlpha;
    out.mFirstRowIsTopOfImage = true;
    return new PixelBlock(std::move(pixels));
}

VRX::vec4<float> PngImageHandler::GetAverageColor(const ImageDescription& description, const void* pixels, bool) {
    VRX::vec4<float> sum{0, 0, 0, 0};
    const auto* p = static_cast<const unsigned char*>(pixels);
    const long count = static_cast<long>(description.mWidth) * description.mHeight;
    if (count <= 0) return sum;
    double c[4] = {};
    for (long i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k) c[k] += p[i * 4 + k];
    sum.x = static_cast<float>(c[0] / count / 255.0);
    sum.y = static_cast<float>(c[1] / count / 255.0);
    sum.z = static_cast<float>(c[2] / count / 255.0);
    sum.w = static_cast<float>(c[3] / count / 255.0);
    return sum;
}

bool PngImageHandler::WritePng(const std::string& path, int width, int height,
                               const std::vector<unsigned char>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace cgtest
