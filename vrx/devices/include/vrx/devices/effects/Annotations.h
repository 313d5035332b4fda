#pragma once
// Annotations of effect parameters, techniques and passes: named int, float
// or string values, matched without regard to case. The system annotations
// (user-interface and texture descriptions) are applied to the parameter
// instead of being stored.

#include <vector>

#include "vrx/devices/effects/Parameter.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class Annotation : public VRX::Objects::HeapOperators {
public:
    // Int and Float copy the 32-bit word at value (0 for null), String the
    // wide text (no string for null); other types carry no value.
    Annotation(VRX::Objects::UString* name, AParameter::EType type, void* value);
    // The name converted from multibyte text and interned (not lower-cased).
    Annotation(const char* name, AParameter::EType type, void* value);
    explicit Annotation(int);
    Annotation(const Annotation& other);
    Annotation& operator=(const Annotation& other);
    ~Annotation();

    VRX::Objects::UString* Name() const { return mName; }
    AParameter::EType Type() const { return mType; }
    bool HasValue() const { return mValue != nullptr; }
    int AsInt() const;
    void AsInt(int value);
    float AsFloat() const;
    void AsFloat(float value);
    const wchar_t* AsString() const;
    void AsString(const wchar_t* text);
    void SetValue(void* value);

private:
    void FreeValue();
    void CopyValueFrom(const Annotation& other);

    VRX::Objects::UString* mName = nullptr;
    AParameter::EType mType = AParameter::Undefined;
    void* mValue = nullptr;
};

class Annotations : public VRX::Objects::HeapOperators {
public:
    static constexpr int kBuckets = 41;

    Annotations();
    Annotations(const Annotations& other);
    Annotations& operator=(const Annotations&) = delete;
    ~Annotations();

    Annotation* Find(const char* name);
    bool Add(const char* name, AParameter::EType type, void* value);
    bool Add(const char* name, const char* text);
    bool Add(const char* name, const float& value);
    bool Add(const char* name, const int& value);
    // Copies every annotation of the other map, present names or not.
    void Add(Annotations* other);
    bool Remove(const char* name);
    void Clear();
    int Count() const { return mCount; }

private:
    struct Entry {
        VRX::Objects::UString* key;
        Annotation annotation;
    };
    // The interned lower-cased wide form of a name; null when the name is
    // null or cannot be converted.
    VRX::Objects::UString* Key(const char* name);
    std::vector<Entry>& Bucket(VRX::Objects::UString* key);
    bool Store(VRX::Objects::UString* key, AParameter::EType type, void* value);

    std::vector<Entry> mBuckets[kBuckets];
    int mCount = 0;
    char mScratch[1025];
};

// Applies a user-interface or texture annotation to the parameter's
// descriptions; false (nothing changed) for any other name or type, a null
// value or too few values.
bool ProcessSystemAnnotation(AParameter& parameter, const char* name, AParameter::EType type, void* value,
                             unsigned int count);

}  // namespace VRX::Devices
