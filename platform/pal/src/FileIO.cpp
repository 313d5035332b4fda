#include "pal/FileIO.h"

#include "pal/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Morvane::Plandra::PAL::FileIO {

File::File() : m_fd(-1), m_mode(0), m_reserved(0) {}

File::~File()
{
    close();
}

bool File::openFile(void const* path, int char_type, int open_mode, int share_mode, int creation_mode)
{
    (void)share_mode;
    close();
    if (path == nullptr)
        return false;
    std::string name;
    if (char_type == kCharWide)
        name = FileSystem::narrow_path(static_cast<wchar_t const*>(path));
    else if (char_type == kCharNarrow)
        name = static_cast<char const*>(path);
    else
        return false;

    int flags = O_CLOEXEC;
    if (open_mode == kOpenRead)
        flags |= O_RDONLY;
    else if (open_mode == kOpenReadWrite)
        flags |= O_RDWR;
    else
        return false;
    if (creation_mode == kCreateAlways)
        flags |= O_CREAT | O_TRUNC;
    else if (creation_mode != kOpenExisting)
        return false;

    int fd;
    do {
        fd = ::open(name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_mode = open_mode;
    return true;
}

bool File::readFromFile(void* buffer, unsigned int count, unsigned int* transferred) const
{
    if (transferred != nullptr)
        *transferred = 0;
    if (m_fd < 0 || (buffer == nullptr && count > 0))
        return false;
    ssize_t n;
    do {
        n = ::read(m_fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return false;
    if (transferred != nullptr)
        *transferred = static_cast<unsigned int>(n);
    return true;
}

bool File::writeToFile(void const* buffer, unsigned int count, unsigned int* transferred) const
{
    if (transferred != nullptr)
        *transferred = 0;
    if (m_fd < 0 || m_mode != kOpenReadWrite || (buffer == nullptr && count > 0))
        return false;
    ssize_t n;
    do {
        n = ::write(m_fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return false;
    if (transferred != nullptr)
        *transferred = static_cast<unsigned int>(n);
    return true;
}

bool File::close()
{
    if (m_fd < 0)
        return false;
    int const result = ::close(m_fd);
    m_fd = -1;
    m_mode = 0;
    return result == 0;
}

}  // namespace Morvane::Plandra::PAL::FileIO
