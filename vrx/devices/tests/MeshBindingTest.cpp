// Vertex bindings: position detection by the key window and tolerance,
// attribute sub-cycles, and the chain queries.

#include <cmath>
#include <limits>

#include "MeshTestSupport.h"
#include "vrx/devices/Resources/Mesh/MeshSupplement.h"

namespace devtest {
namespace {

class MeshBindingTest : public MeshFixture {};

// Members of the cycle of bound index i, in link order.
std::vector<int> Cycle(const MeshBinding& b, int i) {
    IntTable t;
    b.GetChain(i, t);
    return std::vector<int>(t.Items(), t.Items() + t.Count());
}

TEST_F(MeshBindingTest, PositionBindingsFollowToleranceAndWindow) {
    struct Case {
        const char* name;
        std::vector<float> xyz;
        float tolerance;
        int bound;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"exact equal, tolerance 0", {1, 2, 3, 1, 2, 3, 1, 2, 3.0000005f}, 0.0f, 2},
        {"1e-5 apart in one window", {0, 0, 0, 1e-5f, 0, 0}, 1e-5f, 2},
        // Keys differ by 0.001, more than the window, although the squared
        // distance is below the tolerance.
        {"0.001 apart, separate windows", {0, 0, 0, 0.001f, 0, 0}, 1e-5f, 0},
        {"equal keys, different positions", {1.045493f, 0, 0, 0, 0, 1}, 1e-5f, 0},
        {"nothing shared", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1e-5f, 0},
        {"NaN positions never bind", {nan, 0, 0, nan, 0, 0, 1, 1, 1, 1, 1, 1}, 1e-5f, 2},
    };
    for (const Case& c : cases) {
        AutoPtr<AVertexBuffer> vb = Positions(c.xyz);
        MeshSupplement s;
        s.DetectPositionBindings(vb.Get(), c.tolerance);
        ASSERT_NE(s.mBoundVertices, nullptr) << c.name;
        EXPECT_EQ(s.mBoundVertices->NumBoundVertices(), c.bound) << c.name;
        EXPECT_EQ(s.mPositionBinding->NumBoundVertices(), c.bound) << c.name;
        EXPECT_EQ(s.mPositionBinding->HasCycle(), c.bound > 0) << c.name;
        EXPECT_FALSE(s.mNormalBinding->HasCycle()) << c.name;
        EXPECT_TRUE(s.mNormalBinding->mFull) << c.name;
        EXPECT_TRUE(Unmapped(vb.Get())) << c.name;
    }
}

TEST_F(MeshBindingTest, GroupsBecomeCyclesOverBoundIndices) {
    // Vertices 0, 2, 5 share one position, 3 and 4 another, 1 is alone.
    AutoPtr<AVertexBuffer> vb = Positions({0, 0, 0, 9, 9, 9, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0});
    MeshSupplement s;
    s.DetectPositionBindings(vb.Get(), 0.0f);
    ASSERT_EQ(s.mBoundVertices->NumBoundVertices(), 5);
    const int expected[] = {0, 2, 3, 4, 5};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(s.mBoundVertices->Vertex(j), expected[j]);
    const MeshBinding& p = *s.mPositionBinding;
    EXPECT_EQ(p.GetChainLength(0), 3);
    EXPECT_EQ(p.GetChainLength(2), 2);
    EXPECT_TRUE(p.ChainContains(0, 4));
    EXPECT_FALSE(p.ChainContains(0, 2));
    EXPECT_EQ(p.Next(p.GetChainPrev(1)), 1);
    int chain[5];
    p.GetChain(1, 5, chain);
    std::vector<int> members(chain, chain + 3);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(chain[3], -1);
    EXPECT_EQ(chain[4], -1);
    int lookup[7];
    EXPECT_EQ(s.mBoundVertices->GenerateLookupTable(7, lookup), 5);
    EXPECT_EQ(std::vector<int>(lookup, lookup + 7), (std::vector<int>{0, -1, 1, 2, 3, 4, -1}));
    int toVertices[] = {4, 0, 7, -2};
    s.mBoundVertices->Chain2Vertices(4, toVertices);
    EXPECT_EQ(std::vector<int>(toVertices, toVertices + 4), (std::vector<int>{5, 0, -1, -1}));
}

TEST_F(MeshBindingTest, AttributeBindingsSplitPositionCycles) {
    AVertexFormat* f = Format({{0, 2}, {1, 2}});
    // Four coincident vertices: normals A, A, B, B.
    AutoPtr<AVertexBuffer> split =
        Vertices(f, 4, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0});
    MeshSupplement s;
    s.DetectPositionBindings(split.Get(), 1e-5f);
    s.DetectVertexBindings(split.Get(), 1, 1e-5f);
    ASSERT_TRUE(s.mNormalBinding->HasCycle());
    EXPECT_EQ(s.mNormalBinding->GetChainLength(0), 2);
    EXPECT_TRUE(s.mNormalBinding->ChainContains(0, 1));
    EXPECT_TRUE(s.mNormalBinding->ChainContains(2, 3));
    EXPECT_FALSE(s.mNormalBinding->ChainContains(0, 2));

