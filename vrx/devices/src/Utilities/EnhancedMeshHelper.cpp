// The edge-data texture of enhanced meshes: conversion of edge normals and
// edge references into texels, the texture on the geometry, and the merge of
// several items' textures for a merged geometry.

#include "vrx/devices/Utilities/EnhancedMeshHelper.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "vrx/devices/Resources/Bitmaps/FormatConvertor.h"
#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/caps/DeviceCaps.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/devices/system/VirtualDevice.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Utilities {

using namespace VRX::Devices;
using VRX::Objects::ARefCounted;
using VRX::Objects::KString;
using VRX::Objects::UString;

VRX::Objects::Threads::Mutex EnhancedMeshHelper::mSyncRoot;

namespace {

// The texel naming the first of a pair of edge normals starting at texel
// `first`, or 0 when the pair does not lie within the normals.
float NormalPair(double first, double normalCount) {
    return first >= 1.0 && first + 1.0 <= normalCount ? static_cast<float>(first) : 0.0f;
}

// The edge data one render item contributes to a merge.
struct ItemEdgeData {
    std::vector<vec3<float>> normals;
    std::vector<vec3<float>> triangles;
};

// Reads the header and texels of an item's edge-data texture; false (with a
// warning) when the texture cannot be read or its header does not fit it.
bool ReadEdgeData(ARefCounted* attachment, ItemEdgeData& data) {
    auto* texture = dynamic_cast<ASimpleTexture*>(attachment);
    const int texelBytes = texture ? AFormatConvertor::BitsPerPixel(texture->Format()) / 8 : 0;
    AMappableRaster* raster = texelBytes >= 12 ? texture->SubTexture(0) : nullptr;
    bool read = false;
    if (raster) {
        int rowPitch = 0, slicePitch = 0;
        const auto* bytes = static_cast<const unsigned char*>(raster->Map(1, rowPitch, slicePitch));
        const int width = texture->Width();
        auto texel = [&](int i) {
            const auto* f = reinterpret_cast<const float*>(bytes + static_cast<long long>(i) * texelBytes);
            return vec3<float>{f[0], f[1], f[2]};
        };
        if (bytes && width >= 1) {
            const vec3<float> header = texel(0);
            const bool sound = std::isfinite(header.x) && std::isfinite(header.y) && std::isfinite(header.z) &&
                               header.x >= 0 && header.y >= 0 && header.z >= 0 &&
                               std::floor(header.y) + std::floor(header.z) + 1.0 <= width;
            if (sound) {
                const int n = static_cast<int>(header.y), m = static_cast<int>(header.z);
                for (int i = 1; i <= n; ++i) data.normals.push_back(texel(i));
                for (int i = n + 1; i <= n + m; ++i) data.triangles.push_back(texel(i));
                read = true;
            }
        }
        raster->UnMap();
        delete raster;
    }
    if (!read) VRX::Objects::ObjModel::Warning(L"unreadable edge-data texture treated as none");
    return read;
}

}  // namespace

EnhancedMeshHelper::SMeshFileProperties::SMeshFileProperties(const wchar_t* fileName)
    : mFileName(new KString(fileName)) {}

EnhancedMeshHelper::SMeshFileProperties& EnhancedMeshHelper::SMeshFileProperties::operator=(
    const SMeshFileProperties& other) {
    if (this == &other) return *this;
    delete mFileName;
    mFileName = other.mFileName;
    other.mFileName = nullptr;
    if (other.mMesh) other.mMesh->AddRef();
    IRenderGeom* old = mMesh;
    mMesh = other.mMesh;
    if (old) old->ReleaseRef();
    return *this;
}

EnhancedMeshHelper::SMeshFileProperties::~SMeshFileProperties() {
    delete mFileName;
    if (mMesh) mMesh->ReleaseRef();
}

UString* EnhancedMeshHelper::MeshEdgeDataAttachmentID() {
    // A function-local static: initialised once, also under concurrent first use.
    static UString* key = VRX::Objects::Intern(L"EnhancedMeshEdgeNormalsFlagsTexture");
    return key;
}

ARefCounted* EnhancedMeshHelper::EnhancedMeshDataTexture(IRenderGeom* geometry) {
    return geometry ? geometry->GetAttachmentRefCountedData(MeshEdgeDataAttachmentID()) : nullptr;
}

bool EnhancedMeshHelper::HasEnhancedMeshAttachment(IRenderItem* item) {
    IRenderGeom* geometry = item ? item->RenderGeometry() : nullptr;
    return geometry && geometry->GetAttachment(MeshEdgeDataAttachmentID()) != nullptr;
}

