// FindFile over three lists of 10 folders (the file in the last folder of the
// image paths) against a plain stat loop over the same candidates (goal:
// within 1.5x).

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "vrx/devices/VRXFileHandler.h"

namespace fs = std::filesystem;
using VRX::Objects::KString;

namespace {

struct Folders {
    fs::path root;
    std::vector<std::string> folders;
    Folders()
    {
        std::setlocale(LC_ALL, "C.UTF-8");
        char tmpl[] = "/tmp/findbenchXXXXXX";
        root = mkdtemp(tmpl);
        for (const char* list : {"shader", "include", "image"})
            for (int i = 0; i < 10; ++i) {
                const fs::path p = root / (std::string(list) + std::to_string(i));
                fs::create_directories(p);
                folders.push_back(p.string() + "/");
            }
        std::ofstream(folders.back() + "target.glsl") << "x";
    }
    ~Folders() { fs::remove_all(root); }
};

Folders& Setup()
{
    static Folders folders;
    return folders;
}

void BM_FindFile(benchmark::State& state)
{
    Folders& f = Setup();
    VRX::Devices::VRXFileHandler handler;
    for (int i = 0; i < 30; ++i) {
        const KString folder(std::wstring(f.folders[i].begin(), f.folders[i].end()).c_str());
        if (i < 10)
            handler.AddShaderPath(folder);
        else if (i < 20)
            handler.AddShaderIncludePath(folder);
        else
            handler.AddImagePath(folder);
    }
    const KString name(L"target.glsl");
    for (auto _ : state) {
        KString* found = handler.FindFile(&name, 0x04 | 0x08 | 0x20);
        benchmark::DoNotOptimize(found);
        delete found;
    }
}

void BM_StatLoop(benchmark::State& state)
{
    Folders& f = Setup();
    for (auto _ : state) {
        std::string found;
        struct stat info {};
        if (::stat("target.glsl", &info) != 0)
            for (const std::string& folder : f.folders)
                if (::stat((folder + "target.glsl").c_str(), &info) == 0) {
                    found = folder + "target.glsl";
                    break;
                }
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace

BENCHMARK(BM_FindFile);
BENCHMARK(BM_StatLoop);
