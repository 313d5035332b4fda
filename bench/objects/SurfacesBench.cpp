// Surface primitives: culling boxes against a six-plane set by farthest
// corners against the eight-corner test; ray tests of spheres, boxes and
// cylinders against textbook kernels; 64 x 64 sphere and torus and 30 x 30
// patch sampling against writing as many precomputed vertices; the oriented
// box against an axis-aligned box by its separating axes against a naive
// 15-axis test over all corners.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"
#include "vrx/objects/surfaces/BSplineSurface.h"
#include "vrx/objects/surfaces/Box.h"
#include "vrx/objects/surfaces/Torus.h"
#include "vrx/objects/surfaces/TruncatedCone.h"
#include "vrx/objects/surfaces/XPlaneSet.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

std::vector<SBox3> Boxes(int n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-10, 10), s(0.1, 2);
    std::vector<SBox3> out;
    for (int i = 0; i < n; ++i) {
        const double x = u(rng), y = u(rng), z = u(rng);
        out.emplace_back(vec3<double>{x, y, z}, vec3<double>{x + s(rng), y + s(rng), z + s(rng)});
    }
    return out;
}

XPlaneSet<float> Frustum() {
    XPlaneSet<float> set(6, nullptr);
    set.Plane(0).Set(1, 0, 0.2f, 5);
    set.Plane(1).Set(-1, 0, 0.2f, 5);
    set.Plane(2).Set(0, 1, 0.2f, 5);
    set.Plane(3).Set(0, -1, 0.2f, 5);
    set.Plane(4).Set(0, 0, 1, 8);
    set.Plane(5).Set(0, 0, -1, 8);
    return set;
}

float Value(const XPlane<float>& p, const vec3<double>& c) {
    return float(p.A() * c.x + p.B() * c.y + p.C() * c.z + p.D());
}

void BM_CullFarthestCorner(benchmark::State& state) {
    const auto boxes = Boxes(1000000);
    XPlaneSet<float> set = Frustum();
    const int* corner = set.FarthestCorners();
    for (auto _ : state) {
        int inside = 0;
        for (const SBox3& b : boxes) {
            int result = 2;
            for (int i = 0; i < 6 && result; ++i) {
                if (Value(set.Plane(i), b[corner[i]]) < 0) result = 0;
                else if (Value(set.Plane(i), b[7 - corner[i]]) < 0) result = 1;
            }
            inside += result;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(boxes.size()));
}
BENCHMARK(BM_CullFarthestCorner)->Unit(benchmark::kMillisecond);

void BM_CullEightCorners(benchmark::State& state) {
    const auto boxes = Boxes(1000000);
    XPlaneSet<float> set = Frustum();
    for (auto _ : state) {
        int inside = 0;
        for (const SBox3& b : boxes) {
            int result = 2;
            for (int i = 0; i < 6 && result; ++i) {
                int below = 0;
                for (int k = 0; k < 8; ++k) below += Value(set.Plane(i), b[k]) < 0;
                if (below == 8) result = 0;
                else if (below > 0) result = 1;
            }
            inside += result;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(boxes.size()));
}
BENCHMARK(BM_CullEightCorners)->Unit(benchmark::kMillisecond);

std::vector<Ray<double>> Rays(int n) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-3, 3);
    std::vector<Ray<double>> out;
    for (int i = 0; i < n; ++i) {
        const vec3<double> o{u(rng) * 3, u(rng) * 3, u(rng) * 3};
        out.emplace_back(o, vec3<double>{u(rng) / 3 - o.x, u(rng) / 3 - o.y, u(rng) / 3 - o.z});
    }
    return out;
}

