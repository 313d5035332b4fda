// The device caches against plain baselines: a target borrowed from and handed
// back to the target cache against creating one on the recording device, and
// the cube-cross conversion against copying the same bytes, and a texture-cache
// hit on an image file (find, stat, key, look-up) against a bare stat.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/vrx/PngImageHandler.h"
#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/caches/TargetCache.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/system/Sys.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using cgtest::RecordingVirtualDevice;

namespace {

struct TargetScope {
    TargetScope() {
        Sys::Initialize();
        RecordingVirtualDevice::Register(L"RecordingDevice");
        ACreationParameters p(nullptr, Intern(L"RecordingDevice"));
        device = static_cast<RecordingVirtualDevice*>(Sys::CreateVirtualDevice(&p));
        device->mRecording = false;
        device->TestCaps().SupportAll(true);
    }
    ~TargetScope() { Sys::Shutdown(); }
    RecordingVirtualDevice* device;
};

void TargetAcquireRelease(benchmark::State& state) {
    TargetScope scope;
    for (auto _ : state) {
        ATarget* target =
            AcquireTarget(scope.device, 256, 256, EFORMAT_B8G8R8A8, 1, 0, 1, true, 0, true, false, false);
        benchmark::DoNotOptimize(target);
        ReleaseTargetToCache(target);
    }
}
BENCHMARK(TargetAcquireRelease);

// Creating and destroying a target on the recording device each time.
void TargetCreateBaseline(benchmark::State& state) {
    TargetScope scope;
    for (auto _ : state) {
        ATarget* target = scope.device->NewTarget(256, 256, 3, EFORMAT_B8G8R8A8, 1, 1, 0, 1, 0);
        target->AddRef();
        benchmark::DoNotOptimize(target);
        target->ReleaseRef();
    }
}
BENCHMARK(TargetCreateBaseline);

// A small PNG in a private folder, removed afterwards.
struct ImageFile {
    ImageFile() {
        char pattern[] = "/tmp/texbenchXXXXXX";
        folder = ::mkdtemp(pattern) ? pattern : "/tmp";
        path = folder + "/hit.png";
        cgtest::PngImageHandler::WritePng(path, 8, 8, std::vector<unsigned char>(8 * 8 * 4, 128));
    }
    ~ImageFile() {
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
    }
    std::string folder, path;
};

void TextureCacheHit(benchmark::State& state) {
    TargetScope scope;
    Sys::ImageHandler(new cgtest::PngImageHandler);
    ImageFile file;
    UString* name = Intern(std::wstring(file.path.begin(), file.path.end()).c_str());
    TextureCache* cache = TextureCacheOf(scope.device);
    AutoPtr<ASimpleTexture> held;
    cache->Acquire(held, name, 0, -1, 0, 1, nullptr, eTextureCacheLoad);
    for (auto _ : state) {
        AutoPtr<ASimpleTexture> out;
        benchmark::DoNotOptimize(cache->Acquire(out, name, 0, -1, 0, 1, nullptr, eTextureCacheLoad));
    }
}
BENCHMARK(TextureCacheHit);

void TextureCacheStatBaseline(benchmark::State& state) {
    ImageFile file;
    for (auto _ : state) {
        struct ::stat info {};
        benchmark::DoNotOptimize(::stat(file.path.c_str(), &info));
    }
}
BENCHMARK(TextureCacheStatBaseline);

void CubeCrossConvert(benchmark::State& state) {
    const unsigned e = 256, pixelSize = 4;
    std::vector<unsigned char> cross(static_cast<size_t>(4 * e) * 3 * e * pixelSize, 7);
    for (auto _ : state) {
        const void* out = nullptr;
        TextureCache::EnvMapConvertor::ConvertBuffer(cross.data(), pixelSize, 4 * e, 3 * e, &out, false);
        benchmark::DoNotOptimize(out);
        delete[] static_cast<const unsigned char*>(out);
    }
    state.SetBytesProcessed(state.iterations() * 6 * e * e * pixelSize);
}
BENCHMARK(CubeCrossConvert);

// Copying the six faces' bytes into a new buffer.
void CubeCrossMemcpyBaseline(benchmark::State& state) {
    const unsigned e = 256, pixelSize = 4;
    const size_t bytes = static_cast<size_t>(6) * e * e * pixelSize;
    std::vector<unsigned char> cross(static_cast<size_t>(4 * e) * 3 * e * pixelSize, 7);
    for (auto _ : state) {
        auto* faces = new unsigned char[bytes];
        std::memcpy(faces, cross.data(), bytes);
        benchmark::DoNotOptimize(faces);
        delete[] faces;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes));
}
BENCHMARK(CubeCrossMemcpyBaseline);

}  // namespace
