#include "ziparchive/ZipArchive.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

// ---------------------------------------------------------------------------
// CZipException

CZipException::CZipException(int cause, const char* fileName, const char* detail)
    : m_iCause(cause), m_szFileName(fileName ? fileName : "")
{
    m_szMessage = "zip error " + std::to_string(cause);
    if (detail && *detail)
        m_szMessage += std::string(": ") + detail;
    if (!m_szFileName.empty())
        m_szMessage += " (" + m_szFileName + ")";
}

void CZipException::Throw(int cause, const char* fileName, const char* detail)
{
    throw CZipException(cause, fileName, detail);
}

// ---------------------------------------------------------------------------
// ZipPlatform and the header

uint32_t ZipPlatform::GetDefaultDirAttributes()
{
    return S_IFDIR | 0755;
}

uint32_t ZipPlatform::GetDefaultAttributes()
{
    return S_IFREG | 0644;
}

const char* CZipFileHeader::GetFileName(bool) const
{
    return m_szFileName.c_str();
}

void CZipFileHeader::SetFileName(const char* name, bool)
{
    m_szFileName = name ? name : "";
}

bool CZipFileHeader::IsDirectory() const
{
    return !m_szFileName.empty() && m_szFileName.back() == '/';
}

CZipAddNewFileInfo::CZipAddNewFileInfo(CZipMemFile* file, const char* nameInZip)
    : m_pFile(file), m_szFileNameInZip(nameInZip ? nameInZip : "")
{
}

// ---------------------------------------------------------------------------
// CZipArchive

namespace {

// The 22-byte end record of an archive with no entries.
constexpr unsigned char kEmptyArchive[22] = {'P', 'K', 5, 6};

std::string LibzipError(zip_error_t* error)
{
    return zip_error_strerror(error);
}

std::string LibzipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

int CauseOf(int libzipCode)
{
    switch (libzipCode) {
    case ZIP_ER_CRC:
        return CZipException::badCrc;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_EOF:
        return CZipException::badZipFile;
    case ZIP_ER_MEMORY:
        return CZipException::memError;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_RENAME:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_REMOVE:
        return CZipException::fileError;
    default:
        return CZipException::generic;
    }
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The process's file-creation mask, read without changing it.
mode_t CurrentUmask()
{
    FILE* status = std::fopen("/proc/self/status", "re");
    mode_t mask = 022;
    if (status == nullptr)
        return mask;
    char line[128];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Umask:", 6) == 0) {
            mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
            break;
        }
    }
    std::fclose(status);
    return mask;
}

struct ZipFileCloser {
    void operator()(zip_file_t* file) const
    {
        if (file)
            zip_fclose(file);
    }
};

}  // namespace

CZipArchive::CZipArchive() = default;

CZipArchive::~CZipArchive()
{
    DropArchive();
}

bool CZipArchive::IsClosed() const
{
    return m_pArchive == nullptr;
}

void CZipArchive::CheckOpen() const
{
    if (m_pArchive == nullptr)
        CZipException::Throw(CZipException::badState, nullptr, "the archive is closed");
}

void CZipArchive::DropArchive()
{
    if (m_pArchive)
        zip_discard(m_pArchive);
    m_pArchive = nullptr;
    if (m_pMemSource)
        zip_source_free(m_pMemSource);
    m_pMemSource = nullptr;
    m_pMemFile = nullptr;
    m_headers.clear();
    m_bNewFileOpen = false;
    m_iMode = 0;
    m_szPath.clear();
}

void CZipArchive::Open(const char* path, int mode, uint64_t volumeSize)
{
    if (m_pArchive)
        CZipException::Throw(CZipException::badState, path, "the archive is already open");
    if (path == nullptr || *path == '\0')
        CZipException::Throw(CZipException::fileError, nullptr, "no archive name");
    if (volumeSize != 0)
        CZipException::Throw(CZipException::generic, path, "multi-volume archives are not supported");
    int flags = 0;
    switch (mode) {
    case zipOpen:
        // Writing replaces the file through a temporary file in its folder:
        // both must be writable.
        if (::access(path, W_OK) != 0 || ::access(FolderOf(path).c_str(), W_OK | X_OK) != 0)
            CZipException::Throw(CZipException::notWritable, path, "the archive cannot be written");
        flags = ZIP_CHECKCONS;
        break;
    case zipOpenReadOnly:
        flags = ZIP_RDONLY | ZIP_CHECKCONS;
        break;
    case zipCreate:
        flags = ZIP_CREATE | ZIP_TRUNCATE;
        break;
    default:
        CZipException::Throw(CZipException::generic, path, "unknown open mode");
    }
    if (mode != zipCreate) {
        struct stat info {};
        if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
            CZipException::Throw(CZipException::fileError, path, "no such archive file");
    }
    int error = 0;
    m_pArchive = zip_open(path, flags, &error);
    if (m_pArchive == nullptr)
        CZipException::Throw(CauseOf(error), path, LibzipError(error).c_str());
    m_szPath = path;
    m_iMode = mode;
}

