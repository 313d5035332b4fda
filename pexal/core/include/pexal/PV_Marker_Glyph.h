#pragma once
// Marker glyphs: small byte programs of dots, polylines, filled polygons and
// ellipses in a grid of units, and their interpreter.

#include "pexal/PX_Types.h"

class PX_Renderer_Data;
class PX_Rendition;

// Number of built-in glyphs (marker symbols 0 to 37).
inline constexpr int PV_Marker_Glyph_Count = 38;

// The built-in glyph of a marker symbol; null for a symbol outside the table.
char const* PV_Marker_Symbol_Glyph(int symbol);

// Extent of a glyph around its anchor, in marker sizes: the smallest and
// largest x and y offsets that its points and ellipses reach. A glyph with
// zero units reaches nothing (all four 0).
struct PV_Glyph_Extent {
    float left, right, bottom, top;
};
PV_Glyph_Extent PV_Marker_Glyph_Extent(char const* glyph);

// Draws one glyph at the anchor: glyph null means the glyph of the
// rendition's marker symbol (nothing for a symbol outside the table); colour
// null means the rendition's colour. screen true draws through the 2D actions
// (which clip), false through the device actions (the marker lies inside the
// window).
void PV_Draw_Marker_Glyph(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* anchor,
                          char const* glyph, PX_RGB32 const* colour, bool screen);
