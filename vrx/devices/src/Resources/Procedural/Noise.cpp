#include "vrx/devices/Resources/Procedural/Noise.h"

#include <cmath>
#include <mutex>

namespace VRX::Devices {

namespace NoiseTables {
int p[kLength];
float g1[kLength];
float g2[kLength][2];
float g3[kLength][3];
float g4[kLength][4];
}  // namespace NoiseTables

bool gNoiseInit = false;

const int PERLIN_NOISE_TABLE[512] = {
#define VRX_PERLIN_PERMUTATION                                                                                   \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37,   \
        240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57,   \
        177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166,   \
        77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, \
        54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188,    \
        159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, \
        82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, \
        154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232,  \
        178, 185, 112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51,   \
        145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45,    \
        127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180
    VRX_PERLIN_PERMUTATION, VRX_PERLIN_PERMUTATION};

const unsigned char gPermutation[256] = {VRX_PERLIN_PERMUTATION};
#undef VRX_PERLIN_PERMUTATION

float gNoiseGenerator[21][21][21];

namespace {

using namespace NoiseTables;

// Builds the periodic value lattice: one draw per index triple, cells on the
// far faces copying their wrapped-around twin.
struct NoiseGeneratorBuilder {
    NoiseGeneratorBuilder() {
        Rand15 random(65432);
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j)
                for (int k = 0; k <= 20; ++k) {
                    const int draw = random.Next();
                    if (i < 20 && j < 20 && k < 20) gNoiseGenerator[i][j][k] = static_cast<float>(draw);
                }
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j)
                for (int k = 0; k <= 20; ++k)
                    if (i == 20 || j == 20 || k == 20) gNoiseGenerator[i][j][k] = gNoiseGenerator[i % 20][j % 20][k % 20];
    }
} gNoiseGeneratorBuilder;

std::once_flag gNoiseOnce;

float Component(Rand15& random) { return static_cast<float>((random.Next() & 0x3FF) - 512) * 0.001953125f; }

// Draws an n-component vector inside the unit ball and normalises it; a zero
// vector is drawn again since it has no direction.
template <int N>
void UnitVector(Rand15& random, float (&v)[N]) {
    for (;;) {
        float squared = 0.0f;
        for (int c = 0; c < N; ++c) {
            v[c] = Component(random);
            squared += v[c] * v[c];
        }
        if (squared > 1.0f || squared == 0.0f) continue;
        const float length = std::sqrt(squared);
        for (int c = 0; c < N; ++c) v[c] /= length;
        return;
    }
}

void BuildTables() {
    Rand15 random(548485);
    for (int i = 0; i < kB; ++i) {
        p[i] = i;
        g1[i] = Component(random);
        UnitVector(random, g2[i]);
        UnitVector(random, g3[i]);
        UnitVector(random, g4[i]);
    }
    for (int j = kB - 1; j > 0; --j) {
        const int k = random.Next() & 0x1FF;
        const int t = p[j];
        p[j] = p[k];
        p[k] = t;
    }
    for (int i = 0; i < kB + 2; ++i) {
        p[kB + i] = p[i];
        g1[kB + i] = g1[i];
        for (int c = 0; c < 2; ++c) g2[kB + i][c] = g2[i][c];
        for (int c = 0; c < 3; ++c) g3[kB + i][c] = g3[i][c];
        for (int c = 0; c < 4; ++c) g4[kB + i][c] = g4[i][c];
    }
    gNoiseInit = true;
}

// Lattice cell and offsets of one coordinate. The coordinate is truncated and
// reduced modulo 512 in double precision so that no value (NaN, infinite or
// beyond the int range) reaches a float-to-int conversion it cannot survive;
// a non-finite coordinate is taken as the lattice point 0.
struct Lattice {
    int b0, b1;
    float r0, r1;
};

// Below this magnitude a double converts to int directly.
constexpr double kIntSafe = 1073741824.0;  // 2^30

Lattice Setup(float t) {
    const double s = static_cast<double>(t) + 10000.0;
    if (std::fabs(s) < kIntSafe) {
        const int i = static_cast<int>(s);
        const float r0 = static_cast<float>(s - i);
        return {i & 511, (i + 1) & 511, r0, r0 - 1.0f};
    }
    if (!std::isfinite(s)) return {0, 1, 0.0f, -1.0f};
    const double whole = std::trunc(s);
    const int cell = static_cast<int>(std::fmod(whole, 512.0));
    const float r0 = static_cast<float>(s - whole);
    return {cell & 511, (cell + 1) & 511, r0, r0 - 1.0f};
}

