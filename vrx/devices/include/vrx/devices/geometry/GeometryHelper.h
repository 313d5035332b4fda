#pragma once
// Static operations on index data: strips turned into independent
// primitives, and chosen primitives or lines cut out of a simple mesh.

#include "vrx/objects/primitives/APrimitive.h"

namespace VRX::Devices {

class AVirtualDevice;
class SimpleMesh;
class RenderItem;

class GeometryHelper {
public:
    using EPrimitiveType = VRX::Objects::EPrimitiveType;

    // outCount = primitiveCount x indices per output primitive (types 1 to 5
    // only; others leave it untouched). With out given, writes base + the
    // input (or the positions themselves without input) as a list; out must
    // hold outCount elements and in primitiveCount + (strip ? 2 or 1 : 0)
    // positions.
    static void CreateIndices(unsigned int*& out, int& outCount, const unsigned int* in, int base, int primitiveCount,
                              EPrimitiveType type);
    static void CreateIndices(unsigned int*& out, int& outCount, const unsigned short* in, int base,
                              int primitiveCount, EPrimitiveType type);
    static void CreateIndices(unsigned short*& out, int& outCount, const unsigned int* in, int base,
                              int primitiveCount, EPrimitiveType type);
    static void CreateIndices(unsigned short*& out, int& outCount, const unsigned short* in, int base,
                              int primitiveCount, EPrimitiveType type);

    // A new mesh of the listed primitives (or, with a line mapping, lines),
    // sharing the source's vertex buffer; null on failure. Items outside the
    // mesh are skipped.
    static SimpleMesh* ExtractMeshPrimitives(AVirtualDevice* device, SimpleMesh* mesh, int* items, int count);
    // A clone of the item (Clone, so the clone carries the item's object
    // id) drawing the extracted mesh; null when the item's geometry is not a
    // simple mesh or nothing could be extracted. (Level-of-detail meshes, and
    // with them `lod`, are not part of the library yet.)
    static RenderItem* ExtractRenderItem(AVirtualDevice* device, RenderItem* item, int* items, int count, int lod);
};

}  // namespace VRX::Devices
