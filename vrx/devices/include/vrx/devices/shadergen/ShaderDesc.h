#pragma once
// The working state of one programmable stage while a fragment graph is
// turned into shader source: the stage, its entry name and compile target,
// the parameter sets of its input and output structures, uniforms and
// constants, the locals in use, the declaration and function texts gathered
// from the fragments, and the texts produced for the stage.

#include "vrx/devices/effects/ParameterSet.h"
#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/StringBuilder.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

// One local variable of an entry function: the output it holds, named by the
// output's name and its fragment's unique id, and the uses still pending.
struct SLocalDesc {
    VRX::Objects::UString* mName = nullptr;
    int mOwnerId = 0;
    int mUseCount = 0;
    bool operator==(const SLocalDesc& o) const { return mName == o.mName && mOwnerId == o.mOwnerId; }
};

class LocalList : public VRX::Objects::_ArrayList<SLocalDesc, VRX::Objects::NoLifetime> {
public:
    // The first local of that name pointer and owner id, or -1.
    int IndexOf(VRX::Objects::UString* name, int ownerId) const;
    // Appends without looking for duplicates; nothing when growing fails.
    void Add(VRX::Objects::UString* name, int ownerId, int useCount);
};

// Interned narrow texts, each at most once; the list does not own them.
class UStringAList : public VRX::Objects::_ArrayList<VRX::Objects::UStringA*, VRX::Objects::NoLifetime> {
public:
    // False for null and for a text already held.
    bool AddIfUnique(VRX::Objects::UStringA* text);
};

struct SShaderDesc {
    explicit SShaderDesc(EShaderType type);
    ~SShaderDesc();
    SShaderDesc(const SShaderDesc&) = delete;
    SShaderDesc& operator=(const SShaderDesc&) = delete;

    // Prepares a new compile of the stage. Keeps the stage, names, compile
    // target, constants, global source and the named-usage count.
    void InitializeCompile();
    // The roots exist and entry 0 is set.
    bool HasShaderRoot() const { return mRoots && mRoots->Count() > 0 && mRoots->At(0); }

    AParameterSet* mRoots = nullptr;  // owned
    const EShaderType mType;
    VRX::Objects::UStringA* mShaderName = nullptr;
    VRX::Objects::UStringA* mCompileTarget = nullptr;
    AParameterSet mInputs;
    AParameterSet mOutputs;
    AParameterSet mGlobals;
    AParameterSet mConstants;
    LocalList mLocals;
    UStringAList mDeclarations;
    UStringAList mSubroutines;
    VRX::Objects::UStringA* mInputStructName = nullptr;
    VRX::Objects::StringBuilderA mBodySource;
    VRX::Objects::StringBuilderA mGlobalSource;
    VRX::Objects::StringBuilderA mFullSource;
    VRX::Objects::StringBuilderA mErrors;
    int mTextureCount = 0;
    int mNamedUsageCount = 0;
};

// Interned names of the stage structures, made once.
VRX::Objects::UStringA* gsVertexInA();
VRX::Objects::UStringA* gsVertOutA();
VRX::Objects::UStringA* gsGeometryInA();
VRX::Objects::UStringA* gsGeometryOutA();
VRX::Objects::UStringA* gsFragInA();
VRX::Objects::UStringA* gsFragOutA();
VRX::Objects::UStringA* gsHullOutA();
VRX::Objects::UStringA* gsHullConstantsOutA();
VRX::Objects::UStringA* gsDomainOutA();
VRX::Objects::UString* gsVertexIn();
VRX::Objects::UString* gsVertOut();
VRX::Objects::UString* gsGeometryIn();
VRX::Objects::UString* gsGeometryOut();
VRX::Objects::UString* gsFragIn();
VRX::Objects::UString* gsFragOut();
VRX::Objects::UString* gsHullOut();
VRX::Objects::UString* gsHullConstantsOut();
VRX::Objects::UString* gsDomainOut();

}  // namespace VRX::Devices
