// Vertex input and draws of the OpenGL device: vertex formats realised as
// vertex arrays, fields bound to fixed generic attribute locations, index
// and vertex device buffers, and draws through the primitive table.

#include <algorithm>
#include <climits>

#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/gl/GLCoreProfile/DeviceBufferGL.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/GLObject.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"
#include "vrx/objects/MemoryManager.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::ObjModel;

// One row per primitive type: draw mode, vertices per primitive, extra vertices.
struct PrimitiveDefinition {
    int mode;
    int perPrimitive;
    int extra;
};

namespace {

constexpr const wchar_t* kInvalidDevice = L"Virtual device now is invalid!";
constexpr int kPrimitiveTypes = 44;

struct PrimitiveTable {
    PrimitiveDefinition rows[kPrimitiveTypes];
    PrimitiveTable() {
        const PrimitiveDefinition fixed[12] = {
            {-1, 0, 0},
            {GL_POINTS, 1, 0},
            {GL_LINES, 2, 0},
            {GL_LINE_STRIP, 1, 1},
            {GL_TRIANGLES, 3, 0},
            {GL_TRIANGLE_STRIP, 1, 2},
            {GL_TRIANGLES, 0, 0},
            {GL_TRIANGLES, 6, 0},
            {GL_LINES_ADJACENCY, 4, 0},
            {GL_LINE_STRIP_ADJACENCY, 1, 1},
            {GL_TRIANGLES_ADJACENCY, 6, 0},
            {GL_TRIANGLE_STRIP_ADJACENCY, 2, 2},
        };
        for (int i = 0; i < 12; ++i) rows[i] = fixed[i];
        for (int i = 12; i < kPrimitiveTypes; ++i) rows[i] = {GL_PATCHES, i - 11, 0};
    }
};

const PrimitiveTable primtivedefinitions;

template <class T>
void HoldObject(T*& field, T* value) {
    if (value) value->AddRef();
    T* old = field;
    field = value;
    if (old) old->ReleaseRef();
}

// Device buffers that name an OpenGL device as theirs were made by it: they
// are this library's, so the per-draw paths need no dynamic cast.
GLBufferObject* BufferObjectOf(const ADeviceBuffer* buffer) {
    AVirtualDevice* device = buffer ? buffer->VirtualDevice() : nullptr;
    if (!device || device->Name() != VirtualDeviceNames::VirtualDeviceGLCore()) return nullptr;
    return static_cast<const DeviceBufferGL*>(buffer)->BufferObject();
}

ADeviceBuffer* DeviceBufferOf(AVertexBuffer* stream) {
    if (!stream) return nullptr;
    // The class name tells a plain vertex buffer without a dynamic cast.
    if (stream->ClassName() == VertexBuffer::InterfaceID()) return static_cast<VertexBuffer*>(stream)->DeviceBuffer();
    auto* buffer = dynamic_cast<VertexBuffer*>(stream);
    return buffer ? buffer->DeviceBuffer() : nullptr;
}

ADeviceBuffer* DeviceBufferOf(AIndexBuffer* indices) { return indices ? indices->DeviceBuffer() : nullptr; }

}  // namespace

// ---- The device object of realised formats and states

DeviceObjectWrapperGL::DeviceObjectWrapperGL(GLObject* object) : mObject(object) {
    if (mObject) mObject->AddRef();
}

DeviceObjectWrapperGL::~DeviceObjectWrapperGL() {
    GLContext* current = GLContext::GetCurrentContext();
    for (auto& entry : mPerContext) {
        // Vertex array names belong to the context that made them: the
        // array is deleted there, or forgotten when that cannot be done.
        bool there = entry.first == current;
        if (!there) there = entry.first->MakeContextCurrent(nullptr, nullptr, nullptr);
        if (!there) entry.second->Abandon();
        entry.second->ReleaseRef();
        entry.first->ReleaseRef();
    }
    if (current && GLContext::GetCurrentContext() != current)
        current->MakeContextCurrent(current->CurrentDrawable(), nullptr, nullptr);
    if (mObject) mObject->ReleaseRef();
}

