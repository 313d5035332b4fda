// Render-state application of the OpenGL device: blend, rasterizer,
// depth-stencil and sampler states with redundant calls filtered against the
// current state, clip distances, the state dump and the value mappings.

#include <cmath>
#include <cstring>

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/states/StateBlock.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLObject.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"
#include "vrx/gl/GLCoreProfile/SwapChainGL.h"
#include "vrx/gl/GLCoreProfile/TargetGL.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"
#include "vrx/objects/surfaces/XPlaneSet.h"

namespace VRX::Devices {

namespace {

constexpr const wchar_t* kInvalidDevice = L"Virtual device now is invalid!";

template <class T>
void HoldState(T*& field, T* value) {
    if (value) value->AddRef();
    T* old = field;
    field = value;
    if (old) old->ReleaseRef();
}

void Switch(unsigned int capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

float DepthBiasOf(const ARasterizerState& s) {
    return s.DepthBiasIsFloat ? s.DepthBiasFloat() : static_cast<float>(s.DepthBiasInt()) * 5.9604645e-8f;
}

bool Differs(float a, float b) { return !(std::fabs(a - b) < 1e-7f); }

// The lowest n bits set, n the number of enabled planes of the set.
unsigned ClipMask(const VRX::Objects::APlaneSetBase* set) {
    if (!set) return 0;
    int n = 0;
    const int count = set->mPlaneCount < 16 ? set->mPlaneCount : 16;
    for (int i = 0; i < count; ++i) n += (set->mEnableMask >> i) & 1;
    return n >= 32 ? ~0u : (1u << n) - 1u;
}

void ApplyClipStateNOP(bool, int) {}
void ApplyClipStateGL(bool enable, int plane) { Switch(GL_CLIP_DISTANCE0 + static_cast<unsigned>(plane), enable); }
void (*const ApplyClipState[2])(bool, int) = {&ApplyClipStateNOP, &ApplyClipStateGL};

}  // namespace

// ---- Mappings

unsigned int VirtualDeviceGL::mapEBlendToGL(int blend) const {
    switch (blend) {
        case 1: return GL_ZERO;
        case 2: return GL_ONE;
        case 3: return GL_SRC_COLOR;
        case 4: return GL_ONE_MINUS_SRC_COLOR;
        case 5: case 12: return GL_SRC_ALPHA;
        case 6: case 13: return GL_ONE_MINUS_SRC_ALPHA;
        case 7: return GL_DST_ALPHA;
        case 8: return GL_ONE_MINUS_DST_ALPHA;
        case 9: return GL_DST_COLOR;
        case 10: return GL_ONE_MINUS_DST_COLOR;
        case 11: return GL_SRC_ALPHA_SATURATE;
        case 14: return GL_CONSTANT_COLOR;
        case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

int VirtualDeviceGL::mapGLToEBlend(unsigned int value) const {
    switch (value) {
        case GL_ZERO: return 1;
        case GL_SRC_COLOR: return 3;
        case GL_ONE_MINUS_SRC_COLOR: return 4;
        case GL_SRC_ALPHA: return 5;
        case GL_ONE_MINUS_SRC_ALPHA: return 6;
        case GL_DST_ALPHA: return 7;
        case GL_ONE_MINUS_DST_ALPHA: return 8;
        case GL_DST_COLOR: return 9;
        case GL_ONE_MINUS_DST_COLOR: return 10;
        case GL_SRC_ALPHA_SATURATE: return 11;
        case GL_CONSTANT_COLOR: return 14;
        case GL_ONE_MINUS_CONSTANT_COLOR: return 15;
        default: return 2;
    }
}

unsigned int VirtualDeviceGL::mapBlendOperationToGL(int operation) const {
    switch (operation) {
        case 2: return GL_FUNC_SUBTRACT;
        case 3: return GL_FUNC_REVERSE_SUBTRACT;
        case 4: return mCaps && Caps().SupportsBlendOperationState(eBlendOpMin) ? GL_MIN : GL_FUNC_ADD;
        case 5: return mCaps && Caps().SupportsBlendOperationState(eBlendOpMax) ? GL_MAX : GL_FUNC_ADD;
        default: return GL_FUNC_ADD;
    }
}

int VirtualDeviceGL::mapGLToBlendOperation(unsigned int value) const {
    switch (value) {
        case GL_FUNC_SUBTRACT: return 2;
        case GL_FUNC_REVERSE_SUBTRACT: return 3;
        case GL_MIN: return mCaps && Caps().SupportsBlendOperationState(eBlendOpMin) ? 4 : 1;
        case GL_MAX: return mCaps && Caps().SupportsBlendOperationState(eBlendOpMax) ? 5 : 1;
        default: return 1;
    }
}

void VirtualDeviceGL::mapEColorWriteEnableToGL(int mask, bool channels[4]) const {
    channels[0] = mask == 1 || mask == 7 || mask == 15;
    channels[1] = mask == 2 || mask == 7 || mask == 15;
    channels[2] = mask == 4 || mask == 7 || mask == 15;
    channels[3] = mask == 8 || mask == 15;
}

int VirtualDeviceGL::mapGLToEColorWriteEnable(const bool channels[4]) const {
    if (channels[0] && channels[1] && channels[2]) return channels[3] ? 15 : 7;
    if (channels[0]) return 1;
    if (channels[1]) return 2;
    if (channels[2]) return 4;
    if (channels[3]) return 8;
    return 0;
}

unsigned int VirtualDeviceGL::mapECompareToGL(int compare, unsigned int fallback) const {
    return compare >= 1 && compare <= 8 ? static_cast<unsigned int>(compare) + 0x1FF : fallback;
}

int VirtualDeviceGL::mapGLToECompare(unsigned int value, int fallback) const {
    return value >= GL_NEVER && value <= GL_ALWAYS ? static_cast<int>(value - 0x1FF) : fallback;
}

unsigned int VirtualDeviceGL::mapEStencilOperationToGL(int operation, bool wrap) const {
    switch (operation) {
        case 2: return GL_ZERO;
        case 3: return GL_REPLACE;
        case 4: return GL_INCR;
        case 5: return GL_DECR;
        case 6: return GL_INVERT;
        case 7: return wrap ? GL_INCR_WRAP : GL_INCR;
        case 8: return wrap ? GL_DECR_WRAP : GL_DECR;
        default: return GL_KEEP;
    }
}

int VirtualDeviceGL::mapGLToStencilOperation(unsigned int value, bool saturating) const {
    switch (value) {
        case GL_ZERO: return 2;
        case GL_REPLACE: return 3;
        case GL_INVERT: return 6;
        case GL_INCR_WRAP: return 7;
        case GL_DECR_WRAP: return 8;
        case GL_INCR: return saturating ? 4 : 7;
        case GL_DECR: return saturating ? 5 : 8;
        default: return 1;
    }
}

// ---- Realisation

bool VirtualDeviceGL::RealizeBlendState(ABlendState* state) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (state && !state->DeviceObjectHolder()) state->DeviceObject(new DeviceObjectWrapperGL);
    return true;
}

bool VirtualDeviceGL::RealizeRasterizerState(ARasterizerState* state) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (state && !state->DeviceObjectHolder()) state->DeviceObject(new DeviceObjectWrapperGL);
    return true;
}

bool VirtualDeviceGL::RealizeDepthStencilState(ADepthStencilState* state) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (state && !state->DeviceObjectHolder()) state->DeviceObject(new DeviceObjectWrapperGL);
    return true;
}

bool VirtualDeviceGL::RealizeSamplerState(ASamplerState* state) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (state && !state->DeviceObjectHolder()) state->DeviceObject(new DeviceObjectWrapperGL);
    return true;
}

