#include "vrx/devices/geometry/LineSupplement.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace VRX::Devices {

using VRX::Objects::ListOfPoints3D;
using VRX::Objects::ListOfPolylines;
using VRX::Objects::Polyline;
using P3 = vec3<float>;

namespace {

// A key that orders floats as their values, for distances in units in the
// last place.
uint32_t Key(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits >= 0 ? static_cast<uint32_t>(bits) : 0x80000000u - static_cast<uint32_t>(bits);
}

bool AlmostEqual(float a, float b) {
    const uint32_t d = Key(a) - Key(b);
    if (d == 0x80000000u) return false;
    const int32_t diff = static_cast<int32_t>(d);
    return diff >= -8 && diff <= 8;
}

vec2<float> XY(const P3& to, const P3& from) {
    return {to.x - from.x, to.y - from.y};
}

}  // namespace

float LineSupplement::GetAngleCosine(const vec2<float>& a, const vec2<float>& b) {
    auto normalized = [](vec2<float> v) {
        const float l2 = v.x * v.x + v.y * v.y;
        if (l2 != 0.0f) {
            const float l = std::sqrt(l2);
            v = {v.x / l, v.y / l};
        }
        return v;
    };
    const vec2<float> na = normalized(a), nb = normalized(b);
    return na.x * nb.x + na.y * nb.y;
}

bool LineSupplement::EqualInXY(const P3& a, const P3& b) {
    return AlmostEqual(a.x, b.x) && AlmostEqual(a.y, b.y);
}

void LineSupplement::JoinLineListInXYProj(float* points, int count, ListOfPolylines<float>& polylines,
                                          float angle) {
    const int segments = count > 0 && points ? count / 2 : 0;
    if (segments < 1) return;
    const float pi = 3.1415925f;
    const float limit =
        static_cast<float>(std::cos(static_cast<double>(angle) / 180.0 * static_cast<double>(pi)));
    auto point = [&](int i) { return P3{points[3 * i], points[3 * i + 1], points[3 * i + 2]}; };
    auto bends = [&](const vec2<float>& d1, const vec2<float>& d2) { return GetAngleCosine(d1, d2) > limit; };

    ListOfPoints3D<float> chain;
    auto add = [&](const P3& p) { chain.Append(p); };
    auto emit = [&](const P3& a, const P3& b) {
        add(a);
        add(b);
        VRX::Objects::AutoPtr<Polyline<float>> line(new Polyline<float>(chain, false));
        polylines.Append(line.Get());
        chain.Clear();
    };

    P3 a = point(0), b = point(1);  // the current segment
    P3 e{}, f{};                    // a chain's pending segment: start and free end
    bool open = false;
    for (int k = 0; k < segments; ++k) {
        if (k == segments - 1) {
            if (open)
                emit(e, f);
            else
                emit(a, b);
            break;
        }
        const P3 p = point(2 * (k + 1)), q = point(2 * (k + 1) + 1);
        if (!open) {
            if (EqualInXY(b, p) && bends(XY(p, a), XY(q, p))) {
                add(a), e = p, f = q, open = true;
            } else if (EqualInXY(b, q) && bends(XY(q, a), XY(p, q))) {
                add(a), e = q, f = p, open = true;
            } else if (EqualInXY(a, p) && bends(XY(p, b), XY(q, p))) {
                add(b), e = p, f = q, open = true;
            } else if (EqualInXY(a, q) && bends(XY(q, b), XY(p, q))) {
                add(b), e = q, f = p, open = true;
            } else {
                emit(a, b);
            }
        } else {
            if (EqualInXY(f, p) && bends(XY(p, e), XY(q, p))) {
                add(e), e = p, f = q;
            } else if (EqualInXY(f, q) && bends(XY(q, e), XY(p, q))) {
                add(e), e = q, f = p;
            } else {
                emit(e, f);
                open = false;
            }
        }
        a = p;
        b = q;
    }
}

}  // namespace VRX::Devices
