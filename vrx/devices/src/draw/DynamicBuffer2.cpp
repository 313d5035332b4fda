#include "vrx/devices/draw/DynamicBuffer2.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "vrx/devices/Utilities/CopyHelper.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/RenderEffect.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/GeometryHelper.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::ADevMatrix;
using VRX::Objects::AutoPtr;
using VRX::Objects::SharedMatrix;
using namespace VRX::Utilities;

namespace {

// Vertices per primitive and the extra primitives of a strip, by type.
const int kPerPrimitive[8] = {1, 1, 2, 1, 3, 1, 0, 0};
const int kExtra[8] = {0, 0, 0, 1, 0, 2, 0, 0};

int ListOf(int type) { return type == 3 ? 2 : (type == 5 ? 4 : type); }

void Warn(const char* format, long long a, long long b) {
    char text[1024];
    std::snprintf(text, sizeof text, format, a, b);
    wchar_t wide[1024];
    size_t i = 0;
    for (; text[i] && i + 1 < sizeof wide / sizeof wide[0]; ++i) wide[i] = static_cast<wchar_t>(text[i]);
    wide[i] = 0;
    Sys::Warning(wide);
}

template <class T>
void Drop(T*& slot) {
    T* old = slot;
    slot = nullptr;
    if (old) old->ReleaseRef();
}

}  // namespace

// ------------------------------------------------------------------- the key

DynamicBufferHashKey::DynamicBufferHashKey(EffectInstance* instance, EPrimitiveType type)
    : mEffectInstance(instance), mPrimitiveType(type) {
    if (mEffectInstance) mEffectInstance->AddRef();
}

DynamicBufferHashKey::DynamicBufferHashKey(const DynamicBufferHashKey& other)
    : DynamicBufferHashKey(other.mEffectInstance, other.mPrimitiveType) {}

DynamicBufferHashKey::DynamicBufferHashKey(ADrawContext& context) {
    mEffectInstance = DrawManager::CurrentEffectInstance(context);
    if (mEffectInstance) mEffectInstance->AddRef();
    IRenderGeom* geometry = context.CurrentRenderGeom();
    mPrimitiveType = geometry ? geometry->PrimitiveType() : static_cast<EPrimitiveType>(0);
}

DynamicBufferHashKey& DynamicBufferHashKey::operator=(const DynamicBufferHashKey& other) {
    if (this == &other) return *this;
    if (other.mEffectInstance) other.mEffectInstance->AddRef();
    if (mEffectInstance) mEffectInstance->ReleaseRef();
    mEffectInstance = other.mEffectInstance;
    mPrimitiveType = other.mPrimitiveType;
    return *this;
}

void DynamicBufferHashKey::ClearKey() {
    mPrimitiveType = static_cast<EPrimitiveType>(0);
    Drop(mEffectInstance);
}

int DynamicBufferHashKey::PrimitiveClass(int type) {
    static const int kClass[8] = {4, 0, 1, 1, 2, 2, 4, 3};
    return type >= 1 && type <= 7 ? kClass[type] : 4;
}

std::uint64_t DynamicBufferHashKey::HashCode() const {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(mEffectInstance)) * 37u +
           static_cast<std::uint64_t>(PrimitiveClass(mPrimitiveType)) + 50653u;
}

// ------------------------------------------------------------ the buffer

