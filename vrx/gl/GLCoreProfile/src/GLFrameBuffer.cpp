#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "vrx/devices/system/Sys.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/Threads.h"

namespace VRX::Devices {

using VRX::Objects::ObjModel;

namespace {

void BindFramebuffer(unsigned int target, unsigned int name) { glBindFramebuffer(target, name); }
void BindRenderbuffer(unsigned int target, unsigned int name) { glBindRenderbuffer(target, name); }
void GenFramebuffers(int n, unsigned int* names) { glGenFramebuffers(n, names); }
void DeleteFramebuffers(int n, const unsigned int* names) { glDeleteFramebuffers(n, names); }
void GenRenderbuffers(int n, unsigned int* names) { glGenRenderbuffers(n, names); }
void DeleteRenderbuffers(int n, const unsigned int* names) { glDeleteRenderbuffers(n, names); }

bool IsColor(_GLRasterFormat format) { return format < 56 || format > 61; }

void Hold(GLFrameBufferAttachment& slot, const GLFrameBufferAttachment& attachment) {
    if (attachment.mObject) attachment.mObject->AddRef();
    GLFrameBufferAttachable* old = slot.mObject;
    slot.mObject = attachment.mObject;
    slot.mSubresource = attachment.mSubresource;
    if (old) old->ReleaseRef();
}

void ReleaseSlot(GLFrameBufferAttachment& slot) { Hold(slot, GLFrameBufferAttachment{}); }

std::uint32_t LevelOf(const GLFrameBufferAttachable* object, int subresource) {
    if (object->Kind() == EGLRenderBuffer) return 0;
    if (object->Kind() == EGLTextureCube) {
        const std::uint32_t mips = object->MipCount() ? object->MipCount() : 1;
        return static_cast<std::uint32_t>(subresource) % mips;
    }
    return static_cast<std::uint32_t>(subresource);
}

}  // namespace

void DrainGLErrors() {
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void PackDepthTexels(const std::uint32_t* texels, std::size_t count, unsigned int size, unsigned char* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t value = texels[i] >> (8 * (4 - size));
        for (unsigned b = 0; b < size; ++b) out[i * size + b] = static_cast<unsigned char>(value >> (8 * b));
    }
}

bool AllocateWithRetry(const std::function<void()>& allocate) {
    DrainGLErrors();
    allocate();
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return true;
    if (error != GL_OUT_OF_MEMORY) return false;
    VRX::Objects::Threads::Lock lock(ObjModel::mDeviceAllocSyncRoot);
    for (int attempt = 0;;) {
        DrainGLErrors();
        allocate();
        error = glGetError();
        if (error == GL_NO_ERROR) return true;
        if (error != GL_OUT_OF_MEMORY) return false;
        ++attempt;
        if (!ObjModel::RetryOutOfMemory(VRX::Objects::eDeviceMemory, attempt) ||
            attempt > ObjModel::MaxRetryCount()) {
            lock.Release();
            ObjModel::HandleOutOfMemory(VRX::Objects::eDeviceMemory);
            return false;
        }
    }
}

// ---- GLRenderBuffer

GLRenderBuffer::GLRenderBuffer(GLContext* context, _GLRasterFormat format, std::uint32_t width,
                               std::uint32_t height, int samples, bool allocate)
    : GLFrameBufferAttachable(context, EGLRenderBuffer, format, width, height, 1), mSamples(samples) {
    if (!context) return;
    InitGLFunctions();
    GenObject();
    if (!mName) return;
    Bind();
    if (!allocate) return;
    const unsigned int internal = GLTexture::sysInternalFormat(format);
    const bool ok = AllocateWithRetry([&] {
        if (samples < 2)
            glRenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(width),
                                  static_cast<GLsizei>(height));
        else
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, static_cast<GLsizei>(width),
                                             static_cast<GLsizei>(height));
    });
    if (!ok) DeleteObject();
}

