#include "vrx/devices/supplements/TransformHelper.h"

#include "vrx/devices/views/RenderCamera.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include <cmath>

#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Utilities {

using VRX::Devices::ADrawContext;
using VRX::Objects::ADevMatrix;
using VRX::Objects::SharedMatrix;
using mat4f = mat4<float>;

namespace {

mat4f FromDev(const ADevMatrix& m) {
    mat4f r;
    for (int i = 0; i < 16; ++i) r.m[i] = m.m[i];
    return r;
}

// (v, w) x m over the four columns.
void RowTimes(const float v[3], float w, const mat4f& m, float out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = v[0] * m(0, j) + v[1] * m(1, j) + v[2] * m(2, j) + w * m(3, j);
}

void Normalize3(float v[3]) {
    const float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (sq != 0.0f) {
        const float len = std::sqrt(sq);
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

double Determinant(const mat4f& m) {
    // Expansion along the first row.
    double d = 0.0;
    for (int c = 0; c < 4; ++c) {
        double minor[9];
        int k = 0;
        for (int i = 1; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (j != c) minor[k++] = m(i, j);
        const double det3 = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                            minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                            minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
        d += ((c % 2) ? -1.0 : 1.0) * m(0, c) * det3;
    }
    return d;
}

}  // namespace

mat4f TransformHelper::Multiply(const mat4f& a, const mat4f& b) {
    mat4f r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
    return r;
}

mat4f TransformHelper::Inverse(const mat4f& m) {
    ADevMatrix d;
    for (int i = 0; i < 16; ++i) d.m[i] = m.m[i];
    return FromDev(ADevMatrix::Invert(d));
}

mat4f TransformHelper::GetTransform(ADrawContext& context, ETransformSpace from, ETransformSpace to) {
    return GetTransform(context, context.CurrentWorldMatrix(), from, to);
}

mat4f TransformHelper::GetTransform(ADrawContext& context, SharedMatrix* world, ETransformSpace from,
                                    ETransformSpace to) {
    if (from == to) return mat4f::Identity();
    const int lo = from < to ? from : to;
    const int hi = from < to ? to : from;
    if (lo < 0 || lo > 5 || hi > 5) return mat4f();
    const ADevMatrix& w = world ? world->Matrix() : *ADevMatrix::Identity();
    mat4f a;
    switch (lo) {
    case 0:
        if (hi == 1) a = FromDev(w);
        else if (hi == 2) a = FromDev(ADevMatrix::Multiply(w, context.ViewMatrix()->Matrix()));
        else a = FromDev(ADevMatrix::Multiply(w, context.ViewProjMatrix()->Matrix()));
        break;
    case 1:
        a = hi == 2 ? FromDev(context.ViewMatrix()->Matrix()) : FromDev(context.ViewProjMatrix()->Matrix());
        break;
    case 2:
        context.EnsureProjection();
        a = FromDev(context.ProjMatrix()->Matrix());
        break;
    default:
        a = mat4f::Identity();
        break;
    }
    if (hi >= 4 && lo <= 3) {
        const vec2<int> size = context.ViewportSize();
        mat4f v = mat4f::Identity();
        const float hw = size.x / 2.0f, hh = size.y / 2.0f;
        // x' = hw (x + w), y' = hh (w - y), z' = z, w' = w.
        v(0, 0) = hw;
        v(3, 0) = hw;
        v(1, 1) = -hh;
        v(3, 1) = hh;
        a = Multiply(a, v);
    }
    if (hi == 5) {
        const vec2<int> o = context.ViewportOrigin();
        mat4f t = mat4f::Identity();
        t(3, 0) = static_cast<float>(o.x);
        t(3, 1) = static_cast<float>(o.y);
        a = Multiply(a, t);
    }
    return to < from ? Inverse(a) : a;
}

vec2<float> TransformHelper::WorldToTarget(ADrawContext& context, const vec3<float>& p) {
    const mat4f m = GetTransform(context, kWorldSpace, kTargetSpace);
    const float v[3] = {p.x, p.y, p.z};
    float r[4];
    RowTimes(v, 1.0f, m, r);
    if (r[3] != 1.0f && r[3] != 0.0f) return {r[0] / r[3], r[1] / r[3]};
    return {r[0], r[1]};
}

vec3<float> TransformHelper::TargetToWorld(ADrawContext& context, const vec3<float>& p) {
    const mat4f m = GetTransform(context, kTargetSpace, kWorldSpace);
    const float v[3] = {p.x, p.y, p.z};
    float r[4];
    RowTimes(v, 1.0f, m, r);
    if (r[3] != 1.0f && r[3] != 0.0f) return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    return {r[0], r[1], r[2]};
}

void TransformHelper::TransformPoint(float* dst, int n, float* src, const mat4f& m) {
    if (n <= 0 || !dst || !src) return;
    float r[4];
    RowTimes(src, 1.0f, m, r);
    for (int i = 0; i < (n >= 4 ? 4 : n); ++i) dst[i] = r[i];
}

void TransformHelper::TransformVector(float* dst, int n, bool normalize, float* src, const mat4f& m) {
    if (n <= 0 || !dst || !src) return;
    float r[4];
    RowTimes(src, 0.0f, m, r);
    if (normalize && (r[0] != 0.0f || r[1] != 0.0f || r[2] != 0.0f)) {
        Normalize3(r);
        r[3] = 0.0f;
    }
    for (int i = 0; i < (n >= 4 ? 4 : n); ++i) dst[i] = r[i];
}

void TransformHelper::TransformPoints(float* dst, float* src, const mat4f& m, int count, int srcStride,
                                      int srcOffset, int dstStride, int dstOffset) {
    if (!dst || !src) return;
    for (int i = 0; i < count; ++i) {
        const float* s = src + srcOffset + static_cast<long long>(i) * srcStride;
        float* d = dst + dstOffset + static_cast<long long>(i) * dstStride;
        const float v[3] = {s[0], s[1], s[2]};
        float r[4];
        RowTimes(v, 1.0f, m, r);
        d[0] = r[0];
        d[1] = r[1];
        d[2] = r[2];
    }
}

void TransformHelper::TransformVectors(float* dst, bool normalize, float* src, const mat4f& m, int count,
                                       int srcStride, int srcOffset, int dstStride, int dstOffset) {
    if (!dst || !src) return;
    for (int i = 0; i < count; ++i) {
        const float* s = src + srcOffset + static_cast<long long>(i) * srcStride;
        float* d = dst + dstOffset + static_cast<long long>(i) * dstStride;
        const float v[3] = {s[0], s[1], s[2]};
        float r[4];
        RowTimes(v, 0.0f, m, r);
        if (normalize) Normalize3(r);
        d[0] = r[0];
        d[1] = r[1];
        d[2] = r[2];
    }
}

vec3<float> TransformHelper::TransformNormal(const mat4f& m, const vec3<float>& n, bool normalize) {
    const mat4f inv = Inverse(m);
    // (n, 0) x (M^-1)^T: component i is row i of the inverse dotted with n.
    vec3<float> r{inv(0, 0) * n.x + inv(0, 1) * n.y + inv(0, 2) * n.z,
                  inv(1, 0) * n.x + inv(1, 1) * n.y + inv(1, 2) * n.z,
                  inv(2, 0) * n.x + inv(2, 1) * n.y + inv(2, 2) * n.z};
    if (normalize) {
        const float sq = r.x * r.x + r.y * r.y + r.z * r.z;
        if (sq != 0.0f && sq != 1.0f) {
            const float len = std::sqrt(sq);
            r = {r.x / len, r.y / len, r.z / len};
        }
    }
    return r;
}

VRX::Objects::XPlane<float> TransformHelper::TransformPlane(VRX::Objects::XPlane<float>& plane,
                                                            const ADevMatrix& m) {
    const mat4f mm = FromDev(m);
    vec3<float> n = TransformNormal(mm, plane.PlaneNormal(), true);
    const vec3<float> p = plane.GetPointOnPlane();
    const float v[3] = {p.x, p.y, p.z};
    float q[4];
    RowTimes(v, 1.0f, mm, q);
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len != 0.0f) n = {n.x / len, n.y / len, n.z / len};
    return VRX::Objects::XPlane<float>(n.x, n.y, n.z, -(n.x * q[0] + n.y * q[1] + n.z * q[2]));
}

bool TransformHelper::IsClockwisePolygon(const mat4f& view, const mat4f& projection, const float* points,
                                         int stride, int count) {
    if (!points || count < 3) return false;
    const mat4f vp = Multiply(view, projection);
    auto at = [&](int k) { return points + static_cast<long long>(k) * stride; };
    if (vp(0, 3) == 0.0f && vp(1, 3) == 0.0f && vp(2, 3) == 0.0f && vp(3, 3) == 1.0f) {
        auto project = [&](int k, float& x, float& y) {
            float r[4];
            RowTimes(at(k), 1.0f, vp, r);
            x = r[0];
            y = r[1];
        };
        double s = 0.0;
        float px, py;
        project(0, px, py);
        const float x0 = px, y0 = py;
        for (int k = 1; k < count; ++k) {
            float x, y;
            project(k, x, y);
            s += static_cast<double>(py) * x - static_cast<double>(px) * y;
            px = x;
            py = y;
        }
        s += static_cast<double>(x0) * py - static_cast<double>(y0) * px;
        return s > 0.0;
    }
    const mat4f viewInverse = Inverse(view);
    const double e[3] = {viewInverse(3, 0), viewInverse(3, 1), viewInverse(3, 2)};
    auto rel = [&](int k, double out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = at(k)[i] - e[i];
    };
    double p0[3];
    rel(0, p0);
    double s = 0.0;
    for (int k = 1; k <= count - 2; ++k) {
        double a[3], b[3];
        rel(k, a);
        rel(k + 1, b);
        const double c[3] = {a[1] * p0[2] - a[2] * p0[1], a[2] * p0[0] - a[0] * p0[2], a[0] * p0[1] - a[1] * p0[0]};
        s += b[0] * c[0] + b[1] * c[1] + b[2] * c[2];
    }
    return Determinant(projection) * Determinant(view) * s > 0.0;
}

bool TransformHelper::IsClockwisePolygon(const mat4f& view, const mat4f& projection, const vec3<float>* points,
                                         int count) {
    return IsClockwisePolygon(view, projection, reinterpret_cast<const float*>(points), 3, count);
}

bool TransformHelper::IsClockwiseTriangle(const mat4f& view, const mat4f& projection, const vec3<float>& a,
                                          const vec3<float>& b, const vec3<float>& c) {
    const vec3<float> points[3] = {a, b, c};
    return IsClockwisePolygon(view, projection, points, 3);
}

namespace {

mat4<float> ToMat4(const SharedMatrix* m) {
    mat4<float> r = mat4<float>::Identity();
    if (m)
        for (int i = 0; i < 16; ++i) r.m[i] = m->Matrix()[i];
    return r;
}

}  // namespace

bool TransformHelper::IsClockwisePolygon(VRX::Devices::IRenderCamera& camera, const float* points, int stride,
                                         int count) {
    return IsClockwisePolygon(ToMat4(camera.ViewMatrix()), ToMat4(camera.ProjectionMatrix()), points, stride, count);
}

bool TransformHelper::IsClockwisePolygon(VRX::Devices::IRenderCamera& camera, const vec3<float>* points, int count) {
    return IsClockwisePolygon(camera, reinterpret_cast<const float*>(points), 3, count);
}

bool TransformHelper::IsClockwiseTriangle(VRX::Devices::IRenderCamera& camera, const vec3<float>& a,
                                          const vec3<float>& b, const vec3<float>& c) {
    const vec3<float> points[3] = {a, b, c};
    return IsClockwisePolygon(camera, points, 3);
}

vec2<float> TransformHelper::GetNearFarFromProjection(SharedMatrix* projection) {
    const ADevMatrix& p = projection ? projection->Matrix() : *ADevMatrix::Identity();
    const float a = p(2, 2), b = p(2, 3), c = p(3, 2), e = p(3, 3);
    const bool positive = a * e - c * b > 0.0f;
    const float nearValue = a == 0.0f ? 1e-5f : (positive ? -c / a : c / a);
    const float farValue = b == a ? 3.40282e38f : (positive ? -(e - c) / (b - a) : (e - c) / (b - a));
    return {nearValue, farValue};
}

// ---- vertex buffer transform ----

namespace {

constexpr int kGrain = 50000;

struct TaskBase {
    float* mBase;
    int mOffset;
    int mFirst;
    int mStride;
    float* At(int i) const { return mBase + static_cast<long long>(i - mFirst) * mStride + mOffset; }
};

struct TransformPositionTask : TaskBase {
    const VectorizedMatrix& mMatrix;
    TransformPositionTask(float* base, int offset, const VectorizedMatrix& m, int first, int stride)
        : TaskBase{base, offset, first, stride}, mMatrix(m) {}
    void operator()(const tbb::blocked_range<int>& r) const {
        const auto& m = mMatrix.mRows;
        for (int i = r.begin(); i != r.end(); ++i) {
            float* v = At(i);
            alignas(16) float o[4];
            for (int j = 0; j < 4; ++j) o[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + m[3][j];
            if (o[3] != 0.0f) {
                v[0] = o[0] / o[3];
                v[1] = o[1] / o[3];
                v[2] = o[2] / o[3];
            } else {
                v[0] = o[0];
                v[1] = o[1];
                v[2] = o[2];
            }
        }
    }
};

struct TranslatePositionTask : TaskBase {
    vec3<float> mTranslation;
    TranslatePositionTask(float* base, int offset, const vec3<float>& t, int first, int stride)
        : TaskBase{base, offset, first, stride}, mTranslation(t) {}
    void operator()(const tbb::blocked_range<int>& r) const {
        for (int i = r.begin(); i != r.end(); ++i) {
            float* v = At(i);
            v[0] += mTranslation.x;
            v[1] += mTranslation.y;
            v[2] += mTranslation.z;
        }
    }
};

struct TransformNormalTask : TaskBase {
    const VectorizedMatrix& mMatrix;
    const VectorizedMatrix& mInverse;
    TransformNormalTask(float* base, int offset, const VectorizedMatrix& m, const VectorizedMatrix& inv, int first,
                        int stride)
        : TaskBase{base, offset, first, stride}, mMatrix(m), mInverse(inv) {}
    void operator()(const tbb::blocked_range<int>& r) const {
        const auto& q = mInverse.mRows;
        for (int i = r.begin(); i != r.end(); ++i) {
            float* v = At(i);
            float n[3];
            for (int k = 0; k < 3; ++k) n[k] = q[k][0] * v[0] + q[k][1] * v[1] + q[k][2] * v[2];
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (len != 0.0f) {
                v[0] = n[0] / len;
                v[1] = n[1] / len;
                v[2] = n[2] / len;
            }
        }
    }
};

struct TransformTangentTask : TaskBase {
    const VectorizedMatrix& mMatrix;
    TransformTangentTask(float* base, int offset, const VectorizedMatrix& m, int first, int stride)
        : TaskBase{base, offset, first, stride}, mMatrix(m) {}
    void operator()(const tbb::blocked_range<int>& r) const {
        const auto& m = mMatrix.mRows;
        for (int i = r.begin(); i != r.end(); ++i) {
            float* v = At(i);
            float o[3];
            for (int j = 0; j < 3; ++j) o[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j];
            v[0] = o[0];
            v[1] = o[1];
            v[2] = o[2];
        }
    }
};

struct TransformBitangentTask : TransformTangentTask {
    using TransformTangentTask::TransformTangentTask;
};

template <class Task>
void Run(const Task& task, int first, int count) {
    tbb::parallel_for(tbb::blocked_range<int>(first, first + count, kGrain), task, tbb::auto_partitioner());
}

}  // namespace

bool TransformHelper::TransformBuffer(float** streams, VRX::Devices::AVertexFormat* format, int first, int count,
                                      ADevMatrix* matrix) {
    if (!streams || !format || !matrix) return false;
    // A run before the streams' start or past the int range is refused.
    if (first < 0 || count < 0 || static_cast<long long>(first) + count > 0x7fffffffLL) return false;
    const VectorizedMatrix m(matrix->m);
    const auto& r = m.mRows;
    const bool translateOnly = r[0][0] == 1 && r[0][1] == 0 && r[0][2] == 0 && r[0][3] == 0 && r[1][0] == 0 &&
                               r[1][1] == 1 && r[1][2] == 0 && r[1][3] == 0 && r[2][0] == 0 && r[2][1] == 0 &&
                               r[2][2] == 1 && r[2][3] == 0;
    const vec3<float> t{r[3][0], r[3][1], r[3][2]};
    if (translateOnly && t.x == 0.0f && t.y == 0.0f && t.z == 0.0f) return true;
    if (count == 0) return true;

    VectorizedMatrix inverse;
    bool haveInverse = false;
    const int streamCount = format->StreamCount();
    for (int s = 0; s < streamCount; ++s) {
        if (!streams[s]) continue;
        int stride = 0;
        if (streamCount == 1) {
            stride = format->Stride();
        } else {
            int bytes = 0;
            for (int f = 0; f < format->FieldCount(); ++f)
                if (format->Field(f).mStream == s) bytes += format->Field(f).SizeInMemory();
            stride = bytes / 4;
        }
        if (stride < 1) continue;
        float* base = streams[s] + static_cast<long long>(stride) * first;
        for (int f = 0; f < format->FieldCount(); ++f) {
            const VRX::Devices::VertexField& field = format->Field(f);
            if (field.mStream != s && streamCount != 1) continue;
            // A three-float field must fit in the vertex.
            if (field.mOffset < 0 || field.mOffset + 3 > stride) continue;
            switch (field.mUsage) {
            case 0:
                if (translateOnly) Run(TranslatePositionTask(base, field.mOffset, t, first, stride), first, count);
                else Run(TransformPositionTask(base, field.mOffset, m, first, stride), first, count);
                break;
            case 1:
                if (translateOnly) break;
                if (!haveInverse) {
                    const ADevMatrix inv = ADevMatrix::Invert(*matrix);
                    inverse = VectorizedMatrix(inv.m);
                    haveInverse = true;
                }
                Run(TransformNormalTask(base, field.mOffset, m, inverse, first, stride), first, count);
                break;
            case 3:
                if (!translateOnly) Run(TransformTangentTask(base, field.mOffset, m, first, stride), first, count);
                break;
            case 4:
                if (!translateOnly)
                    Run(TransformBitangentTask(base, field.mOffset, m, first, stride), first, count);
                break;
            default:
                break;
            }
        }
    }
    return true;
}

}  // namespace VRX::Utilities
