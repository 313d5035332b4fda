#pragma once
// The process-wide font registry of the FreeType engines: the FreeType library,
// every scalable SFNT face of the installed fonts as a FreeType_Font, found by
// family (through an alias map from the provider's names) and style, with one
// fallback font; and the utilities it uses (UTF-8 paths, PANOSE values).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "glyphkit14/FreeType_Font_Data.h"
#include "pexal/PX_File.h"
#include "pexal/PX_Font_Metrics.h"
#include "pexal/PX_Object.h"
#include "pexal/ZqFontHandle.h"

namespace Morvane::Plandra::PAL {
class IFontProvider;
}

// Families to their fonts, in registration order.
class FreeType_Font_List_Map {
public:
    struct hash {
        std::size_t operator()(wchar_t const* text) const;
    };
    struct equal {
        bool operator()(wchar_t const* a, wchar_t const* b) const;
    };
    typedef std::vector<std::shared_ptr<FreeType_Font>> Font_List;

    FreeType_Font_List_Map();

    void add(std::shared_ptr<FreeType_Font> font);
    // The first font of the descriptor's family whose bold and italic both
    // match, else the family's first font; null for no name or no family.
    FreeType_Font* search(ZqFontDescriptor const& descriptor) const;
    // Whether the family holds a font of exactly that full name.
    bool search(wchar_t const* family, wchar_t const* full_name) const;
    void clear() { m_map.clear(); }
    std::size_t family_count() const { return m_map.size(); }

private:
    std::unordered_map<wchar_t const*, Font_List, hash, equal> m_map;
};

class FreeType_Font_Engine_Global_Data {
public:
    FreeType_Font_Engine_Global_Data();
    FreeType_Font_Engine_Global_Data(FreeType_Font_Engine_Global_Data const&) = delete;
    FreeType_Font_Engine_Global_Data& operator=(FreeType_Font_Engine_Global_Data const&) = delete;
    ~FreeType_Font_Engine_Global_Data();

    // Registers the installed fonts once (while nothing is registered).
    void load_fonts(Morvane::Plandra::PAL::IFontProvider const* provider);
    // Registers one face unless its family already holds its full name.
    void load_font(FT_Face face, long index, wchar_t const* name, wchar_t const* path, wchar_t const* file_name);
    // Opens the font's face when it is not open; returns the font.
    ZqFontHandle* load_font(ZqFontHandle* font);
    bool font_loaded(PX_Font const& font) const;
    bool unload_font(ZqFontHandle* font);
    ZqFontHandle* find_font(ZqFontDescriptor const& descriptor, bool& found);
    ZqFontHandle* find_font(ZqFontDescriptor const& descriptor);
    void unload_fonts();

    FT_Library library() const { return m_library; }
    PX_PtrList<PX_Directory>& dir_list() { return m_dirs; }
    std::vector<std::shared_ptr<FreeType_Font>> const& loaded() const { return m_loaded; }
    std::map<std::wstring, std::wstring> const& aliases() const { return m_aliases; }

private:
    FT_Library m_library = nullptr;
    PX_PtrList<PX_Directory> m_dirs{true};
    std::map<std::wstring, std::wstring> m_aliases;
    std::vector<std::shared_ptr<FreeType_Font>> m_loaded;
    FreeType_Font_List_Map m_families;
};

// UTF-8 form of a wide text; empty when it cannot be converted.
std::string ToUtf8(wchar_t const* text);
// The same, telling whether the conversion succeeded.
bool ToUtf8(wchar_t const* text, std::string& out);
// Opens a face of a file named by a wide path; FreeType's error (an
// unconvertible path gives FT_Err_Cannot_Open_Resource).
FT_Error FT_New_Face(FT_Library library, wchar_t const* path, FT_Long index, FT_Face* face);
// The ten PANOSE bytes of an SFNT face's OS/2 table; all zero without one.
PX_Panose FacePanoseValues(FT_Face face);
PX_Panose Panose();
PX_Panose Panose(int b0, int b1, int b2, int b3, int b4, int b5, int b6, int b7, int b8, int b9);
int PanoseDistance(PX_Panose const& a, PX_Panose const& b);
// Loads a glyph rendered, without hinting and auto-hinting.
FT_Error load_test(FT_Face& face, unsigned index);
// A FreeType name (8-bit) widened byte by byte as signed values.
std::wstring Widen_FreeType_Name(char const* name);