GLRenderBuffer::~GLRenderBuffer() {
    if (mName) DeleteObject();
}

bool GLRenderBuffer::InitGLFunctions() {
    if (!mContext) return false;
    mBindFunction = &BindRenderbuffer;
    mGenFunction = &GenRenderbuffers;
    mDeleteFunction = &DeleteRenderbuffers;
    return true;
}

// ---- GLFrameBuffer

GLFrameBuffer::GLFrameBuffer(GLContext* context) : GLObject(context, EGLFrameBuffer, 0) {
    InitGLFunctions();
    GenObject();
}

GLFrameBuffer::~GLFrameBuffer() {
    if (mBlitPair[0]) glDeleteFramebuffers(2, mBlitPair);
    DeleteObject();
    mColorCount = 0;
    ReleaseSlot(mStencilSlot);
    ReleaseSlot(mDepthSlot);
    for (auto& slot : mColors) ReleaseSlot(slot);
}

bool GLFrameBuffer::InitGLFunctions() {
    if (!mContext) return false;
    mBindFunction = &BindFramebuffer;
    mGenFunction = &GenFramebuffers;
    mDeleteFunction = &DeleteFramebuffers;
    return true;
}

unsigned int GLFrameBuffer::AttachmentPoint(_GLRasterFormat format) {
    if (format >= 56 && format <= 58) return GL_DEPTH_ATTACHMENT;
    if (format == 59) return GL_DEPTH_STENCIL_ATTACHMENT;
    if (format == 60 || format == 61) return GL_STENCIL_ATTACHMENT;
    return GL_COLOR_ATTACHMENT0;
}

unsigned int GLFrameBuffer::BlitMask(_GLRasterFormat format) {
    if (format >= 56 && format <= 58) return GL_DEPTH_BUFFER_BIT;
    if (format == 59) return GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (format == 60 || format == 61) return GL_STENCIL_BUFFER_BIT;
    return GL_COLOR_BUFFER_BIT;
}

unsigned int GLFrameBuffer::BlitFilter(_GLRasterFormat format) { return IsColor(format) ? GL_LINEAR : GL_NEAREST; }

bool GLFrameBuffer::AttachObject(unsigned int binding, unsigned int point, GLFrameBufferAttachable* object,
                                 int subresource, int layer) {
    if (!object) {
        glFramebufferRenderbuffer(binding, point, GL_RENDERBUFFER, 0);
        return true;
    }
    switch (object->Kind()) {
        case EGLTexture1D:
            glFramebufferTexture1D(binding, point, GL_TEXTURE_1D, object->Name(), subresource);
            return true;
        case EGLTexture2D:
        case EGLTexture2DMultisample:
            glFramebufferTexture2D(binding, point, object->Target(), object->Name(), subresource);
            return true;
        case EGLTexture3D:
            glFramebufferTexture3D(binding, point, GL_TEXTURE_3D, object->Name(), subresource, layer);
            return true;
        case EGLTextureCube: {
            const std::uint32_t mips = object->MipCount() ? object->MipCount() : 1;
            const auto sub = static_cast<std::uint32_t>(subresource);
            if (subresource < 0 || sub / mips > 5) return false;  // no such face: never sent to GL
            glFramebufferTexture2D(binding, point, GL_TEXTURE_CUBE_MAP_POSITIVE_X + sub / mips, object->Name(),
                                   static_cast<GLint>(sub % mips));
            return true;
        }
        case EGLRenderBuffer:
            glFramebufferRenderbuffer(binding, point, GL_RENDERBUFFER, object->Name());
            return true;
        default: return false;
    }
}

