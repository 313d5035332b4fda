#pragma once
// The draw manager: standard drawing of a render item through the passes of
// its effect, overlay drawing of boxes, screen quads and bitmaps, and the
// machinery of immediate drawing; with the immediate-draw handler and the
// per-device dynamic buffer manager as the device system creates and clears
// them.

#include <cstdarg>

#include "vrx/devices/draw/DynamicBufferManager.h"
#include "vrx/devices/draw/InputAssembler.h"
#include "vrx/devices/draw/SimpleDrawManager.h"
#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/primitives/Box2.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {
class ADevMatrix;
class ALocale;
class SharedMatrix;
}  // namespace VRX::Objects

namespace VRX::Devices {

class AVirtualDevice;
class ADrawContext;
class AIndexBuffer;
class ARenderTexture;
class AVertexBuffer;
class EffectInstance;
class IRenderGeom;
class IndexBufferBuilder;
class SimpleMesh;
class VertexBufferBuilder;

class DrawManager : public VRX::Objects::HeapOperators, public VRX::Objects::NetObjectCountImpl<DrawManager> {
public:
    using SharedMatrix = VRX::Objects::SharedMatrix;
    using _Box2 = VRX::Objects::_Box2;
    using SBox3 = VRX::Objects::SBox3;

    DrawManager();
    DrawManager(const DrawManager&) = delete;
    DrawManager& operator=(const DrawManager&) = delete;
    virtual ~DrawManager();

    // ---- Bitmaps and screen quads (DrawManagerOverlays.cpp)
    // A two-dimensional texture pixel for pixel with its top-left corner at
    // `position` (pixels of the first render target, y downward).
    virtual void DrawBitmap(ADrawContext& context, vec2<float> position, ARenderTexture* texture, float opacity,
                            bool setStates);
    // `geometry` drawn with `instance`, `region` of its x-y plane mapped onto
    // the device viewport `viewport`.
    virtual void DrawBitmap(ADrawContext& context, const _Box2& viewport, const _Box2& region,
                            const EffectInstance& instance, IRenderGeom* geometry, bool setStates);
    // ---- Boxes (DrawManagerBoxes.cpp)
    // With the context's current effect instance; `applyWorld` carries the
    // box through the context's world matrix.
    virtual void DrawBox(ADrawContext& context, SBox3 box, bool filled, bool applyWorld);
    // In a solid colour (the device's shared "DrawBoxSolidTex" instance).
    virtual void DrawBox(ADrawContext& context, SBox3 box, bool filled, bool applyWorld, const vec4<float>& color);
    virtual void DrawBox(ADrawContext& context, SBox3 box, bool filled, bool applyWorld,
                         const EffectInstance& instance);
    // `instance` over the pixel rectangle at `origin` (top-left, y downward)
    // of extent `size` in the device's first render target.
    virtual void DrawScreenQuad(ADrawContext& context, bool useTexture, const EffectInstance& instance,
                                const vec2<int>& origin, const vec2<int>& size, float depth, bool setStates,
                                _Box2 box);
    // The same over the whole first render target.
    virtual void DrawScreenQuad(ADrawContext& context, bool useTexture, const EffectInstance& instance, float depth,
                                bool setStates);
    // One of the device's screen quads through every pass of `instance`,
    // with the matrices already set.
    virtual void DrawScreenQuadEffect(ADrawContext& context, const EffectInstance& instance, bool useTexture);

    // Gives the device its dynamic buffer manager; null does nothing.
    void VirtualDevice(AVirtualDevice* device);

    // ---- Standard drawing (DrawManager.cpp)
    // The default draw method of every render item: the context's current
    // geometry with its current effect instance through all passes, once
    // per light set when the active scheme separates lights.
    static void StdDraw(ADrawContext& context);
    // The default draw-pass method: applies the instance and draws the
    // current geometry once, for the pass the caller activated.
    static void StdDrawPass(ADrawContext& context, const EffectInstance& instance);
    // Every pass of the instance's effect over the geometry.
    static void DrawEffectPasses(ADrawContext& context, const EffectInstance& instance, IRenderGeom* geometry);
    // The context's current effect instance, resolved and cached as standard
    // drawing resolves it (no reference for the caller).
    static EffectInstance* CurrentEffectInstance(ADrawContext& context);
    // Clearing belongs to the virtual device; these do nothing.
    void Clear(EClearFlags, const vec4<float>&, float, int) {}
    void Clear(vec2<int>, vec2<int>, EClearFlags, const vec4<float>&, float, int) {}

