#include "vrx/devices/effects/ParameterValues.h"

#include <cstdlib>
#include <cstring>

#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/StructWrapper.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/system/Sys.h"

using namespace VRX::Objects;

namespace VRX::Devices {

const EffectInstanceArray missing;

namespace {
using P = AParameter;
}  // namespace

ParameterValues::ParameterValues(const AParameterSet& set) { Init(set); }

void ParameterValues::Init(const AParameterSet& set) {
    mSet = &set;
    mCount = set.Count();
    mSlots = new void*[static_cast<size_t>(mCount > 0 ? mCount : 1)]();
    mDirty = new unsigned char[static_cast<size_t>(mCount > 0 ? mCount : 1)];
    mAnyDirty = true;
    mTextureLOD = -1;
    for (int i = 0; i < mCount; ++i) {
        const AParameter* p = set.At(i);
        if (p && p->IsTextureType() && p->ArraySize() != 0)
            P::BoxParameter(p->Type(), mSlots[i], p->ArraySize(), nullptr, 0);
        mDirty[i] = 1;
    }
}

ParameterValues::ParameterValues(const ParameterValues& other)
    : IBaseInterface(), HeapOperators(), NetObjectCountImpl(other) {
    Init(*other.mSet);
    const int n = mCount < other.mCount ? mCount : other.mCount;
    for (int i = 0; i < n; ++i) CopyValue(i, other, i);
    for (int i = 0; i < n; ++i) mDirty[i] = other.mDirty[i];
    mAnyDirty = other.mAnyDirty;
    mTextureLOD = other.mTextureLOD;
}

ParameterValues::~ParameterValues() {
    for (int i = 0; i < mCount; ++i) DeleteValue(i);
    delete[] mSlots;
    delete[] mDirty;
}

UString* ParameterValues::InterfaceID() {
    static UString* id = Intern(L"ParameterValues");
    return id;
}

IBaseInterface* ParameterValues::GetInterface(UString* id) { return id == InterfaceID() ? this : nullptr; }

unsigned int ParameterValues::SizeInMemory(EMemoryScope scope) const {
    if (static_cast<int>(scope) > 1) return 0;
    return static_cast<unsigned int>(sizeof(*this) + 9u * static_cast<unsigned int>(mCount));
}

AParameter* ParameterValues::Parameter(int i) const { return i >= 0 && i < mCount ? mSet->At(i) : nullptr; }

void ParameterValues::MarkDirty(int i) {
    if (i >= 0 && i < mCount) Mark(i);
}

void ParameterValues::DeleteValue(int i) {
    if (i < 0 || i >= mCount || !mSlots[i]) return;
    AParameter* p = Parameter(i);
    if (p)
        P::DisposeValue(p->Type(), mSlots[i], p->ArraySize());
    mSlots[i] = nullptr;
}

bool ParameterValues::CopyValue(int dst, AParameter& source, void* sourceValue) {
    AParameter* target = Parameter(dst);
    if (!target) return false;
    if (source.IsTextureType()) {
        if (!target->IsTextureType() || target->ArraySize() != source.ArraySize()) return false;
    } else if (source.IsBufferType()) {
        if (!target->IsBufferType()) return false;
    } else if (P::RealType(source.Type()) != P::RealType(target->Type()) ||
               source.ArraySize() != target->ArraySize()) {
        return false;
    }
    if (!sourceValue) {
        DeleteValue(dst);
    } else if (mSlots[dst] != sourceValue) {
        target->CopyValue(mSlots[dst], sourceValue);
    }
    Mark(dst);
    return true;
}

bool ParameterValues::CopyValue(int dst, AParameter* source) {
    return source && CopyValue(dst, *source, source->Value());
}

bool ParameterValues::CopyValue(int dst, const ParameterValues& from, int src) {
    AParameter* source = from.Parameter(src);
    return source && CopyValue(dst, *source, from.mSlots[src]);
}

bool ParameterValues::CopyValue(AParameter* target, int src) const {
    AParameter* source = Parameter(src);
    if (!target || !source || P::RealType(source->Type()) != P::RealType(target->Type()) ||
        source->ArraySize() != target->ArraySize())
        return false;
    void* value = mSlots[src] ? mSlots[src] : source->Value();
    if (value != target->Value()) target->TakeValue(value);
    return true;
}

void ParameterValues::ClearDirty() {
    mAnyDirty = false;
    if (mCount > 0) std::memset(mDirty, 0, static_cast<size_t>(mCount));
}

AParameter* ParameterValues::Accepting(int i, int a, int b, int c) const {
    AParameter* p = Parameter(i);
    if (!p) return nullptr;
    const int t = p->Type();
    return t == a || t == b || t == c ? p : nullptr;
}

// ---------------------------------------------------------------- scalars

template <class T>
void ParameterValues::SetScalar(int i, const T& value, int a, int b) {
    AParameter* p = Accepting(i, a, b);
    if (!p) return;
    if (!mSlots[i]) {
        const unsigned int n = p->ArraySize() ? p->ArraySize() : 1;
        mSlots[i] = std::calloc(n, sizeof(T) > P::ElementSize(p->Type()) ? sizeof(T) : P::ElementSize(p->Type()));
    } else if constexpr (std::is_same_v<T, float>) {
        if (*static_cast<float*>(mSlots[i]) == value) return;
    } else {
        if (std::memcmp(mSlots[i], &value, sizeof(T)) == 0) return;
    }
    std::memcpy(mSlots[i], &value, sizeof(T));
    Mark(i);
}

#define VRX_SCALAR(Name, T, Outside, ...)                                               \
    T ParameterValues::Name(int i) const {                                              \
        AParameter* p = Accepting(i, __VA_ARGS__);                                      \
        if (!p) {                                                                       \
            AParameter* any = Parameter(i);                                             \
            return any ? any->Name() : (Outside);                                       \
        }                                                                               \
        return mSlots[i] ? *static_cast<const T*>(mSlots[i]) : p->Name();               \
    }                                                                                   \
    void ParameterValues::Name(int i, T value) { SetScalar<T>(i, value, __VA_ARGS__); }
VRX_SCALAR(AsBool, bool, false, P::Bool, P::Bool)
VRX_SCALAR(AsInt, int, -1, P::Int, P::Int)
VRX_SCALAR(AsUint, unsigned int, 0u, P::Uint, P::Uint)
VRX_SCALAR(AsFloat, float, 0.0f, P::Float, P::Float)
#undef VRX_SCALAR

#define VRX_VECTOR(Name, T, ...)                                                        \
    const T* ParameterValues::Name(int i) const {                                       \
        AParameter* p = Accepting(i, __VA_ARGS__);                                      \
        if (!p) return nullptr;                                                         \
        return mSlots[i] ? static_cast<const T*>(mSlots[i]) : p->Name();                \
    }                                                                                   \
    void ParameterValues::Name(int i, const T& value) { SetScalar<T>(i, value, __VA_ARGS__); }
VRX_VECTOR(AsInt2, vec2<int>, P::Int2, P::Int2)
VRX_VECTOR(AsInt3, vec3<int>, P::Int3, P::Int3)
VRX_VECTOR(AsInt4, vec4<int>, P::Int4, P::Int4)
VRX_VECTOR(AsFloat2, vec2<float>, P::Float2, P::Float2)
VRX_VECTOR(AsFloat3, vec3<float>, P::Float3, P::Color)
VRX_VECTOR(AsFloat4, vec4<float>, P::Float4, P::ColorAlpha)
VRX_VECTOR(AsMatrix, mat4<float>, P::Float4x4, P::Float4x4ColumnMajor)
#undef VRX_VECTOR

// ---------------------------------------------------------------- arrays

template <class T>
void ParameterValues::SetArray(int i, const T* values, unsigned int n, int a, int b) {
    if (n == 0 || !values) return;
    AParameter* p = Accepting(i, a, b);
    if (!p || p->ArraySize() == 0 || p->ArraySize() < n) return;
    if (P::BoxParameter<T>(mSlots[i], p->ArraySize(), values, n)) Mark(i);
}

template <class T>
const T* ParameterValues::GetArray(int i, const T* (AParameter::*own)() const, int a, int b) const {
    AParameter* p = Accepting(i, a, b);
    if (!p || p->ArraySize() == 0) return nullptr;
    return mSlots[i] ? static_cast<const T*>(mSlots[i]) : (p->*own)();
}

#define VRX_ARRAY(Name, T, ...)                                                           \
    const T* ParameterValues::Name(int i) const { return GetArray<T>(i, &AParameter::Name, __VA_ARGS__); } \
    void ParameterValues::Name(int i, const T* values, unsigned int n) { SetArray<T>(i, values, n, __VA_ARGS__); }
VRX_ARRAY(AsBoolArray, bool, P::Bool, P::Bool)
VRX_ARRAY(AsIntArray, int, P::Int, P::Int)
VRX_ARRAY(AsUintArray, unsigned int, P::Uint, P::Uint)
VRX_ARRAY(AsInt2Array, vec2<int>, P::Int2, P::Int2)
VRX_ARRAY(AsInt3Array, vec3<int>, P::Int3, P::Int3)
VRX_ARRAY(AsInt4Array, vec4<int>, P::Int4, P::Int4)
VRX_ARRAY(AsFloatArray, float, P::Float, P::Float)
VRX_ARRAY(AsFloat2Array, vec2<float>, P::Float2, P::Float2)
VRX_ARRAY(AsFloat3Array, vec3<float>, P::Float3, P::Float3)
VRX_ARRAY(AsFloat4Array, vec4<float>, P::Float4, P::ColorAlpha)
VRX_ARRAY(AsMatrixArray, mat4<float>, P::Float4x4, P::Float4x4ColumnMajor)
#undef VRX_ARRAY

// ---------------------------------------------------------------- references

TextureInstance* ParameterValues::AsTexture(int i) const {
    AParameter* p = Parameter(i);
    if (!p || !p->IsTextureType() || p->ArraySize() != 0) return nullptr;
    return mSlots[i] ? static_cast<TextureInstance*>(mSlots[i]) : p->AsTexture();
}

void ParameterValues::AsTexture(int i, TextureInstance* texture) {
    AParameter* p = Parameter(i);
    if (!p || !p->IsTextureType() || p->ArraySize() != 0) return;
    HoldReference(*reinterpret_cast<TextureInstance**>(&mSlots[i]), texture);
    Mark(i);
}

TextureInstance* ParameterValues::AsTextureInstanceArray(int i, int e) const {
    AParameter* p = Parameter(i);
    if (!p || !p->IsTextureType() || p->ArraySize() == 0 || e < 0) return nullptr;
    auto* list = static_cast<TextureInstanceArray*>(mSlots[i]);
    if (list && e >= list->Count()) return nullptr;
    TextureInstance* stored = list ? (*list)[e] : nullptr;
    return stored ? stored : p->AsTextureInstanceArray(e);
}

void ParameterValues::AsTextureInstanceArray(int i, int e, TextureInstance* texture) {
    AParameter* p = Parameter(i);
    auto* list = p && p->IsTextureType() ? static_cast<TextureInstanceArray*>(mSlots[i]) : nullptr;
    if (!list || p->ArraySize() == 0 || e < 0 || e >= list->Count() || (*list)[e] == texture) return;
    HoldReference((*list)[e], texture);
    Mark(i);
}

namespace {
template <class T>
bool HoldSlot(void*& slot, T* object) {
    if (slot == object) return false;
    T* held = static_cast<T*>(slot);
    HoldReference(held, object);
    slot = held;
    return true;
}
}  // namespace

ASamplerState* ParameterValues::AsSampler(int i) const {
    AParameter* p = Accepting(i, P::Sampler);
    if (!p) return nullptr;
    return mSlots[i] ? static_cast<ASamplerState*>(mSlots[i]) : p->AsSampler();
}

void ParameterValues::AsSampler(int i, ASamplerState* sampler) {
    if (Accepting(i, P::Sampler) && HoldSlot(mSlots[i], sampler)) Mark(i);
}

KString* ParameterValues::AsString(int i) const {
    AParameter* p = Accepting(i, P::String, P::StringAlias);
    if (!p) return nullptr;
    return mSlots[i] ? static_cast<KString*>(mSlots[i]) : p->AsString();
}

void ParameterValues::AsString(int i, KString* text) {
    if (!Accepting(i, P::String, P::StringAlias)) {
        delete text;
        return;
    }
    if (mSlots[i] == text) return;
    delete static_cast<KString*>(mSlots[i]);
    mSlots[i] = text;
    Mark(i);
}

AStructWrapper* ParameterValues::AsStruct(int i) const {
    AParameter* p = Accepting(i, P::Struct);
    if (!p) return nullptr;
    return mSlots[i] ? static_cast<AStructWrapper*>(mSlots[i]) : p->AsStruct();
}

void ParameterValues::AsStruct(int i, AStructWrapper* wrapper) {
    if (!Accepting(i, P::Struct)) return;
    auto* held = static_cast<AStructWrapper*>(mSlots[i]);
    if (held && wrapper && wrapper->OwnsData() && held->ValueEquals(wrapper)) return;
    HoldReference(held, wrapper);
    mSlots[i] = held;
    Mark(i);
}

IBuffer* ParameterValues::AsBuffer(int i) const {
    AParameter* p = Parameter(i);
    if (!p || !p->IsBufferType()) return nullptr;
    return mSlots[i] ? static_cast<IBuffer*>(mSlots[i]) : p->AsBuffer();
}

void ParameterValues::AsBuffer(int i, IBuffer* buffer) {
    AParameter* p = Parameter(i);
    if (p && p->IsBufferType() && HoldSlot(mSlots[i], buffer)) Mark(i);
}

const EffectInstanceArray* ParameterValues::AsEffectInstanceArray(int i) const {
    AParameter* p = Accepting(i, P::EffectInstanceArray);
    if (!p) return &missing;
    if (mSlots[i]) return static_cast<const EffectInstanceArray*>(mSlots[i]);
    const EffectInstanceArray* own = p->AsEffectInstanceArray();
    return own ? own : &missing;
}

void ParameterValues::AsEffectInstanceArray(int i, const EffectInstanceArray* list) {
    if (!Accepting(i, P::EffectInstanceArray)) return;
    if (!mSlots[i]) mSlots[i] = new EffectInstanceArray();
    auto* stored = static_cast<EffectInstanceArray*>(mSlots[i]);
    if (stored != list) CopyEffectInstanceList(*stored, list);
    Mark(i);
}

EffectInstanceArray* ParameterValues::EditableList(int i) {
    AParameter* p = Accepting(i, P::EffectInstanceArray);
    if (!p) return nullptr;
    if (!mSlots[i]) {
        auto* list = new EffectInstanceArray();
        CopyEffectInstanceList(*list, p->AsEffectInstanceArray());
        mSlots[i] = list;
    }
    return static_cast<EffectInstanceArray*>(mSlots[i]);
}

bool ParameterValues::AddEffectInstance(int i, EffectInstance* instance) {
    EffectInstanceArray* list = EditableList(i);
    if (!list) return false;
    const bool added = list->Append(instance);
    Mark(i);
    return added;
}

bool ParameterValues::InsertEffectInstance(int i, int at, EffectInstance* instance) {
    EffectInstanceArray* list = EditableList(i);
    if (!list) return false;
    const bool inserted = at >= 0 && at <= list->Count() && list->Insert(at, instance);
    Mark(i);
    return inserted;
}

bool ParameterValues::RemoveEffectInstance(int i, EffectInstance* instance) {
    EffectInstanceArray* list = EditableList(i);
    if (!list || !list->Remove(instance)) return false;
    Mark(i);
    return true;
}

bool ParameterValues::RemoveEffectInstanceAt(int i, int at) {
    EffectInstanceArray* list = EditableList(i);
    if (!list || at < 0 || at >= list->Count()) return false;
    list->RemoveAt(at);
    Mark(i);
    return true;
}

template <class T>
bool ParameterValues::SetPointerByName(UString* name, T* value, int count) {
    const int i = mSet->IndexOfName(name);
    if (i < 0 || i >= mCount) return false;
    if constexpr (std::is_same_v<T, TextureInstance>) {
        AsTexture(i, value);
    } else if constexpr (std::is_same_v<T, ASamplerState>) {
        AsSampler(i, value);
    } else if constexpr (std::is_same_v<T, AStructWrapper>) {
        AsStruct(i, value);
    } else {
        if (!value) return true;
        const auto n = static_cast<unsigned int>(count);
        if constexpr (std::is_same_v<T, bool>) {
            count ? AsBoolArray(i, value, n) : AsBool(i, *value);
        } else if constexpr (std::is_same_v<T, int>) {
            count ? AsIntArray(i, value, n) : AsInt(i, *value);
        } else if constexpr (std::is_same_v<T, float>) {
            count ? AsFloatArray(i, value, n) : AsFloat(i, *value);
        } else if constexpr (std::is_same_v<T, vec2<float>>) {
            count ? AsFloat2Array(i, value, n) : AsFloat2(i, *value);
        } else if constexpr (std::is_same_v<T, vec3<float>>) {
            count ? AsFloat3Array(i, value, n) : AsFloat3(i, *value);
        } else if constexpr (std::is_same_v<T, vec4<float>>) {
            count ? AsFloat4Array(i, value, n) : AsFloat4(i, *value);
        } else {
            count ? AsMatrixArray(i, value, n) : AsMatrix(i, *value);
        }
    }
    return true;
}

template bool ParameterValues::SetPointerByName<bool>(UString*, bool*, int);
template bool ParameterValues::SetPointerByName<int>(UString*, int*, int);
template bool ParameterValues::SetPointerByName<float>(UString*, float*, int);
template bool ParameterValues::SetPointerByName<vec2<float>>(UString*, vec2<float>*, int);
template bool ParameterValues::SetPointerByName<vec3<float>>(UString*, vec3<float>*, int);
template bool ParameterValues::SetPointerByName<vec4<float>>(UString*, vec4<float>*, int);
template bool ParameterValues::SetPointerByName<mat4<float>>(UString*, mat4<float>*, int);
template bool ParameterValues::SetPointerByName<TextureInstance>(UString*, TextureInstance*, int);
template bool ParameterValues::SetPointerByName<ASamplerState>(UString*, ASamplerState*, int);
template bool ParameterValues::SetPointerByName<AStructWrapper>(UString*, AStructWrapper*, int);

// ---------------------------------------------------------------- comparison

namespace {

bool SameTexture(TextureInstance* a, TextureInstance* b) { return a == b || (a && a->ValueEquals(b)); }

// The number, vector and matrix types, compared byte for byte.
bool ComparedBytewise(int type) {
    switch (type) {
        case P::Bool:
        case P::Int:
        case P::Uint:
        case P::Float:
        case P::Float2:
        case P::Int2:
        case P::Float3:
        case P::Color:
        case P::Int3:
        case P::Float4:
        case P::ColorAlpha:
        case P::Int4:
        case P::Float4x4:
        case P::Float4x4ColumnMajor: return true;
        default: return false;
    }
}

}  // namespace

bool ParameterValues::ValueEquals(const ParameterValues* other) const {
    if (!other || other->mSet != mSet) return false;
    const int n = mCount < other->mCount ? mCount : other->mCount;
    for (int i = 0; i < n; ++i) {
        AParameter* p = Parameter(i);
        if (!p) continue;
        const int type = p->Type();
        const unsigned int count = p->ArraySize();
        const void* a = mSlots[i] ? mSlots[i] : p->Value();
        const void* b = other->mSlots[i] ? other->mSlots[i] : p->Value();
        if (count > 0 && type != P::Struct) {
            if (P::IsTextureType(type)) {
                for (unsigned int e = 0; e < count; ++e)
                    if (!SameTexture(AsTextureInstanceArray(i, static_cast<int>(e)),
                                     other->AsTextureInstanceArray(i, static_cast<int>(e))))
                        return false;
                continue;
            }
            if (!ComparedBytewise(type)) {
                Sys::Error(L"Unrecognized array parameter type.");
                return false;
            }
            const unsigned int width = P::ElementSize(type);
            if (a == b) continue;
            if (!a || !b || std::memcmp(a, b, static_cast<size_t>(width) * count) != 0) return false;
            continue;
        }
        if (ComparedBytewise(type)) {
            if (a != b && (!a || !b || std::memcmp(a, b, P::ElementSize(type)) != 0)) return false;
            continue;
        }
        switch (type) {
            case P::Undefined: break;
            case P::Struct: {
                auto* sa = static_cast<const AStructWrapper*>(a);
                auto* sb = static_cast<const AStructWrapper*>(b);
                if (sa != sb && !(sa && sb && sa->ValueEquals(sb))) return false;
                break;
            }
            case P::Texture1:
            case P::Texture2:
            case P::Texture3:
            case P::TextureCube: {
                auto* ta = static_cast<TextureInstance*>(const_cast<void*>(a));
                auto* tb = static_cast<TextureInstance*>(const_cast<void*>(b));
                if ((ta == nullptr) != (tb == nullptr) || !SameTexture(ta, tb)) return false;
                break;
            }
            case P::Sampler:
            case P::Buffer:
            case P::BufferRWByteAddress:
            case P::BufferRWStructured:
            case P::BufferStructured:
                if (a != b) return false;
                break;
            case P::String:
            case P::StringAlias: {
                auto* sa = static_cast<const KString*>(a);
                auto* sb = static_cast<const KString*>(b);
                if (sa != sb && !(sa && sb && *sa == *sb)) return false;
                break;
            }
            case P::EffectInstanceArray: {
                const EffectInstanceArray* la = AsEffectInstanceArray(i);
                const EffectInstanceArray* lb = other->AsEffectInstanceArray(i);
                if (la->Count() != lb->Count()) return false;
                for (int e = 0; e < la->Count(); ++e) {
                    EffectInstance* ea = (*la)[e];
                    EffectInstance* eb = (*lb)[e];
                    if (ea != eb && !(ea && eb && ea->ValueEquals(eb))) return false;
                }
                break;
            }
            default: Sys::Error(L"Unrecognized parameter type."); return false;
        }
    }
    return true;
}

}  // namespace VRX::Devices
