#pragma once
// Frame buffers and render buffers: the attachable base of render buffers and
// textures, attachments, slot operations, blits with resolve and mirroring,
// read-back, presentation, and the allocation with device-memory retry.

#include <cstdint>
#include <functional>

#include "vrx/gl/GLCoreProfile/GLObject.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class GLDrawable;
using _GLRasterFormat = int;

class GLFrameBufferAttachable : public GLObject {
public:
    GLFrameBufferAttachable(GLContext* context, _GLObjectType kind, _GLRasterFormat format, std::uint32_t width,
                            std::uint32_t height, std::uint32_t depth)
        : GLObject(context, kind, 0), mFormat(format), mWidth(width), mHeight(height), mDepth(depth) {}
    virtual int SampleCount() const = 0;
    // Mip levels for textures, 1 for render buffers.
    virtual std::uint32_t MipCount() const { return 1; }

    _GLRasterFormat Format() const { return mFormat; }
    std::uint32_t Width() const { return mWidth; }
    std::uint32_t Height() const { return mHeight; }
    std::uint32_t Depth() const { return mDepth; }

protected:
    _GLRasterFormat mFormat;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    std::uint32_t mDepth;
};

struct GLFrameBufferAttachment {
    GLFrameBufferAttachable* mObject = nullptr;
    int mSubresource = 0;
};

// Runs an allocating GL call with the device-memory retry; false on failure.
bool AllocateWithRetry(const std::function<void()>& allocate);
// Clears every pending GL error (at most 64, for a driver that never stops).
void DrainGLErrors();
// Depth texels read as 32-bit values, kept at their stored size of `size`
// bytes each (the top bytes, little-endian) into `out`.
void PackDepthTexels(const std::uint32_t* texels, std::size_t count, unsigned int size, unsigned char* out);

class GLRenderBuffer : public GLFrameBufferAttachable, public VRX::Objects::NetObjectCountImpl<GLRenderBuffer> {
public:
    GLRenderBuffer(GLContext* context, _GLRasterFormat format, std::uint32_t width, std::uint32_t height,
                   int samples, bool allocate);
    ~GLRenderBuffer() override;

    int CurObjectCount() const override { return NetObjectCountImpl<GLRenderBuffer>::NetObjectCount(); }
    bool InitGLFunctions() override;
    int SampleCount() const override { return mSamples; }

private:
    int mSamples;
};

class GLFrameBuffer : public GLObject, public VRX::Objects::NetObjectCountImpl<GLFrameBuffer> {
public:
    static constexpr int kColorSlots = 8;

    explicit GLFrameBuffer(GLContext* context);
    ~GLFrameBuffer() override;

    int CurObjectCount() const override { return NetObjectCountImpl<GLFrameBuffer>::NetObjectCount(); }
    bool InitGLFunctions() override;

    bool AttachColor(int slot, const GLFrameBufferAttachment& attachment);
    bool AttachDepth(const GLFrameBufferAttachment& attachment);
    bool AttachStencil(const GLFrameBufferAttachment& attachment);
    bool AttachDepthStencil(const GLFrameBufferAttachment& attachment);
    bool AttachColors(int count, const GLFrameBufferAttachment* attachments);
    bool ActivateColorBuffers();
    unsigned int CheckFramebufferStatus();

    static bool ReadFrameBuffer(GLContext* context, GLFrameBufferAttachable* attachable, void* data,
                                int subresource, int layer);
    bool Blit(GLContext* context, GLFrameBufferAttachable* source, GLFrameBufferAttachable* destination,
              const vec2<int>* sourceLower, const vec2<int>* sourceUpper, int sourceSubresource, int sourceLayer,
              const vec2<int>* destinationLower, const vec2<int>* destinationUpper, int destinationSubresource,
              int destinationLayer);
    bool BlitRenderableBuffer(GLContext* context, GLFrameBufferAttachable* source, int sourceType,
                              GLFrameBufferAttachable* destination, int destinationType, const vec3<int>& sourceLower,
                              const vec3<int>& sourceUpper, int sourceSubresource, const vec3<int>& destinationLower,
                              const vec2<int>& destinationUpper, int destinationSubresource);
    bool SwapBuffers(GLFrameBufferAttachable* color, GLDrawable* drawable);
    bool SwapBuffers(GLFrameBufferAttachable* left, GLFrameBufferAttachable* right, GLDrawable* drawable);
    bool SwapVRBuffers(GLDrawable* drawable);
    bool BlitToVRTextures(GLFrameBuffer* other);

    const GLFrameBufferAttachment& ColorSlot(int slot) const { return mColors[slot]; }
    const GLFrameBufferAttachment& DepthSlot() const { return mDepthSlot; }
    const GLFrameBufferAttachment& StencilSlot() const { return mStencilSlot; }
    int ColorCount() const { return mColorCount; }

    // Attachment point, blit mask and filter of a raster format.
    static unsigned int AttachmentPoint(_GLRasterFormat format);
    static unsigned int BlitMask(_GLRasterFormat format);
    static unsigned int BlitFilter(_GLRasterFormat format);
    // Attaches an object at a point of the frame buffer bound to `binding`;
    // false for a kind that cannot be attached.
    static bool AttachObject(unsigned int binding, unsigned int point, GLFrameBufferAttachable* object,
                             int subresource, int layer);

private:
    bool AttachSlot(GLFrameBufferAttachment& slot, unsigned int point, const GLFrameBufferAttachment& attachment,
                    GLFrameBufferAttachment* alsoSlot);
    void PresentBlit(GLFrameBufferAttachable* color, GLDrawable* drawable);
    void RebindRecorded() const;

    GLFrameBufferAttachment mColors[kColorSlots];
    int mColorCount = 0;
    GLFrameBufferAttachment mDepthSlot;
    GLFrameBufferAttachment mStencilSlot;
    std::uint32_t mBlitPair[2] = {0, 0};
};

}  // namespace VRX::Devices
