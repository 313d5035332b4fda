#pragma once
// CZipException: the one exception type of the zip archive layer. Every
// failure of an archive, memory file or plain file operation is thrown as a
// CZipException carrying a cause code and, where known, the file concerned.

#include <exception>
#include <string>

class CZipException : public std::exception {
public:
    enum ZipErrors {
        generic = 100,
        badZipFile,      // not a zip archive, or an inconsistent one
        badCrc,          // an entry's data does not match its checksum
        badSize,         // an entry's data does not match its recorded size
        tooManyEntries,  // beyond what the caller can index
        notWritable,     // opened for writing where the process cannot write
        badName,         // an entry name that cannot be converted or is too long
        tooBig,          // a size beyond the 32-bit or memory bounds of the caller
        fileError,       // an operating-system file call failed
        memError,        // a memory file cannot grow or has no room
        badState,        // an operation on a closed archive or file
    };

    explicit CZipException(int cause = generic, const char* fileName = nullptr, const char* detail = nullptr);

    [[noreturn]] static void Throw(int cause = generic, const char* fileName = nullptr,
                                   const char* detail = nullptr);

    const char* what() const noexcept override { return m_szMessage.c_str(); }

    int m_iCause;
    std::string m_szFileName;

private:
    std::string m_szMessage;
};
