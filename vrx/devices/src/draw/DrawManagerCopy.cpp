// Copying immediate-draw data into dynamic buffers and drawing it: the
// device's buffer sets, the copies into a request or a consolidation buffer
// (index widths, base vertices, default fields, positions into world space)
// and the split of a draw that does not fit one buffer into several fills.

#include <algorithm>
#include <cstring>

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "VertexWriter.h"

namespace VRX::Devices {

const vec3<float> DrawManager::defaultNormal(0, 0, 1);
const vec3<float> DrawManager::defaultTangent(0, 1, 0);
const vec3<float> DrawManager::defaultBiTangent(1, 0, 0);
const vec4<float> DrawManager::defaultColor(0, 0, 0, 0);
const vec2<float> DrawManager::defaultUV(0, 0);
const vec3<float> DrawManager::defaultPosition(0, 0, 0);

using detail::ReadStream;
using detail::TransformPoint;
using detail::VertexWriter;

namespace {

const wchar_t kVertexCopyFailed[] =
    L"Copy vertices data fail, immediate mode might not work correctlybecause of some problems of graphic system.";
const wchar_t kIndexCopyFailed[] =
    L"Copy indices data fail, immediate mode might not work correctlybecause of some problems of graphic system.";

// Where a copy writes: the buffer, the bytes it may map and the per-stream
// byte counts of a multi-stream fill. One view serves requests and
// consolidation buffers.
struct CopyTarget {
    DynamicBuffer* buffer = nullptr;
    long long vertexBytes = 0;
    long long indexBytes = 0;
    int* streamBytes = nullptr;
    int* streamCount = nullptr;
    int* positionStream = nullptr;
};

CopyTarget TargetOf(DynamicBufferRequest* r) {
    CopyTarget t;
    if (!r || !r->mBuffer) return t;
    t.buffer = r->mBuffer;
    t.vertexBytes = r->mMapWholeBuffer ? t.buffer->mVertexCapacity : r->mVertexBytes;
    t.indexBytes = r->mMapWholeBuffer ? t.buffer->mIndexCapacity : r->mIndexBytes;
    t.streamBytes = r->mStreamBytes;
    t.streamCount = &r->mStreamCount;
    t.positionStream = &r->mPositionStream;
    return t;
}

CopyTarget TargetOf(ConsolidateDynamicBuffer* c) {
    CopyTarget t;
    if (!c || !c->mBuffer) return t;
    t.buffer = c->mBuffer;
    t.vertexBytes = c->mPendingVertexBytes;
    t.indexBytes = c->mPendingIndexBytes;
    t.streamBytes = c->mPendingStreamBytes;
    t.streamCount = &c->mStreamCount;
    t.positionStream = &c->mPositionStream;
    return t;
}

// Room behind the write offset of a stream, in bytes.
long long StreamRoom(const DynamicBuffer* b, int stream) {
    return static_cast<long long>(b->mVertexCapacity) - b->mStreamOffsets[stream];
}

// destination[i] = source[i] + base for count indices.
template <class S, class D>
void CopyIndices(D* destination, const unsigned char* source, int count, int base) {
    if (base == 0 && sizeof(S) == sizeof(D)) {
        std::memcpy(destination, source, static_cast<size_t>(count) * sizeof(D));
        return;
    }
    for (int i = 0; i < count; ++i) {
        S v;
        std::memcpy(&v, source + static_cast<long long>(i) * sizeof(S), sizeof v);
        destination[i] = static_cast<D>(static_cast<D>(v) + static_cast<D>(base));
    }
}

// The index copy shared by both target kinds: D is the destination width,
// the source width comes from the element size.
template <class D>
bool CopyIndexData(const CopyTarget& t, const InputAssembler& ia, const void* indices, long long byteOffset,
                   int count, int elementSize, int baseVertex) {
    if (!t.buffer || count < 0) return false;
    const unsigned char* source = nullptr;
    if (indices) {
        source = static_cast<const unsigned char*>(indices) + byteOffset;
    } else {
        if (ia.mIndices.Empty()) return false;
        source = ia.mIndices.At(0) + byteOffset;
        elementSize = ia.mIndices.mElementSize;
    }
    const long long bytes = static_cast<long long>(count) * static_cast<long long>(sizeof(D));
    // Only what is written is mapped, and only when it fits behind the
    // buffer's index write offset.
    if (bytes > t.buffer->FreeIndexBytes()) return false;
    auto* destination = static_cast<D*>(t.buffer->MapIndices(static_cast<int>(bytes)));
    if (!destination) {
        t.buffer->UnMapIndices();
        return false;
    }
    if (elementSize == 2)
        CopyIndices<unsigned short, D>(destination, source, count, baseVertex);
    else
        CopyIndices<unsigned, D>(destination, source, count, baseVertex);
    t.buffer->UnMapIndices();
    return true;
}

}  // namespace

// ---------------------------------------------------------------- buffer sets

void DrawManager::InitializeDynamicBuffers(AVirtualDevice* device) {
    if (!device) return;
    if (!device->DynamicBuffers()) device->CreateDynamicBufferManager();
    DynamicBufferManager* manager = device->DynamicBuffers();
    if (!manager) return;
    const int* v = Sys::mDynamicBufferSetDesc.mValues;
    const auto* flags = reinterpret_cast<const unsigned char*>(&v[12]);
    struct Entry {
        int count, vertexBytes, indexBytes;
    };
    static const Entry kDefaults[3] = {{2, 0x20000, 0xc000}, {2, 0x100000, 0x5f800}, {1, 0x1400000, 0x800000}};
    auto given = [&](int e) { return v[e] > 0 && v[4 + e] > 0 && v[8 + e] > 0; };
    for (int e = 0; e < 2; ++e) {
        if (given(e))
            AddDynamicBufferSet(device, v[e], v[4 + e], v[8 + e], false, flags[e] != 0);
        else
            AddDynamicBufferSet(device, kDefaults[e].count, kDefaults[e].vertexBytes, kDefaults[e].indexBytes, false,
                                false);
    }
    if (given(2))
        InitializeSharedDynamicBuffers(device, v[2], v[6], v[10], false, flags[2] != 0);
    else
        InitializeSharedDynamicBuffers(device, kDefaults[2].count, kDefaults[2].vertexBytes,
                                       kDefaults[2].indexBytes, false, false);
    manager->mSharedPool = &mSharedDynamicBuffers;
    if (mMultiStream) {
        if (given(3)) {
            AddDynamicBufferSet(device, v[3], v[7], v[11], true, flags[3] != 0);
        } else {
            AddDynamicBufferSet(device, 2, 0x20000, 0xc000, true, false);
            AddDynamicBufferSet(device, 1, 0x100000, 0x5f800, true, false);
        }
    }
}

bool DrawManager::AddDynamicBufferSet(AVirtualDevice* device, int count, int vertexBytes, int indexBytes,
                                      bool multiStream, bool tracking) {
    if (!device) return false;
    if (!device->DynamicBuffers()) device->CreateDynamicBufferManager();
    DynamicBufferManager* manager = device->DynamicBuffers();
    return manager && manager->AddDynamicBufferSet(device, count, vertexBytes, indexBytes, multiStream, tracking);
}

void DrawManager::InitializeSharedDynamicBuffers(AVirtualDevice* device, int count, int vertexBytes, int indexBytes,
                                                 bool multiStream, bool tracking) {
    mSharedDynamicBuffers.Initialize(device, count, vertexBytes, indexBytes, multiStream, tracking);
}

int DrawManager::DynamicBufferSetCount(AVirtualDevice* device) const {
    DynamicBufferManager* manager = device ? device->DynamicBuffers() : nullptr;
    return manager ? manager->DynamicBufferSetCount() : 0;
}

int DrawManager::RemoveDynamicBufferSet(AVirtualDevice* device, int vertexBytes, int indexBytes, bool multiStream) {
    DynamicBufferManager* manager = device ? device->DynamicBuffers() : nullptr;
    return manager ? manager->RemoveDynamicBufferSet(device, vertexBytes, indexBytes, multiStream) : 0;
}

void DrawManager::ResetCurrentDynamicBuffer(AVirtualDevice* device) {
    DynamicBufferManager* manager = device ? device->DynamicBuffers() : nullptr;
    if (!manager || !manager->mRequest.mBuffer) return;
    manager->mRequest.mBuffer->Rewind();
    manager->mRequest.ClearStreamBytes();
}

void DrawManager::RemoveAllDynamicBufferSets(AVirtualDevice* device) {
    DynamicBufferManager* manager = device ? device->DynamicBuffers() : nullptr;
    if (!manager) return;
    manager->RemoveAllDynamicBufferSets();
    // The pool lives with this draw manager: the device forgets it, so that
    // a later draw manager's pool takes its place.
    if (manager->mSharedPool == &mSharedDynamicBuffers) manager->mSharedPool = nullptr;
}

void DrawManager::RemoveAllSharedDynamicBuffers() { mSharedDynamicBuffers.RemoveAllSharedBuffers(); }

// ------------------------------------------------------------- the copies

namespace {

// The copy shared by both target kinds. `iaToMultiStream` says whether
// vertices from the input assemblers go one stream per field.
template <class S, class D, class Target>
bool CopyInto(DrawManager& dm, Target* target, bool iaToMultiStream, const void* vertices, const void* indices,
              long long byteOffset, int count, int elementSize, int baseVertex, AVertexFormat* format) {
    const CopyTarget t = TargetOf(target);
    if (!t.buffer) return false;
    if constexpr (std::is_same_v<S, void>) {
        if (!vertices) {
            if (elementSize <= 0) return false;
            const int first = static_cast<int>(byteOffset / elementSize);
            if (iaToMultiStream) return dm.CopyVerticesFromIAToMultiStreamBuffer(target, first, count, elementSize, format);
            return dm.CopyVerticesFromIA(target, first, count, elementSize, format);
        }
        const long long bytes = static_cast<long long>(count) * elementSize;
        if (count < 0 || bytes > StreamRoom(t.buffer, 0)) return false;
        float* destination = t.buffer->MapVertices(static_cast<int>(bytes), 0);
        if (!destination) {
            t.buffer->UnMapVertices(0);
            return false;
        }
        std::memcpy(destination, static_cast<const unsigned char*>(vertices) + byteOffset, static_cast<size_t>(bytes));
        t.buffer->UnMapVertices(0);
        return true;
    } else {
        return CopyIndexData<std::make_unsigned_t<D>>(t, dm.mInputAssemblers[0], indices, byteOffset, count,
                                                       elementSize, baseVertex);
    }
}

}  // namespace

template <class S, class D>
bool DrawManager::CopyData(DynamicBufferRequest* request, const void* vertices, const void* indices,
                           long long byteOffset, int count, int elementSize, int baseVertex, AVertexFormat* format) {
    const bool multi = request && request->mBuffer && request->mBuffer->mMultiStream && mInputAssemblerCount == 1;
    return CopyInto<S, D>(*this, request, multi, vertices, indices, byteOffset, count, elementSize, baseVertex, format);
}

template <class S, class D>
bool DrawManager::CopyData(ConsolidateDynamicBuffer* buffer, const void* vertices, const void* indices,
                           long long byteOffset, int count, int elementSize, int baseVertex, AVertexFormat* format) {
    const bool multi = buffer && buffer->mBuffer && buffer->mBuffer->mMultiStream;
    return CopyInto<S, D>(*this, buffer, multi, vertices, indices, byteOffset, count, elementSize, baseVertex, format);
}

template <class Target>
bool DrawManager::CopyVerticesFromIA(Target* target, int firstVertex, int vertexCount, int stride,
                                     AVertexFormat* format) {
    const CopyTarget t = TargetOf(target);
    if (!t.buffer || !format || stride <= 0 || vertexCount < 0) return false;
    const int a = mInputAssemblerCount > 0 ? mInputAssemblerCount : 1;
    const long long bytes = static_cast<long long>(vertexCount) * stride;
    // The fields written must lie inside the vertex.
    if (format->Stride() * 4 > stride || bytes > StreamRoom(t.buffer, 0)) return false;
    float* base = t.buffer->MapVertices(static_cast<int>(bytes), 0);
    if (!base) {
        t.buffer->UnMapVertices(0);
        return false;
    }
    const VertexWriter writer(format, VertexWriter::kImmediate);
    const bool transform = mConsolidating && mConsolidate && mPreTransform && mWorldMatrix;
    const VRX::Objects::ADevMatrix* world = transform ? &mWorldMatrix->Matrix() : nullptr;
    const int perAssembler = vertexCount / a;
    const int first = firstVertex / a;
    for (int i = 0; i < perAssembler; ++i)
        for (int k = 0; k < a; ++k)
            writer.Write(mInputAssemblers[k], static_cast<long long>(first) + i, world,
                         reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(base) +
                                                  (static_cast<long long>(i) * a + k) * stride));
    t.buffer->UnMapVertices(0);
    return true;
}