// ---- Blend, rasterizer and depth-stencil states

bool VirtualDeviceGL::BlendState(ABlendState* state, bool force) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (!state) state = mSettings.mDefaultBlendState;
    ABlendState* current = mSettings.mBlendState;
    if (state == current && current && !force) return true;
    if (!state || !RealizeBlendState(state)) return false;
    const bool full = force || !current;
    const BlendTarget& t = state->Targets[0];
    const BlendTarget* c = current ? &current->Targets[0] : nullptr;
    const vec4<float>& f = state->BlendFactor;
    if (full || Differs(f.x, current->BlendFactor.x) || Differs(f.y, current->BlendFactor.y) ||
        Differs(f.z, current->BlendFactor.z) || Differs(f.w, current->BlendFactor.w)) {
        glBlendColor(f.x, f.y, f.z, f.w);
        ++mStateCalls;
    }
    if (full || t.BlendEnable != c->BlendEnable) {
        Switch(GL_BLEND, t.BlendEnable);
        ++mStateCalls;
    }
    const int alphaSource = state->AlphaSourceBlend(0), alphaDestination = state->AlphaDestinationBlend(0);
    if (full || t.SourceBlend != c->SourceBlend || t.DestinationBlend != c->DestinationBlend ||
        alphaSource != current->AlphaSourceBlend(0) || alphaDestination != current->AlphaDestinationBlend(0)) {
        glBlendFuncSeparate(mapEBlendToGL(t.SourceBlend), mapEBlendToGL(t.DestinationBlend),
                            mapEBlendToGL(alphaSource), mapEBlendToGL(alphaDestination));
        ++mStateCalls;
    }
    glBlendEquationSeparate(mapBlendOperationToGL(t.BlendOperation), mapBlendOperationToGL(t.AlphaBlendOperation));
    ++mStateCalls;
    if (full || t.WriteMask != c->WriteMask) {
        bool channels[4];
        mapEColorWriteEnableToGL(t.WriteMask, channels);
        glColorMask(channels[0], channels[1], channels[2], channels[3]);
        ++mStateCalls;
    }
    HoldState(mSettings.mBlendState, state);
    state->FrameStamp(Sys::FrameStamp());
    return true;
}

