// Enhanced mesh text as the reader meets it: the input is a whole file given
// to the stream parser, then its edge data is converted as the loader does.
// Oracles: no sanitizer report; memory bounded by the input's size (no array
// holds or reserves more elements than the text could spell); the parse ends
// with a stream the reader can still use; every triangle texel names a pair
// of edge normals inside the texel array, or 0.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "vrx/devices/Utilities/EnhancedMeshFile.h"
#include "vrx/devices/Utilities/EnhancedMeshHelper.h"

using namespace VRX::Utilities;

namespace {

// An array may hold at most one element per character of the input, and
// reserve no more than its elements could fill.
template <class List>
void check_bounded(const List& list, size_t size)
{
    if (static_cast<size_t>(list.Count()) > size || static_cast<size_t>(list.Capacity()) > 2 * size + 2)
        std::abort();
}

void check_texels(const Vec3fList& texels)
{
    const int normals = static_cast<int>(texels[0].y);
    for (int i = normals + 1; i < texels.Count(); ++i)
        for (float c : {texels[i].x, texels[i].y, texels[i].z})
            if (c != 0.0f && (c < 1.0f || c + 1.0f > static_cast<float>(normals)))
                std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Vec3fList vertices, normals, edgeNormals, tangents, binormals;
    Vec2fList uvs;
    UIntList indices, flags, flagIndices;
    ReadEnhancedMesh(in, vertices, normals, indices, edgeNormals, uvs, tangents, binormals, flags, flagIndices);
    check_bounded(vertices, size);
    check_bounded(normals, size);
    check_bounded(indices, size);
    check_bounded(edgeNormals, size);
    check_bounded(uvs, size);
    check_bounded(tangents, size);
    check_bounded(binormals, size);
    check_bounded(flags, size);
    check_bounded(flagIndices, size);

    EnhancedMeshHelper helper;
    Vec3fList texels;
    for (bool indexMode : {false, true}) {
        const UIntList& values = indexMode ? flagIndices : flags;
        helper.ConvertMeshEdgeDataToTextureData(edgeNormals.Items(), static_cast<unsigned>(edgeNormals.Count()),
                                                values.Items(), static_cast<unsigned>(values.Count()), indexMode,
                                                texels);
        if (texels.Count() != edgeNormals.Count() + values.Count() / 3 + 1)
            std::abort();
        check_texels(texels);
    }
    return 0;
}