template <class Target>
bool DrawManager::CopyVerticesFromIAToMultiStreamBuffer(Target* target, int firstVertex, int vertexCount, int,
                                                        AVertexFormat* format) {
    const CopyTarget t = TargetOf(target);
    if (!t.buffer || !format || vertexCount < 0) return false;
    const InputAssembler& ia = mInputAssemblers[0];
    const bool transform = mConsolidating && mConsolidate && mPreTransform && mWorldMatrix;
    const int fieldCount = std::min(format->FieldCount(), static_cast<int>(DynamicBuffer::kStreams));
    *t.streamCount = fieldCount;
    for (int stream = 0; stream < fieldCount; ++stream) {
        const int usage = format->Field(stream).mUsage;
        const InputStream* source = nullptr;
        const float* fallback = nullptr;
        int floats = 3;
        switch (usage) {
        case 0: source = &ia.mPositions; fallback = &defaultPosition.x; break;
        case 1: source = &ia.mNormals; fallback = &defaultNormal.x; break;
        case 3: source = &ia.mTangents; fallback = &defaultTangent.x; break;
        case 4: source = &ia.mBinormals; fallback = &defaultBiTangent.x; break;
        case 7: source = &ia.mColors; fallback = &defaultColor.x; floats = 4; break;
        case 2: case 258: case 514: case 770:
            source = &ia.mTexCoords[usage >> 8];
            fallback = &defaultUV.x;
            floats = 2;
            break;
        default: continue;
        }
        const long long bytes = static_cast<long long>(vertexCount) * floats * 4;
        if (bytes > StreamRoom(t.buffer, stream)) return false;
        float* out = t.buffer->MapVertices(static_cast<int>(bytes), stream);
        if (!out) {
            t.buffer->UnMapVertices(stream);
            return false;
        }
        for (int i = 0; i < vertexCount; ++i) {
            float value[4];
            ReadStream(*source, static_cast<long long>(firstVertex) + i, floats, fallback, value);
            if (usage == 0 && transform) TransformPoint(mWorldMatrix->Matrix(), value, out + static_cast<long long>(i) * 3);
            else std::memcpy(out + static_cast<long long>(i) * floats, value, static_cast<size_t>(floats) * 4);
        }
        t.buffer->UnMapVertices(stream);
        if (usage == 0) *t.positionStream = stream;
        t.streamBytes[stream] += static_cast<int>(bytes);
    }
    return true;
}

