#pragma once
// The library's wide string: an owned, NUL-terminated buffer of exact size and a
// cached length, with value semantics. The null string (no buffer, length -1) and
// the empty string (one NUL, length 0) are distinct states.

#include <cstddef>

class PX_String {
public:
    PX_String();
    PX_String(wchar_t const* text);  // null pointer: the null string
    PX_String(PX_String const& other);
    PX_String(PX_String&& other) noexcept;
    PX_String& operator=(PX_String const& other)
    {
        copy(other);
        return *this;
    }
    PX_String& operator=(PX_String&& other) noexcept;
    PX_String& operator=(wchar_t const* text)
    {
        copy(text);
        return *this;
    }
    virtual ~PX_String();

    // Allocation of the string object itself, from the global allocation functions.
    static void* alloc(unsigned long size);
    static void operator delete(void* memory);

    void copy(PX_String const& other);
    void copy(wchar_t const* text);

    // Appending the null string changes nothing; otherwise a null target counts as empty.
    void concatenate(PX_String const& other);
    // Appending a null pointer changes nothing; a null target becomes empty first.
    void concatenate(wchar_t const* text);

    // Exact, case-sensitive equality; the null string equals the empty string.
    bool compare(PX_String const& other) const;
    // A null or empty string equals a null pointer or an empty text only.
    bool compare(wchar_t const* text) const;

    // printf-style formatting (%d, %ls, ...). Returns the new length, 0 when the
    // string ends up null. A formatting error leaves the null string.
    int Format(wchar_t const* format, ...);
    int Format(PX_String format, ...);

    wchar_t const* text() const { return m_text; }
    int length() const { return m_length; }
    bool is_null() const { return m_text == nullptr; }
    bool is_empty() const { return m_length <= 0; }

    friend bool operator==(PX_String const& a, PX_String const& b) { return a.compare(b); }
    friend bool operator==(PX_String const& a, wchar_t const* b) { return a.compare(b); }

private:
    void format_text(wchar_t const* format, void* args);

    wchar_t* m_text;
    int m_length;
};

PX_String operator+(PX_String const& a, PX_String const& b);
PX_String operator+(wchar_t const* a, PX_String const& b);
PX_String operator+(PX_String const& a, wchar_t const* b);