void EnhancedMeshHelper::ConvertMeshEdgeDataToTextureData(const vec3<float>* edgeNormals, unsigned int normalCount,
                                                          const unsigned int* values, unsigned int valueCount,
                                                          bool indexMode, Vec3fList& texels) {
    if (!edgeNormals) normalCount = 0;
    if (!values) valueCount = 0;
    const unsigned int triangles = valueCount / 3;
    texels.Clear();
    texels.SetCapacity(static_cast<int>(normalCount + triangles + 1));
    texels.Append({static_cast<float>(normalCount + triangles + 1), static_cast<float>(normalCount),
                   static_cast<float>(valueCount / 3.0)});
    for (unsigned int i = 0; i < normalCount; ++i) texels.Append(edgeNormals[i]);
    const double n = normalCount;
    double next = 1.0;  // flag mode: the texel of the next flagged edge's first normal
    for (unsigned int t = 0; t < triangles; ++t) {
        float c[3];
        for (int k = 0; k < 3; ++k) {
            const unsigned int value = values[3 * t + k];
            if (indexMode) {
                c[k] = NormalPair(static_cast<double>(value) + 1.0, n);
            } else if (value == 1) {
                c[k] = NormalPair(next, n);
                next += 2.0;
            } else {
                c[k] = 0.0f;
            }
        }
        texels.Append({c[0], c[1], c[2]});
    }
}

void EnhancedMeshHelper::AttachEdgeDataTexture(AVirtualDevice& device, IRenderGeom& geometry, KString& name,
                                               const Vec3fList& texels) {
    if (texels.Count() == 0) return;
    AVirtualDevice* real = device.RealDevice() ? device.RealDevice() : &device;
    DevCacheManager* caches = real->CacheManager();
    TextureCache* textures = caches ? caches->Textures() : nullptr;
    if (!textures) return;
    TextureAttribute attributes;
    attributes.mWidth = texels.Count();
    attributes.mHeight = 1;
    attributes.mDepth = 0;
    attributes.mRowPitch = 0;
    attributes.mSlicePitch = 0;
    attributes.mFormat = device.Caps().GetCompatibleFormat(VRX::Objects::EFORMAT_R32G32B32_FLOAT, static_cast<ERasterUsage>(8), 1, 0);
    attributes.mMipLevels = 1;
    attributes.mArraySlices = 1;
    attributes.mUsage = 0;
    attributes.mAccess = 1;
    attributes.mTextureType = VRX::Objects::eTexture2D;
    TextureCache::TexturePtr texture;
    textures->Acquire(name, attributes, texels.Items(), 1, texture, nullptr, &device, eTextureCacheLoad);
    if (texture) geometry.AddRefCountedAttachment(MeshEdgeDataAttachmentID(), texture.Get());
}

void EnhancedMeshHelper::ConsolidateEnhancedMeshAttachment(AVirtualDevice& device, IRenderGeom& merged,
                                                           ListOfRenderables& items) {
    VRX::Objects::Threads::Lock lock(mSyncRoot);
    std::vector<ItemEdgeData> data(static_cast<size_t>(items.Count()));
    bool any = false;
    for (int i = 0; i < items.Count(); ++i) {
        IRenderGeom* geometry = items[i] ? items[i]->RenderGeometry() : nullptr;
        ItemEdgeData& item = data[static_cast<size_t>(i)];
        ARefCounted* texture = EnhancedMeshDataTexture(geometry);
        if (texture && ReadEdgeData(texture, item)) {
            any = true;
            continue;
        }
        // Without edge data every triangle of the item names no normal.
        const int primitives = geometry ? geometry->PrimitiveCount() : 0;
        item.triangles.assign(static_cast<size_t>(primitives > 0 ? primitives : 0), vec3<float>{});
    }
    if (!any) return;

    size_t normals = 0, triangles = 0;
    for (const ItemEdgeData& item : data) {
        normals += item.normals.size();
        triangles += item.triangles.size();
    }
    Vec3fList texels;
    texels.SetCapacity(static_cast<int>(normals + triangles + 1));
    texels.Append({static_cast<float>(triangles + normals + 1), static_cast<float>(normals),
                   static_cast<float>(triangles)});
    for (const ItemEdgeData& item : data)
        for (const vec3<float>& v : item.normals) texels.Append(v);
    double before = 0;  // edge normals of the items before this one
    for (const ItemEdgeData& item : data) {
        const double own = static_cast<double>(item.normals.size());
        auto shift = [&](float c) {
            const float valid = NormalPair(c, own);
            return valid > 0.0f ? static_cast<float>(valid + before) : 0.0f;
        };
        for (const vec3<float>& t : item.triangles) texels.Append({shift(t.x), shift(t.y), shift(t.z)});
        before += own;
    }

    std::wostringstream name;
    name << L"consolidatedMeshEdgeData_" << static_cast<unsigned>(texels.Count()) << L"_"
         << static_cast<const void*>(&merged);
    KString key(name.str().c_str());
    AttachEdgeDataTexture(device, merged, key, texels);
}

}  // namespace VRX::Utilities