template bool DrawManager::CopyVerticesFromIA(DynamicBufferRequest*, int, int, int, AVertexFormat*);
template bool DrawManager::CopyVerticesFromIA(ConsolidateDynamicBuffer*, int, int, int, AVertexFormat*);
template bool DrawManager::CopyVerticesFromIAToMultiStreamBuffer(DynamicBufferRequest*, int, int, int, AVertexFormat*);
template bool DrawManager::CopyVerticesFromIAToMultiStreamBuffer(ConsolidateDynamicBuffer*, int, int, int,
                                                                 AVertexFormat*);
template bool DrawManager::CopyData<int, int>(DynamicBufferRequest*, const void*, const void*, long long, int, int,
                                              int, AVertexFormat*);
template bool DrawManager::CopyData<short, short>(DynamicBufferRequest*, const void*, const void*, long long, int,
                                                  int, int, AVertexFormat*);
template bool DrawManager::CopyData<void, void>(DynamicBufferRequest*, const void*, const void*, long long, int, int,
                                                int, AVertexFormat*);
template bool DrawManager::CopyData<int, int>(ConsolidateDynamicBuffer*, const void*, const void*, long long, int,
                                              int, int, AVertexFormat*);
template bool DrawManager::CopyData<short, short>(ConsolidateDynamicBuffer*, const void*, const void*, long long,
                                                  int, int, int, AVertexFormat*);