DynamicBuffer2::DynamicBuffer2(AVirtualDevice* device, unsigned floatCapacity, unsigned indexCount,
                               bool sixteenBitIndices, bool keepSystemCopies, bool dynamic)
    : mKeepSystemCopies(keepSystemCopies || !dynamic), mDynamic(dynamic) {
    mFloatCapacity = floatCapacity > 0x7fffffffu ? 0 : static_cast<int>(floatCapacity);
    mIndexCapacity = indexCount > 0x7fffffffu ? 0 : static_cast<int>(indexCount);
    mIndexSize = sixteenBitIndices ? 2 : 4;
    ACacheManager* manager = device ? device->RealDevice()->CacheManager() : nullptr;
    BufferCache* cache = manager ? manager->Buffers() : nullptr;
    const EResourceUsage usage = dynamic ? 1 : 0;
    if (cache) {
        mpVertexBuffer = cache->Acquire(nullptr, 0, mFloatCapacity, static_cast<const void*>(nullptr), usage, 2,
                                        kBufferStateDevice, true);
        if (mpVertexBuffer) {
            mpVertexBuffer->AddRef();
            mpVertexBuffer->VirtualDevice(device);
        }
        mpIndexBuffer = cache->Acquire(mIndexCapacity, sixteenBitIndices ? 0 : 1, false, nullptr, usage, 2,
                                       kBufferStateDevice, true);
        if (mpIndexBuffer) {
            mpIndexBuffer->AddRef();
            mpIndexBuffer->VirtualDevice(device);
        }
    }
    if (mKeepSystemCopies) {
        mSystemVertices = static_cast<float*>(std::calloc(static_cast<size_t>(mFloatCapacity) + 1, sizeof(float)));
        mSystemIndices = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(mIndexCapacity) + 1, mIndexSize));
    }
}

DynamicBuffer2::~DynamicBuffer2() {
    std::free(mSystemVertices);
    std::free(mSystemIndices);
    if (mpIndexBuffer) mpIndexBuffer->DisposeResource();
    Drop(mpIndexBuffer);
    Drop(mpVertexBuffer);
    mKey.ClearKey();
    HoldFormat(nullptr);
}

void DynamicBuffer2::HoldFormat(AVertexFormat* format) {
    if (format) format->AddRef();
    Drop(mpVertexFormat);
    mpVertexFormat = format;
}

void DynamicBuffer2::Key(const DynamicBufferHashKey& key) {
    mKey = key;
    mListPrimitiveType = ListOf(key.mPrimitiveType);
}

void DynamicBuffer2::ClearKey() { mKey.ClearKey(); }

bool DynamicBuffer2::CheckFormatandCapacity(IRenderGeom* geometry, bool needIndices) const {
    if (!geometry) return false;
    if (mKey.mPrimitiveType == 0 && !mKey.mEffectInstance) return false;
    if (mPlanar) return false;
    AVertexFormat* format = mpVertexFormat;
    if (!format && mKey.mEffectInstance) format = mKey.mEffectInstance->RequiredVertexFormat(nullptr);
    if (!format) return false;
    const long long floats = static_cast<long long>(geometry->VertexCount()) * format->Stride();
    if (floats > AvailableVertexCapacity()) return false;
    AVertexFormat* own = geometry->VertexFormat();
    if (mpVertexFormat && own && mpVertexFormat->SizeOf(7) != own->SizeOf(7)) return false;
    long long indices = 0;
    if (auto* mesh = dynamic_cast<IConsolidateableGeom*>(geometry)) {
        AutoPtr<AIndexBuffer> ib = mesh->SafeIndexBuffer();
        if (ib && ib->ElementSizeBytes() > 0) indices = ib->SizeInMemory(0) / ib->ElementSizeBytes();
    }
    if (needIndices) {
        const int t = mListPrimitiveType >= 0 && mListPrimitiveType < 8 ? mListPrimitiveType : 0;
        const long long list = (static_cast<long long>(geometry->PrimitiveCount()) + kExtra[t]) * kPerPrimitive[t];
        if (list > indices) indices = list;
    }
    return indices <= AvailableIndexCapacity();
}

float* DynamicBuffer2::MapVertices(int at, int count) {
    if (mSystemVertices) return mSystemVertices + at;
    if (!mpVertexBuffer) return nullptr;
    const int access = mDynamic ? (at != 0 ? 5 : 4) : 2;
    return mpVertexBuffer->Map(0, access, static_cast<unsigned>(at), static_cast<unsigned>(count),
                               kBufferStateTemporary);
}

void DynamicBuffer2::UnMapVertices() {
    if (!mSystemVertices && mpVertexBuffer) mpVertexBuffer->UnMap(0, 0, 0);
}

void* DynamicBuffer2::MapIndices(int at, int count) {
    if (mSystemIndices) return mSystemIndices + static_cast<long long>(at) * mIndexSize;
    if (!mpIndexBuffer) return nullptr;
    const int access = mDynamic ? (at != 0 ? 5 : 4) : 2;
    return mpIndexBuffer->Map(access, static_cast<unsigned>(at), static_cast<unsigned>(count), kBufferStateTemporary);
}

