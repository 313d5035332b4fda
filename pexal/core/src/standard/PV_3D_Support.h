#pragma once
// Shared pieces of the 3D standard routines: scratch arrays that stay on the
// stack for small primitives, typed calls of action slots, matrix dispatch on
// the body's precision, and the small numeric helpers of the clippers.

#include "pexal/PV_3D_Routines.h"
#include "pexal/PX_Cutting_Plane.h"
#include "pexal/PX_Matrix.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Types.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace pv3d {

// Clip code bit of a point at or behind the near limit (or without a finite place).
inline constexpr short Behind = 16;

// Bounds of the culling tests (single precision, strict comparisons).
inline constexpr float Facing_Epsilon = 1e-6f;

// An array of N built-in entries that moves to the heap, once, when more are
// needed. Entries are not initialised.
template <class T, int N = 64>
class Scratch {
public:
    Scratch() = default;
    Scratch(Scratch const&) = delete;
    Scratch& operator=(Scratch const&) = delete;

    // Room for n entries; earlier contents are not kept when the array moves.
    T* reserve(std::ptrdiff_t n)
    {
        if (n > m_capacity) {
            m_heap.reset(new T[static_cast<size_t>(n)]);
            m_data = m_heap.get();
            m_capacity = n;
        }
        return m_data;
    }
    T* get() const { return m_data; }
    T& operator[](std::ptrdiff_t i) const { return m_data[i]; }
    bool on_heap() const { return m_heap != nullptr; }

private:
    T m_local[N];
    std::unique_ptr<T[]> m_heap;
    T* m_data = m_local;
    std::ptrdiff_t m_capacity = N;
};

// Calls action slot Slot of the renderer with the slot's owner first.
template <int Slot, class... Args>
inline void call(PX_Renderer_Data const* renderer, Args... args)
{
    PX_Action_Entry const& e = renderer->action(Slot);
    e.typed<Slot>()(e.owner, args...);
}