// Integer part of floor(x) modulo `period` (a power of two) and the fraction,
// without converting an out-of-range value.
int FloorCell(float x, int period, float& fraction) {
    if (std::fabs(x) < 1073741824.0f) {
        const float f = std::floor(x);
        fraction = x - f;
        return static_cast<int>(f) & (period - 1);
    }
    if (!std::isfinite(x)) {
        fraction = 0.0f;
        return 0;
    }
    const float f = std::floor(x);
    fraction = x - f;
    return static_cast<int>(std::fmod(static_cast<double>(f), static_cast<double>(period))) & (period - 1);
}

inline float SCurve(float r) { return r * r * (3.0f - 2.0f * r); }
inline float Lerp(float a, float u, float v) { return u + a * (v - u); }
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

inline float Grad(int hash, float x, float y, float z) {
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

}  // namespace

void InitNoise() { std::call_once(gNoiseOnce, BuildTables); }

int SeedFromNoise(int a, int b, int c) {
    InitNoise();
    return p[a & 511] | (p[b & 511] << 9) | (p[c & 511] << 18);
}

float Noise1D(float x) {
    const Lattice l = Setup(x);
    const float u = l.r0 * g1[p[l.b0]];
    const float v = l.r1 * g1[p[l.b1]];
    return Lerp(SCurve(l.r0), u, v);
}

float Noise2D(const vec2<float>& pt) {
    const Lattice lx = Setup(pt.x), ly = Setup(pt.y);
    const int i = p[lx.b0], j = p[lx.b1];
    const int b00 = p[i + ly.b0], b10 = p[j + ly.b0], b01 = p[i + ly.b1], b11 = p[j + ly.b1];
    const auto at = [](const float* q, float rx, float ry) { return rx * q[0] + ry * q[1]; };
    const float sx = SCurve(lx.r0), sy = SCurve(ly.r0);
    const float a = Lerp(sx, at(g2[b00], lx.r0, ly.r0), at(g2[b10], lx.r1, ly.r0));
    const float b = Lerp(sx, at(g2[b01], lx.r0, ly.r1), at(g2[b11], lx.r1, ly.r1));
    return Lerp(sy, a, b);
}

float Noise3D(const vec3<float>& pt) {
    const Lattice lx = Setup(pt.x), ly = Setup(pt.y), lz = Setup(pt.z);
    const int i = p[lx.b0], j = p[lx.b1];
    const int b00 = p[i + ly.b0], b10 = p[j + ly.b0], b01 = p[i + ly.b1], b11 = p[j + ly.b1];
    const auto at = [](const float* q, float rx, float ry, float rz) { return rx * q[0] + ry * q[1] + rz * q[2]; };
    const float t = SCurve(lx.r0), sy = SCurve(ly.r0), sz = SCurve(lz.r0);
    float face[2];
    for (int side = 0; side < 2; ++side) {
        const int bz = side ? lz.b1 : lz.b0;
        const float rz = side ? lz.r1 : lz.r0;
        const float a = Lerp(t, at(g3[b00 + bz], lx.r0, ly.r0, rz), at(g3[b10 + bz], lx.r1, ly.r0, rz));
        const float b = Lerp(t, at(g3[b01 + bz], lx.r0, ly.r1, rz), at(g3[b11 + bz], lx.r1, ly.r1, rz));
        face[side] = Lerp(sy, a, b);
    }
    return Lerp(sz, face[0], face[1]);
}

float Noise4D(const vec3<float>& pt, float w) {
    const Lattice lx = Setup(pt.x), ly = Setup(pt.y), lz = Setup(pt.z), lw = Setup(w);
    const int i = p[lx.b0], j = p[lx.b1];
    const int b00 = p[i + ly.b0], b10 = p[j + ly.b0], b01 = p[i + ly.b1], b11 = p[j + ly.b1];
    const auto at = [](const float* q, float rx, float ry, float rz, float rw) {
        return rx * q[0] + ry * q[1] + rz * q[2] + rw * q[3];
    };
    const float sx = SCurve(lx.r0), sy = SCurve(ly.r0), sz = SCurve(lz.r0), sw = SCurve(lw.r0);
    float slice[2];
    for (int ws = 0; ws < 2; ++ws) {
        const int bw = ws ? lw.b1 : lw.b0;
        const float rw = ws ? lw.r1 : lw.r0;
        float face[2];
        for (int zs = 0; zs < 2; ++zs) {
            const int bz = zs ? lz.b1 : lz.b0;
            const float rz = zs ? lz.r1 : lz.r0;
            const int c00 = p[b00 + bz], c10 = p[b10 + bz], c01 = p[b01 + bz], c11 = p[b11 + bz];
            const float a = Lerp(sx, at(g4[c00 + bw], lx.r0, ly.r0, rz, rw), at(g4[c10 + bw], lx.r1, ly.r0, rz, rw));
            const float b = Lerp(sx, at(g4[c01 + bw], lx.r0, ly.r1, rz, rw), at(g4[c11 + bw], lx.r1, ly.r1, rz, rw));
            face[zs] = Lerp(sy, a, b);
        }
        slice[ws] = Lerp(sz, face[0], face[1]);
    }
    return Lerp(sw, slice[0], slice[1]);
}

