// The mesh clipper's classification of vertices and planes and the assembly
// of its output buffers. The cutting of lines and triangles is in
// MeshClippingPrimitives.cpp.

#include "vrx/devices/Resources/Mesh/MeshClipping.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "MeshBufferAccess.h"
#include "vrx/objects/primitives/Box3.h"

namespace VRX::Devices {

using VRX::Objects::BitArray;
using namespace MeshAccess;

namespace {

constexpr float kEmptyMin = 2e30f;
constexpr float kEmptyMax = -2e30f;
// More output indices than this need 32-bit elements.
constexpr int kMax16BitIndices = 65279;

vec3<float> ReadPosition(const float* positions, int stride, int vertex) {
    const float* p = positions + static_cast<long long>(vertex) * stride;
    return {p[0], p[1], p[2]};
}

}  // namespace

MeshClipping::MeshClipping() : mIndices(64, false) {
    mBoxMin = {kEmptyMin, kEmptyMin, kEmptyMin};
    mBoxMax = {kEmptyMax, kEmptyMax, kEmptyMax};
}

MeshClipping::~MeshClipping() { FreePlaneClip(); }

void MeshClipping::Initialize(AVertexBuffer* vertices, AIndexBuffer* indices, EPrimitiveType type) {
    if (type < VRX::Objects::kPointList || type > VRX::Objects::kTriangleStrip) return;
    AMeshAlgorithm::Initialize(vertices, indices, type);
    mDone = false;
    mBoxMin = {kEmptyMin, kEmptyMin, kEmptyMin};
    mBoxMax = {kEmptyMax, kEmptyMax, kEmptyMax};
    mIndices.Clear();
    mFirstSource.Count(0);
    mRecipe.Count(0);
    mEdgeParameter.Count(0);
    mSecondSource.Count(0);
    mFaceCoordinates.Count(0);
    mUnused.Length(0, false);
    mRemoved.Length(0, false);
    mInactive.Length(0, false);
    mPlaneCount = 0;
    mPlanes = nullptr;
}

int MeshClipping::AddCopy(int vertex) {
    mFirstSource.Append(vertex);
    mRecipe.Append(0);
    return mFirstSource.Count() - 1;
}

int MeshClipping::AddEdgePoint(int a, int b, float t) {
    mFirstSource.Append(a);
    mRecipe.Append(mEdgeParameter.Count() + 1);
    mEdgeParameter.Append(t);
    mSecondSource.Append(b);
    return mFirstSource.Count() - 1;
}

int MeshClipping::AddFacePoint(int trianglePosition, const vec2<float>& uv) {
    mFirstSource.Append(trianglePosition);
    mRecipe.Append(-mFaceCoordinates.Count() - 1);
    mFaceCoordinates.Append(uv.x);
    mFaceCoordinates.Append(uv.y);
    return mFirstSource.Count() - 1;
}

float MeshClipping::PlaneValue(int plane, const vec3<float>& p) const {
    const vec4<float>& q = mPlanes[plane];
    return q.x * p.x + q.y * p.y + q.z * p.z + q.w;
}

bool MeshClipping::ClipBox() {
    mInactive.Length(mPlaneCount, false);
    mInactive.ClearAll();
    for (int i = 0; i < mPlaneCount; ++i) {
        float reference = 0.0f;
        bool cuts = false;
        for (int c = 0; c < 8 && !cuts; ++c) {
            const vec3<float> corner{(c & 1) ? mBoxMax.x : mBoxMin.x, (c & 2) ? mBoxMax.y : mBoxMin.y,
                                     (c & 4) ? mBoxMax.z : mBoxMin.z};
            const float value = PlaneValue(i, corner);
            if (value == 0.0f) continue;
            if (reference == 0.0f)
                reference = value;
            else if (value * reference < 0.0f)
                cuts = true;
        }
        if (cuts) continue;
        if (reference < 0.0f) return false;
        mInactive.Set(i);
    }
    return true;
}

bool MeshClipping::FindUnusedVertices() {
    const int n = mpInputVertices->VertexCount();
    BitArray used(n, false);
    if (mpInputIndices) {
        IndexList indices(mpInputIndices, n);
        // An index naming no vertex would mark outside the set and later be
        // read as a vertex: the mesh cannot be clipped.
        if (!indices.Valid() || !indices.Below(n)) return false;
        for (int i = 0; i < indices.Count(); ++i) used.Set(static_cast<int>(indices[i]));
    } else {
        used.SetAll();
    }
    used.Invert();
    mUnused = used;
    return true;
}

void MeshClipping::AllocatePlaneClip() {
    FreePlaneClip();
    if (mPlaneCount <= 0) return;
    const int n = mpInputVertices->VertexCount();
    mOutside = new BitArray*[mPlaneCount];
    for (int i = 0; i < mPlaneCount; ++i) mOutside[i] = Active(i) ? new BitArray(n, false) : nullptr;
}

void MeshClipping::FreePlaneClip() {
    if (!mOutside) return;
    for (int i = 0; i < mPlaneCount; ++i) {
        delete mOutside[i];
        mOutside[i] = nullptr;
    }
    delete[] mOutside;
    mOutside = nullptr;
}

bool MeshClipping::ClipGeometry(int count, vec4<float>* planes) {
    if (!mpInputVertices) return false;
    AVertexFormat* format = mpInputVertices->Format();
    if (!format || format->IndexOf(0) < 0) return false;
    if (mDone) return true;
    const int n = mpInputVertices->VertexCount();
    if (count < 1 || n < 1) {
        mDone = true;
        return true;
    }
    if (!planes) return false;

    FreePlaneClip();
    mPlaneCount = count;
    mPlanes = planes;
    if (mBoxMin.x > 1e30f && mBoxMax.x < -1e30f) {
        VRX::Objects::Box3 box;
        mpInputVertices->ComputeBoundingBox(box);
        mBoxMin = {box.mMin[0], box.mMin[1], box.mMin[2]};
        mBoxMax = {box.mMax[0], box.mMax[1], box.mMax[2]};
    }
    if (!ClipBox()) return false;
    bool anyActive = false;
    for (int i = 0; i < mPlaneCount && !anyActive; ++i) anyActive = Active(i);
    if (!anyActive) {
        mDone = true;
        return true;
    }
    if (mUnused.Length() == 0 && !FindUnusedVertices()) return false;
    mRemoved = mUnused;

    const bool points = mPrimitiveType == VRX::Objects::kPointList;
    if (!points) AllocatePlaneClip();
    struct Cleanup {
        MeshClipping* self;
        ~Cleanup() { self->FreePlaneClip(); }
    } cleanup{this};

    const int stream = mpInputVertices->StreamIndex(0);
    AVertexBuffer* positionBuffer = mpInputVertices->Buffer(stream);
    const int offset = positionBuffer && positionBuffer->Format() ? positionBuffer->Format()->Offset(0) : -1;
    StreamMap positions(mpInputVertices, stream, 1);
    const int stride = positions.Stride();
    if (offset < 0 || offset + 3 > stride || !positions.Holds(0, static_cast<long long>(n) * stride)) return false;
    const float* base = positions.Data() + offset;

    int removedCount = 0;
    for (int i = 0; i < mPlaneCount; ++i) {
        if (!Active(i)) continue;
        if (!points) *mOutside[i] = mUnused;
        bool keeps = false;
        for (int k = 0; k < n; ++k) {
            if (mUnused.Bit(k) || (points && mRemoved.Bit(k))) continue;
            if (PlaneValue(i, ReadPosition(base, stride, k)) >= 0.0f) {
                keeps = true;
                continue;
            }
            if (!points) mOutside[i]->Set(k);
            if (!mRemoved.Bit(k)) {
                mRemoved.Set(k);
                ++removedCount;
            }
        }
        if (!keeps) return false;
    }
    if (removedCount == 0) {
        mDone = true;
        return true;
    }
    const int needed = n + mFirstSource.Count() - removedCount;
    if (needed > mFirstSource.Capacity()) {
        mFirstSource.Allocation(needed);
        mRecipe.Allocation(needed);
    }

    if (points) {
        const int before = mFirstSource.Count();
        for (int k = 0; k < n; ++k)
            if (!mRemoved.Bit(k)) AddCopy(k);
        return mFirstSource.Count() > before;
    }

    const bool listWithoutIndices = mPrimitiveType == VRX::Objects::kTriangleList && !mpInputIndices;
    std::vector<unsigned> vertexMap;
    bool copied = false;
    if (!listWithoutIndices && removedCount < n) {
        vertexMap.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            vertexMap[static_cast<size_t>(k)] = static_cast<unsigned>(mFirstSource.Count());
            if (!mRemoved.Bit(k)) {
                AddCopy(k);
                copied = true;
            }
        }
    }
    float* p = const_cast<float*>(base);
    bool clipped = false;
    switch (mPrimitiveType) {
    case VRX::Objects::kTriangleStrip:
        clipped = ClipTriangles(vertexMap.empty() ? nullptr : vertexMap.data(), p, stride);
        break;
    case VRX::Objects::kTriangleList:
        clipped = mpInputIndices ? ClipTriangles(vertexMap.empty() ? nullptr : vertexMap.data(), p, stride)
                                 : ClipTriangleList_NoIndex(p, stride);
        break;
    default:
        clipped = ClipLines(vertexMap.empty() ? nullptr : vertexMap.data(), p, stride);
        break;
    }
    return copied || clipped;
}