void DynamicBuffer2::UnMapIndices() {
    if (!mSystemIndices && mpIndexBuffer) mpIndexBuffer->UnMap(0, 0);
}

namespace {

// Writes count source indices plus base into a destination of either width.
template <class S>
bool WriteIndices(void* destination, int destinationSize, const S* source, long long count, long long base) {
    for (long long i = 0; i < count; ++i) {
        const long long v = static_cast<long long>(source[i]) + base;
        // A 16-bit buffer cannot address vertices past 65535.
        if (destinationSize == 2 && v > 0xffff) return false;
    }
    for (long long i = 0; i < count; ++i) {
        const long long v = static_cast<long long>(source[i]) + base;
        if (destinationSize == 2)
            static_cast<unsigned short*>(destination)[i] = static_cast<unsigned short>(v);
        else
            static_cast<unsigned*>(destination)[i] = static_cast<unsigned>(v);
    }
    return true;
}

}  // namespace

bool DynamicBuffer2::Copy(IRenderGeom* geometry, SharedMatrix* matrix) {
    auto* mesh = dynamic_cast<IConsolidateableGeom*>(geometry);
    if (!mesh) {
        Sys::Warning(L"Mesh (pRenderGeom) does not implement IConsolidateableGeom");
        return false;
    }
    AutoPtr<AVertexBuffer> source = mesh->SafeVertexBuffer();
    AutoPtr<AIndexBuffer> sourceIndices = mesh->SafeIndexBuffer();
    // No vertex buffer, no copy.
    if (!source || !source->Format() || !mpVertexBuffer || !mpIndexBuffer) return false;
    const int primitives = mesh->PrimitiveCount();
    const int type = mesh->PrimitiveType() & 0xfff;
    AutoPtr<AVertexFormat> format(static_cast<AVertexFormat*>(source->Format()->Clone()));
    HoldFormat(format);
    const int stride = format->Stride();
    if (stride <= 0) return false;
    const int vertexCount = source->VertexCount();
    const long long needed = static_cast<long long>(vertexCount) * stride;
    if (needed > AvailableVertexCapacity()) {
        Warn("Insufficient Dynamic Vertex Buffer Memory. REQ:%lld AVAIL:%lld", needed, AvailableVertexCapacity());
        return false;
    }
    const int streams = source->StreamCount() < 16 ? source->StreamCount() : 16;
    float* sources[16] = {};
    for (int s = 0; s < streams; ++s) sources[s] = source->Map(s, 1, 0, 0, kBufferStateTemporary);
    const int baseVertex = mStartOffset / stride;
    float* destination = MapVertices(mStartOffset, static_cast<int>(needed));
    auto unmapSources = [&] {
        for (int s = 0; s < streams; ++s) source->UnMap(s, 0, 0);
    };
    if (!destination || !sources[0]) {
        UnMapVertices();
        unmapSources();
        Sys::Warning(L"Failed Map to source and output buffers");
        return false;
    }
    ADevMatrix* m = matrix ? &matrix->Matrix() : nullptr;
    if (streams >= 2 && mStartOffset == 0) {
        std::memset(mPlanarOffsets, 0, sizeof mPlanarOffsets);
        CopyRequiredChannels(sources, source->Format(), destination, static_cast<unsigned>(AvailableVertexCapacity()),
                             format, vertexCount, mPlanarOffsets, m);
        mPlanar = true;
    } else {
        CopyRequiredChannels(sources, source->Format(), destination, static_cast<unsigned>(AvailableVertexCapacity()),
                             format, vertexCount, nullptr, m);
        mPlanar = false;
    }
    unmapSources();
    UnMapVertices();

    const int used = mUsedIndices;
    const long long base = used ? baseVertex : 0;
    const int listType = mListPrimitiveType;
    if (type == listType && sourceIndices) {
        const int j = sourceIndices->ElementCount();
        // The indices must fit before anything is written.
        if (j > AvailableIndexCapacity()) {
            Warn("Insufficient Dynamic Index Buffer Memory. REQ:%lld AVAIL:%lld", j, AvailableIndexCapacity());
            return false;
        }
        const void* in = sourceIndices->Map(1, 0, 0, kBufferStateTemporary);
        void* out = in ? MapIndices(used, j) : nullptr;
        bool ok = in && out;
        if (ok)
            ok = sourceIndices->ElementSizeBytes() == 2
                     ? WriteIndices(out, mIndexSize, static_cast<const unsigned short*>(in), j, base)
                     : WriteIndices(out, mIndexSize, static_cast<const unsigned*>(in), j, base);
        UnMapIndices();
        sourceIndices->UnMap(0, 0);
        if (!ok) return false;
        if (used + j <= mIndexCapacity) mUsedIndices = used + j;
    } else if (type != listType) {
        unsigned* none = nullptr;
        int count = 0;
        GeometryHelper::CreateIndices(none, count, static_cast<const unsigned*>(nullptr), 0, primitives,
                                      static_cast<EPrimitiveType>(type));
        if (count > AvailableIndexCapacity()) {
            Warn("Insufficient Dynamic Index Buffer Memory. REQ:%lld AVAIL:%lld", count, AvailableIndexCapacity());
            return false;
        }
        const long long reach = primitives + kExtra[type < 8 ? type : 0];
        if (count > 0) {
            const void* in = sourceIndices ? sourceIndices->Map(1, 0, 0, kBufferStateTemporary) : nullptr;
            // The source must hold the strip it describes.
            const bool enough = !sourceIndices || (in && sourceIndices->ElementCount() >= reach);
            // A 16-bit buffer refuses indices rebased past 65535.
            long long highest = reach - 1;
            if (sourceIndices && enough) {
                highest = 0;
                for (long long k = 0; k < reach; ++k) {
                    const long long v = sourceIndices->ElementSizeBytes() == 2
                                            ? static_cast<const unsigned short*>(in)[k]
                                            : static_cast<const unsigned*>(in)[k];
                    if (v > highest) highest = v;
                }
            }
            const bool fits = mIndexSize == 4 || base + highest <= 0xffff;
            void* out = enough && fits ? MapIndices(used, count) : nullptr;
            if (out) {
                const int b = static_cast<int>(base);
                if (mIndexSize == 2) {
                    auto* o = static_cast<unsigned short*>(out);
                    if (!sourceIndices)
                        GeometryHelper::CreateIndices(o, count, static_cast<const unsigned*>(nullptr), b, primitives,
                                                      static_cast<EPrimitiveType>(type));
                    else if (sourceIndices->ElementSizeBytes() == 2)
                        GeometryHelper::CreateIndices(o, count, static_cast<const unsigned short*>(in), b, primitives,
                                                      static_cast<EPrimitiveType>(type));
                    else
                        GeometryHelper::CreateIndices(o, count, static_cast<const unsigned*>(in), b, primitives,
                                                      static_cast<EPrimitiveType>(type));
                } else {
                    auto* o = static_cast<unsigned*>(out);
                    if (!sourceIndices)
                        GeometryHelper::CreateIndices(o, count, static_cast<const unsigned*>(nullptr), b, primitives,
                                                      static_cast<EPrimitiveType>(type));
                    else if (sourceIndices->ElementSizeBytes() == 2)
                        GeometryHelper::CreateIndices(o, count, static_cast<const unsigned short*>(in), b, primitives,
                                                      static_cast<EPrimitiveType>(type));
                    else
                        GeometryHelper::CreateIndices(o, count, static_cast<const unsigned*>(in), b, primitives,
                                                      static_cast<EPrimitiveType>(type));
                }
            }
            UnMapIndices();
            if (sourceIndices) sourceIndices->UnMap(0, 0);
            if (!out) return false;
            if (used + count <= mIndexCapacity) mUsedIndices = used + count;
        }
    }
    mPrimitiveCount += primitives;
    mStartOffset += static_cast<int>(needed);
    mVertexCount += vertexCount;
    return true;
}

