// Immediate drawing: caller arrays, memory and system-memory buffers drawn
// through the device's dynamic buffers, at once or consolidated.

#include <cstdlib>
#include <cstring>

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "vrx/devices/Utilities/CopyHelper.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/devices/geometry/VertexBufferBuilder.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::AutoPtr;
using VRX::Objects::SharedMatrix;

namespace {

EPrimitiveType AsType(int t) { return static_cast<EPrimitiveType>(t); }

// The list type of a strip (others unchanged).
int ListType(int type) {
    const int t = type & 0xfff;
    return t == 3 ? 2 : (t == 5 ? 4 : type);
}

// Elements cut down to whole primitives of a list.
long long WholePrimitives(int type, long long elements) {
    const int t = type & 0xfff;
    if (t == 4 || t == 14) return elements - elements % 3;
    if (t == 2) return elements - elements % 2;
    return elements;
}

// Consolidation collects only these types.
bool Consolidatable(int type) { return (type & 0xfff) <= 4; }

// Every index below `vertices`, read as `elementSize`-byte unsigned values.
bool IndicesInRange(const void* data, long long count, int elementSize, long long vertices) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (long long i = 0; i < count; ++i) {
        unsigned v;
        if (elementSize == 2) {
            unsigned short s;
            std::memcpy(&s, p + i * 2, 2);
            v = s;
        } else {
            std::memcpy(&v, p + i * 4, 4);
        }
        if (v >= vertices) return false;
    }
    return true;
}

}  // namespace

void DrawManager::TakeWorldMatrix(ADrawContext& context) {
    SharedMatrix* world = context.CurrentWorldMatrix();
    if (world) world->AddRef();
    if (mWorldMatrix) mWorldMatrix->ReleaseRef();
    mWorldMatrix = world;
}

DynamicBufferManager* DrawManager::PrepareDynamicBuffers(AVirtualDevice* device) {
    if (!device) return nullptr;
    if (!device->DynamicBuffers()) device->CreateDynamicBufferManager();
    DynamicBufferManager* manager = device->DynamicBuffers();
    if (manager && manager->DynamicBufferSetCount() == 0) InitializeDynamicBuffers(device);
    mIndexSize = device->Caps().SixteenBitIndicesOnly() ? 2 : 4;
    return manager;
}

void DrawManager::FlushPending(ADrawContext& context, DynamicBufferManager* manager) {
    if (!manager) return;
    manager->mCurrentConsolidated = nullptr;
    manager->FlushConsolidated(context);
}

int DrawManager::FlushConsolidated(ADrawContext& context) {
    AVirtualDevice* device = context.VirtualDevice();
    DynamicBufferManager* manager = device ? device->DynamicBuffers() : nullptr;
    if (!manager) return 0;
    manager->mCurrentConsolidated = nullptr;
    return manager->FlushConsolidated(context);
}

int DrawManager::FlushConsolidated(ADrawContext& context, EffectInstance* effect) {
    AVirtualDevice* device = context.VirtualDevice();
    DynamicBufferManager* manager = device ? device->DynamicBuffers() : nullptr;
    if (!manager) return 0;
    manager->mCurrentConsolidated = nullptr;
    return manager->FlushConsolidated(context, effect);
}

bool DrawManager::CheckInputFormat(AVertexFormat* format, int k) const {
    if (!format || k < 0 || k > 1) return false;
    const InputAssembler& ia = mInputAssemblers[k];
    if (format->IndexOf(0) >= 0 && ia.mPositions.Empty()) return false;
    if (format->IndexOf(1) >= 0 && ia.mNormals.Empty()) return false;
    if (format->IndexOf(7) >= 0 && ia.mColors.Empty()) return false;
    for (int c = 0; c < InputAssembler::kTexCoords; ++c) {
        const int i = format->IndexOf(2 | (c << 8));
        if (i < 0) continue;
        const InputStream& s = ia.mTexCoords[c];
        if (s.Empty() || s.mStride != format->Field(i).SizeInMemory()) return false;
    }
    return true;
}

bool DrawManager::ValidateIndices(int k) const {
    const InputAssembler& ia = mInputAssemblers[k];
    if (ia.mIndices.Empty()) return true;
    if (ia.mIndices.mElementSize != 2 && ia.mIndices.mElementSize != 4) return false;
    return IndicesInRange(ia.mIndices.At(0), ia.mIndices.mCount, ia.mIndices.mElementSize,
                          ia.mPositions.Empty() ? 0 : ia.mPositions.mCount);
}

