// Display primitives and spatial math against plain loops, Eigen and glm:
// box transformation and plane culling, matrix products and inverses, circle
// and ellipse sampling, and index appends.

#include <benchmark/benchmark.h>

#include <Eigen/Geometry>
#include <cmath>
#include <glm/glm.hpp>
#include <random>
#include <vector>

#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/Circle.h"
#include "vrx/objects/primitives/EllipseArc.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

using namespace VRX::Objects;
using VRX::mat4;
using VRX::vec3;
using VRX::vec4;

namespace {

std::vector<SBox3> RandomBoxes(int n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-100, 100), s(0.1, 5);
    std::vector<SBox3> boxes;
    boxes.reserve(n);
    for (int i = 0; i < n; ++i) {
        const vec3<double> lo{u(rng), u(rng), u(rng)};
        boxes.emplace_back(lo, vec3<double>{lo.x + s(rng), lo.y + s(rng), lo.z + s(rng)});
    }
    return boxes;
}

mat4<double> AffineMatrix() {
    mat4<double> m = mat4<double>::Identity();
    const double a = 0.4, b = 1.1;
    m.m[0] = std::cos(a) * 2, m.m[1] = std::sin(a), m.m[4] = -std::sin(a), m.m[5] = std::cos(a) * 3;
    m.m[10] = std::cos(b);
    m.m[12] = 5, m.m[13] = -3, m.m[14] = 7;
    return m;
}