template bool DrawManager::CopyData<void, void>(ConsolidateDynamicBuffer*, const void*, const void*, long long, int,
                                                int, int, AVertexFormat*);

// ------------------------------------------------------ drawing in fills

void DrawManager::CalcPrimitiveCount(EPrimitiveType type, long long bytes, int elementBytes, long long bufferBytes,
                                     int bufferElementBytes, int& primitiveCount, long long& totalBytes,
                                     int& primitivesPerFill, long long& fillBytes) {
    // Elements per primitive and the elements a strip shares, as the device
    // reads them (the adjacency types read their neighbours too).
    static const int div_param[12] = {1, 1, 2, 1, 3, 1, 1, 1, 4, 1, 6, 2};
    static const int sub_param[12] = {0, 0, 0, 1, 0, 2, 0, 0, 0, 3, 0, 2};
    const int t = type & 0xfff;
    int div = 1, sub = 0;
    if (t >= 0 && t < 12) {
        div = div_param[t];
        sub = sub_param[t];
    } else if (t >= 12 && t <= 43) {
        div = t - 11;
    }
    totalBytes = bytes;
    if (elementBytes <= 0 || bufferElementBytes <= 0) {
        primitiveCount = primitivesPerFill = 0;
        fillBytes = 0;
        return;
    }
    const long long count = bytes / elementBytes / div - sub;
    const long long perFill = bufferBytes / bufferElementBytes / div - sub;
    primitiveCount = static_cast<int>(std::clamp<long long>(count, -1, 0x7fffffff));
    primitivesPerFill = static_cast<int>(std::clamp<long long>(perFill, -1, 0x7fffffff));
    fillBytes = static_cast<long long>(elementBytes) * ((bufferBytes / bufferElementBytes / div) * div);
}