// ------------------------------------------------------------ entry points

void DrawManager::DrawArrays(ADrawContext& context, EPrimitiveType type, EffectInstance* effect, bool direct,
                             int assemblers) {
    AVertexFormat* format = effect ? effect->RequiredVertexFormat(nullptr) : nullptr;
    for (int k = 0; k < assemblers; ++k)
        if (!CheckInputFormat(format, k)) return;
    const int t = type & 0xfff;
    const bool strip = t == 3 || t == 5;
    if (direct && !(strip && mConsolidate && assemblers == 1))
        ImmediateDraw(context, type, effect, assemblers, mConsolidate);
    else
        DrawThroughBuffers(context, type, effect, assemblers);
}

void DrawManager::DrawLine(ADrawContext& context, const vec3<float>& start, const vec3<float>& end,
                           EffectInstance* effect, bool direct, const vec3<float>* startNormal,
                           const vec3<float>* endNormal, const vec4<float>* startColor, const vec4<float>* endColor,
                           ...) {
    TakeWorldMatrix(context);
    mInputAssemblerCount = 2;
    va_list args;
    va_start(args, endColor);
    va_list copy;
    va_copy(copy, args);
    ConstructInputAssembler(&args, 0, 1, &start, startNormal, startColor, nullptr, 0);
    ConstructInputAssembler(&copy, 1, 1, &end, endNormal, endColor, nullptr, 0);
    va_end(copy);
    va_end(args);
    DrawArrays(context, AsType(2), effect, direct, 2);
}

#define VRX_DRAW_ONE_ASSEMBLER(last, type, vertexCount, positions, normals, colors, indices, indexCount) \
    TakeWorldMatrix(context);                                                                          \
    mInputAssemblerCount = 1;                                                                          \
    va_list args;                                                                                      \
    va_start(args, last);                                                                              \
    ConstructInputAssembler(&args, 0, vertexCount, positions, normals, colors, indices, indexCount);   \
    va_end(args);                                                                                      \
    DrawArrays(context, type, effect, direct, 1)

void DrawManager::DrawLineStrip(ADrawContext& context, int vertexCount, const vec3<float>* positions,
                                EffectInstance* effect, bool direct, const int* indices, int indexCount,
                                const vec3<float>* normals, const vec4<float>* colors, ...) {
    VRX_DRAW_ONE_ASSEMBLER(colors, AsType(3), vertexCount, positions, normals, colors, indices, indexCount);
}

void DrawManager::DrawLineList(ADrawContext& context, int vertexCount, const vec3<float>* positions,
                               EffectInstance* effect, bool direct, const int* indices, int indexCount,
                               const vec3<float>* normals, const vec4<float>* colors, ...) {
    VRX_DRAW_ONE_ASSEMBLER(colors, AsType(2), vertexCount, positions, normals, colors, indices, indexCount);
}

void DrawManager::DrawIndexedPrimitive(ADrawContext& context, EPrimitiveType type, int vertexCount,
                                       const vec3<float>* positions, EffectInstance* effect, bool direct,
                                       const int* indices, int indexCount, const vec3<float>* normals,
                                       const vec4<float>* colors, ...) {
    VRX_DRAW_ONE_ASSEMBLER(colors, type, vertexCount, positions, normals, colors, indices, indexCount);
}

void DrawManager::DrawPrimitive(ADrawContext& context, EPrimitiveType type, int vertexCount,
                                const vec3<float>* positions, EffectInstance* effect, bool direct,
                                const vec3<float>* normals, const vec4<float>* colors, ...) {
    VRX_DRAW_ONE_ASSEMBLER(colors, type, vertexCount, positions, normals, colors, nullptr, 0);
}

#undef VRX_DRAW_ONE_ASSEMBLER

