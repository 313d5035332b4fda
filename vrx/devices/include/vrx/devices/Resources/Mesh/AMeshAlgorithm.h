#pragma once
// The root of mesh algorithms that read one input mesh (vertex buffer,
// optional index buffer, primitive type) and produce a new mesh as fresh
// buffers. Every buffer held owns one reference; a new one is referenced
// before the old one is released.

#include "vrx/devices/geometry/Buffers.h"
#include "vrx/objects/HeapOperators.h"
#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Devices {

using VRX::Objects::EPrimitiveType;

class AMeshAlgorithm : public VRX::Objects::HeapOperators {
public:
    AMeshAlgorithm() = default;
    AMeshAlgorithm(const AMeshAlgorithm&) = delete;
    AMeshAlgorithm& operator=(const AMeshAlgorithm&) = delete;
    // Releases the output index, output vertex, input index and input vertex buffers.
    virtual ~AMeshAlgorithm();

    // Stores the input buffers (either may be null) and the primitive type.
    virtual void Initialize(AVertexBuffer* vertices, AIndexBuffer* indices, EPrimitiveType type);
    // Parameters of every output buffer created afterwards.
    virtual void BufferCreationParameters(EResourceUsage usage, EAccessFlags access, EBufferState state);

    AVertexBuffer* InputVertexBuffer() const { return mpInputVertices; }
    AIndexBuffer* InputIndexBuffer() const { return mpInputIndices; }
    EPrimitiveType InputPrimitiveType() const { return mPrimitiveType; }
    AVertexBuffer* OutputVertexBuffer() const { return mpOutputVertices; }
    AIndexBuffer* OutputIndexBuffer() const { return mpOutputIndices; }
    EPrimitiveType OutputPrimitiveType() const { return mOutputPrimitiveType; }

protected:
    // Replaces a held buffer: references the new one, then releases the old.
    template <class B>
    static void Hold(B*& slot, B* buffer) {
        if (buffer) buffer->AddRef();
        B* old = slot;
        slot = buffer;
        if (old) old->ReleaseRef();
    }

    AVertexBuffer* mpInputVertices = nullptr;
    AIndexBuffer* mpInputIndices = nullptr;
    EPrimitiveType mPrimitiveType = VRX::Objects::kTriangleList;
    EResourceUsage mUsage = 0;
    EAccessFlags mAccess = 3;
    EBufferState mBufferState = kBufferStateSystem;
    AVertexBuffer* mpOutputVertices = nullptr;
    AIndexBuffer* mpOutputIndices = nullptr;
    EPrimitiveType mOutputPrimitiveType = static_cast<EPrimitiveType>(0);
};

}  // namespace VRX::Devices
