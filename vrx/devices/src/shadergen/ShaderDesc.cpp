#include "vrx/devices/shadergen/ShaderDesc.h"

using namespace VRX::Objects;

namespace VRX::Devices {

int LocalList::IndexOf(UString* name, int ownerId) const {
    for (int i = 0; i < mCount; ++i)
        if (mItems[i].mName == name && mItems[i].mOwnerId == ownerId) return i;
    return -1;
}

void LocalList::Add(UString* name, int ownerId, int useCount) {
    SLocalDesc local;
    local.mName = name;
    local.mOwnerId = ownerId;
    local.mUseCount = useCount;
    Append(local);
}

bool UStringAList::AddIfUnique(UStringA* text) {
    if (!text || IndexOf(text) >= 0) return false;
    return Append(text);
}

SShaderDesc::SShaderDesc(EShaderType type) : mType(type) {
    mBodySource.SetCapacity(256);
    mGlobalSource.SetCapacity(256);
    mFullSource.SetCapacity(256);
    mErrors.SetCapacity(256);
}

SShaderDesc::~SShaderDesc() {
    delete mRoots;
    mRoots = nullptr;
}

void SShaderDesc::InitializeCompile() {
    if (!mRoots)
        mRoots = new AParameterSet();
    else
        mRoots->Clear();
    mFullSource.Clear();
    mBodySource.Clear();
    mErrors.Clear();
    mInputs.Clear();
    mOutputs.Clear();
    mGlobals.Clear();
    for (int i = 0; i < mLocals.Count(); ++i) mLocals[i] = SLocalDesc();
    mLocals.Clear();
    mDeclarations.Clear();
    mSubroutines.Clear();
    mTextureCount = 0;
}

#define VRX_STAGE_STRUCT_NAME(fn, text)           \
    UStringA* fn##A() {                           \
        static UStringA* const name = InternA(text); \
        return name;                              \
    }                                             \
    UString* fn() {                               \
        static UString* const name = Intern(L"" text); \
        return name;                              \
    }

VRX_STAGE_STRUCT_NAME(gsVertexIn, "vertexInS")
VRX_STAGE_STRUCT_NAME(gsVertOut, "vertOutS")
VRX_STAGE_STRUCT_NAME(gsGeometryIn, "geometryInS")
VRX_STAGE_STRUCT_NAME(gsGeometryOut, "geometryOutS")
VRX_STAGE_STRUCT_NAME(gsFragIn, "fragInS")
VRX_STAGE_STRUCT_NAME(gsFragOut, "fragOutS")
VRX_STAGE_STRUCT_NAME(gsHullOut, "hullOutS")
VRX_STAGE_STRUCT_NAME(gsHullConstantsOut, "hullConstantsOutS")
VRX_STAGE_STRUCT_NAME(gsDomainOut, "domainOutS")

#undef VRX_STAGE_STRUCT_NAME

}  // namespace VRX::Devices
