#!/usr/bin/env python3
"""Writes the stored inputs of the fuzz targets: the regression inputs of the
faults the targets found (regress-*) and a few ordinary seeds (seed-*), in the
byte layout Fuzz_Input reads. Run it after changing a target's layout; the
files it writes are committed under corpus/<target>/."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

SPECIAL = {"nan": 0, "inf": 1, "-inf": 2, 1e9: 3, -2.1e9: 4, -2.3e19: 5, 2.3e24: 6, 1e20: 7, -1e20: 8,
           1e30: 9, 1e300: 10, -3e9: 11, 2147483647.0: 12, -2147483648.0: 13, 1e12: 14, 3e38: 15}
INT_SPECIAL = {-2**31: 0, 2**31 - 1: 1, 2**30: 2, -2**30: 3}


class Input:
    def __init__(self):
        self.b = bytearray()

    def byte(self, v):
        self.b.append(v & 0xFF)
        return self

    def u32(self, v):
        self.b += struct.pack("<I", v & 0xFFFFFFFF)
        return self

    def f32(self, v):
        self.b += struct.pack("<f", v)
        return self

    def number(self, v):
        if v in SPECIAL:
            return self.byte(232 + SPECIAL[v])
        if isinstance(v, int) and -128 <= v <= 127:
            return self.byte(0).byte(v)
        if -32 <= v * 4 <= 31 and float(v * 4).is_integer():
            return self.byte(128).byte(int(v * 4))
        return self.byte(176).f32(v)

    def integer(self, v):
        if v in INT_SPECIAL:
            return self.byte(240 + INT_SPECIAL[v])
        if -128 <= v <= 127:
            return self.byte(0).byte(v)
        return self.byte(200).u32(v)

    def wide(self, chars):
        self.byte(len(chars))
        for c in chars:
            self.byte(224).u32(c)
        return self

    def text(self, s):
        data = s.encode()
        self.byte(len(data))
        self.b += data
        return self


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


# ---- standard routines ----

OPS = {"polyline": 0, "2di polyline": 1, "gouraud": 6, "2dd gouraud": 8, "phong": 9, "2di phong": 10, "polygon": 12,
       "2di polygon": 13, "ellipse": 21, "2di ellipse": 22, "arc": 23, "2dd arc": 25}


def routine(d, op, points, weight=0, pattern=0, factor=1.0, adapt=False, dash_cap=0, hatch=None,
            angles=(0, 63, 0), radii=(0, 0), iradii=(0, 0), clip=None, size=(64, 48), line_type=None):
    """One operation of the standard routines target (canvas header first when d is new); with
    line_type (a dict, see line_type_set), one operation of the line types target."""
    if not d.b:
        d.byte(size[0] - 1).byte(size[1] - 1).byte(1)
    w, h = size
    l, r, b, t = clip if clip else (0, w - 1, 0, h - 1)
    d.byte(l).byte(b).byte(r - l + 1).byte(t - b + 1)
    if weight < 12:
        d.byte(weight)
    else:
        d.byte(240).integer(weight)
    d.byte(pattern).byte(1 if adapt else 0)
    d.byte(0).byte(0).byte(dash_cap).byte(dash_cap).byte(0)
    if factor == 1.0:
        d.byte(99)
    else:
        d.byte(200).number(factor)
    d.byte(0).byte(0).byte(0)
    if hatch is None:
        d.byte(1)  # solid faces
    else:
        d.byte(160).byte(0)
        for v in hatch:
            d.number(v)
    d.byte(len(points) - 1)
    for x, y, z in points:
        d.number(x).number(y)
        if z:
            d.byte(0).number(z)
        else:
            d.byte(255)
        ix = int(max(-2**31, min(2**31 - 1, x))) if isinstance(x, (int, float)) and x == x and abs(x) != float("inf") else 0
        iy = int(max(-2**31, min(2**31 - 1, y))) if isinstance(y, (int, float)) and y == y and abs(y) != float("inf") else 0
        d.integer(ix).integer(iy).byte(255)
        d.u32(0xFF2080C0)
        d.number(0).number(0).number(1)
    d.byte(1)
    for a in angles:
        d.number(a)
    d.number(radii[0]).number(radii[1])
    d.integer(iradii[0]).integer(iradii[1])
    if line_type is None:
        d.byte(OPS[op])
    else:
        line_type_set(d, len(points), **line_type)
        d.byte(LINE_TYPE_OPS[op])
    return d


LINE_TYPE_OPS = {"polyline": 0, "2di polyline": 1, "2dd polyline": 2, "3d polyline": 3}


def line_type_set(d, points, values, types=((0, 0, 0, 1),), kind=0, scale=1.0, first=0, skips=()):
    """A line type set: the pattern values (halves from -64 to 63.5), line types of (start, end,
    offset, scale) or None, the set's scale, the first slot and the skipped slots."""
    d.byte(len(values) - 1)
    for v in values:
        d.byte(0).byte(int(v * 2))
    d.byte(kind).byte(len(types) - 1)
    for t in types:
        if t is None:
            d.b += bytes(8)
            d.byte(0)
            continue
        for v in t:
            if isinstance(v, int) and 0 <= v <= 255:
                d.byte(0).byte(v)
            elif 0 <= v * 8 <= 255 and float(v * 8).is_integer():
                d.byte(100).byte(int(v * 8))
            else:
                d.byte(200).number(v)
        d.byte(255)
    if 0 <= scale * 4 < 16 and float(scale * 4).is_integer():
        d.byte(int(scale * 4))
    else:
        d.byte(200).number(scale)
    if -1 <= first < len(types):
        d.byte(0).byte(first + 1)
    else:
        d.byte(224).integer(first)
    d.byte(len(skips))
    for k in skips:
        d.byte(k)
    d.byte(1)  # entry count: one slot per segment and skipped slot
    return d


