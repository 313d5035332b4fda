#include "glyphkit14/FreeType_Font_Engine_Global_Data.h"

#include FT_TRUETYPE_TABLES_H

#include <cstdlib>
#include <cstring>
#include <set>

#include "pal/FontUtils.h"
#include "pal/IFontProvider.h"

namespace {

constexpr wchar_t Fallback_Font[] = L"Microsoft Sans Serif";

bool starts_with(std::wstring const& text, wchar_t const* prefix, std::size_t n)
{
    return text.size() >= n && text.compare(0, n, prefix, n) == 0;
}

}  // namespace

std::wstring Widen_FreeType_Name(char const* name)
{
    std::wstring out;
    if (name != nullptr)
        for (; *name != '\0'; ++name)
            out += static_cast<wchar_t>(static_cast<signed char>(*name));
    return out;
}

std::size_t FreeType_Font_List_Map::hash::operator()(wchar_t const* text) const
{
    long h = 0;
    for (; text != nullptr && *text != L'\0'; ++text)
        h = h * 5 + static_cast<long>(*text) % 256;
    return static_cast<std::size_t>(h);
}

bool FreeType_Font_List_Map::equal::operator()(wchar_t const* a, wchar_t const* b) const
{
    return std::wcscmp(a, b) == 0;
}

FreeType_Font_List_Map::FreeType_Font_List_Map()
{
    m_map.max_load_factor(1.0f);
}

void FreeType_Font_List_Map::add(std::shared_ptr<FreeType_Font> font)
{
    auto it = m_map.find(font->name());
    if (it == m_map.end())
        it = m_map.emplace(font->name(), Font_List()).first;
    it->second.push_back(std::move(font));
}

FreeType_Font* FreeType_Font_List_Map::search(ZqFontDescriptor const& descriptor) const
{
    wchar_t const* name = descriptor.name();
    if (name == nullptr)
        return nullptr;
    auto const it = m_map.find(name);
    if (it == m_map.end() || it->second.empty())
        return nullptr;
    for (auto const& font : it->second)
        if (font->bold() == descriptor.bold() && font->italic() == descriptor.italic())
            return font.get();
    return it->second.front().get();
}

bool FreeType_Font_List_Map::search(wchar_t const* family, wchar_t const* full_name) const
{
    auto const it = m_map.find(family);
    if (it == m_map.end())
        return false;
    for (auto const& font : it->second)
        if (std::wcscmp(font->full_name(), full_name) == 0)
            return true;
    return false;
}

FreeType_Font_Engine_Global_Data::FreeType_Font_Engine_Global_Data()
{
    if (FT_Init_FreeType(&m_library) != 0)
        m_library = nullptr;  // a registry without a library stays empty
}

FreeType_Font_Engine_Global_Data::~FreeType_Font_Engine_Global_Data()
{
    unload_fonts();
    if (m_library != nullptr)
        FT_Done_FreeType(m_library);
}

void FreeType_Font_Engine_Global_Data::load_fonts(Morvane::Plandra::PAL::IFontProvider const* provider)
{
    if (provider == nullptr || !m_loaded.empty() || m_library == nullptr)
        return;
    std::vector<Morvane::Plandra::PAL::FontUtils::FontInformation> const fonts = provider->installedFonts(L"Arial");
    std::set<std::wstring> seen;
    for (auto const& record : fonts) {
        if (!seen.insert(record.filePath).second)
            continue;
        long faces = 1;
        for (long i = 0; i < faces; ++i) {
            FT_Face face = nullptr;
            if (::FT_New_Face(m_library, record.filePath.c_str(), i, &face) != 0)
                break;
            if (i == 0)
                faces = face->num_faces;
            if (FT_IS_SFNT(face))
                load_font(face, i, record.name.c_str(), record.filePath.c_str(), record.fileName.c_str());
            FT_Done_Face(face);
        }
    }
}

