#include "pexal/PX_Device.h"
#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class Test_Device : public PX_Device_Data {
public:
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}
};

PX_Pointer<Test_Device> make_device(int w, int h, int depth, PX_Palette const* palette = nullptr)
{
    PX_Pointer<Test_Device> d(new Test_Device());
    d->own_renderer_options().set_window_size(PX_Int_XY{w, h});
    d->own_renderer_options().set_buffer_depth(depth);
    if (palette != nullptr)
        d->device_renderer_options().set_palette(*palette);
    EXPECT_EQ(d->establish_all(), 0);
    return d;
}

PX_Point device_point(PX_Rendition const& r, PX_Point const& p)
{
    PX_Point out{};
    PX_Matrix const& m = r.transform().world_to_device;
    if (PX_Matrix_Double_Data const* d = m.double_body())
        d->transform(p, out, nullptr, 0.0f);
    else if (PX_Matrix_Single_Data const* s = m.single_body())
        s->transform(p, out, nullptr, 0.0f);
    return out;
}

PX_Int_Rectangle const Window{0, 99, 0, 49};

TEST(RenditionTransform, WithoutRendererNothingMoves)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    uint32_t const net = r->serial_id(), t = r->transform->serial_id();
    r.reset_hard_clip();
    r.renew_renderer(nullptr);
    EXPECT_EQ(r->serial_id(), net);
    EXPECT_EQ(r->transform->serial_id(), t);
    r.set_hard_clip(PX_Int_Rectangle{-5, 500, -7, 700});
    EXPECT_EQ(r.transform().hard_clip, (PX_Int_Rectangle{-5, 500, -7, 700}));

    auto device = make_device(100, 50, 16);
    r.renew_renderer(device.get());
    EXPECT_EQ(r.renderer(), device.get());
    EXPECT_EQ(r.transform().viewport, Window);
    EXPECT_EQ(r.transform().hard_clip, Window);
    EXPECT_TRUE(r.transform().has_z_buffer);
    EXPECT_FALSE(r.transform().world_to_device.empty());
    EXPECT_FALSE(r.transform().object_to_device.empty());
}

TEST(RenditionTransform, RendererGivesExtentAndCentredMapping)
{
    auto device = make_device(100, 50, 16);
    PX_Rendition r(device.get());
    EXPECT_EQ(r.transform().viewport, Window);
    EXPECT_EQ(r.transform().hard_clip, Window);
    // The target (world origin) lands at the centre of the viewport.
    PX_Point const centre = device_point(r, PX_Point{0, 0, 0});
    EXPECT_NEAR(centre.x, 49.5f, 1e-3f);
    EXPECT_NEAR(centre.y, 24.5f, 1e-3f);
    EXPECT_GT(r.transform().scaled_wlimit, 0.0);
}

TEST(RenditionTransform, HandednessMirrorsX)
{
    auto device = make_device(100, 50, 16);
    PX_Rendition r(device.get());
    PX_Point const right = device_point(r, PX_Point{0.5f, 0.25f, 0});
    r.set_handedness(1);
    PX_Point const mirrored = device_point(r, PX_Point{0.5f, 0.25f, 0});
    EXPECT_NEAR(mirrored.x - 49.5f, -(right.x - 49.5f), 1e-3f);
    EXPECT_NEAR(mirrored.y, right.y, 1e-3f);
}

