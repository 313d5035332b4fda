#include "vrx/devices/effects/Annotations.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "vrx/devices/Resources/Bitmaps/TextureDesc.h"
#include "vrx/devices/Resources/Bitmaps/TextureInstance.h"
#include "vrx/objects/OS.h"

using namespace VRX::Objects;

namespace VRX::Devices {

namespace {

bool HasWord(AParameter::EType type) { return type == AParameter::Int || type == AParameter::Float; }

// Interns multibyte text as a wide string; null when it cannot be converted.
UString* InternMultibyte(const char* text, size_t length) {
    std::vector<wchar_t> wide(length + 1);
    size_t converted = 0;
    if (OS::mbstowcs(&converted, wide.data(), wide.size(), text, length) != 0) return nullptr;
    wide[converted < wide.size() ? converted : wide.size() - 1] = 0;
    return Intern(wide.data());
}

}  // namespace

// ---------------------------------------------------------------- Annotation

Annotation::Annotation(UString* name, AParameter::EType type, void* value) : mName(name), mType(type) {
    SetValue(value);
}

Annotation::Annotation(const char* name, AParameter::EType type, void* value)
    : Annotation(name ? InternMultibyte(name, std::strlen(name)) : nullptr, type, value) {}

Annotation::Annotation(int) {}

Annotation::Annotation(const Annotation& other) : HeapOperators(), mName(other.mName), mType(other.mType) {
    CopyValueFrom(other);
}

Annotation& Annotation::operator=(const Annotation& other) {
    if (this == &other) return *this;
    FreeValue();
    mName = other.mName;
    mType = other.mType;
    CopyValueFrom(other);
    return *this;
}

Annotation::~Annotation() { FreeValue(); }

void Annotation::FreeValue() {
    if (mType == AParameter::String)
        delete static_cast<KString*>(mValue);
    else
        std::free(mValue);
    mValue = nullptr;
}

void Annotation::CopyValueFrom(const Annotation& other) {
    if (!other.mValue) return;
    if (mType == AParameter::String) {
        mValue = new KString(*static_cast<KString*>(other.mValue));
    } else if (HasWord(mType)) {
        mValue = std::malloc(4);
        std::memcpy(mValue, other.mValue, 4);
    }
}

int Annotation::AsInt() const { return mType == AParameter::Int && mValue ? *static_cast<int*>(mValue) : -1; }

void Annotation::AsInt(int value) {
    if (mType != AParameter::Int) return;
    if (!mValue) mValue = std::malloc(4);
    std::memcpy(mValue, &value, 4);
}

float Annotation::AsFloat() const {
    return mType == AParameter::Float && mValue ? *static_cast<float*>(mValue) : -1.0f;
}

void Annotation::AsFloat(float value) {
    if (mType != AParameter::Float) return;
    if (!mValue) mValue = std::malloc(4);
    std::memcpy(mValue, &value, 4);
}

const wchar_t* Annotation::AsString() const {
    return mType == AParameter::String && mValue ? static_cast<KString*>(mValue)->ToChars() : nullptr;
}

void Annotation::AsString(const wchar_t* text) {
    if (mType != AParameter::String) return;
    auto* stored = static_cast<KString*>(mValue);
    if (!text) {
        delete stored;
        mValue = nullptr;
    } else if (stored) {
        *stored = text;
    } else {
        mValue = new KString(text);
    }
}

void Annotation::SetValue(void* value) {
    if (mType == AParameter::String) {
        AsString(static_cast<const wchar_t*>(value));
    } else if (HasWord(mType)) {
        if (!mValue) mValue = std::malloc(4);
        if (value)
            std::memcpy(mValue, value, 4);
        else
            std::memset(mValue, 0, 4);
    }
}

// ---------------------------------------------------------------- Annotations

Annotations::Annotations() { mScratch[0] = 0; }

Annotations::Annotations(const Annotations& other) : HeapOperators(), mCount(other.mCount) {
    for (int b = 0; b < kBuckets; ++b) mBuckets[b] = other.mBuckets[b];
    mScratch[0] = 0;
}

Annotations::~Annotations() = default;

UString* Annotations::Key(const char* name) {
    if (!name) return nullptr;
    const size_t length = std::strlen(name);
    std::vector<char> heap;
    char* buffer = mScratch;
    if (length > 1024) {
        heap.resize(length + 1);
        buffer = heap.data();
    }
    OS::clower(name, buffer, length + 1);
    return InternMultibyte(buffer, length);
}

std::vector<Annotations::Entry>& Annotations::Bucket(UString* key) { return mBuckets[key->HashCode() % kBuckets]; }

Annotation* Annotations::Find(const char* name) {
    UString* key = Key(name);
    if (!key) return nullptr;
    for (Entry& entry : Bucket(key))
        if (entry.key == key) return &entry.annotation;
    return nullptr;
}

bool Annotations::Store(UString* key, AParameter::EType type, void* value) {
    if (!key) return false;
    std::vector<Entry>& bucket = Bucket(key);
    for (const Entry& entry : bucket)
        if (entry.key == key) return false;
    bucket.push_back(Entry{key, Annotation(key, type, value)});
    ++mCount;
    return true;
}

bool Annotations::Add(const char* name, AParameter::EType type, void* value) {
    if (type != AParameter::Int && type != AParameter::Float && type != AParameter::String) return false;
    return Store(Key(name), type, value);
}

bool Annotations::Add(const char* name, const char* text) {
    if (!name || !text) return false;
    UString* key = Key(name);
    if (!key) return false;
    const size_t length = std::strlen(text);
    std::vector<wchar_t> wide(length + 1);
    size_t converted = 0;
    if (OS::mbstowcs(&converted, wide.data(), wide.size(), text, length) != 0) return false;
    wide[converted < wide.size() ? converted : wide.size() - 1] = 0;
    return Store(key, AParameter::String, wide.data());
}

bool Annotations::Add(const char* name, const float& value) {
    return name && Store(Key(name), AParameter::Float, const_cast<float*>(&value));
}

bool Annotations::Add(const char* name, const int& value) {
    return name && Store(Key(name), AParameter::Int, const_cast<int*>(&value));
}

void Annotations::Add(Annotations* other) {
    if (!other) return;
    for (int b = 0; b < kBuckets; ++b) {
        const size_t count = other->mBuckets[b].size();
        for (size_t i = 0; i < count; ++i) {
            const Entry copy = other->mBuckets[b][i];
            Bucket(copy.key).push_back(copy);
            ++mCount;
        }
    }
}

bool Annotations::Remove(const char* name) {
    UString* key = Key(name);
    if (!key) return false;
    std::vector<Entry>& bucket = Bucket(key);
    for (size_t i = 0; i < bucket.size(); ++i) {
        if (bucket[i].key == key) {
            bucket.erase(bucket.begin() + static_cast<long>(i));
            --mCount;
            return true;
        }
    }
    return false;
}

void Annotations::Clear() {
    for (auto& bucket : mBuckets) bucket.clear();
    mCount = 0;
}

// ---------------------------------------------------------------- system annotations

namespace {

ATextureDesc& TextureDescOf(AParameter& parameter) {
    if (!parameter.TextureDesc()) parameter.TextureDesc(new ATextureDesc());
    return *parameter.TextureDesc();
}

AParamDesc& DescOf(AParameter& parameter) {
    if (!parameter.Desc()) parameter.Desc(new AParamDesc());
    return *parameter.Desc();
}

bool Is(const char* name, const char* system) { return strcasecmp(name, system) == 0; }

}  // namespace

bool ProcessSystemAnnotation(AParameter& parameter, const char* name, AParameter::EType type, void* value,
                             unsigned int count) {
    if (!name || !value) return false;
    if ((type == AParameter::Int || type == AParameter::Float) && count == 0) return false;
    if (type == AParameter::Int) {
        const int* ints = static_cast<const int*>(value);
        if (Is(name, "dimensions")) {
            if (count < 1 || count > 3) return false;
            ATextureDesc& desc = TextureDescOf(parameter);
            desc.mWidth = ints[0];
            if (count > 1) desc.mHeight = ints[1];
            if (count > 2) desc.mDepth = ints[2];
            return true;
        }
        int ATextureDesc::*field = Is(name, "width")    ? &ATextureDesc::mWidth
                                   : Is(name, "height") ? &ATextureDesc::mHeight
                                   : Is(name, "depth")  ? &ATextureDesc::mDepth
                                                        : nullptr;
        if (!field) return false;
        TextureDescOf(parameter).*field = ints[0];
        return true;
    }
    if (type == AParameter::Float) {
        const float first = *static_cast<const float*>(value);
        if (Is(name, "uimin"))
            DescOf(parameter).MinFloat(first);
        else if (Is(name, "uimax"))
            DescOf(parameter).MaxFloat(first);
        else if (Is(name, "uistep"))
            DescOf(parameter).StepFloat(first);
        else
            return false;
        return true;
    }
    if (type == AParameter::String) {
        const auto* text = static_cast<const wchar_t*>(value);
        if (Is(name, "uiname")) {
            const KString copy(text);
            DescOf(parameter).UIName(&copy);
        } else if (Is(name, "uitype") || Is(name, "uiwidget")) {
            DescOf(parameter).UIWidget(Intern(text));
        } else if (Is(name, "uihelp")) {
            DescOf(parameter).UIHelp(Intern(text));
        } else if (Is(name, "resourcename")) {
            TextureDescOf(parameter).mResourceName = Intern(text);
        } else if (Is(name, "resourcetype")) {
            TextureDescOf(parameter).mResourceType = Intern(text);
        } else if (Is(name, "format")) {
            TextureDescOf(parameter).mFormatName = Intern(text);
        } else if (Is(name, "function")) {
            TextureDescOf(parameter).mFunctionName = Intern(text);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace VRX::Devices