void FreeType_Font_Engine_Global_Data::load_font(FT_Face face, long index, wchar_t const* name, wchar_t const* path,
                                                 wchar_t const* file_name)
{
    std::wstring const family = Widen_FreeType_Name(face->family_name);
    std::wstring const full = family + L" " + Widen_FreeType_Name(face->style_name);
    if (m_families.search(family.c_str(), full.c_str()))
        return;

    auto font = std::make_shared<FreeType_Font>();
    font->set_name(family.c_str());
    font->set_full_name(full.c_str());
    font->set_bold((face->style_flags & FT_STYLE_FLAG_BOLD) != 0);
    font->set_italic((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0);
    font->set_charset(FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0 ? 2 : 1);
    font->set_boldable(true);
    font->set_scaleable(true);
    font->set_slantable(true);
    font->set_font_type(static_cast<FontType>(2));
    font->set_rotate_mode(0);
    font->panose = FacePanoseValues(face);

    FreeType_Font_Data* data = font->data();
    data->face_flags = face->face_flags;
    data->face_index = index;
    data->set_filepath(path);
    data->set_filename(file_name);
    data->txt = family == L"Txt";
    data->small_size_outlines = (face->face_flags & FT_FACE_FLAG_TRICKY) != 0 || starts_with(family, L"Heiti", 5) ||
                                starts_with(family, L"STHeiti", 7) || starts_with(family, L"Hiragino", 8);

    m_loaded.push_back(font);
    m_families.add(font);
    if (name != nullptr)
        m_aliases.emplace(name, family);
}

ZqFontHandle* FreeType_Font_Engine_Global_Data::load_font(ZqFontHandle* handle)
{
    auto* font = dynamic_cast<FreeType_Font*>(handle);
    if (font == nullptr || m_library == nullptr)
        return handle;
    FreeType_Font_Data* data = font->data();
    if (data->face != nullptr)
        return handle;
    FT_Face face = nullptr;
    if (::FT_New_Face(m_library, data->filepath().c_str(), data->face_index, &face) != 0)
        return handle;
    data->face = face;
    if (face->charmap == nullptr)
        FT_Select_Charmap(face, FT_ENCODING_APPLE_ROMAN);
    return handle;
}

bool FreeType_Font_Engine_Global_Data::font_loaded(PX_Font const& handle) const
{
    auto const* font = dynamic_cast<FreeType_Font const*>(&handle);
    return font != nullptr && font->data()->face != nullptr;
}

bool FreeType_Font_Engine_Global_Data::unload_font(ZqFontHandle* handle)
{
    auto* font = dynamic_cast<FreeType_Font*>(handle);
    if (font != nullptr && font->data()->face != nullptr) {
        FT_Done_Face(font->data()->face);
        font->data()->face = nullptr;
    }
    return true;
}

ZqFontHandle* FreeType_Font_Engine_Global_Data::find_font(ZqFontDescriptor const& descriptor, bool& found)
{
    ZqFontDescriptor copy(descriptor);
    if (descriptor.name() != nullptr) {
        auto const alias = m_aliases.find(descriptor.name());
        if (alias != m_aliases.end())
            copy.set_name(alias->second.c_str());
    }
    FreeType_Font* font = m_families.search(copy);
    found = font != nullptr;
    if (font == nullptr && (copy.name() == nullptr || std::wcscmp(copy.name(), Fallback_Font) != 0)) {
        ZqFontDescriptor fallback;
        fallback.set_name(Fallback_Font);
        bool ignored = false;
        return find_font(fallback, ignored);
    }
    return font;
}

ZqFontHandle* FreeType_Font_Engine_Global_Data::find_font(ZqFontDescriptor const& descriptor)
{
    bool found = false;
    return find_font(descriptor, found);
}

void FreeType_Font_Engine_Global_Data::unload_fonts()
{
    for (auto const& font : m_loaded)
        unload_font(font.get());
    m_families.clear();
    m_dirs.clear();
    m_loaded.clear();
}

bool ToUtf8(wchar_t const* text, std::string& out)
{
    return Morvane::Plandra::PAL::UnicodeConvert::wideCharToUtf8(text, out);
}

std::string ToUtf8(wchar_t const* text)
{
    std::string out;
    ToUtf8(text, out);
    return out;
}

FT_Error FT_New_Face(FT_Library library, wchar_t const* path, FT_Long index, FT_Face* face)
{
    std::string utf8;
    if (path == nullptr || !ToUtf8(path, utf8))
        return FT_Err_Cannot_Open_Resource;
    return ::FT_New_Face(library, utf8.c_str(), index, face);
}

PX_Panose Panose()
{
    return PX_Panose{};
}

PX_Panose Panose(int b0, int b1, int b2, int b3, int b4, int b5, int b6, int b7, int b8, int b9)
{
    PX_Panose p;
    int const v[10] = {b0, b1, b2, b3, b4, b5, b6, b7, b8, b9};
    for (int i = 0; i < 10; ++i)
        p.values[i] = static_cast<uint8_t>(v[i]);
    return p;
}

PX_Panose FacePanoseValues(FT_Face face)
{
    if (face == nullptr || !FT_IS_SFNT(face))
        return Panose();
    auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 == nullptr)
        return Panose();  // an SFNT face without an OS/2 table
    PX_Panose p;
    std::memcpy(p.values, os2->panose, 10);
    return p;
}

int PanoseDistance(PX_Panose const& a, PX_Panose const& b)
{
    int d = 0;
    for (int i = 0; i < 10; ++i)
        d += std::abs(int(a.values[i]) - int(b.values[i]));
    return d;
}

FT_Error load_test(FT_Face& face, unsigned index)
{
    return FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT);
}
