// The texture-function base: identity, transform, repeat flags, the counted
// sub-texture slots, tree-wide bake preparation and the cache key; the
// constant leaf, the diagnostic pattern and the procedural data record.

#include "vrx/devices/Resources/Procedural/TextureFunction.h"

#include <cmath>

#include "vrx/objects/StringBuilder.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/ADevMatrix.h"

namespace VRX::Devices {

using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::StringBuilder;
using VRX::Objects::UString;

ATextureFunction::ATextureFunction(const wchar_t* name, int dimension)
    : mName(Intern(name)), mDimension(dimension), mTransform(VRX::id4x4()) {}

ATextureFunction::~ATextureFunction() = default;

UString* ATextureFunction::InterfaceID() {
    static UString* id = Intern(L"ATextureFunction");
    return id;
}

IBaseInterface* ATextureFunction::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

UString* ATextureFunction::ClassName() const {
    return InterfaceID();
}

bool ATextureFunction::CreateKey(StringBuilder& builder) const {
    for (int row = 0; row < 4; ++row) {
        if (row > 0) builder.Add(L",");
        builder.Add(
            vec4<float>{mTransform(row, 0), mTransform(row, 1), mTransform(row, 2), mTransform(row, 3)});
    }
    builder.Add(L"_");
    builder.Add(static_cast<int>(mRepeatX));
    builder.Add(L"_");
    builder.Add(static_cast<int>(mRepeatY));
    const int count = SubTextureCount();
    for (int i = 0; i < count; ++i) {
        builder.Add(L"{");
        const ATextureFunction* sub = SubTextureFunction(i);
        const bool keyed = sub && sub->CreateKey(builder);
        builder.Add(L"}");
        if (!keyed) return false;
    }
    return true;
}

void ATextureFunction::StartEvaluationImp(const vec2<int>&, AVirtualDevice&) {}

void ATextureFunction::EndEvaluationImp() {}

void ATextureFunction::StartEvaluation(const vec2<int>& size, AVirtualDevice& device) {
    StartEvaluationImp(size, device);
    const int count = SubTextureCount();
    for (int i = 0; i < count; ++i) {
        if (ATextureFunction* sub = SubTextureFunction(i)) sub->StartEvaluation(size, device);
    }
}

void ATextureFunction::EndEvaluation() {
    EndEvaluationImp();
    const int count = SubTextureCount();
    for (int i = 0; i < count; ++i) {
        if (ATextureFunction* sub = SubTextureFunction(i)) sub->EndEvaluation();
    }
}

bool ATextureFunction::AssignSubTexture(ATextureFunction*& slot, ATextureFunction* function) {
    if (!function) return false;
    function->AddRef();
    ATextureFunction* old = slot;
    slot = function;
    if (old) old->ReleaseRef();
    return true;
}

ATextureFunction* ATextureFunction::NewConstant(const vec4<float>& colour) {
    ATextureFunction* constant = new ConstantTexture(colour);
    constant->AddRef();
    return constant;
}

void ATextureFunction::ReleaseSubTexture(ATextureFunction*& slot) {
    ATextureFunction* old = slot;
    slot = nullptr;
    if (old) old->ReleaseRef();
}

ConstantTexture::ConstantTexture(const vec4<float>& colour)
    : ATextureFunction(L"Constant", 0), mColor(colour) {}

vec4<float> ConstantTexture::Evaluate(const vec3<float>&) const {
    return mColor;
}

bool ConstantTexture::CreateKey(StringBuilder& builder) const {
    builder.Add(L"Constant_");
    builder.Add(mColor);
    return true;
}

TwoColorTextureFunction::TwoColorTextureFunction(const wchar_t* name, int dimension,
                                                 const vec4<float>& color1, const vec4<float>& color2)
    : ATextureFunction(name, dimension), mColor1(NewConstant(color1)), mColor2(NewConstant(color2)) {}

TwoColorTextureFunction::~TwoColorTextureFunction() {
    ReleaseSubTexture(mColor1);
    ReleaseSubTexture(mColor2);
}

ATextureFunction* TwoColorTextureFunction::SubTextureFunction(int index) const {
    if (index == 0) return mColor1;
    if (index == 1) return mColor2;
    return nullptr;
}

vec4<float> DefaultTextureFunction(const vec3<float>& p) {
    const float fx = p.x - std::floor(p.x);
    const float fy = p.y - std::floor(p.y);
    if (std::fabs(fx - fy) <= 0.1f || std::fabs(fx - (1.0f - fy)) <= 0.1f) return {1.0f, 0.0f, 0.0f, 1.0f};
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

ProceduralTextureData::ProceduralTextureData(ATextureFunction* function, vec3<int> size, int texelsPerUnit,
                                             bool transformApplied, EFormat format)
    : mSize(size),
      mFormat(format),
      mTexelsPerUnit(texelsPerUnit),
      mTransformApplied(transformApplied),
      mDomainMin{0.0f, 0.0f, 0.0f},
      mDomainMax{static_cast<float>(size.x), static_cast<float>(size.y), static_cast<float>(size.z)} {
    Function(function);
}

ProceduralTextureData::~ProceduralTextureData() {
    Function(nullptr);
}

UString* ProceduralTextureData::InterfaceID() {
    static UString* id = Intern(L"ProceduralTextureData");
    return id;
}

IBaseInterface* ProceduralTextureData::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return IBaseInterface::GetInterface(name);
}

UString* ProceduralTextureData::ClassName() const {
    return InterfaceID();
}

void ProceduralTextureData::Function(ATextureFunction* function) {
    if (function) function->AddRef();
    ATextureFunction* old = mFunction;
    mFunction = function;
    if (old) old->ReleaseRef();
}

void ProceduralTextureData::GetTextureDomain(vec3<float>& min, vec3<float>& max) const {
    if (mFunction && mFunction->IsTileable()) {
        min = {0.0f, 0.0f, 0.0f};
        max = {1.0f, 1.0f, 1.0f};
        return;
    }
    min = mDomainMin;
    max = mDomainMax;
}

}  // namespace VRX::Devices
