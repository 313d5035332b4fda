#include "vrx/devices/effects/Parameter.h"

#include <cstdlib>
#include <cstring>

#include "vrx/devices/Resources/Bitmaps/TextureDesc.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/effects/Annotations.h"
#include "vrx/devices/effects/EffectInstance.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/effects/StructWrapper.h"
#include "vrx/devices/geometry/Buffers.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/states/DeviceStates.h"
#include "vrx/devices/states/StateSetter.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/views/RenderCamera.h"
#include "vrx/devices/views/Renderer.h"
#include "vrx/objects/World.h"

using namespace VRX::Objects;

namespace VRX::Devices {

namespace {

void BadParamType() { Sys::Error(L"bad param type"); }

// The empty two-dimensional box: minimum (2e30, 2e30), maximum (-2e30, -2e30).
void EmptyBox2(void* block) {
    const float big = 2.0e30f;
    const float values[4] = {big, big, -big, -big};
    std::memcpy(block, values, sizeof(values));
}

// Types whose value is a plain block of fixed width.
bool IsBlockType(int type) {
    return (type >= AParameter::Bool && type <= AParameter::ColorAlpha) || type == AParameter::Enum ||
           type == AParameter::BoolAlias || (type >= AParameter::Int2 && type <= AParameter::Int4) ||
           (type >= AParameter::Double && type <= AParameter::Uint);
}

bool IsCountedType(int type) {
    switch (type) {
        case AParameter::Struct:
        case AParameter::Sampler:
        case AParameter::CountedObject:
        case AParameter::Camera:
        case AParameter::Lighting:
        case AParameter::World:
        case AParameter::EffectInstance:
        case AParameter::Target:
        case AParameter::Renderer:
        case AParameter::SimpleMesh:
        case AParameter::Buffer:
        case AParameter::BufferRWByteAddress:
        case AParameter::BufferRWStructured:
        case AParameter::BufferStructured:
            return true;
        default:
            return AParameter::IsTextureType(type);
    }
}

void* NewBlock(unsigned int bytes) { return std::calloc(1, bytes == 0 ? 1 : bytes); }

UStringArray* CopyStringList(const UStringArray* from) {
    return from ? new UStringArray(*from) : new UStringArray();
}

// Fills a counted list (textures or cameras) of n entries from a source list,
// reusing the list the slot holds. Entries past the source's count are
// cleared.
template <class List>
void FillCountedList(void*& slot, unsigned int n, const void* from) {
    auto* list = static_cast<List*>(slot);
    const int count = static_cast<int>(n);
    if (list) {
        list->SetCapacity(count);
        while (list->Count() < count) list->Append(nullptr);
    } else {
        list = new List(count);
        for (int i = 0; i < count; ++i) list->Append(nullptr);
        slot = list;
    }
    const auto* source = static_cast<const List*>(from);
    for (int i = 0; i < count; ++i) {
        auto entry = source && i < source->Count() ? (*source)[i] : nullptr;
        HoldReference((*list)[i], entry);
    }
}

}  // namespace

const int AParameter::msRealType[34] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  9,  9,  7,  8,  13, 14, 15, 16,
                                        17, 18, 19, 20, 3,  2,  20, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

CameraList* NewCameraList(unsigned int n) {
    auto* list = new CameraList(static_cast<int>(n));
    for (unsigned int i = 0; i < n; ++i) list->Append(nullptr);
    return list;
}

void CopyEffectInstanceList(EffectInstanceArray& to, const EffectInstanceArray* from) {
    to.Clear();
    if (!from) return;
    const int count = from->Count();
    to.SetCapacity(count > 1 ? count : 1);
    for (int i = 0; i < count; ++i) to.Append((*from)[i]);
}

// ---------------------------------------------------------------- storage

unsigned int AParameter::ElementSize(int type) {
    switch (type) {
        case Bool:
        case BoolAlias: return 1;
        case Int:
        case Enum:
        case Uint:
        case Float: return 4;
        case LongLong:
        case Float2:
        case Int2:
        case Double: return 8;
        case Float3:
        case Color:
        case Int3: return 12;
        case Float4:
        case ColorAlpha:
        case Int4:
        case Double2:
        case Box2: return 16;
        case Double3: return 24;
        case Double4: return 32;
        case Float4x4:
        case Float4x4ColumnMajor: return 64;
        case Box3: return sizeof(SBox3);
        default: return 0;
    }
}

bool AParameter::InternalStorage(int type) {
    if (type < 0 || type > BufferStructured) {
        BadParamType();
        return false;
    }
    return (type >= Bool && type <= ColorAlpha) || (type >= String && type <= Box2) || type == EffectInstanceArray ||
           type == StringArray || type == Reserved || (type >= Box3 && type <= Int4) || (type >= Double && type <= Uint);
}

bool AParameter::InternalStorage() const { return InternalStorage(mType); }

ARefCounted* AParameter::CountedOf(int type, void* value) {
    if (!value) return nullptr;
    switch (type) {
        case Struct: return static_cast<AStructWrapper*>(value);
        case Texture1:
        case Texture2:
        case Texture3:
        case TextureCube: return static_cast<TextureInstance*>(value);
        case Sampler: return static_cast<ASamplerState*>(value);
        case CountedObject: return static_cast<ARefCounted*>(value);
        case Camera: return static_cast<IRenderCamera*>(value);
        case Lighting: return static_cast<GraphicScheme*>(value);
        case World: return static_cast<IWorld*>(value);
        case EffectInstance: return static_cast<Devices::EffectInstance*>(value);
        case Target: return static_cast<ATarget*>(value);
        case Renderer: return static_cast<ARenderer*>(value);
        case SimpleMesh: return static_cast<Devices::SimpleMesh*>(value);
        case Buffer:
        case BufferRWByteAddress:
        case BufferRWStructured:
        case BufferStructured: return static_cast<IBuffer*>(value);
        default: return nullptr;
    }
}

template <class T>
bool AParameter::BoxParameter(void*& slot, unsigned int count, const T* from, unsigned int fromCount) {
    if (count < fromCount) return false;
    const size_t bytes = sizeof(T) * (count == 0 ? 1 : fromCount);
    if (slot) {
        if (!from) return true;
        if (std::memcmp(slot, from, bytes) == 0) return false;
        std::memcpy(slot, from, bytes);
        return true;
    }
    // New blocks are zeroed so that elements nobody wrote read as zero.
    slot = NewBlock(static_cast<unsigned int>(sizeof(T) * (count == 0 ? 1 : count)));
    if (from) std::memcpy(slot, from, bytes);
    return true;
}

template bool AParameter::BoxParameter<bool>(void*&, unsigned int, const bool*, unsigned int);
template bool AParameter::BoxParameter<int>(void*&, unsigned int, const int*, unsigned int);
template bool AParameter::BoxParameter<unsigned int>(void*&, unsigned int, const unsigned int*, unsigned int);
template bool AParameter::BoxParameter<vec2<int>>(void*&, unsigned int, const vec2<int>*, unsigned int);
template bool AParameter::BoxParameter<vec3<int>>(void*&, unsigned int, const vec3<int>*, unsigned int);
template bool AParameter::BoxParameter<vec4<int>>(void*&, unsigned int, const vec4<int>*, unsigned int);
template bool AParameter::BoxParameter<float>(void*&, unsigned int, const float*, unsigned int);
template bool AParameter::BoxParameter<vec2<float>>(void*&, unsigned int, const vec2<float>*, unsigned int);
template bool AParameter::BoxParameter<vec3<float>>(void*&, unsigned int, const vec3<float>*, unsigned int);
template bool AParameter::BoxParameter<vec4<float>>(void*&, unsigned int, const vec4<float>*, unsigned int);
template bool AParameter::BoxParameter<double>(void*&, unsigned int, const double*, unsigned int);
template bool AParameter::BoxParameter<vec2<double>>(void*&, unsigned int, const vec2<double>*, unsigned int);
template bool AParameter::BoxParameter<vec3<double>>(void*&, unsigned int, const vec3<double>*, unsigned int);
template bool AParameter::BoxParameter<vec4<double>>(void*&, unsigned int, const vec4<double>*, unsigned int);
template bool AParameter::BoxParameter<mat4<float>>(void*&, unsigned int, const mat4<float>*, unsigned int);

namespace {

// The element template for an array type, by the width of its element.
bool BoxArrayBlock(int type, void*& slot, unsigned int count, const void* from, unsigned int fromCount) {
    switch (type) {
        case AParameter::Bool: return AParameter::BoxParameter(slot, count, static_cast<const bool*>(from), fromCount);
        case AParameter::Int: return AParameter::BoxParameter(slot, count, static_cast<const int*>(from), fromCount);
        case AParameter::Uint:
            return AParameter::BoxParameter(slot, count, static_cast<const unsigned int*>(from), fromCount);
        case AParameter::Float: return AParameter::BoxParameter(slot, count, static_cast<const float*>(from), fromCount);
        case AParameter::Float2:
            return AParameter::BoxParameter(slot, count, static_cast<const vec2<float>*>(from), fromCount);
        case AParameter::Float3:
            return AParameter::BoxParameter(slot, count, static_cast<const vec3<float>*>(from), fromCount);
        case AParameter::Float4:
        case AParameter::ColorAlpha:
            return AParameter::BoxParameter(slot, count, static_cast<const vec4<float>*>(from), fromCount);
        case AParameter::Float4x4:
        case AParameter::Float4x4ColumnMajor:
            return AParameter::BoxParameter(slot, count, static_cast<const mat4<float>*>(from), fromCount);
        case AParameter::Int2:
            return AParameter::BoxParameter(slot, count, static_cast<const vec2<int>*>(from), fromCount);
        case AParameter::Int3:
            return AParameter::BoxParameter(slot, count, static_cast<const vec3<int>*>(from), fromCount);
        case AParameter::Int4:
            return AParameter::BoxParameter(slot, count, static_cast<const vec4<int>*>(from), fromCount);
        case AParameter::Double:
            return AParameter::BoxParameter(slot, count, static_cast<const double*>(from), fromCount);
        case AParameter::Double2:
            return AParameter::BoxParameter(slot, count, static_cast<const vec2<double>*>(from), fromCount);
        case AParameter::Double3:
            return AParameter::BoxParameter(slot, count, static_cast<const vec3<double>*>(from), fromCount);
        case AParameter::Double4:
            return AParameter::BoxParameter(slot, count, static_cast<const vec4<double>*>(from), fromCount);
        default: return false;
    }
}

bool IsArrayBlockType(int type) {
    switch (type) {
        case AParameter::Bool:
        case AParameter::Int:
        case AParameter::Uint:
        case AParameter::Float:
        case AParameter::Float2:
        case AParameter::Float3:
        case AParameter::Float4:
        case AParameter::ColorAlpha:
        case AParameter::Float4x4:
        case AParameter::Float4x4ColumnMajor:
        case AParameter::Int2:
        case AParameter::Int3:
        case AParameter::Int4:
        case AParameter::Double:
        case AParameter::Double2:
        case AParameter::Double3:
        case AParameter::Double4: return true;
        default: return false;
    }
}

}  // namespace

bool AParameter::BoxParameter(EType type, void*& slot, unsigned int count, const void* from, unsigned int fromCount) {
    if (count == 0) {
        if (type == Undefined) {
            slot = nullptr;
        } else if (IsBlockType(type)) {
            slot = NewBlock(ElementSize(type));
            if (from) std::memcpy(slot, from, ElementSize(type));
        } else if (type == Box2) {
            slot = NewBlock(sizeof(_Box2));
            EmptyBox2(slot);
            if (from) std::memcpy(slot, from, sizeof(_Box2));
        } else if (type == Box3) {
            auto* box = new SBox3();
            if (from) {
                // The seven words of the box itself; the last word stays 0.
                *box = *static_cast<const SBox3*>(from);
                box->mReserved = 0;
            }
            slot = box;
        } else if (type == String || type == StringAlias) {
            slot = from ? new KString(*static_cast<const KString*>(from)) : nullptr;
        } else if (type == EffectInstanceArray) {
            auto* list = new Devices::EffectInstanceArray();
            CopyEffectInstanceList(*list, static_cast<const Devices::EffectInstanceArray*>(from));
            slot = list;
        } else if (type == StringArray) {
            slot = CopyStringList(static_cast<const UStringArray*>(from));
        } else if (IsCountedType(type)) {
            slot = const_cast<void*>(from);
            if (ARefCounted* counted = CountedOf(type, slot)) counted->AddRef();
        } else if (type == Object || type == StateSetter || type == ExtendedStateSetter) {
            slot = const_cast<void*>(from);
        } else {
            BadParamType();
        }
        return false;
    }
    if (IsArrayBlockType(type)) return BoxArrayBlock(type, slot, count, from, fromCount);
    if (IsTextureType(type)) {
        FillCountedList<TextureInstanceArray>(slot, count, from);
        return true;
    }
    if (type == Camera) {
        FillCountedList<CameraList>(slot, count, from);
        return true;
    }
    if (type == Struct) {
        HoldReference(*reinterpret_cast<AStructWrapper**>(&slot),
                      static_cast<AStructWrapper*>(const_cast<void*>(from)));
        return true;
    }
    if (type >= PointStream && type <= TriStream) {
        slot = nullptr;
        return false;
    }
    Sys::Error(L"Unrecognized type in BoxParameter().");
    return false;
}

void AParameter::DisposeValue(EType type, void* value, unsigned int count) {
    if (!value) return;
    if (type <= Undefined || type > BufferStructured || (type >= Reserved && type <= TriStream)) {
        BadParamType();
        return;
    }
    if (count > 0 && IsTextureType(type)) {
        delete static_cast<TextureInstanceArray*>(value);
    } else if (count > 0 && type == Camera) {
        delete static_cast<CameraList*>(value);
    } else if (IsBlockType(type) || type == Box2) {
        std::free(value);
    } else if (type == Box3) {
        delete static_cast<SBox3*>(value);
    } else if (type == String || type == StringAlias) {
        delete static_cast<KString*>(value);
    } else if (IsCountedType(type)) {
        CountedOf(type, value)->ReleaseRef();
    } else if (type == StateSetter) {
        delete static_cast<Devices::StateSetter*>(value);
    } else if (type == ExtendedStateSetter) {
        delete static_cast<Devices::ExtendedStateSetter*>(value);
    } else if (type == EffectInstanceArray) {
        delete static_cast<Devices::EffectInstanceArray*>(value);
    } else if (type == StringArray) {
        delete static_cast<UStringArray*>(value);
    }
    // Object: not owned.
}

void AParameter::CopyValue(void*& to, void* from) const {
    if (mCount > 0) {
        BoxParameter(mType, to, mCount, from, mCount);
        return;
    }
    const int type = mType;
    if (type == Undefined) {
        to = nullptr;
    } else if (IsBlockType(type) || type == Box2 || type == Box3) {
        if (!to) {
            BoxParameter(mType, to, 0, from, 0);
        } else if (from) {
            if (type == Box3)
                *static_cast<SBox3*>(to) = *static_cast<const SBox3*>(from);
            else
                std::memcpy(to, from, ElementSize(type));
        } else if (type == Box2) {
            EmptyBox2(to);
        } else if (type == Box3) {
            *static_cast<SBox3*>(to) = SBox3();
        } else {
            std::memset(to, 0, ElementSize(type));
        }
    } else if (type == String || type == StringAlias) {
        auto* source = static_cast<KString*>(from);
        auto* target = static_cast<KString*>(to);
        if (!source) {
            delete target;
            to = nullptr;
        } else if (target) {
            if (target != source) *target = *source;
        } else {
            to = new KString(*source);
        }
    } else if (IsCountedType(type)) {
        if (ARefCounted* counted = CountedOf(type, from)) counted->AddRef();
        ARefCounted* old = CountedOf(type, to);
        to = from;
        if (old) old->ReleaseRef();
    } else if (type == Object) {
        to = from;
    } else if (type == StateSetter || type == ExtendedStateSetter) {
        // A state setter has one owner: a copy drops its own and takes none,
        // so that each object is deleted exactly once.
        if (to != from) {
            DisposeValue(mType, to, 0);
            to = nullptr;
        }
    } else if (type == EffectInstanceArray) {
        if (!to) to = new Devices::EffectInstanceArray();
        if (to != from)
            CopyEffectInstanceList(*static_cast<Devices::EffectInstanceArray*>(to),
                                   static_cast<const Devices::EffectInstanceArray*>(from));
    } else if (type == StringArray) {
        if (to != from) {
            delete static_cast<UStringArray*>(to);
            to = CopyStringList(static_cast<const UStringArray*>(from));
        }
    } else {
        BadParamType();
    }
}

// ---------------------------------------------------------------- construction

void AParameter::InitFlags(bool isPublic, bool optimizable) {
    mFlags |= isPublic ? kPublic : kConstant;
    if (optimizable) mFlags |= kOptimizable;
    mFlags |= kSet | kDirty;
}

AParameter::AParameter() { mFlags = kPublic; }

AParameter::AParameter(UString* name, EType type, unsigned int count, ESubType sub)
    : AUniqueName(name), mCount(count), mType(type), mSubType(sub) {
    BoxParameter(type, mValue, count, nullptr, 0);
    mFlags = kPublic | kDirty;
    if (!InternalStorage()) mFlags |= kExternalValue;
}

AParameter::AParameter(UString* name, UString* semantic, EType type, bool isPublic, unsigned int count, ESubType sub)
    : AUniqueName(name), mSemantic(semantic), mCount(count), mType(type), mSubType(sub) {
    BoxParameter(type, mValue, count, nullptr, 0);
    mFlags = (isPublic ? kPublic : kConstant) | kDirty;
    if (!InternalStorage()) mFlags |= kExternalValue;
}

#define VRX_VALUE_CONSTRUCTOR(ValueType, TypeCode)                                          \
    AParameter::AParameter(UString* name, ValueType value, bool isPublic, bool optimizable) \
        : AUniqueName(name), mType(TypeCode) {                                              \
        BoxParameter(mType, mValue, 0, &value, 0);                                          \
        InitFlags(isPublic, optimizable);                                                   \
    }
VRX_VALUE_CONSTRUCTOR(bool, Bool)
VRX_VALUE_CONSTRUCTOR(int, Int)
VRX_VALUE_CONSTRUCTOR(long long, LongLong)
VRX_VALUE_CONSTRUCTOR(float, Float)
VRX_VALUE_CONSTRUCTOR(double, Double)
VRX_VALUE_CONSTRUCTOR(const vec2<int>&, Int2)
VRX_VALUE_CONSTRUCTOR(const vec3<int>&, Int3)
VRX_VALUE_CONSTRUCTOR(const vec4<int>&, Int4)
VRX_VALUE_CONSTRUCTOR(const vec2<float>&, Float2)
VRX_VALUE_CONSTRUCTOR(const vec3<float>&, Float3)
VRX_VALUE_CONSTRUCTOR(const vec4<float>&, Float4)
VRX_VALUE_CONSTRUCTOR(const vec2<double>&, Double2)
VRX_VALUE_CONSTRUCTOR(const vec3<double>&, Double3)
VRX_VALUE_CONSTRUCTOR(const vec4<double>&, Double4)
VRX_VALUE_CONSTRUCTOR(const _Box2&, Box2)
VRX_VALUE_CONSTRUCTOR(const SBox3&, Box3)
#undef VRX_VALUE_CONSTRUCTOR

namespace {
KString NameText(UString* name) { return KString(name ? name->Text() : L""); }
}  // namespace

AParameter::AParameter(UString* name, int value, int min, int max, int step, bool isPublic, bool optimizable)
    : AParameter(name, value, isPublic, optimizable) {
    mDesc = new AParamDesc(NameText(name), min, max, step, value);
}

AParameter::AParameter(UString* name, float value, float min, float max, float step, bool isPublic, bool optimizable)
    : AParameter(name, value, isPublic, optimizable) {
    mDesc = new AParamDesc(NameText(name), min, max, step, value);
}

AParameter::AParameter(UString* name, int value, int count, UString** options, bool isPublic, bool optimizable)
    : AUniqueName(name), mType(Enum) {
    BoxParameter(mType, mValue, 0, &value, 0);
    InitFlags(isPublic, optimizable);
    mDesc = new AParamDesc(NameText(name), count, options, value);
}

AParameter::AParameter(UString* name, const KString& text, bool isPublic) : AUniqueName(name), mType(String) {
    mValue = new KString(text);
    InitFlags(isPublic, false);
}

AParameter::AParameter(UString* name, EType type, void* value, bool isPublic, bool optimizable)
    : AUniqueName(name), mType(type) {
    if (optimizable) mFlags |= kOptimizable;
    mFlags |= isPublic ? kPublic : kConstant;
    if (!InternalStorage()) mFlags |= kExternalValue;
    mFlags |= kSet | kDirty;
    BoxParameter(type, mValue, 0, value, 0);
}

AParameter::AParameter(const AParameter& other)
    : ARefCounted(other),
      AAttachable(other),
      AUniqueName(other.mName),
      IClone(),
      NetObjectCountImpl(other),
      mSemantic(other.mSemantic),
      mIndex(other.mIndex),
      mCount(other.mCount),
      mType(other.mType),
      mSubType(other.mSubType),
      mActivation(other.mActivation),
      mFlags(other.mFlags),
      mCategory(other.mCategory) {
    const bool boxable = other.mValue != nullptr || (mType >= Undefined && mType <= BufferStructured &&
                                                     !(mType >= Reserved && mType <= TriStream));
    // A state setter keeps one owner: the copy starts without one.
    if (boxable && mType != StateSetter && mType != ExtendedStateSetter)
        BoxParameter(mType, mValue, mCount, other.mValue, mCount);
    if (other.mDesc) mDesc = new AParamDesc(*other.mDesc);
    if (other.mTextureDesc) mTextureDesc = new ATextureDesc(*other.mTextureDesc);
    if (other.mAnnotations) mAnnotations = new Annotations(*other.mAnnotations);
    mFlags |= kDirty;
}

AParameter::~AParameter() {
    DisposeValue(mType, mValue, mCount);
    mValue = nullptr;
    delete mDesc;
    delete mTextureDesc;
    delete mAnnotations;
}

UString* AParameter::InterfaceID() {
    static UString* id = Intern(L"AParameter");
    return id;
}

IBaseInterface* AParameter::GetInterface(UString* id) {
    if (id == InterfaceID()) return this;
    return ARefCounted::GetInterface(id);
}

void AParameter::Copy(const AParameter* other) {
    if (!other || other == this || other->Type() != Type() || other->ArraySize() != ArraySize()) return;
    mFlags = other->mFlags;
    CopyValue(mValue, other->mValue);
}

void AParameter::CopyValue(const AParameter* other) {
    if (!other || RealType(other->Type()) != RealType(Type()) || other->ArraySize() != ArraySize()) return;
    if (other != this) CopyValue(mValue, other->mValue);
    IsSet(other->IsSet());
    mFlags |= kDirty;
}

bool AParameter::IsLocaleDependent(bool on) {
    if (mType != Float3 && mType != Float4x4 && mType != Float4x4ColumnMajor) return false;
    Flag(kLocaleDependent, on);
    return true;
}

// ---------------------------------------------------------------- typed values

namespace {
using UInt32 = unsigned int;
using Int64 = long long;
bool OneOf(int type, int a) { return type == a; }
bool OneOf(int type, int a, int b) { return type == a || type == b; }
}  // namespace

template <class T>
void AParameter::SetBlock(const T& value) {
    if (!mValue) return;
    std::memcpy(mValue, &value, sizeof(T));
    MarkSet();
}

template <class T>
void AParameter::SetArray(const T* values, unsigned int n, bool typeMatches) {
    if (mCount == 0 || n > mCount || !typeMatches) return;
    if (BoxParameter<T>(mValue, mCount, values, n)) MarkSet();
}

#define VRX_SCALAR(Name, T, Test)                            \
    T AParameter::Name() const {                             \
        return mValue && (Test) ? *static_cast<T*>(mValue) : T{}; \
    }                                                        \
    void AParameter::Name(T value) {                         \
        if (Test) SetBlock(value);                           \
    }
VRX_SCALAR(AsBool, bool, OneOf(mType, Bool, BoolAlias))
VRX_SCALAR(AsInt, int, OneOf(mType, Int, Enum))
VRX_SCALAR(AsUint, UInt32, OneOf(mType, Uint, Int))
VRX_SCALAR(AsLongLong, Int64, OneOf(mType, LongLong))
VRX_SCALAR(AsFloat, float, OneOf(mType, Float))
VRX_SCALAR(AsDouble, double, OneOf(mType, Double))
VRX_SCALAR(AsEnum, int, OneOf(mType, Enum, Int))
#undef VRX_SCALAR

#define VRX_VECTOR(Name, T, Test)                                                   \
    const T* AParameter::Name() const { return Test ? static_cast<T*>(mValue) : nullptr; } \
    void AParameter::Name(const T& value) {                                         \
        if (Test) SetBlock(value);                                                  \
    }
VRX_VECTOR(AsInt2, vec2<int>, OneOf(mType, Int2))
VRX_VECTOR(AsInt3, vec3<int>, OneOf(mType, Int3))
VRX_VECTOR(AsInt4, vec4<int>, OneOf(mType, Int4))
VRX_VECTOR(AsFloat2, vec2<float>, OneOf(mType, Float2))
VRX_VECTOR(AsFloat3, vec3<float>, OneOf(mType, Float3, Color))
VRX_VECTOR(AsFloat4, vec4<float>, OneOf(mType, Float4, ColorAlpha))
VRX_VECTOR(AsDouble2, vec2<double>, OneOf(mType, Double2))
VRX_VECTOR(AsDouble3, vec3<double>, OneOf(mType, Double3))
VRX_VECTOR(AsDouble4, vec4<double>, OneOf(mType, Double4))
VRX_VECTOR(AsMatrix, mat4<float>, OneOf(mType, Float4x4, Float4x4ColumnMajor))
#undef VRX_VECTOR

void AParameter::AsInt2(int x, int y) { AsInt2(vec2<int>{x, y}); }
void AParameter::AsInt3(int x, int y, int z) { AsInt3(vec3<int>{x, y, z}); }
void AParameter::AsInt4(int x, int y, int z, int w) { AsInt4(vec4<int>{x, y, z, w}); }
void AParameter::AsFloat2(float x, float y) { AsFloat2(vec2<float>{x, y}); }
void AParameter::AsFloat3(float x, float y, float z) { AsFloat3(vec3<float>{x, y, z}); }
void AParameter::AsFloat4(float x, float y, float z, float w) { AsFloat4(vec4<float>{x, y, z, w}); }
void AParameter::AsDouble2(double x, double y) { AsDouble2(vec2<double>{x, y}); }
void AParameter::AsDouble3(double x, double y, double z) { AsDouble3(vec3<double>{x, y, z}); }
void AParameter::AsDouble4(double x, double y, double z, double w) { AsDouble4(vec4<double>{x, y, z, w}); }

#define VRX_ARRAY(Name, T, Test)                                                                  \
    const T* AParameter::Name() const { return ArrayBlock<T>(Test); }                             \
    void AParameter::Name(const T* values, unsigned int n) { SetArray(values, n, Test); }
VRX_ARRAY(AsBoolArray, bool, OneOf(mType, Bool, BoolAlias))
VRX_ARRAY(AsIntArray, int, OneOf(mType, Int))
VRX_ARRAY(AsInt2Array, vec2<int>, OneOf(mType, Int2))
VRX_ARRAY(AsInt3Array, vec3<int>, OneOf(mType, Int3))
VRX_ARRAY(AsInt4Array, vec4<int>, OneOf(mType, Int4))
VRX_ARRAY(AsFloatArray, float, OneOf(mType, Float))
VRX_ARRAY(AsFloat2Array, vec2<float>, OneOf(mType, Float2))
VRX_ARRAY(AsFloat3Array, vec3<float>, OneOf(mType, Float3))
VRX_ARRAY(AsFloat4Array, vec4<float>, OneOf(mType, Float4, ColorAlpha))
VRX_ARRAY(AsDoubleArray, double, OneOf(mType, Double))
VRX_ARRAY(AsDouble2Array, vec2<double>, OneOf(mType, Double2))
VRX_ARRAY(AsDouble3Array, vec3<double>, OneOf(mType, Double3))
VRX_ARRAY(AsDouble4Array, vec4<double>, OneOf(mType, Double4))
VRX_ARRAY(AsMatrixArray, mat4<float>, OneOf(mType, Float4x4, Float4x4ColumnMajor))
#undef VRX_ARRAY

const unsigned int* AParameter::AsUintArray() const {
    return mCount != 0 && OneOf(mType, Uint) ? static_cast<unsigned int*>(mValue) : nullptr;
}
void AParameter::AsUintArray(const unsigned int* values, unsigned int n) { SetArray(values, n, mType == Uint); }

KString* AParameter::AsString() const {
    return OneOf(mType, String, StringAlias) ? static_cast<KString*>(mValue) : nullptr;
}

void AParameter::AsString(const KString* text) {
    if (!OneOf(mType, String, StringAlias)) return;
    auto* stored = static_cast<KString*>(mValue);
    if (!text) {
        delete stored;
        mValue = nullptr;
    } else if (stored) {
        if (stored != text) *stored = *text;
    } else {
        mValue = new KString(*text);
    }
    MarkSet();
}

void AParameter::AsString(const wchar_t* text) {
    if (!text) {
        AsString(static_cast<const KString*>(nullptr));
        return;
    }
    const KString copy(text);
    AsString(&copy);
}

void AParameter::SetCounted(void* object) {
    if (ARefCounted* counted = CountedOf(mType, object)) counted->AddRef();
    ARefCounted* old = CountedOf(mType, mValue);
    mValue = object;
    if (old) old->ReleaseRef();
    MarkSet();
}

#define VRX_COUNTED(Name, T, Test)                                                  \
    T* AParameter::Name() const { return (Test) ? static_cast<T*>(mValue) : nullptr; } \
    void AParameter::Name(T* object) {                                              \
        if (Test) SetCounted(object);                                               \
    }
VRX_COUNTED(AsLighting, GraphicScheme, mType == Lighting)
VRX_COUNTED(AsWorld, IWorld, mType == World)
VRX_COUNTED(AsEffectInstance, Devices::EffectInstance, mType == EffectInstance)
VRX_COUNTED(AsSimpleMesh, Devices::SimpleMesh, mType == SimpleMesh)
VRX_COUNTED(AsTarget, ATarget, mType == Target)
VRX_COUNTED(AsBuffer, IBuffer, IsBufferType(mType))
VRX_COUNTED(AsRenderer, ARenderer, mType == Renderer)
VRX_COUNTED(AsCountedObject, ARefCounted, mType == CountedObject)
#undef VRX_COUNTED

TextureInstance* AParameter::AsTexture() const {
    return IsTextureType(mType) && mCount == 0 ? static_cast<TextureInstance*>(mValue) : nullptr;
}

void AParameter::AsTexture(TextureInstance* texture) {
    if (IsTextureType(mType) && mCount == 0) SetCounted(texture);
}

ASamplerState* AParameter::AsSampler() const {
    return mType == Sampler ? static_cast<ASamplerState*>(mValue) : nullptr;
}

void AParameter::AsSampler(ASamplerState* sampler) {
    if (mType == Sampler && IsExternalValue()) SetCounted(sampler);
}

void AParameter::AsObject(void* object) {
    if (mType != Object) return;
    mValue = object;
    MarkSet();
}

AStructWrapper* AParameter::AsStruct() const {
    return mType == Struct ? static_cast<AStructWrapper*>(mValue) : nullptr;
}

void AParameter::AsStruct(AStructWrapper* wrapper) {
    if (mType != Struct) return;
    auto* held = static_cast<AStructWrapper*>(mValue);
    if (held && wrapper && wrapper->OwnsData() && held->ValueEquals(wrapper)) return;
    SetCounted(wrapper);
}

Devices::StateSetter* AParameter::AsStateSetter() const {
    return mType == StateSetter ? static_cast<Devices::StateSetter*>(mValue) : nullptr;
}

void AParameter::AsStateSetter(Devices::StateSetter* setter) {
    if (mType != StateSetter) return;
    if (mValue != setter) delete static_cast<Devices::StateSetter*>(mValue);
    mValue = setter;
    MarkSet();
}

Devices::ExtendedStateSetter* AParameter::AsExtendedStateSetter() const {
    return mType == ExtendedStateSetter ? static_cast<Devices::ExtendedStateSetter*>(mValue) : nullptr;
}

void AParameter::AsExtendedStateSetter(Devices::ExtendedStateSetter* setter) {
    if (mType != ExtendedStateSetter) return;
    if (mValue != setter) delete static_cast<Devices::ExtendedStateSetter*>(mValue);
    mValue = setter;
    MarkSet();
}

const _Box2* AParameter::AsBox2() const { return mType == Box2 ? static_cast<_Box2*>(mValue) : nullptr; }

void AParameter::AsBox2(const _Box2& box) {
    if (mType != Box2) return;
    if (!mValue) BoxParameter(mType, mValue, 0, nullptr, 0);
    if (mValue != &box) std::memcpy(mValue, &box, sizeof(_Box2));
    MarkSet();
}

const SBox3* AParameter::AsBox3() const { return mType == Box3 ? static_cast<SBox3*>(mValue) : nullptr; }

void AParameter::AsBox3(const SBox3& box) {
    if (mType != Box3) return;
    if (!mValue) BoxParameter(mType, mValue, 0, nullptr, 0);
    if (mValue != &box) *static_cast<SBox3*>(mValue) = box;
    MarkSet();
}

IRenderCamera* AParameter::AsCamera() const {
    if (mType != Camera) return nullptr;
    return mCount != 0 ? AsCameraArray(0) : static_cast<IRenderCamera*>(mValue);
}

void AParameter::AsCamera(IRenderCamera* camera) {
    if (mType != Camera) return;
    if (mCount != 0)
        AsCameraArray(0, camera);
    else
        SetCounted(camera);
}

IRenderCamera* AParameter::AsCameraArray(int i) const {
    auto* list = static_cast<CameraList*>(mValue);
    if (mType != Camera || mCount == 0 || !list || i < 0 || i >= list->Count()) return nullptr;
    return (*list)[i];
}

void AParameter::AsCameraArray(int i, IRenderCamera* camera) {
    auto* list = static_cast<CameraList*>(mValue);
    if (mType != Camera || mCount == 0 || !list || i < 0 || i >= list->Count()) return;
    if (IsReadOnly() || !IsExternalValue()) return;
    HoldReference((*list)[i], camera);
    MarkSet();
}

TextureInstance* AParameter::AsTextureInstanceArray(int i) const {
    auto* list = static_cast<TextureInstanceArray*>(mValue);
    if (!IsTextureType(mType) || mCount == 0 || !list || i < 0 || i >= list->Count()) return nullptr;
    return (*list)[i];
}

void AParameter::AsTextureInstanceArray(int i, TextureInstance* texture) {
    auto* list = static_cast<TextureInstanceArray*>(mValue);
    if (!IsTextureType(mType) || mCount == 0 || !list || i < 0 || i >= list->Count()) return;
    HoldReference((*list)[i], texture);
    MarkSet();
}

Devices::EffectInstanceArray* AParameter::AsEffectInstanceArray() const {
    return mType == EffectInstanceArray ? static_cast<Devices::EffectInstanceArray*>(mValue) : nullptr;
}

void AParameter::AsEffectInstanceArray(const Devices::EffectInstanceArray* from) {
    if (mType != EffectInstanceArray) return;
    if (!mValue) mValue = new Devices::EffectInstanceArray();
    if (mValue != from) CopyEffectInstanceList(*static_cast<Devices::EffectInstanceArray*>(mValue), from);
    MarkSet();
}

void AParameter::AddEffectInstance(Devices::EffectInstance* instance) {
    auto* list = AsEffectInstanceArray();
    if (!list) return;
    list->Append(instance);
    MarkSet();
}

void AParameter::InsertEffectInstance(int i, Devices::EffectInstance* instance) {
    auto* list = AsEffectInstanceArray();
    if (!list || i < 0 || i > list->Count()) return;
    list->Insert(i, instance);
    MarkSet();
}

bool AParameter::RemoveEffectInstance(Devices::EffectInstance* instance) {
    auto* list = AsEffectInstanceArray();
    if (!list || !list->Remove(instance)) return false;
    MarkSet();
    return true;
}

bool AParameter::RemoveEffectInstanceAt(int i) {
    auto* list = AsEffectInstanceArray();
    if (!list || i < 0 || i >= list->Count()) return false;
    list->RemoveAt(i);
    MarkSet();
    return true;
}

UStringArray* AParameter::AsUStringArray() const {
    return mType == StringArray ? static_cast<UStringArray*>(mValue) : nullptr;
}

void AParameter::AsUStringArray(UStringArray* list) {
    if (mType != StringArray) return;
    if (list != mValue) {
        delete static_cast<UStringArray*>(mValue);
        mValue = CopyStringList(list);
    }
    MarkSet();
}

UString* AParameter::SelectedOption() const {
    if (mType != Enum || !mValue || !mDesc) return nullptr;
    return mDesc->Option(*static_cast<int*>(mValue));
}

void AParameter::SelectedOption(UString* option) {
    if (mType != Enum) return;
    if (mDesc && mValue && mDesc->Options()) {
        for (int i = mDesc->OptionCount() - 1; i >= 0; --i) {
            if (mDesc->Options()[i] == option) {
                *static_cast<int*>(mValue) = i;
                break;
            }
        }
    }
    MarkSet();
}

// ---------------------------------------------------------------- files, annotations

TextureInstance* AParameter::LoadFileTexture(AVirtualDevice& device) {
    if (!mTextureDesc || !mTextureDesc->mResourceName || mTextureDesc->mResourceName->Length() == 0) return nullptr;
    TextureCache* cache = TextureCacheOf(&device);
    TextureCache::TexturePtr texture;
    const int result = cache ? cache->Acquire(texture, mTextureDesc->mResourceName, EResizeMethod{}, -1, 0, 1,
                                              nullptr, eTextureCacheLoad)
                             : static_cast<int>(eTextureCacheNoDevice);
    if (result != 0 || !texture) {
        Sys::Warning(L"Failed to load texture for parameter.");
        return nullptr;
    }
    auto* instance = new TextureInstance(texture.Get());
    if (IsTextureType(mType) && mCount == 0) {
        AsTexture(instance);
    } else {
        // A parameter of another type cannot hold it.
        ARefCounted::DeleteObject(instance);
        return nullptr;
    }
    return instance;
}

Annotations* AParameter::GetAnnotations() {
    if (!mAnnotations) mAnnotations = new Annotations();
    return mAnnotations;
}

bool AParameter::AddAnnotation(const char* name, EType type, void* value, int count) {
    if (ProcessSystemAnnotation(*this, name, type, value, count < 0 ? 0u : static_cast<unsigned int>(count)))
        return true;
    return GetAnnotations()->Add(name, type, value);
}

// ---------------------------------------------------------------- descriptions

AParamDesc::AParamDesc() = default;

AParamDesc::AParamDesc(const KString& uiName, bool value) : mValueKind(Intern(L"bool")), mUIName(uiName) {
    mDefaultType = AParameter::Bool;
    AParameter::BoxParameter(mDefaultType, mDefaultValue, 0, &value, 0);
}

AParamDesc::AParamDesc(const KString& uiName, float min, float max, float step, float value)
    : mValueKind(Intern(L"float")), mUIName(uiName) {
    mDefaultType = AParameter::Float;
    mMin.f = min;
    mMax.f = max;
    mStep.f = step;
    AParameter::BoxParameter(mDefaultType, mDefaultValue, 0, &value, 0);
}

AParamDesc::AParamDesc(const KString& uiName, int min, int max, int step, int value)
    : mValueKind(Intern(L"integer")), mUIName(uiName) {
    mDefaultType = AParameter::Int;
    mMin.i = min;
    mMax.i = max;
    mStep.i = step;
    AParameter::BoxParameter(mDefaultType, mDefaultValue, 0, &value, 0);
}

AParamDesc::AParamDesc(const KString& uiName, int count, UString** options, int value)
    : mValueKind(Intern(L"choice")), mUIName(uiName) {
    mDefaultType = AParameter::Enum;
    mMin.i = 0;
    mMax.i = count;
    mStep.i = 1;
    AParameter::BoxParameter(mDefaultType, mDefaultValue, 0, &value, 0);
    SetOptions(count, options);
}

AParamDesc::AParamDesc(const AParamDesc& other)
    : IUIName(),
      AAttachable(other),
      IClone(),
      HeapOperators(),
      NetObjectCountImpl(other),
      mUIWidget(other.mUIWidget),
      mValueKind(other.mValueKind),
      mUIName(other.mUIName),
      mDefaultType(other.mDefaultType),
      mUIHelp(other.mUIHelp),
      mMin(other.mMin),
      mMax(other.mMax),
      mStep(other.mStep) {
    if (other.mDefaultValue) AParameter::BoxParameter(mDefaultType, mDefaultValue, 0, other.mDefaultValue, 0);
    SetOptions(other.mOptionCount, other.mOptions);
}

AParamDesc::~AParamDesc() {
    delete[] mOptions;
    AParameter::DisposeValue(mDefaultType, mDefaultValue, 0);
}

void AParamDesc::SetOptions(int count, UString** options) {
    delete[] mOptions;
    mOptions = nullptr;
    mOptionCount = count;
    if (count > 0 && options) {
        mOptions = new UString*[static_cast<size_t>(count)];
        for (int i = 0; i < count; ++i) mOptions[i] = options[i];
    }
}

void AParamDesc::DefaultValue(void* value) {
    AParameter::DisposeValue(mDefaultType, mDefaultValue, 0);
    mDefaultValue = nullptr;
    AParameter::BoxParameter(mDefaultType, mDefaultValue, 0, value, 0);
}

void AParamDesc::SetRange(float min, float max, float step, float value) {
    mMin.f = min;
    mMax.f = max;
    mStep.f = step;
    AParameter::DisposeValue(mDefaultType, mDefaultValue, 0);
    mDefaultValue = nullptr;
    mDefaultType = AParameter::Float;
    AParameter::BoxParameter(mDefaultType, mDefaultValue, 0, &value, 0);
}

}  // namespace VRX::Devices
