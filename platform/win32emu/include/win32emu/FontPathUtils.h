#pragma once
// The product's font folders and the wide-string conversions to and from the
// CoreFoundation strings of the layer below.

#include <list>
#include <string>

#include "corefoundation/CFLayer.h"

namespace FontPathUtils {

typedef std::list<std::wstring> FontPathList;

// The product's font folder, <prefix>/share/fonts (prefix: the folder above
// the one holding this library), when it exists; the list is cleared first.
void GetPlandraFontPaths(FontPathList& paths);

}  // namespace FontPathUtils

namespace cf_utils {

// A new string of the text (the caller releases it); null for a null text or
// one that holds a value that is no Unicode scalar value.
__CFString const* ToCFString(wchar_t const* text);
__CFString const* ToCFString(std::wstring const& text);
// The characters of a string; empty for null.
std::wstring FromCFString(__CFString const* string);

}  // namespace cf_utils