void DrawManager::DrawThroughBuffers(ADrawContext& context, EPrimitiveType type, EffectInstance* effect,
                                     int assemblers) {
    AVirtualDevice* device = context.VirtualDevice();
    DynamicBufferManager* manager = PrepareDynamicBuffers(device);
    AVertexFormat* format = effect ? effect->RequiredVertexFormat(nullptr) : nullptr;
    if (!manager || !format || format->Stride() <= 0 || !ValidateIndices(0)) return;
    AutoPtr<SharedMatrix> savedWorld(context.IsSet(9) ? context.mWorldMatrix : nullptr);
    VRX::Objects::ALocale* savedLocale = context.mWorldLocale;
    AVertexBuffer* vb = nullptr;
    AIndexBuffer* ib = nullptr;
    bool pre = false;
    BuildSystemStreamBuffers(device, assemblers, type, format, vb, ib, pre);
    AutoPtr<AVertexBuffer> vertexBuffer;
    vertexBuffer.Attach(vb);
    AutoPtr<AIndexBuffer> indexBuffer;
    indexBuffer.Attach(ib);
    if (!vb || vb->VertexCount() <= 0) return;
    bool replaced = false;
    if (pre) {
        type = AsType(ListType(type));
        if (mPreTransform) {
            context.SetWorldMatrix(SharedMatrix::Identity());
            context.Invalidate(ADrawContext::kChangeWorld);
            context.SetBit(9);
            context.mWorldLocale = nullptr;
            context.Invalidate(ADrawContext::kChangeWorldLocale);
            replaced = true;
        }
    }
    const float* vertexData = vb->Map(0, 1, 0, 0, kBufferStateTemporary);
    const void* indexData = ib ? ib->Map(1, 0, 0, kBufferStateTemporary) : nullptr;
    if (vertexData && (!ib || indexData)) {
        const int vertexBytes = vb->VertexCount() * format->Stride() * 4;
        const int indexBytes = ib ? ib->ElementCount() * ib->ElementSizeBytes() : 0;
        ImmediateDraw(context, type, effect, vertexData, format, vertexBytes, indexData, indexBytes,
                      ib ? ib->ElementSizeBytes() : mIndexSize, pre);
    }
    if (ib) ib->UnMap(0, 0);
    vb->UnMap(0, 0, 0);
    if (replaced) {
        context.SetWorldMatrix(savedWorld ? savedWorld.Get() : SharedMatrix::Identity());
        context.Invalidate(ADrawContext::kChangeWorld);
        context.SetBit(9);
        context.mWorldLocale = savedLocale;
        context.Invalidate(ADrawContext::kChangeWorldLocale);
    }
}

// ------------------------------------------------------------------ direct

void DrawManager::DrawDirect(ADrawContext& context, DynamicBufferManager* manager, EPrimitiveType type,
                             EffectInstance* effect, AVertexFormat* format, const void* vertices, int vertexBytes,
                             bool multiStream, int vertexCount, const void* indices, int sourceIndexBytes,
                             int destinationIndexBytes, int indexElementBytes) {
    AVirtualDevice* device = context.VirtualDevice();
    if (mChainConsolidation) FlushPending(context, manager);
    mConsolidating = false;
    const int requestBytes = multiStream ? vertexCount * 12 : vertexBytes;
    DynamicBuffer* current = manager->mRequest.mBuffer;
    if (!current || current->mMultiStream != multiStream || current->FreeVertexBytes() < requestBytes ||
        current->FreeIndexBytes() < destinationIndexBytes)
        device->FinishCommands(static_cast<EFinishCommandOptions>(0));
    DynamicBufferRequest* request = &manager->RequestBuffer(requestBytes, destinationIndexBytes, multiStream);
    int bytes = requestBytes;
    if (multiStream && request->mBuffer && !request->mBuffer->mMultiStream) {
        request = &manager->RequestBuffer(vertexBytes, destinationIndexBytes, false);
        bytes = vertexBytes;
    }
    FlushDynamicBuffer(context, type, effect, *request, vertices, format, bytes, indices, sourceIndexBytes,
                       indexElementBytes);
    if (manager->NeedReleaseSharedBuffer()) manager->ReleaseSharedBuffer();
}

// ------------------------------------------------- draw from input assemblers

