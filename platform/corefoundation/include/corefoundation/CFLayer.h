#pragma once

// Thin stand-in for the CoreFoundation and CoreServices services that the
// graphics interface library's bundle loader needs, backed by Linux:
//
// - strings hold 32-bit wide characters (valid UTF-32 only); their file-system
//   form is UTF-8;
// - URLs are file-system paths with a directory mark;
// - a file reference names an existing file or folder by device and inode, so
//   two paths that reach the same file give equal references;
// - a bundle is an ELF loadable module whose file is "<name>.bundle"; loading
//   its executable is dlopen, a function by name is dlsym, and releasing the
//   last reference of a loaded bundle is dlclose;
// - the main bundle is the installation that holds this library: its private
//   Frameworks folder is the folder of the library itself (<prefix>/lib, where
//   the build and the install put every library and bundle) and its own
//   folder is the one above (<prefix>);
// - the user's home folder is $HOME.
//
// Objects returned by functions whose names contain Create or Copy belong to
// the caller, who gives them back with Release. Objects returned by Get
// functions are not owned by the caller. Nothing here runs a shell.

// Opaque, reference-counted objects of the layer.
struct __CFString;
struct __CFURL;
struct __CFBundle;
struct __CFArray;

// Reference to an existing file or folder; 80 bytes, compared only through
// FSCompareFSRefs.
struct FSRef {
    unsigned char hidden[80];
};

// Object references as the callers name them.
typedef __CFString const* CFStringRef;
typedef __CFURL const* CFURLRef;
typedef __CFBundle* CFBundleRef;
typedef __CFArray const* CFArrayRef;
typedef __CFArray* CFMutableArrayRef;


// Gives back one reference; the object is destroyed with its last one. Null is
// allowed.
void CFRelease(__CFString const* object);
void CFRelease(__CFURL const* object);
void CFRelease(__CFBundle const* object);
void CFRelease(__CFArray const* object);

// ---- Strings ----------------------------------------------------------------

// A new string of count characters (count < 0: up to the terminating 0).
// Null when chars is null or a character is not a Unicode scalar value.
__CFString const* CFStringCreateWithWide(wchar_t const* chars, long count = -1);
// A new string from a UTF-8 file-system path; null when it is not valid UTF-8.
__CFString const* CFStringCreateWithFileSystemRepresentation(char const* path);
long CFStringGetLength(__CFString const* string);
// The characters, terminated by 0; valid while the string lives.
wchar_t const* CFStringGetCharacters(__CFString const* string);
// Writes the UTF-8 form with its terminator into buffer; false (buffer
// untouched) when it does not fit in size bytes.
bool CFStringGetFileSystemRepresentation(__CFString const* string, char* buffer, long size);

// ---- URLs -------------------------------------------------------------------

// A new file URL of the POSIX path; null for a null or empty path.
__CFURL const* CFURLCreateWithFileSystemPath(__CFString const* path, bool is_directory);
// A new string holding the URL's POSIX path.
__CFString const* CFURLCopyFileSystemPath(__CFURL const* url);
bool CFURLHasDirectoryPath(__CFURL const* url);

// ---- File references --------------------------------------------------------

// Makes the reference of an existing path (UTF-8); false when it does not exist.
bool FSPathMakeRef(char const* path, FSRef& ref);
// Writes the canonical UTF-8 path of the reference with its terminator; false
// when the reference was not made by this process or the path does not fit.
bool FSRefMakePath(FSRef const& ref, char* buffer, long size);
// True when both references name the same file.
bool FSCompareFSRefs(FSRef const& a, FSRef const& b);
// A new URL of the reference's path; null for an unknown reference.
__CFURL const* CFURLCreateFromFSRef(FSRef const& ref);
// Reference of the user's home folder ($HOME); false when unset or missing.
bool FSFindHomeFolder(FSRef& ref);

// ---- Bundles ----------------------------------------------------------------

// The bundle of the file the URL names, its executable not yet loaded; a
// second call for the same file returns the same bundle with one more
// reference. Null when the file does not exist.
__CFBundle* CFBundleCreate(__CFURL const* url);
// Loads the bundle's executable (once); false when it is not a loadable module.
bool CFBundleLoadExecutable(__CFBundle* bundle);
bool CFBundleIsExecutableLoaded(__CFBundle const* bundle);
// Address of the exported function of that name; null when the executable is
// not loaded or has no such symbol.
void* CFBundleGetFunctionPointerForName(__CFBundle* bundle, __CFString const* name);
// The main bundle (see above); null when this library's folder is unknown.
__CFBundle* CFBundleGetMainBundle();
// The main bundle or a live bundle whose identifier is the given one. A
// bundle's identifier is its file name without ".bundle"; the main bundle's is
// the executable's file name.
__CFBundle* CFBundleGetBundleWithIdentifier(__CFString const* identifier);
// A new URL of the bundle's file (the main bundle: the installation folder).
__CFURL const* CFBundleCopyBundleURL(__CFBundle const* bundle);
// A new URL of the bundle's private Frameworks folder (the main bundle: the
// library folder); null for any other bundle.
__CFURL const* CFBundleCopyPrivateFrameworksURL(__CFBundle const* bundle);



// ---- URL arrays and byte URLs ----------------------------------------------

// Text encodings of CFURLCreateWithBytes.
inline constexpr unsigned kCFStringEncodingUTF8 = 0x08000100;
inline constexpr unsigned kCFStringEncodingUTF32LE = 0x1c000100;

// A file URL of a path given as bytes in an encoding (UTF-8 or UTF-32 little
// endian); base must be null. Null for other encodings or bad bytes.
__CFURL const* CFURLCreateWithBytes(void const* allocator, unsigned char const* bytes, long length,
                                    unsigned encoding, __CFURL const* base);

// A growable array of URLs that retains what it holds.
__CFArray* CFArrayCreateMutable(void const* allocator, long capacity, void const* callbacks);
void CFArrayAppendValue(__CFArray* array, __CFURL const* url);
long CFArrayGetCount(__CFArray const* array);
// Not owned by the caller.
__CFURL const* CFArrayGetURLAtIndex(__CFArray const* array, long index);