namespace {

// Activates the effect for a fill; the effect for this device or null.
IRenderEffect* PrepareEffect(ADrawContext& context, EffectInstance* instance) {
    AVirtualDevice* device = context.VirtualDevice();
    if (!instance || !device) return nullptr;
    IRenderEffect* effect = instance->GetContextEffect(*device);
    context.mEffectInstance = instance;
    context.SetBit(1);
    if (effect) {
        effect->Activate(context, false);
        instance->Apply(context);
    }
    return effect;
}

void DrawPasses(ADrawContext& context, IRenderEffect* effect, EPrimitiveType type, int start, int count) {
    AVirtualDevice* device = context.VirtualDevice();
    if (!effect) {
        device->Draw(type, start, count);
        return;
    }
    const unsigned passes = effect->GetPassCount(context);
    for (unsigned p = 0; p < passes; ++p) {
        effect->ActivatePass(context, p);
        device->Draw(type, start, count);
    }
    effect->PassesFinished(context);
}

// After a fill: keep the pool buffer while the draw goes on and push the
// commands of a buffer that other threads or command lists may reuse.
void FinishFill(ADrawContext& context, DynamicBufferRequest& request, bool remaining) {
    AVirtualDevice* device = context.VirtualDevice();
    DynamicBuffer* b = request.mBuffer;
    if (!b || b->mCommandListTracking) return;
    if (!device->Caps().SupportMultithreading() && !request.mFromSharedPool) return;
    if (request.mFromSharedPool)
        if (DynamicBufferManager* m = device->DynamicBuffers()) m->mKeepSharedBuffer = remaining;
    device->FinishCommands(2);
}

}  // namespace