TEST(RenditionTransform, ScreenDepthScale)
{
    struct Case {
        int depth;
        float wlimit;
        int projection;
        float sz, tz;
    } const cases[] = {
        {0, 0.05f, 0, 0.0f, 0.0f},  // sz is ten times the half height (checked below)
        {16, 0.01f, 0, 655.35f, 64879.65f},
        {16, 0.01f, 1, 32767.5f, 32767.5f},
    };
    for (auto const& c : cases) {
        auto device = make_device(100, 50, c.depth);
        PX_Camera camera;
        camera.allocate(PX_Precision{0});
        camera.writeable()->set_wlimit(c.wlimit);
        camera.writeable()->set_projection(c.projection);
        PX_Rendition r(device.get());
        r.set_camera(camera);
        PX_Transform_Data* const t = r.writeable_transform(true);
        PX_Matrix const screen = t->screen_matrix();
        PX_Matrix_Single_Data const* const s = screen.single_body();
        ASSERT_NE(s, nullptr);
        float const sy = s->elements[1][1];
        if (c.depth == 0) {
            EXPECT_FLOAT_EQ(s->elements[2][2], 10.0f * sy);
            EXPECT_FLOAT_EQ(s->elements[3][2], 0.0f);
        } else {
            EXPECT_NEAR(s->elements[2][2], c.sz, 0.01f) << c.depth << " " << c.projection;
            EXPECT_NEAR(s->elements[3][2], c.tz, 0.01f) << c.depth << " " << c.projection;
        }
    }
}

TEST(RenditionTransform, ZeroWidthViewportUsesUnitAspect)
{
    auto device = make_device(100, 50, 16);
    PX_Rendition r(device.get());
    r.set_viewport(PX_Int_Rectangle{10, 10, 0, 40});
    PX_Matrix const screen = r.writeable_transform(true)->screen_matrix();
    ASSERT_NE(screen.single_body(), nullptr);
    EXPECT_TRUE(std::isfinite(screen.single_body()->elements[0][0]));
    EXPECT_TRUE(std::isfinite(screen.single_body()->elements[1][1]));
}

TEST(RenditionTransform, SetCameraWithTheSameBodyDoesNothing)
{
    auto device = make_device(100, 50, 16);
    PX_Rendition r(device.get());
    PX_Camera const same = r.transform().camera;
    uint32_t const net = r->serial_id(), t = r->transform->serial_id();
    r.set_camera(same);
    EXPECT_EQ(r->serial_id(), net);
    EXPECT_EQ(r->transform->serial_id(), t);

    PX_Camera other;
    other.allocate(PX_Precision{1});
    (void)r.object_to_projected();
    r.set_camera(other);
    EXPECT_EQ(r.transform().camera.data(), other.data());
    EXPECT_TRUE(r.transform().object_to_projected.empty());
}

TEST(RenditionTransform, HardClipSetters)
{
    auto device = make_device(100, 50, 16);
    struct Case {
        char const* what;
        void (*call)(PX_Rendition&);
        PX_Int_Rectangle expected;
    } const cases[] = {
        {"wider than the window", [](PX_Rendition& r) { r.set_hard_clip({-20, 300, -1, 60}); }, Window},
        {"inside", [](PX_Rendition& r) { r.set_hard_clip({10, 20, 5, 6}); }, {10, 20, 5, 6}},
        {"inverted, clamped", [](PX_Rendition& r) { r.set_hard_clip({90, 10, 40, 5}); }, {90, 10, 40, 5}},
        {"outside", [](PX_Rendition& r) { r.set_hard_clip({200, 300, 100, 120}); }, {99, 99, 49, 49}},
        {"unrestricted", [](PX_Rendition& r) { r.set_hard_clip_unrestricted({-20, 300, -1, 60}); },
         {-20, 300, -1, 60}},
        {"restricted, disjoint", [](PX_Rendition& r) { r.restrict_hard_clip({200, 210, -30, -20}); },
         {200, 200, -20, -20}},
        {"restricted, overlapping", [](PX_Rendition& r) { r.restrict_hard_clip({50, 150, 10, 20}); },
         {50, 99, 10, 20}},
        {"reset", [](PX_Rendition& r) {
             r.set_hard_clip({1, 2, 3, 4});
             r.reset_hard_clip();
         },
         Window},
    };
    for (auto const& c : cases) {
        PX_Rendition r(device.get());
        r.validate_hard_complex_clip();
        EXPECT_TRUE(r.transform().hard_complex_valid);
        c.call(r);
        EXPECT_EQ(r.transform().hard_clip, c.expected) << c.what;
        EXPECT_FALSE(r.transform().hard_complex_valid) << c.what;
        EXPECT_TRUE(r.transform().hard_complex_clip.empty()) << c.what;
    }
}

