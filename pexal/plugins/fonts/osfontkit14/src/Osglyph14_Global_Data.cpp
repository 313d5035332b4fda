#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

#include "osfontkit14/Osglyph14_Engine_Data.h"
#include "win32emu/FontPathUtils.h"

Osglyph14_Global_Data::Osglyph14_Global_Data()
{
    register_fonts();
}

Osglyph14_Global_Data::~Osglyph14_Global_Data()
{
    for (auto const& font : fonts)
        if (font->data()->font != nullptr) {
            CFRelease(font->data()->font);
            font->data()->font = nullptr;
        }
    unregister_fonts();
    if (registered != nullptr)
        CFRelease(registered);
    fonts.clear();
    folders.clear();
}

void Osglyph14_Global_Data::register_fonts()
{
    FontPathUtils::FontPathList paths;
    FontPathUtils::GetPlandraFontPaths(paths);
    register_fonts(paths);
}

void Osglyph14_Global_Data::register_fonts(std::list<std::wstring> const& paths)
{
    for (auto const& path : paths)
        folders.append(new PX_Directory(path.c_str()));
    if (registered != nullptr)
        CFRelease(registered);
    registered = CFArrayCreateMutable(nullptr, 0, nullptr);
    for (PX_PtrList<PX_Directory>::Node* node = folders.head(); node != nullptr; node = node->next) {
        PX_Directory* folder = node->item;
        for (PX_String name = folder->first_file(); !name.is_empty(); name = folder->next_file()) {
            std::wstring const file = std::wstring(folder->pathname()) + L"/" + name.text();
            std::u32string wide(file.begin(), file.end());
            AutoRef<__CFURL const> url(CFURLCreateWithBytes(nullptr, reinterpret_cast<unsigned char const*>(wide.data()),
                                                            static_cast<long>(wide.size() * 4),
                                                            kCFStringEncodingUTF32LE, nullptr));
            if (url)
                CFArrayAppendValue(registered, url.get());
        }
    }
    CTFontManagerRegisterFontsForURLs(registered, kCTFontManagerScopeProcess, nullptr);
}

void Osglyph14_Global_Data::unregister_fonts()
{
    if (registered != nullptr && CFArrayGetCount(registered) > 0)
        CTFontManagerUnregisterFontsForURLs(registered, kCTFontManagerScopeProcess, nullptr);
}

Osglyph14* Osglyph14_Global_Data::find_font_ref(ZqFontDescriptor const& descriptor)
{
    for (auto const& font : fonts) {
        ZqFontDescriptor const d = font->font_descriptor();
        wchar_t const* a = d.name();
        wchar_t const* b = descriptor.name();
        bool const same_name = (a == nullptr || b == nullptr) ? a == b : std::wcscmp(a, b) == 0;
        if (same_name && d.size() == descriptor.size() && d.bold() == descriptor.bold() &&
            d.italic() == descriptor.italic())
            return font.get();
    }
    fonts.emplace_back(create_osglyph14(descriptor));
    return fonts.back().get();
}

Osglyph14* Osglyph14_Global_Data::create_osglyph14(ZqFontDescriptor const& descriptor)
{
    auto font = std::make_unique<Osglyph14>();
    AutoRef<__CFString const> name(cf_utils::ToCFString(descriptor.name()));
    if (!name)
        return font.release();
    float const size = descriptor.size();
    CTFontRef base = CTFontCreateWithName(name.get(), std::isfinite(size) && size > 0.0f ? size : 0.0, nullptr);
    if (base == nullptr)
        return font.release();
    uint32_t const traits = (descriptor.italic() ? kCTFontItalicTrait : 0u) | (descriptor.bold() ? kCTFontBoldTrait : 0u);
    CTFontRef styled = CTFontCreateCopyWithSymbolicTraits(base, 0.0, nullptr, traits,
                                                          kCTFontItalicTrait | kCTFontBoldTrait);
    CTFontRef chosen = base;
    if (styled != nullptr) {
        CFRelease(base);
        chosen = styled;
    }
    AutoRef<__CFString const> family(CTFontCopyFamilyName(chosen));
    AutoRef<__CFString const> full(CTFontCopyFullName(chosen));
    font->set_name(cf_utils::FromCFString(family.get()).c_str());
    font->set_full_name(cf_utils::FromCFString(full.get()).c_str());
    font->set_bold(descriptor.bold());
    font->set_italic(descriptor.italic());
    font->set_charset(1);
    font->set_boldable(true);
    font->set_font_type(static_cast<FontType>(2));
    font->set_rotate_mode(0);
    font->set_scaleable(true);
    font->set_slantable(true);
    font->data()->font = chosen;
    return font.release();
}
