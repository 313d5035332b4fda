// 2D dots, images, polygons and text: window tests, image cutting, polygon
// triangulation and hand-on of text.
#include "Std2DTestSupport.h"

#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Shape.h"
#include "pexal/PX_Shared_Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using cgtest::Recording_Renderer;
using namespace std2dtest;

namespace {

PX_Int_Rectangle const Window{0, 100, 0, 100};

TEST(Std2DDot, CentreInsideTheWindowOnly)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DC_Dot, PX_Action::Draw_DCI_Dot});
    PX_Rendition r(rec.get());
    r.set_hard_clip(Window);
    PX_Point const out{-0.5f, 3, 0}, in{0, 3, 0.25f}, nan{std::nanf(""), 3, 0};
    PV_Standard_Draw_2D_Dot(rec.get(), &r, &out, nullptr);
    PV_Standard_Draw_2D_Dot(rec.get(), &r, &nan, nullptr);
    PX_RGB32 const red(255, 0, 0);
    PV_Standard_Draw_2D_Dot(rec.get(), &r, &in, &red);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DC_Dot);
    EXPECT_EQ(rec->calls[0].points[0].z, 0.25);
    EXPECT_EQ(rec->calls[0].colours[0], red);
    rec->calls.clear();
    PX_DCI_Point const iout{101, 5, 0}, iin{100, 100, 0};
    PV_Standard_Draw_2DI_Dot(rec.get(), &r, &iout, nullptr);
    PV_Standard_Draw_2DI_Dot(rec.get(), &r, &iin, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DCI_Dot);
}

TEST(Std2DImage, CutImagesPassTheFirstVisiblePixel)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DCI_RGB32_Image, PX_Action::Draw_DCI_Image,
                                                   PX_Action::Draw_DCI_Gray8_Image, PX_Action::Draw_2DI_Image});
    PX_Rendition r(rec.get());
    r.set_hard_clip(Window);
    std::vector<uint32_t> pixels(100);
    for (int i = 0; i < 100; ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    PX_Shared_Image image(10, 10, PX_IMAGE_RGB32, 4, pixels.data(), 256, PX_Packing(), false);
    PX_DCI_Point const at{-4, 20, 3};
    PV_Standard_Draw_2DI_Image(rec.get(), &r, &at, &image);
    ASSERT_EQ(rec->calls.size(), 1u);
    auto const& c = rec->calls[0];
    EXPECT_EQ(c.slot, PX_Action::Draw_DCI_RGB32_Image);
    EXPECT_EQ(c.points[0], (PX_Point_D{0, 20, 3}));
    EXPECT_EQ(c.points[1], (PX_Point_D{5, 11, 3}));
    ASSERT_GE(c.bytes.size(), 4u);
    EXPECT_EQ(c.bytes[0], 4);  // pixel 4 of row 0 (blue byte first)

    // Inside: whole to the image action with the caller's point.
    rec->calls.clear();
    PX_DCI_Point const inside{10, 50, 0};
    PV_Standard_Draw_2DI_Image(rec.get(), &r, &inside, &image);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DCI_Image);

    // Cut from the top: rows hidden above the window are skipped.
    rec->calls.clear();
    std::vector<uint8_t> grey(100);
    for (int i = 0; i < 100; ++i)
        grey[i] = static_cast<uint8_t>(i);
    PX_Shared_Image g(10, 10, PX_IMAGE_GRAY8, 1, grey.data(), 256, false);
    PX_DCI_Point const high{95, 103, 0};
    PV_Standard_Draw_2DI_Image(rec.get(), &r, &high, &g);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].points[0], (PX_Point_D{95, 100, 0}));
    EXPECT_EQ(rec->calls[0].points[1], (PX_Point_D{100, 94, 0}));
    EXPECT_EQ(rec->calls[0].bytes[0], 30);  // row 3, column 0

    // Outside: nothing; the float form rounds and hands on.
    rec->calls.clear();
    PX_DCI_Point const gone{101, 50, 0};
    PV_Standard_Draw_2DI_Image(rec.get(), &r, &gone, &image);
    EXPECT_TRUE(rec->calls.empty());
    PX_Point const fat{-4.5f, 20.5f, 0};
    PV_Standard_Draw_2D_Image(rec.get(), &r, &fat, &image);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_2DI_Image);
    EXPECT_EQ(rec->calls[0].points[0].x, -4);
    EXPECT_EQ(rec->calls[0].points[0].y, 21);
}

