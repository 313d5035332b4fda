#pragma once
// Text records: a string of narrow or wide characters anchored at a point.

#include <cstdint>

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

enum : uint32_t {
    PX_TEXT_OWNS_POSITION = 0x1,
    PX_TEXT_OWNS_TEXT = 0x2,
};

class PX_Text_Data : public PX_Counted {
public:
    // Narrow text: owned (a copied position and length + 1 characters, zero
    // terminated when text is given) when text is null or copy is true, else
    // both borrowed. Wide text: owned (length characters, no terminator) unless
    // text is null and copy is false. A negative length stands for the length of
    // the zero-terminated text (0 without a text). A null position counts as
    // the origin when it has to be copied.
    PX_Text_Data(PX_Point const* position, char const* text, int length, bool copy);
    PX_Text_Data(PX_Point_D const* position, char const* text, int length, bool copy);
    PX_Text_Data(PX_Point const* position, wchar_t const* text, int length, bool copy);
    PX_Text_Data(PX_Point_D const* position, wchar_t const* text, int length, bool copy);
    PX_Text_Data(PX_Text_Data const&) = delete;
    ~PX_Text_Data() override;
    PX_Text_Data* copy() const override;

    PX_Point* position = nullptr;
    PX_Point_D* position_d = nullptr;
    char* text = nullptr;
    wchar_t* wide_text = nullptr;
    int32_t length = 0;
    uint32_t flags = 0;

private:
    PX_Text_Data() = default;
    void own_position(PX_Point const* p);
    void own_position(PX_Point_D const* p);
    void own_narrow(char const* source);
    void own_wide(wchar_t const* source);
};

class PX_Text {
public:
    PX_Text() = default;
    // The narrow forms take a length of -1 as the length of the zero-terminated text.
    PX_Text(PX_Point const* position, char const* text, int length, bool copy);
    PX_Text(PX_Point_D const* position, char const* text, int length, bool copy);
    PX_Text(PX_Point const* position, wchar_t const* text, int length, bool copy);
    PX_Text(PX_Point_D const* position, wchar_t const* text, int length, bool copy);

    PX_Text_Data* data() const { return m_body.get(); }
    PX_Text_Data* writeable(bool in_place = false) { return m_body.writeable(in_place); }

private:
    PX_Pointer<PX_Text_Data> m_body;
};
