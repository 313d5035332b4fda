#pragma once
// The draw manager, the immediate-draw handler and the per-device dynamic
// buffer manager as the device system creates and clears them. The draw
// subsystem fills them; while it is empty there is nothing to release.

#include <cstdarg>

#include "vrx/devices/draw/DynamicBufferManager.h"
#include "vrx/devices/draw/InputAssembler.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class AVirtualDevice;
class ADrawContext;
class IRenderGeom;
class AVertexBuffer;
class AIndexBuffer;
class VertexBufferBuilder;
class IndexBufferBuilder;

class DrawManager : public VRX::Objects::HeapOperators {
public:
    using SharedMatrix = VRX::Objects::SharedMatrix;

    DrawManager() = default;
    DrawManager(const DrawManager&) = delete;
    DrawManager& operator=(const DrawManager&) = delete;
    virtual ~DrawManager();

    // ==== Immediate drawing (DrawManagerImmediate.cpp, DrawManagerCopy.cpp,
    // DrawManagerStrips.cpp, DrawManagerStreams.cpp)

    // ---- Array entry points. The variadic lists give texture-coordinate
    // channels: a component count (0 ends the list, above 4 an empty
    // channel) and one data pointer per input assembler of the draw.
    void DrawLine(ADrawContext& context, const vec3<float>& start, const vec3<float>& end, EffectInstance* effect,
                  bool direct, const vec3<float>* startNormal, const vec3<float>* endNormal,
                  const vec4<float>* startColor, const vec4<float>* endColor, ...);
    void DrawLineStrip(ADrawContext& context, int vertexCount, const vec3<float>* positions, EffectInstance* effect,
                       bool direct, const int* indices, int indexCount, const vec3<float>* normals,
                       const vec4<float>* colors, ...);
    void DrawLineList(ADrawContext& context, int vertexCount, const vec3<float>* positions, EffectInstance* effect,
                      bool direct, const int* indices, int indexCount, const vec3<float>* normals,
                      const vec4<float>* colors, ...);
    void DrawIndexedPrimitive(ADrawContext& context, EPrimitiveType type, int vertexCount,
                              const vec3<float>* positions, EffectInstance* effect, bool direct, const int* indices,
                              int indexCount, const vec3<float>* normals, const vec4<float>* colors, ...);
    void DrawPrimitive(ADrawContext& context, EPrimitiveType type, int vertexCount, const vec3<float>* positions,
                       EffectInstance* effect, bool direct, const vec3<float>* normals, const vec4<float>* colors,
                       ...);

    // ---- Lower-level draws
    void ImmediateDraw(ADrawContext& context, EPrimitiveType type, EffectInstance* effect, int inputAssemblerCount,
                       bool consolidate);
    void ImmediateDraw(ADrawContext& context, EPrimitiveType type, EffectInstance* effect, const void* vertices,
                       AVertexFormat* format, int vertexBytes, const void* indices, int indexBytes, int indexSize,
                       bool consolidate);
    void ImmediateDraw(ADrawContext& context, AVertexBuffer* vertexBuffer, AIndexBuffer* indexBuffer,
                       EPrimitiveType type, EffectInstance* effect);
    bool CheckInputFormat(AVertexFormat* format, int inputAssembler) const;
    bool BuildSystemStreamBuffers(AVirtualDevice* device, int inputAssemblerCount, EPrimitiveType type,
                                  AVertexFormat* format, AVertexBuffer*& vertexBuffer, AIndexBuffer*& indexBuffer,
                                  bool& preTransformed);
    int FlushConsolidated(ADrawContext& context);
    int FlushConsolidated(ADrawContext& context, EffectInstance* effect);

