// Bakes a fractal-noise texture function (three octaves of NoiseSum3D, bent
// into a marbled blue) into a 256 x 256 EFORMAT_R8G8B8A8_UNORM texture
// through BuildProceduralTexture on the in-memory recording device, reads the
// texels back through SubTexture(0) and writes procedural_noise.png in the
// working folder; bakes it a second time to show the cached texture; then
// packs 40 charts of assorted sizes into a non-uniform atlas of a 256 x 256
// raster and prints where each one landed.

#include <cmath>
#include <cstdio>
#include <vector>

#include "RecordingDeviceStart.h"
#include "testing/vrx/PngImageHandler.h"
#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/Resources/Bitmaps/Atlas.h"
#include "vrx/devices/Resources/Bitmaps/ProceduralTexture.h"
#include "vrx/devices/Resources/Procedural/Noise.h"
#include "vrx/devices/Resources/Procedural/TextureFunction.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/StringBuilder.h"
#include "vrx/objects/UString.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::mat4;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;

namespace {

// Fractal noise at `scale` cells per unit: a sum of `octaves` octaves turned
// into veins of dark blue on pale blue.
class FractalNoise : public ATextureFunction {
public:
    FractalNoise(float scale, float octaves) : ATextureFunction(L"Noise", 0), mScale(scale), mOctaves(octaves) {
        InitNoise();
    }
    bool IsTileable() const override { return true; }
    vec4<float> Evaluate(const vec3<float>& p) const override {
        const vec3<float> q{p.x * mScale, p.y * mScale, 0.37f};
        const float n = NoiseSum3D(q, mOctaves, false);
        const float vein = 0.5f + 0.5f * std::sin((p.x + n) * 12.0f);
        return {0.15f + 0.6f * vein, 0.3f + 0.55f * vein, 0.55f + 0.45f * vein, 1.0f};
    }
    bool CreateKey(StringBuilder& key) const override {
        key.Add(L"FractalNoise_");
        key.Add(mScale);
        key.Add(L"_");
        key.Add(mOctaves);
        key.Add(L"_");
        return ATextureFunction::CreateKey(key);
    }

private:
    float mScale;
    float mOctaves;
};

int Bake(AVirtualDevice& device) {
    AutoPtr<FractalNoise> noise(new FractalNoise(6.0f, 3.0f));
    ProceduralTextureData data(noise, vec3<int>{256, 256, 1}, 0, true, EFORMAT_R8G8B8A8_UNORM);
    data.mMipLevels = 1;
    mat4<float> matrix = mat4<float>::Identity();
    AutoPtr<ASimpleTexture> texture = BuildProceduralTexture(device, data, matrix);
    if (!texture) {
        std::puts("the bake failed");
        return 1;
    }
    std::printf("baked %d x %d texture, key %ls\n", texture->Width(), texture->Height(), texture->Name()->Text());
    std::printf("texture matrix diagonal: %g %g %g, translation %g %g\n", static_cast<double>(matrix(0, 0)),
                static_cast<double>(matrix(1, 1)), static_cast<double>(matrix(2, 2)),
                static_cast<double>(matrix(3, 0)), static_cast<double>(matrix(3, 1)));
    AMappableRaster* raster = texture->SubTexture(0);
    int rowPitch = 0, slicePitch = 0;
    const auto* texels = raster ? static_cast<const unsigned char*>(raster->Map(1, rowPitch, slicePitch)) : nullptr;
    // Row 0 of a baked texture is the top of the image; the PNG's rows are
    // written top first, tightly packed.
    std::vector<unsigned char> rows;
    if (texels)
        for (int y = 0; y < 256; ++y)
            rows.insert(rows.end(), texels + static_cast<size_t>(y) * static_cast<size_t>(rowPitch),
                        texels + static_cast<size_t>(y) * static_cast<size_t>(rowPitch) + 256 * 4);
    const bool written = texels && cgtest::PngImageHandler::WritePng("procedural_noise.png", 256, 256, rows);
    if (texels) {
        std::printf("texel (0, 0) = %d %d %d %d, texel (128, 128) = %d %d %d %d\n", texels[0], texels[1], texels[2],
                    texels[3], texels[128 * rowPitch + 512], texels[128 * rowPitch + 513],
                    texels[128 * rowPitch + 514], texels[128 * rowPitch + 515]);
        raster->UnMap();
    }
    if (raster) raster->Delete();
    std::printf("procedural_noise.png %s\n", written ? "written" : "not written");

    AutoPtr<ASimpleTexture> again = BuildProceduralTexture(device, data, matrix);
    std::printf("second bake %s the cached texture\n", again.Get() == texture.Get() ? "returned" : "did not return");
    return written ? 0 : 1;
}

void PackCharts(AVirtualDevice& device) {
    AutoPtr<cgtest::TestTexture> raster(new cgtest::TestTexture(&device, EFORMAT_R8G8B8A8_UNORM, 256, 256));
    AutoPtr<NonUniformAtlas> atlas(new NonUniformAtlas(raster, 16, 1));
    std::printf("non-uniform atlas %d x %d, %d columns of %d, guard band %d\n", atlas->Size().x, atlas->Size().y,
                atlas->ColumnCount(), atlas->ColumnWidth(), atlas->GuardBand());
    int placed = 0;
    for (int i = 0; i < 40; ++i) {
        // Sizes from 6 to 45 wide and 5 to 36 high, in a fixed pattern.
        const vec2<int> size{6 + (i * 13) % 40, 5 + (i * 7) % 32};
        wchar_t name[16];
        std::swprintf(name, 16, L"chart%02d", i);
        Chart* chart = atlas->Add(Intern(name), &size, i, nullptr);
        if (chart) {
            ++placed;
            std::printf("  %ls %2d x %2d at (%3d, %3d)\n", name, size.x, size.y, chart->mOrigin.x, chart->mOrigin.y);
        } else {
            std::printf("  %ls %2d x %2d did not fit\n", name, size.x, size.y);
        }
    }
    std::printf("%d of 40 charts placed; column heights:", placed);
    for (int c = 0; c < atlas->ColumnCount(); ++c) std::printf(" %u", atlas->ColumnHeight(c));
    std::printf("\n");
}

}  // namespace

int main() {
    AVirtualDevice* device = example::StartRecordingDevice();
    if (!device) return 1;
    const int result = Bake(*device);
    PackCharts(*device);
    while (Sys::Shutdown() > 0) {
    }
    return result;
}
