// Transform of object points into device coordinates with one clip code per
// point against the hard clip rectangle and the near limit.

#include "PV_3D_Support.h"
#include "pexal/PV_3D_Routines.h"

#include <algorithm>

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
    PX_Matrix const& m = t.object_to_device;
    if (codes == nullptr) {
        pv3d::transform_points(m, count, points, out, w, limit);
        return -1;
    }

    T const left = static_cast<T>(t.hard_clip.left), right = static_cast<T>(t.hard_clip.right);
    T const bottom = static_cast<T>(t.hard_clip.bottom), top = static_cast<T>(t.hard_clip.top);
    int inside = 0;
    int all = 0xFFFF, any = 0;
    // Transform and code block by block, so the coding pass finds the block's
    // results still in the cache.
    constexpr int Block = 1024;
    for (int b = 0; b < count; b += Block) {
        int const e = std::min(count, b + Block);
        pv3d::transform_points(m, e - b, points + b, out + b, w + b, limit);
        for (int i = b; i < e; ++i) {
            Out const p = out[i];
            float const wi = w[i];
            T const x = static_cast<T>(p.x), y = static_cast<T>(p.y), z = static_cast<T>(p.z);
            // Branch-free: the codes of points scattered around the window are
            // not predictable. x - x is 0 exactly for a finite x.
            int c = x > right ? 4 : 0;
            c = x < left ? 1 : c;
            c |= y < bottom ? 8 : (y > top ? 2 : 0);
            bool const finite = ((x - x) + (y - y) + (z - z)) == T(0);
            // A NaN w fails "w > limit" and a point without a finite place
            // cannot be placed in front: both are coded like a point behind.
            c = (wi > limit && finite) ? c : pv3d::Behind;
            inside += c == 0;
            codes[i] = static_cast<short>(c);
            all &= c;
            any |= c;
        }
    }
    if (or_of_codes != nullptr)
        *or_of_codes = static_cast<short>(any);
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