void MeshClipping::Blend(const AVertexFormat& format, const float* const* sources, const float* weights,
                         int sourceCount, int dominant, float* out) const {
    for (int f = 0; f < format.FieldCount(); ++f) {
        const VertexField& field = format.Field(f);
        const int floats = field.SizeInMemory() / 4;
        if (floats <= 0 || field.mOffset < 0) continue;
        float* target = out + field.mOffset;
        if (field.mUsage == 6 || field.mUsage == 10) {
            std::memcpy(target, sources[dominant] + field.mOffset, static_cast<size_t>(floats) * sizeof(float));
            continue;
        }
        for (int c = 0; c < floats; ++c) {
            float sum = 0.0f;
            for (int s = 0; s < sourceCount; ++s) sum += weights[s] * sources[s][field.mOffset + c];
            target[c] = sum;
        }
        const bool direction = field.mUsage == 1 || field.mUsage == 3 || field.mUsage == 4;
        if (!direction || floats != 3) continue;
        // Interpolated directions shrink; bring the length to the geometric
        // mean of the source lengths.
        float product = 1.0f;
        for (int s = 0; s < sourceCount; ++s) {
            const float* v = sources[s] + field.mOffset;
            product *= std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        }
        const float targetLength = sourceCount == 2 ? std::sqrt(product) : std::pow(product, 0.33333334f);
        const float length = std::sqrt(target[0] * target[0] + target[1] * target[1] + target[2] * target[2]);
        if (length == targetLength || targetLength == 0.0f || length == 0.0f) continue;
        const float scale = targetLength / length;
        for (int c = 0; c < 3; ++c) target[c] *= scale;
    }
}

