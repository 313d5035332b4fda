#include "vrx/gl/GLCoreProfile/GLObject.h"

#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/gl/GLCoreProfile/GLContext.h"
#include "vrx/gl/GLCoreProfile/GLHeaders.h"
#include "vrx/gl/GLCoreProfile/VirtualDeviceGL.h"

namespace VRX::Devices {

void glBindVertexArrayVRX(unsigned int, unsigned int name) { glBindVertexArray(name); }

namespace {

void BindBuffer(unsigned int target, unsigned int name) { glBindBuffer(target, name); }
void BindTexture(unsigned int target, unsigned int name) { glBindTexture(target, name); }
void BindFramebuffer(unsigned int target, unsigned int name) { glBindFramebuffer(target, name); }
void BindRenderbuffer(unsigned int target, unsigned int name) { glBindRenderbuffer(target, name); }
void GenBuffers(int n, unsigned int* names) { glGenBuffers(n, names); }
void DeleteBuffers(int n, const unsigned int* names) { glDeleteBuffers(n, names); }
void GenVertexArrays(int n, unsigned int* names) { glGenVertexArrays(n, names); }
void DeleteVertexArrays(int n, const unsigned int* names) { glDeleteVertexArrays(n, names); }
void GenQueries(int n, unsigned int* names) { glGenQueries(n, names); }
void DeleteQueries(int n, const unsigned int* names) { glDeleteQueries(n, names); }

}  // namespace

// ---- GLObject

GLObject::GLObject(GLContext* context, _GLObjectType kind, std::uint32_t name)
    : mContext(context), mKind(kind), mName(name), mExternal(name != 0), mTarget(GetTargetEnum(kind)) {
    if (mContext) mContext->AddRef();
}

GLObject::~GLObject() {
    if (mContext) mContext->ReleaseRef();
}

unsigned int GLObject::GetTargetEnum(_GLObjectType kind) {
    static const unsigned int targets[13] = {GL_TEXTURE_1D,     GL_TEXTURE_2D,           GL_TEXTURE_2D_MULTISAMPLE,
                                             GL_TEXTURE_3D,     GL_TEXTURE_CUBE_MAP,     GL_ARRAY_BUFFER,
                                             GL_ELEMENT_ARRAY_BUFFER, GL_FRAMEBUFFER, GL_RENDERBUFFER,
                                             GL_UNIFORM_BUFFER, GL_SAMPLES_PASSED,       0,
                                             GL_DRAW_INDIRECT_BUFFER};
    if (static_cast<unsigned>(kind) > 12u) {
        Sys::Error(L"Unknown GL object type");
        return 0;
    }
    return targets[kind];
}

GLBindFunction GLObject::GetBindFunction(_GLObjectType kind) {
    switch (kind) {
        case EGLTexture1D:
        case EGLTexture2D:
        case EGLTexture2DMultisample:
        case EGLTexture3D:
        case EGLTextureCube: return &BindTexture;
        case EGLVertexBuffer:
        case EGLIndexBuffer:
        case EGLIndirectBuffer: return &BindBuffer;
        case EGLFrameBuffer: return &BindFramebuffer;
        case EGLRenderBuffer: return &BindRenderbuffer;
        case EGLConstantBuffer: Sys::Error(L"Constant buffers not implemented yet."); return nullptr;
        case EGLQuery: return nullptr;
        case EGLVertexArray: return &glBindVertexArrayVRX;
    }
    Sys::Error(L"Unknown GL object type");
    return nullptr;
}

GLContext* GLObject::ThreadContext() const {
    if (!mContext || !mContext->Device()) return mContext;
    return mContext->Device()->ThreadContext();
}

bool GLObject::GenObject() {
    if (!mGenFunction || mName) return false;
    mGenFunction(1, &mName);
    if (mBindFunction) Unbind();
    return mName != 0;
}

void GLObject::DeleteObject() {
    if (!mDeleteFunction || !mContext || !mName) return;
    if (mBindFunction) Unbind();
    if (!mExternal) mDeleteFunction(1, &mName);
    mName = 0;
}

bool GLObject::IsBound() const {
    GLContext* context = ThreadContext();
    return context && context->BoundName(mKind) == mName;
}

void GLObject::Bind() {
    if (!mBindFunction || IsBound()) return;
    mBindFunction(mTarget, mName);
    if (GLContext* context = ThreadContext()) context->BoundName(mKind, mName);
}

void GLObject::Unbind() {
    if (!mBindFunction || !IsBound()) return;
    mBindFunction(mTarget, 0);
    if (GLContext* context = ThreadContext()) context->BoundName(mKind, 0);
}

void GLObject::FlushIfNeeded() const {
    if (mContext != ThreadContext()) glFlush();
}

// ---- GLBufferObject

bool GLBufferObject::IsBufferKind(_GLObjectType kind) {
    return kind == EGLVertexBuffer || kind == EGLIndexBuffer || kind == EGLIndirectBuffer;
}

GLBufferObject::GLBufferObject(GLContext* context, _GLObjectType kind, long size, unsigned int usage,
                               const void* data)
    : GLObject(context, kind, 0), mSize(size), mUsage(usage) {
    if (!IsBufferKind(kind)) return;
    if (context) InitGLFunctions();
    if (!GenObject()) return;
    Bind();
    glBufferData(mTarget, size, data, usage);
}

GLBufferObject::GLBufferObject(GLContext* context, _GLObjectType kind, std::uint32_t name)
    : GLObject(context, kind, name) {
    if (IsBufferKind(kind) && context) InitGLFunctions();
}

GLBufferObject::~GLBufferObject() { DeleteObject(); }

bool GLBufferObject::InitGLFunctions() {
    if (!mContext) return false;
    mBindFunction = &BindBuffer;
    mGenFunction = &GenBuffers;
    mDeleteFunction = &DeleteBuffers;
    return true;
}

void GLBufferObject::Bind() {
    if (!mBindFunction) return;
    GLContext* context = ThreadContext();
    const bool shared = context && context->Device() && context->Device()->UsesSharedContexts();
    if (!shared && IsBound()) return;
    mBindFunction(mTarget, mName);
    if (context) context->BoundName(mKind, mName);
}

bool GLBufferObject::UpdateSubData(long offset, long size, const void* data, bool discard) {
    if (discard || (offset == 0 && size == mSize)) glBufferData(mTarget, mSize, nullptr, mUsage);
    glBufferSubData(mTarget, offset, size, data);
    return true;
}

void* GLBufferObject::Map(long offset, long length, unsigned int access) {
    void* mapped = glMapBufferRange(mTarget, offset, length, access);
    // A refused mapping leaves the buffer unmapped.
    mMapped = mapped != nullptr;
    return mapped;
}

bool GLBufferObject::Unmap() {
    glUnmapBuffer(mTarget);
    mMapped = false;
    return true;
}

bool GLBufferObject::CopySubData(GLContext* context, GLBufferObject* source, GLBufferObject* destination,
                                 long sourceOffset, long destinationOffset, long size) {
    if (!context || !source || !destination) return false;
    if (source->mContext != context || destination->mContext != context) return false;
    if (source->mKind != destination->mKind) return false;
    // Both ranges must lie inside their buffers; one buffer cannot be mapped and written at once.
    if (source == destination || size <= 0 || sourceOffset < 0 || destinationOffset < 0) return false;
    if (sourceOffset > source->mSize - size || destinationOffset > destination->mSize - size) return false;
    source->Bind();
    void* mapped = source->Map(sourceOffset, size, GL_MAP_READ_BIT);
    if (!mapped) return false;
    destination->Bind();
    if (destinationOffset == 0 && size == destination->mSize)
        glBufferData(destination->mTarget, destination->mSize, nullptr, destination->mUsage);
    glBufferSubData(destination->mTarget, destinationOffset, size, mapped);
    source->Bind();
    source->Unmap();
    return true;
}

// ---- GLVertexArray

GLVertexArray::GLVertexArray(GLContext* context) : GLObject(context, EGLVertexArray, 0) {
    if (!context) return;
    InitGLFunctions();
    GenObject();
}

GLVertexArray::~GLVertexArray() { DeleteObject(); }

bool GLVertexArray::InitGLFunctions() {
    if (!mContext) return false;
    mBindFunction = &glBindVertexArrayVRX;
    mGenFunction = &GenVertexArrays;
    mDeleteFunction = &DeleteVertexArrays;
    return true;
}

void GLVertexArray::Bind() {
    if (IsBound()) return;
    GLObject::Bind();
    GLContext* context = ThreadContext();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, context ? context->BoundName(EGLIndexBuffer) : 0);
}