INF = "inf"


def standard_routines():
    t = "standard_routines"
    # Class 1: non-finite points and an overflowing segment ahead of hidden
    # segments stepped the dash cursor back before its pattern.
    for op in ("gouraud", "phong", "2dd gouraud"):
        write(t, "regress-dash-cursor-" + op.replace(" ", "-"), routine(Input(), op, [
            (10, 10, 0), (-2.1e9, -2.3e19, 0), (30, 20, 0), (-100, 5, 0), (-120, 6, 0), (-121, 7, 0),
            (-122, 8, 0), (-123, 9, 0), (-124, 9, 0), (-125, 9, 0), (20, 30, 0)], weight=2, pattern=21,
            clip=(2, 60, 2, 44)).b)
    write(t, "regress-non-finite-points", routine(Input(), "gouraud", [
        (10, 10, 0), (-2.1e9, -2.3e19, 0), (INF, 29, 0), ("-inf", 2.1e9, 0), (30, 20, 0)], weight=2, pattern=21).b)
    # Class 2: wide dashed lines far past the window.
    write(t, "regress-wide-adapted-far", routine(Input(), "gouraud", [(3, 3, 0), (2.3e24, INF, 0)],
                                                 weight=500, pattern=21, adapt=True, dash_cap=2).b)
    write(t, "regress-wide-fine-pattern", routine(Input(), "polyline", [(0, 10, 0), (1e9, 10, 0)],
                                                  weight=1395, pattern=9, factor=0.01).b)
    # Found by the target: short dashes with dash caps keep their start, so
    # the walk along a segment leaving the window ran to the piece cap.
    write(t, "regress-short-dashes-leaving", routine(Input(), "2di phong", [
        (0, 47, 0), (113, 113, 0), (-2**30, -2**30, 0), (3, 0, 0)], weight=1395, pattern=9, factor=0.01,
        dash_cap=2, clip=(0, 0, 16, 30)).b)
    # Class 4: huge filled ellipses and arcs on a thin canvas.
    d = Input()
    routine(d, "ellipse", [(20, 0, 0)], radii=(1e9, 1e9), angles=(3, 10, 0), size=(46, 1))
    routine(d, "arc", [(20, 0, 0)], weight=3, radii=(1e9, 1e9), size=(46, 1))
    routine(d, "2di ellipse", [(20, 0, 0)], iradii=(1000000000, 500000000), angles=(3, 10, 2), size=(46, 1))
    write(t, "regress-huge-ellipses", d.b)
    # Class 5: depth, skip-ahead and hatch origin conversions.
    write(t, "regress-far-depth", routine(Input(), "polyline", [(-3e9, 10, 1e12), (20, 10, 0)]).b)
    write(t, "regress-far-skip-ahead", routine(Input(), "gouraud", [(-1e20, 10, 0), (30, 20, 0)],
                                               weight=3, pattern=2).b)
    write(t, "regress-hatch-origin", routine(Input(), "polygon", [(5, 5, 0), (40, 5, 0), (40, 40, 0), (5, 40, 0)],
                                             hatch=(1e30, 0, 0, 1, 0)).b)
    # Ordinary seeds.
    d = Input()
    routine(d, "polyline", [(2, 2, 0), (60, 30, 0), (10, 40, 0)], weight=5, pattern=3)
    routine(d, "polygon", [(5, 5, 0), (50, 8, 0), (30, 40, 0), (8, 30, 0)])
    routine(d, "ellipse", [(30, 20, 0)], radii=(20, 12), angles=(3, 40, 2))
    routine(d, "2dd arc", [(30, 20, 0)], weight=4, pattern=1, radii=(25, 9), angles=(-10, 20, 0))
    routine(d, "phong", [(-20, 3, 0), (40, 30, 0), (80, 10, 0)], weight=9, pattern=22, dash_cap=1)
    write(t, "seed-mixed", d.b)


