// Loading of enhanced mesh files into triangle-list meshes with their
// edge-data textures.

#include <sstream>
#include <vector>

#include "vrx/devices/Utilities/EnhancedMeshHelper.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Utilities {

using namespace VRX::Devices;
using VRX::Objects::AutoPtr;
using VRX::Objects::KString;
using VRX::Objects::UString;

namespace {

// The fields of a loaded vertex in their order.
enum Field { kPosition, kNormal, kTexture, kTangent, kBinormal, kFieldCount };

struct FieldSpec {
    EVertexFieldUsage usage;
    EVertexFieldType type;
    int floats;
};
constexpr FieldSpec kFields[kFieldCount] = {{0, 2, 3}, {1, 2, 3}, {2, 1, 2}, {3, 2, 3}, {4, 2, 3}};

// The arrays of one file, reused from entry to entry.
struct MeshArrays {
    Vec3fList vertices, normals, edgeNormals, tangents, binormals;
    Vec2fList textureCoordinates;
    UIntList indices, edgeFlags, edgeFlagIndices;

    const float* Data(int field) const {
        switch (field) {
        case kPosition: return &vertices.Items()->x;
        case kNormal: return &normals.Items()->x;
        case kTexture: return &textureCoordinates.Items()->x;
        case kTangent: return &tangents.Items()->x;
        default: return &binormals.Items()->x;
        }
    }
    int Count(int field) const {
        switch (field) {
        case kPosition: return vertices.Count();
        case kNormal: return normals.Count();
        case kTexture: return textureCoordinates.Count();
        case kTangent: return tangents.Count();
        default: return binormals.Count();
        }
    }
    // Position and normal always; the others when the file has them.
    bool Present(int field) const { return field <= kNormal || Count(field) > 0; }
    // Every present array covers the vertices and every index names one.
    bool Consistent() const {
        const int n = vertices.Count();
        for (int f = kNormal; f < kFieldCount; ++f)
            if (Present(f) && Count(f) < n) return false;
        for (int i = 0; i < indices.Count(); ++i)
            if (indices[i] >= static_cast<unsigned>(n)) return false;
        return true;
    }
};

}  // namespace

