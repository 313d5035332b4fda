// Dots, the blend weight table and the segment pre-clippers.
#include "softraster/SZB_Dots.h"

#include "szb_policies.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<int32_t, 256> make_alpha_table()
{
    std::array<int32_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = i == 255 ? 256 : i;
    return t;
}
constexpr std::array<int32_t, 256> Alpha_Weights = make_alpha_table();

// Rounding of an interpolated coordinate: + 0.5 at zero and above,
// - 0.49999999999 below, then truncation toward zero.
int32_t round_nearest(double v)
{
    return static_cast<int32_t>(v >= 0.0 ? v + 0.5 : v - 0.49999999999);
}

// Parametric cut of the segment a-b to the pre-clip square: the entry and exit
// parameters and the axis (0 x, 1 y, -1 none) that set each. False when no part
// of the segment lies in the square.
struct Cut {
    double t0 = 0.0, t1 = 1.0;
    int axis0 = -1, axis1 = -1;
};

bool cut_segment(PX_DCI_Point const& a, PX_DCI_Point const& b, Cut& cut)
{
    double const lo = SZB_Preclip_Low, hi = SZB_Preclip_High;
    double const start[2] = {double(a.x), double(a.y)};
    double const delta[2] = {double(b.x) - a.x, double(b.y) - a.y};
    for (int axis = 0; axis < 2; ++axis) {
        double const s = start[axis], d = delta[axis];
        if (d == 0.0) {
            if (s < lo || s > hi)
                return false;
            continue;
        }
        double enter = (lo - s) / d, leave = (hi - s) / d;
        if (enter > leave)
            std::swap(enter, leave);
        if (enter > cut.t0) {
            cut.t0 = enter;
            cut.axis0 = axis;
        }
        if (leave < cut.t1) {
            cut.t1 = leave;
            cut.axis1 = axis;
        }
    }
    return cut.t0 <= cut.t1;
}

// The point at parameter t, the clipped axis placed exactly on the border.
PX_DCI_Point point_at(PX_DCI_Point const& a, PX_DCI_Point const& b, double t, int axis, bool with_depth)
{
    auto lerp = [t](int32_t u, int32_t v) { return double(u) + (double(v) - double(u)) * t; };
    auto border = [](double v) {
        return v <= (SZB_Preclip_Low + SZB_Preclip_High) / 2.0 ? SZB_Preclip_Low : SZB_Preclip_High;
    };
    double const x = lerp(a.x, b.x), y = lerp(a.y, b.y);
    return PX_DCI_Point{axis == 0 ? border(x) : round_nearest(x), axis == 1 ? border(y) : round_nearest(y),
                        with_depth ? round_nearest(lerp(a.z, b.z)) : 0};
}

PX_RGB32 color_at(PX_RGB32 a, PX_RGB32 b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        double const u = (a.value >> shift) & 0xFFu, v = (b.value >> shift) & 0xFFu;
        out |= (uint32_t(std::clamp(round_nearest(u + (v - u) * t), 0, 255)) << shift);
    }
    return PX_RGB32(out);
}

bool clip_pair(PX_DCI_Point const& a, PX_DCI_Point const& b, PX_DCI_Point* out, bool with_depth,
               PX_RGB32 const* colors, PX_RGB32* out_colors)
{
    Cut cut;
    if (!cut_segment(a, b, cut))
        return false;
    bool const moved0 = cut.axis0 >= 0 && cut.t0 > 0.0, moved1 = cut.axis1 >= 0 && cut.t1 < 1.0;
    out[0] = moved0 ? point_at(a, b, cut.t0, cut.axis0, with_depth) : a;
    out[1] = moved1 ? point_at(a, b, cut.t1, cut.axis1, with_depth) : b;
    if (colors != nullptr && out_colors != nullptr) {
        PX_RGB32 const ca = colors[0], cb = colors[1];
        out_colors[0] = moved0 ? color_at(ca, cb, cut.t0) : ca;
        out_colors[1] = moved1 ? color_at(ca, cb, cut.t1) : cb;
    }
    return true;
}

// Window pixel of a point, false outside the window.
bool locate(Software_Z_Buffer const* z, PX_DCI_Point const* p, int& column, int& row)
{
    if (z->color_buffer == nullptr || p == nullptr)
        return false;
    int64_t const x = int64_t(p->x) - z->origin.x, y = int64_t(p->y) - z->origin.y;
    if (x < 0 || y < 0 || x >= z->window_size.x || y >= z->window_size.y)
        return false;
    column = int(x);
    row = int(y);
    return true;
}

// False when the pixel lies under the rendition's clip mask, or the mask
// cannot be made.
bool mask_allows(Software_Z_Buffer const* z, PX_Rendition const* r, int column, int row)
{
    switch (z->mask_state(r)) {
    case Software_Z_Buffer::Mask_State::None:
        return true;
    case Software_Z_Buffer::Mask_State::Failed:
        return false;
    default:
        return !z->mask_cache->current_mask()->is_masked(column, row);
    }
}

// The depth step of the Z16 dots: locates the point, compares its depth (held
// to 0 .. 65535) by the comparison and stores it when asked. False when the
// pixel is not to be coloured.
bool depth_dot(Software_Z_Buffer const* z, PX_DCI_Point const* p, PX_Comparison test, bool write, int& column,
               int& row)
{
    if (!locate(z, p, column, row))
        return false;
    uint16_t* const cell = reinterpret_cast<uint16_t*>(z->depth_buffer->rows_bottom_up[row]) + column;
    uint16_t const depth = static_cast<uint16_t>(std::clamp(p->z, 0, 65535));
    if (!szb::renderer_test(test, depth, *cell))
        return false;
    if (write)
        *cell = depth;
    return true;
}

