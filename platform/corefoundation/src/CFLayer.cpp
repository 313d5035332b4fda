#include "corefoundation/CFLayer.h"

#include <dlfcn.h>
#include <iconv.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

static_assert(sizeof(wchar_t) == 4, "wide characters are 32 bits");
static_assert(std::endian::native == std::endian::little, "wide strings are UTF-32LE");

namespace CF::detail {

// Root of the layer's objects: an atomic reference count.
struct Object {
    std::atomic<int> refs{1};
    virtual ~Object() = default;
};

}  // namespace CF::detail

struct __CFString : CF::detail::Object {
    std::wstring text;
};

struct __CFURL : CF::detail::Object {
    std::string path;  // UTF-8
    bool directory = false;
};

struct __CFBundle : CF::detail::Object {
    std::string path;  // canonical UTF-8 path of the bundle file
    dev_t device = 0;
    ino_t inode = 0;
    std::wstring identifier;
    void* handle = nullptr;  // dlopen handle once the executable is loaded
    bool main = false;
    std::string frameworks;  // main bundle only
    bool system = false;     // a system framework: `path` is the soname of its library
};

namespace {

using CF::detail::Object;

bool validScalar(wchar_t c) {
    auto u = static_cast<std::uint32_t>(c);
    return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

iconv_t const kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// Converts a whole buffer with an open descriptor; false on any invalid input.
bool runIconv(iconv_t cd, char const* in, std::size_t inBytes, std::string& out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    out.assign(inBytes * 2 + 16, '\0');
    char* src = const_cast<char*>(in);
    std::size_t srcLeft = inBytes;
    std::size_t done = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + done;
        std::size_t dstLeft = out.size() - done;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        done = out.size() - dstLeft;
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            out.clear();
            return false;
        }
    }
    out.resize(done);
    return true;
}

// Descriptors are kept per thread and direction, since opening one costs far
// more than a short conversion. The slots are plain data so that they stay
// usable after the thread's closer ran: conversions made later by exit-time
// code (static destructors) open and close a descriptor of their own.
enum Direction { To_Utf8, From_Utf8 };
struct DescriptorSlot {
    iconv_t cd;
    int state;  // 0 not opened, 1 open, 2 closed for good
};
thread_local DescriptorSlot slots[2] = {{kNoDescriptor, 0}, {kNoDescriptor, 0}};

struct SlotCloser {
    ~SlotCloser() {
        for (auto& slot : slots) {
            if (slot.state == 1) iconv_close(slot.cd);
            slot.state = 2;
        }
    }
};
thread_local SlotCloser closer;

char const* const kCodes[2][2] = {{"UTF-8", "UTF-32LE"}, {"UTF-32LE", "UTF-8"}};

bool convert(Direction d, char const* in, std::size_t inBytes, std::string& out) {
    DescriptorSlot& slot = slots[d];
    if (slot.state == 0) {
        slot.cd = iconv_open(kCodes[d][0], kCodes[d][1]);
        if (slot.cd == kNoDescriptor) return false;
        slot.state = 1;
        [[maybe_unused]] SlotCloser* registered = &closer;  // closes the slots at thread exit
    }
    if (slot.state == 1) return runIconv(slot.cd, in, inBytes, out);
    iconv_t cd = iconv_open(kCodes[d][0], kCodes[d][1]);
    if (cd == kNoDescriptor) return false;
    bool ok = runIconv(cd, in, inBytes, out);
    iconv_close(cd);
    return ok;
}

bool wideToUtf8(std::wstring const& wide, std::string& out) {
    return convert(To_Utf8, reinterpret_cast<char const*>(wide.data()), wide.size() * sizeof(wchar_t), out);
}

