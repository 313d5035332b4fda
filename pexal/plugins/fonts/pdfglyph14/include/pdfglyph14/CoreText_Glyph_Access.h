#pragma once
// Questions about the font of a rendition, answered through the system's text
// services and the emulation layer's font helpers: metrics, character range,
// extents, vertical and embeddable fonts, names, outlines. Every function makes
// the system font afresh and releases it before it returns; without a font
// every answer is no (false, 0, null, nothing written).

#include <string>

#include "coretext/CoreText.h"
#include "pexal/PX_Font_Metrics.h"
#include "pexal/PX_Types.h"
#include "win32emu/GlyphOutline.h"

class PX_Rendition;

// The system font named by the rendition's font at its text scale, styled as
// its descriptor says; null when the name, the font or the styled face cannot
// be made. The caller releases it.
CTFontRef CTFontCreateWithRendition(PX_Rendition const& rendition);
CGFontRef CGFontCreateWithRendition(PX_Rendition const& rendition);
bool get_font_design_metrics(PX_Rendition const& rendition, PX_Font_Metrics* metrics);
bool get_font_char_range(PX_Rendition const& rendition, unsigned short& first, unsigned short& last);
CFAttributedStringRef create_attributed_text(PX_Rendition const& rendition, std::wstring const& text);
// Box (0, -descent) .. (width, ascent) and the cumulative advances of the n
// characters (advances holds at least n integers); false without output.
bool get_font_text_extent(PX_Rendition const& rendition, std::wstring const& text, PX_Point* box, int* advances);
bool is_font_vertical(PX_Rendition const& rendition);
bool is_font_legal_embedding(PX_Rendition const& rendition);
bool get_font_name(PX_Rendition const& rendition, std::wstring& first, std::wstring& family, std::wstring& face);
bool get_font_aveCharWidth(PX_Rendition const& rendition, float& width);
long get_font_glyph_outline(PX_Rendition const& rendition, wchar_t character, GLYPHMETRICS* metrics,
                            unsigned long size, void* buffer, void const* matrix);
bool is_font_postscript_format(PX_Rendition const& rendition);
