#include "pexal/PX_String.h"

#include "win32emu/win32emu.h"

#include <cstdarg>
#include <cwchar>
#include <limits>
#include <new>
#include <utility>

namespace {

// A buffer of length + 1 characters. A size that would overflow asks for the
// largest size, which the allocator refuses.
wchar_t* new_buffer(long long length)
{
    constexpr size_t max_chars = std::numeric_limits<size_t>::max() / sizeof(wchar_t);
    size_t const n = (length < 0 || static_cast<unsigned long long>(length) + 1 > max_chars)
                         ? std::numeric_limits<size_t>::max()
                         : static_cast<size_t>(length) + 1;
    if (n == std::numeric_limits<size_t>::max())
        throw std::bad_array_new_length();
    return new wchar_t[n];
}

int text_length(wchar_t const* text)
{
    size_t const n = std::wcslen(text);
    if (n >= static_cast<size_t>(std::numeric_limits<int>::max()))
        throw std::bad_array_new_length();
    return static_cast<int>(n);
}

}  // namespace

PX_String::PX_String() : m_text(nullptr), m_length(-1) {}

PX_String::PX_String(wchar_t const* text) : m_text(nullptr), m_length(-1)
{
    if (text == nullptr)
        return;
    int const n = text_length(text);
    m_text = new_buffer(n);
    std::wmemcpy(m_text, text, static_cast<size_t>(n) + 1);
    m_length = n;
}

PX_String::PX_String(PX_String const& other) : m_text(nullptr), m_length(-1)
{
    if (other.m_text == nullptr)
        return;
    m_text = new_buffer(other.m_length);
    std::wmemcpy(m_text, other.m_text, static_cast<size_t>(other.m_length) + 1);
    m_length = other.m_length;
}

PX_String::PX_String(PX_String&& other) noexcept : m_text(other.m_text), m_length(other.m_length)
{
    other.m_text = nullptr;
    other.m_length = -1;
}

PX_String& PX_String::operator=(PX_String&& other) noexcept
{
    if (this != &other) {
        delete[] m_text;
        m_text = std::exchange(other.m_text, nullptr);
        m_length = std::exchange(other.m_length, -1);
    }
    return *this;
}

PX_String::~PX_String()
{
    delete[] m_text;
}

void* PX_String::alloc(unsigned long size)
{
    return ::operator new(size);
}

void PX_String::operator delete(void* memory)
{
    ::operator delete(memory);
}

void PX_String::copy(PX_String const& other)
{
    if (m_text == other.m_text)
        return;
    if (other.m_text == nullptr) {
        delete[] m_text;
        m_text = nullptr;
        m_length = -1;
        return;
    }
    if (m_length != other.m_length || m_text == nullptr) {
        wchar_t* const fresh = new_buffer(other.m_length);
        delete[] m_text;
        m_text = fresh;
    }
    std::wmemcpy(m_text, other.m_text, static_cast<size_t>(other.m_length) + 1);
    m_length = other.m_length;
}

void PX_String::copy(wchar_t const* text)
{
    if (text == nullptr) {
        delete[] m_text;
        m_text = nullptr;
        m_length = -1;
        return;
    }
    // The text may be our own buffer: copy before freeing.
    int const n = text_length(text);
    wchar_t* const fresh = new_buffer(n);
    std::wmemcpy(fresh, text, static_cast<size_t>(n) + 1);
    delete[] m_text;
    m_text = fresh;
    m_length = n;
}

void PX_String::concatenate(PX_String const& other)
{
    if (other.m_text == nullptr)
        return;
    int const own = m_length > 0 ? m_length : 0;
    int const add = other.m_length;
    wchar_t* const fresh = new_buffer(static_cast<long long>(own) + add);
    if (own > 0)
        std::wmemcpy(fresh, m_text, static_cast<size_t>(own));
    std::wmemcpy(fresh + own, other.m_text, static_cast<size_t>(add) + 1);  // may be our own buffer
    delete[] m_text;
    m_text = fresh;
    m_length = own + add;
}

void PX_String::concatenate(wchar_t const* text)
{
    if (text == nullptr)
        return;
    int const own = m_length > 0 ? m_length : 0;
    int const add = text_length(text);
    wchar_t* const fresh = new_buffer(static_cast<long long>(own) + add);
    if (own > 0)
        std::wmemcpy(fresh, m_text, static_cast<size_t>(own));
    std::wmemcpy(fresh + own, text, static_cast<size_t>(add) + 1);
    delete[] m_text;
    m_text = fresh;
    m_length = own + add;
}

bool PX_String::compare(PX_String const& other) const
{
    if (m_length <= 0 && other.m_length <= 0)
        return true;
    if (m_length != other.m_length)
        return false;
    return std::wmemcmp(m_text, other.m_text, static_cast<size_t>(m_length)) == 0;
}

bool PX_String::compare(wchar_t const* text) const
{
    bool const text_empty = text == nullptr || text[0] == L'\0';
    if (m_length <= 0)
        return text_empty;
    if (text_empty)
        return false;
    return std::wcscmp(m_text, text) == 0;
}

void PX_String::format_text(wchar_t const* format, void* args_pointer)
{
    va_list& args = *static_cast<va_list*>(args_pointer);
    int const count = _vscwprintf(format, args);
    if (count < 0) {
        copy(static_cast<wchar_t const*>(nullptr));
        return;
    }
    wchar_t* const scratch = new_buffer(count);
    int const written = vswprintf_s(scratch, static_cast<unsigned long>(count) + 1, format, args);
    if (written < 0) {
        delete[] scratch;
        copy(static_cast<wchar_t const*>(nullptr));
        return;
    }
    // A conversion that wrote a NUL ends the string there.
    int const n = static_cast<int>(std::wcslen(scratch));
    wchar_t* fresh = nullptr;
    try {
        fresh = new_buffer(n);
    } catch (...) {
        delete[] scratch;
        throw;
    }
    std::wmemcpy(fresh, scratch, static_cast<size_t>(n) + 1);
    delete[] scratch;
    delete[] m_text;
    m_text = fresh;
    m_length = n;
}

int PX_String::Format(wchar_t const* format, ...)
{
    if (format == nullptr) {
        copy(static_cast<wchar_t const*>(nullptr));
        return 0;
    }
    if (format[0] == L'\0') {
        copy(L"");
        return 0;
    }
    va_list args;
    va_start(args, format);
    try {
        format_text(format, &args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return m_length > 0 ? m_length : 0;
}

int PX_String::Format(PX_String format, ...)
{
    if (format.m_length <= 0) {
        copy(format);
        return format.m_length > 0 ? format.m_length : 0;
    }
    va_list args;
    va_start(args, format);
    try {
        format_text(format.m_text, &args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return m_length > 0 ? m_length : 0;
}

PX_String operator+(PX_String const& a, PX_String const& b)
{
    PX_String result(a);
    if (!b.is_null())
        result.concatenate(b);
    return result;
}

PX_String operator+(wchar_t const* a, PX_String const& b)
{
    PX_String result(a);
    if (!b.is_null())
        result.concatenate(b);
    return result;
}

PX_String operator+(PX_String const& a, wchar_t const* b)
{
    PX_String result(a);
    result.concatenate(b);
    return result;
}
