// Pre-clipping of device segments to an integer rectangle, with colour interpolation.
#include "pexal/PV_Geometry.h"

#include <cstdint>

namespace {

// Rounds half up; values beyond the integer range are held at its ends and
// NaN gives 0 (a far depth must not wrap to the other end).
inline int round_half_up(double r) {
    double const v = r >= 0 ? r + 0.5 : r + -0.49999999999;
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int>(v);
    return v != v ? 0 : (v > 0 ? INT32_MAX : INT32_MIN);
}

// Differences in the precision of the points, widened for the division.
template <class P>
struct Segment {
    P const& p0;
    P const& p1;
    double dx() const { return double(p1.x - p0.x); }
    double dy() const { return double(p1.y - p0.y); }
    double dz() const { return double(p1.z - p0.z); }
    double to_x(int bound) const { return double(decltype(p0.x)(bound) - p0.x); }
    double to_y(int bound) const { return double(decltype(p0.y)(bound) - p0.y); }
};

// Parameter where the segment crosses into the rectangle (entry) or out of it
// over the sides in code: the later of the x and y crossings on entry, the
// earlier on exit; 0 or 1 where code names no side.
template <class P>
double crossing_parameter(short code, PX_Int_Rectangle const& r, Segment<P> const& s, bool entry) {
    double t = entry ? 0 : 1;
    if (code & 1)
        t = s.to_x(r.left) / s.dx();
    else if (code & 4)
        t = s.to_x(r.right) / s.dx();
    double ty;
    bool has_y = true;
    if (code & 8)
        ty = s.to_y(r.bottom) / s.dy();
    else if (code & 2)
        ty = s.to_y(r.top) / s.dy();
    else
        has_y = false;
    if (has_y && (entry ? ty > t : ty < t)) t = ty;
    return t;
}

template <class P>
void point_at(Segment<P> const& s, double t, PX_DCI_Point& out) {
    out.x = round_half_up(double(s.p0.x) + t * s.dx());
    out.y = round_half_up(double(s.p0.y) + t * s.dy());
    out.z = round_half_up(double(s.p0.z) + t * s.dz());
}

// Interpolates blue, green and red; the alpha byte of out keeps its value.
void colour_at(PX_RGB32 const* c, double t, PX_RGB32& out) {
    uint32_t v = out.value & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        double const c0 = double((c[0].value >> shift) & 0xFFu);
        double const c1 = double((c[1].value >> shift) & 0xFFu);
        uint32_t const b = static_cast<uint32_t>(round_half_up(c0 + t * (c1 - c0))) & 0xFFu;
        v |= b << shift;
    }
    out.value = v;
}

// Moves the first (entry) or the last end of the segment onto the rectangle.
template <class P>
void clip_end(short code, PX_Int_Rectangle const& r, P const* seg, PX_DCI_Point* out, PX_RGB32 const* c,
              PX_RGB32* oc, bool entry) {
    Segment<P> s{seg[0], seg[1]};
    double const t = crossing_parameter(code, r, s, entry);
    point_at(s, t, *out);
    if (c) colour_at(c, t, *oc);
}

template <class P>
bool ends(short const* codes, PX_Int_Rectangle const& r, P const* seg, PX_DCI_Point* out, PX_RGB32 const* c,
          PX_RGB32* oc) {
    Segment<P> s{seg[0], seg[1]};
    double const t0 = crossing_parameter(codes[0], r, s, true);
    if (t0 >= 1) return false;
    double const t1 = crossing_parameter(codes[1], r, s, false);
    if (t0 >= t1) return false;
    point_at(s, t0, out[0]);
    point_at(s, t1, out[1]);
    if (c) {
        colour_at(c, t0, oc[0]);
        colour_at(c, t1, oc[1]);
    }
    return true;
}

}  // namespace

void PV_Preclip_Head(short code, PX_Int_Rectangle const& r, PX_Point const* s, PX_DCI_Point* o, PX_RGB32 const* c,
                     PX_RGB32* oc) {
    clip_end(code, r, s, o, c, oc, true);
}
void PV_Preclip_Head(short code, PX_Int_Rectangle const& r, PX_Point_D const* s, PX_DCI_Point* o, PX_RGB32 const* c,
                     PX_RGB32* oc) {
    clip_end(code, r, s, o, c, oc, true);
}
void PV_Preclip_Tail(short code, PX_Int_Rectangle const& r, PX_Point const* s, PX_DCI_Point* o, PX_RGB32 const* c,
                     PX_RGB32* oc) {
    clip_end(code, r, s, o, c, oc, false);
}
void PV_Preclip_Tail(short code, PX_Int_Rectangle const& r, PX_Point_D const* s, PX_DCI_Point* o, PX_RGB32 const* c,
                     PX_RGB32* oc) {
    clip_end(code, r, s, o, c, oc, false);
}
bool PV_Preclip_Ends(short const* codes, PX_Int_Rectangle const& r, PX_Point const* s, PX_DCI_Point* o,
                     PX_RGB32 const* c, PX_RGB32* oc) {
    return ends(codes, r, s, o, c, oc);
}
bool PV_Preclip_Ends(short const* codes, PX_Int_Rectangle const& r, PX_Point_D const* s, PX_DCI_Point* o,
                     PX_RGB32 const* c, PX_RGB32* oc) {
    return ends(codes, r, s, o, c, oc);
}
