#pragma once
// Shared pieces of the 2D standard routines: the guard rectangle, rounding of
// screen points to device points, scratch buffers that stay on the stack for
// small calls, and the line cap and join helpers of the device polylines.

#include "pexal/PV_Clip.h"
#include "pexal/PV_DC_Routines.h"
#include "pexal/PX_Attributes.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Types.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

namespace pv2d {

// Float and double screen coordinates are cut against this rectangle before
// they are converted to integers.
inline constexpr PX_Int_Rectangle Guard = {-1073741824, 1073741824, -1073741824, 1073741824};

// Single-precision rounding: half away from zero above 0, just under half
// below. Values beyond the integer range (which the callers' clipping keeps
// away from x and y, but not always from z) are held at its ends; NaN gives 0.
inline int32_t round_coordinate(float v)
{
    static float const below = std::bit_cast<float>(0xBEFFFFDEu);
    float const r = v >= 0.0f ? v + 0.5f : v + below;
    if (r >= -2147483648.0f && r < 2147483648.0f)
        return static_cast<int32_t>(r);
    return std::isnan(r) ? 0 : (r > 0.0f ? INT32_MAX : INT32_MIN);
}

inline int32_t round_coordinate(double v)
{
    double const r = v >= 0.0 ? v + 0.5 : v - 0.49999999999;
    if (r > -2147483649.0 && r < 2147483648.0)
        return static_cast<int32_t>(r);
    return std::isnan(r) ? 0 : (r > 0.0 ? INT32_MAX : INT32_MIN);
}

template <class P>
inline PX_DCI_Point round_point(P const& p)
{
    return PX_DCI_Point{round_coordinate(p.x), round_coordinate(p.y), round_coordinate(p.z)};
}

inline PX_Point to_float(PX_DCI_Point const& p)
{
    return PX_Point{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}
inline PX_Point to_float(PX_Point const& p) { return p; }

template <class P>
inline bool finite_point(P const& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool finite_point(PX_DCI_Point const&) { return true; }

// Storage for n elements: inside the object up to N, from the heap above.
template <class T, int N = 64>
class Scratch {
public:
    explicit Scratch(int n)
    {
        if (n > N) {
            m_heap.reset(new T[static_cast<size_t>(n)]);
            m_data = m_heap.get();
        }
    }
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;
    T* get() { return m_data; }
    T& operator[](int i) { return m_data[i]; }
    T const* get() const { return m_data; }
    T const& operator[](int i) const { return m_data[i]; }

private:
    T m_local[N];
    std::unique_ptr<T[]> m_heap;
    T* m_data = m_local;
};

// Calls a slot of the renderer with the slot's owner first.
template <int Slot, class... A>
inline void call(PX_Renderer_Data const* renderer, A&&... args)
{
    PV_Call_Action<Slot>(*renderer, static_cast<A&&>(args)...);
}

// How far beyond the window a piece of a line of weight w, its dash caps and
// round dots included (half the width on every side, a square cap's corner
// half a diagonal further), can reach it, two pixels added.
inline int64_t piece_margin(float w)
{
    double const h = std::ceil((std::fmax(double(w), 1.0) - 1.0) * 0.5);
    return static_cast<int64_t>(std::ceil(h * 1.4142135623730951)) + 2;
}

// The rectangle beyond which such a piece cannot reach the window: the window
// grown by that margin, never larger than outer.
inline PX_Int_Rectangle piece_reach(PX_Int_Rectangle const& window, float w, PX_Int_Rectangle const& outer)
{
    int64_t const m = piece_margin(w);
    return PX_Int_Rectangle{static_cast<int32_t>(std::max<int64_t>(int64_t{window.left} - m, outer.left)),
                            static_cast<int32_t>(std::min<int64_t>(int64_t{window.right} + m, outer.right)),
                            static_cast<int32_t>(std::max<int64_t>(int64_t{window.bottom} - m, outer.bottom)),
                            static_cast<int32_t>(std::min<int64_t>(int64_t{window.top} + m, outer.top))};
}

// Splits a polyline at points with a NaN or infinite coordinate and hands each
// finite run of at least min_run points to draw(count, points). Returns false
// (and calls nothing) when every point is finite.
template <class P, class F>
bool split_at_non_finite(int count, P const* points, int min_run, F&& draw)
{
    int i = 0;
    while (i < count && finite_point(points[i]))
        ++i;
    if (i == count)
        return false;
    int start = 0;
    for (int k = 0; k <= count; ++k) {
        if (k == count || !finite_point(points[k])) {
            if (k - start >= min_run)
                draw(k - start, points + start);
            start = k + 1;
        }
    }
    return true;
}

} // namespace pv2d