void GLVertexArray::Unbind() {
    if (!IsBound()) return;
    GLObject::Unbind();
    GLContext* context = ThreadContext();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, context ? context->BoundName(EGLIndexBuffer) : 0);
}

int GLVertexArray::LocationsOfBit(std::uint32_t bit, int* locations) {
    switch (bit) {
        case 0x1: locations[0] = 0; return 1;
        case 0x2: locations[0] = 1; return 1;
        case 0x80: locations[0] = 2; return 1;
        case 0x8: locations[0] = 13; return 1;
        case 0x10: locations[0] = 14; return 1;
        case 0x20: locations[0] = 3; return 1;
        case 0x40: locations[0] = 4; return 1;
        default: break;
    }
    for (int set = 0; set < 16; ++set) {
        if (bit != (0x10000u << set)) continue;
        locations[0] = 7 + set;
        if (set == 11) {
            locations[1] = 5;
            return 2;
        }
        if (set == 12) {
            locations[1] = 6;
            return 2;
        }
        return 1;
    }
    return 0;
}

namespace {

std::uint32_t Normalised(std::uint32_t mask) {
    if (mask & 0x100u) mask = (mask & ~0x180u) | 0x80u;
    return mask;
}

// Locations 9 to 11 of the extra position fields (usage index 1 to 3).
std::uint32_t ExtraPositions(AVertexFormat* format) {
    std::uint32_t bits = 0;
    for (int i = 0; i < format->FieldCount(); ++i) {
        const VertexField& field = format->Field(i);
        if ((static_cast<int>(field.mUsage) & 0xff) == 0 && field.mUsageIndex >= 1 && field.mUsageIndex <= 3)
            bits |= 1u << (8 + field.mUsageIndex);
    }
    return bits;
}

void SetArray(int location, bool enable, GLint limit) {
    // Locations past the driver's attribute count do not exist: never touched.
    if (location < 0 || location >= limit) return;
    if (enable) glEnableVertexAttribArray(static_cast<GLuint>(location));
    else glDisableVertexAttribArray(static_cast<GLuint>(location));
}

}  // namespace

