#pragma once
// Portable file-system access: PX_Directory lists the regular files of one
// folder by name, one at a time; PX_File reads and writes a file through the
// platform layer's file object.

#include <cstdint>

#include "pexal/PX_String.h"

namespace Morvane::Plandra::PAL::FileIO {
class File;
}

struct PX_Directory_Search;

class PX_Directory {
public:
    PX_Directory();
    explicit PX_Directory(wchar_t const* path);
    PX_Directory(PX_Directory const&) = delete;
    PX_Directory& operator=(PX_Directory const&) = delete;
    ~PX_Directory();

    // Keeps a copy of the path (null: none).
    void set_pathname(wchar_t const* path);
    wchar_t const* pathname() const { return m_pathname; }

    // Name (not path) of the first regular file of the folder, or an empty
    // string when there is none, the path is no folder, or the folder cannot
    // be read (error() then tells why).
    PX_String first_file();
    // Name of the next regular file, or an empty string at the end, without a
    // search, or on an error.
    PX_String next_file();
    void end_file_search();

    // The system error code of the last listing failure; 0 when the last
    // first_file or next_file met none.
    int error() const { return m_error; }

private:
    PX_String current_name();

    wchar_t* m_pathname;
    PX_Directory_Search* m_search;
    int m_error;
};

// Open modes of PX_File::open.
enum : int {
    PX_FILE_CREATE = 0,      // read and write, created or emptied
    PX_FILE_READ_WRITE = 1,  // read and write an existing file
    PX_FILE_READ = 2,        // read an existing file
};

class PX_File {
public:
    PX_File() : m_file(nullptr), m_pathname(nullptr) {}
    // The path is not copied: the caller keeps it alive while the file is used.
    explicit PX_File(wchar_t const* path) : m_file(nullptr), m_pathname(path) {}
    PX_File(PX_File const&) = delete;
    PX_File& operator=(PX_File const&) = delete;
    // Closes a file left open.
    ~PX_File();

    void set_pathname(wchar_t const* path) { m_pathname = path; }
    wchar_t const* pathname() const { return m_pathname; }

    // Opens the file (closing one already open); the platform file object, or
    // null without a path or when the file cannot be opened.
    Morvane::Plandra::PAL::FileIO::File* open(int mode);
    // 1 when a file was open and is now closed, else 0.
    int close();
    // Transfer exactly size bytes: 1 on success; 0 without an open file, when a
    // transfer fails, or when one moves no byte before all are done.
    int read(void* data, unsigned int size);
    int write(void* data, unsigned int size);

private:
    Morvane::Plandra::PAL::FileIO::File* m_file;
    wchar_t const* m_pathname;
};
