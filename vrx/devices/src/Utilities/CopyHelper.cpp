#include "vrx/devices/Utilities/CopyHelper.h"

#include <cmath>

#include <xmmintrin.h>

namespace VRX::Utilities {

using VRX::Objects::ADevMatrix;

VectorizedMatrix CopyHelper::ToVectorizedMatrix(const ADevMatrix& m) {
    VectorizedMatrix v;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) v.r[r].v[c] = m.m[4 * r + c];
    return v;
}

VectorizedMatrix CopyHelper::InverseMatrix(const VectorizedMatrix* matrix) {
    float a[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[4 * r + c] = matrix->r[r].v[c];
    // Adjugate (transposed cofactors), then one true division.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    const float reciprocal = 1.0f / det;
    VectorizedMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.r[r].v[c] = inv[4 * r + c] * reciprocal;
    return out;
}

bool CopyHelper::IsTranslationOnlyMatrix(const ADevMatrix* m) {
    static const float kIdentityRows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    return m && std::memcmp(m->m, kIdentityRows, sizeof kIdentityRows) == 0;
}

void CopyTransformPositionTask::operator()(const tbb::blocked_range<int>& range) const {
    // One four-wide multiply and add per row, in the order of the scalar
    // formula, so that the results equal it bit for bit.
    const __m128 r0 = _mm_load_ps(mMatrix.r[0].v), r1 = _mm_load_ps(mMatrix.r[1].v);
    const __m128 r2 = _mm_load_ps(mMatrix.r[2].v), r3 = _mm_load_ps(mMatrix.r[3].v);
    for (int i = range.begin(); i != range.end(); ++i) {
        const float* s = In(i);
        __m128 h = _mm_mul_ps(_mm_set1_ps(s[0]), r0);
        h = _mm_add_ps(h, _mm_mul_ps(_mm_set1_ps(s[1]), r1));
        h = _mm_add_ps(h, _mm_mul_ps(_mm_set1_ps(s[2]), r2));
        h = _mm_add_ps(h, r3);
        alignas(16) float v[4];
        _mm_store_ps(v, h);
        const float scale = v[3] == 0.0f ? 1.0f : 1.0f / v[3];
        float* d = Out(i);
        d[0] = v[0] * scale;
        d[1] = v[1] * scale;
        d[2] = v[2] * scale;
    }
}

void CopyTransformTangentTask::operator()(const tbb::blocked_range<int>& range) const {
    const VectorizedMatrix& m = mMatrix;
    for (int i = range.begin(); i != range.end(); ++i) {
        const float* s = In(i);
        const float x = s[0], y = s[1], z = s[2];
        float* d = Out(i);
        for (int k = 0; k < 3; ++k) d[k] = x * m.r[0].v[k] + y * m.r[1].v[k] + z * m.r[2].v[k] + 0.0f * m.r[3].v[k];
    }
}

void CopyTransformNormalTask::operator()(const tbb::blocked_range<int>& range) const {
    const VectorizedMatrix& n = mInverse;
    for (int i = range.begin(); i != range.end(); ++i) {
        const float* s = In(i);
        const float x = s[0], y = s[1], z = s[2];
        float d[3];
        for (int k = 0; k < 3; ++k) d[k] = x * n.r[k].v[0] + y * n.r[k].v[1] + z * n.r[k].v[2];
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        float* o = Out(i);
        o[0] = d[0] / length;
        o[1] = d[1] / length;
        o[2] = d[2] / length;
    }
}

}  // namespace VRX::Utilities
