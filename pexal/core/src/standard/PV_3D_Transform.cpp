// Transform of object points into device coordinates with one clip code per
// point against the hard clip rectangle and the near limit.

#include "PV_3D_Support.h"
#include "pexal/PV_3D_Routines.h"

namespace {

template <class In, class Out, class T>
int transform_and_clip(PX_Rendition const* rendition, int count, In const* points, Out* out, float* w,
                       short* codes, short* or_of_codes)
{
    if (count < 1)
        return 0;
    PX_Transform_Data const& t = rendition->transform();
    float const limit = static_cast<float>(t.scaled_wlimit);
    // A missing object-to-device matrix is the identity; nothing is stored in
    // the transform body, which other renditions may share.
    pv3d::transform_points(t.object_to_device, count, points, out, w, limit);
    if (codes == nullptr)
        return -1;

    T const left = static_cast<T>(t.hard_clip.left), right = static_cast<T>(t.hard_clip.right);
    T const bottom = static_cast<T>(t.hard_clip.bottom), top = static_cast<T>(t.hard_clip.top);
    int inside = 0;
    short all = static_cast<short>(0xFFFF), any = 0;
    for (int i = 0; i < count; ++i) {
        T const x = static_cast<T>(out[i].x), y = static_cast<T>(out[i].y);
        short c;
        // A NaN w fails "w > limit" and a point without a finite place cannot
        // be placed in front: both are coded like a point behind the limit.
        if (!(w[i] > limit) || !pv3d::finite(out[i]))
            c = pv3d::Behind;
        else {
            c = x > right ? 4 : 0;
            if (x < left)
                c = 1;
            if (y < bottom)
                c |= 8;
            else if (y > top)
                c |= 2;
            if (c == 0)
                ++inside;
        }
        codes[i] = c;
        all = static_cast<short>(all & c);
        any = static_cast<short>(any | c);
    }
    if (or_of_codes != nullptr)
        *or_of_codes = any;
    if (inside > 0)
        return inside;
    return all != 0 ? 0 : -1;
}

}  // namespace

int PV_Transform_And_Clip(PX_Rendition const* rendition, int count, PX_Point const* points, PX_Point* out_points,
                          float* out_w, short* out_codes, short* or_of_codes)
{
    return transform_and_clip<PX_Point, PX_Point, float>(rendition, count, points, out_points, out_w, out_codes,
                                                         or_of_codes);
}

int PV_Transform_And_Clip(PX_Rendition const* rendition, int count, PX_Point_D const* points,
                          PX_Point* out_points, float* out_w, short* out_codes, short* or_of_codes)
{
    return transform_and_clip<PX_Point_D, PX_Point, float>(rendition, count, points, out_points, out_w, out_codes,
                                                           or_of_codes);
}

int PV_Transform_And_Clip(PX_Rendition const* rendition, int count, PX_Point_D const* points,
                          PX_Point_D* out_points, float* out_w, short* out_codes, short* or_of_codes)
{
    return transform_and_clip<PX_Point_D, PX_Point_D, double>(rendition, count, points, out_points, out_w,
                                                              out_codes, or_of_codes);
}