void DrawManager::ImmediateDraw(ADrawContext& context, EPrimitiveType type, EffectInstance* effect,
                                int inputAssemblerCount, bool consolidate) {
    AVirtualDevice* device = context.VirtualDevice();
    if (inputAssemblerCount < 1 || inputAssemblerCount > 2 || !effect) return;
    DynamicBufferManager* manager = PrepareDynamicBuffers(device);
    if (!manager) return;
    TakeWorldMatrix(context);
    mInputAssemblerCount = inputAssemblerCount;
    AVertexFormat* format = effect->RequiredVertexFormat(nullptr);
    if (!format || format->Stride() <= 0) return;
    for (int k = 0; k < inputAssemblerCount; ++k)
        if (!ValidateIndices(k)) return;
    const int stride = format->Stride() * 4;
    InputAssembler& ia0 = mInputAssemblers[0];
    const InputStream saved = ia0.mIndices;
    bool replaced = false;
    if (!ia0.mStripSet.Empty()) {
        const bool wide = ia0.mIndices.Empty() || ia0.mIndices.mElementSize == 4;
        const bool wideLengths = ia0.mStripSet.mStride == 4;
        bool ok;
        if (wide)
            ok = wideLengths ? ConvertStripSettoIndexBuffer<unsigned, unsigned>(type)
                             : ConvertStripSettoIndexBuffer<unsigned, unsigned short>(type);
        else
            ok = wideLengths ? ConvertStripSettoIndexBuffer<unsigned short, unsigned>(type)
                             : ConvertStripSettoIndexBuffer<unsigned short, unsigned short>(type);
        // A strip set whose lengths are negative or overrun the data is refused.
        if (!ok) return;
        type = AsType(ListType(type));
        replaced = true;
    } else if (consolidate && ((type & 0xfff) == 3 || (type & 0xfff) == 5)) {
        const bool wide = ia0.mIndices.Empty() || ia0.mIndices.mElementSize == 4;
        const bool line = (type & 0xfff) == 3;
        bool ok;
        if (mIndexSize == 2)
            ok = wide ? (line ? ConvertLineStriptoLineList<unsigned, unsigned short>()
                              : ConvertTriStriptoTriList<unsigned, unsigned short>())
                      : (line ? ConvertLineStriptoLineList<unsigned short, unsigned short>()
                              : ConvertTriStriptoTriList<unsigned short, unsigned short>());
        else
            ok = wide ? (line ? ConvertLineStriptoLineList<unsigned, unsigned>()
                              : ConvertTriStriptoTriList<unsigned, unsigned>())
                      : (line ? ConvertLineStriptoLineList<unsigned short, unsigned>()
                              : ConvertTriStriptoTriList<unsigned short, unsigned>());
        if (!ok) {
            RestoreIndexStream(saved);
            return;
        }
        type = AsType(ListType(type));
        replaced = true;
    }
    const bool indexed = !ia0.mIndices.Empty();
    const int vertexCount = ia0.mPositions.mCount;
    int vertexBytes = vertexCount * stride * inputAssemblerCount;
    long long indexCount = indexed ? ia0.mIndices.mCount : 0;
    int indexElement = indexed ? ia0.mIndices.mElementSize : 4;
    int sourceIndexBytes = static_cast<int>(indexCount * indexElement);
    int destinationIndexBytes = static_cast<int>(indexCount * mIndexSize);
    const bool multiStream = inputAssemblerCount == 1 && mMultiStream;
    if (mFlushBeforeNextDraw) {
        FlushPending(context, manager);
        mFlushBeforeNextDraw = false;
    }
    bool drawn = false;
    if (consolidate && Consolidatable(type) && vertexBytes <= manager->mConsolidationVertexBytes &&
        sourceIndexBytes <= manager->mConsolidationIndexBytes) {
        const long long elements = WholePrimitives(type, indexed ? indexCount : static_cast<long long>(vertexCount) *
                                                                                     inputAssemblerCount);
        if (indexed) {
            indexCount = elements;
            sourceIndexBytes = static_cast<int>(indexCount * indexElement);
            destinationIndexBytes = static_cast<int>(indexCount * mIndexSize);
        } else {
            vertexBytes = static_cast<int>(elements * stride);
        }
        ConsolidateDynamicBuffer* current = manager->mCurrentConsolidated;
        ConsolidateDynamicBuffer* target = nullptr;
        if (mChainConsolidation && current && current->mBuffer && current->mEffectInstance == effect &&
            current->mPrimitiveType == type && current->mBuffer->FreeVertexBytes() >= vertexBytes &&
            current->mBuffer->FreeIndexBytes() >= sourceIndexBytes && current->mStates.mIdentityWorld == mPreTransform &&
            current->mStates.ConsolidateStatesEqual(context)) {
            current->mPendingVertexBytes = vertexBytes;
            current->mPendingIndexBytes = sourceIndexBytes;
            target = current;
        } else {
            if (mChainConsolidation) FlushPending(context, manager);
            const int indexBytes = mChainConsolidation ? sourceIndexBytes : destinationIndexBytes;
            if (multiStream)
                target = manager->RequestConsolidateBuffer(context, effect, type, format, vertexCount * 12, indexBytes,
                                                           mPreTransform, true);
            if (!target)
                target = manager->RequestConsolidateBuffer(context, effect, type, format, vertexBytes, indexBytes,
                                                           mPreTransform, false);
            if (target && mChainConsolidation) manager->mCurrentConsolidated = target;
        }
        if (target) {
            mConsolidating = true;
            mConsolidate = true;
            const bool multi = target->mBuffer && target->mBuffer->mMultiStream;
            ConsolidateBuffer(target, nullptr, multi ? vertexCount * 12 : vertexBytes, multi ? 12 : stride, nullptr,
                              sourceIndexBytes, indexElement);
            drawn = true;
        }
    }
    if (!drawn)
        DrawDirect(context, manager, type, effect, format, nullptr, vertexBytes, multiStream,
                   vertexCount * inputAssemblerCount, nullptr, sourceIndexBytes, destinationIndexBytes, indexElement);
    if (replaced) RestoreIndexStream(saved);
}

