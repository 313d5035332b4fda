#pragma once
// The reference-counted base of every OpenGL object wrapper, and the buffer,
// vertex-array and query objects.

#include <cstdint>

#include "vrx/objects/BaseInterface.h"

namespace VRX::Devices {

class AVertexFormat;
class GLContext;

enum _GLObjectType : int {
    EGLTexture1D = 0,
    EGLTexture2D = 1,
    EGLTexture2DMultisample = 2,
    EGLTexture3D = 3,
    EGLTextureCube = 4,
    EGLVertexBuffer = 5,
    EGLIndexBuffer = 6,
    EGLFrameBuffer = 7,
    EGLRenderBuffer = 8,
    EGLConstantBuffer = 9,
    EGLQuery = 10,
    EGLVertexArray = 11,
    EGLIndirectBuffer = 12,
};

using GLBindFunction = void (*)(unsigned int target, unsigned int name);
using GLNamesFunction = void (*)(int count, unsigned int* names);
using GLConstNamesFunction = void (*)(int count, const unsigned int* names);

// Binds a vertex array; the target is ignored.
void glBindVertexArrayVRX(unsigned int target, unsigned int name);

class GLObject : public VRX::Objects::ARefCounted {
public:
    GLObject(GLContext* context, _GLObjectType kind, std::uint32_t name);
    GLObject(const GLObject&) = delete;
    GLObject& operator=(const GLObject&) = delete;
    ~GLObject() override;

    virtual int CurObjectCount() const = 0;
    virtual bool InitGLFunctions() = 0;
    virtual void Bind();
    virtual void Unbind();
    virtual bool IsBound() const;

    static unsigned int GetTargetEnum(_GLObjectType kind);
    static GLBindFunction GetBindFunction(_GLObjectType kind);

    bool GenObject();
    void DeleteObject();
    // Forgets the name without deleting it: for an object whose context can
    // no longer be made current, where the name may belong to another object.
    void Abandon() { mName = 0; }
    void FlushIfNeeded() const;

    GLContext* Context() const { return mContext; }
    _GLObjectType Kind() const { return mKind; }
    std::uint32_t Name() const { return mName; }
    unsigned int Target() const { return mTarget; }
    bool IsExternal() const { return mExternal; }

    // The thread context of the object's device for the calling thread.
    GLContext* ThreadContext() const;

protected:
    GLContext* mContext;
    _GLObjectType mKind;
    std::uint32_t mName;
    bool mExternal;
    GLBindFunction mBindFunction = nullptr;
    GLConstNamesFunction mDeleteFunction = nullptr;
    GLNamesFunction mGenFunction = nullptr;
    unsigned int mTarget;
};

class GLBufferObject : public GLObject, public VRX::Objects::NetObjectCountImpl<GLBufferObject> {
public:
    GLBufferObject(GLContext* context, _GLObjectType kind, long size, unsigned int usage, const void* data);
    GLBufferObject(GLContext* context, _GLObjectType kind, std::uint32_t name);
    ~GLBufferObject() override;

    int CurObjectCount() const override { return NetObjectCountImpl<GLBufferObject>::NetObjectCount(); }
    bool InitGLFunctions() override;
    void Bind() override;

    bool UpdateSubData(long offset, long size, const void* data, bool discard);
    void* Map(long offset, long length, unsigned int access);
    bool Unmap();
    static bool CopySubData(GLContext* context, GLBufferObject* source, GLBufferObject* destination,
                            long sourceOffset, long destinationOffset, long size);

    long Size() const { return mSize; }
    unsigned int Usage() const { return mUsage; }
    bool IsMapped() const { return mMapped; }

private:
    static bool IsBufferKind(_GLObjectType kind);
    long mSize = 0;
    unsigned int mUsage = 0;
    bool mMapped = false;
};

class GLVertexArray : public GLObject, public VRX::Objects::NetObjectCountImpl<GLVertexArray> {
public:
    explicit GLVertexArray(GLContext* context);
    ~GLVertexArray() override;

    int CurObjectCount() const override { return NetObjectCountImpl<GLVertexArray>::NetObjectCount(); }
    bool InitGLFunctions() override;
    void Bind() override;
    void Unbind() override;

    void VertexFormat(AVertexFormat* format);
    std::uint32_t AttributeMask() const { return mAttributeMask; }

    // The attribute locations one mask bit stands for (at most two), given
    // the extra position locations of the format; the count is returned.
    static int LocationsOfBit(std::uint32_t bit, int* locations);

private:
    void Reenable(std::uint32_t oldMask, std::uint32_t newMask, std::uint32_t oldPositions,
                  std::uint32_t newPositions);
    std::uint32_t mAttributeMask = 0;
    std::uint32_t mPositionLocations = 0;  // bits 9 to 11 enabled for extra positions
};

class GLQueryObject : public GLObject, public VRX::Objects::NetObjectCountImpl<GLQueryObject> {
public:
    GLQueryObject(GLContext* context, _GLObjectType kind);
    ~GLQueryObject() override;

    int CurObjectCount() const override { return NetObjectCountImpl<GLQueryObject>::NetObjectCount(); }
    bool InitGLFunctions() override;
    void BeginQuery();
    void EndQuery();
    void GetQueryResult(unsigned int parameter, std::uint32_t* result);
};

}  // namespace VRX::Devices
