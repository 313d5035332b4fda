#pragma once
// Installed fonts as fontconfig reports them, and the UTF-8 conversion the
// font engines use for file paths and names.

#include <string>
#include <vector>

namespace Morvane::Plandra::PAL {

namespace FontUtils {

// One installed face.
struct FontInformation {
    std::wstring family;           // the face's first family name
    std::wstring name;             // the provider's name for the font (full name, else family and style)
    std::wstring style;            // the face's first style name
    std::wstring fileName;         // the file name without its folder
    std::wstring filePath;         // the whole path of the font file
    std::wstring postscriptName;   // the face's PostScript name (may be empty)
    int faceIndex = 0;             // the face's index within its file
};

// Every installed scalable face whose family equals filter (case-blind), or
// every face for a null or empty filter, in fontconfig's order.
std::vector<FontInformation> getAllInstalledFonts(wchar_t const* filter);

}  // namespace FontUtils

namespace UnicodeConvert {

// UTF-8 form of a wide text. False (out cleared) when the text holds a value
// that is no Unicode scalar value; a null text gives an empty string.
bool wideCharToUtf8(wchar_t const* text, std::string& out);
// UTF-8 bytes to wide characters; false (out cleared) on malformed input.
bool utf8ToWideChar(char const* text, std::wstring& out);

}  // namespace UnicodeConvert

}  // namespace Morvane::Plandra::PAL
