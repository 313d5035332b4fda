#include "vrx/devices/effects/ShaderMacros.h"

#include "vrx/objects/ObjModel.h"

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

bool MacroDefinitionList::AddDefinition(long long bit, const VRX::Objects::KStringA& text) {
    const auto bits = static_cast<unsigned long long>(bit);
    if (bits == 0 || (bits & (bits - 1)) != 0) return false;
    const unsigned long long below = static_cast<unsigned long long>(mMask) & (bits - 1);
    const auto position = static_cast<size_t>(__builtin_popcountll(below));
    if ((static_cast<unsigned long long>(mMask) & bits) != 0) {
        mDefinitions[position] = text;
        return true;
    }
    mDefinitions.insert(mDefinitions.begin() + static_cast<long>(position), text);
    mMask = static_cast<long long>(static_cast<unsigned long long>(mMask) | bits);
    return true;
}

bool MacroDefinitionList::Equals(const MacroDefinitionList& other) const {
    if (mMask != other.mMask || mDefinitions.size() != other.mDefinitions.size()) return false;
    for (size_t k = 0; k < mDefinitions.size(); ++k)
        if (!(mDefinitions[k] == other.mDefinitions[k])) return false;
    return true;
}

int MacroDefinitionList::CurObjectCount() const {
    VRX::Objects::ObjModel::Error(L"This is not supported.", nullptr, nullptr, nullptr, 0);
    return 0;
}

}  // namespace VRX::Devices