bool MeshClipping::Finish() {
    mOutputPrimitiveType = mPrimitiveType;
    if (mDone || mFirstSource.Count() == 0) {
        Hold(mpOutputVertices, static_cast<AVertexBuffer*>(nullptr));
        Hold(mpOutputIndices, static_cast<AIndexBuffer*>(nullptr));
        return mDone;
    }
    if (mOutputPrimitiveType == VRX::Objects::kTriangleStrip) mOutputPrimitiveType = VRX::Objects::kTriangleList;
    if (mOutputPrimitiveType == VRX::Objects::kLineStrip) mOutputPrimitiveType = VRX::Objects::kLineList;

    BufferCache* cache = BufferCacheFor(mpInputVertices);
    AVertexFormat* format = mpInputVertices ? mpInputVertices->Format() : nullptr;
    if (!cache || !format) return false;
    const int outputCount = mFirstSource.Count();
    AVertexBuffer* output = cache->Acquire(format, outputCount, mUsage, mAccess, mBufferState,
                                           static_cast<const void**>(nullptr), true);
    if (!output) return false;
    Hold(mpOutputVertices, output);

    const int n = mpInputVertices->VertexCount();
    IndexList corners(mpInputIndices, n);
    const bool strip = mPrimitiveType == VRX::Objects::kTriangleStrip;
    const int streams = format->StreamCount();
    for (int s = 0; s < streams; ++s) {
        AVertexBuffer* sub = mpInputVertices->Buffer(s);
        const AVertexFormat* streamFormat = streams > 1 && sub && sub->Format() ? sub->Format() : format;
        StreamMap in(mpInputVertices, s, 1);
        StreamMap out(output, s, 2);
        const int inStride = in.Stride(), outStride = out.Stride();
        if (!in.Data() || !out.Data() || inStride <= 0 || outStride <= 0) continue;
        for (int j = 0; j < outputCount; ++j) {
            const long long at = static_cast<long long>(j) * outStride;
            const int first = mFirstSource[j];
            const int recipe = mRecipe[j];
            if (recipe == 0) {
                const int copy = inStride < outStride ? inStride : outStride;
                if (out.Holds(at, outStride) && in.Holds(static_cast<long long>(first) * inStride, copy))
                    std::memcpy(out.Data() + at, in.Data() + static_cast<long long>(first) * inStride,
                                static_cast<size_t>(copy) * sizeof(float));
                continue;
            }
            int source[3];
            float weights[3];
            int sourceCount, dominant;
            if (recipe > 0) {
                const float t = mEdgeParameter[recipe - 1];
                source[0] = first;
                source[1] = mSecondSource[recipe - 1];
                weights[0] = 1.0f - t;
                weights[1] = t;
                sourceCount = 2;
                dominant = weights[0] > 0.5f ? 0 : 1;
            } else {
                const float u = mFaceCoordinates[-recipe - 1], v = mFaceCoordinates[-recipe];
                const float w = 1.0f - u - v;
                const bool odd = strip && (first & 1);
                if (first < 0 || first + 2 >= corners.Count()) continue;
                source[0] = static_cast<int>(corners[first]);
                source[1] = static_cast<int>(corners[odd ? first + 2 : first + 1]);
                source[2] = static_cast<int>(corners[odd ? first + 1 : first + 2]);
                weights[0] = u;
                weights[1] = v;
                weights[2] = w;
                sourceCount = 3;
                if (u > v)
                    dominant = u > w ? 0 : 2;
                else
                    dominant = v > w ? 1 : 2;
            }
            const float* sources[3] = {nullptr, nullptr, nullptr};
            bool inside = out.Holds(at, outStride);
            for (int k = 0; k < sourceCount && inside; ++k) {
                const long long from = static_cast<long long>(source[k]) * inStride;
                inside = source[k] >= 0 && in.Holds(from, inStride);
                if (inside) sources[k] = in.Data() + from;
            }
            if (inside) Blend(*streamFormat, sources, weights, sourceCount, dominant, out.Data() + at);
        }
    }

    if (mIndices.Count() > 0) {
        const int count = mIndices.Count();
        // Beyond 65,279 indices, or with a vertex number past 16 bits, the
        // output needs 32-bit indices.
        bool wide = count > kMax16BitIndices;
        for (int i = 0; i < count && !wide; ++i) wide = mIndices.GetAt(i) > 0xFFFFu;
        AIndexBuffer* indices = cache->Acquire(count, wide ? 1 : 0, false, nullptr, mUsage, mAccess, mBufferState, true);
        if (!indices) return false;
        Hold(mpOutputIndices, indices);
        IndexList target(indices, 0, 2);
        if (target.Valid() && target.Count() >= count)
            for (int i = 0; i < count; ++i) target.Set(i, mIndices.GetAt(i));
    }
    return true;
}

}  // namespace VRX::Devices
