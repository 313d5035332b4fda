#include "ziparchive/ZipMemFile.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "ziparchive/ZipException.h"

CZipMemFile::CZipMemFile(size_t growBy)
    : m_nGrowBy(growBy), m_nPos(0), m_nBufSize(0), m_nDataSize(0), m_lpBuf(nullptr), m_bAutoDelete(true)
{
}

CZipMemFile::CZipMemFile(unsigned char* buffer, size_t size, size_t growBy)
    : m_nGrowBy(growBy), m_nPos(0), m_nBufSize(0), m_nDataSize(0), m_lpBuf(nullptr), m_bAutoDelete(true)
{
    Attach(buffer, size, growBy);
}

CZipMemFile::~CZipMemFile()
{
    Close();
}

void CZipMemFile::Attach(unsigned char* buffer, size_t size, size_t growBy)
{
    Close();
    m_lpBuf = buffer;
    m_nBufSize = buffer ? size : 0;
    m_nDataSize = m_nBufSize;
    m_nGrowBy = growBy;
    m_bAutoDelete = false;
}

unsigned char* CZipMemFile::Detach()
{
    unsigned char* buffer = m_lpBuf;
    m_lpBuf = nullptr;
    m_nBufSize = m_nDataSize = m_nPos = 0;
    m_bAutoDelete = true;
    return buffer;
}

void CZipMemFile::Close()
{
    if (m_bAutoDelete)
        std::free(m_lpBuf);
    m_lpBuf = nullptr;
    m_nBufSize = m_nDataSize = m_nPos = 0;
    m_bAutoDelete = true;
}

void CZipMemFile::Grow(size_t needed)
{
    if (needed <= m_nBufSize)
        return;
    if (m_nGrowBy == 0 || !m_bAutoDelete)
        CZipException::Throw(CZipException::memError, nullptr, "the memory file cannot grow");
    // Whole grow steps, computed without overflowing.
    const size_t missing = needed - m_nBufSize;
    const size_t steps = missing / m_nGrowBy + (missing % m_nGrowBy != 0 ? 1 : 0);
    if (steps > (std::numeric_limits<size_t>::max() - m_nBufSize) / m_nGrowBy)
        CZipException::Throw(CZipException::memError, nullptr, "the memory file is too large");
    const size_t newSize = m_nBufSize + steps * m_nGrowBy;
    auto* grown = static_cast<unsigned char*>(std::realloc(m_lpBuf, newSize));
    if (grown == nullptr)
        CZipException::Throw(CZipException::memError, nullptr, "out of memory");
    m_lpBuf = grown;
    m_nBufSize = newSize;
}

void CZipMemFile::SetLength(size_t length)
{
    Grow(length);
    if (length > m_nDataSize)
        std::memset(m_lpBuf + m_nDataSize, 0, length - m_nDataSize);
    m_nDataSize = length;
    if (m_nPos > length)
        m_nPos = length;
}

long long CZipMemFile::Seek(long long offset, int from)
{
    long long base = 0;
    if (from == current)
        base = static_cast<long long>(m_nPos);
    else if (from == end)
        base = static_cast<long long>(m_nDataSize);
    long long target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        CZipException::Throw(CZipException::generic, nullptr, "seek before the start of the memory file");
    m_nPos = static_cast<size_t>(target);
    return target;
}

size_t CZipMemFile::Read(void* buffer, size_t count)
{
    if (m_nPos >= m_nDataSize || count == 0)
        return 0;
    const size_t n = count < m_nDataSize - m_nPos ? count : m_nDataSize - m_nPos;
    std::memcpy(buffer, m_lpBuf + m_nPos, n);
    m_nPos += n;
    return n;
}

void CZipMemFile::WriteGrowing(const void* buffer, size_t count)
{
    if (count == 0)
        return;
    size_t end = 0;
    if (__builtin_add_overflow(m_nPos, count, &end))
        CZipException::Throw(CZipException::memError, nullptr, "the memory file is too large");
    Grow(end);
    if (m_nPos > m_nDataSize)
        std::memset(m_lpBuf + m_nDataSize, 0, m_nPos - m_nDataSize);
    std::memcpy(m_lpBuf + m_nPos, buffer, count);
    m_nPos = end;
    if (end > m_nDataSize)
        m_nDataSize = end;
}