namespace {

// Past this many octaves the frequency leaves float range; an infinite or
// huge `levels` stops there instead of looping for ever.
constexpr float kMaxOctaves = 128.0f;

template <class Octave>
float FractalSum(float levels, bool absolute, Octave octave) {
    if (!(levels > 0.0f)) return 0.0f;
    if (levels > kMaxOctaves) levels = kMaxOctaves;
    float sum = 0.0f, f = 1.0f;
    const auto add = [&] {
        const float n = octave(f) / f;
        sum += absolute ? std::fabs(n) : n;
    };
    while (levels >= 1.0f) {
        add();
        f *= 2.0f;
        levels -= 1.0f;
    }
    if (levels > 0.0f) add();
    return sum;
}

}  // namespace

float NoiseSum3D(const vec3<float>& pt, float levels, bool absolute) {
    return FractalSum(levels, absolute,
                      [&](float f) { return Noise3D(vec3<float>{f * pt.x, f * pt.y, f * pt.z}); });
}

float NoiseSum4D(const vec3<float>& pt, float w, float levels, bool absolute) {
    return FractalSum(levels, absolute,
                      [&](float f) { return Noise4D(vec3<float>{f * pt.x, f * pt.y, f * pt.z}, w); });
}

float PerlinNoise(const vec3<float>& pt) {
    const int* P = PERLIN_NOISE_TABLE;
    float x, y, z;
    const int X = FloorCell(pt.x, 256, x), Y = FloorCell(pt.y, 256, y), Z = FloorCell(pt.z, 256, z);
    const float u = Fade(x), v = Fade(y), w = Fade(z);
    const int A = P[X] + Y, AA = P[A] + Z, AB = P[A + 1] + Z;
    const int B = P[X + 1] + Y, BA = P[B] + Z, BB = P[B + 1] + Z;
    return Lerp(w,
                Lerp(v, Lerp(u, Grad(P[AA], x, y, z), Grad(P[BA], x - 1, y, z)),
                     Lerp(u, Grad(P[AB], x, y - 1, z), Grad(P[BB], x - 1, y - 1, z))),
                Lerp(v, Lerp(u, Grad(P[AA + 1], x, y, z - 1), Grad(P[BA + 1], x - 1, y, z - 1)),
                     Lerp(u, Grad(P[AB + 1], x, y - 1, z - 1), Grad(P[BB + 1], x - 1, y - 1, z - 1))));
}

float spline(float x, int count, const float* knots) {
    if (count < 4 || knots == nullptr) return -1.0f;
    const int spans = count - 3;
    if (!(x > 0.0f)) x = 0.0f;  // also a NaN
    if (x > 1.0f) x = 1.0f;
    x *= static_cast<float>(spans);
    int span = static_cast<int>(x);
    if (span > spans - 1) span = spans - 1;
    x -= static_cast<float>(span);
    const float* k = knots + span;
    const float c3 = -0.5f * k[0] + 1.5f * k[1] - 1.5f * k[2] + 0.5f * k[3];
    const float c2 = k[0] - 2.5f * k[1] + 2.0f * k[2] - 0.5f * k[3];
    const float c1 = -0.5f * k[0] + 0.5f * k[2];
    const float c0 = k[1];
    return ((c3 * x + c2) * x + c1) * x + c0;
}

void voronoi2D(const vec2<float>& pt, vec2<float>& distances, vec2<float>& nearest, vec2<float>& second,
               bool stagger) {
    const float fx = std::floor(pt.x), fy = std::floor(pt.y);
    distances = {1000.0f, 1000.0f};
    nearest = second = {0.0f, 0.0f};
    for (int column = -1; column <= 1; ++column) {
        // Parity in double precision: no int conversion of the coordinate.
        const bool even = std::fmod(static_cast<double>(fx) + column, 2.0) == 0.0;
        for (int row = -1; row <= 1; ++row) {
            vec2<float> centre{fx + 0.5f + static_cast<float>(column), fy + 0.5f + static_cast<float>(row)};
            if (stagger && even) centre.y += 0.5f;
            const float dx = pt.x - centre.x, dy = pt.y - centre.y;
            const float d = dx * dx + dy * dy;
            if (d < distances.x) {
                distances.y = distances.x;
                second = nearest;
                distances.x = d;
                nearest = centre;
            } else if (d < distances.y) {
                distances.y = d;
                second = centre;
            }
        }
    }
    distances.x = std::sqrt(distances.x);
    distances.y = std::sqrt(distances.y);
}

}  // namespace VRX::Devices