void BM_RaySphere(benchmark::State& state) {
    const auto rays = Rays(4096);
    Sphere<double> s(vec3<double>{}, 1.5);
    for (auto _ : state) {
        int hits = 0;
        double a, b;
        for (const auto& r : rays) hits += s.Intersect(r, a, b);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}
BENCHMARK(BM_RaySphere);

// Textbook: the quadratic |o + t d - c|^2 = r^2.
void BM_RaySphereTextbook(benchmark::State& state) {
    const auto rays = Rays(4096);
    const double r = 1.5;
    for (auto _ : state) {
        int hits = 0;
        for (const auto& ray : rays) {
            const vec3<double> o = ray.Origin(), d = ray.Direction();
            const double b = o.x * d.x + o.y * d.y + o.z * d.z, c = o.x * o.x + o.y * o.y + o.z * o.z - r * r;
            const double disc = b * b - c;
            hits += disc > 0 && -b + std::sqrt(disc) >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}
BENCHMARK(BM_RaySphereTextbook);

void BM_RayBox(benchmark::State& state) {
    const auto rays = Rays(4096);
    Box<double> box;
    for (auto _ : state) {
        int hits = 0;
        double a, b;
        for (const auto& r : rays) hits += box.Intersect(r, a, b);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}
BENCHMARK(BM_RayBox);

// Textbook slabs on the axis-aligned unit box.
void BM_RayBoxTextbook(benchmark::State& state) {
    const auto rays = Rays(4096);
    for (auto _ : state) {
        int hits = 0;
        for (const auto& ray : rays) {
            const vec3<double> o = ray.Origin(), d = ray.Direction();
            double lo = -1e300, hi = 1e300;
            const double oc[3] = {o.x, o.y, o.z}, dc[3] = {d.x, d.y, d.z};
            for (int k = 0; k < 3; ++k) {
                const double inv = 1.0 / dc[k], t1 = (-1 - oc[k]) * inv, t2 = (1 - oc[k]) * inv;
                lo = std::fmax(lo, std::fmin(t1, t2));
                hi = std::fmin(hi, std::fmax(t1, t2));
            }
            hits += lo <= hi && hi >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}
BENCHMARK(BM_RayBoxTextbook);

void BM_RayCylinder(benchmark::State& state) {
    const auto rays = Rays(4096);
    Cylinder<double> c(vec3<double>{0, 0, -1}, {0, 0, 1}, 2, 1);
    for (auto _ : state) {
        int hits = 0;
        double a, b;
        for (const auto& r : rays) hits += c.Intersect(r, a, b);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}
BENCHMARK(BM_RayCylinder);

// Textbook: the quadratic in x and y clipped by the z slab.
void BM_RayCylinderTextbook(benchmark::State& state) {
    const auto rays = Rays(4096);
    for (auto _ : state) {
        int hits = 0;
        for (const auto& ray : rays) {
            const vec3<double> o = ray.Origin(), d = ray.Direction();
            const double a = d.x * d.x + d.y * d.y, b = o.x * d.x + o.y * d.y, c = o.x * o.x + o.y * o.y - 1;
            const double disc = b * b - a * c;
            if (a < 1e-12 || disc < 0) continue;
            const double s = std::sqrt(disc);
            double lo = (-b - s) / a, hi = (-b + s) / a;
            const double t1 = (-1 - o.z) / d.z, t2 = (1 - o.z) / d.z;
            lo = std::fmax(lo, std::fmin(t1, t2));
            hi = std::fmin(hi, std::fmax(t1, t2));
            hits += lo <= hi && hi >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}
BENCHMARK(BM_RayCylinderTextbook);

// Sampling into a position list and an index builder that are reused.
template <class S>
void Sample(benchmark::State& state, S& surface, int u, int v) {
    ListOfPoints3D<float> points;
    SimpleIndexBufferBuilder ib(1 << 16);
    for (auto _ : state) {
        points.Clear();
        ib.Clear();
        PositionBufferBuilder<float> vb(points);
        surface.GetSamplePoints(&vb, &ib, u, v, vec3<double>{}, true);
        benchmark::DoNotOptimize(points.Count());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(u) * v);
}

void BM_SampleSphere64(benchmark::State& state) {
    Sphere<double> s(vec3<double>{}, 1);
    Sample(state, s, 64, 64);
}
BENCHMARK(BM_SampleSphere64);

void BM_SampleTorus64(benchmark::State& state) {
    Torus<double> t(vec3<double>{}, 3, 1);
    Sample(state, t, 64, 64);
}
BENCHMARK(BM_SampleTorus64);

void BM_SamplePatch30(benchmark::State& state) {
    std::vector<vec3<double>> net;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) net.push_back({double(i), double(j), double((i * j) % 3)});
    BezierSurface<double> z(3, 3, net.data());
    Sample(state, z, 30, 30);
}
BENCHMARK(BM_SamplePatch30);

// The floor: writing 64 x 64 precomputed vertices and the grid's triangles.
void BM_WritePrecomputed64(benchmark::State& state) {
    std::vector<vec3<float>> pre(64 * 64);
    for (size_t i = 0; i < pre.size(); ++i) pre[i] = {float(i), float(i) * 0.5f, 1.0f};
    ListOfPoints3D<float> points;
    SimpleIndexBufferBuilder ib(1 << 16);
    for (auto _ : state) {
        points.Clear();
        ib.Clear();
        PositionBufferBuilder<float> vb(points);
        for (const auto& p : pre) vb.AddPosition(p);
        for (int r = 0; r < 63; ++r)
            for (int c = 0; c < 63; ++c) {
                const int a = r * 64 + c;
                ib.AddTriangle(a, a + 65, a + 64);
                ib.AddTriangle(a, a + 1, a + 65);
            }
        benchmark::DoNotOptimize(points.Count());
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_WritePrecomputed64);

std::vector<Box<double>> OrientedBoxes(int n) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Box<double>> out;
    for (int i = 0; i < n; ++i) {
        const double a = u(rng) * 3;
        out.emplace_back(vec3<double>{u(rng) * 4, u(rng) * 4, u(rng) * 4}, vec3<double>{std::cos(a), std::sin(a), 0},
                         vec3<double>{-std::sin(a), std::cos(a), 0}, vec3<double>{0, 0, 1}, 1, 0.5, 0.7);
    }
    return out;
}

void BM_BoxAabbSeparatingAxes(benchmark::State& state) {
    const auto boxes = OrientedBoxes(2048);
    const SBox3 aabb({-1, -1, -1}, {1, 1, 1});
    for (auto _ : state) {
        int hits = 0;
        for (const auto& b : boxes) hits += b.Intersect(aabb);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(boxes.size()));
}
BENCHMARK(BM_BoxAabbSeparatingAxes);

// Naive: all 15 axes, projecting all 16 corners on each.
void BM_BoxAabbNaive15(benchmark::State& state) {
    const auto boxes = OrientedBoxes(2048);
    const SBox3 aabb({-1, -1, -1}, {1, 1, 1});
    for (auto _ : state) {
        int hits = 0;
        for (const auto& b : boxes) {
            ListOfPoints3D<double> oc;
            b.GetVertices(oc);
            vec3<double> axes[15];
            const vec3<double> e[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            int n = 0;
            for (const auto& a : e) axes[n++] = a;
            for (int i = 0; i < 3; ++i) axes[n++] = b.Axes()[i];
            for (const auto& a : e)
                for (int i = 0; i < 3; ++i) {
                    const auto& c = b.Axes()[i];
                    axes[n++] = {a.y * c.z - a.z * c.y, a.z * c.x - a.x * c.z, a.x * c.y - a.y * c.x};
                }
            bool separated = false;
            for (const auto& L : axes) {
                double lo1 = 1e300, hi1 = -1e300, lo2 = 1e300, hi2 = -1e300;
                for (int k = 0; k < 8; ++k) {
                    const double p = oc[k].x * L.x + oc[k].y * L.y + oc[k].z * L.z;
                    const vec3<double> q = aabb[k];
                    const double r = q.x * L.x + q.y * L.y + q.z * L.z;
                    lo1 = std::fmin(lo1, p);
                    hi1 = std::fmax(hi1, p);
                    lo2 = std::fmin(lo2, r);
                    hi2 = std::fmax(hi2, r);
                }
                if (hi1 < lo2 || hi2 < lo1) {
                    separated = true;
                    break;
                }
            }
            hits += !separated;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(boxes.size()));
}
BENCHMARK(BM_BoxAabbNaive15);

}  // namespace