GLVertexArray* DeviceObjectWrapperGL::VertexArrayFor(GLContext* context, AVertexFormat* format) {
    auto* held = dynamic_cast<GLVertexArray*>(mObject);
    if (!held) return nullptr;
    if (!context || context == held->Context()) return held;
    for (auto& entry : mPerContext)
        if (entry.first == context) return entry.second;
    auto* array = new GLVertexArray(context);
    array->AddRef();
    context->AddRef();
    array->VertexFormat(format);
    mPerContext.emplace_back(context, array);
    return array;
}

// ---- Attribute locations

int VirtualDeviceGL::AttributeLocation(int usageKind, int usageIndex) {
    switch (usageKind) {
        case 0:
            switch (usageIndex) {
                case 0: return 0;
                case 1: return 9;
                case 2: return 10;
                case 3: return 11;
                default: return -1;
            }
        case 1: return 1;
        case 2: return usageIndex >= 0 && usageIndex < 16 ? 7 + usageIndex : -1;
        case 3: return 13;
        case 4: return 14;
        case 5: return 3;
        case 6: return 4;
        case 7: return 2;
        case 9: return usageIndex == 12 ? 5 : usageIndex == 13 ? 6 : -1;
        case 12: return 8;
        default: return -2;
    }
}

bool VirtualDeviceGL::mapVertexFieldTypeToGL(int type, int& components, unsigned int& glType) const {
    switch (type) {
        case 0: case 1: case 2: case 3: components = type + 1; glType = GL_FLOAT; return true;
        case 4: components = 4; glType = GL_UNSIGNED_BYTE; return true;
        case 5: components = 4; glType = GL_BYTE; return true;
        case 6: components = 2; glType = GL_SHORT; return true;
        case 7: components = 4; glType = GL_SHORT; return true;
        case 20: case 21: case 22: case 23: components = type - 19; glType = GL_INT; return true;
        default: Sys::Error(L"bad vertex field"); return false;
    }
}

namespace {

// The usage index that picks a field's location: the texture set of the
// usage word for texture coordinates, the field's usage index otherwise.
int LocationIndex(const VertexField& field) {
    const int kind = field.mUsage & 0xff;
    return kind == 2 ? (field.mUsage >> 8) & 0xf : field.mUsageIndex;
}

}  // namespace

bool VirtualDeviceGL::SetVertexArrayPointer(const VertexField& field, int stride, long offset) {
    int components = 0;
    unsigned int type = 0;
    const int kind = field.mUsage & 0xff;
    if (kind > 12 || !mapVertexFieldTypeToGL(field.mType, components, type)) {
        if (kind > 12) Sys::Error(L"bad vertex field");
        return false;
    }
    const int location = AttributeLocation(kind, LocationIndex(field));
    if (location == -2) {
        Sys::Error(L"bad vertex field");
        return false;
    }
    if (location == -1) return true;
    if (location >= mMaxVertexAttributes) {
        Sys::Error(L"bad vertex field");
        return false;
    }
    const bool bgra = kind == 7 && field.mType == 4;
    glVertexAttribPointer(static_cast<GLuint>(location), bgra ? GL_BGRA : components, type, bgra ? GL_TRUE : GL_FALSE,
                          stride, reinterpret_cast<const void*>(static_cast<std::intptr_t>(offset)));
    if (kind == 2) {
        const int divisor = field.mInstanceStepRate > 0 && field.mStream > 0 ? field.mInstanceStepRate : 0;
        glVertexAttribDivisor(static_cast<GLuint>(location), static_cast<GLuint>(divisor));
    }
    return true;
}

