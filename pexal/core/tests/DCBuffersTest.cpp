// Span rectangles, buffer clears and frame buffers.
#include "testing/Canvas_Device.h"
#include "testing/Recording_Renderer.h"

#include "pexal/PV_Shaded_Spans.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"

#include <gtest/gtest.h>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;

TEST(SpanRectangle, FillsInclusiveRowsAtTheFarthestDepth)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DCI_RGB32_Image});
    rec->own_renderer_options().set_buffer_depth(16);
    rec->establish_all();
    PX_Rendition r(rec.get());
    r.set_front_color(PX_RGB32(0xFF112233u));
    PV_Span_DC_Rectangle(rec.get(), &r, 0, 9, 0, 99);
    auto const rows = rec->calls_of(PX_Action::Draw_DCI_RGB32_Image);
    ASSERT_EQ(rows.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(rows[i]->points[0].y, i);
        EXPECT_EQ(rows[i]->width(), 10);
        EXPECT_EQ(rows[i]->points[0].z, 65535.0);
        EXPECT_EQ(rows[i]->points[1].z, 65535.0);
    }
}

TEST(SpanRectangle, IsCutToTheHardClipOnEverySide)
{
    auto canvas = Canvas_Device::make(40, 30);
    PX_Rendition r(canvas.get());
    r.set_hard_clip(PX_Int_Rectangle{5, 14, 3, 12});
    r.set_front_color(PX_RGB32(0xFF0000FFu));
    PV_Span_DC_Rectangle(canvas.get(), &r, -1000, 1000, -1000, 1000);
    EXPECT_TRUE(canvas->clean());
    EXPECT_EQ(canvas->count(PX_RGB32(0xFF0000FFu)), 10 * 10);
    EXPECT_EQ(canvas->rgb(14, 12), PX_RGB32(0xFF0000FFu));
    EXPECT_EQ(canvas->rgb(15, 12), PX_RGB32(0xFFFFFFFFu));
    canvas->clear();
    PV_Span_DC_Rectangle(canvas.get(), &r, 20, 10, 0, 5);  // empty
    PV_Span_DC_Rectangle(canvas.get(), &r, 6, 8, 20, 30);   // above the clip
    EXPECT_EQ(canvas->pixels_written(), 0);
}

TEST(SpanRectangle, OpaqueFacePatternPaintsSetBitsInTheContrastColour)
{
    auto canvas = Canvas_Device::make(16, 8);
    PX_Rendition r(canvas.get());
    static unsigned char const bits[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
    r.set_face_pattern(PX_Fill_Pattern(8, 8, bits, false));
    r.writeable_misc()->pattern_mode = 1;
    r.set_front_color(PX_RGB32(0xFF00FF00u));
    r.set_contrast_color(PX_RGB32(0xFFFF0000u));
    PV_Span_DC_Rectangle(canvas.get(), &r, 0, 15, 0, 7);
    EXPECT_EQ(canvas->rgb(0, 0), PX_RGB32(0xFFFF0000u));
    EXPECT_EQ(canvas->rgb(8, 0), PX_RGB32(0xFFFF0000u));
    EXPECT_EQ(canvas->rgb(1, 0), PX_RGB32(0xFF00FF00u));
    EXPECT_EQ(canvas->count(PX_RGB32(0xFFFF0000u)), 2);
}

TEST(BufferSlots, ClearingCoversTheClipWithOneBackgroundStrip)
{
    auto rec = Recording_Renderer::make(640, 480, {PX_Action::Draw_DCI_Colorized_Polytriangle});
    PX_Rendition r(rec.get());
    r.set_background_color(PX_RGB32(0xFF203040u));
    PV_Standard_Clear_Drawing_Buffer(rec.get(), &r);
    ASSERT_EQ(rec->calls.size(), 1u);
    auto const& c = rec->calls[0];
    EXPECT_EQ(c.count, 4);
    EXPECT_EQ(c.points[0], (PX_Point_D{0, 0, 0}));
    EXPECT_EQ(c.points[1], (PX_Point_D{0, 480, 0}));
    EXPECT_EQ(c.points[2], (PX_Point_D{640, 0, 0}));
    EXPECT_EQ(c.points[3], (PX_Point_D{640, 480, 0}));
    ASSERT_FALSE(c.colours.empty());
    EXPECT_EQ(c.colours[0], PX_RGB32(0xFF203040u));
    EXPECT_TRUE(c.flag);
}

TEST(BufferSlots, FrameBuffersAreNewImagesShownThroughTheImageAction)
{
    PX_Shared_Image result(2, 2, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false);
    PX_Image_Format const gray(PX_IMAGE_GRAY8);
    PV_Standard_Create_Frame_Buffer(nullptr, 30, 20, &gray, &result);
    ASSERT_NE(result.data(), nullptr);
    EXPECT_EQ(result.data()->width, 30);
    EXPECT_EQ(result.data()->height, 20);
    EXPECT_EQ(result.data()->format.code, PX_IMAGE_GRAY8);
    PV_Standard_Create_Frame_Buffer(nullptr, 30, 20, &gray, nullptr);  // nowhere to store: nothing

    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_2DI_Image});
    rec->own_renderer_options().set_buffer_depth(16);
    rec->establish_all();
    PX_DCI_Point const first{10, 50, 0}, second{40, 20, 0};
    PV_Standard_Display_Frame_Buffer(rec.get(), &first, &second, &result, 3, 4);
    ASSERT_EQ(rec->calls.size(), 1u);
    auto const& c = rec->calls[0];
    EXPECT_EQ(c.points[0], (PX_Point_D{7, 54, 0}));
    ASSERT_TRUE(c.rendition.has_value());
    EXPECT_EQ(c.rendition->transform().hard_clip, (PX_Int_Rectangle{10, 40, 20, 50}));
    EXPECT_EQ(c.rendition->advanced_options(), 4u);
    EXPECT_FALSE(c.rendition->transform().has_z_buffer);
}