bool GLFrameBuffer::AttachSlot(GLFrameBufferAttachment& slot, unsigned int point,
                               const GLFrameBufferAttachment& attachment, GLFrameBufferAttachment* alsoSlot) {
    if (slot.mObject == attachment.mObject && slot.mSubresource == attachment.mSubresource) return true;
    if (attachment.mObject) {
        const _GLObjectType kind = attachment.mObject->Kind();
        if (kind != EGLRenderBuffer && kind != EGLTexture2D && kind != EGLTexture2DMultisample &&
            kind != EGLTextureCube)
            return false;
    }
    if (!AttachObject(GL_FRAMEBUFFER, point, attachment.mObject, attachment.mSubresource, 0)) return false;
    Hold(slot, attachment);
    if (alsoSlot) Hold(*alsoSlot, attachment);
    return true;
}

bool GLFrameBuffer::AttachColor(int slot, const GLFrameBufferAttachment& attachment) {
    if (slot < 0 || slot >= kColorSlots) return false;
    return AttachSlot(mColors[slot], GL_COLOR_ATTACHMENT0 + static_cast<unsigned>(slot), attachment, nullptr);
}

bool GLFrameBuffer::AttachDepth(const GLFrameBufferAttachment& attachment) {
    return AttachSlot(mDepthSlot, GL_DEPTH_ATTACHMENT, attachment, nullptr);
}

bool GLFrameBuffer::AttachStencil(const GLFrameBufferAttachment& attachment) {
    return AttachSlot(mStencilSlot, GL_STENCIL_ATTACHMENT, attachment, nullptr);
}

bool GLFrameBuffer::AttachDepthStencil(const GLFrameBufferAttachment& attachment) {
    return AttachSlot(mDepthSlot, GL_DEPTH_STENCIL_ATTACHMENT, attachment, &mStencilSlot);
}

bool GLFrameBuffer::AttachColors(int count, const GLFrameBufferAttachment* attachments) {
    if (count < 0 || count > kColorSlots || (count > 0 && !attachments)) return false;
    for (int i = 0; i < count; ++i) {
        if (mColors[i].mObject == attachments[i].mObject && mColors[i].mSubresource == attachments[i].mSubresource)
            continue;
        GLFrameBufferAttachable* held = attachments[i].mObject;
        if (held) held->AddRef();
        const bool ok = AttachColor(i, attachments[i]);
        if (held) held->ReleaseRef();
        if (!ok) return false;
    }
    for (int i = count; i < mColorCount; ++i) AttachColor(i, GLFrameBufferAttachment{});
    mColorCount = count;
    return ActivateColorBuffers();
}

bool GLFrameBuffer::ActivateColorBuffers() {
    GLenum buffers[kColorSlots];
    for (int i = 0; i < mColorCount; ++i)
        buffers[i] = mColors[i].mObject ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i) : GL_NONE;
    glDrawBuffers(mColorCount, buffers);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

unsigned int GLFrameBuffer::CheckFramebufferStatus() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    const bool wasBound = static_cast<std::uint32_t>(bound) == mName;
    if (!wasBound) glBindFramebuffer(GL_FRAMEBUFFER, mName);
    const unsigned int status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (!wasBound) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return status;
}

void GLFrameBuffer::RebindRecorded() const {
    GLContext* context = ThreadContext();
    glBindFramebuffer(GL_FRAMEBUFFER, context ? context->BoundName(EGLFrameBuffer) : 0);
}

