// NURBS and control-point curves: span evaluation by de Boor and by the
// power basis against a textbook de Boor, adaptive sampling on smooth,
// cusped and near-degenerate curves, 128-sample Bezier and B-spline curves
// against de Casteljau and de Boor baselines, numeric list growth, and the
// multiply-with-carry generator against std::minstd_rand.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "vrx/objects/primitives/BSplineCurve.h"
#include "vrx/objects/primitives/BezierCurve.h"
#include "vrx/objects/primitives/NurbsCurve.h"
#include "vrx/objects/primitives/Random.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

// A clamped cubic over 8 control points.
struct Cubic {
    std::vector<double> knots = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
    std::vector<vec3<double>> points = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 2, 0},
                                        {4, 0, 2}, {5, 3, 0}, {6, -2, 1}, {7, 0, 0}};
};

// Textbook de Boor (local copy of the span's points, triangle in place).
vec3<double> TextbookDeBoor(const Cubic& c, int span, double t) {
    const int p = 3;
    vec3<double> d[4];
    for (int j = 0; j <= p; ++j) d[j] = c.points[j + span - p];
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double a = (t - c.knots[j + span - p]) / (c.knots[j + 1 + span - r] - c.knots[j + span - p]);
            d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
                    (1 - a) * d[j - 1].z + a * d[j].z};
        }
    return d[p];
}

void BM_TextbookDeBoor(benchmark::State& state) {
    Cubic c;
    double t = 2.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextbookDeBoor(c, 5, t));
        t = t < 2.99 ? t + 0.001 : 2.0;
    }
}
BENCHMARK(BM_TextbookDeBoor);

void BM_NurbsEvaluate(benchmark::State& state) {
    Cubic c;
    AutoPtr<NurbsCurve<double>> curve(new NurbsCurve<double>(3, 8, c.points.data(), 12, c.knots.data(), false,
                                                             nullptr, 1e-9));
    curve->SetMultiEvalMode(state.range(0) != 0);  // 0: de Boor, 1: power basis
    double t = 2.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve->EvaluatePosition(t));
        t = t < 2.99 ? t + 0.001 : 2.0;  // stays in one span
    }
}
BENCHMARK(BM_NurbsEvaluate)->Arg(0)->Arg(1);

// The span evaluator alone, one loaded span: de Boor's triangle per point
// against Horner's rule on the power basis formed once.
void BM_SpanDeBoor(benchmark::State& state) {
    Cubic c;
    EvalDataNurbCrv<double> e(3, 4, false, false);
    e.SetNurbCurrentData(c.knots.data(), &c.points[0].x, nullptr, 2, 11);
    double t = 2.0, p[3];
    for (auto _ : state) {
        e.DeBoorEvalPointFromColumn(0, t);
        e.GetDeBoorPoint(p, nullptr);
        benchmark::DoNotOptimize(p);
        t = t < 2.99 ? t + 0.001 : 2.0;
    }
}
BENCHMARK(BM_SpanDeBoor);

void BM_SpanPowerBasis(benchmark::State& state) {
    Cubic c;
    EvalDataNurbCrv<double> e(3, 4, false, false);
    e.SetNurbCurrentData(c.knots.data(), &c.points[0].x, nullptr, 2, 11);
    e.EvalPowerBasis(2.0);
    double t = 2.0, p[3];
    for (auto _ : state) {
        e.PowerBasisEvaluator(0, t, p);
        benchmark::DoNotOptimize(p);
        t = t < 2.99 ? t + 0.001 : 2.0;
    }
}
BENCHMARK(BM_SpanPowerBasis);

