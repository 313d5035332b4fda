#pragma once
// Thin stand-in for the Foundation services the file-handler plug-in calls,
// backed by Linux. Paths are UTF-8 file-system paths. Nothing here runs a
// shell.
//
// - The main bundle is corefoundation's main bundle (the installation folder
//   holding the libraries); its executable is the running program
//   (/proc/self/exe).
// - Copying never replaces: it fails when the destination exists.
// - Removal is recursive and never follows a symbolic link: a link is removed
//   as a link, and nothing outside the folder is touched.

#include <string>

namespace Foundation {

// NSBundle's mainBundle: executablePath and bundlePath; empty when unknown.
std::string MainBundleExecutablePath();
std::string MainBundlePath();

// The path without its last component ("/a/b" gives "/a", "b" gives "",
// "/" stays "/"); trailing '/' are ignored.
std::string StringByDeletingLastPathComponent(const std::string& path);

// NSTemporaryDirectory: $TMPDIR when set and not empty, else "/tmp/"; always
// ending in '/'.
std::string TemporaryDirectory();

// NSFileManager's defaultManager. Failures describe themselves in *error.
class FileManager {
public:
    FileManager() = delete;
    // True when something exists at the path (a link counts when it resolves).
    static bool FileExistsAtPath(const std::string& path);
    // Copies a file, a link (as a link) or a folder with everything in it;
    // fails when the destination exists or the source does not.
    static bool CopyItemAtPath(const std::string& source, const std::string& destination, std::string* error);
    // Removes a file, a link (not its target) or a folder with everything in it.
    static bool RemoveItemAtPath(const std::string& path, std::string* error);
};

}  // namespace Foundation
