#pragma once
// Off-screen render targets of the OpenGL device: colour or depth-stencil
// rasters stored as 2D textures (multisampled ones with a resolve copy), or
// drawing into one level or face of a device texture.

#include <cstdint>

#include "vrx/devices/Resources/Bitmaps/Rasters.h"

namespace VRX::Devices {

class GLTexture2D;

class TargetGL : public ATarget {
public:
    TargetGL(AVirtualDevice* device, int width, int height, EFormat format, EMultiSampleType samples, int quality);
    ~TargetGL() override;

    bool OnDeviceLost() override;
    bool OnDeviceDispose() override;
    bool OnDeviceRestored() override;
    bool DisposeResource() override;
    int SizeInMemory(EMemoryScope scope) const override;

    // Pointer to the name of the object handed out, or null.
    void* DeviceObject(bool asTexture, bool unused, bool noResolve) override;
    using ATarget::DeviceObject;
    // Null object: makes storage of its own; otherwise draws into `object`
    // (a device texture's 2D object) at `subResource`.
    bool Initialize(void* object, int subResource) override;
    AMappableRaster* MappableSurface(int index) override;

    // The texture to draw into (asTexture false) or to sample (true; a
    // multisampled target resolves first unless noResolve).
    virtual GLTexture2D* TargetObject(bool asTexture, bool noResolve);
    virtual bool ResolveRenderBuffer();

    int SubResource() const { return mSubResource; }
    bool IsSubTarget() const { return mIsSubTarget; }
    bool IsDepthFormat() const { return mIsDepthFormat; }
    GLTexture2D* Texture() const { return mTexture; }
    GLTexture2D* MultisampleTexture() const { return mMultisampleTexture; }
    GLTexture2D* ResolveTexture() const { return mResolveTexture; }

private:
    // Sets the in-use bit of the resource state; answers whether it was clear.
    bool MarkInUse();
    void ClearInUse(bool wasClear);

    std::uint32_t mGLName = 0;
    bool mIsDepthFormat;
    GLTexture2D* mTexture = nullptr;
    GLTexture2D* mMultisampleTexture = nullptr;
    GLTexture2D* mResolveTexture = nullptr;
    int mSubResource = 0;
    bool mIsSubTarget = false;
    // Bytes this target added to the device-memory total (0 for sub-targets).
    unsigned long mCounted = 0;
};

}  // namespace VRX::Devices