// ------------------------------------------------------------ draw from memory

void DrawManager::ImmediateDraw(ADrawContext& context, EPrimitiveType type, EffectInstance* effect,
                                const void* vertices, AVertexFormat* format, int vertexBytes, const void* indices,
                                int indexBytes, int indexSize, bool consolidate) {
    AVirtualDevice* device = context.VirtualDevice();
    DynamicBufferManager* manager = PrepareDynamicBuffers(device);
    if (!manager || !vertices || vertexBytes <= 0) return;
    if (!format && effect) format = effect->RequiredVertexFormat(nullptr);
    if (!format || format->Stride() <= 0) return;
    const int stride = format->Stride() * 4;
    if (indices) {
        if ((indexSize != 2 && indexSize != 4) || indexBytes < 0) return;
        if (vertexBytes > manager->MaxVertexBufferSize()) return;
        if (!IndicesInRange(indices, indexBytes / indexSize, indexSize, vertexBytes / stride)) return;
    } else {
        indexBytes = 0;
    }
    const bool savedPreTransform = mPreTransform;
    mPreTransform = false;
    TakeWorldMatrix(context);
    if (mFlushBeforeNextDraw) {
        FlushPending(context, manager);
        mFlushBeforeNextDraw = false;
    }
    const int elementSize = indices ? indexSize : mIndexSize;
    int destinationIndexBytes = indices ? indexBytes / indexSize * mIndexSize : 0;
    if (consolidate && Consolidatable(type) && vertexBytes <= manager->mConsolidationVertexBytes &&
        destinationIndexBytes <= manager->mConsolidationIndexBytes) {
        const long long elements = WholePrimitives(type, indices ? indexBytes / indexSize : vertexBytes / stride);
        if (indices) {
            indexBytes = static_cast<int>(elements * indexSize);
            destinationIndexBytes = static_cast<int>(elements * mIndexSize);
        } else {
            vertexBytes = static_cast<int>(elements * stride);
        }
        ConsolidateDynamicBuffer* current = manager->mCurrentConsolidated;
        ConsolidateDynamicBuffer* target = nullptr;
        if (mChainConsolidation && current && current->mBuffer && current->mEffectInstance == effect &&
            current->mPrimitiveType == type && current->mBuffer->FreeVertexBytes() >= vertexBytes &&
            current->mBuffer->FreeIndexBytes() >= destinationIndexBytes && !current->mStates.mIdentityWorld &&
            current->mStates.ConsolidateStatesEqual(context)) {
            current->mPendingVertexBytes = vertexBytes;
            current->mPendingIndexBytes = destinationIndexBytes;
            target = current;
        } else {
            if (mChainConsolidation) FlushPending(context, manager);
            target = manager->RequestConsolidateBuffer(context, effect, type, format, vertexBytes,
                                                       destinationIndexBytes, false, false);
            if (target && mChainConsolidation) manager->mCurrentConsolidated = target;
        }
        // Without a consolidation buffer the draw is dropped.
        if (target) {
            mConsolidating = true;
            mConsolidate = true;
            ConsolidateBuffer(target, vertices, vertexBytes, stride, indices, indexBytes, elementSize);
        }
    } else {
        DrawDirect(context, manager, type, effect, format, vertices, vertexBytes, false, vertexBytes / stride,
                   indices, indexBytes, destinationIndexBytes, elementSize);
    }
    mPreTransform = savedPreTransform;
}

// ----------------------------------------------------------- draw from buffers

