#pragma once
// A host image handler over libpng for the device tests: describes and loads
// PNG files as 8-bit RGBA (resized to the size asked, nearest pixel), with
// switches that make it fail the ways a real handler can.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/system/Sys.h"

namespace cgtest {

class PngImageHandler : public VRX::Devices::IImageHandler {
public:
    using ImageDesc = VRX::Devices::ImageDesc;
    using ImageDescription = VRX::Devices::ImageDescription;

    void Delete() override { delete this; }
    int GetNumberOfFrames(const KString&) override { return 1; }
    VRX::vec3<int> GetImageSize(const KString& file) override;
    VRX::Objects::IMemoryWrapper<void>* LoadTexture(ImageDescription& out, const KString& file, int width,
                                                    int height, int depth, VRX::Objects::EFormat format, int frame,
                                                    int orientation,
                                                    VRX::Devices::IImageFormatHandler* handler) override;
    ImageDesc* GetImageDesc(const KString& file) override;
    bool SaveTexture(const KString&) override { return false; }
    bool SaveTexture(const KString&, const ImageDescription&, const void*) override { return false; }
    bool SaveTarget(const KString&, VRX::Devices::ATarget*, bool) override { return false; }
    VRX::Objects::EFormat GetActualFormat(const KString&) override {
        return VRX::Objects::EFORMAT_R8G8B8A8_UNORM;
    }
    int GetTextureType(const KString&) override { return 3; }
    VRX::vec4<float> GetAverageColor(const ImageDescription& description, const void* pixels, bool flag) override;
    using IImageHandler::GetAverageColor;

    // Writes 8-bit RGBA rows (width x 4 bytes each) as a PNG file.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);

    // Answered for every file instead of reading it, when set.
    std::optional<ImageDesc> mFixedDesc;
    bool mThrowOnDescribe = false;
    bool mNullDescribe = false;
    bool mFailLoad = false;
    std::atomic<int> mLoads{0};
    std::atomic<int> mDescribes{0};
    // The format handler of the last load (null when none was given).
    std::atomic<bool> mLastHadFormatHandler{false};
};

}  // namespace cgtest
