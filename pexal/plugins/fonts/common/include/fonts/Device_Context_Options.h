#pragma once
// The option block that the device-context style font engines (the system
// font engine and the device-context engine) add to their option tables, in
// this order, and the count rule their text operations share.

#include <cwchar>

#include "pexal/PX_Option.h"
#include "pexal/PX_Option_Table.h"

struct Device_Context_Font_Options {
    PX_Option* font_attributes = nullptr;
    PX_Option* mapping_mode = nullptr;
    PX_Option* resolution = nullptr;
    PX_Option* quality = nullptr;
    PX_Option* polygonize = nullptr;
    PX_Option* force_tessellation = nullptr;
    PX_Option* tessellation_multiplier = nullptr;
    PX_Option* use_cache = nullptr;
    PX_Option* cache_size = nullptr;
    PX_Option* use_fast_xor_mode = nullptr;
    PX_Option* polygonize_text_always = nullptr;
};

// Adds "PLDR Font Attributes" ... "Polygonize Text Always" with their defaults.
inline void PX_Add_Device_Context_Options(PX_Option_Table& t)
{
    auto const local = PX_Option_Enum::Local;
    t.add(PX_Option(PX_String(L"PLDR Font Attributes"), local, nullptr));
    t.add(PX_Option(PX_String(L"Mapping Mode"), local, 0));
    t.add(PX_Option(PX_String(L"Resolution"), local, 96));
    t.add(PX_Option(PX_String(L"Quality"), local, 10));
    t.add(PX_Option(PX_String(L"Polygonize"), local, true));
    t.add(PX_Option(PX_String(L"Force Tessellation"), local, false));
    t.add(PX_Option(PX_String(L"Tessellation Multiplier"), local, 1.0f));
    t.add(PX_Option(PX_String(L"Use Cache"), local, true));
    t.add(PX_Option(PX_String(L"Cache Size"), local, 100));
    t.add(PX_Option(PX_String(L"Use Fast XOR Mode"), local, true));
    t.add(PX_Option(PX_String(L"Polygonize Text Always"), local, false));
}

// Finds the block's options in a table (the first of each name).
inline void PX_Find_Device_Context_Options(PX_Option_Table const& t, Device_Context_Font_Options& o)
{
    o.font_attributes = t.find(PX_String(L"PLDR Font Attributes"));
    o.mapping_mode = t.find(PX_String(L"Mapping Mode"));
    o.resolution = t.find(PX_String(L"Resolution"));
    o.quality = t.find(PX_String(L"Quality"));
    o.polygonize = t.find(PX_String(L"Polygonize"));
    o.force_tessellation = t.find(PX_String(L"Force Tessellation"));
    o.tessellation_multiplier = t.find(PX_String(L"Tessellation Multiplier"));
    o.use_cache = t.find(PX_String(L"Use Cache"));
    o.cache_size = t.find(PX_String(L"Cache Size"));
    o.use_fast_xor_mode = t.find(PX_String(L"Use Fast XOR Mode"));
    o.polygonize_text_always = t.find(PX_String(L"Polygonize Text Always"));
}

// Characters to take of a wide text: -1 is its length, other negative counts
// take nothing, and a count never reaches past the terminator.
inline int PX_Text_Count(wchar_t const* text, int count)
{
    if (text == nullptr || count == 0 || count < -1)
        return 0;
    if (count == -1)
        return static_cast<int>(std::wcslen(text));
    return static_cast<int>(wcsnlen(text, static_cast<std::size_t>(count)));
}
