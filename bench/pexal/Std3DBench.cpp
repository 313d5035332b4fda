// The 3D routines' transform with clip codes against a plain 4x4 transform and
// divide loop, and the single-triangle clippers against a simple
// Sutherland-Hodgman clipper written here.
#include "pexal/PV_3D_Routines.h"
#include "pexal/PX_Cutting_Plane.h"
#include "Bench_Device.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Rendition.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

long g_points_drawn = 0;
void count_strip(PX_Renderer_Data const*, PX_Rendition const*, int n, PX_Point const*) { g_points_drawn += n; }

struct Setup {
    PX_Pointer<Bench_Device> device{new Bench_Device()};
    PX_Rendition rendition{static_cast<PX_Renderer_Data const*>(nullptr)};
    float m[4][4];

    explicit Setup(bool perspective)
    {
        device->own_renderer_options().set_window_size(PX_Int_XY{1000, 1000});
        device->establish_all();
        device->set_action<PX_Action::Draw_2D_Polytriangle>(count_strip);
        rendition = PX_Rendition(device.get());
        float const a[4][4] = {{0.9f, 0.1f, 0, 0}, {-0.1f, 0.9f, 0, 0}, {0, 0, 1, perspective ? 1.0f : 0.0f},
                               {3, 4, 0, perspective ? 0.0f : 1.0f}};
        std::copy(&a[0][0], &a[0][0] + 16, &m[0][0]);
        PX_Matrix matrix;
        matrix.allocate(PX_Precision{0}, true);
        matrix.single_body()->set_as_4x4(m);
        PX_Transform_Data* t = rendition.writeable_transform();
        t->object_to_device = matrix;
        t->scaled_wlimit = 0.1;
        t->hard_clip = PX_Int_Rectangle{0, 999, 0, 999};
    }
};

// Points: kind 0 all inside, 1 half outside, 2 perspective with some behind.
std::vector<PX_Point> make_points(int kind, int n)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<PX_Point> p(n);
    for (auto& q : p) {
        float const x = (kind == 1 && u(rng) < 0.5f) ? 2000 + 500 * u(rng) : 100 + 700 * u(rng);
        float const y = 100 + 700 * u(rng);
        if (kind == 2) {
            float const w = -0.5f + 3 * u(rng);
            q = PX_Point{x * w, y * w, w};
        } else
            q = PX_Point{x, y, u(rng)};
    }
    return p;
}

void BM_TransformAndClip(benchmark::State& state)
{
    int const kind = static_cast<int>(state.range(0));
    int const n = 1000000;
    Setup s(kind == 2);
    std::vector<PX_Point> in = make_points(kind, n), out(n);
    std::vector<float> w(n);
    std::vector<short> codes(n);
    for (auto _ : state) {
        short any = 0;
        benchmark::DoNotOptimize(
            PV_Transform_And_Clip(&s.rendition, n, in.data(), out.data(), w.data(), codes.data(), &any));
        benchmark::ClobberMemory();
    }
    state.counters["ns/point"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_TransformAndClip)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"inside0_half1_behind2"})->Unit(benchmark::kMillisecond);

// The matrix body's own array transform (the first pass of the routine).
void BM_MatrixTransform(benchmark::State& state)
{
    int const kind = static_cast<int>(state.range(0));
    int const n = 1000000;
    Setup s(kind == 2);
    std::vector<PX_Point> in = make_points(kind, n), out(n);
    std::vector<float> w(n);
    PX_Matrix_Single_Data const* m = s.rendition.transform().object_to_device.single_body();
    for (auto _ : state) {
        m->transform(n, in.data(), out.data(), w.data(), 0.1f);
        benchmark::ClobberMemory();
    }
    state.counters["ns/point"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_MatrixTransform)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"inside0_half1_behind2"})->Unit(benchmark::kMillisecond);

