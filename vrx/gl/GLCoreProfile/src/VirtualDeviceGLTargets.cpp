// Target binding of the OpenGL device: colour and depth targets on the main
// context's frame buffer, the drawable of a swap chain, viewport, scissor and
// depth range with the window's vertical flip, and whole or regional clears.

#include <algorithm>
#include <cmath>

#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/SwapChainGL.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"

namespace VRX::Devices {

namespace {

constexpr const wchar_t* kInvalidDevice = L"Virtual device now is invalid!";

template <class T>
void HoldTarget(T*& field, T* value) {
    if (value) value->AddRef();
    T* old = field;
    field = value;
    if (old) old->ReleaseRef();
}

// A float truncated towards zero into the int range (NaN gives 0).
int Truncate(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

VRX::Objects::_Box2 Box(float x0, float y0, float x1, float y1) {
    VRX::Objects::_Box2 box;
    box.mValues[0] = x0;
    box.mValues[1] = y0;
    box.mValues[2] = x1;
    box.mValues[3] = y1;
    return box;
}

}  // namespace

ATarget* VirtualDeviceGL::Target(int slot) const {
    return slot >= 0 && slot < _SDeviceStateSettings::kTargetSlots ? mSettings.mTargets[slot] : nullptr;
}

IBuffer* VirtualDeviceGL::UnorderedAccessViews(int slot) const {
    return slot >= 0 && slot < _SDeviceStateSettings::kTargetSlots ? mSettings.mUnorderedAccessViews[slot] : nullptr;
}

void VirtualDeviceGL::TargetToFrameBufferAttachment(ATarget* target, GLFrameBufferAttachment& attachment) {
    GLFrameBufferAttachable* object = nullptr;
    if (!target) {
        if (attachment.mObject) attachment.mObject->ReleaseRef();
        attachment = GLFrameBufferAttachment{};
        return;
    }
    switch (target->BitmapType()) {
        case eBitmapTarget:
            if (auto* t = dynamic_cast<TargetGL*>(target)) {
                object = t->TargetObject(false, false);
                attachment.mSubresource = t->SubResource();
            }
            break;
        case eBitmapSwapChain:
            if (auto* s = dynamic_cast<SwapChainGL*>(target)) object = s->BackBuffer();
            break;
        default: return;
    }
    if (object) object->AddRef();
    if (attachment.mObject) attachment.mObject->ReleaseRef();
    attachment.mObject = object;
}

bool VirtualDeviceGL::SetTargets(int count, ATarget** targets, ATarget* depth, bool sRGB, bool resetViewport) {
    if (!mValid || !mMainContext) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    GLFrameBuffer* frame = FrameBuffer();
    if (count == 0) {
        if (targets || depth) return false;
        if (frame) frame->Unbind();
        return true;
    }
    if (count < 0 || !targets || !AVirtualDevice::SetTargets(count, targets, depth, sRGB, resetViewport))
        return false;
    GLDrawable* drawable = nullptr;
    for (int i = 0; i < count; ++i) {
        ATarget* t = targets[i];
        if (!t || t->BitmapType() != eBitmapSwapChain) continue;
        auto* chain = dynamic_cast<SwapChainGL*>(t);
        const ACreationParameters* parameters = chain ? chain->CreationParameters() : nullptr;
        if (parameters && parameters->mSwitch1) break;
        if (parameters && parameters->mImplementation) return false;
        drawable = chain ? chain->GetGLDrawable() : nullptr;
        break;
    }
    GLContext* context = ThreadContext();
    unsigned char changed = 0;
    if (!context || !context->MakeContextCurrent(drawable, &changed, nullptr)) return false;
    if (sRGB != mFramebufferSRGB || changed) {
        mFramebufferSRGB = sRGB;
        sRGB ? glEnable(GL_FRAMEBUFFER_SRGB) : glDisable(GL_FRAMEBUFFER_SRGB);
    }
    // With shared contexts the thread context's own frame buffer is bound
    // and refreshed; otherwise the main context's.
    GLContext* owner = mUseSharedContexts ? context : mMainContext;
    frame = owner->FrameBuffer();
    owner->RefreshObjectBindings();
    if (!frame) return false;
    frame->Bind();
    bool same = depth == mSettings.mDepthStencilTarget && count == mSettings.mTargetCount;
    for (int i = 0; same && i < count; ++i) same = targets[i] == mSettings.mTargets[i];
    if (same) return true;
    GLFrameBufferAttachment attachments[_SDeviceStateSettings::kTargetSlots];
    for (int i = 0; i < count; ++i) TargetToFrameBufferAttachment(targets[i], attachments[i]);
    const bool attached = frame->AttachColors(count, attachments);
    for (int i = 0; i < count; ++i)
        if (attachments[i].mObject) attachments[i].mObject->ReleaseRef();
    if (!attached) return false;
    for (int i = 0; i < count; ++i) HoldTarget(mSettings.mTargets[i], targets[i]);
    for (int i = count; i < _SDeviceStateSettings::kTargetSlots; ++i)
        HoldTarget(mSettings.mTargets[i], static_cast<ATarget*>(nullptr));
    mSettings.mTargetCount = count;
    if (depth != mSettings.mDepthStencilTarget) {
        GLFrameBufferAttachment attachment;
        bool ok = true;
        if (!depth) {
            ok = frame->AttachDepthStencil(GLFrameBufferAttachment{});
        } else if (depth->Format() == VRX::Objects::EFORMAT_D24S8) {
            TargetToFrameBufferAttachment(depth, attachment);
            ok = frame->AttachDepthStencil(attachment);
        } else if (depth->Format() == VRX::Objects::EFORMAT_D24X8 ||
                   depth->Format() == VRX::Objects::EFORMAT_D32_FLOAT) {
            TargetToFrameBufferAttachment(depth, attachment);
            ok = frame->AttachDepth(attachment) && frame->AttachStencil(GLFrameBufferAttachment{});
        }
        if (attachment.mObject) attachment.mObject->ReleaseRef();
        if (!ok) return false;
        HoldTarget(mSettings.mDepthStencilTarget, depth);
    }
    if (changed) {
        if (mSettings.mBlendState) BlendState(mSettings.mBlendState, true);
        if (mSettings.mDepthStencilState) DepthStencilState(mSettings.mDepthStencilState, true);
        if (mSettings.mRasterizerState) RasterizerState(mSettings.mRasterizerState, true);
        owner->RefreshObjectBindings();
    }
    if (resetViewport) {
        Viewport(nullptr);
        ScissorBox(nullptr);
    }
    DepthRange(DepthRange());
    const unsigned int status = frame->CheckFramebufferStatus();
    bool anyColour = false;
    for (int i = 0; i < count; ++i) anyColour = anyColour || targets[i];
    if (anyColour) return status == GL_FRAMEBUFFER_COMPLETE;
    // A depth-only frame buffer: GL 4 reports it complete, older drivers
    // report the missing colour attachment; both are accepted.
    return status == GL_FRAMEBUFFER_COMPLETE || status == GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT;
}

bool VirtualDeviceGL::Viewport(const VRX::Objects::_Box2* box) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    ATarget* first = mSettings.mTargetCount > 0 ? mSettings.mTargets[0] : nullptr;
    if (box) {
        mSettings.mViewport = *box;
        const float* v = box->mValues;
        // GL refuses negative sizes: an inverted box is stored only.
        if (first && first->Width() >= v[2] && first->Height() >= v[3] && v[0] <= v[2] && v[1] <= v[3]) {
            glViewport(Truncate(v[0]), Truncate(static_cast<float>(first->Height()) - v[3]), Truncate(v[2] - v[0]),
                       Truncate(v[3] - v[1]));
        }
        return true;
    }
    if (!first) return true;
    glViewport(0, 0, first->Width(), first->Height());
    mSettings.mViewport = Box(0.0f, 0.0f, static_cast<float>(first->Width()),
                                              static_cast<float>(first->Height()));
    return true;
}

bool VirtualDeviceGL::ScissorBox(const VRX::Objects::_Box2* box) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    ATarget* first = mSettings.mTargetCount > 0 ? mSettings.mTargets[0] : nullptr;
    if (!first) {
        mSettings.mScissorBox = Box(0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
    if (box) {
        mSettings.mScissorBox = *box;
        const float* v = box->mValues;
        const int width = Truncate(v[2] - v[0]);
        const int height = Truncate(v[3] - v[1]);
        // GL refuses negative sizes (GL_INVALID_VALUE): an inverted box
        // scissors everything away instead.
        glScissor(Truncate(v[0]), Truncate(static_cast<float>(first->Height()) - v[3]), std::max(0, width),
                  std::max(0, height));
        return true;
    }
    mSettings.mScissorBox = Box(0.0f, 0.0f, static_cast<float>(first->Width()),
                                                static_cast<float>(first->Height()));
    glScissor(0, 0, first->Width(), first->Height());
    return true;
}

bool VirtualDeviceGL::DepthRange(vec2<float> range) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    mSettings.mDepthRange = range;
    glDepthRange(range.x, range.y);
    return true;
}

bool VirtualDeviceGL::Clear(EClearFlags flags, const vec4<float>& colour, float depth, int stencil) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    const bool scissorOn = mSettings.mRasterizerState && mSettings.mRasterizerState->ScissorEnable;
    return Clear(flags, colour, depth, stencil, scissorOn);
}

