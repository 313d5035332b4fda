// Device matrix, box, vector records and the shared primitive cache.

#include <gtest/gtest.h>

#include <memory>

#include "ObjectsCoreSupport.h"
#include "PrimitiveTestSupport.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/Box2.h"
#include "vrx/objects/primitives/PrimitiveCache.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/Vec.h"

using namespace VRX::Objects;

TEST(ADevMatrixTest, NewMatrixAndIdentityAreIdentities) {
    ADevMatrix m;
    ADevMatrix* id = ADevMatrix::Identity();
    EXPECT_EQ(id, ADevMatrix::Identity());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(m(r, c), r == c ? 1.0f : 0.0f);
            EXPECT_EQ((*id)(r, c), r == c ? 1.0f : 0.0f);
        }
    std::unique_ptr<IClone> clone(m.Clone());
    EXPECT_EQ(static_cast<ADevMatrix*>(clone.get())->m[15], 1.0f);
}

TEST(ADevMatrixTest, InverseUndoesScaleAndTranslation) {
    // Row vectors: scale by (2, 4, 8), then translate by (1, 2, 3) in row 3.
    const float values[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1};
    ADevMatrix m(values);
    const ADevMatrix inv = ADevMatrix::Invert(m);
    const float expected[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(inv.m[i], expected[i]) << i;
    // A general matrix times its inverse is the identity.
    const float g[16] = {1, 2, 0, 0, 0, 1, 3, 0, 4, 0, 1, 0, 5, 6, 7, 1};
    ADevMatrix a(g);
    const ADevMatrix b = ADevMatrix::Invert(a);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a(r, k) * b(k, c);
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
        }
}

TEST(SBox3Test, EmptyBoxAndTranslation) {
    EXPECT_EQ(SBox3::mInfinity.x, 1e30);
    SBox3 empty;
    EXPECT_TRUE(empty.IsEmpty());
    empty.Translate(1.0, 2.0, 3.0);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.mMin.y, 1e30);
    SBox3 box({0, 0, 0}, {1, 1, 1});
    EXPECT_FALSE(box.IsEmpty());
    box.Translate(VRX::vec3<double>{1, 2, 3});
    EXPECT_EQ(box.mMin.x, 1.0);
    EXPECT_EQ(box.mMax.z, 4.0);
    EXPECT_EQ(sizeof(VRX::vec3<double>), 3 * sizeof(double));
    EXPECT_EQ(sizeof(VRX::mat4<double>), 16 * sizeof(double));
    EXPECT_EQ(sizeof(_Box2), 4 * sizeof(float));
    EXPECT_EQ(VRX::mat4<double>::Identity()(3, 3), 1.0);
}

namespace {

using NamedThing = vrxtest::TestPrimitive;

int gMade = 0;
APrimitive* MakeUnitThing() {
    ++gMade;
    return new NamedThing(Intern(L"UnitThing<float>"));
}

}  // namespace

class PrimitiveCacheTest : public vrxtest::StartedObjModel {};

TEST_F(PrimitiveCacheTest, ObjectModelOwnsTheCacheAndFillsItFromRegisteredMakers) {
    ASSERT_NE(PrimitiveCache::mInstance, nullptr);
    EXPECT_EQ(PrimitiveCache::mInstance->BinCount(), 41);
    UString* name = Intern(L"UnitThing<float>");
    // The makers stay registered for the process: the first registration
    // counts, a second one of the name is refused.
    const bool fresh = PrimitiveCache::RegisterSharedPrimitive(name, &MakeUnitThing);
    EXPECT_FALSE(PrimitiveCache::RegisterSharedPrimitive(name, &MakeUnitThing));
    gMade = 0;
    PrimitiveCache::mInstance->Initialize();
    PrimitiveCache::mInstance->Initialize();  // filling again adds nothing twice
    EXPECT_EQ(gMade, fresh ? 1 : 0);
    APrimitive* p = PrimitiveCache::mInstance->Lookup(name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->RefCount(), 1);
    EXPECT_EQ(p->ClassName(), Intern(L"APrimitive"));
    // A restart makes a new cache with the same shared primitives.
    ObjModel::Release();
    EXPECT_EQ(PrimitiveCache::mInstance, nullptr);
    ObjModel::Initialize();
    EXPECT_EQ(gMade, fresh ? 2 : 1);
    EXPECT_NE(PrimitiveCache::mInstance->Lookup(name), nullptr);
}

TEST(PrimitiveCacheMapTest, EarliestEntryWins) {
    PrimitiveCache cache;
    UString* name = Intern(L"Twice");
    APrimitive* first = new NamedThing(name);
    APrimitive* second = new NamedThing(name);
    cache.Add(name, AutoPtr<APrimitive>(first));
    cache.Add(name, AutoPtr<APrimitive>(second));
    EXPECT_EQ(cache.Lookup(name), first);
    EXPECT_EQ(cache.Lookup(Intern(L"Absent")), nullptr);
}
