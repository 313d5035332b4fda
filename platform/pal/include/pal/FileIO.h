#pragma once
// The platform's file object over POSIX I/O.

namespace Morvane::Plandra::PAL::FileIO {

// Character type of the path handed to openFile.
enum : int { kCharNarrow = 0, kCharWide = 1 };
// Open modes: read only, or read and write.
enum : int { kOpenRead = 1, kOpenReadWrite = 2 };
// Share modes are accepted for compatibility; POSIX files are always shared.
enum : int { kShareNone = 0, kShareRead = 1 };
// Creation modes: open an existing file, or create it (emptying an existing one).
enum : int { kOpenExisting = 0, kCreateAlways = 1 };

class File {
public:
    File();
    ~File();
    File(File const&) = delete;
    File& operator=(File const&) = delete;

    // Opens the file named by path (wchar_t const* for kCharWide, UTF-8 char
    // const* for kCharNarrow). Any open file is closed first. Returns false when
    // the path is null, a mode is unknown or the system refuses the file.
    bool openFile(void const* path, int char_type, int open_mode, int share_mode, int creation_mode);

    // Transfer up to count bytes; *transferred receives the number moved (0 on
    // failure). Interrupted calls are retried. Answer whether the call succeeded.
    bool readFromFile(void* buffer, unsigned int count, unsigned int* transferred) const;
    bool writeToFile(void const* buffer, unsigned int count, unsigned int* transferred) const;

    bool isOpen() const { return m_fd >= 0; }
    // Closes the file; true when one was open and closed cleanly.
    bool close();

private:
    int m_fd;
    int m_mode;
    long m_reserved;
};

}  // namespace Morvane::Plandra::PAL::FileIO
