#include "pal/FontUtils.h"

#include <fontconfig/fontconfig.h>

#include <cwctype>
#include <memory>

#include "pal/IFontProvider.h"
#include "Utf8.h"

namespace Morvane::Plandra::PAL {

namespace UnicodeConvert {

bool wideCharToUtf8(wchar_t const* text, std::string& out)
{
    out.clear();
    if (text == nullptr)
        return true;
    for (; *text != L'\0'; ++text) {
        auto const c = static_cast<unsigned long>(static_cast<unsigned int>(*text));
        if (!detail::is_scalar_value(c)) {
            out.clear();
            return false;
        }
        detail::append_utf8(c, out);
    }
    return true;
}

bool utf8ToWideChar(char const* text, std::wstring& out)
{
    out.clear();
    if (text == nullptr)
        return true;
    auto const* p = reinterpret_cast<unsigned char const*>(text);
    while (*p != 0) {
        unsigned long c = *p;
        int extra = 0;
        if (c < 0x80)
            extra = 0;
        else if ((c & 0xE0) == 0xC0)
            extra = 1, c &= 0x1F;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, c &= 0x0F;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, c &= 0x07;
        else {
            out.clear();
            return false;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                out.clear();
                return false;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        static unsigned long const least[4] = {0, 0x80, 0x800, 0x10000};
        if (c < least[extra] || !detail::is_scalar_value(c)) {
            out.clear();
            return false;
        }
        out += static_cast<wchar_t>(c);
    }
    return true;
}

}  // namespace UnicodeConvert

namespace FontUtils {

namespace {

struct Pattern_Releaser {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct Object_Set_Releaser {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct Font_Set_Releaser {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

std::wstring string_of(FcPattern* p, char const* object)
{
    FcChar8* value = nullptr;
    std::wstring out;
    if (FcPatternGetString(p, object, 0, &value) == FcResultMatch)
        UnicodeConvert::utf8ToWideChar(reinterpret_cast<char const*>(value), out);
    return out;
}

bool same_blind(std::wstring const& a, wchar_t const* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != L'\0'; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return i == a.size() && b[i] == L'\0';
}

}  // namespace

std::vector<FontInformation> getAllInstalledFonts(wchar_t const* filter)
{
    std::vector<FontInformation> fonts;
    if (FcInit() == FcFalse)
        return fonts;
    std::unique_ptr<FcPattern, Pattern_Releaser> pattern(FcPatternCreate());
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    std::unique_ptr<FcObjectSet, Object_Set_Releaser> objects(
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, nullptr));
    std::unique_ptr<FcFontSet, Font_Set_Releaser> set(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!set)
        return fonts;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FontInformation info;
        info.family = string_of(p, FC_FAMILY);
        info.style = string_of(p, FC_STYLE);
        info.filePath = string_of(p, FC_FILE);
        info.postscriptName = string_of(p, FC_POSTSCRIPT_NAME);
        info.name = string_of(p, FC_FULLNAME);
        if (info.name.empty())
            info.name = info.style.empty() ? info.family : info.family + L" " + info.style;
        size_t const slash = info.filePath.find_last_of(L'/');
        info.fileName = slash == std::wstring::npos ? info.filePath : info.filePath.substr(slash + 1);
        int index = 0;
        if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch)
            info.faceIndex = index;
        if (info.filePath.empty())
            continue;
        if (filter != nullptr && filter[0] != L'\0' && !same_blind(info.family, filter))
            continue;
        fonts.push_back(std::move(info));
    }
    return fonts;
}

}  // namespace FontUtils

std::vector<FontUtils::FontInformation> const& IFontProvider::installedFonts(wchar_t const*) const
{
    static std::vector<FontUtils::FontInformation> const none;
    return none;
}

std::vector<FontUtils::FontInformation> const& FontconfigFontProvider::installedFonts(wchar_t const*) const
{
    if (!m_read) {
        m_fonts = FontUtils::getAllInstalledFonts(nullptr);
        m_read = true;
    }
    return m_fonts;
}

}  // namespace Morvane::Plandra::PAL
