#include "pexal/PX_Text.h"

#include <cstring>
#include <cwchar>

#include "record_arrays.h"

using namespace px_records;

namespace {

int narrow_length(char const* text, int length) {
    if (length >= 0) return length;
    return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

int wide_length(wchar_t const* text, int length) {
    if (length >= 0) return length;
    return text != nullptr ? static_cast<int>(std::wcslen(text)) : 0;
}

}  // namespace

void PX_Text_Data::own_position(PX_Point const* p) { position = new PX_Point(p != nullptr ? *p : PX_Point{0, 0, 0}); }

void PX_Text_Data::own_position(PX_Point_D const* p) {
    position_d = new PX_Point_D(p != nullptr ? *p : PX_Point_D{0, 0, 0});
}

void PX_Text_Data::own_narrow(char const* source) {
    text = allocate<char>(static_cast<long long>(length) + 1);
    if (source != nullptr) {
        std::memcpy(text, source, static_cast<size_t>(length));
        text[length] = '\0';
    }
}

void PX_Text_Data::own_wide(wchar_t const* source) {
    wide_text = allocate<wchar_t>(length);
    if (source != nullptr && length > 0) std::wmemcpy(wide_text, source, static_cast<size_t>(length));
}

PX_Text_Data::PX_Text_Data(PX_Point const* p, char const* t, int n, bool copy) {
    length = narrow_length(t, n);
    if (t == nullptr || copy) {
        flags = PX_TEXT_OWNS_POSITION | PX_TEXT_OWNS_TEXT;
        own_position(p);
        own_narrow(t);
    } else {
        position = const_cast<PX_Point*>(p);
        text = const_cast<char*>(t);
    }
}

PX_Text_Data::PX_Text_Data(PX_Point_D const* p, char const* t, int n, bool copy) {
    length = narrow_length(t, n);
    if (t == nullptr || copy) {
        flags = PX_TEXT_OWNS_POSITION | PX_TEXT_OWNS_TEXT;
        own_position(p);
        own_narrow(t);
    } else {
        position_d = const_cast<PX_Point_D*>(p);
        text = const_cast<char*>(t);
    }
}

PX_Text_Data::PX_Text_Data(PX_Point const* p, wchar_t const* t, int n, bool copy) {
    length = wide_length(t, n);
    if (t != nullptr || copy) {
        flags = PX_TEXT_OWNS_POSITION | PX_TEXT_OWNS_TEXT;
        own_position(p);
        own_wide(t);
    } else {
        position = const_cast<PX_Point*>(p);
    }
}

PX_Text_Data::PX_Text_Data(PX_Point_D const* p, wchar_t const* t, int n, bool copy) {
    length = wide_length(t, n);
    if (t != nullptr || copy) {
        flags = PX_TEXT_OWNS_POSITION | PX_TEXT_OWNS_TEXT;
        own_position(p);
        own_wide(t);
    } else {
        position_d = const_cast<PX_Point_D*>(p);
    }
}

PX_Text_Data::~PX_Text_Data() {
    if ((flags & PX_TEXT_OWNS_POSITION) != 0) {
        delete position;
        delete position_d;
    }
    if ((flags & PX_TEXT_OWNS_TEXT) != 0) {
        delete[] text;
        delete[] wide_text;
    }
}

PX_Text_Data* PX_Text_Data::copy() const {
    PX_Text_Data* result = new PX_Text_Data;
    try {
        result->flags = PX_TEXT_OWNS_POSITION | PX_TEXT_OWNS_TEXT;
        result->length = length;
        if (position_d != nullptr)
            result->own_position(position_d);
        else
            result->own_position(position);
        if (text != nullptr)
            result->own_narrow(text);
        else
            result->own_wide(wide_text);
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

PX_Text::PX_Text(PX_Point const* position, char const* text, int length, bool copy)
    : m_body(new PX_Text_Data(position, text, length, copy)) {}
PX_Text::PX_Text(PX_Point_D const* position, char const* text, int length, bool copy)
    : m_body(new PX_Text_Data(position, text, length, copy)) {}
PX_Text::PX_Text(PX_Point const* position, wchar_t const* text, int length, bool copy)
    : m_body(new PX_Text_Data(position, text, length, copy)) {}
PX_Text::PX_Text(PX_Point_D const* position, wchar_t const* text, int length, bool copy)
    : m_body(new PX_Text_Data(position, text, length, copy)) {}