bool VirtualDeviceGL::SetVertexArrayEnableState(EVertexFormat oldFormat, EVertexFormat newFormat) {
    if (!mMainContext) return false;
    auto fold = [](EVertexFormat f) { return (f & 0x100u) ? ((f & ~0x100u) | 0x80u) : f; };
    oldFormat = fold(oldFormat);
    newFormat = fold(newFormat);
    const int sets = std::min(Caps().MaxVertexTextureCoordinates(), 16);
    for (int pass = 0; pass < 2; ++pass) {
        const bool enable = pass == 1;
        const EVertexFormat bits = enable ? (newFormat & ~oldFormat) : (oldFormat & ~newFormat);
        auto apply = [&](int location) {
            if (location < 0 || location >= mMaxVertexAttributes) return;
            enable ? glEnableVertexAttribArray(static_cast<GLuint>(location))
                   : glDisableVertexAttribArray(static_cast<GLuint>(location));
        };
        if (bits & 0x1u)
            for (int location : {0, 9, 10, 11}) apply(location);
        if (bits & 0x2u) apply(1);
        if (bits & 0x80u) apply(2);
        if (bits & 0x8u) apply(13);
        if (bits & 0x10u) apply(14);
        if (bits & 0x20u) apply(3);
        if (bits & 0x40u) apply(4);
        for (int j = 0; j < sets; ++j)
            if (bits & (0x10000u << j)) apply(7 + j);
        if (enable && (bits & (1u << 28))) apply(6);
        if (enable && (bits & (1u << 27))) apply(5);
    }
    return true;
}

// ---- Vertex formats

bool VirtualDeviceGL::RealizeVertexFormat(AVertexFormat* format) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (!format || !mMainContext) return false;
    if (format->DeviceObject()) return true;
    auto* concrete = dynamic_cast<VRX::Devices::VertexFormat*>(format);
    if (!concrete) return false;
    format->SortFields(false, AVertexFormat::kSupportAll);
    auto* array = new GLVertexArray(mMainContext);
    array->VertexFormat(format);
    concrete->DeviceObject(new DeviceObjectWrapperGL(array));
    return true;
}

GLVertexArray* VirtualDeviceGL::VertexArrayOf(AVertexFormat* format) {
    auto* concrete = dynamic_cast<VRX::Devices::VertexFormat*>(format);
    if (!concrete) return nullptr;
    auto* wrapper = dynamic_cast<DeviceObjectWrapperGL*>(concrete->DeviceObjectHolder());
    if (!wrapper) return nullptr;
    return wrapper->VertexArrayFor(mUseSharedContexts ? ThreadContext() : mMainContext, format);
}

bool VirtualDeviceGL::VertexFormat(AVertexFormat* format, bool force) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (format) format->FrameStamp(Sys::FrameStamp());
    mSettings.mRealizedVertexFormat = mSettings.mVertexFormat;
    if (format == mSettings.mVertexFormat && !force) return true;
    if (format) {
        if (!RealizeVertexFormat(format)) {
            Sys::Error(L"convert vertex format");
            return false;
        }
        if (GLVertexArray* array = VertexArrayOf(format)) array->Bind();
    } else {
        if (!mSettings.mVertexFormat) return true;
        if (GLVertexArray* array = VertexArrayOf(mSettings.mVertexFormat)) array->Unbind();
    }
    HoldObject(mSettings.mVertexFormat, format);
    return true;
}

// ---- Streams

int VirtualDeviceGL::VertexStreamCount() const {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return 0;
    }
    return mSettings.mVertexStreamCount;
}

