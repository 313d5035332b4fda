#include "mapstore14/GeoInfoData.h"

#include <gtest/gtest.h>

namespace {

PX_DCI_Point const five[5] = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};

TEST(GeoInfoData, PolylinesKeepTheirPointsInOrder)
{
    GeoInfoData store;
    store.DrawPolyline(PX_RGB32(0xFF112233u), 0, five);
    store.DrawPolyline(PX_RGB32(0xFF445566u), 5, five);
    store.DrawPolyline(PX_RGB32(0xFF778899u), -3, five);
    ASSERT_EQ(store.polylines.size(), 3u);
    EXPECT_TRUE(store.polylines[0].points.empty());
    ASSERT_EQ(store.polylines[1].points.size(), 5u);
    EXPECT_EQ(store.polylines[1].points[4], five[4]);
    EXPECT_EQ(store.polylines[1].color, PX_RGB32(0xFF445566u));
    EXPECT_TRUE(store.polylines[2].points.empty());
}

TEST(GeoInfoData, StripsRecordEveryTriangleAndNeverUnsetCorners)
{
    GeoInfoData store;
    for (int count = -3; count <= 2; ++count)
        store.DrawPolyTriangle(PX_RGB32(1u), count, five);
    EXPECT_TRUE(store.triangles.empty());
    store.DrawPolyTriangle(PX_RGB32(2u), 3, five);
    store.DrawPolyTriangle(PX_RGB32(3u), 5, five);
    ASSERT_EQ(store.triangles.size(), 4u);
    EXPECT_EQ(store.triangles[0].corners[2], five[2]);
    EXPECT_EQ(store.triangles[3].corners[0], five[2]);
    EXPECT_EQ(store.triangles[3].corners[2], five[4]);
    EXPECT_EQ(store.triangles[3].color, PX_RGB32(3u));
}

TEST(GeoInfoData, PointsAndClear)
{
    GeoInfoData store;
    store.DrawPoints(PX_RGB32(7u), 3, five);
    store.DrawPoints(PX_RGB32(7u), 0, five);
    store.DrawPoints(PX_RGB32(7u), -1, five);
    ASSERT_EQ(store.points.size(), 3u);
    EXPECT_EQ(store.points[2].point, five[2]);
    store.DrawPolyline(PX_RGB32(1u), 5, five);
    store.DrawPolyTriangle(PX_RGB32(1u), 3, five);
    size_t const capacity = store.points.capacity();
    store.Clear();
    EXPECT_TRUE(store.points.empty() && store.polylines.empty() && store.triangles.empty());
    EXPECT_EQ(store.points.capacity(), capacity);
    store.DrawPoints(PX_RGB32(9u), 1, five);
    EXPECT_EQ(store.points.size(), 1u);
}

}  // namespace
