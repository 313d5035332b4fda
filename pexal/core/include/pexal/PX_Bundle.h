#pragma once
// Bundle loader and path utilities.
//
// Devices, renderers, selectors and font engines live in plug-in bundles that
// export C entry points (PV_Device, PV_Renderer, ...). PV_Load_Dynamic_Routine
// finds a bundle file by name, loads it once per process, counts its uses and
// returns the address of one named entry point; PV_Unload_Dynamic_Routine gives
// one use back. A bundle is looked for first in the application's Frameworks
// folder (the folder that holds the library and its bundles), then in each
// absolute folder of a ';'-separated search path. Loading and unloading are not
// locked: callers serialise them.
//
// Beside the loader sit path functions between wide paths (32-bit characters),
// strings, URLs and file references of the platform layer, and the folders of
// the application and of the user. Returned wide strings are allocated with
// array new and owned by the caller; integer results are 0 on success and -1
// on failure.

#include <corefoundation/CFLayer.h>

#include <cstdint>

#include "pexal/PX_Object.h"

// Result of a load, written through an optional pointer.
enum PX_Dynamic_Load_Status : int32_t {
    PX_Dynamic_Load_OK = 0,          // the routine was found and its address returned
    PX_Dynamic_Load_Not_Found = 1,   // no bundle file, or no reference, URL or bundle object for it
    PX_Dynamic_Load_Failed = 2,      // the bundle was found but its executable did not load
    PX_Dynamic_Load_No_Routine = 5,  // the bundle is loaded but has no routine of that name
};

// Wide paths (including the found path of a bundle) must be shorter than this.
inline constexpr int PX_Path_Capacity = 1025;

// Returns the address of routine in the bundle file, or null; status may be null.
void* PV_Load_Dynamic_Routine(wchar_t const* file, wchar_t const* routine, wchar_t const* search_path,
                              PX_Dynamic_Load_Status* status);
// The same as PV_Load_Dynamic_Routine.
void* PV_Load_Current_Dynamic_Routine(wchar_t const* file, wchar_t const* routine, wchar_t const* search_path,
                                      PX_Dynamic_Load_Status* status);
// Gives back one use of the bundle file in directory (null or relative: the
// Frameworks folder); the last use unloads it. The routine is not used.
void PV_Unload_Dynamic_Routine(wchar_t const* file, wchar_t const* routine, wchar_t const* directory);
// True when the bundle file in directory (null or relative: the Frameworks
// folder) is loaded.
bool PX_Dynamic_Routine_Loaded(wchar_t const* file, wchar_t const* directory);

// One loaded bundle. Deleting the entry does not release the bundle object.
class DLL_Info {
public:
    FSRef file_reference;  // identity of the entry
    CFBundleRef bundle;    // owned by the entry
    int32_t use_count;
    bool loaded;  // true once the bundle's executable was loaded
};

// The registry of loaded bundles (at most one per process, kept in PEXAL).
class System_Info : public PX_Object {
public:
    System_Info();
    ~System_Info() override;
    System_Info(System_Info const&) = delete;
    System_Info& operator=(System_Info const&) = delete;

    // The process's registry, null when no bundle is registered.
    static System_Info* current();

    PX_PtrList<DLL_Info> entries;  // owns its items
};

// ---- Path functions -----------------------------------------------------------

// A new string with the same characters (caller releases); null when the text
// is null or not valid UTF-32.
CFStringRef WCharToCFString(wchar_t const* text);
// A new wide string with the string's characters; null for a null string.
wchar_t* CFStringToWChar(CFStringRef string);
// A new file URL of the POSIX path, marked as a directory; -1 when it cannot be made.
int PathToCFURL(wchar_t const* path, CFURLRef& url);
// Copies the URL's POSIX path into buffer, at most size characters (not
// terminated when the path fills the buffer).
int CFURLToPath(CFURLRef url, wchar_t* buffer, long size);
// File reference of an existing path; -1 when the path does not exist.
int PathToFSRef(wchar_t const* path, FSRef& ref);
// Copies the POSIX path of the reference into buffer, at most size characters
// (not terminated when the path fills the buffer).
int FSRefToPath(FSRef const& ref, wchar_t* buffer, long size);
// A new URL of the reference; null when it cannot be made.
CFURLRef CopyCFURLFromFSRef(FSRef const& ref);
// True when a file reference can be made for the path.
bool FileExists(wchar_t const* path);
// Path of the bundle with that identifier followed by suffix (null: none);
// null when there is no such bundle or no identifier.
wchar_t* GetBundlePath(wchar_t const* identifier, wchar_t const* suffix);
// Path of the application's main bundle (the installation folder, which holds
// the bin and lib folders) followed by suffix; null when it is unknown.
wchar_t* GetExecPath(wchar_t const* suffix);
// Path of the user's home folder followed by suffix; null when it cannot be found.
wchar_t* GetUserPath(wchar_t const* suffix);
// Path of the application's Frameworks folder (the folder holding this library
// and its bundles); null when it is unknown.
wchar_t* GetFrameworksPath();