bool VirtualDeviceGL::SetVertexStreams(int count, AVertexBuffer** buffers, int* offsets) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    const int maxStreams = mCaps ? Caps().MaxVertexStreams() : 0;
    if (count <= 0 || !buffers || count > _SDeviceStateSettings::kStreamSlots || count > maxStreams) {
        if (GLContext* context = ThreadContext()) {
            context->Unbind(EGLVertexArray);
            context->Unbind(EGLVertexBuffer);
        }
        for (auto*& stream : mSettings.mVertexStreams) HoldObject(stream, static_cast<AVertexBuffer*>(nullptr));
        mSettings.mVertexStreamCount = 0;
        return true;
    }
    AVertexFormat* format = mSettings.mVertexFormat;
    if (!format || format->FieldCount() < count) return false;
    bool unchanged = count == mSettings.mVertexStreamCount && format == mSettings.mRealizedVertexFormat;
    for (int i = 0; i < count; ++i) {
        if (mSettings.mVertexStreams[i] != buffers[i]) {
            HoldObject(mSettings.mVertexStreams[i], buffers[i]);
            unchanged = false;
        }
        if (ADeviceBuffer* device = DeviceBufferOf(buffers[i]); device && device->NeedBinding()) unchanged = false;
    }
    for (int i = count; i < _SDeviceStateSettings::kStreamSlots; ++i)
        HoldObject(mSettings.mVertexStreams[i], static_cast<AVertexBuffer*>(nullptr));
    mSettings.mVertexStreamCount = count;
    if (!offsets && unchanged) return true;
    // Within one format the first field to claim a location keeps it.
    unsigned int claimed = 0;
    bool allBound = true;
    for (int f = 0; f < format->FieldCount(); ++f) {
        const VertexField& field = format->Field(f);
        const int stream = field.mStream;
        if (stream < 0 || stream >= count || !buffers[stream]) continue;
        ADeviceBuffer* device = DeviceBufferOf(buffers[stream]);
        GLBufferObject* object = BufferObjectOf(device);
        if (!object || object->Name() == 0) continue;
        const int location = AttributeLocation(field.mUsage & 0xff, LocationIndex(field));
        if (location >= 0 && location < 32) {
            if (claimed & (1u << location)) {
                Sys::Error(L"bad vertex field");
                allBound = false;
                continue;
            }
            if (location < mMaxVertexAttributes) claimed |= 1u << location;
        }
        object->Bind();
        long long stride = 0, byteOffset = 0;
        if (offsets) {
            stride = field.SizeInMemory();
            byteOffset = static_cast<long long>(offsets[stream]) * 4;
        } else {
            stride = static_cast<long long>(buffers[stream]->Stride(0)) * 4;
            byteOffset = (static_cast<long long>(field.mOffset) + buffers[stream]->StartOffset(0)) * 4;
        }
        if (stride < 0 || stride > INT_MAX || byteOffset < 0) {
            allBound = false;
            continue;
        }
        if (!SetVertexArrayPointer(field, static_cast<int>(stride), static_cast<long>(byteOffset))) allBound = false;
        device->NeedBinding(false);
    }
    return allBound;
}

AVertexBuffer* VirtualDeviceGL::OutputStream(int slot) const {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return nullptr;
    }
    return slot >= 0 && slot < _SDeviceStateSettings::kOutputSlots ? mSettings.mOutputStreams[slot] : nullptr;
}

bool VirtualDeviceGL::SetOutputStreams(int count, AVertexBuffer** buffers) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    if (count > 0 && buffers) {
        const int n = std::min(count, _SDeviceStateSettings::kOutputSlots);
        for (int i = 0; i < n; ++i) HoldObject(mSettings.mOutputStreams[i], buffers[i]);
        mSettings.mOutputStreamCount = n;
        return true;
    }
    for (auto*& stream : mSettings.mOutputStreams) HoldObject(stream, static_cast<AVertexBuffer*>(nullptr));
    mSettings.mOutputStreamCount = 0;
    return true;
}

bool VirtualDeviceGL::Indices(AIndexBuffer* buffer) {
    if (!mValid) {
        Sys::Error(kInvalidDevice);
        return false;
    }
    HoldObject(mSettings.mIndexBuffer, buffer);
    if (GLBufferObject* object = BufferObjectOf(DeviceBufferOf(buffer))) object->Bind();
    return true;
}

// ---- Draws

