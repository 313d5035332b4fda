#pragma once
// CZipFile: a plain file over a POSIX descriptor, used to fill memory files
// from disk and to write them back. Failures throw CZipException.

#include <cstddef>
#include <cstdint>
#include <string>

class CZipFile {
public:
    enum OpenModes {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,  // create, truncating an existing file
    };

    CZipFile() = default;
    ~CZipFile();
    CZipFile(const CZipFile&) = delete;
    CZipFile& operator=(const CZipFile&) = delete;

    // Opens the file; throws (or, with throwError false, answers false).
    bool Open(const char* path, unsigned int mode, bool throwError = true);
    bool IsClosed() const { return m_hFile < 0; }
    uint64_t GetLength() const;
    // Reads exactly count bytes or throws.
    void Read(void* buffer, size_t count);
    // Writes all count bytes or throws.
    void Write(const void* buffer, size_t count);
    void Close();

private:
    int m_hFile = -1;
    std::string m_szFileName;
};
