// Evaluates one texture of each procedural function kind (checker, cellular,
// gradient, pattern, tile, marble, wood, noise, smoke, speckle, wave) on the
// recording device into a 4 x 3 contact sheet written as texture_sheet.png,
// shrinks the sheet to a quarter with the Mitchell filter
// (texture_sheet_small.png), writes six tiles of the sheet as the faces of a
// DDS cube (texture_cube.dds) and the sheet as an OpenEXR image
// (texture_sheet.exr), reads both back and prints whether they came back
// unchanged. Everything is written in the working folder.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RecordingDeviceStart.h"
#include "testing/vrx/PngImageHandler.h"
#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/Resources/Procedural/CellularTexture.h"
#include "vrx/devices/Resources/Procedural/CheckerTexture.h"
#include "vrx/devices/Resources/Procedural/GradientTexture.h"
#include "vrx/devices/Resources/Procedural/MarbleTexture.h"
#include "vrx/devices/Resources/Procedural/NoiseTexture.h"
#include "vrx/devices/Resources/Procedural/PatternTexture.h"
#include "vrx/devices/Resources/Procedural/SmokeTexture.h"
#include "vrx/devices/Resources/Procedural/SpeckleTexture.h"
#include "vrx/devices/Resources/Procedural/TileTexture.h"
#include "vrx/devices/Resources/Procedural/WaveTexture.h"
#include "vrx/devices/Resources/Procedural/WoodTexture.h"
#include "vrx/devices/Utilities/ImageHandlerHelper.h"
#include "vrx/devices/system/DDSFiles.h"
#include "vrx/devices/system/EXRHandler.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;

namespace {

constexpr int kTile = 64, kColumns = 4, kRows = 3;
constexpr int kWidth = kTile * kColumns, kHeight = kTile * kRows;

unsigned char Byte(float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

int main() {
    AVirtualDevice* device = example::StartRecordingDevice();
    if (!device) return 1;

    // One tile per function kind, evaluated over [0, 2) x [0, 2) at z = 0.5.
    std::vector<std::unique_ptr<ATextureFunction>> functions;
    functions.emplace_back(new CheckerTexture);
    functions.emplace_back(new CellularTexture);
    functions.emplace_back(new GradientTexture);
    functions.emplace_back(new PatternTexture);
    functions.emplace_back(new TileTexture);
    functions.emplace_back(new MarbleTexture);
    functions.emplace_back(new WoodTexture);
    functions.emplace_back(new NoiseTexture);
    functions.emplace_back(new SmokeTexture);
    functions.emplace_back(new SpeckleTexture);
    functions.emplace_back(new WaveTexture);
    std::vector<unsigned char> sheet(static_cast<size_t>(kWidth * kHeight * 4), 40);
    for (size_t i = 0; i < functions.size(); ++i) {
        ATextureFunction& f = *functions[i];
        f.StartEvaluation(vec2<int>{kTile, kTile}, *device);
        const int left = static_cast<int>(i % kColumns) * kTile, top = static_cast<int>(i / kColumns) * kTile;
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                const vec4<float> c = f.Evaluate(vec3<float>{2.0f * x / kTile, 2.0f * y / kTile, 0.5f});
                unsigned char* p = &sheet[static_cast<size_t>(((top + y) * kWidth + left + x) * 4)];
                p[0] = Byte(c.x);
                p[1] = Byte(c.y);
                p[2] = Byte(c.z);
                p[3] = 255;
            }
        f.EndEvaluation();
        static const char* const kNames[] = {"checker", "cellular", "gradient", "pattern", "tile", "marble",
                                             "wood",    "noise",    "smoke",    "speckle", "wave"};
        std::printf("tile %zu: %s\n", i, kNames[i]);
    }
    const bool sheetWritten = cgtest::PngImageHandler::WritePng("texture_sheet.png", kWidth, kHeight, sheet);
    std::printf("texture_sheet.png %dx%d: %s\n", kWidth, kHeight, sheetWritten ? "written" : "failed");

    // A quarter of the size with the Mitchell filter.
    ImageHandlerHelper helper;
    std::vector<unsigned char> small(static_cast<size_t>(kWidth / 4 * kHeight / 4 * 4));
    void* target = small.data();
    const bool shrunk = helper.ResampleImage(sheet.data(), {kWidth, kHeight}, kWidth * 4, EFORMAT_R8G8B8A8_UNORM,
                                             eImageFilterMitchell, target, {kWidth / 4, kHeight / 4}, kWidth);
    std::printf("texture_sheet_small.png %dx%d: %s\n", kWidth / 4, kHeight / 4,
                shrunk && cgtest::PngImageHandler::WritePng("texture_sheet_small.png", kWidth / 4, kHeight / 4, small)
                    ? "written"
                    : "failed");

    // Six tiles as the faces of a cube, one level each.
    std::vector<unsigned char> faces;
    for (int face = 0; face < 6; ++face) {
        const int left = (face % kColumns) * kTile, top = (face / kColumns) * kTile;
        for (int y = 0; y < kTile; ++y) {
            const unsigned char* row = &sheet[static_cast<size_t>(((top + y) * kWidth + left) * 4)];
            faces.insert(faces.end(), row, row + kTile * 4);
        }
    }
    DDSWriter writer{};
    writer.Construct(eTextureCube, EFORMAT_B8G8R8A8, kTile, kTile, 1, 1, static_cast<int>(faces.size()), kTile * 4);
    const KString cubePath(L"texture_cube.dds");
    bool cubeSame = writer.Write(cubePath, faces.data());
    DDSReader reader;
    cubeSame = cubeSame && reader.Load(cubePath) && reader.TextureType() == eTextureCube;
    if (cubeSame) {
        ImageDescription description;
        std::unique_ptr<MemoryArrayWrapper<void, unsigned char>> level(reader.Load(description, kTile, kTile, 1));
        cubeSame = level && level->Count() == faces.size() &&
                   std::memcmp(level->Array(), faces.data(), faces.size()) == 0;
    }
    std::printf("texture_cube.dds %dx%d, 6 faces: %s\n", kTile, kTile, cubeSame ? "read back unchanged" : "failed");

    // The sheet as float RGBA in an OpenEXR file.
    std::vector<float> floats(sheet.size());
    for (size_t i = 0; i < sheet.size(); ++i) floats[i] = sheet[i] / 255.0f;
    bool exrSame = false;
    {
        EXRHandler exr(true);
        exr.setFromBuffer(floats.data(), kWidth, kHeight, true);
        if (exr.WriteToFile(L"texture_sheet.exr", false, 0)) {
            EXRHandler back(true);
            exrSame = back.ReadFromFile(L"texture_sheet.exr") && back.width() == kWidth &&
                      std::equal(floats.begin(), floats.end(), back.internalBuffer());
        }
    }
    std::printf("texture_sheet.exr %dx%d: %s\n", kWidth, kHeight, exrSame ? "read back unchanged" : "failed");

    Sys::Shutdown();
    return sheetWritten && shrunk && cubeSame && exrSame ? 0 : 1;
}
