#include "pexal/PX_Bundle.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "pexal/PX_Globals.h"

namespace {

struct StringReleaser {
    void operator()(CFStringRef s) const { CFRelease(s); }
};
struct UrlReleaser {
    void operator()(CFURLRef u) const { CFRelease(u); }
};
using CF_String = std::unique_ptr<__CFString const, StringReleaser>;
using CF_URL = std::unique_ptr<__CFURL const, UrlReleaser>;

// Result of GetFileFSRef when there is no application bundle to take the
// Frameworks folder from.
constexpr int No_Main_Bundle = -43;

// A new wide array holding text followed by suffix.
wchar_t* new_wide(std::wstring const& text, wchar_t const* suffix) {
    std::wstring all = text;
    if (suffix != nullptr) all += suffix;
    auto* out = new wchar_t[all.size() + 1];
    std::wmemcpy(out, all.c_str(), all.size() + 1);
    return out;
}

// The POSIX path of a URL as a wide string; false when there is none.
bool url_path(CFURLRef url, std::wstring& path) {
    CF_String s(CFURLCopyFileSystemPath(url));
    if (!s) return false;
    path.assign(CFStringGetCharacters(s.get()), static_cast<size_t>(CFStringGetLength(s.get())));
    return true;
}

// Copies text into buffer, at most size characters, padding with 0 like
// wcsncpy (no terminator when text fills the buffer).
int copy_bounded(std::wstring const& text, wchar_t* buffer, long size) {
    if (buffer == nullptr || size <= 0) return -1;
    std::wcsncpy(buffer, text.c_str(), static_cast<size_t>(size));
    return 0;
}

bool frameworks_folder(std::wstring& folder) {
    CFBundleRef main = CFBundleGetMainBundle();
    if (main == nullptr) return false;
    CF_URL url(CFBundleCopyPrivateFrameworksURL(main));
    return url && url_path(url.get(), folder);
}

// Looks for file in directory (null: the Frameworks folder). Returns 0 when
// it is not there; the length of the joined path plus one when that path is
// too long for a path buffer; otherwise the length of the path, which goes to
// found, with name_offset at the character after its last '/'.
size_t SearchPath(wchar_t const* directory, wchar_t const* file, std::wstring& found, size_t& name_offset) {
    std::wstring joined;
    if (directory == nullptr) {
        if (!frameworks_folder(joined)) return 0;
    } else {
        joined = directory;
    }
    joined += L'/';
    joined += file;
    if (!FileExists(joined.c_str())) return 0;
    if (joined.size() >= PX_Path_Capacity - 1) return joined.size() + 1;
    found = joined;
    name_offset = found.find_last_of(L'/') + 1;
    return found.size();
}

// File reference of file in directory; a null or relative directory means the
// Frameworks folder.
int GetFileFSRef(wchar_t const* file, wchar_t const* directory, FSRef& ref) {
    std::wstring path;
    if (directory == nullptr || directory[0] != L'/') {
        if (!frameworks_folder(path)) return No_Main_Bundle;
    } else {
        path = directory;
    }
    path += L'/';
    path += file;
    return PathToFSRef(path.c_str(), ref);
}

void set_status(PX_Dynamic_Load_Status* status, PX_Dynamic_Load_Status value) {
    if (status != nullptr) *status = value;
}

void delete_registry_if_empty() {
    System_Info* registry = System_Info::current();
    if (registry != nullptr && registry->entries.empty()) {
        delete registry;
        PEXAL.bundle_registry = nullptr;
    }
}

}  // namespace

// ---- Registry -------------------------------------------------------------------

System_Info::System_Info() : entries(true) {}

// Deleting the registry deletes its entries but releases no bundle: at exit the
// loaded bundles stay mapped while other exit code may still run in them.
System_Info::~System_Info() = default;

System_Info* System_Info::current() {
    return static_cast<System_Info*>(PEXAL.bundle_registry);
}

// ---- Loader ---------------------------------------------------------------------