void CZipArchive::Open(CZipMemFile& memFile, int mode, bool)
{
    if (m_pArchive)
        CZipException::Throw(CZipException::badState, nullptr, "the archive is already open");
    zip_error_t error;
    zip_error_init(&error);
    if (mode == zipOpen || mode == zipOpenReadOnly) {
        zip_source_t* source =
            zip_source_buffer_create(memFile.GetBuffer(), memFile.GetLength(), 0, &error);
        if (source == nullptr) {
            const std::string text = LibzipError(&error);
            zip_error_fini(&error);
            CZipException::Throw(CZipException::memError, nullptr, text.c_str());
        }
        m_pArchive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (m_pArchive == nullptr) {
            zip_source_free(source);
            const int code = zip_error_code_zip(&error);
            const std::string text = LibzipError(&error);
            zip_error_fini(&error);
            CZipException::Throw(CauseOf(code), nullptr, text.c_str());
        }
    } else if (mode == zipCreate) {
        zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (source == nullptr) {
            const std::string text = LibzipError(&error);
            zip_error_fini(&error);
            CZipException::Throw(CZipException::memError, nullptr, text.c_str());
        }
        // Kept alive past zip_close so that its bytes can be read back.
        zip_source_keep(source);
        m_pArchive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
        if (m_pArchive == nullptr) {
            zip_source_free(source);
            zip_source_free(source);
            const std::string text = LibzipError(&error);
            zip_error_fini(&error);
            CZipException::Throw(CZipException::generic, nullptr, text.c_str());
        }
        m_pMemSource = source;
        m_pMemFile = &memFile;
    } else {
        zip_error_fini(&error);
        CZipException::Throw(CZipException::generic, nullptr, "unknown open mode");
    }
    zip_error_fini(&error);
    m_iMode = mode;
}

void CZipArchive::WriteEmptyArchive()
{
    if (m_pMemFile) {
        m_pMemFile->SetLength(0);
        m_pMemFile->SeekToBegin();
        m_pMemFile->Write(kEmptyArchive, sizeof kEmptyArchive);
        m_pMemFile->SeekToBegin();
        return;
    }
    // Through a temporary file renamed over the target, as libzip writes.
    std::string temporary = m_szPath + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        CZipException::Throw(CZipException::fileError, m_szPath.c_str(), std::strerror(errno));
    bool ok = ::fchmod(fd, 0666 & ~CurrentUmask()) == 0 &&
              ::write(fd, kEmptyArchive, sizeof kEmptyArchive) == static_cast<ssize_t>(sizeof kEmptyArchive);
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temporary.c_str(), m_szPath.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        CZipException::Throw(CZipException::fileError, m_szPath.c_str(), std::strerror(saved));
    }
}

void CZipArchive::Close(int afterException, bool)
{
    if (m_pArchive == nullptr)
        return;
    if (afterException != 0) {
        DropArchive();
        return;
    }
    const std::string path = m_szPath;
    try {
        if (m_iMode == zipCreate && zip_get_num_entries(m_pArchive, 0) == 0) {
            // libzip writes no file for an archive without entries.
            zip_discard(m_pArchive);
            m_pArchive = nullptr;
            WriteEmptyArchive();
        } else {
            if (zip_close(m_pArchive) != 0) {
                const int code = zip_error_code_zip(zip_get_error(m_pArchive));
                const std::string text = zip_strerror(m_pArchive);
                CZipException::Throw(CauseOf(code), path.empty() ? nullptr : path.c_str(), text.c_str());
            }
            m_pArchive = nullptr;
            if (m_pMemSource) {
                // Copy the written archive into the memory file.
                zip_stat_t info;
                zip_stat_init(&info);
                if (zip_source_stat(m_pMemSource, &info) != 0 || zip_source_open(m_pMemSource) != 0)
                    CZipException::Throw(CZipException::memError, nullptr, "cannot read the written archive");
                m_pMemFile->SetLength(0);
                m_pMemFile->SeekToBegin();
                unsigned char chunk[65536];
                zip_int64_t n = 0;
                while ((n = zip_source_read(m_pMemSource, chunk, sizeof chunk)) > 0)
                    m_pMemFile->Write(chunk, static_cast<size_t>(n));
                zip_source_close(m_pMemSource);
                if (n < 0)
                    CZipException::Throw(CZipException::memError, nullptr, "cannot read the written archive");
                m_pMemFile->SeekToBegin();
            }
        }
    } catch (...) {
        DropArchive();
        throw;
    }
    DropArchive();
}

