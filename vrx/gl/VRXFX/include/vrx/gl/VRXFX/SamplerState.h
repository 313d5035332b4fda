#pragma once
// Sampler states and the three kinds of render-state group of the effect
// language. Each records GL state names with their values, in order.

#include <vector>

#include "vrx/objects/UString.h"

namespace VRX::Devices::VRXFX {

class FXAnnotation;
struct TextureVarVariable;

// One GL state name and its value in one of the forms the statements use.
struct State {
    enum Form : int { kUnsigned, kFloat, kTwoUnsigned, kTwoFloats, kFourFloats, kFourBools };
    unsigned name = 0;
    Form form = kUnsigned;
    union {
        unsigned u[4];
        float f[4];
    } value{};
};

class SamplerState {
public:
    explicit SamplerState(const char* name);
    SamplerState(const SamplerState&) = delete;
    SamplerState& operator=(const SamplerState&) = delete;
    ~SamplerState();

    void SetName(const char* name);
    const char* GetName() const { return mName ? mName->Text() : nullptr; }
    unsigned GetNameHash() const { return mName ? mName->HashCode() : 0; }

    // Append a record, without looking for an existing one.
    void AddState(unsigned state, unsigned value);
    void AddState(unsigned state, float value);
    void AddState(unsigned state, float r, float g, float b, float a);
    // Overwrite the first record of that state name, or append one.
    void SetState(unsigned state, unsigned value);
    void SetState(unsigned state, float value);
    void SetState(unsigned state, float r, float g, float b, float a);

    void AddTexture(const char* name);
    const char* GetTextureName() const { return mTextureName ? mTextureName->Text() : nullptr; }
    unsigned GetTextureHash() const { return mTextureName ? mTextureName->HashCode() : 0; }

    // Links the texture-object record when its GL target matches this state's.
    bool SetTextureObj(TextureVarVariable* record);
    TextureVarVariable* GetTextureObj() const { return mTextureObj; }

    // Applies the records to the bound texture of the current unit. Without a
    // texture binding record nothing is bound or set and the answer is false.
    bool Apply(float maxAnisotropy, bool flagA, bool flagB, bool srgbDecode);

    unsigned GetTarget() const { return mTarget; }
    void SetTarget(unsigned target) { mTarget = target; }
    const std::vector<State>& States() const { return mStates; }
    FXAnnotation* GetAnnotations() const { return mAnnotations; }
    void SetAnnotations(FXAnnotation* annotations);

private:
    State* FindFirst(unsigned state);

    unsigned mTarget = 0;
    std::vector<State> mStates;
    Objects::UStringA* mName = nullptr;
    Objects::UStringA* mTextureName = nullptr;
    FXAnnotation* mAnnotations = nullptr;
    TextureVarVariable* mTextureObj = nullptr;
};

class StateGroupBase {
public:
    explicit StateGroupBase(const char* name);
    StateGroupBase(const StateGroupBase&) = delete;
    StateGroupBase& operator=(const StateGroupBase&) = delete;
    virtual ~StateGroupBase();

    const char* GetName() const { return mName ? mName->Text() : nullptr; }
    unsigned GetNameHash() const { return mName ? mName->HashCode() : 0; }
    const std::vector<State>& States() const { return mStates; }
    FXAnnotation* GetAnnotations() const { return mAnnotations; }
    void SetAnnotations(FXAnnotation* annotations);

protected:
    void Append(const State& s) { mStates.push_back(s); }

private:
    Objects::UStringA* mName;
    std::vector<State> mStates;
    FXAnnotation* mAnnotations = nullptr;
};

class StateGroupRaster : public StateGroupBase {
public:
    using StateGroupBase::StateGroupBase;
    void AddState(unsigned state, unsigned value);
    void AddState(unsigned state, unsigned first, unsigned second);
    void AddState(unsigned state, float value);
};

class StateGroupCS : public StateGroupBase {
public:
    using StateGroupBase::StateGroupBase;
    void AddState(unsigned state, unsigned value);
    void AddState(unsigned state, bool r, bool g, bool b, bool a);
    void AddState(unsigned state, float r, float g, float b, float a);
    void AddState(unsigned state, float value);
};

class StateGroupDST : public StateGroupBase {
public:
    using StateGroupBase::StateGroupBase;
    void AddState(unsigned state, unsigned value);
    void AddState(unsigned state, float first, float second);
};

}  // namespace VRX::Devices::VRXFX