void* PV_Load_Dynamic_Routine(wchar_t const* file, wchar_t const* routine, wchar_t const* search_path,
                              PX_Dynamic_Load_Status* status) {
    set_status(status, PX_Dynamic_Load_Not_Found);
    if (file == nullptr || file[0] == L'\0') return nullptr;

    // Find the file: the Frameworks folder first, then each piece of the
    // search path in order.
    std::wstring found;
    size_t name_offset = 0;
    size_t length = SearchPath(nullptr, file, found, name_offset);
    if (length == 0 || length > found.size()) {
        found.clear();
        if (search_path == nullptr || search_path[0] == L'\0') return nullptr;
        std::wstring const pieces(search_path);
        size_t start = 0;
        while (found.empty()) {
            if (start >= pieces.size()) return nullptr;
            size_t end = pieces.find(L';', start);
            if (end == std::wstring::npos) end = pieces.size();
            std::wstring const piece = pieces.substr(start, end - start);
            start = end + 1;
            // Empty pieces are skipped, and so are relative ones: a bundle is
            // never taken from wherever the process happens to run.
            if (piece.empty() || piece[0] != L'/') continue;
            length = SearchPath(piece.c_str(), file, found, name_offset);
            if (length == 0) continue;
            if (length > found.size()) return nullptr;  // the path is too long
        }
    }

    // The bundle's folder and its file reference.
    std::wstring const folder = found.substr(0, name_offset > 0 ? name_offset - 1 : 0);
    FSRef ref{};
    if (GetFileFSRef(found.c_str() + name_offset, folder.c_str(), ref) != 0) return nullptr;

    if (PEXAL.bundle_registry == nullptr) PEXAL.bundle_registry = new System_Info();
    System_Info* registry = System_Info::current();

    DLL_Info* entry = nullptr;
    for (auto* node = registry->entries.head(); node != nullptr; node = node->next) {
        if (FSCompareFSRefs(node->item->file_reference, ref)) {
            entry = node->item;
            ++entry->use_count;
            break;
        }
    }
    if (entry == nullptr) {
        // A registry is kept only while it has entries.
        CF_URL url(CopyCFURLFromFSRef(ref));
        CFBundleRef bundle = url ? CFBundleCreate(url.get()) : nullptr;
        if (bundle == nullptr) {
            delete_registry_if_empty();
            return nullptr;
        }
        if (!CFBundleLoadExecutable(bundle)) {
            CFRelease(bundle);
            delete_registry_if_empty();
            set_status(status, PX_Dynamic_Load_Failed);
            return nullptr;
        }
        // The bundle's initialisers may have loaded or unloaded bundles too.
        if (PEXAL.bundle_registry == nullptr) PEXAL.bundle_registry = new System_Info();
        registry = System_Info::current();
        entry = new DLL_Info{ref, bundle, 1, true};
        registry->entries.append(entry);
    }

    // The entry point, looked up by name on every call.
    CF_String name(WCharToCFString(routine));
    void* address = name ? CFBundleGetFunctionPointerForName(entry->bundle, name.get()) : nullptr;
    set_status(status, address != nullptr ? PX_Dynamic_Load_OK : PX_Dynamic_Load_No_Routine);
    return address;
}

void* PV_Load_Current_Dynamic_Routine(wchar_t const* file, wchar_t const* routine, wchar_t const* search_path,
                                      PX_Dynamic_Load_Status* status) {
    return PV_Load_Dynamic_Routine(file, routine, search_path, status);
}

void PV_Unload_Dynamic_Routine(wchar_t const* file, wchar_t const* /*routine*/, wchar_t const* directory) {
    System_Info* registry = System_Info::current();
    if (registry == nullptr || file == nullptr) return;
    FSRef ref{};
    if (GetFileFSRef(file, directory, ref) != 0) return;

    auto* node = registry->entries.head();
    while (node != nullptr) {
        auto* next = node->next;
        DLL_Info* entry = node->item;
        if (FSCompareFSRefs(entry->file_reference, ref)) {
            int32_t const before = entry->use_count--;
            if (before <= 1 && entry->loaded) {
                CFRelease(entry->bundle);
                entry->bundle = nullptr;
                registry->entries.remove(entry);  // deletes the entry
            }
        }
        node = next;
    }
    delete_registry_if_empty();
}