bool utf8ToWide(char const* utf8, std::wstring& out) {
    std::string bytes;
    if (!convert(From_Utf8, utf8, std::strlen(utf8), bytes)) return false;
    out.assign(reinterpret_cast<wchar_t const*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    return true;
}

void release(Object const* object) {
    if (object && const_cast<Object*>(object)->refs.fetch_sub(1) == 1) delete object;
}

// ---- File references: device and inode, plus the canonical path last seen.

struct RefBody {
    std::uint32_t magic;
    std::uint32_t pad;
    std::uint64_t device;
    std::uint64_t inode;
};
static_assert(sizeof(RefBody) <= sizeof(FSRef));
constexpr std::uint32_t kRefMagic = 0x46535246;  // "FSRF"

std::mutex& pathsMutex() {
    static auto* m = new std::mutex();  // never destroyed: exit-time code may still call in
    return *m;
}
std::map<std::pair<std::uint64_t, std::uint64_t>, std::string>& knownPaths() {
    static auto* paths = new std::map<std::pair<std::uint64_t, std::uint64_t>, std::string>();
    return *paths;
}

bool readRef(FSRef const& ref, RefBody& body) {
    std::memcpy(&body, ref.hidden, sizeof body);
    return body.magic == kRefMagic;
}

// Canonical path of an existing file, with its device and inode.
bool canonical(char const* path, std::string& out, struct stat& st) {
    if (!path || !*path) return false;
    char resolved[PATH_MAX];
    if (!realpath(path, resolved)) return false;
    if (stat(resolved, &st) != 0) return false;
    out = resolved;
    return true;
}

// ---- Bundles: one object per file while it lives.

std::mutex& bundlesMutex() {
    static auto* m = new std::mutex();  // never destroyed: exit-time code may still call in
    return *m;
}
std::vector<__CFBundle*>& liveBundles() {
    static auto* bundles = new std::vector<__CFBundle*>();
    return *bundles;
}

std::string folderOf(std::string const& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(std::string const& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

__CFBundle* makeMainBundle() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&CFBundleGetMainBundle), &info) == 0 || !info.dli_fname)
        return nullptr;
    std::string library;
    struct stat st {};
    if (!canonical(info.dli_fname, library, st)) return nullptr;
    auto* bundle = new __CFBundle();
    bundle->main = true;
    bundle->frameworks = folderOf(library);
    bundle->path = folderOf(bundle->frameworks);
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        utf8ToWide(nameOf(exe).c_str(), bundle->identifier);
    }
    return bundle;
}

}  // namespace



struct __CFArray : CF::detail::Object {
    std::vector<__CFURL const*> urls;
    ~__CFArray() override {
        for (auto const* url : urls) CFRelease(url);
    }
};

void CFRelease(__CFArray const* object) {
    release(object);
}

__CFArray* CFArrayCreateMutable(void const*, long capacity, void const*) {
    auto* array = new __CFArray();
    if (capacity > 0) array->urls.reserve(static_cast<std::size_t>(capacity));
    return array;
}

void CFArrayAppendValue(__CFArray* array, __CFURL const* url) {
    if (!array || !url) return;
    const_cast<__CFURL*>(url)->refs.fetch_add(1);
    array->urls.push_back(url);
}

long CFArrayGetCount(__CFArray const* array) {
    return array ? static_cast<long>(array->urls.size()) : 0;
}

__CFURL const* CFArrayGetURLAtIndex(__CFArray const* array, long index) {
    if (!array || index < 0 || index >= static_cast<long>(array->urls.size())) return nullptr;
    return array->urls[static_cast<std::size_t>(index)];
}

__CFURL const* CFURLCreateWithBytes(void const*, unsigned char const* bytes, long length, unsigned encoding,
                                    __CFURL const* base) {
    if (!bytes || length <= 0 || base) return nullptr;
    std::wstring wide;
    if (encoding == kCFStringEncodingUTF32LE) {
        if (length % 4 != 0) return nullptr;
        for (long i = 0; i < length; i += 4)
            wide += static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                         static_cast<uint32_t>(bytes[i + 3]) << 24);
    } else if (encoding == kCFStringEncodingUTF8) {
        std::string utf8(reinterpret_cast<char const*>(bytes), static_cast<std::size_t>(length));
        if (!utf8ToWide(utf8.c_str(), wide)) return nullptr;
    } else {
        return nullptr;
    }
    __CFString const* path = CFStringCreateWithWide(wide.c_str(), static_cast<long>(wide.size()));
    __CFURL const* url = CFURLCreateWithFileSystemPath(path, false);
    CFRelease(path);
    return url;
}

void CFRelease(__CFString const* object) {
    release(object);
}
void CFRelease(__CFURL const* object) {
    release(object);
}

void CFRelease(__CFBundle const* object) {
    if (!object || object->main) return;  // the main bundle lives as long as the process
    std::unique_lock lock(bundlesMutex());
    auto* bundle = const_cast<__CFBundle*>(object);
    if (bundle->refs.fetch_sub(1) != 1) return;
    auto& live = liveBundles();
    std::erase(live, bundle);
    lock.unlock();
    if (bundle->handle) dlclose(bundle->handle);
    delete bundle;
}

// ---- Strings