TEST(Std2DImage, BitonalImageWithPartlyHiddenFirstByte)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DCI_Bitonal_Image});
    PX_Rendition r(rec.get());
    r.set_hard_clip(PX_Int_Rectangle{20, 100, 0, 100});
    // 40 columns (5 bytes a row), 2 rows; bytes 2 and 3 of each row hold 0x35 and 4.
    uint8_t bits[10] = {1, 2, 0x35, 4, 0xF0, 1, 2, 0x35, 4, 0xF0};
    PX_Shared_Image image(40, 2, PX_IMAGE_BITONAL, 1, bits, PX_Bitonal_Format(0), false);
    PX_DCI_Point const at{0, 10, 0};
    PV_Standard_Draw_2DI_Image(rec.get(), &r, &at, &image);
    ASSERT_EQ(rec->calls.size(), 2u);
    // The columns from 24 with the data from byte 3.
    EXPECT_EQ(rec->calls[0].points[0].x, 24);
    EXPECT_EQ(rec->calls[0].points[1].x, 39);
    ASSERT_FALSE(rec->calls[0].bytes.empty());
    EXPECT_EQ(rec->calls[0].bytes[0], 4);
    // Columns 20 to 23 as a one-byte strip carrying bits 4 to 7 of byte 2.
    EXPECT_EQ(rec->calls[1].points[0].x, 20);
    EXPECT_EQ(rec->calls[1].points[1].x, 23);
    EXPECT_EQ(rec->calls[1].points[1].y, 9);
    ASSERT_EQ(rec->calls[1].bytes.size(), 2u);
    EXPECT_EQ(rec->calls[1].bytes[0] & 0x0F, 0x03);
}

TEST(Std2DImage, DepthImagesWithoutARoutineDrawNothing)
{
    auto rec = Recording_Renderer::make(200, 200, {});
    PX_Rendition r(rec.get());
    r.set_hard_clip(Window);
    std::vector<uint16_t> depth(100, 7);
    PX_Shared_Image image(10, 10, PX_IMAGE_DEPTH16, 2, depth.data(), false);
    PX_DCI_Point const at{-4, 20, 0};
    PV_Standard_Draw_2DI_Image(rec.get(), &r, &at, &image);  // must not call the empty slot
    SUCCEED();
}

class Counting_Fill_Engine : public PX_Shape_Engine_Data {
public:
    void prepare() override {}
    void draw_2d_polygon(PX_Renderer_Data const*, PX_Rendition const*, int count, PX_Point const*,
                         PX_RGB32 const*) const override
    {
        calls += count;
    }
    mutable int calls = 0;
};

