#pragma once
// The system font provider that the application hands to font engines. The
// graphics interface library only passes the pointer on; the font engines ask
// it for the installed fonts.

#include <vector>

#include "pal/FontUtils.h"

namespace Morvane::Plandra::PAL {

class IFontProvider {
public:
    virtual ~IFontProvider() = default;

    // The installed fonts, one record per face. default_family names the
    // family the caller falls back to; the list holds every installed font
    // whatever it is. The base provider knows no fonts.
    virtual std::vector<FontUtils::FontInformation> const& installedFonts(wchar_t const* default_family) const;
};

// A provider over fontconfig's current configuration (FONTCONFIG_FILE picks
// another configuration file). The list is read on first request and kept.
class FontconfigFontProvider : public IFontProvider {
public:
    std::vector<FontUtils::FontInformation> const& installedFonts(wchar_t const* default_family) const override;

private:
    mutable bool m_read = false;
    mutable std::vector<FontUtils::FontInformation> m_fonts;
};

}  // namespace Morvane::Plandra::PAL
