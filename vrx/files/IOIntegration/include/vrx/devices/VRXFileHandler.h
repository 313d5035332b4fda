#pragma once
// VRXFileHandler: the file-handler plug-in's one handler. Its Clone answers
// the object itself, so the prototype registered as "FileHandler" is the
// process's handler. One mutex guards the search-path lists, the activated
// temporary folder and the registered temporary files, so several threads may
// use it.

#include <mutex>

#include "vrx/devices/IFileHandler.h"

namespace VRX::Devices {

class VRXFileHandler : public IFileHandler, public Objects::NetObjectCountImpl<VRXFileHandler> {
public:
    VRXFileHandler();
    ~VRXFileHandler() override;
    VRXFileHandler(const VRXFileHandler&) = delete;
    VRXFileHandler& operator=(const VRXFileHandler&) = delete;

    Objects::IClone* Clone() const override;
    int CurObjectCount() const { return mNetObjectCount; }

    Objects::KString* FindFile(Objects::KString const* name, int flags) override;
    Objects::KString* ExeDirectory() override;
    Objects::KString* BundleDirectory() override;
    Objects::KString* TempDirectory() override;
    Objects::KString* CurrentDirectory() override;
    bool IsDirectory(Objects::KString* path) override;
    bool MakeDirectory(Objects::KString* path) override;
    void FragmentLibraryPath(Objects::KString const& path) override;
    Objects::KString FragmentLibraryPath() override;
    Objects::KString const* ShaderPath(int index) const override;
    void AddShaderPath(Objects::KString const& path) override;
    void RemoveShaderPath(int index) override;
    int ShaderPathCount() override;
    Objects::KString const* ShaderIncludePath(int index) const override;
    void AddShaderIncludePath(Objects::KString const& path) override;
    void RemoveShaderIncludePath(int index) override;
    int ShaderIncludePathCount() override;
    Objects::KString const* ImagePath(int index) const override;
    void AddImagePath(Objects::KString const& path) override;
    void RemoveImagePath(int index) override;
    int ImagePathCount() override;
    bool DeleteDirectory(Objects::KString const& path) override;
    bool DelFile(Objects::KString const& path) override;
    bool TempFileName(Objects::KString& name) override;
    IBinaryIOHandler* NewBinaryIOHandler(Objects::KString& path, bool keep) override;
    bool DoFileCopy(Objects::KString const& source, Objects::KString const& destination) override;
    void FindFiles(Objects::KString const& folder, Objects::ListOfStrings& list) override;
    Objects::KString* GetActivatedTempDir() override;
    void RegisterTempFile(Objects::KString const& path) override;
    void UnregisterTempFile(Objects::KString const& path) override;
    void Clear() override;

private:
    // The three search-path lists share these, each under the lock.
    void AddPath(Objects::ListOfStrings& list, Objects::KString const& path);
    Objects::KString const* PathAt(const Objects::ListOfStrings& list, int index) const;
    void RemovePathAt(Objects::ListOfStrings& list, int index);
    int PathCount(const Objects::ListOfStrings& list) const;
    static constexpr int kUnresolved = -2;
    static constexpr int kNotRegistered = -1;
    // Normalises the path; the index of the equal registered file, or
    // kNotRegistered, or kUnresolved when the path cannot be normalised.
    int RegisteredIndex(Objects::KString const& path, Objects::KString& normalized) const;
    // Forgets the activated folder when it is no longer a directory.
    void ForgetVanishedTempDir();

    Objects::KString mFragmentLibraryPath;
    Objects::ListOfStrings mShaderPaths;
    Objects::ListOfStrings mShaderIncludePaths;
    Objects::ListOfStrings mImagePaths;
    Objects::KString* mActivatedTempDir;
    Objects::ListOfPStrings mTempFiles;
    mutable std::recursive_mutex mLock;
};

}  // namespace VRX::Devices
