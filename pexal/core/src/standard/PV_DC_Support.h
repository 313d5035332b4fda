#pragma once
// Helpers shared by the device-coordinate standard routines: rounding of
// device coordinates, scratch arrays that stay on the stack for small inputs,
// and the face pattern bits of a rendition.

#include "pexal/PX_Globals.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Types.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pv_dc {

// Rounds a single-precision device coordinate: trunc(v + 0.5) for v >= 0,
// trunc(v - 0.499999) below. Values beyond the 32-bit range are clamped to it
// and a NaN becomes the most negative value, far outside every clip.
inline int32_t round_coordinate(float v)
{
    if (!(v == v))
        return INT32_MIN;
    float const r = v >= 0.0f ? v + 0.5f : v - 0.499999f;
    if (r >= 2147483520.0f)
        return 2147483520;
    if (r <= -2147483520.0f)
        return -2147483520;
    return static_cast<int32_t>(r);
}

// The same rule in double precision for doubles (used by computed geometry).
inline int32_t round_coordinate_d(double v)
{
    if (!(v == v))
        return INT32_MIN;
    double const r = v >= 0.0 ? v + 0.5 : v - 0.49999999999;
    if (r >= 2147483520.0)
        return 2147483520;
    if (r <= -2147483520.0)
        return -2147483520;
    return static_cast<int32_t>(r);
}

inline PX_DCI_Point round_point(PX_Point const& p)
{
    return PX_DCI_Point{round_coordinate(p.x), round_coordinate(p.y), round_coordinate(p.z)};
}

inline PX_Point float_point(PX_DCI_Point const& p)
{
    return PX_Point{float(p.x), float(p.y), float(p.z)};
}

// An array of N elements on the stack, or of n on the heap when n exceeds N.
template <class T, int N>
class Scratch {
public:
    explicit Scratch(int n)
    {
        if (n > N) {
            m_heap.reset(new T[std::size_t(n)]);
            m_data = m_heap.get();
        } else {
            m_data = m_local;
        }
    }
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;
    T* get() { return m_data; }
    T& operator[](int i) { return m_data[i]; }

private:
    T m_local[N];
    std::unique_ptr<T[]> m_heap;
    T* m_data;
};

// Calls a slot of the renderer: its routine with the slot's owner first.
template <int Slot, class... A>
inline void call(PX_Renderer_Data const* renderer, A&&... args)
{
    PX_Action_Entry const& e = renderer->action(Slot);
    if (e.function != nullptr)
        e.typed<Slot>()(e.owner, static_cast<A&&>(args)...);
}

inline int color_system(PX_Renderer_Data const* renderer)
{
    return renderer != nullptr ? renderer->current_renderer_options().color_system() : 1;
}

// The bit pattern of a face pattern code: null for solid (64, or 74 without a
// fill pattern) and for codes drawn elsewhere (75, 76); the handle keeps a
// temporary pattern over a table's bits alive. valid is false for a code
// outside the pattern tables.
PX_Fill_Pattern face_pattern_bits(PX_Rendition const& rendition, bool& valid);

// A point inside the rectangle (inclusive).
inline bool inside(PX_Int_Rectangle const& r, int x, int y)
{
    return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}

}  // namespace pv_dc