TEST(RenditionTransform, ViewportSurvivesRenewRenderer)
{
    auto small = make_device(100, 50, 16);
    auto large = make_device(300, 200, 0);
    PX_Rendition r(small.get());
    r.set_viewport(PX_Int_Rectangle{5, 55, 5, 45});
    r.renew_renderer(large.get());
    EXPECT_EQ(r.transform().viewport, (PX_Int_Rectangle{5, 55, 5, 45}));
    EXPECT_EQ(r.transform().hard_clip, (PX_Int_Rectangle{0, 299, 0, 199}));
    EXPECT_FALSE(r.transform().has_z_buffer);
}

PX_Contour_Set square(float x0, float y0, float x1, float y1)
{
    PX_Point const pts[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    return PX_Contour_Set(4, pts, true);
}

bool region_contains(PX_Contour_Set const& s, float x, float y)
{
    return !s.empty() && s->contour_count > 0 && s->point_inside(PX_Point{x, y, 0});
}

TEST(RenditionTransform, HardComplexClipRegions)
{
    auto device = make_device(100, 50, 16);
    struct Case {
        char const* what;
        PX_Int_Rectangle hard;
        bool with_complex;
        PX_Contour_Set complex;
        PX_Point inside;  // a point expected in the region (x < 0: none)
        PX_Point outside;
    } const cases[] = {
        {"no complex clip", Window, false, {}, {50, 25, 0}, {150, 25, 0}},
        {"complex clip inside", Window, true, square(10, 10, 30, 30), {20, 20, 0}, {50, 40, 0}},
        {"complex clip partly outside", Window, true, square(80, 30, 200, 200), {90, 40, 0}, {150, 40, 0}},
        {"complex clip outside", Window, true, square(200, 200, 300, 300), {-1, 0, 0}, {250, 250, 0}},
        {"empty hard clip region", {50, 50, 20, 20}, true, square(10, 10, 30, 30), {-1, 0, 0}, {20, 20, 0}},
        {"inverted hard clip", {90, 10, 40, 5}, false, {}, {-1, 0, 0}, {50, 20, 0}},
        {"inverted hard clip with complex clip", {90, 10, 40, 5}, true, square(0, 0, 99, 49), {-1, 0, 0},
         {50, 20, 0}},
    };
    for (auto const& c : cases) {
        PX_Rendition r(device.get());
        r.set_hard_clip_unrestricted(c.hard);
        if (c.with_complex)
            r.set_complex_clip(c.complex);
        r.validate_hard_complex_clip();
        PX_Contour_Set const& region = r.transform().hard_complex_clip;
        EXPECT_TRUE(r.transform().hard_complex_valid) << c.what;
        if (c.inside.x >= 0) {
            EXPECT_TRUE(region_contains(region, c.inside.x, c.inside.y)) << c.what;
        }
        EXPECT_FALSE(region_contains(region, c.outside.x, c.outside.y)) << c.what;
    }
}

TEST(RenditionTransform, ComplexClipInvalidatesCaches)
{
    auto device = make_device(100, 50, 16);
    PX_Rendition r(device.get());
    r.set_viewport(PX_Int_Rectangle{-10, 89, -5, 44});
    PX_Contour_Set const clip = square(10, 10, 20, 20);
    r.set_complex_clip(clip);
    PX_Contour_Set const& shifted = r.shifted_complex_clip();
    ASSERT_FALSE(shifted.empty());
    EXPECT_NE(shifted.data(), clip.data());
    EXPECT_FLOAT_EQ(shifted->points[0].x, 0.0f);
    EXPECT_FLOAT_EQ(shifted->points[0].y, 5.0f);
    PX_Contour_Set_Data const* const cached = shifted.data();
    EXPECT_EQ(r.shifted_complex_clip().data(), cached);

    r.set_complex_clip(nullptr);
    EXPECT_TRUE(r.transform().complex_clip.empty());
    EXPECT_TRUE(r.shifted_complex_clip().empty());
    r.set_complex_clip(square(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(r.shifted_complex_clip()->points[2].x, -9.0f);
}

TEST(ShiftContourSet, OnlyNegativeOffsetsShift)
{
    for (int n : {4, 64, 65}) {
        std::vector<PX_Point> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back({static_cast<float>(i), static_cast<float>(2 * i), 1.0f});
        PX_Contour_Set const s(n, pts.data(), true);
        EXPECT_EQ(PV_Shift_Contour_Set(5, 3, s).data(), s.data());
        EXPECT_EQ(PV_Shift_Contour_Set(0, 0, s).data(), s.data());
        PX_Contour_Set const t = PV_Shift_Contour_Set(-5, 3, s);
        ASSERT_NE(t.data(), s.data());
        ASSERT_EQ(t->contour_count, 1);
        EXPECT_EQ(t->contour_lengths[0], n);
        for (int i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(t->points[i].x, static_cast<float>(i) - 5.0f);
            EXPECT_FLOAT_EQ(t->points[i].y, static_cast<float>(2 * i) + 3.0f);
            EXPECT_FLOAT_EQ(t->points[i].z, 1.0f);
        }
    }
    EXPECT_TRUE(PV_Shift_Contour_Set(-1, -1, PX_Contour_Set()).empty());
}

TEST(RenditionTransform, ObjectToProjectedIsLazy)
{
    auto device = make_device(100, 50, 16);
    PX_Rendition r(device.get());
    EXPECT_TRUE(r.transform().object_to_projected.empty());
    uint32_t const serial = r->transform->serial_id();
    PX_Matrix const& m = r.object_to_projected();
    EXPECT_FALSE(m.empty());
    EXPECT_NE(r->transform->serial_id(), serial);
    uint32_t const after = r->transform->serial_id();
    (void)r.object_to_projected();
    EXPECT_EQ(r->transform->serial_id(), after);
    PX_Matrix model;
    model.translate(1.0f, 2.0f, 3.0f);
    r.set_modelling_matrix(model);
    EXPECT_TRUE(r.transform().object_to_projected.empty());
}

TEST(RenditionColors, PaletteMatching)
{
    PX_Palette palette;
    palette.set_entry(7, PX_RGB32(0xFF102030u), 1);
    palette.set_entry(9, PX_RGB32(0xFFFF0000u), 1);
    auto device = make_device(100, 50, 16, &palette);
    PX_Rendition r(device.get());

    r.set_front_color_index(7);
    EXPECT_EQ(r.colors().front.rgb.value, 0xFF102030u);
    EXPECT_EQ(r.colors().front.device_rgb.value, 0xFF102030u);
    EXPECT_EQ(r.colors().front.index, 7);

    r.set_back_color(PX_RGB32(0xFF000001u), 9, false);
    EXPECT_EQ(r.colors().back.rgb.value, 0xFF000001u);
    EXPECT_EQ(r.colors().back.device_rgb.value, 0xFFFF0000u);

    r.set_front_color(PX_RGB32(0xFFFE0000u));
    EXPECT_EQ(r.colors().front.rgb.value, 0xFFFE0000u);
    if (r.colors().front.index == -1) {
        EXPECT_EQ(r.colors().front.device_rgb.value, 0xFFFE0000u);
    } else {
        EXPECT_EQ(r.colors().front.device_rgb, palette.color(r.colors().front.index));
    }
}

}  // namespace
