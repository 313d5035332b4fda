#pragma once
// The graphics system's file services, as the device system hands them out
// (Sys::FileHandler): search paths for shader, include and image files and a
// search over them, the program's folders, a per-process temporary folder
// with registered temporary files deleted together, folder and file
// operations, directory listing and simple binary file handles.
//
// Every KString* result is a new string on the class heap that the caller
// deletes. Failures answer null, false or leave the output unchanged.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/StringLists.h"

namespace VRX::Devices {

// A binary file handle. Without a file (opening failed or closed) reads and
// writes answer 0, Seek and Length -1; negative counts are refused with 0.
class IBinaryIOHandler : public Objects::IDelete {
public:
    ~IBinaryIOHandler() override = default;
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(void* buffer, int count) = 0;
    // From the start of the file: 0, or -1 on failure.
    virtual int Seek(long offset) = 0;
    virtual void Close() = 0;
    virtual long Length() const = 0;
};

// Search flags of FindFile; 0xFFFF takes every step.
enum EFindFileFlags {
    kFindInCurrentDirectory = 0x01,
    kFindInExeDirectory = 0x02,
    kFindInShaderPaths = 0x04,
    kFindInShaderIncludePaths = 0x08,
    kFindInTempDirectory = 0x10,
    kFindInImagePaths = 0x20,
    kFindEverywhere = 0xFFFF,
};

class IFileHandler : public Objects::IDelete, public Objects::IClone {
public:
    ~IFileHandler() override = default;

    virtual Objects::KString* FindFile(Objects::KString const* name, int flags) = 0;
    virtual Objects::KString* ExeDirectory() = 0;
    virtual Objects::KString* BundleDirectory() = 0;
    virtual Objects::KString* TempDirectory() = 0;
    virtual Objects::KString* CurrentDirectory() = 0;
    virtual bool IsDirectory(Objects::KString* path) = 0;
    virtual bool MakeDirectory(Objects::KString* path) = 0;
    virtual void FragmentLibraryPath(Objects::KString const& path) = 0;
    virtual Objects::KString FragmentLibraryPath() = 0;
    // The path at the index; null outside 0 <= index < count.
    virtual Objects::KString const* ShaderPath(int index) const = 0;
    virtual void AddShaderPath(Objects::KString const& path) = 0;
    // Removes the path at the index; nothing outside 0 <= index < count.
    virtual void RemoveShaderPath(int index) = 0;
    virtual int ShaderPathCount() = 0;
    virtual Objects::KString const* ShaderIncludePath(int index) const = 0;
    virtual void AddShaderIncludePath(Objects::KString const& path) = 0;
    virtual void RemoveShaderIncludePath(int index) = 0;
    virtual int ShaderIncludePathCount() = 0;
    virtual Objects::KString const* ImagePath(int index) const = 0;
    virtual void AddImagePath(Objects::KString const& path) = 0;
    virtual void RemoveImagePath(int index) = 0;
    virtual int ImagePathCount() = 0;
    virtual bool DeleteDirectory(Objects::KString const& path) = 0;
    virtual bool DelFile(Objects::KString const& path) = 0;
    virtual bool TempFileName(Objects::KString& name) = 0;
    virtual IBinaryIOHandler* NewBinaryIOHandler(Objects::KString& path, bool keep) = 0;
    virtual bool DoFileCopy(Objects::KString const& source, Objects::KString const& destination) = 0;
    virtual void FindFiles(Objects::KString const& folder, Objects::ListOfStrings& list) = 0;
    virtual Objects::KString* GetActivatedTempDir() = 0;
    virtual void RegisterTempFile(Objects::KString const& path) = 0;
    virtual void UnregisterTempFile(Objects::KString const& path) = 0;
    virtual void Clear() = 0;
};

}  // namespace VRX::Devices
