#include "vrx/devices/fragments/ConstantBuffer.h"

#include <string>

#include "vrx/objects/KString.h"

using namespace VRX::Objects;

namespace VRX::Devices {

UString* AConstantBuffer::InternName(const char* name) {
    if (!name) return nullptr;
    VRX_MB2W_Template<0> converted(name);
    if (converted.Text()) return Intern(converted.Text());
    std::wstring bytes;
    for (const char* c = name; *c; ++c) bytes += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return Intern(bytes.c_str());
}

unsigned int AConstantBuffer::KeyOf(UString* name) { return name ? name->HashCode() : 0; }

AConstantBuffer::AConstantBuffer(const char* name, eUpdateFrequency frequency)
    : mName(InternName(name)), mFrequency(frequency) {}

AConstantBuffer::~AConstantBuffer() {
    for (auto& entry : mParameters)
        if (entry.second) entry.second->ReleaseRef();
    mParameters.clear();
}

void AConstantBuffer::Add(AParameter* parameter) {
    if (!parameter) return;
    const unsigned int key = KeyOf(parameter->Name());
    auto range = mParameters.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second && it->second->Name() == parameter->Name()) return;
    parameter->AddRef();
    mParameters.emplace_hint(range.second, key, parameter);
}

AParameter* AConstantBuffer::Get(UString* name) const {
    if (!name) return nullptr;
    auto range = mParameters.equal_range(KeyOf(name));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second && it->second->Name() == name) return it->second;
    return nullptr;
}

AParameter* AConstantBuffer::Get(const char* name) const { return name ? Get(InternName(name)) : nullptr; }

AParameter* AConstantBuffer::Find(unsigned int key) const {
    auto found = mParameters.find(key);
    return found != mParameters.end() ? found->second : nullptr;
}

void AConstantBuffer::Apply() {
    if (!mSetter) return;
    for (auto& entry : mParameters) {
        AParameter* p = entry.second;
        if (!p || !p->IsDirty() || p->ArraySize() != 0) continue;
        switch (p->Type()) {
        case AParameter::Bool: {
            const bool v = p->AsBool();
            mSetter->SetBool(p, &v);
            break;
        }
        case AParameter::Int: {
            const int v = p->AsInt();
            mSetter->SetInt(p, &v);
            break;
        }
        case AParameter::Float: {
            const float v = p->AsFloat();
            mSetter->SetFloat(p, &v);
            break;
        }
        case AParameter::Float2: mSetter->SetFloat2(p, p->AsFloat2()); break;
        case AParameter::Float3: mSetter->SetFloat3(p, p->AsFloat3()); break;
        case AParameter::Float4: mSetter->SetFloat4(p, p->AsFloat4()); break;
        case AParameter::Float4x4: mSetter->SetMatrix(p, p->AsMatrix()); break;
        case AParameter::Int2: mSetter->SetInt2(p, p->AsInt2()); break;
        case AParameter::Int3: mSetter->SetInt3(p, p->AsInt3()); break;
        case AParameter::Int4: mSetter->SetInt4(p, p->AsInt4()); break;
        default: break;
        }
    }
}

}  // namespace VRX::Devices
