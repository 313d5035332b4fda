// Hostile enhanced mesh files: the stored fuzz inputs and a fixed number of
// seeded mutations of them go through the stream parser and then through the
// loader in both stream layouts. Oracles (besides the sanitizers): arrays
// bounded by the text, an entry either unchanged or holding a sound mesh
// (indices below the vertex count, every mapping undone, edge references
// inside the edge normals).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "testing/Paths.h"
#include "testing/TempDir.h"
#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/Utilities/EnhancedMeshHelper.h"
#include "vrx/devices/geometry/SimpleMesh.h"

namespace devtest {
namespace {

using namespace VRX::Utilities;

std::vector<std::string> StoredInputs() {
    std::vector<std::string> inputs;
    const auto folder = cgtest::testdataDir().parent_path() / "fuzz" / "corpus" / "enhanced_meshes";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        inputs.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return inputs;
}

// One random edit of the text: tokens the grammar cares about, cut or
// repeated pieces, line-end changes and raw bytes.
std::string Mutate(std::string text, std::mt19937& random) {
    static const char* tokens[] = {"(", ")", ",", "-", "+", " ", "\n", "\r\n", "\r", "99999999999", "-2147483648",
                                   "2147483647", "4294967295", "1e39", "nan", "(1,2)", "(1,2,3)", "0 1 2",
                                   "vertex_data ", "normal_data ", "index_data ", "edgenormal_data ",
                                   "edgeflags_data ", "edgeflagsindex_data ", "texture_data ", "tangent_data ",
                                   "binormal_data "};
    auto at = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n)(random) : 0; };
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t p = at(text.size());
        switch (random() % 6) {
        case 0: text.insert(p, tokens[random() % (sizeof tokens / sizeof *tokens)]); break;
        case 1: text.erase(p, at(16)); break;
        case 2: text.insert(p, text.substr(at(text.size()), at(64))); break;
        case 3:
            if (!text.empty()) text[p % text.size()] = static_cast<char>(random());
            break;
        case 4: text.resize(p); break;
        default:
            if (!text.empty()) text[p % text.size()] = "0123456789"[random() % 10];
            break;
        }
    }
    return text;
}

class EnhancedMeshMutations : public DeviceFixture {
protected:
    // Parses the text and checks the arrays against its size.
    static void Parse(const std::string& text) {
        std::istringstream in(text);
        Vec3fList v, n, en, t, b;
        Vec2fList uv;
        UIntList i, f, fi;
        ReadEnhancedMesh(in, v, n, i, en, uv, t, b, f, fi);
        const int limit = static_cast<int>(text.size());
        for (int count : {v.Count(), n.Count(), en.Count(), t.Count(), b.Count(), uv.Count(), i.Count(), f.Count(),
                          fi.Count()})
            ASSERT_LE(count, limit);
        for (int capacity : {v.Capacity(), n.Capacity(), en.Capacity(), i.Capacity(), fi.Capacity()})
            ASSERT_LE(capacity, 2 * limit + 2);
    }

    // Loads the file and checks what the entry holds.
    void Load(const std::wstring& path, bool interleaved) {
        EnhancedMeshHelper::MeshFileList entries;
        entries.Append(EnhancedMeshHelper::SMeshFileProperties(path.c_str()));
        EnhancedMeshHelper helper;
        helper.LoadEnhancedMesh(*device, entries, interleaved);
        auto* mesh = dynamic_cast<SimpleMesh*>(entries[0].mMesh);
        if (!entries[0].mMesh) return;
        ASSERT_NE(mesh, nullptr);
        AVertexBuffer* vb = mesh->VertexBufferPtr();
        ASSERT_NE(vb, nullptr);
        for (int s = 0; s < vb->StreamCount(); ++s)
            EXPECT_EQ(static_cast<VertexBuffer*>(vb->Buffer(s))->MapWord(), 0);
        if (AIndexBuffer* ib = mesh->IndexBufferPtr()) {
            const auto* p = static_cast<const uint32_t*>(ib->Map(1, 0, 0, kBufferStateTemporary));
            for (int k = 0; p && k < ib->ElementCount(); ++k) ASSERT_LT(p[k], static_cast<uint32_t>(vb->VertexCount()));
            ib->UnMap(0, 0);
            EXPECT_EQ(ib->MapWord(), 0);
        }
        auto* texture = dynamic_cast<ASimpleTexture*>(EnhancedMeshHelper::EnhancedMeshDataTexture(mesh));
        if (!texture) return;
        AMappableRaster* raster = texture->SubTexture(0);
        ASSERT_NE(raster, nullptr);
        int row = 0, slice = 0;
        const auto* t = static_cast<const float*>(raster->Map(1, row, slice));
        ASSERT_NE(t, nullptr);
        const int normals = static_cast<int>(t[1]);
        for (int k = 3 * (normals + 1); k < 3 * texture->Width(); ++k)
            if (t[k] != 0.0f) {
                EXPECT_TRUE(t[k] >= 1.0f && t[k] + 1.0f <= normals) << t[k];
            }
        raster->UnMap();
        delete raster;
    }
};

TEST_F(EnhancedMeshMutations, StoredInputsAndSeededMutations) {
    const std::vector<std::string> stored = StoredInputs();
    ASSERT_FALSE(stored.empty());
    cgtest::TempDir dir;
    std::mt19937 random(20261218);
    int round = 0;
    auto run = [&](const std::string& text) {
        SCOPED_TRACE("round " + std::to_string(round));
        Parse(text);
        const std::wstring path = dir.write("mesh" + std::to_string(round) + ".txt", text).wstring();
        Load(path, round % 2 == 0);
        ++round;
    };
    for (const std::string& text : stored) run(text);
    for (int i = 0; i < 400; ++i) run(Mutate(stored[static_cast<size_t>(i) % stored.size()], random));
}

}  // namespace
}  // namespace devtest