void BM_TransformAndRebox(benchmark::State& state) {
    const auto boxes = RandomBoxes(1024);
    const mat4<double> m = AffineMatrix();
    for (auto _ : state)
        for (SBox3 b : boxes) {
            b.TransformAndRebox(m);
            benchmark::DoNotOptimize(b);
        }
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_TransformEightCorners(benchmark::State& state) {
    const auto boxes = RandomBoxes(1024);
    const mat4<double> m = AffineMatrix();
    for (auto _ : state)
        for (const SBox3& b : boxes) {
            SBox3 out;
            for (int i = 0; i < 8; ++i) {
                const vec3<double> c = b[i];
                const vec3<double> p{c.x * m.m[0] + c.y * m.m[4] + c.z * m.m[8] + m.m[12],
                                     c.x * m.m[1] + c.y * m.m[5] + c.z * m.m[9] + m.m[13],
                                     c.x * m.m[2] + c.y * m.m[6] + c.z * m.m[10] + m.m[14]};
                out.IncludePoints(1, &p);
            }
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_EigenAlignedBoxTransform(benchmark::State& state) {
    const auto boxes = RandomBoxes(1024);
    const mat4<double> m = AffineMatrix();
    Eigen::Affine3d t = Eigen::Affine3d::Identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.linear()(r, c) = m.m[4 * c + r];
    t.translation() = Eigen::Vector3d(m.m[12], m.m[13], m.m[14]);
    std::vector<Eigen::AlignedBox3d> eboxes;
    for (const SBox3& b : boxes)
        eboxes.emplace_back(Eigen::Vector3d(b.mMin.x, b.mMin.y, b.mMin.z), Eigen::Vector3d(b.mMax.x, b.mMax.y, b.mMax.z));
    for (auto _ : state)
        for (const auto& b : eboxes) {
            Eigen::AlignedBox3d out = b.transformed(t);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_ComparePlane(benchmark::State& state) {
    auto boxes = RandomBoxes(1000000);
    const vec4<double> plane{0.48, 0.6, 0.64, -3.0};
    for (auto _ : state) {
        int visible = 0;
        for (SBox3& b : boxes) visible += b.ComparePlane(plane) != 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_ComparePlaneAllCorners(benchmark::State& state) {
    const auto boxes = RandomBoxes(1000000);
    const vec4<double> plane{0.48, 0.6, 0.64, -3.0};
    for (auto _ : state) {
        int visible = 0;
        for (const SBox3& b : boxes) {
            int front = 0;
            for (int i = 0; i < 8; ++i) {
                const double x = (i & 1) ? b.mMax.x : b.mMin.x, y = (i & 2) ? b.mMax.y : b.mMin.y,
                             z = (i & 4) ? b.mMax.z : b.mMin.z;
                front += plane.x * x + plane.y * y + plane.z * z + plane.w >= 0;
            }
            visible += front != 0;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_Multiply(benchmark::State& state) {
    ADevMatrix a = ADevMatrix::Multiply(ADevMatrix::Rotation(0, 0.3f), ADevMatrix::Translation({1, 2, 3}));
    const ADevMatrix b = ADevMatrix::Rotation(1, 0.2f);
    for (auto _ : state) {
        a = ADevMatrix::Multiply(a, b);
        benchmark::DoNotOptimize(a);
    }
}

void BM_GlmMultiply(benchmark::State& state) {
    glm::mat4 a(1.0f), b(1.0f);
    a[3] = glm::vec4(1, 2, 3, 1);
    b[0][0] = std::cos(0.2f), b[0][2] = -std::sin(0.2f), b[2][0] = std::sin(0.2f), b[2][2] = std::cos(0.2f);
    for (auto _ : state) {
        a = b * a;
        benchmark::DoNotOptimize(a);
    }
}

void BM_Invert(benchmark::State& state) {
    ADevMatrix a = ADevMatrix::Multiply(ADevMatrix::Rotation(0, 0.3f), ADevMatrix::Translation({1, 2, 3}));
    for (auto _ : state) {
        a = ADevMatrix::Invert(a);
        benchmark::DoNotOptimize(a);
    }
}

void BM_GlmInverse(benchmark::State& state) {
    glm::mat4 a(1.0f);
    a[3] = glm::vec4(1, 2, 3, 1);
    a[1][1] = std::cos(0.3f), a[1][2] = std::sin(0.3f), a[2][1] = -std::sin(0.3f), a[2][2] = std::cos(0.3f);
    for (auto _ : state) {
        a = glm::inverse(a);
        benchmark::DoNotOptimize(a);
    }
}

// Counts vertices only: the sampling cost without a growing list.
class CountingBuilder : public PositionBufferBuilder<float> {
public:
    CountingBuilder() : PositionBufferBuilder<float>(mSink) {}
    void AddPosition(const vec3<float>& p) override {
        mLast = p;
        ++mCount;
    }
    int mCount = 0;
    vec3<float> mLast{};

private:
    ListOfPoints3D<float> mSink;
};

void BM_CircleSamples128(benchmark::State& state) {
    AutoPtr<Circle<float>> c(new Circle<float>({1, 2, 3}, 2.0f, {0.3f, 0.4f, 0.866f}));
    ListOfInts counts;
    counts.Append(128);
    CountingBuilder vb;
    for (auto _ : state) {
        c->SamplePoints(&vb, nullptr, counts, nullptr);
        benchmark::DoNotOptimize(vb.mLast);
    }
    state.SetItemsProcessed(state.iterations() * 128);
}

void BM_EllipseSamples128(benchmark::State& state) {
    AutoPtr<Ellipse<float>> e(new Ellipse<float>({1, 2, 3}, {1, 0, 0}, {0, 0.6f, 0.8f}, 3, 2));
    ListOfInts counts;
    counts.Append(128);
    CountingBuilder vb;
    for (auto _ : state) {
        e->SamplePoints(&vb, nullptr, counts, nullptr);
        benchmark::DoNotOptimize(vb.mLast);
    }
    state.SetItemsProcessed(state.iterations() * 128);
}

void BM_SinCosPerPoint128(benchmark::State& state) {
    const vec3<float> c{1, 2, 3}, u{3, 0, 0}, v{0, 1.2f, 1.6f};
    CountingBuilder counting;
    // Through the interface, as a primitive reaches its builder.
    IVertexBufferBuilder* vb = &counting;
    benchmark::DoNotOptimize(vb);
    for (auto _ : state) {
        for (int i = 0; i < 128; ++i) {
            const double a = 6.283185307179586 * i / 127;
            const float cs = float(std::cos(a)), sn = float(std::sin(a));
            vb->AddPosition(vec3<float>{c.x + cs * u.x + sn * v.x, c.y + cs * u.y + sn * v.y, c.z + cs * u.z + sn * v.z});
        }
        benchmark::DoNotOptimize(counting.mLast);
    }
    state.SetItemsProcessed(state.iterations() * 128);
}

void BM_AddIndex(benchmark::State& state) {
    for (auto _ : state) {
        SimpleIndexBufferBuilder b(64);
        for (int i = 0; i < 1000000; ++i) b.AddIndex(i);
        benchmark::DoNotOptimize(b.Indices());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_VectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<unsigned> v;
        v.reserve(64);
        for (int i = 0; i < 1000000; ++i) v.push_back(unsigned(i));
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

}  // namespace

BENCHMARK(BM_TransformAndRebox);
BENCHMARK(BM_TransformEightCorners);
BENCHMARK(BM_EigenAlignedBoxTransform);
BENCHMARK(BM_ComparePlane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComparePlaneAllCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Multiply);
BENCHMARK(BM_GlmMultiply);
BENCHMARK(BM_Invert);
BENCHMARK(BM_GlmInverse);
BENCHMARK(BM_CircleSamples128);
BENCHMARK(BM_EllipseSamples128);
BENCHMARK(BM_SinCosPerPoint128);
BENCHMARK(BM_AddIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorPushBack)->Unit(benchmark::kMillisecond);