    // ---- Input assembly and stream data (DrawManagerStreams.cpp)
    void ConstructInputAssembler(va_list* texCoords, int inputAssembler, int vertexCount,
                                 const vec3<float>* positions, const vec3<float>* normals, const vec4<float>* colors,
                                 const int* indices, int indexCount);
    static void AddTexcoords(VertexBufferBuilder& builder, int slot, int components, const float* data);
    template <int Type>
    bool BuildStreamData(AVirtualDevice* device, int inputAssemblerCount, AVertexFormat* format,
                         AVertexBuffer*& vertexBuffer, AIndexBuffer*& indexBuffer, bool& preTransformed);
    bool RealizeStreamData(int inputAssemblerCount, AVertexFormat* format, AVertexBuffer*& vertexBuffer,
                           bool& preTransformed);
    bool RealizeIndexedStreamData(AVirtualDevice* device, int inputAssemblerCount, AVertexFormat* format,
                                  AVertexBuffer*& vertexBuffer, AIndexBuffer*& indexBuffer, bool& preTransformed);
    bool ExpandStreamData(int inputAssemblerCount, AVertexFormat* format, AVertexBuffer*& vertexBuffer,
                          bool& preTransformed);
    template <int Type>
    bool ConvertStreamData(AVirtualDevice* device, int inputAssemblerCount, AVertexFormat* format,
                           AVertexBuffer*& vertexBuffer, AIndexBuffer*& indexBuffer, bool& preTransformed);
    template <int Type>
    bool ConvertIndexedStreamData(AVirtualDevice* device, int inputAssemblerCount, AVertexFormat* format,
                                  AVertexBuffer*& vertexBuffer, AIndexBuffer*& indexBuffer, bool& preTransformed);

    // ---- Strip-to-list conversion of input assembler 0 (DrawManagerStrips.cpp)
    template <class S, class D>
    bool ConvertLineStriptoLineList();
    template <class S, class D>
    bool ConvertTriStriptoTriList();
    template <class S, class L>
    bool ConvertStripSettoIndexBuffer(EPrimitiveType type);
    // Puts the caller's index stream back and frees a converted list.
    void RestoreIndexStream(const InputStream& saved);

    // ---- Dynamic buffer sets (DrawManagerCopy.cpp)
    void InitializeDynamicBuffers(AVirtualDevice* device);
    bool AddDynamicBufferSet(AVirtualDevice* device, int count, int vertexBytes, int indexBytes, bool multiStream,
                             bool tracking);
    void InitializeSharedDynamicBuffers(AVirtualDevice* device, int count, int vertexBytes, int indexBytes,
                                        bool multiStream, bool tracking);
    int DynamicBufferSetCount(AVirtualDevice* device) const;
    int RemoveDynamicBufferSet(AVirtualDevice* device, int vertexBytes, int indexBytes, bool multiStream);
    void ResetCurrentDynamicBuffer(AVirtualDevice* device);
    void RemoveAllDynamicBufferSets(AVirtualDevice* device);
    void RemoveAllSharedDynamicBuffers();
    SharedDynamicBufferManager& SharedDynamicBuffers() { return mSharedDynamicBuffers; }

    // ---- Copying into dynamic buffers and drawing (DrawManagerCopy.cpp)
    void FlushDynamicBuffer(ADrawContext& context, EPrimitiveType type, EffectInstance* effect,
                            DynamicBufferRequest& request, const void* vertices, AVertexFormat* format,
                            int vertexBytes, const void* indices, int indexBytes, int indexElementBytes);
    void MultiCopyVerticesAndDraw(ADrawContext& context, EffectInstance* effect, EPrimitiveType type,
                                  DynamicBufferRequest& request, const void* vertices, AVertexFormat* format,
                                  int vertexBytes, int stride, int primitiveCount, int primitivesPerFill,
                                  long long totalBytes, long long fillBytes);
    void MultiCopyIndicesAndDraw(ADrawContext& context, EffectInstance* effect, EPrimitiveType type,
                                 DynamicBufferRequest& request, AVertexFormat* format, const void* indices,
                                 int indexBytes, int indexElementBytes, int primitiveCount, int primitivesPerFill,
                                 long long totalBytes, long long fillBytes);
    static void CalcPrimitiveCount(EPrimitiveType type, long long bytes, int elementBytes, long long bufferBytes,
                                   int bufferElementBytes, int& primitiveCount, long long& totalBytes,
                                   int& primitivesPerFill, long long& fillBytes);
    bool ConsolidateBuffer(ConsolidateDynamicBuffer* buffer, const void* vertices, int vertexBytes, int stride,
                           const void* indices, int indexBytes, int indexElementBytes);
    // Element types: <int, int> 32-bit indices, <short, short> 16-bit
    // indices, <void, void> vertices.
    template <class S, class D>
    bool CopyData(DynamicBufferRequest* target, const void* vertices, const void* indices, long long byteOffset,
                  int count, int elementSize, int baseVertex, AVertexFormat* format);
    template <class S, class D>
    bool CopyData(ConsolidateDynamicBuffer* target, const void* vertices, const void* indices,
                  long long byteOffset, int count, int elementSize, int baseVertex, AVertexFormat* format);
    template <class Target>
    bool CopyVerticesFromIA(Target* target, int firstVertex, int vertexCount, int stride, AVertexFormat* format);
    template <class Target>
    bool CopyVerticesFromIAToMultiStreamBuffer(Target* target, int firstVertex, int vertexCount, int stride,
                                               AVertexFormat* format);

