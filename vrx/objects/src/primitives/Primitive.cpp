// The primitive base, the primitive context and the process-wide settings.

#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/APrimitive.h"
#include "vrx/objects/primitives/PrimitiveCache.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace VRX::Objects {

bool GlobalPrimitiveSetting::mIsSharable = true;
bool GlobalPrimitiveSetting::mIsFixedSamplingCount = false;
bool GlobalPrimitiveSetting::mIsLeftHanded = true;

APrimitive::APrimitive() : APrimitive(nullptr) {}

APrimitive::APrimitive(UString* name)
    : mName(name),
      mSharedPrimitive(nullptr),
      mIsSharable(GlobalPrimitiveSetting::mIsSharable),
      mIsFixedSamplingCount(GlobalPrimitiveSetting::mIsFixedSamplingCount) {}

APrimitive::APrimitive(const APrimitive& other)
    : ARefCounted(other),
      NetObjectCountImpl(other),
      mName(other.mName),
      mSharedPrimitive(other.mSharedPrimitive),
      mIsSharable(other.mIsSharable),
      mIsFixedSamplingCount(other.mIsFixedSamplingCount) {
    if (mSharedPrimitive) mSharedPrimitive->AddRef();
}

APrimitive::~APrimitive() {
    APrimitive* shared = __atomic_exchange_n(&mSharedPrimitive, nullptr, __ATOMIC_ACQ_REL);
    if (shared) shared->ReleaseRef();
}

UString* APrimitive::InterfaceID() {
    static UString* id = Intern(L"APrimitive");
    return id;
}

IBaseInterface* APrimitive::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

UString* APrimitive::ClassName() const { return InterfaceID(); }

bool APrimitive::RealizeModelMatrix(SharedMatrix* matrix, APrimitive*, APrimitiveContext*) {
    if (matrix) matrix->mMatrix = ADevMatrix();
    return true;
}

APrimitive* APrimitive::SharedPrimitive(bool refresh) {
    if (!Name()) return nullptr;
    APrimitive* held = __atomic_load_n(&mSharedPrimitive, __ATOMIC_ACQUIRE);
    if (held && !refresh) return held;
    APrimitive* found = PrimitiveCache::Instance()->Lookup(Name());
    if (found) found->AddRef();
    APrimitive* old = __atomic_exchange_n(&mSharedPrimitive, found, __ATOMIC_ACQ_REL);
    if (old) old->ReleaseRef();
    return found;
}

bool APrimitive::IsSharable() {
    if (!mIsSharable) return false;
    return SharedPrimitive(true) != nullptr;
}

vec3<double> APrimitive::ActiveGeometryOffset(APrimitiveContext* context) const {
    if (context && context->mOffsetActive) return context->Offset();
    return GeometryOffset();
}

APrimitiveContext::APrimitiveContext()
    : mTessellateMode(kTessellateTriangles),
      mOffset{0.0, 0.0, 0.0},
      mIsLeftHanded(GlobalPrimitiveSetting::mIsLeftHanded),
      mGeomLOD(15),
      mActivePrimitive(nullptr),
      mOffsetActive(false) {}

APrimitiveContext::APrimitiveContext(const APrimitiveContext& other)
    : ARefCounted(other),
      IClone(),
      NetObjectCountImpl(other),
      mTessellateMode(other.mTessellateMode),
      mOffset(other.mOffset),
      mIsLeftHanded(other.mIsLeftHanded),
      mGeomLOD(other.mGeomLOD),
      mActivePrimitive(other.mActivePrimitive),
      mOffsetActive(other.mOffsetActive) {
    if (mActivePrimitive) mActivePrimitive->AddRef();
}

APrimitiveContext::~APrimitiveContext() {
    if (mActivePrimitive) mActivePrimitive->ReleaseRef();
}

UString* APrimitiveContext::InterfaceID() {
    static UString* id = Intern(L"APrimitiveContext");
    return id;
}

IBaseInterface* APrimitiveContext::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

UString* APrimitiveContext::ClassName() const { return InterfaceID(); }

void APrimitiveContext::ActivePrimitive(APrimitive* primitive) {
    if (primitive) primitive->AddRef();
    APrimitive* old = mActivePrimitive;
    mActivePrimitive = primitive;
    if (old) old->ReleaseRef();
}

IClone* APrimitiveContext::Clone() const { return new APrimitiveContext(*this); }

}  // namespace VRX::Objects
