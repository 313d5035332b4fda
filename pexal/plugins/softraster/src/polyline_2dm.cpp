// Masked clipped polylines of integer screen points (without and with depth):
// runs of points inside the clip go to the masked device-coordinate members,
// crossing segments are cut by the clip interpolant and walked here, keeping
// the columns of the whole segment.
#include "szb_clip_walk.h"
#include "szb_lines.h"

#include "pexal/PV_Clip.h"
#include "pexal/PV_Standard_2D.h"

#include <climits>
#include <memory>

// ---- Clip interpolant ----------------------------------------------------------

int32_t SZB_Direction_Class(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return 0;
    if (dy == 0)
        return dx < 0 ? 1 : 2;
    if (dx == 0)
        return dy < 0 ? 3 : 4;
    int64_t const ax = dx < 0 ? -int64_t(dx) : dx, ay = dy < 0 ? -int64_t(dy) : dy;
    int const kind = ax > ay ? 0 : ax == ay ? 1 : 2;
    int const group = (dy < 0 ? 5 : 11) + (dx < 0 ? 0 : 3);
    return group + kind;
}

void PX_Clip_Interpolant::setup(PX_DCI_Point const& a, PX_DCI_Point const& b)
{
    start_x = a.x;
    start_y = a.y;
    int32_t const dx = b.x - a.x, dy = b.y - a.y;
    direction = SZB_Direction_Class(dx, dy);
    switch (direction) {
    case 5: case 7: case 8: case 10: case 11: case 13: case 14: case 16:
        x_fixed = static_cast<int32_t>(static_cast<uint32_t>(a.x) << 16);
        x_step = szb::fixed_step(dx, dy < 0 ? -dy : dy, 16);
        break;
    default:
        break;
    }
}

