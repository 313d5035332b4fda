#pragma once
// VRXBinaryIOHandler: a binary file handle over one standard I/O stream,
// opened for reading and writing, created when missing.

#include <cstdio>

#include "vrx/devices/IFileHandler.h"

namespace VRX::Devices {

class VRXBinaryIOHandler : public IBinaryIOHandler {
public:
    // Opens "r+b", else "w+b" (creating or truncating). With keep false the
    // modes carry 'D', a request to delete the file at close that this C
    // library ignores: the file stays.
    VRXBinaryIOHandler(wchar_t* path, bool keep);
    ~VRXBinaryIOHandler() override;
    VRXBinaryIOHandler(const VRXBinaryIOHandler&) = delete;
    VRXBinaryIOHandler& operator=(const VRXBinaryIOHandler&) = delete;

    int Read(void* buffer, int count) override;
    int Write(void* buffer, int count) override;
    int Seek(long offset) override;
    void Close() override;
    long Length() const override;
    bool IsOpen() const { return mFile != nullptr; }

private:
    FILE* mFile;
};

}  // namespace VRX::Devices