bool GLFrameBuffer::Blit(GLContext* context, GLFrameBufferAttachable* source, GLFrameBufferAttachable* destination,
                         const vec2<int>* sourceLower, const vec2<int>* sourceUpper, int sourceSubresource,
                         int sourceLayer, const vec2<int>* destinationLower, const vec2<int>* destinationUpper,
                         int destinationSubresource, int destinationLayer) {
    if (!context || !source || !destination) return false;
    if (source->Context() != context || destination->Context() != context) return false;
    if (source->Format() != destination->Format()) return false;
    const vec2<int> sLow = sourceLower ? *sourceLower : vec2<int>{0, 0};
    const vec2<int> sHigh = sourceUpper ? *sourceUpper
                                        : vec2<int>{static_cast<int>(source->Width()), static_cast<int>(source->Height())};
    const vec2<int> dLow = destinationLower ? *destinationLower : vec2<int>{0, 0};
    const vec2<int> dHigh = destinationUpper ? *destinationUpper
                                             : vec2<int>{static_cast<int>(destination->Width()),
                                                         static_cast<int>(destination->Height())};
    if (source->SampleCount() > 1 || destination->SampleCount() > 1) {
        if (source->SampleCount() > 1 && destination->SampleCount() > 1 &&
            source->SampleCount() != destination->SampleCount()) {
            Sys::Warning(L"Cannot blit between 2 multi-sampled buffers with different sample count. Please resolve "
                         L"the source buffer first!");
            return false;
        }
        if (std::abs(sHigh.x - sLow.x) != std::abs(dHigh.x - dLow.x) ||
            std::abs(sHigh.y - sLow.y) != std::abs(dHigh.y - dLow.y)) {
            Sys::Warning(L"The src and dst rectangle must be equal to blit with multi-sampled buffer(s)");
            return false;
        }
    }
    if (!mBlitPair[0] || !mBlitPair[1]) {
        if (mBlitPair[0] || mBlitPair[1]) glDeleteFramebuffers(2, mBlitPair);
        mBlitPair[0] = mBlitPair[1] = 0;
        glGenFramebuffers(2, mBlitPair);
        if (!mBlitPair[0] || !mBlitPair[1]) return false;
    }
    const _GLRasterFormat format = source->Format();
    const unsigned int point = AttachmentPoint(format);
    const bool colour = IsColor(format);
    glBindFramebuffer(GL_FRAMEBUFFER, mBlitPair[0]);
    if (!colour) {
        glReadBuffer(GL_NONE);
        glDrawBuffer(GL_NONE);
    }
    if (!AttachObject(GL_READ_FRAMEBUFFER, point, source, sourceSubresource, sourceLayer)) {
        Sys::Error(L"Unknown Texture type");
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mBlitPair[1]);
    if (!colour) {
        glReadBuffer(GL_NONE);
        glDrawBuffer(GL_NONE);
    }
    if (!AttachObject(GL_DRAW_FRAMEBUFFER, point, destination, destinationSubresource, destinationLayer)) {
        Sys::Error(L"Unknown Texture type");
        return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitPair[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitPair[1]);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                          glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
        glBlitFramebuffer(sLow.x, sLow.y, sHigh.x, sHigh.y, dLow.x, dLow.y, dHigh.x, dHigh.y, BlitMask(format),
                          BlitFilter(format));
    if (!colour) {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
    }
    if (complete) {
        if (!colour) {
            AttachObject(GL_READ_FRAMEBUFFER, point, nullptr, 0, 0);
            AttachObject(GL_DRAW_FRAMEBUFFER, point, nullptr, 0, 0);
        }
    }
    RebindRecorded();
    return complete;
}

bool GLFrameBuffer::BlitRenderableBuffer(GLContext* context, GLFrameBufferAttachable* source, int sourceType,
                                         GLFrameBufferAttachable* destination, int destinationType,
                                         const vec3<int>& sourceLower, const vec3<int>& sourceUpper,
                                         int sourceSubresource, const vec3<int>& destinationLower,
                                         const vec2<int>& destinationUpper, int destinationSubresource) {
    if (!context || !source || !destination || !context->FrameBuffer()) return false;
    GLFrameBuffer* own = context->FrameBuffer();
    const bool mirror = (sourceType == 0) != (destinationType == 0);
    const vec2<int> dLow{destinationLower.x, destinationLower.y};
    if (source->SampleCount() <= 1 && destination->SampleCount() <= 1) {
        vec2<int> sLow{sourceLower.x, sourceLower.y};
        vec2<int> sHigh{sourceUpper.x, sourceUpper.y};
        if (mirror) std::swap(sLow.y, sHigh.y);
        const int end = sourceUpper.z == 0 ? 1 : sourceUpper.z;
        for (int j = sourceLower.z; j < end; ++j) {
            if (!own->Blit(context, source, destination, &sLow, &sHigh, sourceSubresource, j, &dLow,
                           &destinationUpper, destinationSubresource, destinationLower.z + (j - sourceLower.z)))
                return false;
        }
        return true;
    }
    GLFrameBufferAttachable* current = source;
    current->AddRef();
    bool ok = true;
    if (source->SampleCount() > 1 && destination->SampleCount() > 1 &&
        source->SampleCount() != destination->SampleCount()) {
        auto* resolved = new GLRenderBuffer(context, source->Format(), source->Width(), source->Height(), 1, true);
        resolved->AddRef();
        ok = own->Blit(context, current, resolved, nullptr, nullptr, sourceSubresource, 0, nullptr, nullptr, 0, 0);
        current->ReleaseRef();
        current = resolved;
    }
    if (ok && mirror) {
        auto* mirrored =
            new GLRenderBuffer(context, current->Format(), current->Width(), current->Height(), 1, true);
        mirrored->AddRef();
        const vec2<int> low{0, static_cast<int>(current->Height())};
        const vec2<int> high{static_cast<int>(current->Width()), 0};
        ok = own->Blit(context, current, mirrored, &low, &high, 0, 0, nullptr, nullptr, 0, 0);
        current->ReleaseRef();
        current = mirrored;
    }
    if (ok) {
        const vec2<int> sLow{sourceLower.x, sourceLower.y};
        const vec2<int> sHigh{sourceUpper.x, sourceUpper.y};
        ok = own->Blit(context, current, destination, &sLow, &sHigh, 0, 0, &dLow, &destinationUpper,
                       destinationSubresource, 0);
    }
    current->ReleaseRef();
    return ok;
}

bool GLFrameBuffer::ReadFrameBuffer(GLContext* context, GLFrameBufferAttachable* attachable, void* data,
                                    int subresource, int layer) {
    if (!context || !attachable || !data || attachable->Context() != context) return false;
    const _GLRasterFormat format = attachable->Format();
    if (format < 0 || format >= kRasterTableRows || GLTexture::IsCompressed(format)) return false;
    GLuint temporary = 0;
    glGenFramebuffers(1, &temporary);
    if (!temporary) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, temporary);
    bool ok = false;
    if (!AttachObject(GL_FRAMEBUFFER, AttachmentPoint(format), attachable, subresource, layer)) {
        Sys::Error(L"Unknown Texture type");
    } else {
        if (!IsColor(format)) {
            glReadBuffer(GL_NONE);
            glDrawBuffer(GL_NONE);
        }
        const std::uint32_t level = LevelOf(attachable, subresource);
        const std::uint32_t width = level < 32 ? std::max(1u, attachable->Width() >> level) : 1u;
        const std::uint32_t height = level < 32 ? std::max(1u, attachable->Height() >> level) : 1u;
        if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
            glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            const unsigned int size = GLTexture::sysDataSize(format);
            const unsigned int type = GLTexture::sysDataType(format);
            if ((format == 56 || format == 57) && size < 4) {
                // The table's client type writes 4 bytes per texel: read through a
                // temporary and keep the stored depth size of each texel.
                std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
                glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                             GLTexture::sysDataFormat(format), type, texels.data());
                PackDepthTexels(texels.data(), texels.size(), size, static_cast<unsigned char*>(data));
            } else {
                glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                             GLTexture::sysDataFormat(format), type, data);
            }
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            ok = true;
        }
    }
    GLContext* thread = context->Device() ? context->Device()->ThreadContext() : context;
    glBindFramebuffer(GL_FRAMEBUFFER, thread ? thread->BoundName(EGLFrameBuffer) : 0);
    glDeleteFramebuffers(1, &temporary);
    return ok;
}

