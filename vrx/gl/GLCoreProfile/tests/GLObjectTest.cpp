#include <random>
#include <vector>

#include "GLTestSupport.h"
#include "vrx/devices/geometry/VertexFormat.h"
#include "vrx/gl/GLCoreProfile/GLFrameBuffer.h"
#include "vrx/gl/GLCoreProfile/GLObject.h"
#include "vrx/gl/GLCoreProfile/GLTexture.h"

using namespace VRX::Devices;
using gltest::DeviceFixture;
using gltest::RecordingErrors;

namespace {

template <class T>
struct Ref {
    explicit Ref(T* object) : p(object) {
        if (p) p->AddRef();
    }
    ~Ref() {
        if (p) p->ReleaseRef();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
    T* p;
};

// Locations at or past the driver's attribute count do not exist: they read as disabled.
bool ArrayEnabled(int location) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &limit);
    if (location >= limit) return false;
    GLint enabled = 0;
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled != 0;
}

}  // namespace

TEST_F(DeviceFixture, ObjectKindsHaveTheirTargetsAndBindFunctions) {
    RecordingErrors errors;
    const unsigned int targets[13] = {GL_TEXTURE_1D,  GL_TEXTURE_2D,     GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_3D,
                                      GL_TEXTURE_CUBE_MAP, GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_FRAMEBUFFER,
                                      GL_RENDERBUFFER, GL_UNIFORM_BUFFER, GL_SAMPLES_PASSED, 0,
                                      GL_DRAW_INDIRECT_BUFFER};
    for (int kind = 0; kind <= 20; ++kind) {
        const auto k = static_cast<_GLObjectType>(kind);
        EXPECT_EQ(GLObject::GetTargetEnum(k), kind < 13 ? targets[kind] : 0u) << kind;
        const bool bound = GLObject::GetBindFunction(k) != nullptr;
        EXPECT_EQ(bound, kind < 13 && kind != 9 && kind != 10) << kind;
        // Buffer objects exist only for the buffer kinds; every other kind has no name.
        Ref<GLBufferObject> buffer(new GLBufferObject(mContext, k, 16, GL_STATIC_DRAW, nullptr));
        EXPECT_EQ(buffer->Name() != 0, kind == 5 || kind == 6 || kind == 12) << kind;
    }
    EXPECT_EQ(errors.Count(L"Unknown GL object type"), 8 * 3);
    EXPECT_EQ(errors.Count(L"Constant buffers not implemented yet."), 1);
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, BufferObjectsBindUpdateAndCopy) {
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Ref<GLBufferObject> source(new GLBufferObject(mContext, EGLVertexBuffer, 8, GL_DYNAMIC_DRAW, bytes));
    Ref<GLBufferObject> target(new GLBufferObject(mContext, EGLVertexBuffer, 8, GL_DYNAMIC_DRAW, nullptr));
    Ref<GLBufferObject> index(new GLBufferObject(mContext, EGLIndexBuffer, 8, GL_DYNAMIC_DRAW, nullptr));
    ASSERT_NE(source->Name(), 0u);
    EXPECT_FALSE(source->GenObject());  // has a name already
    source->Bind();
    EXPECT_TRUE(source->IsBound());
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), source->Name());

    ASSERT_TRUE(GLBufferObject::CopySubData(mContext, source.get(), target.get(), 2, 4, 4));
    EXPECT_FALSE(source->IsMapped());
    unsigned char read[8] = {};
    target->Bind();
    glGetBufferSubData(GL_ARRAY_BUFFER, 4, 4, read);
    EXPECT_EQ(read[0], 3);
    EXPECT_EQ(read[3], 6);
    // Refused copies: other kinds, ranges outside, the same buffer, null.
    EXPECT_FALSE(GLBufferObject::CopySubData(mContext, index.get(), target.get(), 0, 0, 4));
    EXPECT_FALSE(GLBufferObject::CopySubData(mContext, source.get(), target.get(), 6, 0, 4));
    EXPECT_FALSE(GLBufferObject::CopySubData(mContext, source.get(), target.get(), 0, 6, 4));
    EXPECT_FALSE(GLBufferObject::CopySubData(mContext, source.get(), source.get(), 0, 4, 4));
    EXPECT_FALSE(GLBufferObject::CopySubData(mContext, source.get(), target.get(), -1, 0, 4));
    EXPECT_FALSE(GLBufferObject::CopySubData(nullptr, source.get(), target.get(), 0, 0, 4));
    EXPECT_FALSE(GLBufferObject::CopySubData(mContext, source.get(), nullptr, 0, 0, 4));

    // Whole-buffer updates orphan; partial ones keep the other bytes.
    target->Bind();
    const unsigned char patch[2] = {90, 91};
    ASSERT_TRUE(target->UpdateSubData(4, 2, patch, false));
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 8, read);
    EXPECT_EQ(read[4], 90);
    EXPECT_EQ(read[6], 5);
    ASSERT_TRUE(target->UpdateSubData(0, 8, bytes, false));
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 8, read);
    EXPECT_EQ(read[7], 8);

    // A refused mapping leaves the mapped flag clear.
    EXPECT_EQ(target->Map(4, 100, GL_MAP_READ_BIT), nullptr);
    EXPECT_FALSE(target->IsMapped());
    gltest::DrainErrors();
    void* mapped = target->Map(0, 8, GL_MAP_READ_BIT);
    ASSERT_NE(mapped, nullptr);
    EXPECT_TRUE(target->IsMapped());
    EXPECT_EQ(static_cast<unsigned char*>(mapped)[1], 2);
    EXPECT_TRUE(target->Unmap());
    EXPECT_FALSE(target->IsMapped());
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, AdoptedNamesSurviveAndNewNamesClearStaleRecords) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_STATIC_DRAW);
    {
        Ref<GLBufferObject> adopted(new GLBufferObject(mContext, EGLVertexBuffer, name));
        EXPECT_TRUE(adopted->IsExternal());
        adopted->DeleteObject();
        EXPECT_EQ(adopted->Name(), 0u);
    }
    EXPECT_TRUE(glIsBuffer(name));
    glDeleteBuffers(1, &name);
    // A stale record of a deleted name is cleared when GL hands the name out again.
    mContext->BoundName(EGLVertexBuffer, name);
    Ref<GLBufferObject> fresh(new GLBufferObject(mContext, EGLVertexBuffer, 4, GL_STATIC_DRAW, nullptr));
    EXPECT_TRUE(fresh->IsBound());  // bound for its data
    // Queries have no bind function and make a name.
    Ref<GLQueryObject> query(new GLQueryObject(mContext, EGLQuery));
    Ref<GLQueryObject> notQuery(new GLQueryObject(mContext, EGLVertexBuffer));
    EXPECT_NE(query->Name(), 0u);
    EXPECT_EQ(notQuery->Name(), 0u);
    query->BeginQuery();
    query->EndQuery();
    std::uint32_t samples = 99;
    query->GetQueryResult(GL_QUERY_RESULT, &samples);
    EXPECT_EQ(samples, 0u);
    // Without a context nothing is made.
    Ref<GLVertexArray> orphan(new GLVertexArray(nullptr));
    EXPECT_EQ(orphan->Name(), 0u);
    EXPECT_FALSE(orphan->InitGLFunctions());
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DeviceFixture, VertexArraysEnableTheLocationsOfTheirFormat) {
    Ref<GLVertexArray> array(new GLVertexArray(mContext));
    ASSERT_NE(array->Name(), 0u);
    // Position, normal, colour, texture coordinate sets 0 and 11.
    Ref<VertexFormat> first(new VertexFormat(static_cast<EVertexFormat>(0x1 | 0x2 | 0x80 | 0x10000 | 0x8000000)));
    array->VertexFormat(first.get());
    array->Bind();
    GLint limit = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &limit);
    for (int location : {0, 1, 2, 7, 5}) EXPECT_TRUE(ArrayEnabled(location)) << location;
    EXPECT_EQ(ArrayEnabled(18), limit > 18);
    for (int location : {3, 4, 6, 8, 13, 14}) EXPECT_FALSE(ArrayEnabled(location)) << location;
    const std::uint32_t mask = array->AttributeMask();
    array->VertexFormat(first.get());  // the same format: nothing changes
    EXPECT_EQ(array->AttributeMask(), mask);

    // Set 11 gone: locations 18 and 5 disabled; the colour kind changes but location 2 stays.
    Ref<VertexFormat> second(new VertexFormat(static_cast<EVertexFormat>(0x1 | 0x100 | 0x10000)));
    array->VertexFormat(second.get());
    EXPECT_FALSE(ArrayEnabled(18));
    EXPECT_FALSE(ArrayEnabled(5));
    EXPECT_FALSE(ArrayEnabled(1));
    EXPECT_TRUE(ArrayEnabled(2));
    EXPECT_TRUE(ArrayEnabled(7));
    // Sets 9 to 15 reach locations 16 to 22, past this driver's attribute count: never touched.
    Ref<VertexFormat> high(new VertexFormat(static_cast<EVertexFormat>(0x1 | (0x10000u << 15))));
    array->VertexFormat(high.get());
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    array->Unbind();
    EXPECT_FALSE(array->IsBound());
}

