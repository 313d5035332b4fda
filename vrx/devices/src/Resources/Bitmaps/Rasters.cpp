#include "vrx/devices/Resources/Bitmaps/Rasters.h"

namespace VRX::Devices {

int IBaseRaster::SizeInMemory(EMemoryScope) const {
    const long bits = static_cast<long>(mWidth) * mHeight * (mDepth > 0 ? mDepth : 1) *
                      AFormatConvertor::BitsPerPixel(mFormat);
    const long bytes = bits / 8;
    return bytes > 0x7fffffffL ? 0x7fffffff : static_cast<int>(bytes < 0 ? 0 : bytes);
}

}  // namespace VRX::Devices