    // Vertex attributes used when a format field has no caller data.
    static const vec3<float> defaultNormal;
    static const vec3<float> defaultTangent;
    static const vec3<float> defaultBiTangent;
    static const vec4<float> defaultColor;
    static const vec2<float> defaultUV;
    static const vec3<float> defaultPosition;

    // ---- Immediate-drawing members
    SharedMatrix* mWorldMatrix = nullptr;  // held
    InputAssembler mInputAssemblers[2];
    int mInputAssemblerCount = 0;
    int mIndexSize = 4;
    bool mConsolidate = false;
    bool mPreTransform = true;
    bool mConsolidating = false;
    bool mChainConsolidation = false;
    bool mFlushBeforeNextDraw = false;
    bool mMultiStream = false;
    bool mIndices16 = false;
    unsigned char* mStreamScratch = nullptr;  // owned
    long long mStreamScratchSize = 0;
    unsigned char* mStripIndexScratch = nullptr;  // owned
    long long mStripIndexScratchSize = 0;
    // A list converted from strips, owned until the caller's indices return.
    unsigned char* mConvertedIndices = nullptr;
    VertexBufferBuilder* mVertexBufferBuilder = nullptr;  // owned, made on first use
    IndexBufferBuilder* mIndexBufferBuilder = nullptr;    // owned, made on first use
    SharedDynamicBufferManager mSharedDynamicBuffers;

private:
    // Takes the context's world matrix into mWorldMatrix (a reference).
    void TakeWorldMatrix(ADrawContext& context);
    // The device's dynamic buffer manager, its sets made on first use, and
    // mIndexSize refreshed; null without a device.
    DynamicBufferManager* PrepareDynamicBuffers(AVirtualDevice* device);
    // The buffer path of the array entry points.
    void DrawThroughBuffers(ADrawContext& context, EPrimitiveType type, EffectInstance* effect, int assemblers);
    // Entry-point dispatch shared by the array entry points.
    void DrawArrays(ADrawContext& context, EPrimitiveType type, EffectInstance* effect, bool direct, int assemblers);
    // Forgets the device's current consolidation buffer and flushes.
    void FlushPending(ADrawContext& context, DynamicBufferManager* manager);
    // The direct draw into a requested buffer (step 8 of the array draw).
    void DrawDirect(ADrawContext& context, DynamicBufferManager* manager, EPrimitiveType type,
                    EffectInstance* effect, AVertexFormat* format, const void* vertices, int vertexBytes,
                    bool multiStream, int vertexCount, const void* indices, int sourceIndexBytes,
                    int destinationIndexBytes, int indexElementBytes);
    bool ValidateIndices(int inputAssembler) const;
    AIndexBuffer* NewSystemIndexBuffer(long long count);
};

// Draws a render geometry that cannot draw from its own device buffers. The
// immediate-drawing subsystem gives the handlers their behaviour; until then
// they draw nothing.
class IImmediateDrawHandler : public VRX::Objects::IDelete {
public:
    ~IImmediateDrawHandler() override = default;
    virtual int Type() const { return 1; }
    // The world matrix comes as a SharedMatrix*.
    virtual bool Draw(ADrawContext&, IRenderGeom*, void*) { return false; }
    virtual void End(ADrawContext&, void*) {}
};

class SimpleImmediateDraw : public IImmediateDrawHandler {};

}  // namespace VRX::Devices
