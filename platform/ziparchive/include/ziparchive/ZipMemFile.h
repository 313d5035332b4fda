#pragma once
// CZipMemFile: a growable in-memory file. It holds a buffer (its capacity),
// the length of the data in it and a position. Writing past the capacity
// enlarges the buffer by whole grow steps; a file with a grow step of 0
// cannot grow. An owning file frees its buffer; an attached one (over a
// caller's buffer) never frees or reallocates it.
//
// Sizes and positions are 64-bit. Failures throw CZipException.

#include <cstddef>
#include <cstdint>
#include <cstring>

class CZipMemFile {
public:
    enum SeekFrom { begin = 0, current = 1, end = 2 };

    // An empty owning file.
    explicit CZipMemFile(size_t growBy = 1024);
    // A file attached to a caller's buffer of size bytes, all of them data.
    CZipMemFile(unsigned char* buffer, size_t size, size_t growBy = 0);
    ~CZipMemFile();
    CZipMemFile(const CZipMemFile&) = delete;
    CZipMemFile& operator=(const CZipMemFile&) = delete;

    // Attaches to a caller's buffer (size bytes of data), freeing an owned one
    // first; the position goes to 0. The file does not own the buffer.
    void Attach(unsigned char* buffer, size_t size, size_t growBy = 0);
    // Hands the buffer to the caller (to be freed with free()) and leaves the
    // file empty. An attached buffer is returned too, still the caller's.
    unsigned char* Detach();

    size_t GetLength() const { return m_nDataSize; }
    // Sets the data length, growing the buffer when needed (new bytes are
    // zero); a position past the new end moves to it.
    void SetLength(size_t length);
    size_t GetPosition() const { return m_nPos; }
    // Moves the position; a resulting position before 0 throws and leaves it
    // unchanged. Any other origin is taken as begin. Returns the position.
    long long Seek(long long offset, int from);
    void SeekToBegin() { m_nPos = 0; }

    // Reads up to count bytes at the position; the number read.
    size_t Read(void* buffer, size_t count);
    // Writes count bytes at the position, growing the data; throws when the
    // buffer cannot grow to hold them. Writes that fit the buffer at or
    // before the end of the data are done in place.
    void Write(const void* buffer, size_t count)
    {
        if (m_nPos <= m_nDataSize && count <= m_nBufSize - m_nPos && count != 0) {
            std::memcpy(m_lpBuf + m_nPos, buffer, count);
            m_nPos += count;
            if (m_nPos > m_nDataSize)
                m_nDataSize = m_nPos;
            return;
        }
        WriteGrowing(buffer, count);
    }

    size_t GetBufferSize() const { return m_nBufSize; }
    unsigned char* GetBuffer() const { return m_lpBuf; }
    size_t GetGrowBy() const { return m_nGrowBy; }
    void SetGrowBy(size_t growBy) { m_nGrowBy = growBy; }
    bool IsOwner() const { return m_bAutoDelete; }
    // Frees an owned buffer and empties the file.
    void Close();

private:
    void Grow(size_t needed);
    void WriteGrowing(const void* buffer, size_t count);

    size_t m_nGrowBy;
    size_t m_nPos;
    size_t m_nBufSize;
    size_t m_nDataSize;
    unsigned char* m_lpBuf;
    bool m_bAutoDelete;
};