bool VirtualDeviceGL::RasterizerState(ARasterizerState* state, bool force) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (!state) state = mSettings.mDefaultRasterizerState;
    ARasterizerState* current = mSettings.mRasterizerState;
    if (state == current && current && !force) return true;
    if (!state || !RealizeRasterizerState(state)) return false;
    const bool full = force || !current;
    if (full || state->CullMode != current->CullMode) {
        switch (state->CullMode) {
            case eCullNone: glDisable(GL_CULL_FACE); ++mStateCalls; break;
            case eCullFront: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); mStateCalls += 2; break;
            case eCullBack: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); mStateCalls += 2; break;
            default: break;
        }
    }
    if (full || state->FillMode != current->FillMode) {
        if (state->FillMode == eFillWireframe) {
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            ++mStateCalls;
        } else if (state->FillMode == eFillSolid) {
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            ++mStateCalls;
        }
    }
    if (full || !(state->PointSize == current->PointSize)) {
        glPointSize(state->PointSize);
        ++mStateCalls;
    }
    if (full || state->ScissorEnable != current->ScissorEnable) {
        Switch(GL_SCISSOR_TEST, state->ScissorEnable);
        ++mStateCalls;
    }
    if (full || state->MultisampleEnable != current->MultisampleEnable) {
        Switch(GL_MULTISAMPLE, state->MultisampleEnable);
        ++mStateCalls;
    }
    if (full || state->AntialiasedLineEnable != current->AntialiasedLineEnable) {
        Switch(GL_LINE_SMOOTH, state->AntialiasedLineEnable);
        ++mStateCalls;
    }
    const float bias = DepthBiasOf(*state);
    if (full || bias != DepthBiasOf(*current) || state->SlopeScaledDepthBias != current->SlopeScaledDepthBias) {
        glPolygonOffset(state->SlopeScaledDepthBias, 4194304.0f * bias);
        ++mStateCalls;
    }
    Switch(GL_POLYGON_OFFSET_FILL, state->SlopeScaledDepthBias != 0.0f || bias != 0.0f);
    ++mStateCalls;
    HoldState(mSettings.mRasterizerState, state);
    state->FrameStamp(Sys::FrameStamp());
    return true;
}

bool VirtualDeviceGL::DepthStencilState(ADepthStencilState* state, bool force) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (!state) state = mSettings.mDefaultDepthStencilState;
    ADepthStencilState* current = mSettings.mDepthStencilState;
    if (state == current && current && !force) return true;
    if (!state || !RealizeDepthStencilState(state)) return false;
    const bool full = force || !current;
    if (full || state->DepthEnable != current->DepthEnable) {
        Switch(GL_DEPTH_TEST, state->DepthEnable);
        ++mStateCalls;
    }
    if (full || state->DepthWriteEnable != current->DepthWriteEnable) {
        glDepthMask(state->DepthWriteEnable);
        ++mStateCalls;
    }
    if (full || state->DepthFunction != current->DepthFunction) {
        glDepthFunc(mapECompareToGL(state->DepthFunction, GL_LESS));
        ++mStateCalls;
    }
    if (full || state->StencilEnable != current->StencilEnable) {
        Switch(GL_STENCIL_TEST, state->StencilEnable);
        ++mStateCalls;
    }
    const _SStencilOperation& front = state->FrontFace;
    const _SStencilOperation& back = state->BackFace;
    if (full || state->StencilReadMask != current->StencilReadMask ||
        state->ReferenceStencil != current->ReferenceStencil || back.mCompare != current->BackFace.mCompare ||
        front.mCompare != current->FrontFace.mCompare) {
        const unsigned int frontFunction = mapECompareToGL(front.mCompare, GL_ALWAYS);
        if (front.mCompare == back.mCompare) {
            glStencilFunc(frontFunction, state->ReferenceStencil, state->StencilReadMask);
            ++mStateCalls;
        } else {
            glStencilFuncSeparate(GL_FRONT, frontFunction, state->ReferenceStencil, state->StencilReadMask);
            glStencilFuncSeparate(GL_BACK, mapECompareToGL(back.mCompare, GL_ALWAYS), state->ReferenceStencil,
                                  state->StencilReadMask);
            mStateCalls += 2;
        }
    }
    if (full || state->StencilWriteMask != current->StencilWriteMask) {
        glStencilMask(state->StencilWriteMask);
        ++mStateCalls;
    }
    if (full || !(front == current->FrontFace) || !(back == current->BackFace)) {
        auto op = [this](int operation) { return mapEStencilOperationToGL(operation, true); };
        if (!(front == back)) {
            glStencilOpSeparate(GL_BACK, op(back.mStencilFail), op(back.mDepthFail), op(back.mPass));
            glStencilOpSeparate(GL_FRONT, op(front.mStencilFail), op(front.mDepthFail), op(front.mPass));
            mStateCalls += 2;
        } else {
            glStencilOp(op(back.mStencilFail), op(back.mDepthFail), op(back.mPass));
            ++mStateCalls;
        }
    }
    HoldState(mSettings.mDepthStencilState, state);
    state->FrameStamp(Sys::FrameStamp());
    return true;
}

