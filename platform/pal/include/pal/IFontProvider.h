#pragma once
// The system font provider that the application hands to font engines. The
// graphics interface library only passes the pointer on; the operations belong
// to the font engines that use it.

namespace Morvane::Plandra::PAL {

class IFontProvider {
public:
    virtual ~IFontProvider() = default;
};

}  // namespace Morvane::Plandra::PAL
