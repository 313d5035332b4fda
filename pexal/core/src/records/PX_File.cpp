#include "pexal/PX_File.h"

#include <boost/filesystem.hpp>
#include <boost/system/error_code.hpp>

#include <cwchar>
#include <string>

#include "pal/FileIO.h"
#include "pal/FileSystem.h"

namespace fs = boost::filesystem;
namespace pal_io = Morvane::Plandra::PAL::FileIO;
namespace pal_fs = Morvane::Plandra::PAL::FileSystem;

struct PX_Directory_Search {
    fs::directory_iterator it;
};

namespace {

// File names come from the file system in UTF-8; malformed bytes become U+FFFD.
std::wstring wide_name(std::string const& s) {
    std::wstring out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto const b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= s.size())) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        unsigned long c = extra == 0 ? b : b & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            auto const n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        if (!valid) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

PX_String empty_name() { return PX_String(L""); }

}  // namespace

// ---------------------------------------------------------------------------
// PX_Directory

PX_Directory::PX_Directory() : m_pathname(nullptr), m_search(nullptr), m_error(0) {}

PX_Directory::PX_Directory(wchar_t const* path) : PX_Directory() { set_pathname(path); }

PX_Directory::~PX_Directory() {
    end_file_search();
    delete[] m_pathname;
}

void PX_Directory::set_pathname(wchar_t const* path) {
    wchar_t* copy = nullptr;
    if (path != nullptr) {
        std::size_t const n = std::wcslen(path);
        copy = new wchar_t[n + 1];
        std::wmemcpy(copy, path, n + 1);
    }
    delete[] m_pathname;
    m_pathname = copy;
}

void PX_Directory::end_file_search() {
    delete m_search;
    m_search = nullptr;
}

// The name of the entry under the search, after skipping everything that is
// not a regular file (folders, links and others); empty at the end.
PX_String PX_Directory::current_name() {
    fs::directory_iterator const end;
    while (m_search->it != end) {
        boost::system::error_code ec;
        fs::file_status const st = m_search->it->symlink_status(ec);
        if (!ec && st.type() == fs::regular_file)
            return PX_String(wide_name(m_search->it->path().filename().string()).c_str());
        m_search->it.increment(ec);
        if (ec) {
            m_error = ec.value();
            end_file_search();
            return empty_name();
        }
    }
    return empty_name();
}

PX_String PX_Directory::first_file() {
    m_error = 0;
    end_file_search();
    if (m_pathname == nullptr) return empty_name();
    std::wstring path(m_pathname);
    wchar_t const separator = pal_fs::path_separator();
    if (path.empty() || path.back() != separator) path += separator;

    fs::path const folder(pal_fs::narrow_path(path.c_str()));
    boost::system::error_code ec;
    fs::file_status const st = fs::status(folder, ec);
    if (ec || !fs::is_directory(st)) return empty_name();

    fs::directory_iterator it(folder, ec);
    if (ec) {
        m_error = ec.value();  // a folder that cannot be read
        return empty_name();
    }
    m_search = new PX_Directory_Search{it};
    return current_name();
}

PX_String PX_Directory::next_file() {
    m_error = 0;
    if (m_search == nullptr || m_search->it == fs::directory_iterator()) return empty_name();
    boost::system::error_code ec;
    m_search->it.increment(ec);
    if (ec) {
        m_error = ec.value();
        end_file_search();
        return empty_name();
    }
    return current_name();
}

// ---------------------------------------------------------------------------
// PX_File

PX_File::~PX_File() { close(); }

pal_io::File* PX_File::open(int mode) {
    if (m_pathname == nullptr) return nullptr;
    close();
    int open_mode = pal_io::kOpenRead;
    int creation = pal_io::kOpenExisting;
    if (mode == PX_FILE_CREATE) {
        open_mode = pal_io::kOpenReadWrite;
        creation = pal_io::kCreateAlways;
    } else if (mode == PX_FILE_READ_WRITE) {
        open_mode = pal_io::kOpenReadWrite;
    }
    auto* file = new pal_io::File;
    if (!file->openFile(m_pathname, pal_io::kCharWide, open_mode, pal_io::kShareRead, creation)) {
        delete file;  // a file that cannot be opened is reported, not returned
        return nullptr;
    }
    m_file = file;
    return m_file;
}

int PX_File::close() {
    if (m_file == nullptr) return 0;
    m_file->close();
    delete m_file;
    m_file = nullptr;
    return 1;
}

int PX_File::read(void* data, unsigned int size) {
    if (m_file == nullptr) return 0;
    auto* at = static_cast<unsigned char*>(data);
    while (size > 0) {
        unsigned int moved = 0;
        if (!m_file->readFromFile(at, size, &moved) || moved == 0 || moved > size) return 0;
        at += moved;
        size -= moved;
    }
    return 1;
}

int PX_File::write(void* data, unsigned int size) {
    if (m_file == nullptr) return 0;
    auto const* at = static_cast<unsigned char const*>(data);
    while (size > 0) {
        unsigned int moved = 0;
        if (!m_file->writeToFile(at, size, &moved) || moved == 0 || moved > size) return 0;
        at += moved;
        size -= moved;
    }
    return 1;
}
