#include "vrx/devices/Resources/Mesh/AMeshTexturer.h"

#include <cmath>
#include <vector>

#include "MeshBufferAccess.h"
#include "vrx/devices/Resources/Mesh/MeshData.h"
#include "vrx/devices/supplements/TransformHelper.h"

namespace VRX::Devices {

using namespace MeshAccess;
using V3 = vec3<float>;

namespace {

// Vertex count above which a converted strip needs 32-bit indices.
constexpr int kMax16BitStripVertices = 61438;

int BitCount(unsigned mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

}  // namespace

AMeshTexturer::AMeshTexturer(EVertexFieldUsage textureUsage, EResourceUsage usage, EAccessFlags access,
                             EBufferState state, bool separateOutput)
    : mTextureUsage(textureUsage), mUsage(usage), mAccess(access), mBufferState(state),
      mSeparateOutput(separateOutput) {}

AMeshTexturer::~AMeshTexturer() {
    Hold(mpOutputIndices, static_cast<AIndexBuffer*>(nullptr));
    Hold(mpOutputVertices, static_cast<AVertexBuffer*>(nullptr));
    delete mNormalMatrix;
    Hold(mMeshData, static_cast<MeshData*>(nullptr));
}

bool AMeshTexturer::ClonesVertices() const { return mMeshData && mMeshData->mIndexBuffer; }

void AMeshTexturer::MappingTransform(const mat4<float>& transform) {
    mTransform = transform;
    delete mNormalMatrix;
    mNormalMatrix = nullptr;
}

void AMeshTexturer::TextureDimension(unsigned char dimension) { mDimension = dimension; }

void AMeshTexturer::Initialize(AVertexBuffer* vertices, AIndexBuffer* indices, EPrimitiveType type) {
    Hold(mpOutputVertices, static_cast<AVertexBuffer*>(nullptr));
    Hold(mpOutputIndices, static_cast<AIndexBuffer*>(nullptr));
    Hold(mMeshData, static_cast<MeshData*>(nullptr));
    if (!vertices || (type != VRX::Objects::kTriangleList && type != VRX::Objects::kTriangleStrip)) return;

    VRX::Objects::AutoPtr<AIndexBuffer> list(indices);
    if (type == VRX::Objects::kTriangleStrip) {
        const int n = indices ? indices->ElementCount() : vertices->VertexCount();
        // Fewer than three strip entries make no triangle at all.
        if (n < 3) return;
        BufferCache* cache = BufferCacheFor(vertices);
        if (!cache) return;
        const bool wide = vertices->VertexCount() > kMax16BitStripVertices;
        list = cache->Acquire(3 * n - 6, wide ? 1 : 0, false, nullptr, 0, 3, kBufferStateSystem, true);
        if (!list) return;
        ConvertStripToList(indices, list.Get());
    }
    VRX::Objects::AutoPtr<MeshData> data(new MeshData());
    data->Initialize(list.Get(), vertices, VRX::Objects::kTriangleList);
    // Mesh data refuses indices that name no vertex: nothing to project.
    if (data->mVertexBuffer) Hold(mMeshData, data.Get());
}

void AMeshTexturer::ConvertStripToList(AIndexBuffer* strip, AIndexBuffer* list) {
    if (!list) return;
    IndexList in(strip, 0x7FFFFFFF);
    IndexList out(list, 0, 2);
    if (!in.Valid() || !out.Valid()) return;
    const int triangles = out.Count() / 3;
    for (int k = 0; k < triangles && k + 2 < in.Count(); ++k) {
        const bool odd = (k & 1) != 0;
        out.Set(3 * k, in[odd ? k + 1 : k]);
        out.Set(3 * k + 1, in[odd ? k : k + 1]);
        out.Set(3 * k + 2, in[k + 2]);
    }
}

bool AMeshTexturer::AllocateOutput(int vertexCount) {
    if (!mMeshData || !mMeshData->mVertexBuffer) return false;
    AVertexBuffer* input = mMeshData->mVertexBuffer;
    AIndexBuffer* inputIndices = mMeshData->mIndexBuffer;
    const int m = input->VertexCount();
    AVertexFormat* format = input->Format();
    ACacheManager* caches = CachesFor(input);
    if (!format || !caches || !caches->Formats() || !caches->Buffers()) return false;

    const int floats = mDimension;
    const int existing = format->IndexOf(mTextureUsage);
    const bool fits = existing >= 0 && format->Field(existing).SizeInMemory() / 4 == floats;
    if (fits && vertexCount <= m && !mSeparateOutput) {
        Hold(mpOutputVertices, input);
        Hold(mpOutputIndices, inputIndices);
        return true;
    }
    AVertexFormat* outputFormat = format;
    if (!fits) {
        VertexField field(mTextureUsage, floats - 1, 0, 0, nullptr);
        VRX::Objects::AutoPtr<VertexFormat> built(new VertexFormat());
        if (existing >= 0) {
            // The field is replaced where it stands; later fields of its
            // stream move by the difference in size.
            const VertexField& old = format->Field(existing);
            const int shift = floats - old.SizeInMemory() / 4;
            field.mOffset = old.mOffset;
            field.mStream = old.mStream;
            for (int f = 0; f < format->FieldCount(); ++f) {
                VertexField copy = f == existing ? field : format->Field(f);
                if (f != existing && copy.mStream == old.mStream && copy.mOffset > old.mOffset)
                    copy.mOffset = static_cast<short>(copy.mOffset + shift);
                built->AddField(copy);
            }
        } else {
            const int streams = format->StreamCount();
            for (int f = 0; f < format->FieldCount(); ++f) built->AddField(format->Field(f));
            field.mOffset = static_cast<short>(streams > 1 ? 0 : format->Stride());
            field.mStream = static_cast<short>(streams > 1 ? streams : 0);
            built->AddField(field);
        }
        outputFormat = caches->Formats()->Acquire(built.Get());
        if (!outputFormat) return false;
    }
    AVertexBuffer* output = caches->Buffers()->Acquire(outputFormat, vertexCount, mUsage, mAccess, mBufferState,
                                                       static_cast<const void**>(nullptr), true);
    if (!output) return false;
    Hold(mpOutputVertices, output);

    if (inputIndices && vertexCount > m && mSeparateOutput) {
        const bool wide = vertexCount > 65535 || inputIndices->ElementSizeBytes() == 4;
        const void* source = inputIndices->Map(1, 0, 0, kBufferStateTemporary);
        AIndexBuffer* copy =
            source ? caches->Buffers()->Acquire(inputIndices->ElementCount(), wide ? 1 : 0,
                                                inputIndices->ElementSizeBytes() == 2, source, mUsage, mAccess,
                                                mBufferState, true)
                   : nullptr;
        inputIndices->UnMap(0, 0);
        if (!copy) return false;
        Hold(mpOutputIndices, copy);
    } else {
        Hold(mpOutputIndices, inputIndices);
    }
    return m >= vertexCount;
}

V3 AMeshTexturer::TransformPoint(const V3& p) const {
    const float* m = mTransform.m;
    float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    if (w != 1.0f && w != 0.0f) {
        x /= w;
        y /= w;
        z /= w;
    }
    return {x, y, z};
}

V3 AMeshTexturer::TransformNormal(const V3& n, bool normalise) {
    if (!mNormalMatrix) {
        const mat4<float> inverse = VRX::Utilities::TransformHelper::Inverse(mTransform);
        mNormalMatrix = new mat4<float>();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) (*mNormalMatrix)(r, c) = inverse(c, r);
    }
    const mat4<float>& t = *mNormalMatrix;
    V3 r{n.x * t(0, 0) + n.y * t(1, 0) + n.z * t(2, 0), n.x * t(0, 1) + n.y * t(1, 1) + n.z * t(2, 1),
         n.x * t(0, 2) + n.y * t(1, 2) + n.z * t(2, 2)};
    if (normalise) {
        const float s = r.x * r.x + r.y * r.y + r.z * r.z;
        if (s != 0.0f && s != 1.0f) {
            const float l = std::sqrt(s);
            r = {r.x / l, r.y / l, r.z / l};
        }
    }
    return r;
}

void AMeshTexturer::TransformInput(V3* out) {
    if (!mMeshData || !mMeshData->mVertexBuffer || !out) return;
    AVertexBuffer* input = mMeshData->mVertexBuffer;
    AVertexBuffer* sub = input->GetSubBuffer(0);
    if (!sub || !sub->Format()) return;
    const int offset = sub->Format()->Offset(0);
    StreamMap positions(sub, 0, 1);
    const int n = input->VertexCount();
    const int stride = positions.Stride();
    for (int k = 0; k < n; ++k) {
        const long long at = static_cast<long long>(k) * stride + offset;
        if (offset < 0 || !positions.Holds(at, 3)) break;
        const float* p = positions.Data() + at;
        out[k] = TransformPoint({p[0], p[1], p[2]});
    }
}

V3 AMeshTexturer::AxisToVector(AxisDirection direction) {
    switch (direction) {
    case kAxisPositiveX: return {1, 0, 0};
    case kAxisNegativeX: return {-1, 0, 0};
    case kAxisPositiveY: return {0, 1, 0};
    case kAxisNegativeY: return {0, -1, 0};
    case kAxisNegativeZ: return {0, 0, -1};
    default: return {0, 0, 1};
    }
}

bool AMeshTexturer::GetBoundingBoxAfterTransform(V3& minimum, V3& maximum) {
    if (!mMeshData || !mMeshData->mVertexBuffer) return false;
    AVertexBuffer* input = mMeshData->mVertexBuffer;
    const int n = input->VertexCount();
    AVertexBuffer* sub = input->GetSubBuffer(0);
    if (n < 1 || !sub || !sub->Format()) return false;
    {
        StreamMap probe(sub, 0, 1);
        if (!probe.Data()) return false;
    }
    std::vector<V3> mapped(static_cast<size_t>(n), TransformPoint({0, 0, 0}));
    TransformInput(mapped.data());
    minimum = maximum = mapped[0];
    for (const V3& p : mapped) {
        if (p.x < minimum.x) minimum.x = p.x;
        if (p.y < minimum.y) minimum.y = p.y;
        if (p.z < minimum.z) minimum.z = p.z;
        if (p.x > maximum.x) maximum.x = p.x;
        if (p.y > maximum.y) maximum.y = p.y;
        if (p.z > maximum.z) maximum.z = p.z;
    }
    return true;
}

float AMeshTexturer::Determinant() const {
    const float* m = mTransform.m;
    auto minor3 = [m](int r0, int r1, int r2, int c0, int c1, int c2) {
        auto at = [m](int r, int c) { return m[4 * r + c]; };
        return at(r0, c0) * (at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1)) -
               at(r0, c1) * (at(r1, c0) * at(r2, c2) - at(r1, c2) * at(r2, c0)) +
               at(r0, c2) * (at(r1, c0) * at(r2, c1) - at(r1, c1) * at(r2, c0));
    };
    return m[0] * minor3(1, 2, 3, 1, 2, 3) - m[1] * minor3(1, 2, 3, 0, 2, 3) + m[2] * minor3(1, 2, 3, 0, 1, 3) -
           m[3] * minor3(1, 2, 3, 0, 1, 2);
}