    // ---- Device geometry of boxes and quads
    // The unit cubes (0 to 1 on every axis), returned without a reference.
    static SimpleMesh* CreateFilledBox(AVirtualDevice* device);
    static SimpleMesh* CreateWireFrameBox(AVirtualDevice* device);
    // Creates whichever of the device's cubes is missing; no reference for
    // the caller.
    static IRenderGeom* GetBoxData(AVirtualDevice* device, bool filled);
    // (Re)builds the device's three screen quads for a texture-coordinate box.
    static void InitScreenQuad(AVirtualDevice* device, _Box2& box);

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

    // ---- Members
    VRX::Objects::ADevMatrix* mScratchMatrix = nullptr;  // owned
    SharedMatrix* mSavedView = nullptr;                  // held
    VRX::Objects::ALocale* mSavedViewLocale = nullptr;   // borrowed
    SharedMatrix* mSavedProjection = nullptr;            // held
    SharedMatrix* mBitmapView = nullptr;                 // held
    SharedMatrix* mBitmapProjection = nullptr;           // held
    SharedMatrix* mBitmapWorld = nullptr;                // held
    SharedMatrix* mWorldMatrix = nullptr;                // held
    bool mChainConsolidation = false;
    bool mConsolidate = false;
    bool mPreTransform = true;
    bool mConsolidating = false;
    bool mFlushBeforeNextDraw = false;
    bool mMultiStream = false;
    VertexBufferBuilder* mVertexBufferBuilder = nullptr;  // owned
    IndexBufferBuilder* mIndexBufferBuilder = nullptr;    // owned
    bool mIndices16 = false;
    int mIndexSize = 4;
    unsigned char* mStripIndexScratch = nullptr;  // owned
    long long mStripIndexScratchSize = 0;
    unsigned char* mStreamScratch = nullptr;  // owned
    long long mStreamScratchSize = 0;
    // ---- Immediate-drawing members of their own
    InputAssembler mInputAssemblers[2];
    int mInputAssemblerCount = 0;
    // A list converted from strips, owned until the caller's indices return.
    unsigned char* mConvertedIndices = nullptr;
    SharedDynamicBufferManager mSharedDynamicBuffers;
    SimpleDrawManager mSimpleDrawManager;

private:
    // Saves the context's view, view locale and projection in the save
    // slots, reporting each one the context has not set.
    void SaveViewAndProjection(ADrawContext& context);
    void RestoreViewAndProjection(ADrawContext& context);
    void Destroy();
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

// How a render geometry that cannot draw from its own device buffers is
// drawn. The process holds one handler in Sys::mImmediateDrawHandler.
class IImmediateDrawHandler : public VRX::Objects::IDelete {
public:
    ~IImmediateDrawHandler() override = default;
    virtual int Type() const { return 1; }
    // `data` is the caller's per-draw data.
    virtual bool Draw(ADrawContext&, IRenderGeom*, void*) { return false; }
    virtual void End(ADrawContext&, void*) {}
};

// Draws at once through the simple draw manager of Sys::mDrawManager.
class SimpleImmediateDraw : public IImmediateDrawHandler {
public:
    int Type() const override { return 0; }
    bool Draw(ADrawContext& context, IRenderGeom* geometry, void* data) override;
    void End(ADrawContext& context, void* data) override;
};

// Draws through DrawManager::ImmediateDraw from the geometry's buffers.
class LegacyImmediateDraw : public IImmediateDrawHandler {
public:
    int Type() const override { return 1; }
    bool Draw(ADrawContext& context, IRenderGeom* geometry, void* data) override;
};

// Queues in the simple draw manager, or draws at once for a context that
// sorts transparency.
class DeferredImmediateDraw : public IImmediateDrawHandler {
public:
    int Type() const override { return 2; }
    bool Draw(ADrawContext& context, IRenderGeom* geometry, void* data) override;
    void End(ADrawContext& context, void* data) override;
};

}  // namespace VRX::Devices
