#pragma once
// The draw manager: standard drawing of a render item through the passes of
// its effect, overlay drawing of boxes, screen quads and bitmaps, and the
// machinery of immediate drawing; with the immediate-draw handler and the
// per-device dynamic buffer manager as the device system creates and clears
// them.

#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/BaseInterface.h"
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
class ARenderTexture;
class EffectInstance;
class IRenderGeom;
class IndexBufferBuilder;
class SimpleMesh;
class VertexBufferBuilder;

class DynamicBufferManager : public VRX::Objects::HeapOperators {
public:
    explicit DynamicBufferManager(AVirtualDevice* device) : mDevice(device) {}
    AVirtualDevice* Device() const { return mDevice; }
    // Releases every dynamic buffer set of the device (none are kept yet).
    void RemoveAllDynamicBufferSets() {}

private:
    AVirtualDevice* mDevice;
};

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

    // Releases the dynamic buffer sets of a device (none are kept yet).
    void RemoveAllDynamicBufferSets(AVirtualDevice*) {}
    // Releases the shared dynamic buffers (none are kept yet).
    void RemoveAllSharedDynamicBuffers() {}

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
    int mStripIndexScratchSize = 0;
    unsigned char* mStreamScratch = nullptr;  // owned
    int mStreamScratchSize = 0;

private:
    // Saves the context's view, view locale and projection in the save
    // slots, reporting each one the context has not set.
    void SaveViewAndProjection(ADrawContext& context);
    void RestoreViewAndProjection(ADrawContext& context);
    void Destroy();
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
