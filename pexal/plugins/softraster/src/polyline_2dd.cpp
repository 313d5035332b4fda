// Polylines of double-precision screen points: converted to integer points
// relative to the window origin, cut where they leave a guard rectangle of
// 2^30 around it, and drawn through the renderer's 2DI polyline slots with
// the origin at (0, 0) for the length of the call.
#include "softraster/SZB_Polyline.h"
#include "softraster/Software_Z_Buffer.h"

#include "pexal/PV_Clip.h"
#include "pexal/PV_Geometry.h"
#include "pexal/PX_Rendition.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Scratch of n elements: in the frame up to 64 points, else on the heap.
template <class T, int Stack = 66>
class Scratch {
public:
    explicit Scratch(int n)
    {
        if (n > Stack) {
            m_heap.reset(new T[size_t(n)]);
            m_data = m_heap.get();
        }
    }
    T* get() { return m_data; }
    T& operator[](int i) { return m_data[i]; }

private:
    T m_stack[Stack];
    std::unique_ptr<T[]> m_heap;
    T* m_data = m_stack;
};

// Restores the renderer's origin on every way out.
class Origin_Guard {
public:
    explicit Origin_Guard(Software_Z_Buffer* z) : m_z(z), m_saved(z->origin) { z->origin = PX_Int_XY{0, 0}; }
    ~Origin_Guard() { m_z->origin = m_saved; }
    Origin_Guard(Origin_Guard const&) = delete;
    Origin_Guard& operator=(Origin_Guard const&) = delete;

private:
    Software_Z_Buffer* m_z;
    PX_Int_XY m_saved;
};

int32_t held32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Rounds half away from zero as the integer conversion of the 2DD points
// does (adds 0.5, or -0.49999999999 below zero, and truncates).
int64_t round_2dd(double v)
{
    double const r = v >= 0 ? v + 0.5 : v - 0.49999999999;
    return static_cast<int64_t>(std::clamp(r, -9.0e18, 9.0e18));
}

