// libFuzzer target: NURBS curves built from arbitrary bytes (degree, counts,
// knots, points, weights), evaluated and sampled. Every call must return,
// with finite output or a refused curve.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vrx/objects/primitives/NurbsCurve.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

using namespace VRX;
using namespace VRX::Objects;

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    double Value() {
        double v = 0;
        if (pos + sizeof v <= size) {
            std::memcpy(&v, data + pos, sizeof v);
            pos += sizeof v;
        }
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{data, size};
    const int degree = int(r.Byte() % 12) - 2;
    const int n = r.Byte() % 24;
    const int m = r.Byte() % 40;
    const bool rational = r.Byte() & 1;
    std::vector<vec3<double>> points(n + 1);
    for (auto& p : points) p = {r.Value(), r.Value(), r.Value()};
    std::vector<double> knots(m + 1), weights(n + 1);
    for (auto& k : knots) k = r.Value();
    for (auto& w : weights) w = r.Value();
    AutoPtr<NurbsCurve<double>> curve(
        new NurbsCurve<double>(degree, n, points.data(), m, knots.data(), rational, weights.data(), 1e-9));
    ListOfPoints3D<double> samples;
    PositionBufferBuilder<double> vb(samples);
    SimpleIndexBufferBuilder ib(16);
    ListOfInts counts;
    const bool sampled = curve->SamplePoints(&vb, &ib, counts, nullptr);
    if (sampled != curve->IsValid()) __builtin_trap();
    ListOfPoints3D<double> d;
    for (double t : {r.Value(), 0.0, 1.0}) {
        const vec3<double> p = curve->EvaluatePosition(t, 3, d);
        if (!curve->IsValid() && (p.x != 0 || p.y != 0 || p.z != 0)) __builtin_trap();
    }
    return 0;
}