__CFString const* CFStringCreateWithWide(wchar_t const* chars, long count) {
    if (!chars) return nullptr;
    std::size_t n = count < 0 ? std::wcslen(chars) : static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i)
        if (!validScalar(chars[i])) return nullptr;
    auto* s = new __CFString();
    s->text.assign(chars, n);
    return s;
}

__CFString const* CFStringCreateWithFileSystemRepresentation(char const* path) {
    if (!path) return nullptr;
    std::wstring wide;
    if (!utf8ToWide(path, wide)) return nullptr;
    auto* s = new __CFString();
    s->text = std::move(wide);
    return s;
}

long CFStringGetLength(__CFString const* string) {
    return string ? static_cast<long>(string->text.size()) : 0;
}

wchar_t const* CFStringGetCharacters(__CFString const* string) {
    return string ? string->text.c_str() : nullptr;
}

bool CFStringGetFileSystemRepresentation(__CFString const* string, char* buffer, long size) {
    if (!string || !buffer || size <= 0) return false;
    std::string utf8;
    if (!wideToUtf8(string->text, utf8)) return false;
    if (utf8.find('\0') != std::string::npos) return false;
    if (static_cast<long>(utf8.size()) >= size) return false;
    std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
    return true;
}

// ---- URLs

__CFURL const* CFURLCreateWithFileSystemPath(__CFString const* path, bool is_directory) {
    if (!path || path->text.empty()) return nullptr;
    std::string utf8;
    if (!wideToUtf8(path->text, utf8)) return nullptr;
    auto* url = new __CFURL();
    url->path = std::move(utf8);
    url->directory = is_directory;
    return url;
}

__CFString const* CFURLCopyFileSystemPath(__CFURL const* url) {
    return url ? CFStringCreateWithFileSystemRepresentation(url->path.c_str()) : nullptr;
}

bool CFURLHasDirectoryPath(__CFURL const* url) {
    return url && url->directory;
}

// ---- File references

bool FSPathMakeRef(char const* path, FSRef& ref) {
    struct stat st {};
    if (!path || !*path || stat(path, &st) != 0) return false;
    std::pair<std::uint64_t, std::uint64_t> const key{static_cast<std::uint64_t>(st.st_dev),
                                                      static_cast<std::uint64_t>(st.st_ino)};
    // The canonical path is worked out once per file, and again only when the
    // one remembered no longer leads to it (renamed or replaced).
    std::string known;
    {
        std::lock_guard lock(pathsMutex());
        auto it = knownPaths().find(key);
        if (it != knownPaths().end()) known = it->second;
    }
    struct stat again {};
    if (known.empty() || stat(known.c_str(), &again) != 0 || again.st_dev != st.st_dev ||
        again.st_ino != st.st_ino) {
        std::string resolved;
        if (!canonical(path, resolved, again) || again.st_dev != st.st_dev || again.st_ino != st.st_ino)
            return false;
        std::lock_guard lock(pathsMutex());
        knownPaths()[key] = resolved;
    }
    RefBody body{kRefMagic, 0, key.first, key.second};
    std::memset(ref.hidden, 0, sizeof ref.hidden);
    std::memcpy(ref.hidden, &body, sizeof body);
    return true;
}

bool FSRefMakePath(FSRef const& ref, char* buffer, long size) {
    RefBody body{};
    if (!buffer || size <= 0 || !readRef(ref, body)) return false;
    std::lock_guard lock(pathsMutex());
    auto it = knownPaths().find({body.device, body.inode});
    if (it == knownPaths().end() || static_cast<long>(it->second.size()) >= size) return false;
    std::memcpy(buffer, it->second.c_str(), it->second.size() + 1);
    return true;
}

bool FSCompareFSRefs(FSRef const& a, FSRef const& b) {
    RefBody x{}, y{};
    return readRef(a, x) && readRef(b, y) && x.device == y.device && x.inode == y.inode;
}

__CFURL const* CFURLCreateFromFSRef(FSRef const& ref) {
    RefBody body{};
    if (!readRef(ref, body)) return nullptr;
    std::string path;
    {
        std::lock_guard lock(pathsMutex());
        auto it = knownPaths().find({body.device, body.inode});
        if (it == knownPaths().end()) return nullptr;
        path = it->second;
    }
    struct stat st {};
    auto* url = new __CFURL();
    url->directory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    url->path = std::move(path);
    return url;
}