// The baseline: a plain 4x4 transform with the divide, no codes.
void BM_PlainTransform(benchmark::State& state)
{
    int const kind = static_cast<int>(state.range(0));
    int const n = 1000000;
    Setup s(kind == 2);
    std::vector<PX_Point> in = make_points(kind, n), out(n);
    std::vector<float> w(n);
    float const(&m)[4][4] = s.m;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            PX_Point const& p = in[i];
            float const x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
            float const y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
            float const z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
            float const ww = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
            w[i] = ww;
            if (ww > 0.1f)
                out[i] = PX_Point{x / ww, y / ww, z / ww};
            else
                out[i] = PX_Point{x, y, z};
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns/point"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainTransform)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"inside0_half1_behind2"})->Unit(benchmark::kMillisecond);

// ---- triangle clippers -------------------------------------------------------

std::vector<PX_Point> triangles(int n)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-200, 1200);
    std::vector<PX_Point> p(3 * n);
    for (auto& q : p)
        q = PX_Point{u(rng), u(rng), 0.5f};
    return p;
}

// A plain Sutherland-Hodgman clip of a triangle by planes a x + b y + c z + d < 0.
int sutherland_hodgman(PX_Point const* tri, PX_Plane const* planes, int count, PX_Point* out)
{
    PX_Point a[16], b[16];
    int n = 3;
    std::copy(tri, tri + 3, a);
    PX_Point* src = a;
    PX_Point* dst = b;
    for (int k = 0; k < count && n > 0; ++k) {
        PX_Plane const& pl = planes[k];
        int m = 0;
        for (int i = 0; i < n; ++i) {
            PX_Point const& e = src[(i + n - 1) % n];
            PX_Point const& s = src[i];
            float const ve = pl.a * e.x + pl.b * e.y + pl.c * e.z + pl.d;
            float const vs = pl.a * s.x + pl.b * s.y + pl.c * s.z + pl.d;
            if ((ve < 0) != (vs < 0) && m < 16) {
                float const t = ve / (ve - vs);
                dst[m++] = PX_Point{e.x + (s.x - e.x) * t, e.y + (s.y - e.y) * t, e.z + (s.z - e.z) * t};
            }
            if (vs < 0 && m < 16)
                dst[m++] = s;
        }
        std::swap(src, dst);
        n = m;
    }
    std::copy(src, src + n, out);
    return n;
}

PX_Plane const bench_planes[4] = {{-1, 0, 0, 0}, {1, 0, 0, -1000}, {0, -1, 0, 0}, {0, 1, 0, -1000}};

void BM_CutTriangle(benchmark::State& state)
{
    Setup s(false);
    PX_Cutting_Plane_Set set;
    set.allocate();
    for (PX_Plane const& p : bench_planes)
        set.writeable()->add(PX_Cutting_Plane(p));
    set->validate_screen_planes(s.rendition.transform().world_to_device);
    std::vector<PX_Point> t = triangles(10000);
    for (auto _ : state)
        for (size_t i = 0; i < t.size(); i += 3)
            PV_Cut_2DW_Triangle(s.device.get(), &s.rendition, &set, &t[i], &t[i + 1], &t[i + 2], 1, 1, 1, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CutTriangle);

void BM_SutherlandHodgman(benchmark::State& state)
{
    std::vector<PX_Point> t = triangles(10000);
    PX_Point out[16];
    for (auto _ : state)
        for (size_t i = 0; i < t.size(); i += 3) {
            int const n = sutherland_hodgman(&t[i], bench_planes, 4, out);
            if (n >= 3)
                count_strip(nullptr, nullptr, n, out);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SutherlandHodgman);

void BM_ClippedTriangleAtNearLimit(benchmark::State& state)
{
    Setup s(true);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<PX_Point> p(30000);
    std::vector<float> w(30000);
    for (size_t i = 0; i < p.size(); ++i) {
        bool const behind = i % 3 == 2;
        w[i] = behind ? 0.05f * u(rng) : 0.5f + u(rng);
        p[i] = behind ? PX_Point{u(rng), u(rng), 0.01f} : PX_Point{1000 * u(rng), 1000 * u(rng), 0.5f};
    }
    for (auto _ : state)
        for (size_t i = 0; i < p.size(); i += 3)
            PV_Draw_Clipped_2DW_Triangle(s.device.get(), &s.rendition, nullptr, &p[i], &p[i + 1], &p[i + 2], w[i],
                                         w[i + 1], w[i + 2], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1,
                                         nullptr, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ClippedTriangleAtNearLimit);

}  // namespace
