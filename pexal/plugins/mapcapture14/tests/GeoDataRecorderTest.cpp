#include "mapcapture14/GeoDataRecorder_Device_Data.h"

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Rendition.h"
#include "testing/Recording_Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

PX_Pointer<GeoDataRecorder_Device_Data> recorder_for(GeoInfoData* store)
{
    PX_Pointer<GeoDataRecorder_Device_Data> d(new GeoDataRecorder_Device_Data());
    d->own_option_table().find(PX_String(L"Context ID"))->set(PX_Option_Value(static_cast<void const*>(store)));
    EXPECT_EQ(d->establish_all(), 0);
    return d;
}

// A scene of a 2D polyline and strip and two integer device dots.
void draw_scene(PX_Renderer_Data& device)
{
    PX_Rendition r(&device);
    r.set_color(PX_RGB32(10, 20, 30));
    PX_Point const line[4] = {{10, 10, 0}, {200, 40, 0}, {300, 300, 0}, {20, 200, 0}};
    PV_Call_Action<PX_Action::Draw_2D_Polyline>(device, &r, 4, line);
    r.set_color(PX_RGB32(200, 0, 0));
    PX_Point const strip[5] = {{50, 50, 0}, {90, 50, 0}, {50, 90, 0}, {90, 95, 0}, {60, 140, 0}};
    PV_Call_Action<PX_Action::Draw_2D_Polytriangle>(device, &r, 5, strip);
    // Dots are recorded in integer device coordinates only.
    PX_DCI_Point const dot{120, 130, 0};
    PX_RGB32 const blue(0, 0, 255);
    PV_Call_Action<PX_Action::Draw_DCI_Dot>(device, &r, &dot, &blue);
    PV_Call_Action<PX_Action::Draw_DCI_Dot>(device, &r, &dot, static_cast<PX_RGB32 const*>(nullptr));
}

PX_DCI_Point to_dci(PX_Point_D const& p)
{
    return PX_DCI_Point{static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y)),
                        static_cast<int32_t>(std::lround(p.z))};
}

TEST(GeoDataRecorder, StoreEqualsWhatARecordingDeviceReceives)
{
    GeoInfoData store;
    auto recorder = recorder_for(&store);
    draw_scene(*recorder);

    auto oracle = cgtest::Recording_Renderer::make(640, 360, {13, 38, 87});
    draw_scene(*oracle);

    auto lines = oracle->calls_of(38);
    ASSERT_EQ(store.polylines.size(), lines.size());
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(store.polylines[i].points.size(), lines[i]->points.size());
        for (size_t k = 0; k < lines[i]->points.size(); ++k)
            EXPECT_EQ(store.polylines[i].points[k], to_dci(lines[i]->points[k]));
        EXPECT_EQ(store.polylines[i].color, lines[i]->rendition->colors().front.rgb);
    }
    size_t triangles = 0;
    for (auto const* c : oracle->calls_of(13)) {
        for (size_t k = 0; k + 2 < c->points.size(); ++k, ++triangles) {
            ASSERT_LT(triangles, store.triangles.size());
            EXPECT_EQ(store.triangles[triangles].corners[2], to_dci(c->points[k + 2]));
        }
    }
    EXPECT_EQ(store.triangles.size(), triangles);
    auto dots = oracle->calls_of(87);
    ASSERT_EQ(store.points.size(), dots.size());
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(store.points[0].color, PX_RGB32(0, 0, 255));
    EXPECT_EQ(store.points[1].color, PX_RGB32(200, 0, 0));
}

TEST(GeoDataRecorder, OtherPrimitivesAreNotRecorded)
{
    GeoInfoData store;
    auto recorder = recorder_for(&store);
    PX_Rendition r(recorder.get());
    PX_DCI_Point const p[3] = {{1, 1, 0}, {50, 1, 0}, {1, 50, 0}};
    PV_Call_Action<PX_Action::Draw_DCI_Polygon>(*recorder, &r, 3, p, static_cast<PX_RGB32 const*>(nullptr));
    PX_Point const dot{5, 5, 0};
    PV_Call_Action<PX_Action::Draw_DC_Dot>(*recorder, &r, &dot, static_cast<PX_RGB32 const*>(nullptr));
    EXPECT_TRUE(store.polylines.empty() && store.triangles.empty() && store.points.empty());
}

TEST(GeoDataRecorder, LastEstablishedStoreWinsAndNoStoreRecordsNothing)
{
    GeoInfoData first, second;
    auto a = recorder_for(&first);
    auto b = recorder_for(&second);
    PX_Rendition r(a.get());
    PX_DCI_Point const p{3, 4, 0};
    PV_Call_Action<PX_Action::Draw_DCI_Dot>(*a, &r, &p, static_cast<PX_RGB32 const*>(nullptr));
    EXPECT_TRUE(first.points.empty());
    EXPECT_EQ(second.points.size(), 1u);

    auto none = recorder_for(nullptr);
    PV_Call_Action<PX_Action::Draw_DCI_Dot>(*none, &r, &p, static_cast<PX_RGB32 const*>(nullptr));
    EXPECT_EQ(second.points.size(), 1u);
}

TEST(GeoDataRecorder, BundleEntry)
{
    auto entry = reinterpret_cast<PX_Device_Entry>(
        PV_Load_Dynamic_Routine(L"mapcapture14.bundle", L"PV_Create_Device", nullptr, nullptr));
    ASSERT_NE(entry, nullptr);
    PX_Pointer<PX_Renderer_Data> d(entry());
    EXPECT_EQ(d->own_renderer_options().window_size(), (PX_Int_XY{640, 360}));
}

}  // namespace
