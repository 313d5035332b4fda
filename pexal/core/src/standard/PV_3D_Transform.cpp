// Transform of object points into device coordinates with one clip code per
// point against the hard clip rectangle and the near limit.

#include "PV_3D_Support.h"
#include "pexal/PV_3D_Routines.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// Codes four single-precision points at a time (the scalar rule below, lane by
// lane); returns how many points it coded, a multiple of four.
int code_by_four(int count, PX_Point const* out, float const* w, short* codes, float limit, float left, float right,
                 float bottom, float top, int& inside, int& all_codes, int& any_codes)
{
    __m128 const L = _mm_set1_ps(left), R = _mm_set1_ps(right), B = _mm_set1_ps(bottom), T = _mm_set1_ps(top);
    __m128 const W = _mm_set1_ps(limit);
    __m128i const one = _mm_set1_epi32(1), two = _mm_set1_epi32(2), four = _mm_set1_epi32(4);
    __m128i const eight = _mm_set1_epi32(8), behind = _mm_set1_epi32(pv3d::Behind);
    __m128i all = _mm_set1_epi32(all_codes), any = _mm_set1_epi32(any_codes);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128 const x = _mm_set_ps(out[i + 3].x, out[i + 2].x, out[i + 1].x, out[i].x);
        __m128 const y = _mm_set_ps(out[i + 3].y, out[i + 2].y, out[i + 1].y, out[i].y);
        __m128 const z = _mm_set_ps(out[i + 3].z, out[i + 2].z, out[i + 1].z, out[i].z);
        __m128 const wv = _mm_loadu_ps(w + i);
        __m128i const lt = _mm_castps_si128(_mm_cmplt_ps(x, L));
        __m128i const gt = _mm_andnot_si128(lt, _mm_castps_si128(_mm_cmpgt_ps(x, R)));
        __m128i const bt = _mm_castps_si128(_mm_cmplt_ps(y, B));
        __m128i const tp = _mm_andnot_si128(bt, _mm_castps_si128(_mm_cmpgt_ps(y, T)));
        __m128i c = _mm_or_si128(_mm_or_si128(_mm_and_si128(lt, one), _mm_and_si128(gt, four)),
                                 _mm_or_si128(_mm_and_si128(bt, eight), _mm_and_si128(tp, two)));
        __m128 const d = _mm_add_ps(_mm_add_ps(_mm_sub_ps(x, x), _mm_sub_ps(y, y)), _mm_sub_ps(z, z));
        __m128i const front = _mm_castps_si128(_mm_and_ps(_mm_cmpgt_ps(wv, W), _mm_cmpeq_ps(d, _mm_setzero_ps())));
        c = _mm_or_si128(_mm_and_si128(front, c), _mm_andnot_si128(front, behind));
        inside += __builtin_popcount(
            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(c, _mm_setzero_si128())))));
        all = _mm_and_si128(all, c);
        any = _mm_or_si128(any, c);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(codes + i), _mm_packs_epi32(c, c));
    }
    alignas(16) int32_t a[4], o[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(a), all);
    _mm_store_si128(reinterpret_cast<__m128i*>(o), any);
    all_codes = a[0] & a[1] & a[2] & a[3];
    any_codes = o[0] | o[1] | o[2] | o[3];
    return i;
}
#endif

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
        int i = b;
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Out, PX_Point>)
            i += code_by_four(e - b, out + b, w + b, codes + b, limit, left, right, bottom, top, inside, all, any);
#endif
        for (; i < e; ++i) {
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
