#pragma once
// Effect parameters: the declaration of one input of an effect, a shade
// fragment or a render stage, and the storage (boxing) of a value of any of
// its 53 value types. The value a parameter holds is the default; effect
// instances keep their own values in value blocks addressed by the
// parameter's index (ParameterValues).

#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/Box2.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {
class IWorld;
}

namespace VRX::Devices {

class AParameter;
class AParamDesc;
class Annotations;
class ATextureDesc;
class AStructWrapper;
class TextureInstance;
class ASamplerState;
class IRenderCamera;
class GraphicScheme;
class StateSetter;
class ExtendedStateSetter;
class EffectInstance;
class ATarget;
class ARenderer;
class SimpleMesh;
class IBuffer;
class AVirtualDevice;
class ADrawContext;
class ParameterValues;
class IParameterActivationTarget;

// Activation groups of a parameter: which part of the draw state its value
// follows, so that a group is refreshed only when that part changed.
enum EParameterActivationGroup : int {
    eActivationOrdinary = 0,
    eActivationFrame = 1,
    eActivationLighting = 2,
    eActivationItem = 3,
    eActivationClipping = 4,
    eActivationAlphaTest = 5,
    eActivationFrameLocale = 6,
    eActivationLightingLocale = 7,
};

// The form of every activation function: draw context, the parameter, the
// value block (null when the caller has no instance values), the
// parameter's index in it and the device-side target.
using ParameterActivationFunction = void (*)(ADrawContext&, const AParameter*&, const ParameterValues*, int,
                                             IParameterActivationTarget*);

// Lists of counted pointers used as array values: every non-null entry holds
// one reference.
using TextureInstanceArray = VRX::Objects::_ArrayList<TextureInstance*, VRX::Objects::RefCountedLifetime>;
using CameraList = VRX::Objects::_ArrayList<IRenderCamera*, VRX::Objects::RefCountedLifetime>;
using EffectInstanceArray = VRX::Objects::_ArrayList<EffectInstance*, VRX::Objects::RefCountedLifetime>;
using UStringArray = VRX::Objects::_ArrayList<VRX::Objects::UString*, VRX::Objects::NoLifetime>;

// A list of n null cameras.
CameraList* NewCameraList(unsigned int n);
// Empties `to` (last entry first) and appends every entry of `from`, each
// with a reference; `from` may be null.
void CopyEffectInstanceList(EffectInstanceArray& to, const EffectInstanceArray* from);

// The user-interface name of an object.
class IUIName {
public:
    virtual ~IUIName() = default;
    virtual VRX::Objects::KString& UIName() = 0;
    virtual const VRX::Objects::KString& UIName() const = 0;
};

class AParameter : public VRX::Objects::ARefCounted,
                   public VRX::Objects::AAttachable,
                   public VRX::Objects::AUniqueName,
                   public VRX::Objects::IClone,
                   public VRX::Objects::NetObjectCountImpl<AParameter> {
public:
    using UString = VRX::Objects::UString;
    using KString = VRX::Objects::KString;

    enum EType : int {
        Undefined = 0,
        Struct = 1,
        Bool = 2,
        Int = 3,
        LongLong = 4,
        Float = 5,
        Float2 = 6,
        Float3 = 7,
        Float4 = 8,
        Float4x4 = 9,
        Float4x4ColumnMajor = 10,
        Color = 11,
        ColorAlpha = 12,
        Texture1 = 13,
        Texture2 = 14,
        Texture3 = 15,
        TextureCube = 16,
        Sampler = 17,
        Object = 18,
        CountedObject = 19,
        String = 20,
        Enum = 21,
        BoolAlias = 22,
        StringAlias = 23,
        Box2 = 24,
        Camera = 25,
        Lighting = 26,
        World = 27,
        StateSetter = 28,
        ExtendedStateSetter = 29,
        EffectInstance = 30,
        EffectInstanceArray = 31,
        Target = 32,
        StringArray = 33,
        Renderer = 34,
        SimpleMesh = 35,
        Reserved = 36,
        PointStream = 37,
        LineStream = 38,
        TriStream = 39,
        Box3 = 40,
        Int2 = 41,
        Int3 = 42,
        Int4 = 43,
        Buffer = 44,
        Double = 45,
        Double2 = 46,
        Double3 = 47,
        Double4 = 48,
        Uint = 49,
        BufferRWByteAddress = 50,
        BufferRWStructured = 51,
        BufferStructured = 52,
    };
    static constexpr int kTypeCount = 53;

    enum ESubType : int {
        SubNone = 0,
        SubFloat,
        SubFloat2,
        SubFloat3,
        SubFloat4,
        SubInt,
        SubInt2,
        SubInt3,
        SubInt4,
        SubUint,
        SubUint2,
        SubUint3,
        SubUint4,
        SubDouble1,
        SubDouble2,
        SubDouble3,
        SubDouble4,
    };

    // Flag bits.
    static constexpr unsigned int kExternalValue = 0x1;
    static constexpr unsigned int kPixelShader = 0x2;
    static constexpr unsigned int kVertexShader = 0x4;
    static constexpr unsigned int kGeometryShader = 0x8;
    static constexpr unsigned int kLight = 0x10;
    static constexpr unsigned int kReadOnly = 0x20;
    static constexpr unsigned int kSet = 0x40;
    static constexpr unsigned int kSelector = 0x80;
    static constexpr unsigned int kUIDisabled = 0x400;
    static constexpr unsigned int kControlled = 0x800;
    static constexpr unsigned int kController = 0x1000;
    static constexpr unsigned int kRequirementOnly = 0x2000;
    static constexpr unsigned int kLocaleDependent = 0x80000;
    static constexpr unsigned int kPublic = 0x100000;
    static constexpr unsigned int kVaryingInput = 0x200000;
    static constexpr unsigned int kConstant = 0x800000;
    static constexpr unsigned int kGroupMask = 0xF000000;
    static constexpr int kGroupShift = 24;
    static constexpr unsigned int kDirty = 0x10000000;
    static constexpr unsigned int kOptimizable = 0x20000000;
    static constexpr unsigned int kNotSharable = 0x40000000;

    // Base type of each type from 0 to 33 (types above are their own).
    static const int msRealType[34];
    static int RealType(int type) { return type >= 0 && type < 34 ? msRealType[type] : type; }

    AParameter();
    AParameter(UString* name, EType type, unsigned int count, ESubType sub);
    AParameter(UString* name, UString* semantic, EType type, bool isPublic, unsigned int count, ESubType sub);
    AParameter(UString* name, bool value, bool isPublic, bool optimizable);
    AParameter(UString* name, int value, bool isPublic, bool optimizable);
    AParameter(UString* name, long long value, bool isPublic, bool optimizable);
    AParameter(UString* name, float value, bool isPublic, bool optimizable);
    AParameter(UString* name, double value, bool isPublic, bool optimizable);
    AParameter(UString* name, const vec2<int>& value, bool isPublic, bool optimizable);
    AParameter(UString* name, const vec3<int>& value, bool isPublic, bool optimizable);
    AParameter(UString* name, const vec4<int>& value, bool isPublic, bool optimizable);
    AParameter(UString* name, const vec2<float>& value, bool isPublic, bool optimizable);
    AParameter(UString* name, const vec3<float>& value, bool isPublic, bool optimizable);
    AParameter(UString* name, const vec4<float>& value, bool isPublic, bool optimizable);
    AParameter(UString* name, const vec2<double>& value, bool isPublic, bool optimizable);
    AParameter(UString* name, const vec3<double>& value, bool isPublic, bool optimizable);
    AParameter(UString* name, const vec4<double>& value, bool isPublic, bool optimizable);
    AParameter(UString* name, const VRX::Objects::_Box2& value, bool isPublic, bool optimizable);
    AParameter(UString* name, const VRX::Objects::SBox3& value, bool isPublic, bool optimizable);
    AParameter(UString* name, int value, int min, int max, int step, bool isPublic, bool optimizable);
    AParameter(UString* name, float value, float min, float max, float step, bool isPublic, bool optimizable);
    AParameter(UString* name, int value, int count, UString** options, bool isPublic, bool optimizable);
    AParameter(UString* name, const KString& text, bool isPublic);
    AParameter(UString* name, EType type, void* value, bool isPublic, bool optimizable);
    AParameter(const AParameter& other);
    AParameter& operator=(const AParameter&) = delete;
    ~AParameter() override;

    // ---- Identity
    static UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    virtual int CurObjectCount() const { return NetObjectCount(); }
    VRX::Objects::IClone* Clone() const override { return new AParameter(*this); }

    // ---- Value copying
    // Takes the other's flags and value when type and element count agree.
    virtual void Copy(const AParameter* other);
    // Takes the other's value when base types and element counts agree.
    virtual void CopyValue(const AParameter* other);
    // Writes a value of this parameter's type into a slot holding one.
    void CopyValue(void*& to, void* from) const;

    // ---- Plain accessors
    virtual EType Type() const { return mType; }
    virtual ESubType SubType() const { return mSubType; }
    virtual bool IsTextureType() const { return IsTextureType(mType); }
    virtual bool IsBufferType() const { return IsBufferType(mType); }
    static bool IsTextureType(int type) { return type >= Texture1 && type <= TextureCube; }
    static bool IsBufferType(int type) { return type == Buffer || (type >= BufferRWByteAddress && type <= BufferStructured); }
    virtual ParameterActivationFunction ActivationFunction() const { return mActivation; }
    virtual void ActivationFunction(ParameterActivationFunction function) { mActivation = function; }
    virtual void* ActivationContext() const { return mActivationContext; }
    virtual void ActivationContext(void* context) { mActivationContext = context; }
    virtual EParameterActivationGroup ActivationGroup() const {
        return static_cast<EParameterActivationGroup>((mFlags & kGroupMask) >> kGroupShift);
    }
    virtual void ActivationGroup(EParameterActivationGroup group) {
        mFlags = (mFlags & ~kGroupMask) | ((static_cast<unsigned int>(group) << kGroupShift) & kGroupMask);
    }
    unsigned int Flags() const { return mFlags; }
    void Flags(unsigned int flags) { mFlags = flags; }
    bool Flag(unsigned int bit) const { return (mFlags & bit) != 0; }
    void Flag(unsigned int bit, bool on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }

    virtual bool IsPublic() const { return Flag(kPublic); }
    virtual void IsPublic(bool on) { Flag(kPublic, on); }
    virtual bool IsDirty() const { return Flag(kDirty); }
    virtual void IsDirty(bool on) { Flag(kDirty, on); }
    virtual void IsVaryingInput(bool on) { Flag(kVaryingInput, on); }
    virtual bool IsVaryingInput() const { return Flag(kVaryingInput); }
    virtual bool IsPixelShaderParam() const { return Flag(kPixelShader); }
    virtual void IsPixelShaderParam(bool on) { Flag(kPixelShader, on); }
    virtual bool IsVertexShaderParam() const { return Flag(kVertexShader); }
    virtual void IsVertexShaderParam(bool on) { Flag(kVertexShader, on); }
    virtual bool IsGeometryShaderParam() const { return Flag(kGeometryShader); }
    virtual void IsGeometryShaderParam(bool on) { Flag(kGeometryShader, on); }
    virtual bool IsLightParam() const { return Flag(kLight); }
    virtual void IsLightParam(bool on) { Flag(kLight, on); }
    virtual bool IsOptimizableParam() const { return Flag(kOptimizable); }
    virtual void IsOptimizableParam(bool on) { Flag(kOptimizable, on); }
    virtual bool IsNotSharableParam() const { return Flag(kNotSharable); }
    virtual void IsNotSharableParam(bool on) { Flag(kNotSharable, on); }
    virtual bool IsLocaleDependent() const { return Flag(kLocaleDependent); }
    // Only Float3 and the two matrix types accept it; false otherwise.
    virtual bool IsLocaleDependent(bool on);
    virtual AParamDesc* Desc() const { return mDesc; }
    virtual void Desc(AParamDesc* desc) { mDesc = desc; }
    virtual ATextureDesc* TextureDesc() const { return mTextureDesc; }
    virtual void TextureDesc(ATextureDesc* desc) { mTextureDesc = desc; }
    virtual int Index() const { return mIndex; }
    // Keeps the low 16 bits, sign-extended.
    virtual void Index(int index) { mIndex = static_cast<short>(index); }
    virtual unsigned int ArraySize() const { return mCount; }
    virtual UString* Semantic() const { return mSemantic; }
    virtual void Semantic(UString* semantic) { mSemantic = semantic; }
    virtual bool UIEnabled() const { return !Flag(kUIDisabled); }
    virtual void UIEnabled(bool on) { Flag(kUIDisabled, !on); }
    virtual bool IsControlled() const { return Flag(kControlled); }
    virtual void IsControlled(bool on) { Flag(kControlled, on); }
    virtual bool IsController() const { return Flag(kController); }
    virtual void IsController(bool on) { Flag(kController, on); }
    virtual bool EffectiveEnable(bool enabled) const {
        return Flag(kUIDisabled) != (Flag(kControlled) && enabled);
    }
    virtual bool IsReadOnly() const { return Flag(kReadOnly); }
    virtual void IsReadOnly(bool on) { Flag(kReadOnly, on); }
    virtual bool IsSet() const { return Flag(kSet); }
    virtual void IsSet(bool on) { Flag(kSet, on); }
    virtual void UnSet() { Flag(kSet, false); }
    UString* Category() const { return mCategory; }
    void Category(UString* category) { mCategory = category; }
    // The update stamp of the texture last handed to the device.
    unsigned int TextureStamp() const { return mTextureStamp; }
    void TextureStamp(unsigned int stamp) { mTextureStamp = stamp; }
    // The boxed value (the form of the type table), or null.
    void* Value() const { return mValue; }
    // Copies a value in the form of this parameter's type into its own
    // value (set and dirty).
    void TakeValue(void* from) {
        CopyValue(mValue, from);
        MarkSet();
    }

    // ---- Typed values
    virtual AStructWrapper* AsStruct() const;
    virtual void AsStruct(AStructWrapper* wrapper);
    virtual bool AsBool() const;
    virtual void AsBool(bool value);
    virtual const bool* AsBoolArray() const;
    virtual void AsBoolArray(const bool* values, unsigned int n);
    virtual int AsInt() const;
    virtual void AsInt(int value);
    virtual unsigned int AsUint() const;
    virtual void AsUint(unsigned int value);
    virtual const int* AsIntArray() const;
    virtual void AsIntArray(const int* values, unsigned int n);
    virtual const unsigned int* AsUintArray() const;
    virtual void AsUintArray(const unsigned int* values, unsigned int n);
    virtual const vec2<int>* AsInt2() const;
    virtual void AsInt2(const vec2<int>& value);
    virtual void AsInt2(int x, int y);
    virtual const vec2<int>* AsInt2Array() const;
    virtual void AsInt2Array(const vec2<int>* values, unsigned int n);
    virtual const vec3<int>* AsInt3() const;
    virtual void AsInt3(const vec3<int>& value);
    virtual void AsInt3(int x, int y, int z);
    virtual const vec3<int>* AsInt3Array() const;
    virtual void AsInt3Array(const vec3<int>* values, unsigned int n);
    virtual const vec4<int>* AsInt4() const;
    virtual void AsInt4(const vec4<int>& value);
    virtual void AsInt4(int x, int y, int z, int w);
    virtual const vec4<int>* AsInt4Array() const;
    virtual void AsInt4Array(const vec4<int>* values, unsigned int n);
    virtual long long AsLongLong() const;
    virtual void AsLongLong(long long value);
    virtual KString* AsString() const;
    virtual void AsString(const KString* text);
    virtual void AsString(const wchar_t* text);
    virtual float AsFloat() const;
    virtual void AsFloat(float value);
    virtual const float* AsFloatArray() const;
    virtual void AsFloatArray(const float* values, unsigned int n);
    virtual const vec2<float>* AsFloat2() const;
    virtual void AsFloat2(const vec2<float>& value);
    virtual const vec2<float>* AsFloat2Array() const;
    virtual void AsFloat2Array(const vec2<float>* values, unsigned int n);
    virtual void AsFloat2(float x, float y);
    virtual const vec3<float>* AsFloat3() const;
    virtual void AsFloat3(const vec3<float>& value);
    virtual void AsFloat3(float x, float y, float z);
    virtual const vec3<float>* AsFloat3Array() const;
    virtual void AsFloat3Array(const vec3<float>* values, unsigned int n);
    virtual const vec4<float>* AsFloat4() const;
    virtual void AsFloat4(const vec4<float>& value);
    virtual void AsFloat4(float x, float y, float z, float w);
    virtual const vec4<float>* AsFloat4Array() const;
    virtual void AsFloat4Array(const vec4<float>* values, unsigned int n);
    virtual double AsDouble() const;
    virtual void AsDouble(double value);
    virtual const double* AsDoubleArray() const;
    virtual void AsDoubleArray(const double* values, unsigned int n);
    virtual const vec2<double>* AsDouble2() const;
    virtual void AsDouble2(const vec2<double>& value);
    virtual const vec2<double>* AsDouble2Array() const;
    virtual void AsDouble2Array(const vec2<double>* values, unsigned int n);
    virtual void AsDouble2(double x, double y);
    virtual const vec3<double>* AsDouble3() const;
    virtual void AsDouble3(const vec3<double>& value);
    virtual void AsDouble3(double x, double y, double z);
    virtual const vec3<double>* AsDouble3Array() const;
    virtual void AsDouble3Array(const vec3<double>* values, unsigned int n);
    virtual const vec4<double>* AsDouble4() const;
    virtual void AsDouble4(const vec4<double>& value);
    virtual void AsDouble4(double x, double y, double z, double w);
    virtual const vec4<double>* AsDouble4Array() const;
    virtual void AsDouble4Array(const vec4<double>* values, unsigned int n);
    virtual const mat4<float>* AsMatrix() const;
    virtual void AsMatrix(const mat4<float>& value);
    virtual const mat4<float>* AsMatrixArray() const;
    virtual void AsMatrixArray(const mat4<float>* values, unsigned int n);
    virtual int AsEnum() const;
    virtual void AsEnum(int value);
    virtual UStringArray* AsUStringArray() const;
    virtual void AsUStringArray(UStringArray* list);
    virtual UString* SelectedOption() const;
    virtual void SelectedOption(UString* option);
    virtual TextureInstance* AsTexture() const;
    virtual void AsTexture(TextureInstance* texture);
    virtual TextureInstance* AsTextureInstanceArray(int i) const;
    virtual void AsTextureInstanceArray(int i, TextureInstance* texture);
    virtual ASamplerState* AsSampler() const;
    virtual void AsSampler(ASamplerState* sampler);
    virtual const VRX::Objects::_Box2* AsBox2() const;
    virtual void AsBox2(const VRX::Objects::_Box2& box);
    virtual const VRX::Objects::SBox3* AsBox3() const;
    virtual void AsBox3(const VRX::Objects::SBox3& box);
    virtual IRenderCamera* AsCamera() const;
    virtual void AsCamera(IRenderCamera* camera);
    virtual IRenderCamera* AsCameraArray(int i) const;
    virtual void AsCameraArray(int i, IRenderCamera* camera);
    virtual GraphicScheme* AsLighting() const;
    virtual void AsLighting(GraphicScheme* scheme);
    virtual VRX::Objects::IWorld* AsWorld() const;
    virtual void AsWorld(VRX::Objects::IWorld* world);
    virtual Devices::StateSetter* AsStateSetter() const;
    virtual void AsStateSetter(Devices::StateSetter* setter);
    virtual Devices::ExtendedStateSetter* AsExtendedStateSetter() const;
    virtual void AsExtendedStateSetter(Devices::ExtendedStateSetter* setter);
    virtual Devices::EffectInstance* AsEffectInstance() const;
    virtual void AsEffectInstance(Devices::EffectInstance* instance);
    virtual Devices::SimpleMesh* AsSimpleMesh() const;
    virtual void AsSimpleMesh(Devices::SimpleMesh* mesh);
    virtual Devices::EffectInstanceArray* AsEffectInstanceArray() const;
    virtual void AsEffectInstanceArray(const Devices::EffectInstanceArray* from);
    virtual void AddEffectInstance(Devices::EffectInstance* instance);
    virtual void InsertEffectInstance(int i, Devices::EffectInstance* instance);
    virtual bool RemoveEffectInstance(Devices::EffectInstance* instance);
    virtual bool RemoveEffectInstanceAt(int i);
    virtual ATarget* AsTarget() const;
    virtual void AsTarget(ATarget* target);
    virtual IBuffer* AsBuffer() const;
    virtual void AsBuffer(IBuffer* buffer);
    virtual ARenderer* AsRenderer() const;
    virtual void AsRenderer(ARenderer* renderer);
    virtual void* AsObject() const { return mValue; }
    virtual void AsObject(void* object);
    virtual VRX::Objects::ARefCounted* AsCountedObject() const;
    virtual void AsCountedObject(VRX::Objects::ARefCounted* object);
    // Whether the type holds its value in storage of its own.
    virtual bool InternalStorage() const;
    virtual bool IsExternalValue() const { return Flag(kExternalValue); }
    static bool InternalStorage(int type);

    // ---- Class-wide storage
    // Boxes a value of the type into the slot: one value (count 0, the slot
    // is taken as empty, answers false) or an array reusing what the slot
    // holds (answers whether anything changed).
    static bool BoxParameter(EType type, void*& slot, unsigned int count, const void* from, unsigned int fromCount);
    // The element template behind the number, vector and matrix arrays.
    template <class T>
    static bool BoxParameter(void*& slot, unsigned int count, const T* from, unsigned int fromCount);
    static void DisposeValue(EType type, void* value, unsigned int count);
    // The reference-counted base of a counted value of the type, or null.
    static VRX::Objects::ARefCounted* CountedOf(int type, void* value);
    // Bytes of one element of a block type, 0 for other types.
    static unsigned int ElementSize(int type);

    // ---- Texture files and annotations
    TextureInstance* LoadFileTexture(AVirtualDevice& device);
    Annotations* GetAnnotations();
    Annotations* AnnotationsIfAny() const { return mAnnotations; }
    bool AddAnnotation(const char* name, EType type, void* value, int count);

protected:
    void MarkSet() { mFlags |= kSet | kDirty; }
    void InitFlags(bool isPublic, bool optimizable);
    template <class T>
    void SetBlock(const T& value);
    template <class T>
    void SetArray(const T* values, unsigned int n, bool typeMatches);
    template <class T>
    T* ArrayBlock(bool typeMatches) const {
        return mCount != 0 && typeMatches ? static_cast<T*>(mValue) : nullptr;
    }
    void SetCounted(void* object);

    void* mValue = nullptr;
    UString* mSemantic = nullptr;
    AParamDesc* mDesc = nullptr;
    void* mActivationContext = nullptr;
    ATextureDesc* mTextureDesc = nullptr;
    Annotations* mAnnotations = nullptr;
    unsigned int mTextureStamp = 0;
    int mIndex = -1;
    unsigned int mCount = 0;
    EType mType = Undefined;
    ESubType mSubType = SubNone;
    ParameterActivationFunction mActivation = nullptr;
    unsigned int mFlags = 0;
    UString* mCategory = nullptr;
};

// Number of the user interface: the widget, range and options a parameter
// is shown with, and its default value.
class AParamDesc : public IUIName,
                   public VRX::Objects::AAttachable,
                   public VRX::Objects::IClone,
                   public VRX::Objects::HeapOperators,
                   public VRX::Objects::NetObjectCountImpl<AParamDesc> {
public:
    using UString = VRX::Objects::UString;
    using KString = VRX::Objects::KString;

    AParamDesc();
    AParamDesc(const KString& uiName, bool value);
    AParamDesc(const KString& uiName, float min, float max, float step, float value);
    AParamDesc(const KString& uiName, int min, int max, int step, int value);
    AParamDesc(const KString& uiName, int count, UString** options, int value);
    AParamDesc(const AParamDesc& other);
    AParamDesc& operator=(const AParamDesc&) = delete;
    ~AParamDesc() override;

    VRX::Objects::IClone* Clone() const override { return new AParamDesc(*this); }
    KString& UIName() override { return mUIName; }
    const KString& UIName() const override { return mUIName; }
    void UIName(const KString* name) { mUIName = name ? *name : KString(); }

    void SetOptions(int count, UString** options);
    void DefaultValue(void* value);
    void SetRange(float min, float max, float step, float value);

    UString* UIWidget() const { return mUIWidget; }
    void UIWidget(UString* widget) { mUIWidget = widget; }
    UString* ValueKind() const { return mValueKind; }
    AParameter::EType DefaultType() const { return mDefaultType; }
    void* DefaultValue() const { return mDefaultValue; }
    UString* UIHelp() const { return mUIHelp; }
    void UIHelp(UString* help) { mUIHelp = help; }
    float MinFloat() const { return mMin.f; }
    float MaxFloat() const { return mMax.f; }
    float StepFloat() const { return mStep.f; }
    int MinInt() const { return mMin.i; }
    int MaxInt() const { return mMax.i; }
    int StepInt() const { return mStep.i; }
    void MinFloat(float v) { mMin.f = v; }
    void MaxFloat(float v) { mMax.f = v; }
    void StepFloat(float v) { mStep.f = v; }
    int OptionCount() const { return mOptionCount; }
    // The option at i, or null outside the array.
    UString* Option(int i) const { return mOptions && i >= 0 && i < mOptionCount ? mOptions[i] : nullptr; }
    UString** Options() const { return mOptions; }

private:
    union Word {
        float f;
        int i;
    };
    UString* mUIWidget = nullptr;
    UString* mValueKind = nullptr;
    KString mUIName;
    AParameter::EType mDefaultType = AParameter::Undefined;
    void* mDefaultValue = nullptr;
    UString* mUIHelp = nullptr;
    Word mMin{0.0f};
    Word mMax{1.0f};
    Word mStep{0.004f};
    int mOptionCount = 0;
    UString** mOptions = nullptr;
};

}  // namespace VRX::Devices
