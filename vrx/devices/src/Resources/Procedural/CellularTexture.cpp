// Cellular texture: feature points scattered per lattice cube with a Poisson
// count, nearest distances found by visiting only the neighbour cubes that
// can still hold a nearer point.

#include "vrx/devices/Resources/Procedural/CellularTexture.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "ProceduralMath.h"
#include "vrx/objects/StringBuilder.h"

namespace VRX::Devices {

using namespace Procedural;

const vec3<float> ptOffset{1000.0f, 1000.0f, 1000.0f};

float CellularTexture::pointProbs[9];
float CellularTexture::randTable[10000];
bool CellularTexture::cellularInitialized = false;

namespace {

std::once_flag gCellularOnce;

void BuildCellularTables() {
    InitNoise();
    const double e3 = 20.08553629;
    float sum = 0.0f;
    double power = 1.0, factorial = 1.0;
    for (int k = 0; k < 9; ++k) {
        if (k > 0) {
            power *= 3.0;
            factorial *= k;
        }
        sum += static_cast<float>(power / (e3 * factorial));
        CellularTexture::pointProbs[k] = sum;
    }
    Rand15 random(1);
    for (float& value : CellularTexture::randTable) value = static_cast<float>(random.Next()) / 32767.0f;
    CellularTexture::cellularInitialized = true;
}

}  // namespace

void CellularTexture::InitializeTables() {
    std::call_once(gCellularOnce, BuildCellularTables);
}

CellularTexture::CellularTexture()
    : TwoColorTextureFunction(L"Cellular", eVolume, {1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}),
      mColor3(NewConstant({0.0f, 0.0f, 0.0f, 1.0f})) {
    mLowToMid = mMid - mLow;
    mMidToHigh = mHigh - mMid;
    InitializeTables();
}

CellularTexture::~CellularTexture() {
    ReleaseSubTexture(mColor3);
}

ATextureFunction* CellularTexture::SubTextureFunction(int index) const {
    switch (index) {
        case 0:
            return mColor1;
        case 1:
            return mColor2;
        case 2:
            return mColor3;
        default:
            return nullptr;
    }
}

void CellDistance(const vec3<float>& q, int ix, int iy, int iz, int n, float* distances, bool* filled,
                  int* ids) {
    const float* table = CellularTexture::randTable;
    const int seed = SeedFromNoise(ix, iy, iz);
    const float r = table[seed % 10000];
    int count = 8;
    for (int k = 0; k < 8; ++k) {
        if (r < CellularTexture::pointProbs[k]) {
            count = k;
            break;
        }
    }
    int offset = std::abs(seed) % 10000;
    int step = 1;
    for (int i = 0; i < count; ++i, step += 3) {
        if (offset + step + 3 > 10000) offset = 0;
        const int j = offset + step;
        const float dx = static_cast<float>(ix) + table[j + 2] - q.x;
        const float dy = static_cast<float>(iy) + table[j + 1] - q.y;
        const float dz = static_cast<float>(iz) + table[j] - q.z;
        const float d = dx * dx + dy * dy + dz * dz;
        const int id = seed + i;
        for (int position = 0; position < n; ++position) {
            if (!filled[position]) {
                distances[position] = d;
                ids[position] = id;
                filled[position] = true;
                break;
            }
            if (distances[position] > d) {
                for (int k = n - 2; k >= position; --k) {
                    distances[k + 1] = distances[k];
                    filled[k + 1] = filled[k];
                    ids[k + 1] = ids[k];
                }
                distances[position] = d;
                ids[position] = id;
                filled[position] = true;
                break;
            }
        }
    }
}

void CellularTexture::CellFunction(const vec3<float>& q, int n, float* distances, int* ids) const {
    bool filled[2] = {false, false};
    for (int i = 0; i < n; ++i) {
        distances[i] = 1e30f;
        ids[i] = 0;
    }
    const int ix = FloorCell(q.x), iy = FloorCell(q.y), iz = FloorCell(q.z);
    const float rx = q.x - static_cast<float>(ix);
    const float ry = q.y - static_cast<float>(iy);
    const float rz = q.z - static_cast<float>(iz);
    const float xTerms[3] = {rx * rx, 0.0f, (1.0f - rx) * (1.0f - rx)};
    const float yTerms[3] = {ry * ry, 0.0f, (1.0f - ry) * (1.0f - ry)};
    const float dz0 = rz * rz, dz1 = (1.0f - rz) * (1.0f - rz);

    CellDistance(q, ix, iy, iz, n, distances, filled, ids);
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            const float b = xTerms[x + 1] + yTerms[y + 1];
            if (!(distances[n - 1] > b)) continue;
            if (distances[n - 1] > b + dz0)
                CellDistance(q, ix + x, iy + y, iz - 1, n, distances, filled, ids);
            if ((x != 0 || y != 0) && distances[n - 1] > b)
                CellDistance(q, ix + x, iy + y, iz, n, distances, filled, ids);
            if (distances[n - 1] > b + dz1)
                CellDistance(q, ix + x, iy + y, iz + 1, n, distances, filled, ids);
        }
    }
}

