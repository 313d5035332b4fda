#pragma once
// Fixtures of the mesh-supplement tests: buffers made through the system
// caches (no device), their contents read back, and checks that every
// mapping was balanced.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/ResourceCache.h"
#include "vrx/devices/views/RenderCamera.h"
#include "vrx/objects/primitives/SharedMatrix.h"

namespace devtest {

// A camera of fixed eye, direction and projection kind; view and projection
// matrices are given by the test (identity by default).
class TestCamera : public IRenderCamera {
public:
    TestCamera(vec3<float> eye, vec3<float> direction, bool perspective)
        : mEye(eye), mDirection(direction), mPerspective(perspective), mView(new SharedMatrix()),
          mProjection(new SharedMatrix()) {}
    int CurObjectCount() const override { return 0; }
    UString* Name() const override { return nullptr; }
    void Name(UString*) override {}
    void Activate(ADrawContext&) override {}
    SharedMatrix* WorldMatrix() const override { return nullptr; }
    VRX::Objects::ALocale* Locale() const override { return nullptr; }
    void WorldMatrix(SharedMatrix*) override {}
    void WorldMatrix(const VRX::mat4<double>&, VRX::Objects::ALocaleStrategy*) override {}
    const VRX::mat4<double>* WorldMatrixDouble() const override { return nullptr; }
    SharedMatrix* ViewMatrix() const override { return mView.Get(); }
    void ViewMatrix(SharedMatrix* m) override { mView = m; }
    void ViewMatrix(const VRX::mat4<double>&, VRX::Objects::ALocaleStrategy*) override {}
    const VRX::mat4<double>* ViewMatrixDouble() const override { return nullptr; }
    SharedMatrix* ProjectionMatrix() const override { return mProjection.Get(); }
    void ProjectionMatrix(SharedMatrix* m) override { mProjection = m; }
    void ProjectionMatrix(const VRX::mat4<double>&) override {}
    const VRX::mat4<double>* ProjectionMatrixDouble() const override { return nullptr; }
    vec3<float> Position() const override { return mEye; }
    vec3<float> Direction() const override { return mDirection; }
    vec3<float> Up() const override { return {0, 1, 0}; }
    vec3<float> Right() const override { return {1, 0, 0}; }
    float TargetDistance() const override { return 1; }
    void TargetDistance(float) override {}
    vec3<float> Target() const override { return mEye; }
    float HorizontalExtent() const override { return 1; }
    float VerticalExtent() const override { return 1; }
    vec2<float> Extents() const override { return {1, 1}; }
    float HorizontalFieldOfView() const override { return 1; }
    float VerticalFieldOfView() const override { return 1; }
    vec2<float> FieldOfView() const override { return {1, 1}; }
    bool IsPerspective() const override { return mPerspective; }
    bool IsLeftHanded() override { return true; }
    float AspectRatio() const override { return 1; }
    float NearClip() const override { return 0.1f; }
    float FarClip() const override { return 100; }
    void CopyView(const IRenderCamera&) override {}
    bool ComputeSplitLocations(int, float*) override { return false; }
    SBox3 ComputeBoundingBox(const SharedMatrix&, float, float) override { return SBox3(); }
    void Dump() override {}

    vec3<float> mEye, mDirection;
    bool mPerspective;
    AutoPtr<SharedMatrix> mView, mProjection;
};

class MeshFixture : public StartedSystem {
protected:
    // A cached single-stream format of (usage, type) fields at standard offsets.
    static AVertexFormat* Format(std::initializer_list<std::pair<int, int>> fields) {
        AutoPtr<VertexFormat> f(new VertexFormat());
        f->ClearFields();
        int offset = 0;
        for (auto [usage, type] : fields) {
            f->AddField(VertexField(usage, type, offset, 0, nullptr));
            offset += VertexFieldTypeSize(type) / 4;
        }
        return Sys::Caches()->Formats()->Acquire(f.Get());
    }
    // A vertex buffer of `count` vertices holding `data` (zeros after it).
    static AutoPtr<AVertexBuffer> Vertices(AVertexFormat* format, int count, const std::vector<float>& data) {
        std::vector<float> all(static_cast<size_t>(count) * format->Stride(), 0.0f);
        for (size_t i = 0; i < data.size() && i < all.size(); ++i) all[i] = data[i];
        return AutoPtr<AVertexBuffer>(
            Sys::Caches()->Buffers()->Acquire(format, count, 0, all.data(), 0, 3, kBufferStateSystem, true));
    }
    // Positions only, three floats per vertex.
    static AutoPtr<AVertexBuffer> Positions(const std::vector<float>& xyz) {
        return Vertices(Format({{0, 2}}), static_cast<int>(xyz.size() / 3), xyz);
    }
    static AutoPtr<AIndexBuffer> Indices(const std::vector<uint32_t>& v, bool sixteen = false) {
        std::vector<uint16_t> narrow(v.begin(), v.end());
        const void* data = sixteen ? static_cast<const void*>(narrow.data()) : static_cast<const void*>(v.data());
        return AutoPtr<AIndexBuffer>(Sys::Caches()->Buffers()->Acquire(static_cast<int>(v.size()), sixteen ? 0 : 1,
                                                                       sixteen, data, 0, 3, kBufferStateSystem,
                                                                       true));
    }
    // Every float of stream `stream`.
    static std::vector<float> Floats(AVertexBuffer* b, int stream = 0) {
        float* p = b->Map(stream, 1, 0, 0, 32);
        std::vector<float> out;
        const int n = b->Buffer(stream)->VertexCount() * b->Stride(stream);
        if (p) out.assign(p, p + n);
        b->UnMap(stream, 0, 0);
        return out;
    }
    // The components of one field of vertex v.
    static std::vector<float> Field(AVertexBuffer* b, int usage, int v) {
        const int stream = b->StreamIndex(usage);
        std::vector<float> all = Floats(b, stream);
        AVertexFormat* f = b->Format();
        const int offset = b->StreamCount() == 1 ? f->Offset(usage) : 0;
        const int n = f->SizeOf(usage);
        const int stride = b->Stride(stream);
        return std::vector<float>(all.begin() + v * stride + offset, all.begin() + v * stride + offset + n);
    }
    // No stream of the buffer is still mapped.
    static bool Unmapped(AVertexBuffer* b) {
        for (int s = 0; s < b->StreamCount(); ++s) {
            auto* single = dynamic_cast<VertexBuffer*>(b->Buffer(s));
            if (single && single->IsMapped()) return false;
        }
        return true;
    }
    static bool Unmapped(AIndexBuffer* b) { return !b || !b->IsMapped(); }
};

}  // namespace devtest
