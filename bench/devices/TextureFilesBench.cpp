// Texture files and images against plain baselines: the pager against
// pwrite/pread of the same pages, DDS write+read of a 2048^2 RGBA8 mip chain
// against fwrite/fread, the EXR handler against OpenEXR's RGBA files, and the
// Mitchell and bilinear resamplers against FreeImage_Rescale.

#include <FreeImage.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vrx/devices/Utilities/ImageHandlerHelper.h"
#include "vrx/devices/system/BinaryPager.h"
#include "vrx/devices/system/DDSFiles.h"
#include "vrx/devices/system/EXRHandler.h"
#include "vrx/devices/system/Sys.h"

using namespace VRX::Devices;
using namespace VRX::Objects;

namespace {

std::string TempPath(const char* name) { return std::string("/tmp/cg-bench-") + std::to_string(getpid()) + name; }

std::vector<unsigned char> Pattern(size_t n) {
    std::vector<unsigned char> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(i * 31 + (i >> 9));
    return out;
}

// ---- Pager: 32 MB of pages of the argument's size written, read back and
// deleted, against pwrite/pread of the same pages at the same offsets.
constexpr size_t kPagedBytes = size_t{32} << 20;

void BM_PagerWriteRead(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    const size_t count = kPagedBytes / static_cast<size_t>(length);
    const auto data = Pattern(static_cast<size_t>(length));
    std::vector<unsigned char> back(static_cast<size_t>(length));
    Sys::Initialize();
    {
        BinaryPager pager;
        std::vector<BinaryPageHandle*> handles(count);
        for (auto _ : state) {
            for (auto& h : handles) {
                h = pager.CreatePageHandle(const_cast<unsigned char*>(data.data()), length);
                if (!h) {
                    state.SkipWithError("CreatePageHandle failed");
                    break;
                }
                h->AddRef();
            }
            for (BinaryPageHandle* h : handles) {
                void* p = back.data();
                if (h && !pager.LoadPage(h, &p)) state.SkipWithError("LoadPage failed");
            }
            for (auto& h : handles) {
                if (!h) continue;
                pager.DeletePage(h);
                h->ReleaseRef();
                h = nullptr;
            }
        }
    }
    Sys::Shutdown();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPagedBytes * 2));
}
BENCHMARK(BM_PagerWriteRead)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_PwritePread(benchmark::State& state) {
    const size_t length = static_cast<size_t>(state.range(0));
    const size_t count = kPagedBytes / length;
    const auto data = Pattern(length);
    std::vector<unsigned char> back(length);
    const std::string path = TempPath(".pages");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            if (pwrite(fd, data.data(), length, static_cast<off_t>(i * length)) != static_cast<ssize_t>(length))
                state.SkipWithError("pwrite failed");
        }
        for (size_t i = 0; i < count; ++i) {
            if (pread(fd, back.data(), length, static_cast<off_t>(i * length)) != static_cast<ssize_t>(length))
                state.SkipWithError("pread failed");
        }
    }
    close(fd);
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPagedBytes * 2));
}
BENCHMARK(BM_PwritePread)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// ---- DDS: 2048^2 RGBA8 with its mip chain.
size_t ChainBytes() {
    size_t total = 0;
    for (int s = 2048; s >= 1; s /= 2) total += static_cast<size_t>(s) * s * 4;
    return total;
}

void BM_DDSWriteRead(benchmark::State& state) {
    const auto data = Pattern(ChainBytes());
    const std::string path = TempPath(".dds");
    const KString wide(std::wstring(path.begin(), path.end()).c_str());
    for (auto _ : state) {
        DDSWriter writer{};
        writer.Construct(eTexture2D, EFORMAT_R8G8B8A8_UNORM, 2048, 2048, 1, 12, static_cast<int>(data.size()), 0);
        writer.Write(wide, const_cast<unsigned char*>(data.data()));
        DDSReader reader;
        reader.Load(wide);
        for (int level = 0; level < reader.Mipmaps(); ++level) {
            ImageDescription description;
            delete reader.Load(description, std::max(1, 2048 >> level), std::max(1, 2048 >> level), 1);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size() * 2));
    std::remove(path.c_str());
}
BENCHMARK(BM_DDSWriteRead)->Unit(benchmark::kMillisecond);