    // Agreeing normals: the binding stays empty and stands for the positions.
    AutoPtr<AVertexBuffer> same = Vertices(f, 3, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    MeshSupplement t;
    t.DetectPositionBindings(same.Get(), 1e-5f);
    t.DetectVertexBindings(same.Get(), 1, 1e-5f);
    EXPECT_FALSE(t.mNormalBinding->HasCycle());
    EXPECT_TRUE(t.mNormalBinding->mFull);
    EXPECT_EQ(t.mNormalBinding->NumBoundVertices(), 3);
    EXPECT_FALSE(t.mNormalBinding->IsSpecific());

    // Texture sets go to their own slot; fewer than two bound vertices leave
    // a binding of count 0.
    AVertexFormat* uvFormat = Format({{0, 2}, {2 + 256 * 3, 1}});
    AutoPtr<AVertexBuffer> lone = Vertices(uvFormat, 2, {0, 0, 0, 0, 0, 1, 1, 1, 0, 0});
    MeshSupplement u;
    u.DetectPositionBindings(lone.Get(), 0.0f);
    u.DetectVertexBindings(lone.Get(), 2 + 256 * 3, 0.0f);
    ASSERT_NE(u.mTexCoordBindings, nullptr);
    ASSERT_NE(u.mTexCoordBindings[3], nullptr);
    EXPECT_EQ(u.mTexCoordBindings[3]->NumBoundVertices(), 0);
    EXPECT_TRUE(Unmapped(lone.Get()));
}

TEST_F(MeshBindingTest, BindingCopiesAndResizes) {
    MeshBinding b;
    b.NumBoundVertices(4);
    b.MakeSpecificFromEmpty();
    (*b.mCycle)[0] = 2;
    (*b.mCycle)[2] = 0;
    MeshBinding copy(b);
    EXPECT_EQ(Cycle(copy, 0), (std::vector<int>{0, 2}));
    MeshBinding smaller;
    b.CloneAndResize(2, smaller);
    EXPECT_EQ(smaller.NumBoundVertices(), 2);
    EXPECT_EQ(smaller.mCycle->Count(), 2);
    BitArray drop(4, false);
    drop.Set(1);
    MeshBinding deleted;
    b.CloneAndDeleteEntries(drop, 3, deleted);
    EXPECT_EQ((*deleted.mCycle)[1], 0);  // entry 2 moved down
    MeshBinding empty;
    empty.NumBoundVertices(3);
    empty.CloneAndResize(3, deleted);
    EXPECT_FALSE(deleted.HasCycle());
    EXPECT_EQ(empty.GetChainLength(1), 1);
}

}  // namespace
}  // namespace devtest
