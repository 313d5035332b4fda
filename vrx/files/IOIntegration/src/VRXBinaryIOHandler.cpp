#include "vrx/devices/VRXBinaryIOHandler.h"

#include "vrx/objects/OS.h"

namespace VRX::Devices {

VRXBinaryIOHandler::VRXBinaryIOHandler(wchar_t* path, bool keep) : mFile(nullptr)
{
    if (path == nullptr)
        return;
    const Objects::KString name(path);
    if (OS::ufopen(&mFile, name, keep ? "r+b" : "r+bD") != 0)
        OS::ufopen(&mFile, name, keep ? "w+b" : "w+bD");
}

VRXBinaryIOHandler::~VRXBinaryIOHandler()
{
    Close();
}

int VRXBinaryIOHandler::Read(void* buffer, int count)
{
    if (mFile == nullptr || buffer == nullptr || count <= 0)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), mFile));
}

int VRXBinaryIOHandler::Write(void* buffer, int count)
{
    if (mFile == nullptr || buffer == nullptr || count <= 0)
        return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), mFile));
}

int VRXBinaryIOHandler::Seek(long offset)
{
    if (mFile == nullptr)
        return -1;
    return std::fseek(mFile, offset, SEEK_SET) == 0 ? 0 : -1;
}

void VRXBinaryIOHandler::Close()
{
    if (mFile != nullptr)
        std::fclose(mFile);
    mFile = nullptr;
}

long VRXBinaryIOHandler::Length() const
{
    if (mFile == nullptr)
        return -1;
    const long position = std::ftell(mFile);
    if (position < 0 || std::fseek(mFile, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(mFile);
    std::fseek(mFile, position, SEEK_SET);
    return length;
}

}  // namespace VRX::Devices
