// Input assembly: caller arrays become input assemblers, and input
// assemblers become system-memory vertex and index buffers in the layout the
// effect requires, prepared for consolidation when asked (positions in
// world space, strips as lists).

#include <limits>

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/VertexBufferBuilder.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "VertexWriter.h"

namespace VRX::Devices {

using detail::VertexWriter;

namespace {

BufferCache* SystemBuffers() {
    ACacheManager* manager = Sys::Caches();
    return manager ? manager->Buffers() : nullptr;
}

// Index k of the assembler's index stream, unsigned for 16-bit data.
unsigned SourceIndex(const InputStream& s, long long k) {
    if (s.mStride == 2) {
        unsigned short v;
        std::memcpy(&v, s.At(k), sizeof v);
        return v;
    }
    unsigned v;
    std::memcpy(&v, s.At(k), sizeof v);
    return v;
}

// The stream builders' output under construction: a system vertex buffer
// mapped for writing, filled vertex after vertex.
class StreamOutput {
public:
    StreamOutput(AVertexFormat* format, long long vertices)
        : mFormat(format), mStride(format ? format->Stride() : 0), mCapacity(vertices) {
        BufferCache* cache = SystemBuffers();
        const long long floats = vertices * mStride;
        if (!cache || mStride <= 0 || vertices <= 0 || floats > std::numeric_limits<int>::max()) return;
        mBuffer = cache->Acquire(format, 0, static_cast<int>(floats), static_cast<const void*>(nullptr), 0, 3,
                                 kBufferStateSystem, true);
        if (!mBuffer) return;
        mBuffer->AddRef();
        mData = mBuffer->Map(0, 2, 0, 0, kBufferStateSystem);
    }
    ~StreamOutput() {
        if (mBuffer) {
            mBuffer->UnMap(0, 0, 0);
            mBuffer->ReleaseRef();
        }
    }
    bool Ok() const { return mData != nullptr; }
    float* Next() { return mCount < mCapacity ? mData + mCount++ * mStride : nullptr; }
    // The buffer with one reference for the caller.
    AVertexBuffer* Finish() {
        if (!mBuffer) return nullptr;
        mBuffer->UnMap(0, 0, 0);
        mBuffer->VertexCount(static_cast<int>(mCount));
        AVertexBuffer* b = mBuffer;
        mBuffer = nullptr;
        return b;
    }

private:
    AVertexFormat* mFormat;
    int mStride;
    long long mCapacity;
    long long mCount = 0;
    VertexBuffer* mBuffer = nullptr;
    float* mData = nullptr;
};

}  // namespace

void DrawManager::ConstructInputAssembler(va_list* texCoords, int inputAssembler, int vertexCount,
                                          const vec3<float>* positions, const vec3<float>* normals,
                                          const vec4<float>* colors, const int* indices, int indexCount) {
    if (inputAssembler < 0 || inputAssembler > 1) return;
    InputAssembler& ia = mInputAssemblers[inputAssembler];
    ia.Clear();
    const int count = vertexCount > 0 ? vertexCount : 0;
    if (indices && indexCount > 0) ia.mIndices.Set(indices, 4, indexCount);
    if (positions && count) ia.mPositions.Set(positions, 12, count);
    if (normals && count) ia.mNormals.Set(normals, 12, count);
    if (colors && count) ia.mColors.Set(colors, 16, count);
    if (!texCoords) return;
    const int assemblers = mInputAssemblerCount > 0 ? mInputAssemblerCount : 1;
    for (int channel = 0;; ++channel) {
        const int components = va_arg(*texCoords, int);
        if (components <= 0) break;
        if (components > 4) continue;
        const float* mine = nullptr;
        for (int k = 0; k < assemblers; ++k) {
            const float* p = va_arg(*texCoords, const float*);
            if (k == inputAssembler) mine = p;
        }
        if (channel < InputAssembler::kTexCoords && mine && count) ia.mTexCoords[channel].Set(mine, 4 * components, count);
    }
}

void DrawManager::AddTexcoords(VertexBufferBuilder& builder, int slot, int components, const float* data) {
    if (!data) return;
    switch (components) {
    case 1: builder.TexCoord1D(slot, data[0]); break;
    case 2: builder.TexCoord2D(slot, data[0], data[1]); break;
    case 3: builder.TexCoord3D(slot, data[0], data[1], data[2]); break;
    default: break;
    }
}

AIndexBuffer* DrawManager::NewSystemIndexBuffer(long long count) {
    BufferCache* cache = SystemBuffers();
    if (!cache || count <= 0 || count > std::numeric_limits<int>::max()) return nullptr;
    AIndexBuffer* ib = cache->Acquire(static_cast<int>(count), mIndices16 ? 0 : 1, false, nullptr, 0, 3,
                                      kBufferStateSystem, true);
    if (ib) ib->AddRef();
    return ib;
}

namespace {

// Fills an index buffer with f(i) for i below its count.
template <class F>
bool FillIndices(AIndexBuffer* ib, long long count, F f) {
    if (!ib) return false;
    void* data = ib->Map(2, 0, 0, kBufferStateSystem);
    if (!data) {
        ib->UnMap(0, 0);
        return false;
    }
    if (ib->ElementSizeBytes() == 2) {
        auto* out = static_cast<unsigned short*>(data);
        for (long long i = 0; i < count; ++i) out[i] = static_cast<unsigned short>(f(i));
    } else {
        auto* out = static_cast<unsigned*>(data);
        for (long long i = 0; i < count; ++i) out[i] = f(i);
    }
    ib->UnMap(0, 0);
    return true;
}

}  // namespace

bool DrawManager::RealizeStreamData(int n, AVertexFormat* format, AVertexBuffer*& vb, bool& pre) {
    vb = nullptr;
    mConsolidating = pre;
    const InputAssembler& ia0 = mInputAssemblers[0];
    const long long vertices = ia0.mPositions.mCount;
    StreamOutput out(format, vertices * n);
    if (!out.Ok()) return false;
    const VertexWriter writer(format, VertexWriter::kBuilder);
    const bool transform = mPreTransform && mWorldMatrix && mConsolidate && mConsolidating;
    const VRX::Objects::ADevMatrix* world = transform ? &mWorldMatrix->Matrix() : nullptr;
    for (long long v = 0; v < vertices; ++v)
        for (int j = 0; j < n; ++j) writer.Write(mInputAssemblers[j], v, world, out.Next());
    vb = out.Finish();
    return vb != nullptr;
}

bool DrawManager::RealizeIndexedStreamData(AVirtualDevice* device, int n, AVertexFormat* format,
                                           AVertexBuffer*& vb, AIndexBuffer*& ib, bool& pre) {
    ib = nullptr;
    DynamicBufferManager* manager = device ? device->DynamicBuffers() : nullptr;
    const InputAssembler& ia0 = mInputAssemblers[0];
    const long long vertexBytes = static_cast<long long>(ia0.mPositions.mCount) * n * format->Stride() * 4;
    if (manager && vertexBytes > manager->MaxVertexBufferSize()) return ExpandStreamData(n, format, vb, pre);
    if (!RealizeStreamData(n, format, vb, pre)) return false;
    const InputStream& indices = ia0.mIndices;
    ib = NewSystemIndexBuffer(indices.mCount);
    FillIndices(ib, indices.mCount, [&](long long i) { return SourceIndex(indices, i); });
    return true;
}

bool DrawManager::ExpandStreamData(int n, AVertexFormat* format, AVertexBuffer*& vb, bool& pre) {
    pre = false;
    vb = nullptr;
    const InputAssembler& ia0 = mInputAssemblers[0];
    const long long count = ia0.mIndices.mCount;
    StreamOutput out(format, count * n);
    if (!out.Ok()) return false;
    const VertexWriter writer(format, VertexWriter::kBuilder);
    for (long long k = 0; k < count; ++k) writer.Write(ia0, SourceIndex(ia0.mIndices, k), nullptr, out.Next());
    vb = out.Finish();
    return vb != nullptr;
}

template <int Type>
bool DrawManager::ConvertStreamData(AVirtualDevice* device, int n, AVertexFormat* format, AVertexBuffer*& vb,
                                    AIndexBuffer*& ib, bool& pre) {
    ib = nullptr;
    DynamicBufferManager* manager = device ? device->DynamicBuffers() : nullptr;
    const long long v = mInputAssemblers[0].mPositions.mCount;
    const long long stride = format->Stride();
    const long long limitV = manager ? manager->mConsolidationVertexBytes : 0;
    const long long limitI = manager ? manager->mConsolidationIndexBytes : 0;
    if constexpr (Type == 3 || Type == 5) {
        const int per = Type == 3 ? 2 : 3;
        const long long primitives = v - (per - 1);
        if (primitives <= 0 || n * stride * primitives * per * 4 > limitV) {
            pre = false;
            return RealizeStreamData(n, format, vb, pre);
        }
        pre = true;
        mConsolidating = true;
        StreamOutput out(format, n * primitives * per);
        if (!out.Ok()) return false;
        const VertexWriter writer(format, VertexWriter::kBuilder);
        const VRX::Objects::ADevMatrix* world = mPreTransform && mWorldMatrix && mConsolidate ? &mWorldMatrix->Matrix() : nullptr;
        for (long long t = 0; t < primitives; ++t)
            for (int j = 0; j < n; ++j) {
                if (Type == 3) {
                    writer.Write(mInputAssemblers[j], t, world, out.Next());
                    writer.Write(mInputAssemblers[j], t + 1, world, out.Next());
                } else {
                    writer.Write(mInputAssemblers[j], t + (t % 2), world, out.Next());
                    writer.Write(mInputAssemblers[j], t + ((t + 1) % 2), world, out.Next());
                    writer.Write(mInputAssemblers[j], t + 2, world, out.Next());
                }
            }
        vb = out.Finish();
        const long long made = n * primitives * per;
        ib = NewSystemIndexBuffer(made);
        FillIndices(ib, made, [](long long i) { return static_cast<unsigned>(i); });
        return vb != nullptr;
    } else {
        if (v * n * stride * 4 > limitV || v * n * mIndexSize > limitI) {
            pre = false;
            return RealizeStreamData(n, format, vb, pre);
        }
        pre = true;
        if (!RealizeStreamData(n, format, vb, pre)) return false;
        ib = NewSystemIndexBuffer(v * n);
        FillIndices(ib, v * n, [](long long i) { return static_cast<unsigned>(i); });
        return true;
    }
}

template <int Type>
bool DrawManager::ConvertIndexedStreamData(AVirtualDevice* device, int n, AVertexFormat* format,
                                           AVertexBuffer*& vb, AIndexBuffer*& ib, bool& pre) {
    ib = nullptr;
    DynamicBufferManager* manager = device ? device->DynamicBuffers() : nullptr;
    const InputAssembler& ia0 = mInputAssemblers[0];
    const long long vertexBytes = static_cast<long long>(ia0.mPositions.mCount) * n * format->Stride() * 4;
    const long long limitV = manager ? manager->mConsolidationVertexBytes : 0;
    const long long limitI = manager ? manager->mConsolidationIndexBytes : 0;
    if (manager && vertexBytes > manager->MaxVertexBufferSize()) return ExpandStreamData(n, format, vb, pre);
    const long long count = ia0.mIndices.mCount;
    if constexpr (Type == 3 || Type == 5) {
        const int per = Type == 3 ? 2 : 3;
        const long long primitives = count - (per - 1);
        if (vertexBytes > limitV || primitives <= 0 || per * primitives * mIndexSize > limitI) {
            pre = false;
            return RealizeIndexedStreamData(device, n, format, vb, ib, pre);
        }
        pre = true;
        if (!RealizeStreamData(n, format, vb, pre)) return false;
        const long long made = per * primitives;
        ib = NewSystemIndexBuffer(made);
        FillIndices(ib, made, [&](long long i) {
            const long long k = i / per, c = i % per;
            long long at = k + c;
            if (Type == 5) at = c == 0 ? k + (k % 2) : (c == 1 ? k + ((k + 1) % 2) : k + 2);
            return SourceIndex(ia0.mIndices, at);
        });
        return true;
    } else {
        pre = vertexBytes <= limitV && count * n * mIndexSize <= limitI;
        return RealizeIndexedStreamData(device, n, format, vb, ib, pre);
    }
}

template <int Type>
bool DrawManager::BuildStreamData(AVirtualDevice* device, int n, AVertexFormat* format, AVertexBuffer*& vb,
                                  AIndexBuffer*& ib, bool& pre) {
    vb = nullptr;
    ib = nullptr;
    if (!format || format->Stride() <= 0) return false;
    pre = mConsolidate;
    const InputAssembler& ia0 = mInputAssemblers[0];
    if (!ia0.mIndices.Empty()) {
        if (ia0.mIndices.mStride > mIndexSize) return ExpandStreamData(n, format, vb, pre);
        return mConsolidate ? ConvertIndexedStreamData<Type>(device, n, format, vb, ib, pre)
                            : RealizeIndexedStreamData(device, n, format, vb, ib, pre);
    }
    return mConsolidate ? ConvertStreamData<Type>(device, n, format, vb, ib, pre)
                        : RealizeStreamData(n, format, vb, pre);
}

bool DrawManager::BuildSystemStreamBuffers(AVirtualDevice* device, int n, EPrimitiveType type,
                                           AVertexFormat* format, AVertexBuffer*& vb, AIndexBuffer*& ib,
                                           bool& pre) {
    vb = nullptr;
    ib = nullptr;
    switch (type & 0xfff) {
    case 1: return BuildStreamData<1>(device, n, format, vb, ib, pre);
    case 2: return BuildStreamData<2>(device, n, format, vb, ib, pre);
    case 3: return BuildStreamData<3>(device, n, format, vb, ib, pre);
    case 4: return BuildStreamData<4>(device, n, format, vb, ib, pre);
    case 5: return BuildStreamData<5>(device, n, format, vb, ib, pre);
    default: Sys::Error(L"Invalid Primitive Type!"); return false;
    }
}

}  // namespace VRX::Devices
