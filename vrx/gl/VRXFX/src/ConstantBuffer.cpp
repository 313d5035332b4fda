#include "vrx/gl/VRXFX/ConstantBuffer.h"

#include "vrx/gl/VRXFX/Annotation.h"

namespace VRX::Devices::VRXFX {

IConstantBuffer::IConstantBuffer(const char* name, memoryLayout layout)
    : mName(Objects::InternA(name ? name : "")), mNameHash(mName->HashCode()), mLayout(layout) {}

IConstantBuffer::~IConstantBuffer() { delete mAnnotations; }

void IConstantBuffer::Semantic(const char* text) { mSemantic = text ? Objects::InternA(text) : nullptr; }

void IConstantBuffer::Instance(const char* text) { mInstance = text ? Objects::InternA(text) : nullptr; }

void IConstantBuffer::SetAnnotations(FXAnnotation* annotations) {
    if (annotations == mAnnotations) return;
    delete mAnnotations;
    mAnnotations = annotations;
}

}  // namespace VRX::Devices::VRXFX
