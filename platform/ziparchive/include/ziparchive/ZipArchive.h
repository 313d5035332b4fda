#pragma once
// CZipArchive: a zip archive on disk or in a memory file, read and written
// through libzip. Entries are addressed by index in central-directory order.
// File entries are written deflated, directory entries (names ending in '/')
// stored with Unix directory attributes; zip64 records are used wherever the
// sizes need them. Every failure throws CZipException.
//
// Writing is transactional: changes are applied at Close. An archive on disk
// is written to a temporary file that replaces the old one only when complete,
// so a failed write keeps the previous file. An archive with no entries is
// written as the 22-byte end record alone.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ziparchive/ZipException.h"
#include "ziparchive/ZipFile.h"
#include "ziparchive/ZipMemFile.h"

struct zip;
struct zip_source;

// Attributes of entries in the convention of the zip format's Unix systems.
class ZipPlatform {
public:
    // Directory, rwxr-xr-x.
    static uint32_t GetDefaultDirAttributes();
    // Regular file, rw-r--r--.
    static uint32_t GetDefaultAttributes();
};

// The description of one entry.
class CZipFileHeader {
public:
    CZipFileHeader() = default;

    // The entry name in the current locale's multibyte form ('/'-separated).
    const char* GetFileName(bool clearBuffer = true) const;
    void SetFileName(const char* name, bool convertNow = false);
    // True when the name ends with '/'.
    bool IsDirectory() const;

    uint64_t GetUncompressedSize() const { return m_uUncomprSize; }
    uint64_t GetComprSize() const { return m_uComprSize; }
    uint32_t GetCrc() const { return m_uCrc32; }
    uint32_t GetSystemAttr() const { return m_uExternalAttr; }
    void SetSystemAttr(uint32_t attributes) { m_uExternalAttr = attributes; }
    time_t GetModificationTime() const { return m_tModTime; }
    void SetModificationTime(time_t t) { m_tModTime = t; }

private:
    friend class CZipArchive;
    std::string m_szFileName;
    uint64_t m_uUncomprSize = 0;
    uint64_t m_uComprSize = 0;
    uint32_t m_uCrc32 = 0;
    uint32_t m_uExternalAttr = 0;
    time_t m_tModTime = 0;
};

// What AddNewFile adds: the bytes of a memory file under a name.
struct CZipAddNewFileInfo {
    CZipAddNewFileInfo(CZipMemFile* file, const char* nameInZip);

    CZipMemFile* m_pFile;
    std::string m_szFileNameInZip;
    // Compression level: -1 the default (deflate), 0 stored, 1 to 9 deflate.
    int m_iComprLevel = -1;
    // An entry index the new entry replaces in place, or -1 (append).
    int m_iReplaceIndex = -1;
    unsigned long m_nBufSize = 65536;
};

class CZipArchive {
public:
    enum OpenMode {
        zipOpen = 1,          // an existing archive, for reading and writing
        zipOpenReadOnly = 3,  // an existing archive, for reading
        zipCreate = 4,        // a new archive, replacing any file of the name
    };

    CZipArchive();
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Opens an archive file. zipOpen refuses a file, or a folder to hold the
    // replacement, that the process cannot write. volumeSize must be 0.
    void Open(const char* path, int mode = zipOpen, uint64_t volumeSize = 0);
    // Opens an archive in a memory file. For zipOpen and zipOpenReadOnly the
    // memory file's data is read (it must stay unchanged while the archive is
    // open); for zipCreate the archive's bytes replace the memory file's data
    // at Close.
    void Open(CZipMemFile& memFile, int mode = zipOpen, bool autoClose = false);
    bool IsClosed() const;

    // Writes pending changes (unless afterException is non-zero, which drops
    // them) and closes. Closing a closed archive does nothing.
    void Close(int afterException = 0, bool updateTimeStamp = false);

    void SetSystemCompatibility(int system) { m_iArchiveSystCompatib = system; }
    int GetSystemCompatibility() const { return m_iArchiveSystCompatib; }

    // Entries in the archive, pending additions included.
    uint64_t GetCount() const;
    // The header of an entry, or null for an index out of range. The pointer
    // stays valid until the archive is closed.
    CZipFileHeader* GetFileInfo(uint64_t index);

    // Decompresses an entry into the memory file at its position. Throws when
    // the data does not match the recorded size or checksum.
    void ExtractFile(uint64_t index, CZipMemFile& memFile, bool rewind = true, unsigned long bufSize = 65536);

    // Adds an entry described by the header with no data (a directory entry
    // when the name ends in '/'), stored when level is 0. sourcePath must be
    // null; replaceIndex -1 appends.
    void OpenNewFile(CZipFileHeader& header, int level = -1, const char* sourcePath = nullptr,
                     int replaceIndex = -1);
    void CloseNewFile(bool afterException = false);

    // Adds the info's memory file as a file entry. The memory file must keep
    // its bytes until the archive is closed.
    void AddNewFile(CZipAddNewFileInfo& info);

private:
    void CheckOpen() const;
    void ApplyHeader(uint64_t index, const CZipFileHeader& header, bool directory);
    void DropArchive();
    void WriteEmptyArchive();

    zip* m_pArchive = nullptr;
    zip_source* m_pMemSource = nullptr;  // memory archives being created
    CZipMemFile* m_pMemFile = nullptr;
    std::string m_szPath;
    int m_iMode = 0;
    int m_iArchiveSystCompatib = 3;
    bool m_bNewFileOpen = false;
    std::vector<std::unique_ptr<CZipFileHeader>> m_headers;
};
