#pragma once
// The value block of one effect instance: per parameter of the effect's set,
// the instance's own value or nothing (the parameter's value applies), with
// dirty flags that tell the activation which values changed.

#include "vrx/devices/effects/ParameterSet.h"
#include "vrx/devices/system/DeviceEnums.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/KString.h"

namespace VRX::Devices {

// The shared empty effect-instance list answered where there is no list.
extern const EffectInstanceArray missing;

class ParameterValues : public VRX::Objects::IBaseInterface,
                        public VRX::Objects::HeapOperators,
                        public VRX::Objects::NetObjectCountImpl<ParameterValues> {
public:
    using UString = VRX::Objects::UString;
    using KString = VRX::Objects::KString;

    explicit ParameterValues(const AParameterSet& set);
    ParameterValues(const ParameterValues& other);
    ParameterValues& operator=(const ParameterValues&) = delete;
    ~ParameterValues() override;

    virtual bool ValueEquals(const ParameterValues* other) const;
    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    virtual unsigned int SizeInMemory(EMemoryScope scope) const;
    static int CurObjectCount() { return NetObjectCount(); }

    const AParameterSet* Parameters() const { return mSet; }
    // The number of slots the block was built with.
    int Count() const { return mCount; }
    // The parameter of slot i, or null outside the block.
    AParameter* Parameter(int i) const;

    // ---- Value movement
    void DeleteValue(int i);
    bool HasValue(int i) const { return i >= 0 && i < mCount && mSlots[i] != nullptr; }
    // The instance's own value of slot i (null: the parameter's applies).
    void* Slot(int i) const { return i >= 0 && i < mCount ? mSlots[i] : nullptr; }
    bool CopyValue(int dst, AParameter& source, void* sourceValue);
    bool CopyValue(int dst, AParameter* source);
    bool CopyValue(int dst, const ParameterValues& from, int src);
    // Writes the effective value of slot src into the target parameter.
    bool CopyValue(AParameter* target, int src) const;
    void ClearDirty();
    bool IsDirty(int i) const { return i >= 0 && i < mCount && mDirty[i] != 0; }
    bool AnyDirty() const { return mAnyDirty; }
    // Marks slot i changed (the activation then pushes it again).
    void MarkDirty(int i);
    // Sets the any-dirty flag alone.
    void MarkAnyDirty() { mAnyDirty = true; }
    int TextureLOD() const { return mTextureLOD; }
    void TextureLOD(int level) { mTextureLOD = level; }

    // ---- Typed accessors (getters answer the effective value)
    bool AsBool(int i) const;
    void AsBool(int i, bool value);
    int AsInt(int i) const;
    void AsInt(int i, int value);
    unsigned int AsUint(int i) const;
    void AsUint(int i, unsigned int value);
    const vec2<int>* AsInt2(int i) const;
    void AsInt2(int i, const vec2<int>& value);
    const vec3<int>* AsInt3(int i) const;
    void AsInt3(int i, const vec3<int>& value);
    const vec4<int>* AsInt4(int i) const;
    void AsInt4(int i, const vec4<int>& value);
    float AsFloat(int i) const;
    void AsFloat(int i, float value);
    const vec2<float>* AsFloat2(int i) const;
    void AsFloat2(int i, const vec2<float>& value);
    const vec3<float>* AsFloat3(int i) const;
    void AsFloat3(int i, const vec3<float>& value);
    const vec4<float>* AsFloat4(int i) const;
    void AsFloat4(int i, const vec4<float>& value);
    const mat4<float>* AsMatrix(int i) const;
    void AsMatrix(int i, const mat4<float>& value);

    const bool* AsBoolArray(int i) const;
    void AsBoolArray(int i, const bool* values, unsigned int n);
    const int* AsIntArray(int i) const;
    void AsIntArray(int i, const int* values, unsigned int n);
    const unsigned int* AsUintArray(int i) const;
    void AsUintArray(int i, const unsigned int* values, unsigned int n);
    const vec2<int>* AsInt2Array(int i) const;
    void AsInt2Array(int i, const vec2<int>* values, unsigned int n);
    const vec3<int>* AsInt3Array(int i) const;
    void AsInt3Array(int i, const vec3<int>* values, unsigned int n);
    const vec4<int>* AsInt4Array(int i) const;
    void AsInt4Array(int i, const vec4<int>* values, unsigned int n);
    const float* AsFloatArray(int i) const;
    void AsFloatArray(int i, const float* values, unsigned int n);
    const vec2<float>* AsFloat2Array(int i) const;
    void AsFloat2Array(int i, const vec2<float>* values, unsigned int n);
    const vec3<float>* AsFloat3Array(int i) const;
    void AsFloat3Array(int i, const vec3<float>* values, unsigned int n);
    const vec4<float>* AsFloat4Array(int i) const;
    void AsFloat4Array(int i, const vec4<float>* values, unsigned int n);
    const mat4<float>* AsMatrixArray(int i) const;
    void AsMatrixArray(int i, const mat4<float>* values, unsigned int n);

    TextureInstance* AsTexture(int i) const;
    void AsTexture(int i, TextureInstance* texture);
    TextureInstance* AsTextureInstanceArray(int i, int e) const;
    void AsTextureInstanceArray(int i, int e, TextureInstance* texture);
    ASamplerState* AsSampler(int i) const;
    void AsSampler(int i, ASamplerState* sampler);
    KString* AsString(int i) const;
    // Takes over the heap string (deleted also when refused).
    void AsString(int i, KString* text);
    AStructWrapper* AsStruct(int i) const;
    void AsStruct(int i, AStructWrapper* wrapper);
    IBuffer* AsBuffer(int i) const;
    void AsBuffer(int i, IBuffer* buffer);
    const EffectInstanceArray* AsEffectInstanceArray(int i) const;
    void AsEffectInstanceArray(int i, const EffectInstanceArray* list);
    bool AddEffectInstance(int i, EffectInstance* instance);
    bool InsertEffectInstance(int i, int at, EffectInstance* instance);
    bool RemoveEffectInstance(int i, EffectInstance* instance);
    bool RemoveEffectInstanceAt(int i, int at);

    // Sets a value by parameter name: the array setter for count > 0, the
    // scalar setter for 0; true whenever the name was found.
    template <class T>
    bool SetPointerByName(UString* name, T* value, int count);

private:
    void Init(const AParameterSet& set);
    void Mark(int i) {
        mDirty[i] = 1;
        mAnyDirty = true;
    }
    // The parameter of slot i when its type is accepted, else null.
    AParameter* Accepting(int i, int a, int b = -1, int c = -1) const;
    template <class T>
    void SetScalar(int i, const T& value, int a, int b = -1);
    template <class T>
    void SetArray(int i, const T* values, unsigned int n, int a, int b = -1);
    template <class T>
    const T* GetArray(int i, const T* (AParameter::*own)() const, int a, int b = -1) const;
    EffectInstanceArray* EditableList(int i);

    const AParameterSet* mSet = nullptr;
    int mCount = 0;
    void** mSlots = nullptr;
    unsigned char* mDirty = nullptr;
    bool mAnyDirty = true;
    int mTextureLOD = -1;
};

}  // namespace VRX::Devices
