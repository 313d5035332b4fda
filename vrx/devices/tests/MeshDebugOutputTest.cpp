// Mesh debug output: the dump formats of bindings, formats, vertex, index
// and face data, appended to one file.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "MeshTestSupport.h"
#include "vrx/devices/Resources/Mesh/MeshDebugOutput.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"

namespace devtest {
namespace {

class MeshDebugOutputTest : public MeshFixture {
protected:
    void SetUp() override {
        MeshFixture::SetUp();
        path = ::testing::TempDir() + "mesh_debug_" + std::to_string(::getpid()) + ".txt";
        std::remove(path.c_str());
    }
    void TearDown() override {
        std::remove(path.c_str());
        MeshFixture::TearDown();
    }
    std::string Text() const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path;
};

TEST_F(MeshDebugOutputTest, BindingsPrintEightPerLine) {
    std::vector<float> xyz;
    for (int i = 0; i < 10; ++i) xyz.insert(xyz.end(), {float(i / 2), 0, 0});  // pairs share positions
    AutoPtr<AVertexBuffer> vb = Positions(xyz);
    MeshSupplement s;
    s.DetectPositionBindings(vb.Get(), 0.0f);
    MeshDebugOutput out(path.c_str());
    out.OutputBindings(&s);
    EXPECT_EQ(Text(),
              "\nDebugOutputting MeshSupplement.\n  10 Bound Vertices:\n"
              "      0   1   2   3   4   5   6   7 \n      8   9 \n"
              "  10 in Vertex Binding:\n      1   0   3   2   5   4   7   6 \n      9   8 \n");
    MeshSupplement full;
    full.mPositionBinding = new MeshBinding();
    out.OutputBindings(&full);
    EXPECT_NE(Text().find("  0 in Vertex Binding:\n    Full\n"), std::string::npos);
}

TEST_F(MeshDebugOutputTest, FormatsVerticesIndicesAndFaces) {
    AVertexFormat* f = Format({{0, 2}, {5, 0}, {12, 0}, {9, 0}});
    AutoPtr<AVertexBuffer> vb = Vertices(f, 2, {1, 2, 3, 0.5f, -1, 7, 4, 5, 6, 0.25f, -1, 7});
    MeshDebugOutput out(path.c_str());
    out.OutputVertexFormat(vb->Format());
    out.OutputVertexData(vb.Get());
    const std::string text = Text();
    EXPECT_NE(text.find("\nDebugOutputting VertexFormat.\n  Field 0: Position, float3, \n"), std::string::npos);
    EXPECT_NE(text.find("EdgeNormalIndex, float1, \n"), std::string::npos);
    EXPECT_NE(text.find("UnknownUsage, float1, \n"), std::string::npos);
    EXPECT_NE(text.find("DrawOrderZ, float1, Length = 2\n\n   0.50 \n   0.25 \n"), std::string::npos);
    EXPECT_NE(text.find("Position, float3, Length = 2\n\n   1.00  2.00  3.00 \n   4.00  5.00  6.00 \n"),
              std::string::npos);
    EXPECT_TRUE(Unmapped(vb.Get()));

    std::remove(path.c_str());
    AutoPtr<AIndexBuffer> lines = Indices({1, 2, 3, 4, 5});
    out.OutputIndexData(lines.Get(), 2);
    EXPECT_EQ(Text(), "\nDebugOutputting LineList Index Data.\n      1   2 \n      3   4 \n      5 \n");
    std::remove(path.c_str());
    AutoPtr<AIndexBuffer> seven = Indices({0, 1, 2, 3, 4, 5, 6});
    out.OutputFaceData(seven.Get());
    EXPECT_EQ(Text(), "\nDebugOutputting Face data.\n  Error: number of indices, 7, not divisible by 3.\n");
    std::remove(path.c_str());
    AutoPtr<AIndexBuffer> faces = Indices({0, 1, 2, 2, 1, 3}, true);
    out.OutputFaceData(faces.Get());
    EXPECT_EQ(Text(), "\nDebugOutputting Face data.\n  Number of faces: 2\n    0: (  0,   1,   2)\n"
                      "    1: (  2,   1,   3)\n");
    EXPECT_TRUE(Unmapped(faces.Get()) && Unmapped(lines.Get()));
    // A null buffer leaves the file open for the next dump.
    out.OutputFaceData(nullptr);
    EXPECT_NE(out.mFile, nullptr);
    out.OutputLine("done\n");
    EXPECT_EQ(out.mFile, nullptr);
    EXPECT_NE(Text().find("NULL face buffer.\ndone\n"), std::string::npos);
    MeshDebugOutput nowhere;
    nowhere.OutputLine("lost");
    EXPECT_EQ(nowhere.mFile, nullptr);
}

}  // namespace
}  // namespace devtest
