// The enhanced mesh text file: vector text form, section grammar and its
// quirks, and refusal of paths and counts that could hurt.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/TempDir.h"
#include "vrx/devices/Utilities/EnhancedMeshFile.h"

namespace {

using namespace VRX::Utilities;
using VRX::vec2;
using VRX::vec3;
using VRX::vec4;

struct Arrays {
    Vec3fList vertices, normals, edgeNormals, tangents, binormals;
    Vec2fList uvs;
    UIntList indices, flags, flagIndices;

    bool Read(const std::string& text) {
        std::istringstream in(text);
        return ReadEnhancedMesh(in, vertices, normals, indices, edgeNormals, uvs, tangents, binormals, flags,
                                flagIndices);
    }
    bool ReadFile(const std::wstring& path) {
        return ReadEnhancedMeshFile(path, vertices, normals, indices, edgeNormals, uvs, tangents, binormals, flags,
                                    flagIndices);
    }
    // Element counts in the order of the file's sections.
    std::vector<int> Counts() const {
        return {vertices.Count(),   normals.Count(), indices.Count(), edgeNormals.Count(), flags.Count(),
                flagIndices.Count(), uvs.Count(),     tangents.Count(), binormals.Count()};
    }
};

bool Equal(const vec3<float>& a, const vec3<float>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(EnhancedMeshText, VectorsWriteWithoutSpacesAndReadAcrossWhiteSpace) {
    std::ostringstream out;
    out << vec3<float>{1.0f, 0.5f, -2.0f} << vec2<float>{3.0f, 4.0f} << vec4<float>{1, 2, 3, 4};
    EXPECT_EQ(out.str(), "(1,0.5,-2)(3,4)(1,2,3,4)");

    std::istringstream in("( 1 , 2 , 3 )\n(4,\n5,6)(7,8)");
    vec3<float> a, b;
    vec2<float> c;
    in >> a >> b >> c;
    EXPECT_TRUE(in);
    EXPECT_TRUE(Equal(a, {1, 2, 3}));
    EXPECT_TRUE(Equal(b, {4, 5, 6}));
    EXPECT_EQ(c.x, 7.0f);
    EXPECT_EQ(c.y, 8.0f);
}

TEST(EnhancedMeshText, MalformedVectorsSetTheBadStateAndKeepTheValue) {
    struct Case {
        const char* text;
        const char* rest;  // what the stream holds afterwards
    } cases[] = {
        {"(1,2) tail", " tail"},  // closing parenthesis where a comma belongs: consumed
        {"x(1,2,3)", "x(1,2,3)"},  // not a parenthesis: put back
        {"(1;2,3)", "2,3)"},
        {"(1,a,3)", "a,3)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        vec3<float> v{9, 9, 9};
        in >> v;
        EXPECT_EQ(in.rdstate(), std::ios::badbit) << c.text;
        EXPECT_TRUE(Equal(v, {9, 9, 9})) << c.text;
        in.clear();
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST(EnhancedMeshFile, CanonicalFileIsReadCompletelyWhateverTheCounts) {
    Arrays a;
    const std::string text =
        "vertex_data 1\n(0,0,0) (1,0,0)\n(0,1,0)\n\n"
        "normal_data 100 trailing words\n(0,0,1)(0,0,1)(0,0,1)\n"
        "index_data 3\n0 1\n2\n"
        "edgenormal_data 2\n(1,0,0) (0,1,0)\n"
        "edgeflags_data 3\n1 0 0\n"
        "edgeflagsindex_data 3\n0 0 0\n"
        "texture_data 3\n(0,0) (1,0) (0,1)\n"
        "tangent_data 3\n(1,0,0)(1,0,0)(1,0,0)\n"
        "binormal_data 3\n(0,1,0)(0,1,0)(0,1,0)\n";
    EXPECT_TRUE(a.Read(text));
    EXPECT_EQ(a.Counts(), (std::vector<int>{3, 3, 3, 2, 3, 3, 3, 3, 3}));
    EXPECT_TRUE(Equal(a.vertices[1], {1, 0, 0}));
    EXPECT_EQ(a.indices[2], 2u);
    EXPECT_EQ(a.flags[0], 1u);
    EXPECT_EQ(a.uvs[2].y, 1.0f);

    // The same file with CRLF line ends.
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    Arrays b;
    EXPECT_TRUE(b.Read(crlf));
    EXPECT_EQ(b.Counts(), a.Counts());
}

TEST(EnhancedMeshFile, GrammarQuirks) {
    struct Case {
        const char* name;
        std::string text;
        bool result;
        std::vector<int> counts;
    } cases[] = {
        // An edge-normal header after the vertex section contains "normal_data".
        {"edge normals read as normals", "vertex_data 1\n(0,0,0)\nedgenormal_data 1\n(1,0,0)\n", true,
         {1, 1, 0, 0, 0, 0, 0, 0, 0}},
        // After the index section the remainder is tested only against later keywords.
        {"edge-flag indices after indices", "index_data 3\n0 1 2\nedgeflagsindex_data 3\n4 5 6\n", false,
         {0, 0, 3, 0, 0, 3, 0, 0, 0}},
        // A fresh line holding "edgeflagsindex_data" is an index header.
        {"edge-flag indices alone", "junk\nedgeflagsindex_data 3\n4 5 6\n", false, {0, 0, 3, 0, 0, 0, 0, 0, 0}},
        // An earlier section after a later one's data: its elements are skipped.
        {"out of order", "texture_data 1\n(0,0)\nvertex_data 1\n(1,2,3)\n", false, {0, 0, 0, 0, 0, 0, 1, 0, 0}},
        // A header on a fresh line is recognised again and read anew.
        {"repeated", "vertex_data 1\n(0,0,0) junk\nvertex_data 1\n(1,1,1)\n(2,2,2)\n", true,
         {2, 0, 0, 0, 0, 0, 0, 0, 0}},
        // A header directly after the elements on the same line.
        {"header on the element line", "vertex_data 1\n(0,0,0) normal_data 1\n(0,0,1)\n", true,
         {1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"malformed element ends the section", "vertex_data 3\n(0,0,0) (1,0) (2,2,2)\n", true,
         {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"no vertices", "normal_data 1\n(0,0,1)\n", false, {0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"empty", "", false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // The remainder after the binormal section is dropped.
        {"after binormals", "tangent_data 1\n(1,0,0)\nbinormal_data 1\n(0,1,0) vertex_data\n", false,
         {0, 0, 0, 0, 0, 0, 0, 1, 1}},
        // A fresh line holding "binormal_data" contains "normal_data".
        {"binormals read as normals", "junk\nbinormal_data 1\n(0,1,0)\n", false, {0, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Arrays a;
        EXPECT_EQ(a.Read(c.text), c.result) << c.name;
        EXPECT_EQ(a.Counts(), c.counts) << c.name;
    }
}

TEST(EnhancedMeshFile, AbsurdCountsReserveOnlyWhatTheTextCanHold) {
    struct Case {
        const char* header;
        int maxCapacity;
    } cases[] = {
        {"vertex_data 2000000000", 3},
        {"vertex_data -5", 2},
        {"vertex_data 99999999999999999999", 2},
        {"vertex_data", 2},
    };
    for (const Case& c : cases) {
        Arrays a;
        EXPECT_TRUE(a.Read(std::string(c.header) + "\n(0,0,0)(1,1,1)"));
        EXPECT_EQ(a.vertices.Count(), 2) << c.header;
        EXPECT_LE(a.vertices.Capacity(), c.maxCapacity) << c.header;
    }
    // Index sections: numbers outside 32 bits end the section.
    Arrays b;
    b.Read("vertex_data 1\n(0,0,0)\nindex_data 1000000000\n1 2 99999999999 3\n");
    EXPECT_EQ(b.indices.Count(), 2);
    EXPECT_LE(b.indices.Capacity(), 40);
}

TEST(EnhancedMeshFile, FilesAndPaths) {
    cgtest::TempDir dir;
    const auto path = dir.write("mesh.txt", "vertex_data 1\n(1,2,3)\n");
    Arrays a;
    a.normals.Append({5, 5, 5});
    EXPECT_TRUE(a.ReadFile(path.wstring()));
    EXPECT_EQ(a.vertices.Count(), 1);
    EXPECT_EQ(a.normals.Count(), 0);  // emptied by the read

    // Missing files, over-long and unconvertible paths leave the arrays alone.
    const std::wstring tooLong = dir.path().wstring() + L"/" + std::wstring(1100, L'a');
    const std::wstring embedded = path.wstring() + std::wstring(1, L'\0') + L"x";
    for (const std::wstring& p :
         {(dir.path() / "missing.txt").wstring(), tooLong, embedded, path.wstring() + L"\u20ac\U0001F600"}) {
        Arrays b;
        b.vertices.Append({7, 7, 7});
        EXPECT_FALSE(b.ReadFile(p));
        ASSERT_EQ(b.vertices.Count(), 1);
        EXPECT_EQ(b.vertices[0].x, 7.0f);
    }

    // A path of exactly 1023 bytes is read; one byte more is refused.
    std::filesystem::path deep = dir.path();
    while (deep.native().size() + 1 + 200 < 1023 - 20) deep /= std::string(200, 'd');
    std::filesystem::create_directories(deep);
    const std::string last(1023 - deep.native().size() - 1, 'f');
    std::ofstream(deep / last) << "vertex_data 1\n(1,2,3)\n";
    std::ofstream(deep / (last + "g")) << "vertex_data 1\n(1,2,3)\n";
    ASSERT_EQ((deep / last).native().size(), 1023u);
    Arrays c, d;
    EXPECT_TRUE(c.ReadFile((deep / last).wstring()));
    EXPECT_FALSE(d.ReadFile((deep / (last + "g")).wstring()));
}

}  // namespace
