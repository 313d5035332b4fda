#include "vrx/gl/VRXFX/Annotation.h"

#include <cstdint>
#include <cstring>

namespace VRX::Devices::VRXFX {

namespace {
char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}
}  // namespace

AnnotationItem::AnnotationItem(AnnotationType kind, const char* name) : mKind(kind), mName(CopyText(name)) {}

AnnotationItem::AnnotationItem(AnnotationType kind, const char* name, const void* value)
    : mKind(kind), mName(CopyText(name)) {
    SetValue(kind, value);
}

AnnotationItem::~AnnotationItem() {
    ReleaseValue();
    delete[] mName;
}

void AnnotationItem::ReleaseValue() {
    if (mKind == kAnnotationString) {
        delete[] static_cast<char*>(mValue);
    } else {
        delete static_cast<uint32_t*>(mValue);
    }
    mValue = nullptr;
}

void AnnotationItem::SetValue(AnnotationType kind, const void* value) {
    mKind = kind;
    if (kind == kAnnotationString) {
        mValue = CopyText(static_cast<const char*>(value));
    } else if ((kind == kAnnotationFloat || kind == kAnnotationInt || kind == kAnnotationBool) && value) {
        auto* cell = new uint32_t;
        std::memcpy(cell, value, 4);
        mValue = cell;
    }
}

void AnnotationItem::AsString(const char* text) {
    ReleaseValue();
    SetValue(kAnnotationString, text);
}

void AnnotationItem::AsInt(int v) {
    ReleaseValue();
    SetValue(kAnnotationInt, &v);
}

void AnnotationItem::AsFloat(float f) {
    ReleaseValue();
    SetValue(kAnnotationFloat, &f);
}

void AnnotationItem::AsBool(unsigned b) {
    ReleaseValue();
    SetValue(kAnnotationBool, &b);
}

const char* AnnotationItem::AsString() const {
    return mKind == kAnnotationString ? static_cast<const char*>(mValue) : nullptr;
}

int AnnotationItem::AsInt() const {
    int v = 0;
    if (mValue && mKind != kAnnotationString) std::memcpy(&v, mValue, 4);
    return v;
}

float AnnotationItem::AsFloat() const {
    float v = 0;
    if (mValue && mKind != kAnnotationString) std::memcpy(&v, mValue, 4);
    return v;
}

unsigned AnnotationItem::AsBool() const {
    unsigned v = 0;
    if (mValue && mKind != kAnnotationString) std::memcpy(&v, mValue, 4);
    return v;
}

void AnnotationItem::CopyFrom(const AnnotationItem& other) {
    if (&other == this) return;
    ReleaseValue();
    delete[] mName;
    mName = CopyText(other.mName);
    mKind = kAnnotationNone;
    SetValue(other.mKind, other.mValue);
    mKind = other.mKind;
}

FXAnnotation::~FXAnnotation() {
    for (AnnotationItem* item : mItems) delete item;
}

bool FXAnnotation::IsDuplicated(const char* name) const {
    if (!name) return false;
    for (const AnnotationItem* item : mItems) {
        if (item->Name() && std::strcmp(item->Name(), name) == 0) return true;
    }
    return false;
}

bool FXAnnotation::Add(AnnotationType kind, const char* name, const void* value) {
    if (IsDuplicated(name)) return false;
    mItems.push_back(new AnnotationItem(kind, name, value));
    return true;
}

bool FXAnnotation::Add(const AnnotationItem& item) {
    if (IsDuplicated(item.Name())) return false;
    auto* copy = new AnnotationItem;
    copy->CopyFrom(item);
    mItems.push_back(copy);
    return true;
}

void FXAnnotation::Get(unsigned index, AnnotationItem& item) const {
    if (index < mItems.size()) {
        item.CopyFrom(*mItems[index]);
    } else {
        AnnotationItem empty;
        item.CopyFrom(empty);
    }
}

}  // namespace VRX::Devices::VRXFX
