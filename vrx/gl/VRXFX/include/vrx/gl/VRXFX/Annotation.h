#pragma once
// Annotations: named values written between angle brackets after an object
// of the effect language. FXAnnotation is the ordered list of one object,
// with unique (case-sensitive) names.

#include <vector>

namespace VRX::Devices::VRXFX {

enum AnnotationType : int { kAnnotationNone = 0, kAnnotationString = 1, kAnnotationFloat = 2, kAnnotationInt = 3,
                            kAnnotationBool = 4 };

class AnnotationItem {
public:
    AnnotationItem() = default;
    AnnotationItem(AnnotationType kind, const char* name);
    // Kind 1 copies the text at value; kinds 2 to 4 copy one 32-bit cell.
    AnnotationItem(AnnotationType kind, const char* name, const void* value);
    AnnotationItem(const AnnotationItem&) = delete;
    AnnotationItem& operator=(const AnnotationItem&) = delete;
    ~AnnotationItem();

    // Each setter stores the kind of what it stores, so the value is always
    // read in the form it was written.
    void AsString(const char* text);
    void AsInt(int v);
    void AsFloat(float f);
    void AsBool(unsigned b);

    const char* AsString() const;
    int AsInt() const;
    float AsFloat() const;
    unsigned AsBool() const;

    void CopyFrom(const AnnotationItem& other);

    AnnotationType Kind() const { return mKind; }
    const char* Name() const { return mName; }
    bool HasValue() const { return mValue != nullptr; }

private:
    void ReleaseValue();
    void SetValue(AnnotationType kind, const void* value);

    AnnotationType mKind = kAnnotationNone;
    char* mName = nullptr;
    void* mValue = nullptr;
};

class FXAnnotation {
public:
    FXAnnotation() = default;
    FXAnnotation(const FXAnnotation&) = delete;
    FXAnnotation& operator=(const FXAnnotation&) = delete;
    ~FXAnnotation();

    // False, and nothing added, when an item of that name exists.
    bool Add(AnnotationType kind, const char* name, const void* value);
    bool Add(const AnnotationItem& item);
    bool IsDuplicated(const char* name) const;
    unsigned Size() const { return unsigned(mItems.size()); }
    // Copies the item at index; an empty item past the end.
    void Get(unsigned index, AnnotationItem& item) const;

private:
    std::vector<AnnotationItem*> mItems;
};

}  // namespace VRX::Devices::VRXFX
