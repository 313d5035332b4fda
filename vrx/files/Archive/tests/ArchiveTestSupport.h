#pragma once
// Helpers of the zip package tests: tree listings, outside tools spawned
// without a shell, and plain-libzip rereads.

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zip.h>

#include "vrx/archive/ZipPackage.h"
#include "ziparchive/ZipMemFile.h"

extern char** environ;

namespace archivetest {

using VRX::Serialization::ZipFolder;
using VRX::Serialization::ZipPackage;
using VRX::Serialization::ZipPart;

// Every test runs under a UTF-8 locale.
inline void UseUtf8Locale()
{
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        std::setlocale(LC_ALL, "en_US.UTF-8");
}

inline std::string Narrow(const wchar_t* text)
{
    std::string out;
    std::mbstate_t state{};
    char buf[MB_LEN_MAX];
    for (; text && *text; ++text) {
        const size_t n = std::wcrtomb(buf, *text, &state);
        out.append(buf, n == static_cast<size_t>(-1) ? 0 : n);
    }
    return out;
}

inline std::wstring Wide(const std::string& text)
{
    std::wstring out(text.size() + 1, L'\0');
    const size_t n = std::mbstowcs(out.data(), text.c_str(), out.size());
    out.resize(n == static_cast<size_t>(-1) ? 0 : n);
    return out;
}

inline std::string PartBytes(const ZipPart* part)
{
    const CZipMemFile* f = part->impl();
    return std::string(reinterpret_cast<const char*>(f->GetBuffer()), f->GetLength());
}

// The tree in its own order: one line per entry, indented by depth; parts
// show their bytes.
inline void ListTree(const ZipFolder* folder, std::string& out, int depth = 0)
{
    for (unsigned i = 0; i < folder->parts(); ++i)
        out += std::string(depth * 2, ' ') + Narrow(folder->part(i)->getName()) + "=" +
               PartBytes(folder->part(i)) + "\n";
    for (unsigned i = 0; i < folder->folders(); ++i) {
        out += std::string(depth * 2, ' ') + Narrow(folder->folder(i)->getName()) + "/\n";
        ListTree(folder->folder(i), out, depth + 1);
    }
}

inline std::string ListTree(const ZipFolder* folder)
{
    std::string out;
    ListTree(folder, out);
    return out;
}

// The tree as sorted full paths with the parts' bytes: independent of order.
inline void CanonicalTree(const ZipFolder* folder, const std::string& prefix, std::vector<std::string>& out)
{
    for (unsigned i = 0; i < folder->parts(); ++i)
        out.push_back(prefix + Narrow(folder->part(i)->getName()) + "=" + PartBytes(folder->part(i)));
    for (unsigned i = 0; i < folder->folders(); ++i) {
        const std::string path = prefix + Narrow(folder->folder(i)->getName()) + "/";
        out.push_back(path);
        CanonicalTree(folder->folder(i), path, out);
    }
}

inline std::vector<std::string> CanonicalTree(const ZipFolder* root)
{
    std::vector<std::string> out;
    CanonicalTree(root, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

// Runs a program found on PATH with the arguments, no shell; its exit code
// (-1 when it could not run) and standard output.
inline std::pair<int, std::string> RunTool(const std::vector<std::string>& args)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {-1, ""};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    if (rc != 0)
        return {-1, ""};
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline bool HaveTool(const char* name)
{
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (access((std::string(dir) + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Entry names and bytes of an archive read with plain libzip, in archive order.
inline std::vector<std::pair<std::string, std::string>> ReadWithLibzip(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> entries;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (z == nullptr)
        return entries;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (f) {
            zip_fread(f, data.data(), data.size());
            zip_fclose(f);
        }
        entries.emplace_back(st.name, data);
    }
    zip_discard(z);
    return entries;
}

}  // namespace archivetest
