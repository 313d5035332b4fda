// Mesh supplements on the recording device (until the OpenGL core device
// exists): a cube given only positions gets its normals, an L-shaped polygon
// is triangulated, a sphere's silhouette is found from its derived channels,
// the sphere is clipped by two planes and box-mapped, an enhanced mesh is
// loaded from testdata/meshes/enhanced_cube.txt with its edge-data texture,
// and the clipped mesh is dumped to mesh_supplements_dump.txt in the working
// folder. The plug-in folder it makes is mesh_supplements_plugins/ there.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordingDeviceStart.h"
#include "testing/vrx/RecordingVirtualDevice.h"
#include "vrx/devices/Resources/Mesh/MeshClipping.h"
#include "vrx/devices/Resources/Mesh/MeshData.h"
#include "vrx/devices/Resources/Mesh/MeshDebugOutput.h"
#include "vrx/devices/Resources/Mesh/MeshDualVerticesChannel.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"
#include "vrx/devices/Resources/Mesh/MeshTextureBox.h"
#include "vrx/devices/Utilities/EnhancedMeshHelper.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/UString.h"

using namespace VRX::Devices;
using namespace VRX::Objects;
using VRX::vec3;
using VRX::vec4;

namespace {

AVertexFormat* Format(std::initializer_list<std::pair<int, int>> fields) {
    AutoPtr<VertexFormat> f(new VertexFormat());
    f->ClearFields();
    for (auto [usage, type] : fields) f->AddField(VertexField(usage, type, 0, 0, nullptr));
    f->SetStdOffsets();
    return Sys::Caches()->Formats()->Acquire(f.Get());
}

AutoPtr<AVertexBuffer> Vertices(AVertexFormat* format, const std::vector<float>& data) {
    const void* streams[1] = {data.data()};
    return AutoPtr<AVertexBuffer>(Sys::Caches()->Buffers()->Acquire(
        format, static_cast<int>(data.size()) / format->Stride(), 0, 3, kBufferStateSystem, streams, false));
}

AutoPtr<AIndexBuffer> Indices(const std::vector<uint32_t>& indices) {
    return AutoPtr<AIndexBuffer>(Sys::Caches()->Buffers()->Acquire(static_cast<int>(indices.size()), 1, false,
                                                                   indices.data(), 0, 3, kBufferStateSystem, false));
}

std::vector<float> Floats(AVertexBuffer* vb) {
    std::vector<float> out;
    const float* p = vb->Map(0, 1, 0, 0, kBufferStateTemporary);
    if (p) out.assign(p, p + static_cast<long long>(vb->VertexCount()) * vb->Stride(0));
    vb->UnMap(0, 0, 0);
    return out;
}

void CubeNormals() {
    std::printf("-- a cube of positions gets its normals\n");
    std::vector<float> corners;
    for (int k = 0; k < 8; ++k)
        corners.insert(corners.end(), {(k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f});
    AutoPtr<AVertexBuffer> vb = Vertices(Format({{0, 2}}), corners);
    AutoPtr<AIndexBuffer> ib = Indices({0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                        2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5});
    AVertexFormat* required = Format({{0, 2}, {1, 2}});
    std::printf("lacks normals it can compute: %s\n",
                MeshSupplement::HasRequiredData(vb->Format(), required) ? "yes" : "no");
    AVertexBuffer* buffer = vb.Get();
    MeshSupplement supplement;
    if (!supplement.ComputeMissingData(&buffer, required, ib.Get(), kTriangleList, false, false)) {
        std::printf("no normals computed\n");
        return;
    }
    AutoPtr<AVertexBuffer> completed(buffer);
    const std::vector<float> v = Floats(buffer);
    const int stride = buffer->Stride(0), normal = buffer->Format()->Offset(1);
    for (int k = 0; k < 8; k += 7)
        std::printf("corner (%g, %g, %g) normal (%.3f, %.3f, %.3f)\n", v[k * stride], v[k * stride + 1],
                    v[k * stride + 2], v[k * stride + normal], v[k * stride + normal + 1], v[k * stride + normal + 2]);
}

void LShape() {
    std::printf("-- an L-shaped polygon triangulated\n");
    AutoPtr<AVertexBuffer> vb =
        Vertices(Format({{0, 2}}), {0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0});
    const int polygon[6] = {0, 1, 2, 3, 4, 5};
    int triangles[12];
    if (!MeshSupplement::TriangulatePolygon(vb.Get(), 6, polygon, triangles, 12, nullptr)) {
        std::printf("not triangulated\n");
        return;
    }
    for (int t = 0; t < 4; ++t)
        std::printf("triangle %d: %d %d %d\n", t, triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]);
}

// A unit sphere of (position, normal) vertices: poles and rings x segments.
void Sphere(int rings, int segments, std::vector<float>& data, std::vector<uint32_t>& indices) {
    data = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, -1};
    for (int r = 1; r <= rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float theta = 3.14159265f * r / (rings + 1), phi = 6.2831853f * s / segments;
            const float x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi), z = std::cos(theta);
            data.insert(data.end(), {x, y, z, x, y, z});
        }
    auto at = [&](int r, int s) { return static_cast<uint32_t>(2 + (r - 1) * segments + s % segments); };
    for (int s = 0; s < segments; ++s) {
        indices.insert(indices.end(), {0, at(1, s), at(1, s + 1)});
        indices.insert(indices.end(), {1, at(rings, s + 1), at(rings, s)});
        for (int r = 1; r < rings; ++r) {
            indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            indices.insert(indices.end(), {at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
    }
}

void SphereSilhouetteClipAndMap(MeshDebugOutput& dump) {
    std::vector<float> data;
    std::vector<uint32_t> indices;
    Sphere(8, 16, data, indices);
    AutoPtr<AVertexBuffer> vb = Vertices(Format({{0, 2}, {1, 2}}), data);
    AutoPtr<AIndexBuffer> ib = Indices(indices);

    std::printf("-- the sphere's silhouette seen along +x\n");
    AutoPtr<MeshData> mesh(new MeshData());
    mesh->Initialize(ib.Get(), vb.Get(), kTriangleList);
    mesh->InitializeBindings(0.0f);
    if (mesh->BuildChannel(Intern(L"MeshEdgeMatchChannel")) &&
        mesh->BuildChannel(Intern(L"MeshDualVerticesChannel"))) {
        Vec3List points;
        mesh->Channel<MeshDualVerticesChannel>()->GetOrthoSilhouette({1, 0, 0}, points, mesh.Get());
        std::printf("%d silhouette segments\n", points.Count() / 2);
        for (int i = 0; i < points.Count() && i < 6; i += 2)
            std::printf("  (%.3f, %.3f, %.3f) - (%.3f, %.3f, %.3f)\n", points[i].x, points[i].y, points[i].z,
                        points[i + 1].x, points[i + 1].y, points[i + 1].z);
    }

    std::printf("-- the sphere clipped to x <= 0.6, z <= 0.5 and box-mapped\n");
    std::vector<vec4<float>> region{{-1, 0, 0, 0.6f}, {0, 0, -1, 0.5f}};
    MeshClipping clip;
    clip.Initialize(vb.Get(), ib.Get(), kTriangleList);
    const bool kept = clip.ClipGeometry(static_cast<int>(region.size()), region.data());
    if (!kept || !clip.Finish() || !clip.OutputVertexBuffer()) {
        std::printf("nothing kept\n");
        return;
    }
    std::printf("kept %d vertices and %d triangles of %d vertices and %zu triangles\n",
                clip.OutputVertexBuffer()->VertexCount(), clip.OutputIndexBuffer()->ElementCount() / 3,
                vb->VertexCount(), indices.size() / 3);
    MeshTextureBox mapper;
    mapper.Initialize(clip.OutputVertexBuffer(), clip.OutputIndexBuffer(), clip.OutputPrimitiveType());
    mapper.InitializeDomainToBoundingBox(true);
    mapper.ApplyTexture();
    if (mapper.OutputVertexBuffer())
        std::printf("box-mapped: %d vertices (a copy for each extra side a vertex touches)\n",
                    mapper.OutputVertexBuffer()->VertexCount());
    dump.OutputLine("The clipped and box-mapped sphere");
    if (mapper.OutputVertexBuffer()) {
        dump.OutputVertexFormat(mapper.OutputVertexBuffer()->Format());
        dump.OutputVertexData(mapper.OutputVertexBuffer());
        dump.OutputIndexData(mapper.OutputIndexBuffer(), kTriangleList);
    }
}

void EnhancedMesh(AVirtualDevice& device) {
    std::printf("-- an enhanced mesh from %s\n", std::filesystem::path(ENHANCED_MESH_FILE).filename().c_str());
    const std::string path = ENHANCED_MESH_FILE;
    VRX::Utilities::EnhancedMeshHelper helper;
    VRX::Utilities::EnhancedMeshHelper::MeshFileList entries;
    entries.Append(VRX::Utilities::EnhancedMeshHelper::SMeshFileProperties(
        std::wstring(path.begin(), path.end()).c_str()));
    helper.LoadEnhancedMesh(device, entries, true);
    IRenderGeom* mesh = entries[0].mMesh;
    if (!mesh) {
        std::printf("not loaded\n");
        return;
    }
    const std::wstring name = mesh->Name()->Text();
    std::printf("loaded %d triangles of %d vertices, named %s..._torvel, edge-data texture: %s\n",
                mesh->PrimitiveCount(), mesh->VertexCount(),
                std::string(name.begin(), name.begin() + static_cast<long>(name.find(L'_'))).c_str(),
                VRX::Utilities::EnhancedMeshHelper::EnhancedMeshDataTexture(mesh) ? "attached" : "none");
}

}  // namespace

int main() {
    example::UsePluginFolder("mesh_supplements_plugins", {FILE_HANDLER_MODULE});
    AVirtualDevice* device = example::StartRecordingDevice();
    if (!device) return 1;
    const std::string dumpFile = (std::filesystem::absolute("mesh_supplements_dump.txt")).string();
    std::filesystem::remove(dumpFile);
    {
        MeshDebugOutput dump(dumpFile.c_str());
        CubeNormals();
        LShape();
        SphereSilhouetteClipAndMap(dump);
        EnhancedMesh(*device);
    }
    std::printf("-- debug dump written to %s\n", std::filesystem::path(dumpFile).filename().c_str());
    while (Sys::Shutdown() > 0) {
    }
    return 0;
}