void AMeshTexturer::ProjectRegions() {
    if (!mMeshData || !mMeshData->mVertexBuffer) return;
    AVertexBuffer* input = mMeshData->mVertexBuffer;
    AIndexBuffer* indices = mMeshData->mIndexBuffer;
    const int n = input->VertexCount();
    if (!input->GetSubBuffer(0) || n < 1 || (!indices && mMeshData->mPrimitiveType != VRX::Objects::kTriangleList))
        return;

    std::vector<V3> mapped(static_cast<size_t>(n), V3{0, 0, 0});
    TransformInput(mapped.data());

    // Regions of the triangles and masks of the vertices.
    std::vector<unsigned char> regions;
    std::vector<unsigned char> masks(static_cast<size_t>(n), 0);
    {
        IndexList list(indices, n);
        if (!list.Valid() || !list.Below(n)) return;
        for (int p = 0; p + 2 < list.Count(); p += 3) {
            const V3 corners[3] = {mapped[list[p]], mapped[list[p + 1]], mapped[list[p + 2]]};
            const unsigned char region = TriangleRegion(corners);
            regions.push_back(region);
            for (int c = 0; c < 3; ++c) masks[list[p + c]] |= region;
        }
    }
    for (unsigned char& mask : masks) mask = AdjustMask(mask);

    // Copies of vertices used in several regions (indexed meshes only), and
    // where each vertex's copies start.
    std::vector<int> sources;
    std::vector<int> firstCopy(static_cast<size_t>(n), 0);
    if (indices) {
        for (int v = 0; v < n; ++v) {
            firstCopy[static_cast<size_t>(v)] = n + static_cast<int>(sources.size());
            const int extra = BitCount(masks[static_cast<size_t>(v)]) - 1;
            for (int k = 0; k < extra; ++k) sources.push_back(v);
        }
    }
    const int total = n + static_cast<int>(sources.size());
    AllocateOutput(total);
    AVertexBuffer* output = mpOutputVertices;
    if (!output || output->VertexCount() < total) return;
    if (output != input) MeshData::CloneVertices(input, output, sources.empty() ? nullptr : sources.data());

    if (!sources.empty() && mpOutputIndices) {
        IndexList list(mpOutputIndices, n, 3);
        if (list.Valid()) {
            for (int p = 0; p + 2 < list.Count() && p / 3 < static_cast<int>(regions.size()); p += 3) {
                const unsigned char region = regions[static_cast<size_t>(p / 3)];
                for (int c = 0; c < 3; ++c) {
                    const unsigned v = list[p + c];
                    if (v >= static_cast<unsigned>(n)) continue;
                    const int rank = BitCount(masks[v] & static_cast<unsigned char>(region - 1));
                    if (rank == 0 || (masks[v] & region) == 0) continue;
                    const unsigned copy = static_cast<unsigned>(firstCopy[v] + rank - 1);
                    if (list.SixteenBit() && copy > 0xFFFFu) continue;
                    list.Set(p + c, copy);
                }
            }
        }
    }

    AVertexBuffer* sub = output->GetSubBuffer(mTextureUsage);
    if (!sub || !sub->Format()) return;
    const int offset = sub->Format()->Offset(mTextureUsage);
    StreamMap target(sub, 0, 2);
    const int stride = target.Stride();
    const int floats = mDimension > 4 ? 4 : mDimension;
    auto write = [&](int vertex, unsigned char region, const V3& point) {
        const long long at = static_cast<long long>(vertex) * stride + offset;
        if (offset < 0 || !target.Holds(at, floats)) return;
        float value[4] = {0, 0, 0, 0};
        ProjectRegion(region, point, value);
        for (int c = 0; c < floats; ++c) target.Data()[at + c] = value[c];
    };
    for (int v = 0; v < n; ++v) {
        const unsigned char mask = masks[static_cast<size_t>(v)];
        if (!indices || BitCount(mask) < 2) {
            write(v, mask, mapped[static_cast<size_t>(v)]);
            continue;
        }
        int rank = 0;
        for (unsigned bit = 1; bit <= 0x80; bit <<= 1) {
            if (!(mask & bit)) continue;
            write(rank == 0 ? v : firstCopy[static_cast<size_t>(v)] + rank - 1, static_cast<unsigned char>(bit),
                  mapped[static_cast<size_t>(v)]);
            ++rank;
        }
    }
}

}  // namespace VRX::Devices