void BM_FwriteFread(benchmark::State& state) {
    const auto data = Pattern(ChainBytes());
    std::vector<unsigned char> back(data.size());
    const std::string path = TempPath(".raw");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        f = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(back.data(), 1, back.size(), f));
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size() * 2));
    std::remove(path.c_str());
}
BENCHMARK(BM_FwriteFread)->Unit(benchmark::kMillisecond);

// ---- EXR: 1024^2 float RGBA.
void BM_EXRHandlerWriteRead(benchmark::State& state) {
    std::vector<float> pixels(1024 * 1024 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<float>(i % 977) / 977.0f;
    const std::string path = TempPath(".exr");
    const std::wstring wide(path.begin(), path.end());
    EXRHandler handler(true);
    handler.setFromBuffer(pixels.data(), 1024, 1024, true);
    pixels[3] = 0.5f;
    handler.setFromBuffer(pixels.data(), 1024, 1024, true);
    for (auto _ : state) {
        handler.WriteToFile(wide.c_str(), false, 0);
        handler.ReadFromFile(wide.c_str());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_EXRHandlerWriteRead)->Unit(benchmark::kMillisecond);

void BM_RgbaFileWriteRead(benchmark::State& state) {
    std::vector<Imf::Rgba> pixels(1024 * 1024);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = Imf::Rgba(0.2f, 0.4f, static_cast<float>(i % 977) / 977.0f, 0.5f);
    const std::string path = TempPath("-rgba.exr");
    for (auto _ : state) {
        {
            Imf::RgbaOutputFile out(path.c_str(), 1024, 1024, Imf::WRITE_RGBA, 1, Imath::V2f(0, 0), 1,
                                    Imf::INCREASING_Y, Imf::PIZ_COMPRESSION);
            out.setFrameBuffer(pixels.data(), 1, 1024);
            out.writePixels(1024);
        }
        Imf::RgbaInputFile in(path.c_str());
        in.setFrameBuffer(pixels.data(), 1, 1024);
        in.readPixels(0, 1023);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_RgbaFileWriteRead)->Unit(benchmark::kMillisecond);

// ---- Resampling: 4096^2 RGBA8 to 1024^2.
const std::vector<unsigned char>& Large() {
    static const std::vector<unsigned char> image = Pattern(static_cast<size_t>(4096) * 4096 * 4);
    return image;
}

void Resample(benchmark::State& state, IImageResampler& resampler) {
    std::vector<unsigned char> target(static_cast<size_t>(1024) * 1024 * 4);
    for (auto _ : state) {
        void* out = target.data();
        resampler.Resampling(Large().data(), {4096, 4096}, 4096 * 4, 4, eChannelUInt8, out, {1024, 1024}, 1024 * 4);
        benchmark::DoNotOptimize(target.data());
    }
}
void BM_MitchellShrink(benchmark::State& state) {
    MitchellResampler mitchell;
    Resample(state, mitchell);
}
BENCHMARK(BM_MitchellShrink)->Unit(benchmark::kMillisecond);
void BM_BilinearShrink(benchmark::State& state) {
    BILINEARResampler bilinear;
    Resample(state, bilinear);
}
BENCHMARK(BM_BilinearShrink)->Unit(benchmark::kMillisecond);

void FreeImageShrink(benchmark::State& state, FREE_IMAGE_FILTER filter) {
    FreeImage_Initialise(FALSE);
    FIBITMAP* source = FreeImage_ConvertFromRawBits(const_cast<BYTE*>(Large().data()), 4096, 4096, 4096 * 4, 32,
                                                    0xFF0000, 0xFF00, 0xFF, FALSE);
    for (auto _ : state) {
        FIBITMAP* scaled = FreeImage_Rescale(source, 1024, 1024, filter);
        benchmark::DoNotOptimize(scaled);
        FreeImage_Unload(scaled);
    }
    FreeImage_Unload(source);
    FreeImage_DeInitialise();
}
void BM_FreeImageBicubicShrink(benchmark::State& state) { FreeImageShrink(state, FILTER_BICUBIC); }
BENCHMARK(BM_FreeImageBicubicShrink)->Unit(benchmark::kMillisecond);
void BM_FreeImageBilinearShrink(benchmark::State& state) { FreeImageShrink(state, FILTER_BILINEAR); }
BENCHMARK(BM_FreeImageBilinearShrink)->Unit(benchmark::kMillisecond);

}  // namespace
