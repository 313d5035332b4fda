// The in-memory index builder: growth, runs, widths and refused input.

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

using namespace VRX::Objects;

TEST(SimpleIndexBufferBuilder, GrowthDoublesTheNeededSize) {
    SimpleIndexBufferBuilder b(64);
    EXPECT_EQ(b.Capacity(), 64);
    EXPECT_EQ(b.Count(), 0);
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(b.AddIndex(i));
    EXPECT_EQ(b.Capacity(), 64);
    EXPECT_TRUE(b.AddIndex(64));
    EXPECT_EQ(b.Capacity(), 130);
    EXPECT_EQ(b.GetAt(64), 64u);
    SimpleIndexBufferBuilder t(2);
    EXPECT_TRUE(t.AddTriangle(0, 1, 2));
    EXPECT_EQ(t.Capacity(), 6);
    EXPECT_EQ(t.GetAt(2), 2u);
}

TEST(SimpleIndexBufferBuilder, RunsWriteAtDestinationAndSetTheCount) {
    const unsigned int src[3] = {1, 2, 3};
    SimpleIndexBufferBuilder b(4);
    EXPECT_TRUE(b.SetIndices(10, 0, 3, src, 5));
    EXPECT_EQ(b.Capacity(), 26);
    EXPECT_EQ(b.Count(), 13);
    EXPECT_EQ(b.GetAt(10), 6u);
    EXPECT_EQ(b.GetAt(12), 8u);
    EXPECT_TRUE(b.SetIndices(2, 1, 2, src, 0));
    EXPECT_EQ(b.Count(), 4);  // truncated to destination + n
    const unsigned short small[2] = {7, 65535};
    EXPECT_TRUE(b.AddIndices(0, 2, small, 1));
    EXPECT_EQ(b.GetAt(5), 65536u);  // the sum is formed in 32 bits
    EXPECT_FALSE(b.CheckShortIndex());
    b.Clear();
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.GetAt(12), 0u);  // cleared up to the capacity
    EXPECT_TRUE(b.AddIndex(65535));
    EXPECT_TRUE(b.CheckShortIndex());
}

TEST(SimpleIndexBufferBuilder, CopiesKeepWidthAndCount) {
    SimpleIndexBufferBuilder b(16);
    for (int i = 0; i < 5; ++i) b.AddIndex(i);
    std::unique_ptr<SimpleIndexBufferBuilder> copy(static_cast<SimpleIndexBufferBuilder*>(b.Clone()));
    EXPECT_EQ(copy->Capacity(), 5);
    EXPECT_EQ(copy->Count(), 5);
    copy->AddIndex(9);
    EXPECT_EQ(copy->Capacity(), 12);
    SimpleIndexBufferBuilder s(4, true);
    s.AddIndex(70000);
    EXPECT_EQ(s.GetAt(0), 70000u & 0xffffu);
    EXPECT_TRUE(s.CheckShortIndex());
    SimpleIndexBufferBuilder s2(&s);
    EXPECT_EQ(s2.operator[](static_cast<unsigned short>(0)), 70000u & 0xffffu);
    EXPECT_EQ(s2[0], 0u);  // 32-bit access on 16-bit storage reads the scratch slot
}

TEST(SimpleIndexBufferBuilder, RefusedInputNeverTouchesMemoryOutsideTheStorage) {
    SimpleIndexBufferBuilder b(4);
    b.AddIndex(3);
    struct Case {
        int start, n;
        bool ok;
    } cases[] = {{0, 0, true}, {-1, 1, false}, {INT_MAX - 1, 5, false}, {INT_MAX, 1, false}, {2, -5, true}};
    for (const auto& c : cases) EXPECT_EQ(b.CheckSize(c.start, c.n), c.ok) << c.start << " " << c.n;
    EXPECT_FALSE(b.SetCapacity(-1));
    EXPECT_EQ(b.Capacity(), 4);
    EXPECT_FALSE(b.AddIndices(0, 3, static_cast<const unsigned int*>(nullptr), 0));
    EXPECT_FALSE(b.SetIndices(-3, 0, 1, static_cast<const unsigned int*>(nullptr), 0));
    EXPECT_FALSE(b.SetIndices(INT_MAX, 0, 2, static_cast<const unsigned int*>(nullptr), 0));
    // Positions outside the storage: reads answer 0, writes go nowhere.
    for (int i : {-1, 4, 1000, INT_MIN}) {
        EXPECT_EQ(b.GetAt(i), 0u);
        b.SetAt(i, 99);
        b[i] = 5;
        EXPECT_EQ(b[i], 0u);
    }
    b[static_cast<unsigned short>(2)] = 4;  // 16-bit access on 32-bit storage
    EXPECT_EQ(b.GetAt(2), 0u);
    // Shrinking below the count cuts the count.
    b.AddIndex(1);
    b.AddIndex(2);
    EXPECT_TRUE(b.SetCapacity(1));
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(b.GetAt(0), 3u);
    EXPECT_TRUE(b.SetCapacity(0));
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(b.Indices(), nullptr);
    EXPECT_TRUE(b.AddIndex(1));
    EXPECT_EQ(b.GetAt(0), 1u);
}
