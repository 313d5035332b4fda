#pragma once
// Swap chains of the OpenGL device: the presentable back buffer of one
// window, in mono, in quad-buffered stereo on a context of its own, or as
// the two eyes of a VR system shown side by side in the window.

#include "vrx/devices/Resources/Bitmaps/Rasters.h"

namespace VRX::Devices {

class ASamplerState;
class GLContext;
class GLDrawable;
class GLFrameBuffer;
class GLRenderBuffer;
class GLTexture2D;

class SwapChainGL : public ASwapChain {
public:
    // Present results.
    static constexpr int kPresented = 0;
    static constexpr int kRefusedByVR = 7;
    static constexpr int kNotPresented = 8;

    SwapChainGL(AVirtualDevice* device, const ACreationParameters* parameters);
    ~SwapChainGL() override;

    bool OnDeviceLost() override;
    bool OnDeviceDispose() override;
    bool OnDeviceRestored() override;
    bool DisposeResource() override;
    void* DeviceObject(bool, bool, bool) override;
    using ATarget::DeviceObject;
    bool Initialize(void*, int) override;
    AMappableRaster* MappableSurface(int index) override;

    void SetDeviceObjects(void* surface, void* context) override;
    const ACreationParameters* CreationParameters() const override { return mCreationParameters; }
    bool Present() override { return PresentFrame() == kPresented; }
    bool Present(const vec2<int>&, const vec2<int>&) override { return Present(); }
    bool Resize(int width, int height) override;
    // Presents and answers 0, 7 (VR frame refused) or 8 (window not updated).
    virtual int PresentFrame();
    virtual GLRenderBuffer* BackBuffer() const { return mBackBuffer; }
    GLDrawable* GetGLDrawable() const { return mDrawable; }

    int ActiveEye() const { return mActiveEye; }
    void ActiveEye(int eye) { mActiveEye = eye; }

protected:
    // Makes this swap chain the only target when it is not bound; the saved
    // targets are restored by RestoreTargets.
    struct SavedTargets {
        bool saved = false;
        int count = 0;
        ATarget* targets[8] = {};
        ATarget* depth = nullptr;
    };
    void BindSelf(SavedTargets& saved);
    void RestoreTargets(SavedTargets& saved);
    // A back buffer of the parameters' size, format and samples (held), or null.
    GLRenderBuffer* MakeBackBuffer();
    void ReleaseBuffer(GLRenderBuffer*& buffer);
    // The mono restore and a second back buffer in `right`; false (nothing
    // kept) when either fails.
    bool RestorePair(GLRenderBuffer*& right);
    AMappableRaster* MapBuffer(GLRenderBuffer* buffer);

    GLRenderBuffer* mBackBuffer = nullptr;
    GLDrawable* mDrawable = nullptr;
    ACreationParameters* mCreationParameters = nullptr;
    int mActiveEye = 0;
};

class SwapChainStereoGL : public SwapChainGL {
public:
    SwapChainStereoGL(AVirtualDevice* device, const ACreationParameters* parameters);
    ~SwapChainStereoGL() override;
    bool OnDeviceRestored() override;
    bool DisposeResource() override;
    bool Initialize(void*, int) override;
    AMappableRaster* MappableSurface(int index) override;
    int PresentFrame() override;
    GLRenderBuffer* StereoBackLeft() const { return mBackBuffer; }
    GLRenderBuffer* StereoBackRight() const { return mBackBufferRight; }
    GLContext* StereoContext() const { return mStereoContext; }

private:
    GLContext* mStereoContext = nullptr;
    GLFrameBuffer* mStereoFrameBuffer = nullptr;
    GLRenderBuffer* mBackBufferRight = nullptr;
};

class VRSwapChainGL : public SwapChainGL {
public:
    VRSwapChainGL(AVirtualDevice* device, const ACreationParameters* parameters);
    ~VRSwapChainGL() override;
    bool OnDeviceRestored() override;
    bool DisposeResource() override;
    void* DeviceObject(bool, bool, bool) override;
    using ATarget::DeviceObject;
    bool Initialize(void*, int) override;
    AMappableRaster* MappableSurface(int index) override;
    int PresentFrame() override;
    GLRenderBuffer* BackBuffer() const override;
    GLRenderBuffer* BackBufferRight() const { return mBackBufferRight; }
    GLTexture2D* EyeTexture(int eye) const { return eye == 0 ? mEyeTextureLeft : mEyeTextureRight; }

private:
    void ReleaseEyeObjects();

    GLRenderBuffer* mBackBufferRight = nullptr;
    GLTexture2D* mEyeTextureLeft = nullptr;
    GLTexture2D* mEyeTextureRight = nullptr;
    GLFrameBuffer* mEyeFrameBuffer = nullptr;
    ASamplerState* mEyeSampler = nullptr;
};

}  // namespace VRX::Devices