uint64_t CZipArchive::GetCount() const
{
    CheckOpen();
    const zip_int64_t n = zip_get_num_entries(m_pArchive, 0);
    return n < 0 ? 0 : static_cast<uint64_t>(n);
}

CZipFileHeader* CZipArchive::GetFileInfo(uint64_t index)
{
    CheckOpen();
    if (index >= GetCount())
        return nullptr;
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(m_pArchive, index, 0, &info) != 0 || !(info.valid & ZIP_STAT_NAME))
        return nullptr;
    if (m_headers.size() <= index)
        m_headers.resize(index + 1);
    if (!m_headers[index])
        m_headers[index] = std::make_unique<CZipFileHeader>();
    CZipFileHeader& header = *m_headers[index];
    header.m_szFileName = info.name;
    header.m_uUncomprSize = (info.valid & ZIP_STAT_SIZE) ? info.size : 0;
    header.m_uComprSize = (info.valid & ZIP_STAT_COMP_SIZE) ? info.comp_size : 0;
    header.m_uCrc32 = (info.valid & ZIP_STAT_CRC) ? info.crc : 0;
    header.m_tModTime = (info.valid & ZIP_STAT_MTIME) ? info.mtime : 0;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    header.m_uExternalAttr = 0;
    if (zip_file_get_external_attributes(m_pArchive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX)
        header.m_uExternalAttr = attributes >> 16;
    return &header;
}

void CZipArchive::ExtractFile(uint64_t index, CZipMemFile& memFile, bool rewind, unsigned long bufSize)
{
    const CZipFileHeader* header = GetFileInfo(index);
    if (header == nullptr)
        CZipException::Throw(CZipException::generic, nullptr, "no entry of that index");
    const uint64_t expected = header->GetUncompressedSize();
    const std::string name = header->GetFileName();
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(m_pArchive, index, 0));
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(m_pArchive));
        CZipException::Throw(CauseOf(code), name.c_str(), zip_strerror(m_pArchive));
    }
    std::vector<unsigned char> chunk(bufSize != 0 ? bufSize : 65536);
    const size_t start = memFile.GetPosition();
    uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), chunk.data(), chunk.size());
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(file.get()));
            CZipException::Throw(CauseOf(code), name.c_str(), zip_file_strerror(file.get()));
        }
        if (n == 0)
            break;
        total += static_cast<uint64_t>(n);
        if (total > expected)
            CZipException::Throw(CZipException::badSize, name.c_str(), "more data than the recorded size");
        memFile.Write(chunk.data(), static_cast<size_t>(n));
    }
    const int closed = zip_fclose(file.release());
    if (closed != 0)
        CZipException::Throw(CauseOf(closed), name.c_str(), LibzipError(closed).c_str());
    if (total != expected)
        CZipException::Throw(CZipException::badSize, name.c_str(), "less data than the recorded size");
    if (rewind)
        memFile.Seek(static_cast<long long>(start), CZipMemFile::begin);
}

void CZipArchive::ApplyHeader(uint64_t index, const CZipFileHeader& header, bool directory)
{
    uint32_t mode = header.m_uExternalAttr;
    if (mode == 0)
        mode = directory ? ZipPlatform::GetDefaultDirAttributes() : ZipPlatform::GetDefaultAttributes();
    const zip_uint32_t external = (mode << 16) | (directory ? 0x10u : 0u);
    if (zip_file_set_external_attributes(m_pArchive, index, 0, ZIP_OPSYS_UNIX, external) != 0 ||
        zip_file_set_mtime(m_pArchive, index, header.m_tModTime != 0 ? header.m_tModTime : time(nullptr), 0) != 0)
        CZipException::Throw(CZipException::generic, header.m_szFileName.c_str(), zip_strerror(m_pArchive));
}