template <class P>
inline bool finite(P const& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

template <class P>
inline bool all_finite(int n, P const* p)
{
    for (int i = 0; i < n; ++i)
        if (!finite(p[i]))
            return false;
    return true;
}

// The rendition's near limit in single precision.
inline float w_limit(PX_Rendition const* r) { return static_cast<float>(r->transform().scaled_wlimit); }

// The n points of a body (its single or double points, after P) transformed
// and clip-coded into the device arrays; the count in front (0: none).
template <class P, class Body>
inline int device_points(PX_Rendition const* rendition, Body const& body, int n, Scratch<P>& dev, Scratch<float>& w,
                         Scratch<short>& codes, short& any)
{
    any = 0;
    if constexpr (std::is_same_v<P, PX_Point>)
        return PV_Transform_And_Clip(rendition, n, body.points, dev.reserve(n), w.reserve(n), codes.reserve(n), &any);
    else
        return PV_Transform_And_Clip(rendition, n, body.points_d, dev.reserve(n), w.reserve(n), codes.reserve(n),
                                     &any);
}

// The rendition's cutting planes, made ready for device points and taken into
// planes, so that work (the call's copy of the rendition) no longer cuts with
// them; the set to cut by, or null when there is none.
inline PX_Cutting_Plane_Set const* take_cutting_planes(PX_Rendition const* rendition, PX_Rendition& work,
                                                       PX_Cutting_Plane_Set& planes)
{
    if (rendition->misc().cutting_planes.count() > 0) {
        planes = rendition->misc().cutting_planes;
        planes->validate_screen_planes(rendition->transform().world_to_device);
        work.writeable_misc(false)->cutting_planes.release();
    }
    return planes.empty() ? nullptr : &planes;
}

// Points through a matrix of either precision; an empty matrix is the identity
// (w = 1), used without storing a matrix in a body that others may share.
template <class In, class Out>
inline void transform_points(PX_Matrix const& m, int n, In const* in, Out* out, float* w, float limit)
{
    if (PX_Matrix_Double_Data const* d = m.double_body())
        d->transform(n, in, out, w, limit);
    else if (PX_Matrix_Single_Data const* s = m.single_body())
        s->transform(n, in, out, w, limit);
    else
        for (int i = 0; i < n; ++i) {
            out[i].x = static_cast<decltype(out[i].x)>(in[i].x);
            out[i].y = static_cast<decltype(out[i].y)>(in[i].y);
            out[i].z = static_cast<decltype(out[i].z)>(in[i].z);
            if (w != nullptr)
                w[i] = 1.0f;
        }
}

// A normal carried by a matrix (upper 3x3, normalised); identity when empty.
inline void transform_vector(PX_Matrix const& m, PX_Vector const& in, PX_Vector& out)
{
    if (PX_Matrix_Double_Data const* d = m.double_body())
        d->transform(in, out);
    else if (PX_Matrix_Single_Data const* s = m.single_body())
        s->transform(in, out);
    else {
        out = in;
        out.normalize();
    }
}

// The facing value of the plane with normal n through p (third row of m).
template <class P>
inline float plane_value(PX_Matrix const& m, PX_Vector const& n, P const& p)
{
    float v = 0.0f;
    if (PX_Matrix_Double_Data const* d = m.double_body())
        d->transform(n, p, v);
    else if (PX_Matrix_Single_Data const* s = m.single_body())
        s->transform(n, p, v);
    return v;
}

// The adjoint of a matrix as a counted handle; an empty matrix stands for the
// identity, whose adjoint is made in a handle of the call's own.
inline PX_Matrix adjoint_of(PX_Matrix const& m)
{
    if (!m.empty())
        return m.adjoin();
    // The adjoint of the identity is made once, so an empty matrix costs no
    // allocation per call; handles to it copy on write like any other.
    static PX_Matrix const identity_adjoint = [] {
        PX_Matrix identity;
        identity.allocate(PX_Precision{0}, true);
        return identity.adjoin();
    }();
    return identity_adjoint;
}

// Culling state of one call.
struct Culling {
    bool back = false;
    bool front = false;
    bool active() const { return back || front; }
    // Whether a segment or face of facing value f is kept.
    bool keeps(float f) const
    {
        if (back && front)
            return false;
        if (back)
            return f < -Facing_Epsilon;
        if (front)
            return f > Facing_Epsilon;
        return true;
    }
};

inline Culling culling_of(PX_Rendition const* r)
{
    return Culling{r->misc().back_face_culling, (r->misc().advanced_options & 0x10u) != 0};
}

// Packs a shaded colour: each channel times 255.99, truncated, low 8 bits.
inline PX_RGB32 pack(PX_RGBA const& c)
{
    auto byte = [](float v) -> uint32_t {
        float const s = v * 255.99f;
        if (!(s > -2147483648.0f && s < 2147483648.0f))
            return 0;
        return static_cast<uint32_t>(static_cast<int32_t>(s)) & 0xFFu;
    };
    return PX_RGB32((byte(c.alpha) << 24) | (byte(c.red) << 16) | (byte(c.green) << 8) | byte(c.blue));
}

// c0 + (c1 - c0) * t per channel, truncated toward zero.
template <class T>
inline PX_RGB32 lerp_color(PX_RGB32 a, PX_RGB32 b, T t)
{
    auto ch = [t](unsigned x, unsigned y) -> uint32_t {
        T const v = static_cast<T>(x) + (static_cast<T>(y) - static_cast<T>(x)) * t;
        if (!(v > 0))
            return 0;
        return v >= 255 ? 255u : static_cast<uint32_t>(v);
    };
    return PX_RGB32((ch(a.alpha(), b.alpha()) << 24) | (ch(a.red(), b.red()) << 16) |
                    (ch(a.green(), b.green()) << 8) | ch(a.blue(), b.blue()));
}

// The strip order of a convex polygon of n vertices: 0, 1, n-1, 2, n-2, ...
inline int strip_index(int k, int n) { return k < 2 ? k : ((k & 1) ? k / 2 + 1 : n - k / 2); }

}  // namespace pv3d