void DrawManager::ImmediateDraw(ADrawContext& context, AVertexBuffer* vertexBuffer, AIndexBuffer* indexBuffer,
                                EPrimitiveType type, EffectInstance* effect) {
    if (!vertexBuffer || vertexBuffer->VertexCount() <= 0) return;
    AVirtualDevice* device = context.VirtualDevice();
    DynamicBufferManager* manager = PrepareDynamicBuffers(device);
    AVertexFormat* format = vertexBuffer->Format();
    if (!manager || !format || format->Stride() <= 0) return;
    const int vertexCount = vertexBuffer->VertexCount();
    const long long vertexBytes64 = static_cast<long long>(format->Stride()) * 4 * vertexCount;
    if (vertexBytes64 > 0x7fffffff) return;
    const int vertexBytes = static_cast<int>(vertexBytes64);
    const int elementBytes = indexBuffer ? indexBuffer->ElementSizeBytes() : mIndexSize;
    const int sourceIndexBytes = indexBuffer ? indexBuffer->ElementCount() * elementBytes : 0;
    const int destinationIndexBytes = indexBuffer ? indexBuffer->ElementCount() * mIndexSize : 0;
    if (indexBuffer && vertexBytes > manager->MaxVertexBufferSize()) return;
    const EBufferState state = kBufferStateSystem;
    const void* indexData = nullptr;
    if (indexBuffer) {
        indexData = indexBuffer->Map(1, 0, 0, state);
        if (!indexData || !IndicesInRange(indexData, indexBuffer->ElementCount(), elementBytes, vertexCount)) {
            indexBuffer->UnMap(0, 0);
            return;
        }
    }
    const int streams = vertexBuffer->StreamCount();
    if (streams <= 1) {
        const float* data = vertexBuffer->Map(0, 1, 0, 0, state);
        if (data)
            DrawDirect(context, manager, type, effect, format, data, vertexBytes, false, vertexCount, indexData,
                       sourceIndexBytes, destinationIndexBytes, elementBytes);
        vertexBuffer->UnMap(0, 0, 0);
    } else {
        // Interleave the streams into one vertex of all their fields.
        VertexFormat combined;
        combined.ClearFields();
        const float* sources[AVertexFormat::kMaxFields] = {};
        int strides[AVertexFormat::kMaxFields] = {};
        bool mapped = true;
        const int count = streams < AVertexFormat::kMaxFields ? streams : AVertexFormat::kMaxFields;
        for (int s = 0; s < count; ++s) {
            AVertexBuffer* b = vertexBuffer->Buffer(s);
            sources[s] = vertexBuffer->Map(s, 1, 0, 0, state);
            if (!sources[s] || !b || !b->Format()) mapped = false;
            if (b && b->Format()) {
                strides[s] = b->Format()->Stride();
                for (int f = 0; f < b->Format()->FieldCount(); ++f) {
                    VertexField field = b->Format()->Field(f);
                    field.mStream = 0;
                    combined.AddField(field);
                }
            }
        }
        combined.SetStdOffsets();
        AVertexFormat* cached = mapped ? AcquireFormat(device, &combined) : nullptr;
        const int combinedStride = cached ? cached->Stride() : 0;
        if (cached && combinedStride * 4LL * vertexCount == vertexBytes) {
            if (mStreamScratchSize < vertexBytes) {
                auto* grown = static_cast<unsigned char*>(std::realloc(mStreamScratch, static_cast<size_t>(vertexBytes)));
                if (grown) {
                    mStreamScratch = grown;
                    mStreamScratchSize = vertexBytes;
                }
            }
            if (mStreamScratchSize >= vertexBytes) {
                int at = 0;
                auto* scratch = reinterpret_cast<float*>(mStreamScratch);
                for (int s = 0; s < count; ++s) {
                    tbb::parallel_for(tbb::blocked_range<int>(0, vertexCount, 1),
                                      DataCopyTask(sources[s], scratch + at, combinedStride, strides[s], strides[s]),
                                      tbb::auto_partitioner());
                    at += strides[s];
                }
                DrawDirect(context, manager, type, effect, cached, mStreamScratch, vertexBytes, false, vertexCount,
                           indexData, sourceIndexBytes, destinationIndexBytes, elementBytes);
            }
        }
        for (int s = 0; s < count; ++s) vertexBuffer->UnMap(s, 0, 0);
    }
    if (indexBuffer) indexBuffer->UnMap(0, 0);
    if (manager->NeedReleaseSharedBuffer()) manager->ReleaseSharedBuffer();
}

}  // namespace VRX::Devices