void CellularTexture::FractalCellFunction(const vec3<float>& q, float iterations, float ratio, int n,
                                          float* distances, int* ids) const {
    if (std::isnan(iterations)) iterations = 1.0f;
    if (iterations > 25.0f) iterations = 25.0f;
    const int whole = TruncCell(iterations);
    const float fraction = iterations - static_cast<float>(whole);
    CellFunction(q, n, distances, ids);
    float octave[2];
    float c = ratio;
    bool bounded = false;
    const auto scaled = [&q](float f) { return vec3<float>{q.x * f, q.y * f, q.z * f}; };
    const auto outside = [](const vec3<float>& s) {
        return !(std::fabs(s.x) <= 2e9f && std::fabs(s.y) <= 2e9f && std::fabs(s.z) <= 2e9f);
    };
    for (int k = 2; k <= whole; ++k) {
        const vec3<float> s = scaled(c);
        if (outside(s)) {
            bounded = true;
            break;
        }
        CellFunction(s, n, octave, ids);
        for (int i = 0; i < n; ++i) distances[i] += octave[i] / c;
        c *= ratio;
    }
    if (fraction > 0.0f && !bounded) {
        const vec3<float> s = scaled(c);
        if (outside(s)) return;
        CellFunction(s, n, octave, ids);
        for (int i = 0; i < n; ++i) distances[i] += octave[i] * fraction / c;
    }
}

vec4<float> CellularTexture::Evaluate(const vec3<float>& p) const {
    const vec3<float> t = TransformPoint(mTransform, p);
    const vec3<float> q{(t.x + ptOffset.x) / mSize, (t.y + ptOffset.y) / mSize, (t.z + ptOffset.z) / mSize};
    vec4<float> c1 = mColor1->Evaluate(p);
    const vec4<float> c2 = mColor2->Evaluate(p);
    const vec4<float> c3 = mColor3->Evaluate(p);

    const int n = mType == 0 ? 1 : 2;
    const float s = mType == 0 ? mSpread : mSpread / 2.0f;
    float distances[2];
    int ids[2];
    if (mFractal)
        FractalCellFunction(q, mIterations, 2.0f - mRoughness, n, distances, ids);
    else
        CellFunction(q, n, distances, ids);
    const float d = mType == 0 ? distances[0] / s : 1.0f - (distances[1] - distances[0]) / s;

    if (mVariation > 0.0f) {
        const float factor = mVariation * randTable[((ids[0] % 10000) + 10000) % 10000] + mVariationOffset;
        c1 = ClampColour({factor * c1.x, factor * c1.y, factor * c1.z, factor * c1.w}, {0, 0, 0, 0},
                         {1, 1, 1, 1});
    }
    vec4<float> r;
    if (d < mLow)
        r = c1;
    else if (d > mHigh)
        r = c3;
    else if (d < mMid)
        r = Mix(c1, c2, (d - mLow) / mLowToMid);
    else
        r = Mix(c2, c3, (d - mMid) / mMidToHigh);
    r.w = 1.0f;
    return r;
}

bool CellularTexture::CreateKey(VRX::Objects::StringBuilder& builder) const {
    builder.Add(L"Cellular_");
    builder.Add(mType);
    for (float value : {mSize, mLow, mMid, mHigh, mSpread}) {
        builder.Add(L"_");
        builder.Add(value);
    }
    builder.Add(L"_");
    builder.Add(static_cast<int>(mFractal));
    builder.Add(L"_");
    builder.Add(mIterations);
    builder.Add(L"_");
    builder.Add(mRoughness);
    builder.Add(L"_");
    return ATextureFunction::CreateKey(builder);
}

}  // namespace VRX::Devices