# ---- line types ----

def line_types():
    t = "line_types"
    lt = dict(values=(10, -5))
    write(t, "seed-dashes", routine(Input(), "polyline", [(2, 2, 0), (50, 4, 0), (40, 40, 0)], line_type=lt).b)
    write(t, "seed-dots-ends", routine(Input(), "2di polyline", [(3, 30, 0), (60, 30, 0), (60, 3, 0)], weight=3,
                                       line_type=dict(values=(0, -4), kind=2, types=((6, 5.5, 1, 1),))).b)
    write(t, "seed-separate", routine(Input(), "2dd polyline", [(1, 1, 0), (30, 5, 0), (35, 40, 0), (60, 20, 0)],
                                      line_type=dict(values=(6, -2, 0, -2), types=((0, 0, 0, 1), (2, 0, 3, 0.5),
                                                                                  None), skips=(1,))).b)
    write(t, "seed-3d", routine(Input(), "3d polyline", [(5, 40, 0), (58, 6, 0)], weight=5, pattern=3,
                                line_type=dict(values=(3.5, -1.5), types=((0, 0, 2.5, 2),), scale=0.5)).b)
    # Found by construction: a fine pattern along long segments beyond the
    # window laid some 10^5 pieces a segment (3 s and 460 MB an operation).
    write(t, "regress-fine-pattern-far", routine(Input(), "polyline", [
        (0 if i % 2 == 0 else 65000, 2 + 3 * i, 0) for i in range(12)],
        line_type=dict(values=(0.5, -0.5), types=((0, 0, 0, 0.125),))).b)
    # Found while seeding the target: a first slot at the end of the int range overflowed
    # when the separate line types were looked up.
    write(t, "regress-first-slot-int-max", routine(Input(), "polyline", [(2, 2, 0), (50, 4, 0), (60, 40, 0)],
                                                   line_type=dict(values=(10, -5), types=((0, 0, 0, 1),) * 2,
                                                                  first=2**31 - 1)).b)
    write(t, "seed-far", routine(Input(), "polyline", [(0, 10, 0), (1e9, 10, 0), (-2.1e9, 30, 0)],
                                 line_type=dict(values=(0.5, -0.5, 0, -1)), clip=(10, 40, 5, 30)).b)


# ---- contour sets ----

def contours(d, sets):
    d.byte(len(sets) - 1)
    for c in sets:
        d.byte(len(c))
        for x, y in c:
            if isinstance(x, int) and isinstance(y, int) and -4 <= x < 12 and -4 <= y < 12:
                d.byte(x + 4).byte(y + 4).byte(0)
            else:
                d.byte(0).byte(0).byte(255).number(x).number(y)


def contour_sets():
    t = "contour_sets"
    for dbl in (0, 1):
        for code in range(6):
            d = Input().byte(dbl).byte(code % 3).byte(0).byte(code).byte(0)
            contours(d, [[(0, 0), (8, 0), (8, 8), (0, 8)], [(2, 2), (6, 2), (6, 6)]])
            contours(d, [[(4, -2), (10, 4), (4, 10), (-2, 4)]])
            d.byte(1).byte(0).byte(1).byte(0).byte(1).byte(2).byte(3).byte(0)
            write(t, "seed-op%d-%s" % (code, "double" if dbl else "float"), d.b)
    # Class 5: a face length of INT_MIN.
    d = Input().byte(0).byte(0).byte(0).byte(0).byte(2)
    contours(d, [[(0, 0), (1, 0), (1, 1), (0, 1)]])
    contours(d, [[]])
    d.byte(0).byte(0).byte(240).byte(240)
    write(t, "regress-rank-face-length", d.b)


