// The zip package against plain libzip: saving and opening 1,000 parts of 1 to
// 64 KiB plus one 64 MiB part (goal: within 1.3x), and 10^6 typed writes into a
// part against appending to a std::vector<char> (goal: within 2x).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <zip.h>

#include "vrx/archive/ZipPackage.h"

using namespace VRX::Serialization;

namespace {

struct Entry {
    std::string name;
    std::vector<char> data;
};

// The same content for both sides: compressible but not trivial bytes.
const std::vector<Entry>& Entries()
{
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> out;
        std::mt19937 rng(7);
        auto fill = [&rng](std::vector<char>& v) {
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = static_cast<char>((i / 7) ^ (rng() % 4));
        };
        for (int i = 0; i < 1000; ++i) {
            Entry e{"d" + std::to_string(i % 10) + "/p" + std::to_string(i) + ".bin",
                    std::vector<char>(1024 + rng() % (63 * 1024))};
            fill(e.data);
            out.push_back(std::move(e));
        }
        Entry big{"big/all.bin", std::vector<char>(64u << 20)};
        fill(big.data);
        out.push_back(std::move(big));
        return out;
    }();
    return entries;
}

ZipPackage* BuildPackage()
{
    ZipPackage::EZipStatus status;
    ZipPackage* package = ZipPackage::create(status);
    for (const Entry& e : Entries()) {
        const size_t slash = e.name.find('/');
        const std::wstring folder(e.name.begin(), e.name.begin() + static_cast<long>(slash));
        const std::wstring part(e.name.begin() + static_cast<long>(slash) + 1, e.name.end());
        package->getRoot()->createFolder(folder.c_str())->createPart(part.c_str())->writeByteArray(
            e.data.data(), static_cast<unsigned>(e.data.size()));
    }
    return package;
}

std::vector<unsigned char> SaveWithLibzip()
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(sink);
    zip_t* z = zip_open_from_source(sink, ZIP_TRUNCATE, &error);
    for (int d = 0; d < 10; ++d)
        zip_dir_add(z, ("d" + std::to_string(d) + "/").c_str(), 0);
    zip_dir_add(z, "big/", 0);
    for (const Entry& e : Entries()) {
        zip_source_t* s = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        zip_file_add(z, e.name.c_str(), s, 0);
    }
    zip_close(z);
    zip_stat_t st;
    zip_source_stat(sink, &st);
    std::vector<unsigned char> out(st.size);
    zip_source_open(sink);
    zip_source_read(sink, out.data(), out.size());
    zip_source_close(sink);
    zip_source_free(sink);
    zip_error_fini(&error);
    return out;
}

void BM_PackageSaveToMemory(benchmark::State& state)
{
    ZipPackage* package = BuildPackage();
    for (auto _ : state) {
        ZipPackage::EZipStatus status;
        unsigned char* image = nullptr;
        benchmark::DoNotOptimize(package->saveToMemory(&image, status));
        package->releaseBuffer(image);
    }
    package->destroy();
}

void BM_LibzipSaveToMemory(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveWithLibzip());
}

void BM_PackageOpenFromMemory(benchmark::State& state)
{
    std::vector<unsigned char> image = SaveWithLibzip();
    for (auto _ : state) {
        ZipPackage::EZipStatus status;
        ZipPackage* package = ZipPackage::open(image.data(), static_cast<unsigned>(image.size()), status);
        benchmark::DoNotOptimize(package);
        package->destroy();
    }
}

void BM_LibzipReadAll(benchmark::State& state)
{
    std::vector<unsigned char> image = SaveWithLibzip();
    for (auto _ : state) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(image.data(), image.size(), 0, &error);
        zip_t* z = zip_open_from_source(source, ZIP_RDONLY, &error);
        std::vector<std::vector<char>> parts;
        const zip_int64_t n = zip_get_num_entries(z, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
            std::vector<char> data(st.size);
            zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
            zip_fread(f, data.data(), data.size());
            zip_fclose(f);
            parts.push_back(std::move(data));
        }
        benchmark::DoNotOptimize(parts);
        zip_discard(z);
        zip_error_fini(&error);
    }
}

void BM_PartTypedWrites(benchmark::State& state)
{
    for (auto _ : state) {
        ZipFolder folder(nullptr, L"");
        ZipPart* part = folder.createPart(L"p");
        for (int i = 0; i < 1000000; ++i)
            part->write(i);
        benchmark::DoNotOptimize(part->size());
    }
}

void BM_VectorAppends(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<char> bytes;
        for (int i = 0; i < 1000000; ++i) {
            const size_t at = bytes.size();
            bytes.resize(at + sizeof i);
            std::memcpy(bytes.data() + at, &i, sizeof i);
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}

}  // namespace

BENCHMARK(BM_PackageSaveToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibzipSaveToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageOpenFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibzipReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartTypedWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAppends)->Unit(benchmark::kMillisecond);
