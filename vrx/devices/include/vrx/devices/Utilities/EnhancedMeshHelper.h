#pragma once
// Enhanced meshes: triangle meshes loaded from the enhanced mesh text file
// with per-edge normals, and the edge-data texture that carries those normals
// and each triangle's edge references to the shaders. The texture is attached
// to the render geometry under "EnhancedMeshEdgeNormalsFlagsTexture"; its
// texel 0 is the header (T, N, M: all texels, edge normals, triangle texels),
// texels 1 .. N the edge normals, then one texel per triangle naming, per
// edge, the texel of the edge's first normal or 0.

#include "vrx/devices/Utilities/EnhancedMeshFile.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Devices {
class AVirtualDevice;
class IRenderGeom;
class ShaderStageSet;
}  // namespace VRX::Devices

namespace VRX::Utilities {

class EnhancedMeshHelper {
public:
    // One entry of a load list: a file name (owned) and the loaded mesh (one
    // reference). Assignment moves the file name out of the source and shares
    // the mesh.
    struct SMeshFileProperties {
        SMeshFileProperties() = default;
        explicit SMeshFileProperties(const wchar_t* fileName);
        SMeshFileProperties(const SMeshFileProperties&) = delete;
        SMeshFileProperties& operator=(const SMeshFileProperties& other);
        ~SMeshFileProperties();

        // Mutable: assignment takes the name from its source.
        mutable VRX::Objects::KString* mFileName = nullptr;
        VRX::Devices::IRenderGeom* mMesh = nullptr;
    };
    using MeshFileList = VRX::Objects::_ArrayList<SMeshFileProperties, VRX::Objects::NoLifetime>;

    EnhancedMeshHelper() = default;
    virtual ~EnhancedMeshHelper() = default;

    // Builds the texel array from the edge normals and three flag values
    // (flag mode: 1 marks an edge with two consecutive normals) or three
    // normal positions (index mode) per triangle. Only whole triples are
    // converted; a reference to a normal pair past the edge normals gives 0.
    virtual void ConvertMeshEdgeDataToTextureData(const vec3<float>* edgeNormals, unsigned int normalCount,
                                                  const unsigned int* values, unsigned int valueCount, bool indexMode,
                                                  Vec3fList& texels);

    // The interned "EnhancedMeshEdgeNormalsFlagsTexture", made once.
    static VRX::Objects::UString* MeshEdgeDataAttachmentID();
    // The edge-data texture attached to the geometry (no reference added),
    // or null.
    static VRX::Objects::ARefCounted* EnhancedMeshDataTexture(VRX::Devices::IRenderGeom* geometry);
    // Whether the item's render geometry carries an edge-data texture.
    static bool HasEnhancedMeshAttachment(VRX::Devices::IRenderItem* item);
    // Merges the edge-data textures of the items into one texture attached to
    // the merged geometry, whose triangles are the items' in list order.
    static void ConsolidateEnhancedMeshAttachment(VRX::Devices::AVirtualDevice& device,
                                                  VRX::Devices::IRenderGeom& merged,
                                                  VRX::Devices::ListOfRenderables& items);

    // Loads every entry's file into a triangle-list mesh (one interleaved
    // stream, or one stream per field) named "meshdata<i>_<address>_torvel"
    // with its edge-data texture. An entry whose file cannot be read, or
    // whose arrays do not fit together, keeps what it held.
    void LoadEnhancedMesh(VRX::Devices::AVirtualDevice& device, MeshFileList& entries, bool interleaved);

    // The interned "EnhancedMeshPNTriangleTessellation", made once.
    static VRX::Objects::UString* EnhancedMeshTessellationShaderStageSetID();
    // The system's stage set under that key, switched to the tessellation
    // stage alone with the PN-triangle hull and domain fragments; null when
    // the cache gives none.
    static VRX::Devices::ShaderStageSet* CreateEnhancedMeshTessellationShaderStage();

    // Serialises the merges of edge-data textures.
    static VRX::Objects::Threads::Mutex mSyncRoot;

private:
    // Creates (or finds) the texture of the texels under the name and
    // attaches it to the geometry; nothing for an empty array.
    static void AttachEdgeDataTexture(VRX::Devices::AVirtualDevice& device, VRX::Devices::IRenderGeom& geometry,
                                      VRX::Objects::KString& name, const Vec3fList& texels);
};

}  // namespace VRX::Utilities