void DrawManager::FlushDynamicBuffer(ADrawContext& context, EPrimitiveType type, EffectInstance* effect,
                                     DynamicBufferRequest& request, const void* vertices, AVertexFormat* format,
                                     int vertexBytes, const void* indices, int indexBytes, int indexElementBytes) {
    AVirtualDevice* device = context.VirtualDevice();
    // A request without a buffer has nothing to draw into.
    if (!device || !format || !request.mBuffer) return;
    context.mVertexColorIsDWORD = format->SizeOf(7) == 1;
    IRenderEffect* fx = PrepareEffect(context, effect);
    (void)fx;
    const int stride = (request.mBuffer->mMultiStream ? format->SizeOf(0) : format->Stride()) * 4;
    if (stride <= 0) return;
    int primitives = 0, perFill = 0;
    long long total = 0, fill = 0;
    const bool indexed = indices || (!vertices && !mInputAssemblers[0].mIndices.Empty() && indexBytes > 0);
    if (indexed && indexBytes > 0) {
        request.mVertexBytes = vertexBytes;
        if (!CopyData<void, void>(&request, vertices, nullptr, 0, vertexBytes / stride, stride, 0, format)) {
            Sys::Warning(kVertexCopyFailed);
            return;
        }
        CalcPrimitiveCount(type, indexBytes, indexElementBytes, request.mBuffer->mIndexCapacity, mIndexSize,
                           primitives, total, perFill, fill);
        MultiCopyIndicesAndDraw(context, effect, type, request, format, indices, indexBytes, indexElementBytes,
                                primitives, perFill, total, fill);
    } else {
        CalcPrimitiveCount(type, vertexBytes, stride, request.mBuffer->mVertexCapacity, stride, primitives, total,
                           perFill, fill);
        MultiCopyVerticesAndDraw(context, effect, type, request, vertices, format, vertexBytes, stride, primitives,
                                 perFill, total, fill);
    }
}

void DrawManager::MultiCopyIndicesAndDraw(ADrawContext& context, EffectInstance* effect, EPrimitiveType type,
                                          DynamicBufferRequest& request, AVertexFormat* format, const void* indices,
                                          int indexBytes, int indexElementBytes, int primitiveCount,
                                          int primitivesPerFill, long long, long long fillBytes) {
    AVirtualDevice* device = context.VirtualDevice();
    if (GraphicScheme* scheme = context.ActiveGraphicScheme()) scheme->UpdateCompositeKey(Sys::FrameStamp());
    if (primitiveCount <= 0 || !device || indexElementBytes <= 0) return;
    // A buffer too small for one primitive would never finish the draw.
    if (primitivesPerFill <= 0) {
        Sys::Warning(kIndexCopyFailed);
        return;
    }
    IRenderEffect* fx = effect ? effect->GetContextEffect(*device) : nullptr;
    const int t = type & 0xfff;
    const int stride = format->Stride() * 4;
    long long position = 0;
    int remaining = primitiveCount;
    while (remaining > 0) {
        DynamicBuffer* b = request.mBuffer;
        if (!b) return;
        const int n = std::min(remaining, primitivesPerFill);
        const bool full = n == primitivesPerFill;
        const long long count = full ? fillBytes / indexElementBytes : (indexBytes - position) / indexElementBytes;
        request.mIndexBytes = static_cast<int>(count * mIndexSize);
        const bool copied =
            mIndexSize == 2
                ? CopyData<short, short>(&request, nullptr, indices, position, static_cast<int>(count),
                                         indexElementBytes, 0, format)
                : CopyData<int, int>(&request, nullptr, indices, position, static_cast<int>(count), indexElementBytes,
                                     0, format);
        if (!copied) {
            Sys::Warning(kIndexCopyFailed);
            return;
        }
        if (b->mMultiStream) {
            const int ps = request.mPositionStream >= 0 && request.mPositionStream < DynamicBuffer::kStreams
                               ? request.mPositionStream
                               : 0;
            b->Activate(context, format, b->mStreamOffsets[ps], request.mVertexBytes / 12, count > 0);
            remaining = 0;
        } else {
            b->Activate(context, format, b->mStreamOffsets[0], stride > 0 ? request.mVertexBytes / stride : 0,
                        count > 0);
            position += fillBytes;
            remaining -= n;
        }
        DrawPasses(context, fx, type, b->mIndexOffset / mIndexSize, n);
        FinishFill(context, request, remaining > 0);
        if (b->mMultiStream || full) {
            b->Rewind();
            request.ClearStreamBytes();
        } else {
            b->mStreamOffsets[0] += request.mVertexBytes;
            b->mIndexOffset += request.mIndexBytes;
        }
        if (remaining <= 0) break;
        if (t == 3) position -= indexElementBytes;
        if (t == 5) position -= 2LL * indexElementBytes;
    }
}

