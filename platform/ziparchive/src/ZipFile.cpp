#include "ziparchive/ZipFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ziparchive/ZipException.h"

CZipFile::~CZipFile()
{
    if (m_hFile >= 0)
        ::close(m_hFile);
}

bool CZipFile::Open(const char* path, unsigned int mode, bool throwError)
{
    Close();
    if (path == nullptr) {
        if (throwError)
            CZipException::Throw(CZipException::fileError, nullptr, "no file name");
        return false;
    }
    int flags = O_CLOEXEC;
    if (mode & modeReadWrite)
        flags |= O_RDWR;
    else if (mode & modeWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode & modeCreate)
        flags |= O_CREAT | O_TRUNC;
    const int fd = ::open(path, flags, 0666);
    if (fd < 0) {
        if (throwError)
            CZipException::Throw(CZipException::fileError, path, std::strerror(errno));
        return false;
    }
    m_hFile = fd;
    m_szFileName = path;
    return true;
}

uint64_t CZipFile::GetLength() const
{
    struct stat info {};
    if (m_hFile < 0 || ::fstat(m_hFile, &info) != 0)
        CZipException::Throw(CZipException::fileError, m_szFileName.c_str(), "cannot read the file size");
    return static_cast<uint64_t>(info.st_size);
}

void CZipFile::Read(void* buffer, size_t count)
{
    if (m_hFile < 0)
        CZipException::Throw(CZipException::badState, nullptr, "the file is closed");
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::read(m_hFile, out, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            CZipException::Throw(CZipException::fileError, m_szFileName.c_str(),
                                 n == 0 ? "unexpected end of file" : std::strerror(errno));
        out += n;
        count -= static_cast<size_t>(n);
    }
}

void CZipFile::Write(const void* buffer, size_t count)
{
    if (m_hFile < 0)
        CZipException::Throw(CZipException::badState, nullptr, "the file is closed");
    const auto* in = static_cast<const unsigned char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::write(m_hFile, in, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            CZipException::Throw(CZipException::fileError, m_szFileName.c_str(), std::strerror(errno));
        in += n;
        count -= static_cast<size_t>(n);
    }
}

void CZipFile::Close()
{
    if (m_hFile < 0)
        return;
    const int rc = ::close(m_hFile);
    m_hFile = -1;
    if (rc != 0 && errno != EINTR)
        CZipException::Throw(CZipException::fileError, m_szFileName.c_str(), std::strerror(errno));
}