void DynamicBuffer2::CopyRequiredChannels(float* const* sourceStreams, AVertexFormat* sourceFormat,
                                          float* destination, unsigned availableFloats,
                                          AVertexFormat* destinationFormat, int vertexCount, int* planarOffsets,
                                          ADevMatrix* matrix) {
    if (!sourceStreams || !sourceFormat || !destination || !destinationFormat || vertexCount <= 0) return;
    const bool translationOnly = matrix && CopyHelper::IsTranslationOnlyMatrix(matrix);
    const VRX::vec3<float> translation = matrix ? VRX::vec3<float>(matrix->m[12], matrix->m[13], matrix->m[14])
                                                : VRX::vec3<float>(0, 0, 0);
    const bool multi = sourceFormat->StreamCount() >= 2;
    if (planarOffsets) planarOffsets[0] = 0;
    int copied = 0;
    auto run = [&](const auto& task, int grain) {
        tbb::parallel_for(tbb::blocked_range<int>(0, vertexCount, grain), task, tbb::auto_partitioner());
    };
    for (int f = 0; f < destinationFormat->FieldCount(); ++f) {
        const VertexField& dst = destinationFormat->Field(f);
        const int si = sourceFormat->IndexOf(dst.mUsage);
        if (si < 0) continue;
        const VertexField& src = sourceFormat->Field(si);
        const int stream = multi ? src.mStream : 0;
        if (stream < 0 || stream >= 16 || !sourceStreams[stream]) continue;
        float* from = sourceStreams[stream] + src.mOffset;
        const int floats = src.SizeInMemory() / 4;
        float* to = nullptr;
        int sourceStride = 0, destinationStride = 0;
        if (planarOffsets) {
            if (copied + 1 >= 16) break;
            planarOffsets[copied + 1] = planarOffsets[copied] + src.SizeInMemory() * vertexCount / 4;
            if (static_cast<unsigned>(planarOffsets[copied + 1]) > availableFloats) break;
            to = destination + planarOffsets[copied];
            sourceStride = destinationStride = floats;
        } else {
            to = destination + dst.mOffset;
            sourceStride = multi ? floats : sourceFormat->Stride();
            destinationStride = destinationFormat->Stride();
        }
        if (matrix) {
            const int usage = dst.mUsage;
            if (translationOnly)
                run(CopyTranslateDataTask(from, to, destinationStride, sourceStride, floats,
                                          usage == 0 ? translation : VRX::vec3<float>(0, 0, 0)),
                    50000);
            else if (usage == 0)
                run(CopyTransformPositionTask(from, to, src.mOffset, dst.mOffset, *matrix, vertexCount, sourceStride,
                                              destinationStride),
                    50000);
            else if (usage == 1)
                run(CopyTransformNormalTask(from, to, src.mOffset, dst.mOffset, *matrix, vertexCount, sourceStride,
                                            destinationStride),
                    50000);
            else if (usage == 3)
                run(CopyTransformTangentTask(from, to, src.mOffset, dst.mOffset, *matrix, vertexCount, sourceStride,
                                             destinationStride),
                    50000);
            else if (usage == 4)
                run(CopyTransformBiTangentTask(from, to, src.mOffset, dst.mOffset, *matrix, vertexCount,
                                               sourceStride, destinationStride),
                    50000);
            else
                run(CopyDataTask(from, to, destinationStride, sourceStride, floats), 1);
        } else if (planarOffsets) {
            std::memcpy(to, from, static_cast<size_t>(planarOffsets[copied + 1] - planarOffsets[copied]) * 4);
        } else {
            run(CopyDataTask(from, to, destinationStride, sourceStride, floats), 1);
        }
        ++copied;
    }
}

