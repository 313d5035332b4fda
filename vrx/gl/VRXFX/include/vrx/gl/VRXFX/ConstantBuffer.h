#pragma once
// The declared constant buffer of the effect language and the record of the
// one-time probe of how the GL implementation lays out a shared uniform block.

#include "vrx/objects/UString.h"

namespace VRX::Devices::VRXFX {

class FXAnnotation;

class IConstantBuffer {
public:
    enum memoryLayout : int { kLayoutNone = 0, kLayoutShared = 1, kLayoutStd140 = 2, kLayoutStd430 = 3,
                              kLayoutPacked = 4 };

    IConstantBuffer(const char* name, memoryLayout layout);
    IConstantBuffer(const IConstantBuffer&) = delete;
    IConstantBuffer& operator=(const IConstantBuffer&) = delete;
    ~IConstantBuffer();

    void Semantic(const char* text);
    void Instance(const char* text);
    void ArraySize(int size) { mArraySize = size; }
    void SetAnnotations(FXAnnotation* annotations);

    const char* Name() const { return mName->Text(); }
    const char* Semantic() const { return mSemantic ? mSemantic->Text() : nullptr; }
    const char* Instance() const { return mInstance ? mInstance->Text() : nullptr; }
    FXAnnotation* Annotations() const { return mAnnotations; }
    unsigned NameHash() const { return mNameHash; }
    memoryLayout Layout() const { return mLayout; }
    int ArraySize() const { return mArraySize; }

private:
    Objects::UStringA* mName;
    Objects::UStringA* mSemantic = nullptr;
    Objects::UStringA* mInstance = nullptr;
    FXAnnotation* mAnnotations = nullptr;
    unsigned mNameHash;
    memoryLayout mLayout;
    int mArraySize = 0;
};

// What the layout probe found (filled once per process).
struct PackInfo {
    int uniformBufferOffsetAlignment = 0;
    int mat4MatrixStride = 0;
    int mat4ArrayStride = 0;
    int mat2MatrixStride = 0;
    int mat2ArrayStride = 0;
    int floatArrayStride = 0;
    int vec2ArrayStride = 0;
    int maxUniformBlockSize = 0;
    int maxUniformBufferBindings = 0;
    bool blockPrefix = false;
};

}  // namespace VRX::Devices::VRXFX
