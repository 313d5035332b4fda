// File services of the graphics system, end to end.
//
// 1. A zip package is written through the Kq storage interface: folders
//    (sub-storages) and parts (streams) holding typed values.
// 2. It is saved to "file_services.zip" in the working folder and to a memory
//    image; both are reopened and their trees and values printed.
// 3. The file-handler plug-in (libvrxfileio.so) is loaded by name and its
//    handler taken from the class factory, as the device system does; it
//    finds a file on a shader path, makes temporary files and removes them
//    with its temporary folder at Clear().

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "vrx/archive/ZipPackage.h"
#include "vrx/devices/IFileHandler.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"

using namespace VRX::Serialization;
using VRX::Objects::KString;
namespace fs = std::filesystem;

namespace {

std::string Narrow(const wchar_t* text)
{
    std::string out(text ? std::wcslen(text) * 4 + 1 : 1, '\0');
    const size_t n = text ? std::wcstombs(out.data(), text, out.size()) : 0;
    out.resize(n == static_cast<size_t>(-1) ? 0 : n);
    return out;
}

// Writes a small scene: a header stream and a folder of meshes.
void WriteScene(Kq::IStorageBase* root)
{
    Kq::IBinaryWriteStream* header = root->openWriteStream(L"header", false, true, true);
    header->write(2026);
    header->write(1.5);
    header->write(true);
    Kq::IStorageBase* meshes = root->openSubStorage(L"meshes", true);
    for (int m = 0; m < 2; ++m) {
        const std::wstring name = L"mesh" + std::to_wstring(m);
        Kq::IStorageBase* mesh = meshes->openSubStorage(name.c_str(), true);
        Kq::IBinaryWriteStream* points = mesh->openWriteStream(L"points", false, true, true);
        const float xyz[6] = {0.0f, 0.0f, 0.0f, 1.0f + m, 2.0f, 3.0f};
        points->write(xyz, 6);
        mesh->openWriteStream(L"name", false, true, true)->writeByteArray(m == 0 ? "cube" : "cone", 4);
    }
    root->openSubStorage(L"empty folder", true);
}

void PrintTree(Kq::IStorageBase* storage, int depth)
{
    const std::string indent(depth * 2, ' ');
    for (unsigned i = 0; i < storage->streamsCount(); ++i) {
        const wchar_t* name = storage->streamName(i);
        Kq::IBinaryReadStream* s = storage->openReadStream(name, false, false, true);
        std::printf("%s%s (%llu bytes)", indent.c_str(), Narrow(name).c_str(), s->size());
        if (std::wcscmp(name, L"header") == 0) {
            int year = 0;
            double scale = 0;
            bool flag = false;
            s->read(year);
            s->read(scale);
            s->read(flag);
            std::printf(": %d %.2f %s", year, scale, flag ? "true" : "false");
        } else if (std::wcscmp(name, L"points") == 0) {
            float xyz[6] = {};
            s->read(xyz, 6);
            std::printf(": (%g %g %g) (%g %g %g)", xyz[0], xyz[1], xyz[2], xyz[3], xyz[4], xyz[5]);
        } else {
            char text[16] = {};
            unsigned length = sizeof text - 1;
            s->readByteArray(text, length);
            std::printf(": \"%s\"", text);
        }
        std::printf("\n");
    }
    for (unsigned i = 0; i < storage->subStoragesCount(); ++i) {
        const wchar_t* name = storage->subStorageName(i);
        std::printf("%s%s/\n", indent.c_str(), Narrow(name).c_str());
        PrintTree(storage->openSubStorage(name, false), depth + 1);
    }
}

int ZipPackageTour()
{
    const std::wstring path = (fs::current_path() / "file_services.zip").wstring();
    ZipPackage::EZipStatus status;
    ZipPackage* package = ZipPackage::create(path.c_str(), status);
    WriteScene(package->getRoot());
    if (!package->save(status)) {
        std::printf("save failed with status %d\n", status);
        return 1;
    }
    unsigned char* image = nullptr;
    const unsigned int size = package->saveToMemory(&image, status);
    package->destroy();
    std::printf("package saved to %s (%ju bytes) and to memory (%u bytes)\n", Narrow(path.c_str()).c_str(),
                static_cast<uintmax_t>(fs::file_size(path)), size);

    ZipPackage* fromFile = ZipPackage::open(path.c_str(), status);
    ZipPackage* fromMemory = ZipPackage::open(image, size, status);
    if (fromFile == nullptr || fromMemory == nullptr) {
        std::printf("reopening failed with status %d\n", status);
        return 1;
    }
    fromMemory->releaseBuffer(image);
    std::printf("\n-- reopened from the file\n");
    PrintTree(fromFile->getRoot(), 0);
    std::printf("\n-- reopened from memory (read-only: %s)\n", fromMemory->isReadOnly() ? "yes" : "no");
    PrintTree(fromMemory->getRoot(), 0);
    fromFile->destroy();
    fromMemory->destroy();
    return 0;
}

struct Owned {
    KString* s;
    explicit Owned(KString* p) : s(p) {}
    ~Owned() { delete s; }
    std::string text() const { return s ? Narrow(s->ToChars()) : "<none>"; }
};

int FileHandlerTour()
{
    using namespace VRX::Objects;
    // The device system loads the plug-in on first use and keeps its handler.
    if (!VRX::Devices::Sys::Initialize()) {
        std::printf("the device system could not be started\n");
        return 1;
    }
    VRX::Devices::IFileHandler* handler = VRX::Devices::Sys::FileHandler();
    if (handler == nullptr) {
        std::printf("the file-handler plug-in could not be loaded\n");
        VRX::Devices::Sys::Shutdown();
        return 1;
    }

    {
        std::printf("\n-- file handler\n");
        fs::create_directories("shaders");
        std::ofstream("shaders/lit.glsl") << "void main() {}\n";
        handler->AddShaderPath(KString((fs::current_path() / "shaders").wstring().c_str()));
        const KString wanted(L"lit.glsl");
        Owned found(handler->FindFile(&wanted, VRX::Devices::kFindInShaderPaths));
        std::printf("lit.glsl found on the shader path: %s\n", found.text().c_str());

        KString first, second;
        handler->TempFileName(first);
        handler->TempFileName(second);
        handler->RegisterTempFile(first);
        Owned folder(handler->GetActivatedTempDir());
        std::printf("temporary folder %s holds %s and %s\n", folder.text().c_str(),
                    fs::path(Narrow(first.ToChars())).filename().c_str(),
                    fs::path(Narrow(second.ToChars())).filename().c_str());
        handler->Clear();
        std::printf("after Clear(): folder %s, first file %s\n", fs::exists(folder.text()) ? "still there" : "gone",
                    fs::exists(Narrow(first.ToChars())) ? "still there" : "gone");
    }
    std::printf("the device system hands out the same handler again: %s\n",
                VRX::Devices::Sys::FileHandler() == handler ? "yes" : "no");
    VRX::Devices::Sys::Shutdown();
    return 0;
}

}  // namespace

int main()
{
    std::setlocale(LC_ALL, "C.UTF-8");
    const int rc = ZipPackageTour();
    return rc != 0 ? rc : FileHandlerTour();
}