// ---- Samplers

bool VirtualDeviceGL::SetSamplerState(EShaderType stage, int index, ASamplerState* state, bool force) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (!state) state = mSettings.mDefaultSamplerState;
    if (!state || !RealizeSamplerState(state)) return false;
    // A slot outside the sixteen of a stage is refused.
    if (index < 0 || index >= _SDeviceStateSettings::kSamplerSlots) return false;
    IBaseRaster* raster = nullptr;
    const int row = _SDeviceStateSettings::StageRow(stage);
    if (stage >= 1 && stage <= 3 && row >= 0) {
        if (!force && mSettings.mSamplers[row][index] == state) return true;
        raster = mSettings.mTextures[row][index];
        mSettings.mSamplers[row][index] = state;
    } else {
        Sys::Error(L"bad shader target in set samplers");
    }
    state->FrameStamp(Sys::FrameStamp());
    if (!raster) return true;
    GLTexture* texture = nullptr;
    switch (raster->BitmapType()) {
        case eBitmapTexture:
            if (auto* t = dynamic_cast<TextureGL*>(raster)) {
                t->FrameStamp(Sys::FrameStamp());
                if (!t->Texture()) t->Activate();
                texture = t->Texture();
            }
            break;
        case eBitmapTarget:
            if (auto* t = dynamic_cast<TargetGL*>(raster)) texture = t->TargetObject(true, false);
            break;
        case eBitmapSwapChain:
            if (auto* t = dynamic_cast<SwapChainGL*>(raster))
                texture = dynamic_cast<GLTexture*>(static_cast<GLObject*>(t->DeviceObject(true, false, false)));
            break;
        default: return true;
    }
    if (texture) texture->ApplySamplerState(*state, false);
    return true;
}

// ---- Clip planes

VRX::Objects::APlaneSetBase* VirtualDeviceGL::ClippingPlanes() const {
    return static_cast<VRX::Objects::APlaneSetBase*>(mSettings.mClippingPlanes);
}

bool VirtualDeviceGL::ClippingPlanes(VRX::Objects::APlaneSetBase* set, ADrawContext&) {
    AVirtualDevice* owner = RealDevice();
    if (!owner || !owner->IsValid()) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    const unsigned newMask = ClipMask(set);
    const unsigned oldMask = ClipMask(ClippingPlanes());
    if (newMask == oldMask) return true;
    for (int distance = 0; distance < 8; ++distance) {
        const bool bit = (newMask >> distance) & 1u;
        ApplyClipState[bit != (((oldMask >> distance) & 1u) != 0)](bit, distance);
    }
    if (set != ClippingPlanes()) {
        VRX::Objects::ARefCounted* planes = set;
        HoldState(mSettings.mClippingPlanes, planes);
    }
    return true;
}

// ---- State dump