void GLVertexArray::Reenable(std::uint32_t oldMask, std::uint32_t newMask, std::uint32_t oldPositions,
                             std::uint32_t newPositions) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &limit);
    for (int pass = 0; pass < 2; ++pass) {
        const bool enable = pass == 1;
        const std::uint32_t bits = enable ? (newMask & ~oldMask) : (oldMask & ~newMask);
        for (int b = 0; b < 32; ++b) {
            const std::uint32_t bit = 1u << b;
            if (!(bits & bit)) continue;
            int locations[2];
            const int n = LocationsOfBit(bit, locations);
            for (int i = 0; i < n; ++i) SetArray(locations[i], enable, limit);
        }
        // The extra positions follow the position bit and their own fields.
        const std::uint32_t positions = enable ? (newPositions & ~oldPositions) : (oldPositions & ~newPositions);
        for (int location = 9; location <= 11; ++location)
            if (positions & (1u << location)) SetArray(location, enable, limit);
    }
}

void GLVertexArray::VertexFormat(AVertexFormat* format) {
    if (!format) return;
    const std::uint32_t mask = static_cast<std::uint32_t>(format->FormatBits(true));
    if (mask == mAttributeMask) return;
    Bind();
    const std::uint32_t positions = (mask & 0x1u) ? ExtraPositions(format) : 0u;
    Reenable(Normalised(mAttributeMask), Normalised(mask), mPositionLocations, positions);
    mAttributeMask = mask;
    mPositionLocations = positions;
}

// ---- GLQueryObject

GLQueryObject::GLQueryObject(GLContext* context, _GLObjectType kind) : GLObject(context, kind, 0) {
    if (kind != EGLQuery || !context) return;
    InitGLFunctions();
    GenObject();
}

GLQueryObject::~GLQueryObject() { DeleteObject(); }

bool GLQueryObject::InitGLFunctions() {
    if (!mContext) return false;
    mGenFunction = &GenQueries;
    mDeleteFunction = &DeleteQueries;
    return true;
}

void GLQueryObject::BeginQuery() { glBeginQuery(mTarget, mName); }
void GLQueryObject::EndQuery() { glEndQuery(mTarget); }
void GLQueryObject::GetQueryResult(unsigned int parameter, std::uint32_t* result) {
    glGetQueryObjectuiv(mName, parameter, result);
}

}  // namespace VRX::Devices