void CZipArchive::OpenNewFile(CZipFileHeader& header, int level, const char* sourcePath, int replaceIndex)
{
    CheckOpen();
    if (m_bNewFileOpen)
        CZipException::Throw(CZipException::badState, nullptr, "a new entry is already open");
    if (sourcePath != nullptr || replaceIndex >= 0)
        CZipException::Throw(CZipException::generic, sourcePath, "only new entries without data are supported");
    const char* name = header.m_szFileName.c_str();
    if (*name == '\0')
        CZipException::Throw(CZipException::badName, nullptr, "an entry needs a name");
    const bool directory = header.IsDirectory();
    zip_int64_t index = -1;
    if (directory) {
        index = zip_dir_add(m_pArchive, name, ZIP_FL_ENC_GUESS);
    } else {
        zip_source_t* empty = zip_source_buffer(m_pArchive, nullptr, 0, 0);
        if (empty != nullptr) {
            index = zip_file_add(m_pArchive, name, empty, ZIP_FL_ENC_GUESS);
            if (index < 0)
                zip_source_free(empty);
        }
    }
    if (index < 0)
        CZipException::Throw(CZipException::generic, name, zip_strerror(m_pArchive));
    const zip_int32_t method = (directory || level == 0) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    const zip_uint32_t flags = (level > 0 && level <= 9) ? static_cast<zip_uint32_t>(level) : 0;
    if (zip_set_file_compression(m_pArchive, static_cast<zip_uint64_t>(index), method, flags) != 0)
        CZipException::Throw(CZipException::generic, name, zip_strerror(m_pArchive));
    ApplyHeader(static_cast<uint64_t>(index), header, directory);
    m_bNewFileOpen = true;
}

void CZipArchive::CloseNewFile(bool)
{
    m_bNewFileOpen = false;
}

void CZipArchive::AddNewFile(CZipAddNewFileInfo& info)
{
    CheckOpen();
    if (info.m_pFile == nullptr)
        CZipException::Throw(CZipException::generic, nullptr, "no data to add");
    const char* name = info.m_szFileNameInZip.c_str();
    if (*name == '\0' || info.m_szFileNameInZip.back() == '/')
        CZipException::Throw(CZipException::badName, name, "a file entry needs a name not ending in '/'");
    zip_source_t* source =
        zip_source_buffer(m_pArchive, info.m_pFile->GetBuffer(), info.m_pFile->GetLength(), 0);
    if (source == nullptr)
        CZipException::Throw(CZipException::memError, name, zip_strerror(m_pArchive));
    zip_int64_t index = -1;
    if (info.m_iReplaceIndex >= 0) {
        const auto replaced = static_cast<zip_uint64_t>(info.m_iReplaceIndex);
        if (zip_file_replace(m_pArchive, replaced, source, 0) == 0) {
            index = info.m_iReplaceIndex;
            const char* old = zip_get_name(m_pArchive, replaced, 0);
            if (old && std::strcmp(old, name) != 0 && zip_file_rename(m_pArchive, replaced, name, ZIP_FL_ENC_GUESS) != 0)
                CZipException::Throw(CZipException::generic, name, zip_strerror(m_pArchive));
        }
    } else {
        index = zip_file_add(m_pArchive, name, source, ZIP_FL_ENC_GUESS);
    }
    if (index < 0) {
        zip_source_free(source);
        CZipException::Throw(CZipException::generic, name, zip_strerror(m_pArchive));
    }
    const int level = info.m_iComprLevel;
    const zip_int32_t method = level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    const zip_uint32_t flags = (level > 0 && level <= 9) ? static_cast<zip_uint32_t>(level) : 0;
    if (zip_set_file_compression(m_pArchive, static_cast<zip_uint64_t>(index), method, flags) != 0)
        CZipException::Throw(CZipException::generic, name, zip_strerror(m_pArchive));
    CZipFileHeader header;
    header.m_szFileName = info.m_szFileNameInZip;
    ApplyHeader(static_cast<uint64_t>(index), header, false);
}