void BM_AdaptiveSampling(benchmark::State& state) {
    std::vector<vec3<double>> pts;
    std::vector<double> knots;
    if (state.range(0) == 0) {  // smooth
        Cubic c;
        pts = c.points;
        knots = c.knots;
    } else if (state.range(0) == 1) {  // a cusp from coincident control points
        pts = {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {2, 2, 0}, {2, 2, 0}, {3, 0, 0}};
        knots = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    } else {  // near-degenerate: almost all points in one place
        pts = {{0, 0, 0}, {1e-7, 0, 0}, {0, 1e-7, 0}, {1e-7, 1e-7, 0}};
        knots = {0, 0, 0, 0, 1, 1, 1, 1};
    }
    AutoPtr<NurbsCurve<double>> curve(new NurbsCurve<double>(3, int(pts.size()), pts.data(), int(knots.size()),
                                                             knots.data(), false, nullptr, 1e-9));
    ListOfInts counts;
    long vertices = 0;
    for (auto _ : state) {
        ListOfPoints3D<double> out;
        PositionBufferBuilder<double> vb(out);
        SimpleIndexBufferBuilder ib(16);
        curve->SamplePoints(&vb, &ib, counts, nullptr);
        vertices += out.Count();
    }
    state.counters["vertices/s"] = benchmark::Counter(double(vertices), benchmark::Counter::kIsRate);
    state.counters["vertices"] = double(vertices) / double(state.iterations());
}
BENCHMARK(BM_AdaptiveSampling)->Arg(0)->Arg(1)->Arg(2);

void BM_Bezier128(benchmark::State& state) {
    const vec3<double> p[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    AutoPtr<BezierCurve<double>> c(new BezierCurve<double>(3, p));
    ListOfInts counts;
    counts.Append(128);
    for (auto _ : state) {
        ListOfPoints3D<double> out;
        PositionBufferBuilder<double> vb(out);
        c->SamplePoints(&vb, nullptr, counts, nullptr);
        benchmark::DoNotOptimize(out.Count());
    }
}
BENCHMARK(BM_Bezier128);

void BM_DeCasteljau128(benchmark::State& state) {
    const vec3<double> p[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    std::vector<vec3<float>> out(128);
    for (auto _ : state) {
        for (int k = 0; k < 128; ++k) {
            const double t = k / 127.0;
            vec3<double> q[4] = {p[0], p[1], p[2], p[3]};
            for (int r = 1; r < 4; ++r)
                for (int i = 0; i + r < 4; ++i)
                    q[i] = {q[i].x * (1 - t) + q[i + 1].x * t, q[i].y * (1 - t) + q[i + 1].y * t,
                            q[i].z * (1 - t) + q[i + 1].z * t};
            out[k] = {float(q[0].x), float(q[0].y), float(q[0].z)};
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DeCasteljau128);

void BM_BSpline128(benchmark::State& state) {
    const vec3<double> p[6] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}};
    AutoPtr<BSplineCurve<double>> c(new BSplineCurve<double>(3, p, 6, BSplineCurve<double>::EBSplineType(0)));
    ListOfInts counts;
    counts.Append(128);
    for (auto _ : state) {
        ListOfPoints3D<double> out;
        PositionBufferBuilder<double> vb(out);
        c->SamplePoints(&vb, nullptr, counts, nullptr);
        benchmark::DoNotOptimize(out.Count());
    }
}
BENCHMARK(BM_BSpline128);

void BM_TextbookDeBoor128(benchmark::State& state) {
    Cubic c;  // 8 points; 128 samples over [0, 5]
    std::vector<vec3<double>> out(128);
    for (auto _ : state) {
        for (int k = 0; k < 128; ++k) {
            const double t = 5.0 * k / 128.0;
            const int span = t < 1 ? 3 : t < 2 ? 4 : t < 3 ? 5 : t < 4 ? 6 : 7;
            out[k] = TextbookDeBoor(c, span, t);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TextbookDeBoor128);

void BM_NmListInsert(benchmark::State& state) {
    const int n = int(state.range(0));
    NmVector<double> v(4, 1.0);
    for (auto _ : state) {
        NmList<double> list(4);
        for (int i = 0; i < n; ++i) list.Append(v);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_NmListInsert)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity(benchmark::oN);

void BM_RandomDMC16(benchmark::State& state) {
    RandomGeneratorDMC16 r;
    for (auto _ : state) benchmark::DoNotOptimize(r.RandomInt());
}
BENCHMARK(BM_RandomDMC16);

void BM_MinstdRand(benchmark::State& state) {
    std::minstd_rand r;
    for (auto _ : state) benchmark::DoNotOptimize(r());
}
BENCHMARK(BM_MinstdRand);

}  // namespace