bool FSFindHomeFolder(FSRef& ref) {
    char const* home = std::getenv("HOME");
    return home && *home && FSPathMakeRef(home, ref);
}

// ---- Bundles

namespace {

// System frameworks that exist here as shared libraries found by soname.
const char* systemFrameworkLibrary(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (trimmed == "/System/Library/Frameworks/OpenGL.framework") return "libOpenGL.so.0";
    return nullptr;
}

}  // namespace

__CFBundle* CFBundleCreate(__CFURL const* url) {
    if (!url) return nullptr;
    if (const char* soname = systemFrameworkLibrary(url->path)) {
        // The library must exist for the bundle to exist, as a framework folder must.
        void* probe = dlopen(soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (!probe) probe = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
        if (!probe) return nullptr;
        std::lock_guard lock(bundlesMutex());
        for (auto* b : liveBundles()) {
            if (b->system && b->path == soname) {
                dlclose(probe);
                b->refs.fetch_add(1);
                return b;
            }
        }
        auto* bundle = new __CFBundle();
        bundle->path = soname;
        bundle->system = true;
        bundle->handle = probe;
        utf8ToWide(nameOf(url->path.substr(0, url->path.find(".framework"))).c_str(), bundle->identifier);
        liveBundles().push_back(bundle);
        return bundle;
    }
    std::string path;
    struct stat st {};
    if (!canonical(url->path.c_str(), path, st)) return nullptr;
    std::lock_guard lock(bundlesMutex());
    for (auto* b : liveBundles()) {
        if (b->device == st.st_dev && b->inode == st.st_ino) {
            b->refs.fetch_add(1);
            return b;
        }
    }
    auto* bundle = new __CFBundle();
    bundle->path = path;
    bundle->device = st.st_dev;
    bundle->inode = st.st_ino;
    std::string name = nameOf(path);
    constexpr std::string_view suffix = ".bundle";
    if (name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
    utf8ToWide(name.c_str(), bundle->identifier);
    liveBundles().push_back(bundle);
    return bundle;
}

bool CFBundleLoadExecutable(__CFBundle* bundle) {
    if (!bundle) return false;
    if (bundle->main) return true;
    {
        std::lock_guard lock(bundlesMutex());
        if (bundle->handle) return true;
    }
    // Only regular files are modules. The path is canonical (absolute), so
    // dlopen takes it as it is and searches nothing. The lock is not held while
    // the module's initialisers run.
    struct stat st {};
    if (stat(bundle->path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    void* handle = dlopen(bundle->path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    std::lock_guard lock(bundlesMutex());
    if (bundle->handle)
        dlclose(handle);  // another thread loaded it meanwhile
    else
        bundle->handle = handle;
    return true;
}

bool CFBundleIsExecutableLoaded(__CFBundle const* bundle) {
    return bundle && (bundle->main || bundle->handle);
}

void* CFBundleGetFunctionPointerForName(__CFBundle* bundle, __CFString const* name) {
    if (!bundle || !name) return nullptr;
    std::string symbol;
    if (!wideToUtf8(name->text, symbol) || symbol.empty() || symbol.find('\0') != std::string::npos)
        return nullptr;
    void* handle = RTLD_DEFAULT;
    if (!bundle->main) {
        std::lock_guard lock(bundlesMutex());
        handle = bundle->handle;
    }
    if (!handle) return nullptr;
    return dlsym(handle, symbol.c_str());
}

__CFBundle* CFBundleGetMainBundle() {
    static __CFBundle* main = makeMainBundle();
    return main;
}

__CFBundle* CFBundleGetBundleWithIdentifier(__CFString const* identifier) {
    if (!identifier || identifier->text.empty()) return nullptr;
    if (auto* main = CFBundleGetMainBundle(); main && main->identifier == identifier->text) return main;
    std::lock_guard lock(bundlesMutex());
    for (auto* b : liveBundles())
        if (b->identifier == identifier->text) return b;
    return nullptr;
}

__CFURL const* CFBundleCopyBundleURL(__CFBundle const* bundle) {
    if (!bundle || bundle->path.empty()) return nullptr;
    auto* url = new __CFURL();
    url->path = bundle->path;
    url->directory = bundle->main;
    return url;
}

__CFURL const* CFBundleCopyPrivateFrameworksURL(__CFBundle const* bundle) {
    if (!bundle || !bundle->main || bundle->frameworks.empty()) return nullptr;
    auto* url = new __CFURL();
    url->path = bundle->frameworks;
    url->directory = true;
    return url;
}


