// Enhanced meshes: the edge-data texels, the texture on the geometry and the
// merge of several items' textures, and the loader's meshes in both stream
// layouts, with files that do not fit together.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "ShaderGenTestSupport.h"
#include "testing/TempDir.h"
#include "vrx/devices/Resources/Bitmaps/Rasters.h"
#include "vrx/devices/Utilities/EnhancedMeshHelper.h"
#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/caches/TextureCache.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/shadergen/ShaderStageSet.h"

namespace devtest {
namespace {

using VRX::Utilities::EnhancedMeshHelper;
using VRX::Utilities::Vec3fList;
using Entry = EnhancedMeshHelper::SMeshFileProperties;

std::vector<float> Flatten(const Vec3fList& texels) {
    std::vector<float> out;
    for (int i = 0; i < texels.Count(); ++i) out.insert(out.end(), {texels[i].x, texels[i].y, texels[i].z});
    return out;
}

// A render item that only carries a geometry.
class GeometryItem : public IRenderItem {
public:
    explicit GeometryItem(IRenderGeom* geometry) : mGeometry(geometry) {}
    VRX::Objects::IClone* Clone() const override { return nullptr; }
    ConsolidationItem* ConsolidatedGeom() const override { return nullptr; }
    void ConsolidatedGeom(ConsolidationItem*) override {}
    void Reset() override {}
    AItemKey SortKey() override { return 0; }
    SharedMatrix* WorldMatrix() const override { return nullptr; }
    void WorldMatrix(SharedMatrix*) override {}
    VRX::Objects::APlaneSetBase* ClippingPlanes() const override { return nullptr; }
    void ClippingPlanes(VRX::Objects::APlaneSetBase*) override {}
    bool IgnoreDCClippingPlanes() const override { return false; }
    void IgnoreDCClippingPlanes(bool) override {}
    IRenderGeom* RenderGeometry() const override { return mGeometry.Get(); }
    void RenderGeometry(IRenderGeom* geometry) override { mGeometry = geometry; }
    EffectInstance* EffectInst() const override { return nullptr; }
    void EffectInst(EffectInstance*) override {}
    unsigned short SubMaterialID() const override { return 0; }
    void SubMaterialID(unsigned short) override {}
    short SubRenderIndex() const override { return 0; }
    void SubRenderIndex(short) override {}
    void Draw(ADrawContext&, bool) override {}
    void DrawPass(ADrawContext&, const EffectInstance&) override {}
    DrawMethod DrawMethodCB() const override { return nullptr; }
    void DrawMethodCB(DrawMethod) override {}
    DrawPassMethod DrawPassCB() const override { return nullptr; }
    void DrawPassCB(DrawPassMethod) override {}
    int ObjectID() const override { return 0; }
    void ObjectID(int) override {}
    unsigned char StyleID() const override { return 0; }
    void StyleID(unsigned char) override {}

private:
    AutoPtr<IRenderGeom> mGeometry;
};

TEST(EnhancedMeshTexels, Conversion) {
    const std::vector<vec3<float>> normals{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    struct Case {
        const char* name;
        int normalCount;
        std::vector<unsigned> values;
        bool indexMode;
        std::vector<float> expected;  // header and triangle texels (normals left out)
    } cases[] = {
        {"flags", 4, {1, 0, 1, 0, 0, 0}, false, {7, 4, 2, 1, 0, 3, 0, 0, 0}},
        {"indices", 6, {0, 2, 4}, true, {8, 6, 1, 1, 3, 5}},
        {"nothing", 0, {}, false, {1, 0, 0}},
        // Only whole triples; M keeps the fraction.
        {"partial triple", 6, {0, 2, 4, 1}, true, {8, 6, 4.0f / 3.0f, 1, 3, 5}},
        // Pairs past the normals name nothing: flag 2 would need normals 3 and 4 of 3.
        {"flags past the normals", 3, {1, 1, 7}, false, {5, 3, 1, 1, 0, 0}},
        {"indices past the normals", 6, {4, 5, 0xFFFFFFFFu}, true, {8, 6, 1, 5, 0, 0}},
    };
    EnhancedMeshHelper helper;
    for (const Case& c : cases) {
        Vec3fList texels;
        texels.Append({9, 9, 9});
        helper.ConvertMeshEdgeDataToTextureData(normals.data(), static_cast<unsigned>(c.normalCount), c.values.data(),
                                                static_cast<unsigned>(c.values.size()), c.indexMode, texels);
        std::vector<float> flat = Flatten(texels);
        ASSERT_EQ(flat.size(), c.expected.size() + 3u * c.normalCount) << c.name;
        for (int i = 0; i < c.normalCount; ++i) EXPECT_EQ(texels[1 + i].x, normals[i].x) << c.name;
        flat.erase(flat.begin() + 3, flat.begin() + 3 + 3 * c.normalCount);
        EXPECT_EQ(flat, c.expected) << c.name;
    }
    Vec3fList texels;
    helper.ConvertMeshEdgeDataToTextureData(nullptr, 5, nullptr, 6, false, texels);
    EXPECT_EQ(Flatten(texels), (std::vector<float>{1, 0, 0}));
}

class EnhancedMeshDevice : public DeviceFixture {
protected:
    DevCacheManager* Caches() const { return device->CacheManager(); }

    // A triangle-list mesh of `triangles` triangles (positions only).
    AutoPtr<SimpleMesh> Mesh(int triangles) {
        AutoPtr<VertexFormat> f = MakeFormat({{0, 2}});
        std::vector<float> data(static_cast<size_t>(triangles) * 9, 0.0f);
        AutoPtr<VertexBuffer> vb(Caches()->Buffers()->Acquire(Caches()->Formats()->Acquire(f.Get()), triangles * 3,
                                                               0, data.data(), 0, 0, kBufferStateSystem, false));
        return AutoPtr<SimpleMesh>(new SimpleMesh(VRX::Objects::kTriangleList, vb.Get(), nullptr, nullptr));
    }
    // Attaches a texture of the given texels as an edge-data texture.
    void Attach(IRenderGeom& geometry, const std::vector<float>& texels, const wchar_t* name) {
        TextureAttribute a;
        a.mWidth = static_cast<int>(texels.size() / 3);
        a.mHeight = 1;
        a.mFormat = VRX::Objects::EFORMAT_R32G32B32_FLOAT;
        a.mAccess = 1;
        KString key(name);
        TextureCache::TexturePtr texture;
        ASSERT_EQ(Caches()->Textures()->Acquire(key, a, texels.data(), 1, texture, nullptr, device,
                                                eTextureCacheLoad),
                  0);
        geometry.AddRefCountedAttachment(EnhancedMeshHelper::MeshEdgeDataAttachmentID(), texture.Get());
    }
    // The texels of a geometry's edge-data texture.
    static std::vector<float> Texels(IRenderGeom* geometry) {
        auto* texture = dynamic_cast<ASimpleTexture*>(EnhancedMeshHelper::EnhancedMeshDataTexture(geometry));
        if (!texture) return {};
        AMappableRaster* raster = texture->SubTexture(0);
        int row = 0, slice = 0;
        const auto* p = static_cast<const float*>(raster->Map(1, row, slice));
        std::vector<float> out(p, p + 3 * texture->Width());
        raster->UnMap();
        delete raster;
        return out;
    }
};

TEST_F(EnhancedMeshDevice, AttachmentQueries) {
    EXPECT_EQ(EnhancedMeshHelper::MeshEdgeDataAttachmentID(), Intern(L"EnhancedMeshEdgeNormalsFlagsTexture"));
    EXPECT_EQ(EnhancedMeshHelper::EnhancedMeshDataTexture(nullptr), nullptr);
    AutoPtr<SimpleMesh> mesh = Mesh(1);
    AutoPtr<GeometryItem> item(new GeometryItem(mesh.Get()));
    AutoPtr<GeometryItem> empty(new GeometryItem(nullptr));
    EXPECT_FALSE(EnhancedMeshHelper::HasEnhancedMeshAttachment(item.Get()));
    EXPECT_FALSE(EnhancedMeshHelper::HasEnhancedMeshAttachment(empty.Get()));
    EXPECT_FALSE(EnhancedMeshHelper::HasEnhancedMeshAttachment(nullptr));
    Attach(*mesh, {2, 1, 0, 1, 0, 0}, L"one");
    EXPECT_TRUE(EnhancedMeshHelper::HasEnhancedMeshAttachment(item.Get()));
    EXPECT_EQ(Texels(mesh.Get()), (std::vector<float>{2, 1, 0, 1, 0, 0}));
}

TEST_F(EnhancedMeshDevice, ConsolidationMergesTheItemsInOrder) {
    AutoPtr<SimpleMesh> a = Mesh(1), b = Mesh(2), c = Mesh(1), bad = Mesh(1), merged = Mesh(5);
    Attach(*a, {4, 2, 1, /*normals*/ 1, 0, 0, 0, 1, 0, /*triangle*/ 1, 0, 0}, L"a");
    // Item b has no texture: two triangles naming nothing.
    Attach(*c, {6, 4, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, /*triangle*/ 1, 3, 0}, L"c");
    // N + M + 1 beyond the texture's width: treated as no texture, with a warning.
    Attach(*bad, {9, 5, 1, 0, 0, 0}, L"bad");
    ListOfRenderables items;
    for (SimpleMesh* m : {a.Get(), b.Get(), c.Get(), bad.Get()}) {
        AutoPtr<GeometryItem> item(new GeometryItem(m));
        items.Append(item.Get());
    }
    items.Append(nullptr);  // an entry without an item contributes nothing
    RecordingErrors errors;
    EnhancedMeshHelper::ConsolidateEnhancedMeshAttachment(*device, *merged, items);
    EXPECT_EQ(errors.Count(L"unreadable edge-data texture treated as none"), 1);
    // One triangle texel per triangle: a, b twice, c, bad.
    const std::vector<float> expected{12, 6, 5,                                            // header
                                      1, 0, 0, 0, 1, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4,  // normals
                                      1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 0, 0, 0, 0};          // triangles
    EXPECT_EQ(Texels(merged.Get()), expected);

    // Without any texture nothing is attached.
    AutoPtr<SimpleMesh> plain = Mesh(1), target = Mesh(1);
    ListOfRenderables none;
    AutoPtr<GeometryItem> only(new GeometryItem(plain.Get()));
    none.Append(only.Get());
    EnhancedMeshHelper::ConsolidateEnhancedMeshAttachment(*device, *target, none);
    EXPECT_EQ(EnhancedMeshHelper::EnhancedMeshDataTexture(target.Get()), nullptr);
}

class EnhancedMeshLoading : public EnhancedMeshDevice {
protected:
    std::wstring File(const std::string& name, const std::string& text) { return dir.write(name, text).wstring(); }
    static std::wstring NameOf(IRenderGeom* mesh) {
        return mesh && mesh->Name() ? std::wstring(mesh->Name()->Text()) : L"";
    }
    static void ExpectUnmapped(IRenderGeom* geometry) {
        auto* mesh = dynamic_cast<SimpleMesh*>(geometry);
        ASSERT_NE(mesh, nullptr);
        for (int s = 0; s < mesh->VertexBufferPtr()->StreamCount(); ++s)
            EXPECT_EQ(static_cast<VertexBuffer*>(mesh->VertexBufferPtr()->Buffer(s))->MapWord(), 0);
        if (mesh->IndexBufferPtr()) { EXPECT_EQ(mesh->IndexBufferPtr()->MapWord(), 0); }
    }
    cgtest::TempDir dir;
    const std::string triangle = "vertex_data 3\n(0,0,0)(1,0,0)(0,1,0)\nnormal_data 3\n(0,0,1)(0,0,1)(0,0,1)\n"
                                 "index_data 3\n0 1 2\n";
};

TEST_F(EnhancedMeshLoading, EntriesAreLoadedOrKeptAndNamedByPosition) {
    EnhancedMeshHelper::MeshFileList entries;
    entries.Append(Entry(File("a.txt", triangle).c_str()));
    entries.Append(Entry(L"/no/such/file.txt"));
    entries.Append(Entry(File("c.txt", triangle).c_str()));
    entries.Append(Entry());  // no file name: skipped
    AutoPtr<SimpleMesh> previous = Mesh(1);
    previous->AddRef();
    entries[1].mMesh = previous.Get();

    EnhancedMeshHelper helper;
    helper.LoadEnhancedMesh(*device, entries, true);
    ASSERT_NE(entries[0].mMesh, nullptr);
    ASSERT_NE(entries[2].mMesh, nullptr);
    EXPECT_EQ(entries[1].mMesh, previous.Get());
    EXPECT_EQ(entries[3].mMesh, nullptr);
    EXPECT_EQ(NameOf(entries[0].mMesh).rfind(L"meshdata0_0x", 0), 0u);
    EXPECT_EQ(NameOf(entries[2].mMesh).rfind(L"meshdata2_0x", 0), 0u);
    EXPECT_EQ(NameOf(entries[2].mMesh).substr(NameOf(entries[2].mMesh).size() - 7), L"_torvel");
    EXPECT_EQ(entries[0].mMesh->PrimitiveType(), VRX::Objects::kTriangleList);
    EXPECT_EQ(entries[0].mMesh->PrimitiveCount(), 1);
    EXPECT_EQ(EnhancedMeshHelper::EnhancedMeshDataTexture(entries[0].mMesh), nullptr);
    ExpectUnmapped(entries[0].mMesh);

    // Assignment moves the name and shares the mesh.
    IRenderGeom* mesh = entries[0].mMesh;
    const int references = mesh->RefCount();
    Entry copy;
    copy = entries[0];
    EXPECT_EQ(entries[0].mFileName, nullptr);
    ASSERT_NE(copy.mFileName, nullptr);
    EXPECT_EQ(copy.mMesh, mesh);
    EXPECT_EQ(mesh->RefCount(), references + 1);
}

TEST_F(EnhancedMeshLoading, StreamLayouts) {
    struct Case {
        const char* name;
        std::string extra;
        int stride;  // interleaved floats per vertex
        int streams;
    } cases[] = {
        {"positions and normals", "", 6, 2},
        {"texture coordinates and tangents", "texture_data 3\n(0,0)(1,0)(0,1)\ntangent_data 3\n(1,0,0)(1,0,0)(1,0,0)\n",
         11, 4},
        {"every field",
         "texture_data 3\n(0,0)(1,0)(0,1)\ntangent_data 3\n(1,0,0)(1,0,0)(1,0,0)\nbinormal_data 3\n(0,1,0)(0,1,0)(0,1,0)\n",
         14, 5},
    };
    EnhancedMeshHelper helper;
    for (const Case& c : cases) {
        const std::wstring path = File("mesh.txt", triangle + c.extra);
        for (bool interleaved : {true, false}) {
            EnhancedMeshHelper::MeshFileList entries;
            entries.Append(Entry(path.c_str()));
            helper.LoadEnhancedMesh(*device, entries, interleaved);
            auto* mesh = dynamic_cast<SimpleMesh*>(entries[0].mMesh);
            ASSERT_NE(mesh, nullptr) << c.name;
            AVertexBuffer* vb = mesh->VertexBufferPtr();
            AVertexFormat* format = vb->Format();
            EXPECT_TRUE(format->Contains(0) && format->Contains(1)) << c.name;
            EXPECT_EQ(vb->VertexCount(), 3) << c.name;
            if (interleaved) {
                EXPECT_EQ(vb->StreamCount(), 1) << c.name;
                EXPECT_EQ(vb->Stride(0), c.stride) << c.name;
                const float* p = vb->Map(0, 1, 0, 0, kBufferStateTemporary);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p[c.stride], 1.0f) << c.name;      // x of vertex 1
                EXPECT_EQ(p[c.stride + 5], 1.0f) << c.name;  // z of its normal
                vb->UnMap(0, 0, 0);
            } else {
                EXPECT_EQ(vb->StreamCount(), c.streams) << c.name;
                EXPECT_EQ(format->StreamCount(), c.streams) << c.name;
            }
            ExpectUnmapped(mesh);
        }
    }
}

TEST_F(EnhancedMeshLoading, EdgeDataTextures) {
    const std::string edges = "edgenormal_data 2\n(1,0,0)(0,1,0)\n";
    struct Case {
        const char* name;
        std::string sections;
        std::vector<float> triangleTexel;  // empty: no texture
    } cases[] = {
        {"flags", edges + "edgeflags_data 3\n0 1 0\n", {0, 1, 0}},
        {"indices", edges + "edgeflagsindex_data 3\n0 0 5\n", {1, 1, 0}},
        {"flags before indices", edges + "edgeflags_data 3\n1 0 0\nedgeflagsindex_data 3\n0 0 0\n", {1, 0, 0}},
        {"normals without references", edges, {}},
    };
    EnhancedMeshHelper helper;
    for (const Case& c : cases) {
        EnhancedMeshHelper::MeshFileList entries;
        entries.Append(Entry(File("edges.txt", triangle + c.sections).c_str()));
        helper.LoadEnhancedMesh(*device, entries, false);
        ASSERT_NE(entries[0].mMesh, nullptr) << c.name;
        const std::vector<float> texels = Texels(entries[0].mMesh);
        if (c.triangleTexel.empty()) {
            EXPECT_TRUE(texels.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(texels.size(), 12u) << c.name;
        EXPECT_EQ(std::vector<float>(texels.begin(), texels.begin() + 3), (std::vector<float>{4, 2, 1})) << c.name;
        EXPECT_EQ(std::vector<float>(texels.begin() + 9, texels.end()), c.triangleTexel) << c.name;
        // The texture is cached under the mesh's name.
        TextureCache::TexturePtr cached;
        KString name(entries[0].mMesh->Name()->Text());
        EXPECT_EQ(Caches()->Textures()->Acquire(name, TextureAttribute(), nullptr, 1, cached, nullptr, device,
                                                eTextureCacheLookUpOnly),
                  0)
            << c.name;
        EXPECT_EQ(static_cast<ARefCounted*>(cached.Get()),
                  EnhancedMeshHelper::EnhancedMeshDataTexture(entries[0].mMesh))
            << c.name;
    }
}

TEST_F(EnhancedMeshLoading, FilesWhoseArraysDoNotFitLeaveTheirEntry) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"short normals", "vertex_data 3\n(0,0,0)(1,0,0)(0,1,0)\nnormal_data 2\n(0,0,1)(0,0,1)\n"},
        {"no normals", "vertex_data 3\n(0,0,0)(1,0,0)(0,1,0)\n"},
        {"index past the vertices",
         "vertex_data 3\n(0,0,0)(1,0,0)(0,1,0)\nnormal_data 3\n(0,0,1)(0,0,1)(0,0,1)\nindex_data 3\n0 1 3\n"},
        {"short texture coordinates", triangle + "texture_data 3\n(0,0)(1,0)\n"},
        {"short binormals", triangle + "binormal_data 1\n(0,1,0)\n"},
        {"no vertices", "normal_data 1\n(0,0,1)\n"},
    };
    EnhancedMeshHelper helper;
    for (const Case& c : cases) {
        EnhancedMeshHelper::MeshFileList entries;
        entries.Append(Entry(File("bad.txt", c.text).c_str()));
        for (bool interleaved : {true, false}) {
            helper.LoadEnhancedMesh(*device, entries, interleaved);
            EXPECT_EQ(entries[0].mMesh, nullptr) << c.name;
        }
    }
}

class EnhancedMeshStages : public StartedSystem {};

TEST_F(EnhancedMeshStages, TessellationStageSetRunsThePNFragments) {
    // The hull and domain fragments are registered by name before use.
    sgtest::RegisterFixtures();
    EXPECT_EQ(EnhancedMeshHelper::EnhancedMeshTessellationShaderStageSetID(),
              Intern(L"EnhancedMeshPNTriangleTessellation"));
    ShaderStageSet* cached = Sys::Caches()->ShaderStageSets()->Acquire(
        EnhancedMeshHelper::EnhancedMeshTessellationShaderStageSetID());
    ASSERT_NE(cached, nullptr);
    cached->FlagWord(0x100 | ShaderStageSet::kVertexStage | ShaderStageSet::kPositionStage);
    for (int round = 0; round < 2; ++round) {
        ShaderStageSet* set = EnhancedMeshHelper::CreateEnhancedMeshTessellationShaderStage();
        ASSERT_EQ(set, cached);
        EXPECT_EQ(set->FlagWord(), 0x100u | ShaderStageSet::kTessellationStage);
        int hull = 0, domain = 0;
        for (int i = 0; i < set->InstanceCount(); ++i) {
            AFragment* f = set->InstanceAt(i)->ShaderFragment();
            ASSERT_NE(f, nullptr);
            hull += f->Name() == Intern(L"PNHullShader");
            domain += f->Name() == Intern(L"PNDomainShader");
        }
        EXPECT_EQ(set->InstanceCount(), 2);
        EXPECT_EQ(hull, 1);
        EXPECT_EQ(domain, 1);
    }
}

}  // namespace
}  // namespace devtest
