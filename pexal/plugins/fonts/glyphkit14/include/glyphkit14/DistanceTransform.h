#pragma once
// Distance fields of glyphs: the anti-aliased Euclidean distance transform of
// Gustavson and Strand (gradient-assisted), and the 8-bit signed distance map
// that replaces a glyph slot's coverage bitmap.

#include <ft2build.h>
#include FT_FREETYPE_H

// Border, in pixels, that a distance map adds on each side of a glyph bitmap.
inline constexpr int DistanceMapSpread = 3;
// Largest padded field side: the transform's offsets are 16-bit.
inline constexpr int DistanceMapMaxSide = 32767;

extern "C" {
void computegradient(double* img, int w, int h, double* gx, double* gy);
double edgedf(double gx, double gy, double a);
double distaa3(double* img, double* gx, double* gy, int w, int c, int xc, int yc, int xi, int yi);
void edtaa3(double* img, double* gx, double* gy, int w, int h, short* distx, short* disty, double* dist);
}

// Replaces the slot's 8-bit coverage bitmap (rows of width bytes) by its
// distance map, width + 6 by rows + 6, 16 levels per pixel about 128 (inside
// above). False, leaving the slot untouched, when the padded field would be
// wider or higher than DistanceMapMaxSide.
bool MakeDistanceMap(FT_GlyphSlot slot);