TEST(Std2DPolygon, InsideCrossingAndShapeDrawn)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_DC_Polygon, PX_Action::Draw_2D_Polytriangle,
                                                   PX_Action::Draw_2D_Colorized_Polytriangle,
                                                   PX_Action::Draw_2DI_Polytriangle, PX_Action::Draw_DCI_Polygon});
    PX_Rendition r(rec.get());
    r.set_hard_clip(Window);
    PX_Point const in[4] = {{10, 10, 0}, {90, 10, 0}, {90, 90, 0}, {10, 90, 0}};
    PV_Standard_Draw_2D_Polygon(rec.get(), &r, 4, in, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_DC_Polygon);

    rec->calls.clear();
    PX_Point const across[4] = {{-10, 10, 0}, {90, 10, 0}, {90, 90, 0}, {-10, 90, 0}};
    PV_Standard_Draw_2D_Polygon(rec.get(), &r, 4, across, nullptr);
    EXPECT_EQ(rec->calls_of(PX_Action::Draw_2D_Polytriangle).size(), 2u);

    rec->calls.clear();
    PX_RGB32 const blue(0, 0, 255);
    PV_Standard_Draw_2D_Polygon(rec.get(), &r, 3, across, &blue);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_2D_Colorized_Polytriangle);
    EXPECT_TRUE(rec->calls[0].flag);

    rec->calls.clear();
    PX_DCI_Point const itri[3] = {{-10, 10, 0}, {90, 10, 0}, {90, 90, 0}};
    PV_Standard_Draw_2DI_Polygon(rec.get(), &r, 3, itri, nullptr);
    ASSERT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].slot, PX_Action::Draw_2DI_Polytriangle);

    // Too few points, invisible, and non-finite corners: nothing.
    rec->calls.clear();
    PV_Standard_Draw_2D_Polygon(rec.get(), &r, 2, in, nullptr);
    PX_Point const away[3] = {{-10, 10, 0}, {-20, 10, 0}, {-30, 90, 0}};
    PV_Standard_Draw_2D_Polygon(rec.get(), &r, 3, away, nullptr);
    PX_Point const bad[3] = {{10, 10, 0}, {std::nanf(""), 10, 0}, {30, 90, 0}};
    PV_Standard_Draw_2D_Polygon(rec.get(), &r, 3, bad, nullptr);
    EXPECT_TRUE(rec->calls.empty());

    // The fill shape draws the polygon wherever it lies.
    PX_Pointer<Counting_Fill_Engine> engine(new Counting_Fill_Engine);
    r.writeable_face()->fill_shape = PX_Fill_Shape(engine.get(), 1);
    r.writeable_face()->face_pattern = 76;
    PV_Standard_Draw_2D_Polygon(rec.get(), &r, 3, away, nullptr);
    EXPECT_EQ(engine->calls, 3);
    EXPECT_TRUE(rec->calls.empty());
}

TEST(Std2DText, FloatTextIsRoundedForTheIntegerAction)
{
    auto rec = Recording_Renderer::make(200, 200, {PX_Action::Draw_2DI_Text, PX_Action::Draw_2DI_Text_Wide});
    PX_Rendition r(rec.get());
    PX_Point const at{10.5f, -3.5f, 0};
    PV_Standard_Draw_2D_Text(rec.get(), &r, &at, "abc", 3);
    PV_Standard_Draw_2D_Text_Wide(rec.get(), &r, &at, L"abc", 3);
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].points[0].x, 11);
    EXPECT_EQ(rec->calls[0].points[0].y, -3);
    EXPECT_EQ(rec->calls[1].slot, PX_Action::Draw_2DI_Text_Wide);
}

TEST(Std2DPolygon, RandomPolygonsStayInsideTheClip)
{
    auto rec = Recording_Renderer::make(120, 90, {PX_Action::Draw_DC_Polygon, PX_Action::Draw_DCI_Polygon,
                                                  PX_Action::Draw_DC_Polytriangle, PX_Action::Draw_DCI_Polytriangle,
                                                  PX_Action::Draw_DC_Colorized_Polytriangle,
                                                  PX_Action::Draw_DCI_Colorized_Polytriangle, PX_Action::Draw_DC_Dot,
                                                  PX_Action::Draw_DCI_Dot});
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        PX_Rendition r(rec.get());
        r.set_hard_clip(PX_Int_Rectangle{5, 100, 3, 80});
        std::vector<PX_Point> pts = random_points(rng, 3 + static_cast<int>(rng() % 8));
        PX_RGB32 const colour(1, 2, 3);
        PV_Standard_Draw_2D_Polygon(rec.get(), &r, static_cast<int>(pts.size()), pts.data(),
                                    rng() % 2 ? &colour : nullptr);
        for (auto const& p : pts)
            PV_Standard_Draw_2D_Dot(rec.get(), &r, &p, nullptr);
        expect_inside_clip(*rec, r);
    }
}

} // namespace
