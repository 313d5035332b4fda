#include "vrx/devices/effects/Material.h"

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::Intern;
using VRX::Objects::UString;

namespace {

void Hold(AFragment*& slot, AFragment* fragment) {
    if (fragment) fragment->AddRef();
    if (slot) slot->ReleaseRef();
    slot = fragment;
}

}  // namespace

int SelectorValues::Get(UString* parameter, int fallback) const {
    auto it = mValues.find(parameter);
    return it == mValues.end() ? fallback : it->second;
}

std::wstring SelectorValues::Text() const {
    std::map<std::wstring, int> sorted;
    for (const auto& [name, value] : mValues) sorted[name ? name->Text() : L""] = value;
    std::wstring text;
    for (const auto& [name, value] : sorted) text += name + L"=" + std::to_wstring(value) + L";";
    return text;
}

MaterialInstance::~MaterialInstance() {
    Hold(mShaderFragment, nullptr);
    for (AFragment*& f : mInstancing) Hold(f, nullptr);
}

void MaterialInstance::SetSelectors(SelectorValues&) {}

void MaterialInstance::ShaderFragment(AFragment* fragment) {
    Hold(mShaderFragment, fragment);
}

bool MaterialInstance::InstancedFlag(SelectorValues& values) const {
    static UString* instanced = Intern(L"Instanced");
    return values.Get(instanced) != 0;
}

bool MaterialInstance::MultiDrawFlag(SelectorValues& values) const {
    static UString* multiDraw = Intern(L"MultiDraw");
    return values.Get(multiDraw) != 0;
}

AFragment* MaterialInstance::InstancingFragment(int which) const {
    return which >= 0 && which < 3 ? mInstancing[which] : nullptr;
}

void MaterialInstance::InstancingFragment(int which, AFragment* fragment) {
    if (which >= 0 && which < 3) Hold(mInstancing[which], fragment);
}

UString* AFragmentEffectInstance::Key(int revision, MaterialInstance& instance, AVirtualDevice* device) const {
    if (device) mPlaneClipping = device->Caps().RequiresClippingInShader();
    std::wstring key = instance.Name() ? instance.Name()->Text() : L"";
    key += L"|" + std::to_wstring(revision) + L"|" + mValues.Text();
    if (mPlaneClipping) key += L"|clip";
    return Intern(key.c_str());
}

}  // namespace VRX::Devices