void EnhancedMeshHelper::LoadEnhancedMesh(AVirtualDevice& device, MeshFileList& entries, bool interleaved) {
    AVirtualDevice* real = device.RealDevice() ? device.RealDevice() : &device;
    DevCacheManager* deviceCaches = real->CacheManager();
    ACacheManager* globalCaches = Sys::Caches();
    if (!deviceCaches || !globalCaches) return;
    BufferCache* buffers = deviceCaches->Buffers();
    FormatCache* globalFormats = globalCaches->Formats();
    if (!buffers || !globalFormats || !deviceCaches->Formats()) return;

    MeshArrays a;
    AutoPtr<VertexFormat> scratch(new VertexFormat());
    for (int i = 0; i < entries.Count(); ++i) {
        SMeshFileProperties& entry = entries[i];
        if (!entry.mFileName) continue;
        if (!ReadEnhancedMeshFile(entry.mFileName->ToChars(), a.vertices, a.normals, a.indices, a.edgeNormals,
                                  a.textureCoordinates, a.tangents, a.binormals, a.edgeFlags, a.edgeFlagIndices))
            continue;
        // Arrays shorter than the vertices, or indices past them, would be
        // read out of bounds by the buffers and the draw.
        if (!a.Consistent()) continue;
        const int n = a.vertices.Count();

        AVertexFormat* formats[kFieldCount];
        int present[kFieldCount];
        int fieldCount = 0;
        for (int f = 0; f < kFieldCount; ++f) {
            if (!a.Present(f)) continue;
            scratch->ClearFields();
            scratch->AddField(VertexField(kFields[f].usage, kFields[f].type, 0, 0, nullptr));
            scratch->SetStdOffsets();
            FormatCache* cache = f == kPosition ? deviceCaches->Formats() : globalFormats;
            formats[fieldCount] = cache->Acquire(scratch.Get());
            present[fieldCount] = f;
            if (!formats[fieldCount]) break;
            ++fieldCount;
        }
        AVertexFormat* merged = fieldCount > 0 ? globalFormats->Acquire(formats, fieldCount) : nullptr;
        if (!merged || fieldCount < 2) continue;
        // The stream layout is switched on a copy: the cached format may be
        // shared with meshes of the other layout.
        AutoPtr<VertexFormat> layout(new VertexFormat());
        for (int f = 0; f < merged->FieldCount(); ++f) layout->AddField(merged->Field(f));
        if (interleaved)
            layout->ToSingleStream();
        else
            layout->ToMultiStream();
        AVertexFormat* format = globalFormats->Acquire(layout.Get());
        if (!format) continue;

        AutoPtr<AIndexBuffer> indexBuffer;
        if (a.indices.Count() > 0)
            indexBuffer = buffers->Acquire(a.indices.Count(), 1, false, a.indices.Items(), 0, 0, kBufferStateSystem, false);

        AutoPtr<AVertexBuffer> vertexBuffer;
        if (interleaved) {
            std::vector<float> floats;
            int stride = 0;
            for (int k = 0; k < fieldCount; ++k) stride += kFields[present[k]].floats;
            floats.reserve(static_cast<size_t>(n) * static_cast<size_t>(stride));
            for (int v = 0; v < n; ++v)
                for (int k = 0; k < fieldCount; ++k) {
                    const int w = kFields[present[k]].floats;
                    const float* src = a.Data(present[k]) + static_cast<long long>(v) * w;
                    floats.insert(floats.end(), src, src + w);
                }
            const int formatStride = format->Stride() > 0 ? format->Stride() : stride;
            vertexBuffer = buffers->Acquire(format, static_cast<int>(floats.size()) / formatStride,
                                            static_cast<int>(floats.size()), floats.data(), 0, 0, kBufferStateSystem,
                                            false);
        } else {
            AutoPtr<AVertexBuffer> streams[kFieldCount];
            AVertexBuffer* raw[kFieldCount];
            bool complete = true;
            for (int k = 0; k < fieldCount && complete; ++k) {
                const int count = a.Count(present[k]);
                const int stride = formats[k]->Stride() > 0 ? formats[k]->Stride() : kFields[present[k]].floats;
                streams[k] = buffers->Acquire(formats[k], count, count * stride, a.Data(present[k]), 0, 0,
                                              kBufferStateSystem, false);
                raw[k] = streams[k].Get();
                complete = raw[k] != nullptr;
            }
            if (complete) vertexBuffer = new VertexBufferSet(&device, format, fieldCount, raw);
        }
        if (!vertexBuffer) continue;

        AutoPtr<SimpleMesh> mesh(new SimpleMesh(VRX::Objects::kTriangleList, vertexBuffer.Get(), indexBuffer.Get(),
                                                nullptr));
        std::wostringstream text;
        text << L"meshdata" << i << L"_" << static_cast<const void*>(mesh.Get()) << L"_torvel";
        KString name(text.str().c_str());
        if (a.edgeNormals.Count() > 0) {
            const UIntList* values = a.edgeFlags.Count() > 0 ? &a.edgeFlags : &a.edgeFlagIndices;
            if (values->Count() > 0) {
                Vec3fList texels;
                ConvertMeshEdgeDataToTextureData(a.edgeNormals.Items(), static_cast<unsigned>(a.edgeNormals.Count()),
                                                 values->Items(), static_cast<unsigned>(values->Count()),
                                                 values == &a.edgeFlagIndices, texels);
                AttachEdgeDataTexture(device, *mesh, name, texels);
            }
        }
        mesh->Name(VRX::Objects::Intern(&name));

        mesh->AddRef();
        IRenderGeom* old = entry.mMesh;
        entry.mMesh = mesh.Get();
        if (old) old->ReleaseRef();
    }
}

UString* EnhancedMeshHelper::EnhancedMeshTessellationShaderStageSetID() {
    static UString* key = VRX::Objects::Intern(L"EnhancedMeshPNTriangleTessellation");
    return key;
}

ShaderStageSet* EnhancedMeshHelper::CreateEnhancedMeshTessellationShaderStage() {
    ACacheManager* caches = Sys::Caches();
    ShaderStageSetCache* sets = caches ? caches->ShaderStageSets() : nullptr;
    ShaderStageSet* set = sets ? sets->Acquire(EnhancedMeshTessellationShaderStageSetID()) : nullptr;
    if (!set) return nullptr;
    // The tessellation stage alone among the four stage bits.
    set->FlagWord((set->FlagWord() & ~0xFu) | ShaderStageSet::kTessellationStage);
    set->SetupDefaultInstances();
    return set;
}

}  // namespace VRX::Utilities