bool PX_Dynamic_Routine_Loaded(wchar_t const* file, wchar_t const* directory) {
    System_Info* registry = System_Info::current();
    if (registry == nullptr || file == nullptr) return false;
    FSRef ref{};
    if (GetFileFSRef(file, directory, ref) != 0) return false;
    for (auto* node = registry->entries.head(); node != nullptr; node = node->next)
        if (FSCompareFSRefs(node->item->file_reference, ref)) return true;
    return false;
}

// ---- Path functions ----------------------------------------------------------------

CFStringRef WCharToCFString(wchar_t const* text) {
    return CFStringCreateWithWide(text);
}

wchar_t* CFStringToWChar(CFStringRef string) {
    if (string == nullptr) return nullptr;
    return new_wide(
        std::wstring(CFStringGetCharacters(string), static_cast<size_t>(CFStringGetLength(string))),
        nullptr);
}

int PathToCFURL(wchar_t const* path, CFURLRef& url) {
    CF_String s(WCharToCFString(path));
    url = s ? CFURLCreateWithFileSystemPath(s.get(), true) : nullptr;
    return url != nullptr ? 0 : -1;
}

int CFURLToPath(CFURLRef url, wchar_t* buffer, long size) {
    std::wstring path;
    if (url == nullptr || !url_path(url, path)) return -1;
    return copy_bounded(path, buffer, size);
}

int PathToFSRef(wchar_t const* path, FSRef& ref) {
    CF_String s(WCharToCFString(path));
    if (!s) return -1;
    // File-system form of a path buffer: up to 4 UTF-8 bytes per character.
    char utf8[PX_Path_Capacity * 4];
    if (!CFStringGetFileSystemRepresentation(s.get(), utf8, sizeof utf8)) return -1;
    return FSPathMakeRef(utf8, ref) ? 0 : -1;
}

int FSRefToPath(FSRef const& ref, wchar_t* buffer, long size) {
    CF_URL url(CopyCFURLFromFSRef(ref));
    return url ? CFURLToPath(url.get(), buffer, size) : -1;
}

CFURLRef CopyCFURLFromFSRef(FSRef const& ref) {
    return CFURLCreateFromFSRef(ref);
}

bool FileExists(wchar_t const* path) {
    FSRef ref{};
    return PathToFSRef(path, ref) == 0;
}

wchar_t* GetBundlePath(wchar_t const* identifier, wchar_t const* suffix) {
    if (identifier == nullptr) return nullptr;
    CF_String id(WCharToCFString(identifier));
    CFBundleRef bundle = id ? CFBundleGetBundleWithIdentifier(id.get()) : nullptr;
    if (bundle == nullptr) return nullptr;
    CF_URL url(CFBundleCopyBundleURL(bundle));
    std::wstring path;
    if (!url || !url_path(url.get(), path)) return nullptr;
    return new_wide(path, suffix);
}

wchar_t* GetExecPath(wchar_t const* suffix) {
    CFBundleRef main = CFBundleGetMainBundle();
    if (main == nullptr) return nullptr;
    CF_URL url(CFBundleCopyBundleURL(main));
    std::wstring path;
    if (!url || !url_path(url.get(), path)) return nullptr;
    return new_wide(path, suffix);
}

wchar_t* GetUserPath(wchar_t const* suffix) {
    FSRef home{};
    if (!FSFindHomeFolder(home)) return nullptr;
    CF_URL url(CopyCFURLFromFSRef(home));
    std::wstring path;
    if (!url || !url_path(url.get(), path)) return nullptr;
    return new_wide(path, suffix);
}

wchar_t* GetFrameworksPath() {
    std::wstring folder;
    return frameworks_folder(folder) ? new_wide(folder, nullptr) : nullptr;
}