TEST_F(DeviceFixture, ShadowTableFollowsSeededBindingsOnTwoSharedContexts) {
    GLContext* second = GLContext::CreateContext(mDevice, nullptr);
    second->AddRef();
    ASSERT_TRUE(second->InitializePixelFormat(nullptr, false) && second->CreateHWContext(nullptr, mContext));
    std::mt19937 random(1234);
    std::vector<GLObject*> objects;
    const _GLObjectType kinds[] = {EGLTexture2D, EGLTextureCube, EGLVertexBuffer, EGLIndexBuffer,
                                   EGLFrameBuffer, EGLRenderBuffer, EGLVertexArray, EGLQuery};
    const int liveBuffers = GLBufferObject::NetObjectCountImpl<GLBufferObject>::NetObjectCount();
    for (int step = 0; step < 300; ++step) {
        const int action = static_cast<int>(random() % 4);
        if (action == 0 || objects.empty()) {
            const _GLObjectType kind = kinds[random() % std::size(kinds)];
            GLObject* object = nullptr;
            switch (kind) {
                case EGLTexture2D: object = new GLTexture2D(mContext, kind, 34, 4, 4, 1, 1); break;
                case EGLTextureCube: object = new GLTextureCubeMap(mContext, 34, 4, 1); break;
                case EGLFrameBuffer: object = new GLFrameBuffer(mContext); break;
                case EGLRenderBuffer: object = new GLRenderBuffer(mContext, 34, 4, 4, 1, true); break;
                case EGLVertexArray: object = new GLVertexArray(mContext); break;
                case EGLQuery: object = new GLQueryObject(mContext, kind); break;
                default: object = new GLBufferObject(mContext, kind, 16, GL_STATIC_DRAW, nullptr); break;
            }
            object->AddRef();
            objects.push_back(object);
        } else if (action == 1) {
            objects[random() % objects.size()]->Bind();
        } else if (action == 2) {
            objects[random() % objects.size()]->Unbind();
        } else {
            const std::size_t i = random() % objects.size();
            objects[i]->ReleaseRef();
            objects.erase(objects.begin() + static_cast<long>(i));
        }
        // The table of the thread context matches the driver for every kind it can query.
        for (int kind = 0; kind < GLContext::kObjectKinds; ++kind) {
            std::uint32_t query = 0;
            if (!mContext->GetBindingEnum(static_cast<_GLObjectType>(kind), &query)) continue;
            GLint name = 0;
            glGetIntegerv(query, &name);
            ASSERT_EQ(mContext->BoundName(kind), static_cast<std::uint32_t>(name)) << "step " << step << " kind " << kind;
        }
    }
    // Objects made on the main context are usable on the shared one.
    ASSERT_TRUE(second->MakeContextCurrent(nullptr, nullptr, nullptr));
    for (GLObject* object : objects) {
        if (object->Kind() == EGLVertexBuffer) {
            EXPECT_TRUE(glIsBuffer(object->Name()));
        }
    }
    ASSERT_TRUE(mContext->MakeContextCurrent(nullptr, nullptr, nullptr));
    for (GLObject* object : objects) object->ReleaseRef();
    EXPECT_EQ(GLBufferObject::NetObjectCountImpl<GLBufferObject>::NetObjectCount(), liveBuffers);
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
    second->ReleaseRef();
}
