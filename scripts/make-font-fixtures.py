#!/usr/bin/python3
"""Writes the small test fonts of testdata/fonts with fontTools.

  cg-symbol.ttf      a symbol font: only a (3, 0) cmap, codes 0xF020 to 0xF07E
  cg-collection.ttc  a collection of three faces of family "CG Collection"
  cg-restricted.ttf  an OS/2 table with fsType 2 (restricted licence embedding)
  cg-noos2.ttf       a TrueType font without an OS/2 table

Every glyph is a box whose width grows with its code, so tests can tell the
glyphs apart by their advance. Run: /usr/bin/python3 scripts/make-font-fixtures.py (Debian python3-fonttools)
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection

UPM = 1000
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testdata", "fonts")


def box_glyph(width):
    pen = TTGlyphPen(None)
    if width > 0:
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((50 + width, 700))
        pen.lineTo((50 + width, 0))
        pen.closePath()
    return pen.glyph()


def build(family, style, codes, symbol=False, os2=True, fs_type=0, weight=400, italic=False):
    names = [".notdef", "space"] + ["g%04X" % c for c in codes if c not in (0x20, 0xF020)]
    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {}
    for c in codes:
        cmap[c] = "space" if c in (0x20, 0xF020) else "g%04X" % c
    fb.setupCharacterMap(cmap)
    glyphs = {".notdef": box_glyph(400), "space": box_glyph(0)}
    metrics = {".notdef": (500, 50), "space": (300, 0)}
    for i, n in enumerate(names[2:]):
        w = 100 + 4 * (i % 64)
        glyphs[n] = box_glyph(w)
        metrics[n] = (w + 100, 50)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    full = family + " " + style
    fb.setupNameTable({"familyName": family, "styleName": style, "fullName": full,
                       "psName": full.replace(" ", "-")})
    if os2:
        fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                    fsType=fs_type, usWeightClass=weight,
                    fsSelection=(0x01 if italic else 0) | (0x20 if weight >= 700 else 0) | (0x40 if weight < 700 and not italic else 0),
                    panose=dict(bFamilyType=2, bSerifStyle=11, bWeight=6 if weight < 700 else 8,
                                bProportion=9, bContrast=2, bStrokeVariation=2, bArmStyle=2,
                                bLetterForm=2, bMidline=2, bXHeight=4))
    fb.setupPost()
    fb.setupHead(unitsPerEm=UPM)
    font = fb.font
    font["head"].macStyle = (1 if weight >= 700 else 0) | (2 if italic else 0)
    if symbol:
        # Only the Windows symbol subtable (platform 3, encoding 0).
        table = font["cmap"]
        for sub in table.tables:
            sub.platformID, sub.platEncID = 3, 0
        table.tables = [s for s in table.tables if s.format == 4][:1]
    if not os2 and "OS/2" in font:
        del font["OS/2"]
    return font


def main():
    os.makedirs(OUT, exist_ok=True)
    latin = list(range(0x20, 0x7F))
    build("CG Symbol", "Regular", list(range(0xF020, 0xF07F)), symbol=True).save(os.path.join(OUT, "cg-symbol.ttf"))
    build("CG Restricted", "Regular", latin, fs_type=2).save(os.path.join(OUT, "cg-restricted.ttf"))
    build("CG NoOS2", "Regular", latin, os2=False).save(os.path.join(OUT, "cg-noos2.ttf"))
    ttc = TTCollection()
    ttc.fonts = [build("CG Collection", "Regular", latin),
                 build("CG Collection", "Bold", latin, weight=700),
                 build("CG Collection", "Italic", latin, italic=True)]
    ttc.save(os.path.join(OUT, "cg-collection.ttc"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