namespace {

// Floor division of a 64-bit dividend by a positive divisor.
int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int32_t clamp_row(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The row at which the segment's pixels reach column edge (left: is_left).
int32_t edge_row(PX_Clip_Interpolant const& c, PX_Int_Rectangle const& r, bool is_left)
{
    int64_t const E = is_left ? r.left : r.right;
    int64_t const B = r.bottom, T = r.top;
    int64_t const x0 = c.start_x, y0 = c.start_y, s = c.x_step, as = s < 0 ? -s : s;
    auto lo = [&](int64_t v) { return clamp_row(std::max(B, v)); };
    auto hi = [&](int64_t v) { return clamp_row(std::min(T, v)); };
    if (s == 0 && ((c.direction >= 5 && c.direction <= 16) && c.direction % 3 != 0))
        return int32_t(E);
    switch (c.direction) {
    case 5: return is_left ? lo(y0 - floor_div((x0 - E) * 65536 + (as - 1) / 2, as))
                           : hi(y0 - floor_div((x0 - E) * 65536 + (as - 1) / 2, as));
    case 6: return is_left ? lo(y0 + E - x0) : hi(y0 + E - x0);
    case 7: return is_left ? lo(y0 - floor_div((x0 - E) * 65536 + 32768, as))
                           : hi(y0 - floor_div((x0 - E) * 65536 - 32768, as) - 1);
    case 8: return is_left ? hi(y0 - floor_div((E - x0) * 65536 + (s - 1) / 2, s))
                           : lo(y0 - floor_div((E - x0) * 65536 + (s - 1) / 2, s));
    case 9: return is_left ? hi(y0 + x0 - E) : lo(y0 + x0 - E);
    case 10: return is_left ? hi(y0 - floor_div((E - x0) * 65536 - 32769, s) - 1)
                            : lo(y0 - floor_div((E - x0) * 65536 + 32767, s));
    case 11: return is_left ? hi(y0 + floor_div((x0 - E) * 65536 + (as + 1) / 2, as))
                            : lo(y0 + floor_div((x0 - E) * 65536 + (as + 1) / 2, as));
    case 12: return is_left ? hi(y0 + x0 - E) : lo(y0 + x0 - E);
    case 13: return is_left ? hi(y0 + floor_div((x0 - E) * 65536 + 32768, as))
                            : lo(y0 + floor_div((x0 - E) * 65536 - 32768, as) + 1);
    case 14: return is_left ? lo(y0 + floor_div((E - x0) * 65536 + (s + 1) / 2, s))
                            : hi(y0 + floor_div((E - x0) * 65536 + (s + 1) / 2, s));
    case 15: return is_left ? lo(y0 + E - x0) : hi(y0 + E - x0);
    case 16: return is_left ? lo(y0 + floor_div((E - x0) * 65536 - 32769, s) + 1)
                            : hi(y0 + floor_div((E - x0) * 65536 + 32767, s));
    default: return int32_t(E);
    }
}

}  // namespace

int32_t PX_Clip_Interpolant::left_clip(PX_Int_Rectangle const& clip) const { return edge_row(*this, clip, true); }
int32_t PX_Clip_Interpolant::right_clip(PX_Int_Rectangle const& clip) const { return edge_row(*this, clip, false); }

namespace {

using namespace szb;

// Checks of the exported clipped members: the clip within the window, the
// count, the buffer kind and the rendition's mask (made current).
bool clipped_fits(Software_Z_Buffer const* z, PX_Rendition const* r, int count, PX_DCI_Point const* points, bool rgb,
                  PX_Int_Rectangle& clip, PX_Image_Data const*& mask)
{
    if (z == nullptr || r == nullptr || points == nullptr || count < 2 || count > INT_MAX - 2 ||
        z->color_buffer == nullptr || (rgb ? !rgb_buffer(z) : !index_buffer(z)))
        return false;
    clip = clip_to_window(z, r->transform().hard_clip);
    if (clip.left > clip.right)
        return false;
    mask = masked_frame(z, r);
    return mask != nullptr;
}

enum class Write { Store, Blend };

// 75.203: the masked clipped members without depth.
template <class T, Write W>
void masked_clipped(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    constexpr bool Rgb = std::is_same_v<T, PX_RGB32>;
    PX_Int_Rectangle clip;
    PX_Image_Data const* mask = nullptr;
    if (!clipped_fits(z, r, count, points, Rgb, clip, mask))
        return;
    T const colour = drawing_value<T>(r);
    bool const pen = merge(z, r);
    auto inside = [&](PX_DCI_Point const* p, int n) {
        if constexpr (!Rgb) {
            SZB_DCI_Polyline_C08M_Z00_U(z, r, n, p);
        } else {
            PX_RGB32 const one = colour;
            if (W == Write::Blend)
                SZB_DCI_Polyline_C32M_Z00_C(z, r, n, p, &one, true);
            else
                SZB_DCI_Polyline_C24M_Z00_C(z, r, n, p, &one, true);
        }
    };
    struct V {
        Software_Z_Buffer const* z;
        PX_Image_Data const* mask;
        PX_Int_XY origin;
        T colour;
        bool pen;
        void pixel(int32_t x, int32_t y)
        {
            PX_Masked_Color<T> const cur = masked_cursor<T>(z, mask, x - origin.x, y - origin.y);
            if (!cur.open())
                return;
            if (pen) {
                if constexpr (Rgb)
                    z->maskpen(cur.pixel, int(colour.value));
                else
                    z->maskpen(cur.pixel, colour);
            } else if constexpr (W == Write::Blend) {
                SZB_Blend_Pixel(cur.pixel, colour);
            } else {
                *cur.pixel = colour;
            }
        }
        void run(int32_t x, int32_t y, int32_t n)
        {
            PX_Masked_Color<T> const cur = masked_cursor<T>(z, mask, x - origin.x, y - origin.y);
            if constexpr (W == Write::Blend) {
                set_east_row32(cur, n, colour, pen, z);
                set_west_row32(cur, n, colour, pen, z);
            } else {
                set_east_row(cur, n, colour, pen, z);
                set_west_row(cur, n, colour, pen, z);
            }
        }
    } v{z, mask, z->origin, colour, pen};
    clipped_polyline(
        clip, count, points, false, inside,
        [&](PX_DCI_Point const* cut, short a, short b) { clip_line(clip, cut[0], cut[1], a, b, v); },
        [&] {
            PX_DCI_Point const& last = points[count - 1];
            if constexpr (!Rgb)
                SZB_DCI_Dot_C08_Z00(z, r, &last, nullptr);
            else if (W == Write::Blend)
                SZB_DCI_Dot_C32_Z00(z, r, &last, nullptr);
            else
                SZB_DCI_Dot_C24_Z00(z, r, &last, nullptr);
        });
}

}  // namespace

// ---- With depth -------------------------------------------------------------------

namespace {

// 75.202: the masked clipped members with depth. Crossing segments are depth
// tested (less-or-equal, always written) but not masked.
template <class T, Write W>
void masked_clipped_z16(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    constexpr bool Rgb = std::is_same_v<T, PX_RGB32>;
    if (z == nullptr || r == nullptr || count < 2 || points == nullptr || z->color_buffer == nullptr)
        return;
    if (wide_or_patterned(r)) {
        PV_Standard_Draw_2DI_Polyline(z, r, count, points);
        return;
    }
    if (depth_off(r) || !has_depth(z)) {
        if constexpr (!Rgb)
            SZB_2DI_Polyline_C08M_Z00_U(z, r, count, points);
        else if (W == Write::Blend)
            SZB_2DI_Polyline_C32M_Z00_U(z, r, count, points);
        else
            SZB_2DI_Polyline_C24M_Z00_U(z, r, count, points);
        return;
    }
    PX_Int_Rectangle clip;
    PX_Image_Data const* mask = nullptr;
    if (!clipped_fits(z, r, count, points, Rgb, clip, mask))
        return;
    for (int i = 0; i < count; ++i)
        if (points[i].z < 0 || points[i].z > 65535)
            return;
    T const colour = drawing_value<T>(r);
    auto inside = [&](PX_DCI_Point const* p, int n) {
        if constexpr (!Rgb)
            SZB_DCI_Polyline_C08_Z16_U(z, r, n, p);
        else if (W == Write::Blend)
            SZB_DCI_Polyline_C32M_Z16_U(z, r, n, p);
        else
            SZB_DCI_Polyline_C24M_Z16_U(z, r, n, p);
    };
    struct V {
        Software_Z_Buffer const* z;
        PX_Int_XY origin;
        T colour;
        PX_DCI_Point a;
        bool along_x;
        Depth_Walk depth;
        void pixel(int32_t x, int32_t y)
        {
            int32_t const k = along_x ? std::abs(x - a.x) : std::abs(y - a.y);
            uint16_t const d = depth.at(k);
            uint16_t* const cellp = depth_at(z, x - origin.x, y - origin.y);
            if (d > *cellp)
                return;
            *cellp = d;
            T* const p = pixel_at<T>(z, x - origin.x, y - origin.y);
            if constexpr (W == Write::Blend)
                SZB_Blend_Pixel(p, colour);
            else
                *p = colour;
        }
        void run(int32_t x, int32_t y, int32_t n)
        {
            int32_t const step = n < 0 ? -1 : 1;
            for (int32_t i = 0; i != n; i += step)
                pixel(x + i, y);
        }
    };
    clipped_polyline(
        clip, count, points, true, inside,
        [&](PX_DCI_Point const* cut, short a, short b) {
            int32_t const dx = cut[1].x - cut[0].x, dy = cut[1].y - cut[0].y;
            bool const along_x = std::abs(dx) >= std::abs(dy);
            V v{z, z->origin, colour, cut[0], along_x, Depth_Walk(cut[0].z, cut[1].z, major_length(dx, dy))};
            clip_line(clip, cut[0], cut[1], a, b, v);
        },
        [&] {
            PX_DCI_Point const& last = points[count - 1];
            if constexpr (!Rgb)
                SZB_DCI_Dot_C08_Z16(z, r, &last, nullptr);
            else if (W == Write::Blend)
                SZB_DCI_Dot_C32_Z16(z, r, &last, nullptr);
            else
                SZB_DCI_Dot_C24_Z16(z, r, &last, nullptr);
        });
}

}  // namespace

void SZB_2DI_Polyline_C08M_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped<unsigned char, Write::Store>(z, r, count, points);
}

void SZB_2DI_Polyline_C24M_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped<PX_RGB32, Write::Store>(z, r, count, points);
}

void SZB_2DI_Polyline_C32M_Z00_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped<PX_RGB32, Write::Blend>(z, r, count, points);
}

void SZB_2DI_Polyline_C08M_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped_z16<unsigned char, Write::Store>(z, r, count, points);
}

void SZB_2DI_Polyline_C24M_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped_z16<PX_RGB32, Write::Store>(z, r, count, points);
}

void SZB_2DI_Polyline_C32M_Z16_U(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_DCI_Point const* points)
{
    masked_clipped_z16<PX_RGB32, Write::Blend>(z, r, count, points);
}
