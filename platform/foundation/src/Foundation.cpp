#include "foundation/Foundation.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "corefoundation/CFLayer.h"

namespace Foundation {

namespace {

void SetError(std::string* error, const std::string& what, int code)
{
    if (error)
        *error = what + ": " + std::strerror(code);
}

// Copies one regular file into a destination that must not exist yet.
bool CopyFile(const std::string& source, const std::string& destination, mode_t mode, std::string* error)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        SetError(error, source, errno);
        return false;
    }
    const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        SetError(error, destination, errno);
        ::close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    int code = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            code = errno;
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                code = errno;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        SetError(error, destination, code);
        ::unlink(destination.c_str());
    }
    return ok;
}

bool CopyTree(const std::string& source, const std::string& destination, std::string* error)
{
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) {
        SetError(error, source, errno);
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(source.c_str(), target.data(), target.size() - 1);
        if (n < 0) {
            SetError(error, source, errno);
            return false;
        }
        target[static_cast<size_t>(n)] = '\0';
        if (::symlink(target.data(), destination.c_str()) != 0) {
            SetError(error, destination, errno);
            return false;
        }
        return true;
    }
    if (S_ISREG(info.st_mode))
        return CopyFile(source, destination, info.st_mode, error);
    if (!S_ISDIR(info.st_mode)) {
        SetError(error, source, ENOTSUP);
        return false;
    }
    if (::mkdir(destination.c_str(), (info.st_mode & 07777) | S_IRWXU) != 0) {
        SetError(error, destination, errno);
        return false;
    }
    DIR* dir = ::opendir(source.c_str());
    if (dir == nullptr) {
        SetError(error, source, errno);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (!CopyTree(source + "/" + entry->d_name, destination + "/" + entry->d_name, error)) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    if (ok)
        ::chmod(destination.c_str(), info.st_mode & 07777);
    return ok;
}

// Removes the entry name inside the open folder dirFd, never following links.
bool RemoveAt(int dirFd, const char* name, const std::string& shown, std::string* error)
{
    struct stat info {};
    if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        SetError(error, shown, errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(dirFd, name, 0) != 0) {
            SetError(error, shown, errno);
            return false;
        }
        return true;
    }
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, shown, errno);
        return false;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        SetError(error, shown, errno);
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (!RemoveAt(::dirfd(dir), entry->d_name, shown + "/" + entry->d_name, error)) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    if (ok && ::unlinkat(dirFd, name, AT_REMOVEDIR) != 0) {
        SetError(error, shown, errno);
        ok = false;
    }
    return ok;
}

}  // namespace

std::string MainBundleExecutablePath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string MainBundlePath()
{
    __CFBundle* bundle = CFBundleGetMainBundle();
    if (bundle == nullptr)
        return std::string();
    __CFURL const* url = CFBundleCopyBundleURL(bundle);
    __CFString const* path = url ? CFURLCopyFileSystemPath(url) : nullptr;
    std::string result;
    if (path) {
        std::vector<char> buffer(static_cast<size_t>(CFStringGetLength(path)) * 4 + 1);
        if (CFStringGetFileSystemRepresentation(path, buffer.data(), static_cast<long>(buffer.size())))
            result = buffer.data();
    }
    CFRelease(path);
    CFRelease(url);
    return result;
}

std::string StringByDeletingLastPathComponent(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

std::string TemporaryDirectory()
{
    const char* dir = std::getenv("TMPDIR");
    std::string result = (dir && *dir) ? dir : "/tmp/";
    if (result.back() != '/')
        result += '/';
    return result;
}

bool FileManager::FileExistsAtPath(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool FileManager::CopyItemAtPath(const std::string& source, const std::string& destination, std::string* error)
{
    struct stat info {};
    if (::lstat(destination.c_str(), &info) == 0) {
        SetError(error, destination, EEXIST);
        return false;
    }
    return CopyTree(source, destination, error);
}

bool FileManager::RemoveItemAtPath(const std::string& path, std::string* error)
{
    if (path.empty()) {
        SetError(error, path, ENOENT);
        return false;
    }
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return RemoveAt(AT_FDCWD, p.c_str(), p, error);
}

}  // namespace Foundation
