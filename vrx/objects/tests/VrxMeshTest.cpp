// Faces and the mesh surface base.

#include <gtest/gtest.h>

#include <random>

#include "SurfaceTestSupport.h"
#include "vrx/objects/surfaces/VrxMesh.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

class Mesh : public VrxMesh<float> {
public:
    bool SamplePoints(IVertexBufferBuilder*, IIndexBufferBuilder*, ListOfInts&, APrimitiveContext*) const override {
        return false;
    }
};

}  // namespace

TEST(Face, EqualityAndBox) {
    ListOfPoints3D<double> a, b;
    for (vec3<double> p : {vec3<double>{0, 0, 0}, {5, 5, 5}, {1, 2, 3}, {-1, 4, 0}}) a.Append(p);
    EXPECT_TRUE(Face<double>() == Face<double>());
    EXPECT_FALSE(Face<double>(2, 2, &a) == Face<double>(2, 2, &b));
    SBox3 box = Face<double>(2, 2, &a).BoundingBox();
    vrxtest::ExpectNear(box.mMin, -1, 2, 0);
    vrxtest::ExpectNear(box.mMax, 1, 4, 3);
    EXPECT_TRUE(Face<double>(0, 0, &a).BoundingBox().IsEmpty());
    // A run past the end of its list reads only the points the list holds.
    SBox3 past = Face<double>(3, 10, &a).BoundingBox();
    vrxtest::ExpectNear(past.mMin, -1, 4, 0);
    vrxtest::ExpectNear(past.mMax, -1, 4, 0);
    EXPECT_TRUE(Face<double>(-4, 2, &a).BoundingBox().IsEmpty());
    EXPECT_TRUE(Face<double>(0, 2, nullptr).BoundingBox().IsEmpty());
}

TEST(VrxMesh, FacesExportAsTriangleFans) {
    AutoPtr<Mesh> m(new Mesh());
    for (vec3<float> p : {vec3<float>{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) m->ControlPoints().Append(p);
    const int quad[] = {0, 1, 2, 3}, tri[] = {2, 3, 0}, pair[] = {1, 2};
    EXPECT_TRUE(m->AddFace(quad, 4));
    EXPECT_TRUE(m->AddFace(tri, 3));
    EXPECT_TRUE(m->AddFace(pair, 2));
    EXPECT_EQ(m->Faces().Count(), 3);
    EXPECT_EQ(m->FaceIndices().Count(), 9);
    ListOfPoints3D<float> pts;
    pts.Append({9, 9, 9});
    ListOfInts tris;
    m->GetSampleTriangles(pts, tris);
    EXPECT_EQ(pts.Count(), 5);
    std::vector<int> got;
    for (int i = 0; i < tris.Count(); ++i) got.push_back(tris[i]);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0, 2, 3, 2, 3, 0}));
    EXPECT_EQ(m->ClassName(), Surface<float>::InterfaceID());
    m->ControlPoints().Append({-5, 7, 2});
    SBox3 box = m->BoundingBox();
    vrxtest::ExpectNear(box.mMin, -5, 0, 0);
    vrxtest::ExpectNear(box.mMax, 1, 7, 2);
    EXPECT_EQ(m->GetSampleMesh(), m.Get());
}

TEST(VrxMesh, BadFacesAreRefusedOrSkipped) {
    AutoPtr<Mesh> m(new Mesh());
    for (vec3<float> p : {vec3<float>{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}) m->ControlPoints().Append(p);
    EXPECT_FALSE(m->AddFace(nullptr, 3));
    const int ok[] = {0, 1, 2};
    EXPECT_FALSE(m->AddFace(ok, -1));
    EXPECT_EQ(m->Faces().Count(), 0);
    EXPECT_EQ(m->FaceIndices().Count(), 0);
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> idx(-3, 6), len(-2, 6);
    for (int i = 0; i < 200; ++i) {
        int f[6];
        const int n = len(rng);
        for (int& k : f) k = idx(rng);
        const int facesBefore = m->Faces().Count(), indicesBefore = m->FaceIndices().Count();
        const bool added = m->AddFace(f, n);
        EXPECT_EQ(added, n >= 0);
        EXPECT_EQ(m->Faces().Count() - facesBefore, added ? 1 : 0);
        EXPECT_EQ(m->FaceIndices().Count() - indicesBefore, added ? n : 0);
    }
    ListOfPoints3D<float> pts;
    ListOfInts tris;
    m->GetSampleTriangles(pts, tris);
    EXPECT_EQ(tris.Count() % 3, 0);
    for (int i = 0; i < tris.Count(); ++i) {
        EXPECT_GE(tris[i], 0);
        EXPECT_LT(tris[i], 3);
    }
}