# ---- strings and paths ----

def strings_paths():
    t = "strings_paths"
    # Class 5: codes far apart compared case-blind.
    d = Input().wide([0x7FFFFFFF]).wide([0x80000000]).text("abc").byte(1).byte(5).byte(0)
    write(t, "regress-wide-compare-sign", d.b)
    # Class 6: an assignment inside a path expansion.
    for name, path in (("assign", "${CG_FUZZ_SET=/tmp}"), ("assign-if-empty", "${CG_FUZZ_SET:=/tmp}/x")):
        d = Input().wide([]).wide([]).text(path).byte(4).byte(7).byte(1)
        write(t, "regress-path-" + name, d.b)
    d = Input().wide([ord(c) for c in "Hello/World.txt"]).wide([ord(c) for c in "hELLO"]).text("$HOME/x y")
    d.byte(3).byte(9).byte(1)
    write(t, "seed-plain", d.b)


# ---- option tables ----

def option_tables():
    t = "option_tables"
    # Class 5: an empty inherited window at the lowest origin.
    d = Input().byte(2).byte(0).integer(5).integer(5).byte(1).integer(10).integer(10)
    d.byte(2).byte(0).integer(-2**31).integer(-2**31).byte(1).integer(0).integer(0)
    d.wide([]).byte(0)
    write(t, "regress-empty-window-lowest-origin", d.b)
    d = Input().byte(3).byte(0).integer(-20).integer(7).byte(1).integer(100).integer(50).byte(2).number(2.5)
    d.byte(2).byte(0).integer(0).integer(0).byte(1).integer(64).integer(48)
    d.wide([ord(c) for c in "Window Origin"]).byte(1)
    write(t, "seed-windows", d.b)


# ---- DDS headers ----

def dds(width, height, flags, fourcc, bits, masks, caps, caps2, mips=0, depth=0, dx10=None, data=0):
    pf = struct.pack("<8I", 32, *((0x4, fourcc, 0, 0, 0, 0, 0) if fourcc else (0x40 | (masks[3] != 0), 0, bits) + masks))
    header = struct.pack("<7I", 124, flags, height, width, 0, depth, mips) + bytes(44) + pf
    header += struct.pack("<5I", caps, caps2, 0, 0, 0)
    out = b"DDS " + header
    if dx10 is not None:
        out += struct.pack("<5I", *dx10)
    return out + bytes((i * 13) & 0xFF for i in range(data))


def dds_headers():
    t = "dds_headers"
    dxt1 = int.from_bytes(b"DXT1", "little")
    dx10 = int.from_bytes(b"DX10", "little")
    # The writer's layouts: BC1 with a mip chain, legacy RGBA8, a DX10 cube and a volume.
    write(t, "seed-dxt1-mips", dds(8, 8, 0xA1007, dxt1, 0, None, 0x401000, 0, mips=4, data=32 + 8 + 8 + 8))
    write(t, "seed-rgba8", dds(4, 2, 0x1007, 0, 32, (0xFF, 0xFF00, 0xFF0000, 0xFF000000), 0x1000, 0, data=32))
    write(t, "seed-dx10-cube", dds(1, 1, 0x1007, dx10, 0, None, 0x1008, 0xFE00, dx10=(42, 3, 4, 6, 0), data=24))
    write(t, "seed-dx10-volume", dds(2, 2, 0x801007, dx10, 0, None, 0x1008, 0x200000, depth=2,
                                     dx10=(28, 4, 0, 1, 0), data=32))
    # A mip count of 2^32 - 1 that must not loop.
    write(t, "regress-huge-mip-count", dds(4, 4, 0x21007, 0, 32, (0xFF, 0xFF00, 0xFF0000, 0xFF000000),
                                           0x401000, 0, mips=0xFFFFFFFF, data=64 + 16 + 4))


if __name__ == "__main__":
    standard_routines()
    line_types()
    contour_sets()
    strings_paths()
    option_tables()
    dds_headers()