void GLFrameBuffer::PresentBlit(GLFrameBufferAttachable* color, GLDrawable* drawable) {
    const int width = static_cast<int>(color->Width());
    const int height = static_cast<int>(color->Height());
    const int windowWidth = drawable->WindowWidth();
    const int windowHeight = drawable->WindowHeight();
    if (color->SampleCount() == 1 || (width == windowWidth && height == windowHeight)) {
        glBlitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    } else {
        const int w = std::min(width, windowWidth);
        const int h = std::min(height, windowHeight);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
}

bool GLFrameBuffer::SwapBuffers(GLFrameBufferAttachable* color, GLDrawable* drawable) {
    if (!color || !drawable) return false;
    for (int i = 0; i < mColorCount; ++i) {
        if (mColors[i].mObject == color && mColors[i].mSubresource == 0) {
            glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
            break;
        }
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    PresentBlit(color, drawable);
    if (mContext && mContext->DoubleBuffered()) drawable->SwapBuffers(mContext);
    else glFlush();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mName);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

bool GLFrameBuffer::SwapBuffers(GLFrameBufferAttachable* left, GLFrameBufferAttachable* right,
                                GLDrawable* drawable) {
    if (!left || !drawable) return false;
    const bool doubleBuffered = mContext && mContext->DoubleBuffered();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const bool stereo = right && right != left;
    if (stereo) glDrawBuffer(doubleBuffered ? GL_BACK_LEFT : GL_FRONT_LEFT);
    else glDrawBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
    PresentBlit(left, drawable);
    if (stereo) {
        glReadBuffer(GL_COLOR_ATTACHMENT1);
        glDrawBuffer(doubleBuffered ? GL_BACK_RIGHT : GL_FRONT_RIGHT);
        PresentBlit(right, drawable);
    }
    if (doubleBuffered) drawable->SwapBuffers(mContext);
    else glFlush();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mName);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

bool GLFrameBuffer::SwapVRBuffers(GLDrawable* drawable) {
    if (!mColors[0].mObject || !mColors[1].mObject || !drawable) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mName);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // The window's own buffer is drawn into: it takes no attachment as its
    // draw buffer (GL_INVALID_OPERATION), so its draw buffer stays.
    const int windowWidth = drawable->WindowWidth();
    const int windowHeight = drawable->WindowHeight();
    const int half = windowWidth / 2;
    for (int eye = 0; eye < 2; ++eye) {
        GLFrameBufferAttachable* object = mColors[eye].mObject;
        if (eye == 1) glReadBuffer(GL_COLOR_ATTACHMENT1);
        const int width = static_cast<int>(object->Width());
        const int height = static_cast<int>(object->Height());
        if (object->SampleCount() <= 1) {
            glBlitFramebuffer(0, 0, width, height, eye ? half : 0, 0, eye ? windowWidth : half, windowHeight,
                              GL_COLOR_BUFFER_BIT, GL_LINEAR);
        } else {
            const int w = std::min(half, width);
            const int h = std::min(windowHeight, height);
            glBlitFramebuffer(0, 0, w, h, eye ? w : 0, 0, eye ? 2 * w : w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
    }
    if (mContext && mContext->DoubleBuffered()) drawable->SwapBuffers(mContext);
    else glFlush();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mName);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

bool GLFrameBuffer::BlitToVRTextures(GLFrameBuffer* other) {
    if (!mColors[0].mObject || !mColors[1].mObject || !other) return false;
    const bool multisample = glIsEnabled(GL_MULTISAMPLE);
    if (multisample) glDisable(GL_MULTISAMPLE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mName);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, other->Name());
    for (int eye = 0; eye < 2; ++eye) {
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(eye);
        glReadBuffer(attachment);
        glDrawBuffer(attachment);
        const int width = static_cast<int>(mColors[eye].mObject->Width());
        const int height = static_cast<int>(mColors[eye].mObject->Height());
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glFlush();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mName);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    if (multisample) glEnable(GL_MULTISAMPLE);
    return true;
}

}  // namespace VRX::Devices
