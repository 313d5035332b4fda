#pragma once
// The per-draw matrices of a multi-draw geometry, attached to the geometry
// under the buffer's interface id. It keeps one world matrix per draw and
// answers the twelve multi-draw system parameters: the world matrices and
// eleven matrices derived from them, one array entry per draw. World-only
// derived matrices follow the world matrices incrementally; view-dependent
// ones are recomputed on every activation.

#include <map>
#include <vector>

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {

class ADrawContext;
class AParameter;
class IParameterActivationTarget;

// Derivations of one per-draw value from a world matrix; the world-only ones
// ignore the draw context (and accept none). Inverses are general cofactor
// inverses; a singular matrix gives non-finite entries.
void CalcWorldT(mat4<float>& world, ADrawContext* context, mat4<float>& out);
void CalcWorldI(mat4<float>& world, ADrawContext* context, mat4<float>& out);
void CalcWorldIT(mat4<float>& world, ADrawContext* context, mat4<float>& out);
void CalcWorldView(mat4<float>& world, ADrawContext* context, mat4<float>& out);
void CalcWorldViewT(mat4<float>& world, ADrawContext* context, mat4<float>& out);
void CalcWorldViewI(mat4<float>& world, ADrawContext* context, mat4<float>& out);
void CalcWorldViewIT(mat4<float>& world, ADrawContext* context, mat4<float>& out);
void CalcWorldViewProj(mat4<float>& world, ADrawContext* context, mat4<float>& out);
void CalcWorldViewProjT(mat4<float>& world, ADrawContext* context, mat4<float>& out);
void CalcWorldViewProjI(mat4<float>& world, ADrawContext* context, mat4<float>& out);
void CalcWorldViewProjIT(mat4<float>& world, ADrawContext* context, mat4<float>& out);

class MultiDrawParamBufferImpl : public VRX::Objects::HeapOperators {
public:
    using Compute = void (*)(mat4<float>&, ADrawContext*, mat4<float>&);
    struct ParamRecord {
        std::vector<mat4<float>> mValues;
        bool mFollowsWorld = false;
        Compute mCompute = nullptr;
    };

    std::vector<mat4<float>> mWorld;
    std::map<VRX::Objects::UString*, ParamRecord> mRecords;
};

class MultiDrawParamBuffer : public VRX::Objects::ARefCounted,
                             public VRX::Objects::NetObjectCountImpl<MultiDrawParamBuffer> {
public:
    MultiDrawParamBuffer();
    MultiDrawParamBuffer(const MultiDrawParamBuffer&) = delete;
    MultiDrawParamBuffer& operator=(const MultiDrawParamBuffer&) = delete;
    ~MultiDrawParamBuffer() override;

    // The interned "MultiDrawParamBuffer".
    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override {
        return id == InterfaceID() ? this : ARefCounted::GetInterface(id);
    }
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    int CurObjectCount() const { return NetObjectCountImpl<MultiDrawParamBuffer>::mNetObjectCount; }

    // Appends the next draw's world matrix; returns its index.
    int AddWorldMatrix(const mat4<float>& world);
    // Ignored outside 0 to Count() - 1.
    void UpdateWorldMatrix(int i, const mat4<float>& world);
    // UpdateWorldMatrix without the range check: the caller keeps i in range.
    void SetWorldMatrixImpl(int i, const mat4<float>& world);
    int Count() const { return static_cast<int>(mpImpl->mWorld.size()); }
    // Room for n world matrices; never shrinks.
    void Reserve(int n);
    // No world matrices (their room stays) and no records.
    void Reset();
    // Hands the per-draw values of the parameter's semantic to the target;
    // a semantic outside the twelve hands nothing over.
    void ActivateParameter(ADrawContext& context, const AParameter& parameter,
                           IParameterActivationTarget* target);

    // The world-matrix room, for tests of Reserve.
    int Capacity() const { return static_cast<int>(mpImpl->mWorld.capacity()); }
    const MultiDrawParamBufferImpl& Impl() const { return *mpImpl; }

private:
    // Recomputes entry i of every world-following record that holds it.
    void FollowWorld(int i);

    MultiDrawParamBufferImpl* mpImpl;
};

}  // namespace VRX::Devices