bool VirtualDeviceGL::DumpHWState(AStateBlock& block) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    auto integer = [](unsigned int name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    };
    auto real = [](unsigned int name) {
        GLfloat value = 0.0f;
        glGetFloatv(name, &value);
        unsigned int bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    };
    auto enabled = [](unsigned int name) { return glIsEnabled(name) ? 1 : 0; };
    if (!glIsEnabled(GL_CULL_FACE)) {
        block.Write(0, 1u);
    } else {
        const GLint mode = integer(GL_CULL_FACE_MODE);
        if (mode == GL_BACK) block.Write(0, 3u);
        else if (mode == GL_FRONT) block.Write(0, 2u);
    }
    block.Write(1, integer(GL_FRONT_FACE) == GL_CCW ? 1u : 0u);
    block.Write(10, static_cast<unsigned>(enabled(GL_SCISSOR_TEST)));
    block.Write(9, static_cast<unsigned>(enabled(GL_MULTISAMPLE)));
    block.Write(8, static_cast<unsigned>(enabled(GL_LINE_SMOOTH)));
    block.Write(7, static_cast<unsigned>(enabled(GL_POLYGON_OFFSET_FILL)));
    block.Write(6, real(GL_POLYGON_OFFSET_FACTOR));
    block.Write(4, real(GL_POLYGON_OFFSET_UNITS));
    block.Write(5, static_cast<unsigned>(-1));
    block.Write(11, real(GL_POINT_SIZE));
    GLfloat colour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_BLEND_COLOR, colour);
    unsigned int packed = 0;
    for (int i = 0; i < 4; ++i) {
        // Components are clamped to 0..255 before packing, so none spills
        // into its neighbour.
        const float scaled = colour[i] * 255.0f;
        const unsigned int c = !(scaled > 0.0f) ? 0u : scaled >= 255.0f ? 255u : static_cast<unsigned int>(scaled);
        packed |= c << (24 - 8 * i);
    }
    block.Write(20, packed);
    block.Write(15, static_cast<unsigned>(enabled(GL_BLEND)));
    block.Write(18, static_cast<unsigned>(mapGLToEBlend(static_cast<unsigned>(integer(GL_BLEND_SRC_RGB)))));
    block.Write(17, static_cast<unsigned>(mapGLToEBlend(static_cast<unsigned>(integer(GL_BLEND_DST_RGB)))));
    block.Write(14, static_cast<unsigned>(mapGLToEBlend(static_cast<unsigned>(integer(GL_BLEND_SRC_ALPHA)))));
    block.Write(13, static_cast<unsigned>(mapGLToEBlend(static_cast<unsigned>(integer(GL_BLEND_DST_ALPHA)))));
    block.Write(16, static_cast<unsigned>(
                        mapGLToBlendOperation(static_cast<unsigned>(integer(GL_BLEND_EQUATION_RGB)))));
    block.Write(12, static_cast<unsigned>(
                        mapGLToBlendOperation(static_cast<unsigned>(integer(GL_BLEND_EQUATION_ALPHA)))));
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const bool channels[4] = {mask[0] != 0, mask[1] != 0, mask[2] != 0, mask[3] != 0};
    block.Write(19, static_cast<unsigned>(mapGLToEColorWriteEnable(channels)));
    block.Write(21, static_cast<unsigned>(enabled(GL_DEPTH_TEST)));
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    block.Write(23, depthWrite ? 1u : 0u);
    block.Write(22, static_cast<unsigned>(mapGLToECompare(static_cast<unsigned>(integer(GL_DEPTH_FUNC)), 2)));
    block.Write(28, static_cast<unsigned>(enabled(GL_STENCIL_TEST)));
    block.Write(31, static_cast<unsigned>(mapGLToECompare(static_cast<unsigned>(integer(GL_STENCIL_FUNC)), 8)));
    block.Write(35, static_cast<unsigned>(integer(GL_STENCIL_REF)));
    block.Write(33, static_cast<unsigned>(integer(GL_STENCIL_VALUE_MASK)));
    block.Write(26, static_cast<unsigned>(mapGLToECompare(static_cast<unsigned>(integer(GL_STENCIL_BACK_FUNC)), 8)));
    block.Write(34, static_cast<unsigned>(integer(GL_STENCIL_WRITEMASK)));
    auto op = [&](unsigned int name) {
        return static_cast<unsigned>(mapGLToStencilOperation(static_cast<unsigned>(integer(name)), true));
    };
    block.Write(30, op(GL_STENCIL_FAIL));
    block.Write(29, op(GL_STENCIL_PASS_DEPTH_FAIL));
    block.Write(32, op(GL_STENCIL_PASS_DEPTH_PASS));
    block.Write(25, op(GL_STENCIL_BACK_FAIL));
    block.Write(24, op(GL_STENCIL_BACK_PASS_DEPTH_FAIL));
    block.Write(27, op(GL_STENCIL_BACK_PASS_DEPTH_PASS));
    return true;
}

}  // namespace VRX::Devices
