#pragma once
// Keyed dynamic buffers: a DynamicBuffer2 collects the geometry of several
// immediate draws that share one effect instance and one primitive class
// (the DynamicBufferHashKey), copying their vertices (optionally into world
// space) and indices into its own device buffers, and draws everything with
// one pass loop.

#include <cstdint>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/APrimitive.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Devices {

class ADrawContext;
class AIndexBuffer;
class AVertexFormat;
class AVirtualDevice;
class EffectInstance;
class IRenderGeom;
class VertexBuffer;

using EPrimitiveType = VRX::Objects::EPrimitiveType;

class DynamicBufferHashKey : public VRX::Objects::HeapOperators {
public:
    DynamicBufferHashKey() = default;
    DynamicBufferHashKey(EffectInstance* instance, EPrimitiveType type);
    DynamicBufferHashKey(const DynamicBufferHashKey& other);
    // The context's current effect instance and its render geometry's type.
    explicit DynamicBufferHashKey(ADrawContext& context);
    DynamicBufferHashKey& operator=(const DynamicBufferHashKey& other);
    ~DynamicBufferHashKey() { ClearKey(); }

    void ClearKey();
    bool isNull() const { return !mEffectInstance && mPrimitiveType == 0; }
    // address × 37 + primitive class + 37³: lists and their strips alike.
    std::uint64_t HashCode() const;
    static int PrimitiveClass(int type);

    EffectInstance* mEffectInstance = nullptr;  // held
    EPrimitiveType mPrimitiveType = static_cast<EPrimitiveType>(0);
};

class DynamicBuffer2 : public VRX::Objects::HeapOperators {
public:
    DynamicBuffer2(AVirtualDevice* device, unsigned floatCapacity, unsigned indexCount, bool sixteenBitIndices,
                   bool keepSystemCopies, bool dynamic);
    DynamicBuffer2(const DynamicBuffer2&) = delete;
    DynamicBuffer2& operator=(const DynamicBuffer2&) = delete;
    virtual ~DynamicBuffer2();

    const DynamicBufferHashKey* Key() const { return &mKey; }
    void Key(const DynamicBufferHashKey& key);
    void ClearKey();
    int AvailableVertexCapacity() const { return mFloatCapacity - mStartOffset; }
    int AvailableIndexCapacity() const { return mIndexCapacity - mUsedIndices; }
    bool CheckFormatandCapacity(IRenderGeom* geometry, bool needIndices) const;
    bool Copy(IRenderGeom* geometry, VRX::Objects::SharedMatrix* matrix);
    void CopyRequiredChannels(float* const* sourceStreams, AVertexFormat* sourceFormat, float* destination,
                              unsigned availableFloats, AVertexFormat* destinationFormat, int vertexCount,
                              int* planarOffsets, VRX::Objects::ADevMatrix* matrix);
    void Draw(ADrawContext& context, VRX::Objects::SharedMatrix* matrix);
    bool IsEmpty() const { return mPrimitiveCount == 0; }
    bool OnDeviceLost();
    bool OnDeviceDispose();
    bool OnDeviceRestored();

    int PrimitiveCount() const { return mPrimitiveCount; }
    int VertexCount() const { return mVertexCount; }
    int UsedIndices() const { return mUsedIndices; }
    bool Planar() const { return mPlanar; }
    VertexBuffer* Vertices() const { return mpVertexBuffer; }
    AIndexBuffer* Indices() const { return mpIndexBuffer; }
    AVertexFormat* Format() const { return mpVertexFormat; }

private:
    void HoldFormat(AVertexFormat* format);
    // The destination of `count` elements at `at`: the system copy, or the
    // device buffer mapped (null when it cannot be).
    float* MapVertices(int at, int count);
    void* MapIndices(int at, int count);
    void UnMapVertices();
    void UnMapIndices();

    VertexBuffer* mpVertexBuffer = nullptr;  // held
    AIndexBuffer* mpIndexBuffer = nullptr;   // held
    AVertexFormat* mpVertexFormat = nullptr;  // held
    int mPlanarOffsets[16] = {};
    bool mPlanar = false;
    float* mSystemVertices = nullptr;        // owned
    unsigned char* mSystemIndices = nullptr;  // owned
    DynamicBufferHashKey mKey;
    int mListPrimitiveType = 0;
    int mPrimitiveCount = 0;
    bool mKeepSystemCopies;
    bool mDynamic;
    // Write positions: floats written, vertices collected, indices used.
    int mFloatCapacity = 0;
    int mIndexCapacity = 0;
    int mIndexSize = 4;
    int mStartOffset = 0;
    int mVertexCount = 0;
    int mUsedIndices = 0;
};

}  // namespace VRX::Devices
