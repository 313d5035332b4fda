#include "vrx/devices/effects/ShaderMacros.h"

namespace VRX::Devices {

namespace {

std::string TextOf(const VRX::Objects::KStringA* s) {
    return s && s->ToChars() ? std::string(s->ToChars()) : std::string();
}

}  // namespace

ShaderMacros::ShaderMacros(const ShaderMacro* macros, unsigned int count) {
    if (!macros) return;
    for (unsigned int i = count; i-- > 0;) {
        std::string name = TextOf(macros[i].name);
        if (Find(name)) continue;
        mEntries.push_back({name, macros[i].value != nullptr, TextOf(macros[i].value)});
    }
}

const ShaderMacros::Entry* ShaderMacros::Find(const std::string& name) const {
    for (const Entry& e : mEntries)
        if (e.name == name) return &e;
    return nullptr;
}

const std::string* ShaderMacros::Value(const std::string& name) const {
    const Entry* e = Find(name);
    return e && e->hasValue ? &e->value : nullptr;
}

bool ShaderMacros::ValueEquals(const ShaderMacros* other) const {
    if (!other || other->Count() != Count()) return false;
    for (const Entry& e : other->mEntries) {
        const Entry* mine = Find(e.name);
        if (!mine || mine->hasValue != e.hasValue || (e.hasValue && mine->value != e.value)) return false;
    }
    return true;
}

}  // namespace VRX::Devices
