// Builds a small indexed mesh (a 3 x 3 grid of quads) with the vertex and
// index buffer builders, pages its buffers out to the page file and back,
// draws it through a draw context on the recording device (until the OpenGL
// core device exists) and prints the device calls, the frustum box of the
// camera and the world ray through one pixel. The plug-in folder it makes is
// render_geometry_plugins/ in the working folder; the page file goes to the
// system's temporary folder and is removed at exit.

#include <cstdio>
#include <filesystem>
#include <string>

#include "RecordingDeviceStart.h"
#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/geometry/VertexBufferBuilder.h"
#include "vrx/devices/system/BinaryPager.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::mat4;
using VRX::vec3;

int main() {
    example::UsePluginFolder("render_geometry_plugins", {FILE_HANDLER_MODULE});
    cgtest::RecordingVirtualDevice* device = example::StartRecordingDevice();
    if (!device) return 1;
    _Box2 viewport{{0, 0, 640, 480}};
    device->Viewport(&viewport);

    {
        // Positions and normals of a 4 x 4 vertex grid, two triangles per cell.
        AutoPtr<VertexFormat> format(new VertexFormat());
        format->ClearFields();
        format->AddField(VertexField(0, 2, 0, 0, nullptr));
        format->AddField(VertexField(1, 2, 3, 0, nullptr));
        VertexBufferBuilder vertices(16, format);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                vertices.AddVertex({float(x), float(y), 5.0f}, {0, 0, -1}, {1, 1, 1, 1}, {0, 0});
        IndexBufferBuilder indices(54, false);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const int v = y * 4 + x;
                indices.AddTriangle(v, v + 1, v + 5);
                indices.AddTriangle(v, v + 5, v + 4);
            }
        AutoPtr<AVertexBuffer> vb(vertices.ToVertexBuffer(device, 0, 3, kBufferStateSystem, true));
        AutoPtr<AIndexBuffer> ib(indices.ToIndexBuffer(device, indices.Count() < 65537, 0, 3, kBufferStateSystem, true));
        AutoPtr<SimpleMesh> mesh(new SimpleMesh(kTriangleList, vb, ib, nullptr));
        std::printf("mesh: %d vertices, %d triangles, %d-bit indices\n", mesh->VertexCount(), mesh->PrimitiveCount(),
                    ib->ElementSizeBytes() * 8);

        // Page both buffers out and back in.
        const bool out = vb->PageToDisk() && ib->PageToDisk();
        std::printf("paged out: %s (vertex page %d bytes, index page %d bytes)\n", out ? "yes" : "no",
                    vb->SizeInMemory(3), ib->SizeInMemory(3));
        const bool in = vb->PageToSysMemory(kBufferStateSystem) && ib->PageToSysMemory(kBufferStateSystem);
        std::printf("paged in: %s, first vertex (%g, %g, %g)\n", in ? "yes" : "no", vb->SysBuffer(0)[0],
                    vb->SysBuffer(0)[1], vb->SysBuffer(0)[2]);

        // A camera at the origin looking along +z.
        AutoPtr<ADrawContext> context(new ADrawContext(device));
        mat4<float> view, projection;
        ADevMatrix::LookAtMatrix<float>(view, {1.5f, 1.5f, 0}, {1.5f, 1.5f, 1}, {0, 1, 0});
        ADevMatrix::ComputeFOVProjection<float>(projection, 1.0f, 640.0f / 480.0f, 1.0f, 100.0f, false);
        AutoPtr<SharedMatrix> v(new SharedMatrix(ADevMatrix(view.m)));
        AutoPtr<SharedMatrix> p(new SharedMatrix(ADevMatrix(projection.m)));
        context->SetViewMatrix(v, nullptr);
        context->SetProjMatrix(p);

        device->ClearCalls();
        const bool drawn = mesh->Draw(*context, 0);
        std::printf("drawn: %s; device calls:\n", drawn ? "yes" : "no");
        for (const std::string& call : device->Calls()) std::printf("  %s\n", call.c_str());

        const SBox3& box = context->FrustumBox();
        std::printf("frustum box: (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f)\n", box.mMin.x, box.mMin.y, box.mMin.z,
                    box.mMax.x, box.mMax.y, box.mMax.z);
        vec3<float> origin, direction;
        context->ScreenPointToWorldRay(origin, direction, 320, 240);
        std::printf("ray through pixel (320, 240): origin (%.3f, %.3f, %.3f) direction (%.3f, %.3f, %.3f)\n",
                    origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
    }
    DiskManager::SetBinaryPager(nullptr);
    while (Sys::Shutdown() > 0) {
    }
    return 0;
}