bool finite(PX_Point_D const& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The contour set moved by (-dx, -dy).
PX_Contour_Set moved(PX_Contour_Set const& s, int32_t dx, int32_t dy)
{
    PX_Contour_Set_Data const* const body = s.data();
    if (body == nullptr || (dx == 0 && dy == 0) || body->contour_count <= 0 || body->contour_lengths == nullptr)
        return s;
    int total = 0;
    for (int i = 0; i < body->contour_count; ++i)
        total += std::max(body->contour_lengths[i], 0);
    if (body->points_d != nullptr) {
        std::vector<PX_Point_D> p(body->points_d, body->points_d + total);
        for (PX_Point_D& q : p) {
            q.x -= dx;
            q.y -= dy;
        }
        return PX_Contour_Set(body->contour_count, body->contour_lengths, p.data(), true);
    }
    if (body->points == nullptr)
        return s;
    std::vector<PX_Point> p(body->points, body->points + total);
    for (PX_Point& q : p) {
        q.x = float(double(q.x) - dx);
        q.y = float(double(q.y) - dy);
    }
    return PX_Contour_Set(body->contour_count, body->contour_lengths, p.data(), true);
}

enum class Shade { Uniform, Colorized, Gouraud };

// The common frame and the walk over the pieces. colours: per segment
// (Colorized, unless one) or per point (Gouraud).
template <Shade S>
void forward_2dd(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_Point_D const* points,
                 PX_RGB32 const* colours, bool one)
{
    if (z == nullptr || r == nullptr || points == nullptr || count < 1 || count > INT_MAX - 2)
        return;
    if (S != Shade::Uniform && colours == nullptr)
        return;
    PX_Rendition copy(*r);
    PX_Int_XY const origin = z->origin;
    int64_t const guard = int64_t(1) << 30;
    PX_Int_Rectangle const guard_rect{held32(origin.x - guard), held32(origin.x + guard), held32(origin.y - guard),
                                      held32(origin.y + guard)};
    Scratch<PX_DCI_Point> piece(count + 2);
    Scratch<short> codes(count + 1);
    Scratch<PX_RGB32> piece_colours(S == Shade::Gouraud ? count + 2 : 0);

    PX_Int_Rectangle const clip = r->transform().hard_clip;
    auto side = [](int64_t v, int64_t o, int32_t extent) {
        return static_cast<int32_t>(std::clamp<int64_t>(v - o, 0, std::max<int64_t>(extent - 1, 0)));
    };
    copy.set_hard_clip_unrestricted(PX_Int_Rectangle{side(clip.left, origin.x, z->window_size.x),
                                                     side(clip.right, origin.x, z->window_size.x),
                                                     side(clip.bottom, origin.y, z->window_size.y),
                                                     side(clip.top, origin.y, z->window_size.y)});
    if (!r->transform().complex_clip.empty())
        copy.set_complex_clip(moved(r->transform().complex_clip, origin.x, origin.y));

    Origin_Guard const restore(z);
    auto relative = [&](PX_DCI_Point p) {
        return PX_DCI_Point{held32(int64_t(p.x) - origin.x), held32(int64_t(p.y) - origin.y), p.z};
    };
    auto convert = [&](int i) {
        PX_Point_D const& p = points[i];
        return PX_DCI_Point{held32(round_2dd(p.x) - origin.x), held32(round_2dd(p.y) - origin.y),
                            held32(round_2dd(p.z))};
    };
    auto hand = [&](int n, int first_segment) {
        if constexpr (S == Shade::Uniform)
            PV_Call_Action<PX_Action::Draw_2DI_Polyline>(*z, &copy, n, piece.get());
        else if constexpr (S == Shade::Colorized)
            PV_Call_Action<PX_Action::Draw_2DI_Colorized_Polyline>(*z, &copy, n, piece.get(),
                                                                  one ? colours : colours + first_segment, one);
        else
            PV_Call_Action<PX_Action::Draw_2DI_Gouraud_Polyline>(*z, &copy, n, piece.get(), piece_colours.get());
    };
    auto colour_pair = [&](int i) { return S == Shade::Gouraud ? colours + i : nullptr; };
    auto colour_out = [&](int k) { return S == Shade::Gouraud ? &piece_colours[k] : nullptr; };

    PV_Clip(guard_rect, count, points, codes.get());
    // Points that are not finite lie outside every side: they break the
    // polyline and no segment reaching them is drawn.
    bool all_inside = true;
    for (int i = 0; i < count; ++i) {
        if (!finite(points[i]))
            codes[i] = 15;
        all_inside = all_inside && codes[i] == 0;
    }
    if (all_inside) {
        for (int i = 0; i < count; ++i)
            piece[i] = convert(i);
        if constexpr (S == Shade::Gouraud) {
            PV_Call_Action<PX_Action::Draw_2DI_Gouraud_Polyline>(*z, &copy, count, piece.get(), colours);
        } else {
            hand(count, 0);
        }
        return;
    }
    int i = 0;
    while (i < count) {
        if (codes[i] != 0) {
            // A segment between two outside points may still cross the guard.
            if (i + 1 < count && codes[i + 1] != 0 && finite(points[i]) && finite(points[i + 1]) &&
                (codes[i] & codes[i + 1]) == 0) {
                PX_DCI_Point ends[2];
                short const pair[2] = {codes[i], codes[i + 1]};
                if (PV_Preclip_Ends(pair, guard_rect, points + i, ends, colour_pair(i),
                                    S == Shade::Gouraud ? piece_colours.get() : nullptr)) {
                    piece[0] = relative(ends[0]);
                    piece[1] = relative(ends[1]);
                    hand(2, i);
                }
            }
            ++i;
            continue;
        }
        int n = 0, first_segment = i;
        if (i > 0 && finite(points[i - 1])) {
            PX_DCI_Point head;
            PV_Preclip_Head(codes[i - 1], guard_rect, points + i - 1, &head, colour_pair(i - 1), colour_out(0));
            piece[n++] = relative(head);
            first_segment = i - 1;
        }
        int j = i;
        for (; j < count && codes[j] == 0; ++j) {
            if constexpr (S == Shade::Gouraud)
                piece_colours[n] = colours[j];
            piece[n++] = convert(j);
        }
        if (j < count && finite(points[j])) {
            PX_DCI_Point tail;
            PV_Preclip_Tail(codes[j], guard_rect, points + j - 1, &tail, colour_pair(j - 1), colour_out(n));
            piece[n++] = relative(tail);
        }
        hand(n, first_segment);
        i = j;
    }
}

}  // namespace

extern "C" {

void SZB_Draw_2DD_Polyline(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_Point_D const* points)
{
    forward_2dd<Shade::Uniform>(z, r, count, points, nullptr, false);
}

void SZB_Draw_2DD_Colorized_Polyline(Software_Z_Buffer* z, PX_Rendition const* r, int count,
                                     PX_Point_D const* points, PX_RGB32 const* colours, bool one)
{
    forward_2dd<Shade::Colorized>(z, r, count, points, colours, one);
}

void SZB_Draw_2DD_Gouraud_Polyline(Software_Z_Buffer* z, PX_Rendition const* r, int count, PX_Point_D const* points,
                                   PX_RGB32 const* colours)
{
    forward_2dd<Shade::Gouraud>(z, r, count, points, colours, false);
}

}  // extern "C"