bool VirtualDeviceGL::Clear(EClearFlags flags, const vec4<float>& colour, float depth, int stencil, bool scissorOn) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if ((flags & 7) == 0) return true;
    GLbitfield bits = 0;
    if (flags & 1) {
        glClearColor(colour.x, colour.y, colour.z, colour.w);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & 2) {
        glClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & 4) {
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (scissorOn) glDisable(GL_SCISSOR_TEST);
    const ABlendState* blend = mSettings.mBlendState;
    const ADepthStencilState* depthStencil = mSettings.mDepthStencilState;
    // Before any state was applied the masks are taken as closed, so a clear
    // always opens and then restores them.
    const int writeMask = blend ? blend->Targets[0].WriteMask : 0;
    const bool depthWrite = depthStencil && depthStencil->DepthWriteEnable;
    const int stencilMask = depthStencil ? depthStencil->StencilWriteMask : 0;
    const bool openColour = (flags & 1) && writeMask != 15;
    const bool openDepth = (flags & 2) && !depthWrite;
    const bool openStencil = (flags & 4) && stencilMask != 255;
    if (openColour) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (openDepth) glDepthMask(GL_TRUE);
    if (openStencil) glStencilMask(0xFFFFFFFFu);
    glClear(bits);
    if (openColour) {
        bool channels[4];
        mapEColorWriteEnableToGL(writeMask, channels);
        glColorMask(channels[0], channels[1], channels[2], channels[3]);
    }
    if (openDepth) glDepthMask(GL_FALSE);
    if (openStencil) glStencilMask(static_cast<GLuint>(stencilMask));
    if (scissorOn) glEnable(GL_SCISSOR_TEST);
    return true;
}

