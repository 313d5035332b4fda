#pragma once
// CPU noise primitives of the procedural texture functions: classic gradient
// lattice noise in one to four dimensions with fractal sums, improved gradient
// noise, a Catmull-Rom colour spline, a staggered two-dimensional cell
// distance and a periodic random value lattice. Every table is process-wide,
// built once from fixed seeds, and read-only afterwards.

#include <cstdint>

#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

// The 15-bit linear congruential generator behind every procedural table:
// state' = state * 214013 + 2531011 (mod 2^32), a draw is bits 16-30 of state'.
class Rand15 {
public:
    explicit Rand15(uint32_t seed) : mState(seed) {}
    int Next() {
        mState = mState * 214013u + 2531011u;
        return static_cast<int>((mState >> 16) & 0x7FFFu);
    }

private:
    uint32_t mState;
};

// The classic lattice tables (512 entries, the first 514 repeated after them).
namespace NoiseTables {
constexpr int kB = 512;
constexpr int kLength = 2 * kB + 2;
extern int p[kLength];
extern float g1[kLength];
extern float g2[kLength][2];
extern float g3[kLength][3];
extern float g4[kLength][4];
}  // namespace NoiseTables

// Set once the classic lattice tables are built.
extern bool gNoiseInit;
// The improved-noise permutation, 256 entries repeated twice.
extern const int PERLIN_NOISE_TABLE[512];
// The same permutation as bytes (the GPU noise textures read it).
extern const unsigned char gPermutation[256];
// A 21^3 lattice of draws (0..32767) periodic with period 20 on every axis,
// indexed [i][j][k]; built during static initialisation.
extern float gNoiseGenerator[21][21][21];

// Builds the classic lattice tables once; safe to call from any thread.
void InitNoise();
// A repeatable per-cell seed from three lattice indices.
int SeedFromNoise(int a, int b, int c);

// Classic gradient noise, about -1..1 and 0 at every lattice point. Call
// InitNoise first. Non-finite coordinates are taken as lattice points.
float Noise1D(float x);
float Noise2D(const vec2<float>& p);
float Noise3D(const vec3<float>& p);
float Noise4D(const vec3<float>& p, float w);
// Fractal sums of octaves at doubling frequency and halving weight; a
// fractional remainder of `levels` adds one more octave at full weight.
float NoiseSum3D(const vec3<float>& p, float levels, bool absolute);
float NoiseSum4D(const vec3<float>& p, float w, float levels, bool absolute);
// Improved gradient noise, about -1..1 and 0 at every integer point.
float PerlinNoise(const vec3<float>& p);
// Catmull-Rom spline through `count` knots at x in 0..1; -1 for fewer than 4.
float spline(float x, int count, const float* knots);
// Distances to the two nearest cell centres of the unit grid (and the
// centres), columns of even index raised by half a cell when staggered.
void voronoi2D(const vec2<float>& p, vec2<float>& distances, vec2<float>& nearest, vec2<float>& second,
               bool stagger);

}  // namespace VRX::Devices
