// The shared test doubles: the clip-checking canvas and the recording renderer.
#include "testing/Canvas_Device.h"
#include "testing/Recording_Renderer.h"

#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

using cgtest::Canvas_Device;
using cgtest::Recording_Renderer;

TEST(TestDoubles, CanvasWritesRowsTopDownAndFlagsRowsOutsideTheClip)
{
    auto canvas = Canvas_Device::make(8, 6);
    PX_Rendition r(canvas.get());
    EXPECT_EQ(r.transform().hard_clip, (PX_Int_Rectangle{0, 7, 0, 5}));
    PX_RGB32 const px[4] = {PX_RGB32(1), PX_RGB32(2), PX_RGB32(3), PX_RGB32(4)};
    PX_DCI_Point const s{2, 4, 0}, e{3, 3, 0};
    PX_Packing const pack;
    PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(*canvas, &r, &s, &e, 8, px, 256, &pack);
    EXPECT_TRUE(canvas->clean());
    EXPECT_EQ(canvas->rgb(2, 4), PX_RGB32(1));
    EXPECT_EQ(canvas->rgb(3, 4), PX_RGB32(2));
    EXPECT_EQ(canvas->rgb(2, 3), PX_RGB32(3));
    EXPECT_EQ(canvas->pixels_written(), 4);

    r.set_hard_clip(PX_Int_Rectangle{0, 2, 0, 5});
    PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(*canvas, &r, &s, &e, 8, px, 256, &pack);
    EXPECT_EQ(canvas->violations().size(), 1u);

    unsigned char const bits[1] = {0x01};
    PX_Bitonal_Format const lsb_inverted(2);
    PX_DCI_Point const b0{0, 0, 0}, b1{7, 0, 0};
    canvas->clear();
    PX_Rendition whole(canvas.get());
    PV_Call_Action<PX_Action::Draw_DCI_Bitonal_Image>(*canvas, &whole, &b0, &b1, 0, bits, &lsb_inverted);
    EXPECT_TRUE(canvas->dark(0, 0));
    EXPECT_FALSE(canvas->dark(1, 0));
}

TEST(TestDoubles, RecorderLogsPointsColoursAndImageBytes)
{
    auto rec = Recording_Renderer::make(100, 100, {PX_Action::Draw_DCI_Colorized_Polyline,
                                                   PX_Action::Draw_DCI_Index8_Image});
    PX_Rendition r(rec.get());
    PX_DCI_Point const p[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    PX_RGB32 const c[2] = {PX_RGB32(10), PX_RGB32(20)};
    PV_Call_Action<PX_Action::Draw_DCI_Colorized_Polyline>(*rec, &r, 3, p, c, false);
    unsigned char const pix[6] = {1, 2, 3, 4, 5, 6};
    PX_DCI_Point const s{0, 1, 0}, e{2, 0, 0};
    PV_Call_Action<PX_Action::Draw_DCI_Index8_Image>(*rec, &r, &s, &e, 3, pix);
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].count, 3);
    ASSERT_EQ(rec->calls[0].points.size(), 3u);
    EXPECT_EQ(rec->calls[0].points[2].y, 8.0);
    ASSERT_EQ(rec->calls[0].colours.size(), 2u);
    EXPECT_EQ(rec->calls[0].colours[1], PX_RGB32(20));
    EXPECT_EQ(rec->calls[1].width(), 3);
    EXPECT_EQ(rec->calls[1].height(), 2);
    EXPECT_EQ(rec->calls[1].bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rec->points_of(PX_Action::Draw_DCI_Index8_Image), 2);
}