void DrawManager::MultiCopyVerticesAndDraw(ADrawContext& context, EffectInstance* effect, EPrimitiveType type,
                                           DynamicBufferRequest& request, const void* vertices, AVertexFormat* format,
                                           int vertexBytes, int stride, int primitiveCount, int primitivesPerFill,
                                           long long, long long fillBytes) {
    AVirtualDevice* device = context.VirtualDevice();
    if (GraphicScheme* scheme = context.ActiveGraphicScheme()) scheme->UpdateCompositeKey(Sys::FrameStamp());
    if (primitiveCount <= 0 || !device || stride <= 0) return;
    if (primitivesPerFill <= 0) {
        Sys::Warning(kVertexCopyFailed);
        return;
    }
    IRenderEffect* fx = effect ? effect->GetContextEffect(*device) : nullptr;
    const int t = type & 0xfff;
    long long position = 0;
    int remaining = primitiveCount;
    while (remaining > 0) {
        DynamicBuffer* b = request.mBuffer;
        if (!b) return;
        const int n = std::min(remaining, primitivesPerFill);
        const bool full = n == primitivesPerFill;
        long long bytes = full ? fillBytes : vertexBytes - position;
        bytes -= bytes % stride;
        request.mVertexBytes = static_cast<int>(bytes);
        request.mIndexBytes = 0;
        if (!CopyData<void, void>(&request, vertices, nullptr, position, static_cast<int>(bytes / stride), stride, 0,
                                  format)) {
            Sys::Warning(kVertexCopyFailed);
            return;
        }
        const int ps = b->mMultiStream && request.mPositionStream >= 0 &&
                               request.mPositionStream < DynamicBuffer::kStreams
                           ? request.mPositionStream
                           : 0;
        b->Activate(context, format, b->mStreamOffsets[ps], static_cast<int>(bytes / stride), false);
        remaining -= n;
        DrawPasses(context, fx, type, 0, n);
        FinishFill(context, request, remaining > 0);
        if (full || !request.mBuffer) {
            b->Rewind();
            request.ClearStreamBytes();
        } else {
            b->mStreamOffsets[0] += request.mVertexBytes;
            b->mIndexOffset += request.mIndexBytes;
        }
        if (remaining <= 0) break;
        position += fillBytes;
        if (t == 3) position -= stride;
        if (t == 5) position -= 2LL * stride;
    }
}

bool DrawManager::ConsolidateBuffer(ConsolidateDynamicBuffer* buffer, const void* vertices, int vertexBytes,
                                    int stride, const void* indices, int indexBytes, int indexElementBytes) {
    if (!buffer || !buffer->mBuffer || stride <= 0) return false;
    buffer->mPendingVertexBytes = vertexBytes;
    if (!CopyData<void, void>(buffer, vertices, nullptr, 0, vertexBytes / stride, stride, 0, buffer->mVertexFormat)) {
        Sys::Warning(kVertexCopyFailed);
        buffer->mPendingVertexBytes = 0;
        for (int& s : buffer->mPendingStreamBytes) s = 0;
        return false;
    }
    DynamicBuffer* b = buffer->mBuffer;
    const bool hasIndices = indices || (!vertices && !mInputAssemblers[0].mIndices.Empty());
    buffer->mPendingIndexBytes = 0;
    if (hasIndices && indexBytes > 0 && indexElementBytes > 0) {
        const int end = b->mMultiStream ? b->mStreamOffsets[buffer->mPositionStream] : b->mStreamOffsets[0];
        const int base = (end - buffer->mFlushedVertexEnd) / (b->mMultiStream ? 12 : stride);
        const int count = indexBytes / indexElementBytes;
        buffer->mPendingIndexBytes = count * mIndexSize;
        const bool copied =
            mIndexSize == 2
                ? CopyData<short, short>(buffer, nullptr, indices, 0, count, indexElementBytes, base, nullptr)
                : CopyData<int, int>(buffer, nullptr, indices, 0, count, indexElementBytes, base, nullptr);
        if (!copied) {
            Sys::Warning(kIndexCopyFailed);
            buffer->mPendingVertexBytes = 0;
            buffer->mPendingIndexBytes = 0;
            if (b->mMultiStream)
                for (int& s : buffer->mPendingStreamBytes) s = 0;
            return false;
        }
    }
    if (b->mMultiStream)
        buffer->UpdateMultiStreamOffset();
    else
        buffer->UpdateOffset();
    return true;
}

}  // namespace VRX::Devices
