#include "vrx/gl/VRXFX/SamplerState.h"

#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/VRXFX/Annotation.h"
#include "vrx/gl/VRXFX/Uniform.h"

namespace VRX::Devices::VRXFX {

namespace {
State MakeState(unsigned name, State::Form form) {
    State s;
    s.name = name;
    s.form = form;
    return s;
}
}  // namespace

SamplerState::SamplerState(const char* name) : mName(Objects::InternA(name ? name : "")) {}

SamplerState::~SamplerState() { delete mAnnotations; }

void SamplerState::SetName(const char* name) { mName = Objects::InternA(name ? name : ""); }

void SamplerState::SetAnnotations(FXAnnotation* annotations) {
    if (annotations == mAnnotations) return;
    delete mAnnotations;
    mAnnotations = annotations;
}

State* SamplerState::FindFirst(unsigned state) {
    for (State& s : mStates) {
        if (s.name == state) return &s;
    }
    return nullptr;
}

void SamplerState::AddState(unsigned state, unsigned value) {
    State s = MakeState(state, State::kUnsigned);
    s.value.u[0] = value;
    mStates.push_back(s);
}

void SamplerState::AddState(unsigned state, float value) {
    State s = MakeState(state, State::kFloat);
    s.value.f[0] = value;
    mStates.push_back(s);
}

void SamplerState::AddState(unsigned state, float r, float g, float b, float a) {
    State s = MakeState(state, State::kFourFloats);
    s.value.f[0] = r;
    s.value.f[1] = g;
    s.value.f[2] = b;
    s.value.f[3] = a;
    mStates.push_back(s);
}

void SamplerState::SetState(unsigned state, unsigned value) {
    if (State* s = FindFirst(state)) {
        s->form = State::kUnsigned;
        s->value = {};
        s->value.u[0] = value;
    } else {
        AddState(state, value);
    }
}

void SamplerState::SetState(unsigned state, float value) {
    if (State* s = FindFirst(state)) {
        s->form = State::kFloat;
        s->value = {};
        s->value.f[0] = value;
    } else {
        AddState(state, value);
    }
}

void SamplerState::SetState(unsigned state, float r, float g, float b, float a) {
    if (State* s = FindFirst(state)) {
        s->form = State::kFourFloats;
        s->value.f[0] = r;
        s->value.f[1] = g;
        s->value.f[2] = b;
        s->value.f[3] = a;
    } else {
        AddState(state, r, g, b, a);
    }
}

void SamplerState::AddTexture(const char* name) { mTextureName = name ? Objects::InternA(name) : nullptr; }

bool SamplerState::SetTextureObj(TextureVarVariable* record) {
    if (!record || record->target != mTarget) return false;
    mTextureObj = record;
    record->samplerState = this;
    return true;
}

bool SamplerState::Apply(float maxAnisotropy, bool, bool, bool srgbDecode) {
    // A state without its texture object has nothing to apply to.
    if (!mTextureObj) return false;
    if (mTarget == GL_TEXTURE_2D_MULTISAMPLE) return true;
    glBindTexture(mTarget, mTextureObj->glTexture);
    bool applied = false;
    bool minIsLinearMipLinear = false;
    bool magIsLinear = false;
    for (const State& s : mStates) {
        switch (s.name) {
            case GL_TEXTURE_BORDER_COLOR:
                glTexParameterfv(mTarget, s.name, s.value.f);
                applied = true;
                break;
            case GL_TEXTURE_MAG_FILTER: {
                unsigned v = s.value.u[0];
                magIsLinear = v == GL_LINEAR;
                if (v == GL_LINEAR_MIPMAP_NEAREST || v == GL_LINEAR_MIPMAP_LINEAR) v = GL_LINEAR;
                glTexParameteri(mTarget, s.name, GLint(v));
                applied = true;
                break;
            }
            case GL_TEXTURE_MIN_FILTER: {
                unsigned v = s.value.u[0];
                minIsLinearMipLinear = v == GL_LINEAR_MIPMAP_LINEAR;
                if (v == GL_NEAREST_MIPMAP_NEAREST || v == GL_NEAREST_MIPMAP_LINEAR) v = GL_NEAREST;
                glTexParameteri(mTarget, s.name, GLint(v));
                applied = true;
                break;
            }
            case GL_TEXTURE_WRAP_S:
            case GL_TEXTURE_WRAP_T:
            case GL_TEXTURE_WRAP_R:
                glTexParameteri(mTarget, s.name, GLint(s.value.u[0]));
                applied = true;
                break;
            case GL_TEXTURE_MIN_LOD:
            case GL_TEXTURE_MAX_LOD:
            case GL_TEXTURE_LOD_BIAS:
                glTexParameterf(mTarget, s.name, s.value.f[0]);
                applied = true;
                break;
            default:
                break;
        }
    }
    glTexParameteri(mTarget, GL_TEXTURE_SRGB_DECODE_EXT, srgbDecode ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
    if (minIsLinearMipLinear && magIsLinear && maxAnisotropy > 0.0f) {
        glTexParameterf(mTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
    }
    return applied;
}

StateGroupBase::StateGroupBase(const char* name) : mName(Objects::InternA(name ? name : "")) {}

StateGroupBase::~StateGroupBase() { delete mAnnotations; }

void StateGroupBase::SetAnnotations(FXAnnotation* annotations) {
    if (annotations == mAnnotations) return;
    delete mAnnotations;
    mAnnotations = annotations;
}

namespace {
State Unsigned(unsigned state, unsigned v) {
    State s = MakeState(state, State::kUnsigned);
    s.value.u[0] = v;
    return s;
}
State Float(unsigned state, float v) {
    State s = MakeState(state, State::kFloat);
    s.value.f[0] = v;
    return s;
}
}  // namespace

void StateGroupRaster::AddState(unsigned state, unsigned value) { Append(Unsigned(state, value)); }
void StateGroupRaster::AddState(unsigned state, unsigned first, unsigned second) {
    State s = MakeState(state, State::kTwoUnsigned);
    s.value.u[0] = first;
    s.value.u[1] = second;
    Append(s);
}
void StateGroupRaster::AddState(unsigned state, float value) { Append(Float(state, value)); }

void StateGroupCS::AddState(unsigned state, unsigned value) { Append(Unsigned(state, value)); }
void StateGroupCS::AddState(unsigned state, bool r, bool g, bool b, bool a) {
    State s = MakeState(state, State::kFourBools);
    s.value.u[0] = r;
    s.value.u[1] = g;
    s.value.u[2] = b;
    s.value.u[3] = a;
    Append(s);
}
void StateGroupCS::AddState(unsigned state, float r, float g, float b, float a) {
    State s = MakeState(state, State::kFourFloats);
    s.value.f[0] = r;
    s.value.f[1] = g;
    s.value.f[2] = b;
    s.value.f[3] = a;
    Append(s);
}
void StateGroupCS::AddState(unsigned state, float value) { Append(Float(state, value)); }

void StateGroupDST::AddState(unsigned state, unsigned value) { Append(Unsigned(state, value)); }
void StateGroupDST::AddState(unsigned state, float first, float second) {
    State s = MakeState(state, State::kTwoFloats);
    s.value.f[0] = first;
    s.value.f[1] = second;
    Append(s);
}

}  // namespace VRX::Devices::VRXFX
