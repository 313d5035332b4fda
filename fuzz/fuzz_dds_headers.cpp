// DDS texture files as the reader meets them: the input is a whole file.
// The header parser must refuse or describe it without reading outside the
// input, and an accepted file's image data (six faces of a cube, the first
// slice otherwise) must lie inside it. Accepted files are then read level by
// level through the reader from a temporary file, which must be closed again.
// Oracles: no sanitizer report, memory bounded by the input's size.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "vrx/devices/system/DDSFiles.h"

using namespace VRX::Devices;
using namespace VRX::Objects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    DDSHeaderInfo info;
    size_t headerBytes = 0;
    if (!ParseDDSHeader(data, size, size, info, headerBytes))
        return 0;
    const uint64_t faces = info.textureType == VRX::Objects::eTextureCube ? 6 : 1;
    if (headerBytes > size || faces * info.faceSize > size - headerBytes)
        std::abort();
    if (info.mipLevels < 1 || info.mipLevels > 33)
        std::abort();

    char name[] = "/tmp/fuzz-ddsXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return 0;
    FILE* file = fdopen(fd, "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::string path(name);
    {
        DDSReader reader;
        if (reader.Load(KString(std::wstring(path.begin(), path.end()).c_str()))) {
            for (int level = 0; level < reader.Mipmaps(); ++level) {
                const int w = std::max(1, reader.Width() >> level), h = std::max(1, reader.Height() >> level);
                const int d = std::max(1, reader.Depth() >> level);
                ImageDescription description;
                std::unique_ptr<MemoryArrayWrapper<void, unsigned char>> pixels(reader.Load(description, w, h, d));
                if (pixels && pixels->Count() > faces * size)
                    std::abort();
            }
        }
    }
    unlink(name);
    return 0;
}