// Index of a colour at a pixel by the ordered dither of the palette members.
uint8_t dithered(Software_Z_Buffer const* z, uint8_t const* pixel, int row, PX_RGB32 colour)
{
    szb::Flat_Color flat{};
    flat.prepare(z, colour);
    return flat.pick(szb::threshold(szb::matrix_row(row), pixel));
}

void blend_dot(PX_RGB32* pixel, PX_RGB32 colour)
{
    int32_t const w = alphaTable[colour.alpha()];
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int32_t const s = (colour.value >> shift) & 0xFF, d = (pixel->value >> shift) & 0xFF;
        int32_t const v = d + static_cast<int32_t>(std::floor(double((s - d) * w) / 256.0));
        out |= uint32_t(std::clamp(v, 0, 255)) << shift;
    }
    pixel->value = out;
}

enum class Dot_Kind { Store, Blend };

void rgb_dot_z00(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* p, PX_RGB32 const* c,
                 Dot_Kind kind)
{
    int column, row;
    if (!locate(z, p, column, row) || !mask_allows(z, r, column, row))
        return;
    PX_RGB32* const pixel = reinterpret_cast<PX_RGB32*>(z->color_buffer->rows_bottom_up[row]) + column;
    PX_RGB32 const colour = c != nullptr ? *c : r->colors().front.rgb;
    if (szb::merge(z, r))
        z->maskpen(pixel, int(colour.value));
    else if (kind == Dot_Kind::Store)
        *pixel = colour;
    else
        blend_dot(pixel, colour);
}

void rgb_dot_z16(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* p, PX_RGB32 const* c,
                 Dot_Kind kind)
{
    if (szb::depth_off(r) || z->depth_buffer == nullptr) {
        rgb_dot_z00(z, r, p, c, kind);
        return;
    }
    int column, row;
    if (!depth_dot(z, p, z->zbuffer_test, z->zbuffer_write != 0, column, row))
        return;
    PX_RGB32* const pixel = reinterpret_cast<PX_RGB32*>(z->color_buffer->rows_bottom_up[row]) + column;
    PX_RGB32 const colour = c != nullptr ? *c : r->colors().front.rgb;
    if (kind == Dot_Kind::Store)
        *pixel = colour;
    else
        blend_dot(pixel, colour);
}

}  // namespace

int32_t const alphaTable[256] = {
#define SZB_A4(i) Alpha_Weights[i], Alpha_Weights[i + 1], Alpha_Weights[i + 2], Alpha_Weights[i + 3]
#define SZB_A16(i) SZB_A4(i), SZB_A4(i + 4), SZB_A4(i + 8), SZB_A4(i + 12)
    SZB_A16(0),   SZB_A16(16),  SZB_A16(32),  SZB_A16(48),  SZB_A16(64),  SZB_A16(80),  SZB_A16(96),  SZB_A16(112),
    SZB_A16(128), SZB_A16(144), SZB_A16(160), SZB_A16(176), SZB_A16(192), SZB_A16(208), SZB_A16(224), SZB_A16(240),
#undef SZB_A16
#undef SZB_A4
};

bool preclip_RGBXYZ(PX_DCI_Point const* points, PX_DCI_Point* out, PX_RGB32 const* colors, PX_RGB32* out_colors)
{
    if (points == nullptr || out == nullptr)
        return false;
    return clip_pair(points[0], points[1], out, true, colors, out_colors);
}

bool preclip_dci(PX_DCI_Point const* start, PX_DCI_Point const* end, PX_DCI_Point* out, bool with_depth)
{
    if (start == nullptr || end == nullptr || out == nullptr)
        return false;
    return clip_pair(*start, *end, out, with_depth, nullptr, nullptr);
}

void SZB_DCI_Dot_C08_Z00(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* p, PX_RGB32 const* c)
{
    int column, row;
    if (!locate(z, p, column, row) || !mask_allows(z, r, column, row))
        return;
    uint8_t* const pixel = z->color_buffer->rows_bottom_up[row] + column;
    if (c != nullptr)
        *pixel = dithered(z, pixel, row, *c);
    else if (szb::merge(z, r))
        z->maskpen(pixel, szb::face_index(r));
    else
        *pixel = szb::face_index(r);
}

void SZB_DCI_Dot_C08_Z16(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* p, PX_RGB32 const* c)
{
    if (szb::depth_off(r) || z->depth_buffer == nullptr) {
        SZB_DCI_Dot_C08_Z00(z, r, p, c);
        return;
    }
    // Not greater passes and the depth is always stored, whatever the options.
    int column, row;
    if (!depth_dot(z, p, 2, true, column, row))
        return;
    uint8_t* const pixel = z->color_buffer->rows_bottom_up[row] + column;
    *pixel = c != nullptr ? dithered(z, pixel, row, *c) : szb::face_index(r);
}

void SZB_DCI_Dot_C24_Z00(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* p, PX_RGB32 const* c)
{
    rgb_dot_z00(z, r, p, c, Dot_Kind::Store);
}

void SZB_DCI_Dot_C24_Z16(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* p, PX_RGB32 const* c)
{
    rgb_dot_z16(z, r, p, c, Dot_Kind::Store);
}

void SZB_DCI_Dot_C32_Z00(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* p, PX_RGB32 const* c)
{
    rgb_dot_z00(z, r, p, c, Dot_Kind::Blend);
}

void SZB_DCI_Dot_C32_Z16(Software_Z_Buffer* z, PX_Rendition const* r, PX_DCI_Point const* p, PX_RGB32 const* c)
{
    rgb_dot_z16(z, r, p, c, Dot_Kind::Blend);
}
