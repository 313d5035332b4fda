// Outcodes of points against a rectangle and the cutting of 2D triangles.

#include "pexal/PV_Clip.h"

namespace {

template <class P, class T>
int clip_points(PX_Int_Rectangle const& r, int count, P const* points, short* codes)
{
    if (count <= 0)
        return 0;
    T const left = static_cast<T>(r.left), right = static_cast<T>(r.right);
    T const bottom = static_cast<T>(r.bottom), top = static_cast<T>(r.top);
    int inside = 0;
    short all = static_cast<short>(0xF);
    for (int i = 0; i < count; ++i) {
        short c = 0;
        T const x = static_cast<T>(points[i].x), y = static_cast<T>(points[i].y);
        if (x < left)
            c = PV_Clip_Left;
        else if (x > right)
            c = PV_Clip_Right;
        if (y < bottom)
            c |= PV_Clip_Bottom;
        else if (y > top)
            c |= PV_Clip_Top;
        codes[i] = c;
        all = static_cast<short>(all & c);
        if (c == 0)
            ++inside;
    }
    if (inside > 0)
        return inside;
    return all != 0 ? 0 : -1;
}

} // namespace

int PV_Clip(PX_Int_Rectangle const& rect, int count, PX_Point const* points, short* outcodes)
{
    return clip_points<PX_Point, float>(rect, count, points, outcodes);
}

int PV_Clip(PX_Int_Rectangle const& rect, int count, PX_Point_D const* points, short* outcodes)
{
    return clip_points<PX_Point_D, double>(rect, count, points, outcodes);
}

int PV_Clip(PX_Int_Rectangle const& rect, int count, PX_DCI_Point const* points, short* outcodes)
{
    return clip_points<PX_DCI_Point, int32_t>(rect, count, points, outcodes);
}