bool VirtualDeviceGL::ClearRegion(const vec2<int>& minimum, const vec2<int>& maximum, EClearFlags flags,
                                  const vec4<float>& colour, float depth, int stencil) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (minimum.x >= maximum.x || minimum.y >= maximum.y) return true;
    const float* v = mSettings.mViewport.mValues;
    if (!(maximum.x >= v[0] && maximum.y >= v[1] && minimum.x <= v[2] && minimum.y <= v[3])) return true;
    const VRX::Objects::_Box2 clipped = Box(std::max(static_cast<float>(minimum.x), v[0]),
                                      std::max(static_cast<float>(minimum.y), v[1]),
                                      std::min(static_cast<float>(maximum.x), v[2]),
                                      std::min(static_cast<float>(maximum.y), v[3]));
    const VRX::Objects::_Box2 saved = mSettings.mScissorBox;
    const ARasterizerState* rasterizer = mSettings.mRasterizerState;
    const bool enable = rasterizer && !rasterizer->ScissorEnable;
    if (enable) glEnable(GL_SCISSOR_TEST);
    ScissorBox(&clipped);
    Clear(flags, colour, depth, stencil, false);
    ScissorBox(&saved);
    if (enable) glDisable(GL_SCISSOR_TEST);
    return true;
}

}  // namespace VRX::Devices