bool VirtualDeviceGL::DrawPrimitives(EPrimitiveType type, int start, int primitives, int instances) {
    // A type outside the table, negative or overflowing counts and indexed
    // ranges past the index buffer are refused: nothing is drawn.
    if (type < 1 || type >= kPrimitiveTypes || start < 0 || primitives < 0 || instances < 0) return false;
    const PrimitiveDefinition& row = primtivedefinitions.rows[type];
    const long long n = static_cast<long long>(primitives) * row.perPrimitive + row.extra;
    if (n > INT_MAX) return false;
    if (row.mode == GL_PATCHES) glPatchParameteri(GL_PATCH_VERTICES, row.perPrimitive);
    AIndexBuffer* indices = mSettings.mIndexBuffer;
    if (!indices) {
        if (static_cast<long long>(start) + n > INT_MAX) return false;
        // Per-vertex data comes from stream 0: a range past its vertices
        // would read past the buffer.
        AVertexBuffer* stream = mSettings.mVertexStreamCount > 0 ? mSettings.mVertexStreams[0] : nullptr;
        if (stream && stream->Stride(0) > 0) {
            const long long vertices =
                (static_cast<long long>(stream->CapacityInFloats(0)) - std::max(0, stream->StartOffset(0))) /
                stream->Stride(0);
            if (static_cast<long long>(start) + n > vertices) return false;
        }
        if (instances > 0) glDrawArraysInstanced(static_cast<GLenum>(row.mode), start, static_cast<GLsizei>(n), instances);
        else glDrawArrays(static_cast<GLenum>(row.mode), start, static_cast<GLsizei>(n));
        return true;
    }
    GLBufferObject* object = BufferObjectOf(DeviceBufferOf(indices));
    if (!object) return false;
    if (static_cast<long long>(start) + n > indices->ElementCount()) return false;
    object->Bind();
    const bool sixteen = indices->ElementSizeBytes() == 2;
    const GLenum indexType = sixteen ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const auto* offset = reinterpret_cast<const void*>(static_cast<std::intptr_t>(start) * (sixteen ? 2 : 4));
    if (instances > 0)
        glDrawElementsInstanced(static_cast<GLenum>(row.mode), static_cast<GLsizei>(n), indexType, offset, instances);
    else
        glDrawElements(static_cast<GLenum>(row.mode), static_cast<GLsizei>(n), indexType, offset);
    return true;
}

bool VirtualDeviceGL::Draw(EPrimitiveType type, int start, int primitives) {
    return DrawPrimitives(type, start, primitives, 0);
}

bool VirtualDeviceGL::DrawInstanced(EPrimitiveType type, int start, int primitives, int instances) {
    if (instances < 1) return false;
    return DrawPrimitives(type, start, primitives, instances);
}

// ---- Device buffers

ADeviceBuffer* VirtualDeviceGL::NewIndexDeviceBuffer(AIndexBuffer* buffer, bool sixteenBit, const void* data) {
    if (!buffer || !MakeThreadContextCurrent()) return nullptr;
    const long long bytes = static_cast<long long>(buffer->ElementSizeBytes()) * buffer->ElementCount();
    if (buffer->BufferState() != kBufferStateClient && ObjModel::mForceCheckOnMemoryAvailableBeforeAllocation &&
        !VRX::Objects::AMemoryScheduler::CheckMemoryAvailable(static_cast<int>(std::min<long long>(bytes, INT_MAX))))
        return nullptr;
    return new IndexDeviceBufferGL(this, buffer, sixteenBit, data);
}

ADeviceBuffer* VirtualDeviceGL::NewVertexDeviceBuffer(VertexBuffer* buffer, const void* data) {
    if (!buffer || !MakeThreadContextCurrent()) return nullptr;
    const long long bytes = static_cast<long long>(buffer->CapacityInFloats(0)) * 4;
    if (buffer->BufferState() != kBufferStateClient && ObjModel::mForceCheckOnMemoryAvailableBeforeAllocation &&
        !VRX::Objects::AMemoryScheduler::CheckMemoryAvailable(static_cast<int>(std::min<long long>(bytes, INT_MAX))))
        return nullptr;
    return new VertexDeviceBufferGL(this, buffer, data);
}

}  // namespace VRX::Devices