void DynamicBuffer2::Draw(ADrawContext& context, SharedMatrix* matrix) {
    AVirtualDevice* device = context.VirtualDevice();
    if (mPrimitiveCount == 0 || !device || !mpVertexBuffer || !mpVertexFormat) return;
    if (mSystemVertices) {
        if (mDynamic) {
            if (float* v = mpVertexBuffer->Map(0, 4, 0, 0, kBufferStateTemporary))
                std::memcpy(v, mSystemVertices, static_cast<size_t>(mFloatCapacity) * 4);
            mpVertexBuffer->UnMap(0, 0, 0);
            if (void* i = mpIndexBuffer ? mpIndexBuffer->Map(4, 0, 0, kBufferStateTemporary) : nullptr)
                std::memcpy(i, mSystemIndices, static_cast<size_t>(mIndexCapacity) * mIndexSize);
            if (mpIndexBuffer) mpIndexBuffer->UnMap(0, 0);
        } else {
            mpVertexBuffer->Update(0, 0, mFloatCapacity, mSystemVertices, false);
            if (mpIndexBuffer) mpIndexBuffer->Update(0, mIndexCapacity, mSystemIndices, false);
        }
    }
    mpVertexBuffer->StartOffset(0, 0);
    mpVertexBuffer->VertexFormat(mpVertexFormat);
    mpVertexBuffer->VertexCount(mVertexCount);
    context.mVertexColorIsDWORD = mpVertexFormat->SizeOf(7) == 1;
    if (mPlanar) {
        AutoPtr<VertexBufferSet> set(new VertexBufferSet(device, nullptr, 8));
        AutoPtr<AVertexFormat> clone(static_cast<AVertexFormat*>(mpVertexFormat->Clone()));
        clone->ToMultiStream();
        set->VertexFormat(clone);
        set->mUseStreamOffsets = true;
        const int streams = clone->StreamCount() < 16 ? clone->StreamCount() : 16;
        for (int i = 0; i < streams; ++i) {
            set->AddStream(mpVertexBuffer);
            set->mStreamOffsets[i] = mPlanarOffsets[i];
        }
        set->Activate(context);
    } else {
        mpVertexBuffer->Activate(context);
    }
    SharedMatrix* current = context.CurrentWorldMatrix();
    const ADevMatrix saved = current ? current->Matrix() : ADevMatrix();
    context.SetWorldMatrix(matrix ? matrix : SharedMatrix::Identity());
    context.Invalidate(ADrawContext::kChangeWorld);
    context.SetBit(9);
    if (mUsedIndices > 0 && mpIndexBuffer)
        mpIndexBuffer->Activate(context);
    else
        device->Indices(nullptr);
    mUsedIndices = 0;
    IRenderEffect* effect = mKey.mEffectInstance ? mKey.mEffectInstance->GetContextEffect(*device) : nullptr;
    if (effect) {
        effect->Activate(context, false);
        mKey.mEffectInstance->Apply(context);
        const unsigned passes = effect->GetPassCount(context);
        for (unsigned p = 0; p < passes; ++p) {
            effect->ActivatePass(context, p);
            device->Draw(static_cast<EPrimitiveType>(mListPrimitiveType), 0, mPrimitiveCount);
        }
        effect->PassesFinished(context);
    }
    mpVertexBuffer->VertexCount(0);
    mVertexCount = 0;
    mStartOffset = 0;
    mKey.ClearKey();
    mPrimitiveCount = 0;
    HoldFormat(nullptr);
    mPlanar = false;
    device->VertexFormat(nullptr, true);
    device->Indices(nullptr);
    context.SetWorldMatrix(new SharedMatrix(saved));
    context.Invalidate(ADrawContext::kChangeWorld);
    context.SetBit(9);
}

bool DynamicBuffer2::OnDeviceLost() {
    const bool v = mpVertexBuffer ? mpVertexBuffer->OnDeviceLost() : true;
    const bool i = mpIndexBuffer ? mpIndexBuffer->OnDeviceLost() : true;
    return v && i;
}

bool DynamicBuffer2::OnDeviceDispose() {
    const bool v = mpVertexBuffer ? mpVertexBuffer->OnDeviceDispose() : true;
    const bool i = mpIndexBuffer ? mpIndexBuffer->OnDeviceDispose() : true;
    return v && i;
}

bool DynamicBuffer2::OnDeviceRestored() {
    const bool v = mpVertexBuffer ? mpVertexBuffer->OnDeviceRestored() : true;
    const bool i = mpIndexBuffer ? mpIndexBuffer->OnDeviceRestored() : true;
    return v && i;
}

}  // namespace VRX::Devices
