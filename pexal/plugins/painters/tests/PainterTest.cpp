// Painter renderer: options and pass-through, capture, the depth tree and cutting.
#include "PainterFixture.h"

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Gooch_Material.h"
#include "pexal/PX_Textured_Material.h"

#include <cmath>

using painter_test::Half_Red;
using painter_test::Stack;
using painter_test::count_items;

namespace {

TEST(PainterOptions, OpaqueDrawsAtOnceAndTransparentWaitsForUpdate)
{
    Stack s;
    PX_Rendition opaque = s.rendition;
    opaque.set_color(PX_RGB32(0xFF00FF00u));
    PX_Point const tri[3] = {{10, 10, 1}, {50, 10, 1}, {10, 50, 1}};
    PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*s.painter, &opaque, 3, tri);
    EXPECT_EQ(s.calls(PX_Action::Draw_DC_Polytriangle).size(), 1u);
    PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*s.painter, &s.rendition, 3, tri);
    EXPECT_EQ(s.calls(PX_Action::Draw_DC_Polytriangle).size(), 1u);
    EXPECT_TRUE(s.calls(PX_Action::Draw_2D_Polytriangle).empty());
    // Clearing does not discard what was captured.
    PV_Call_Action<PX_Action::Clear_Drawing_Buffer>(*s.painter, &s.rendition);
    EXPECT_EQ(s.calls(PX_Action::Clear_Drawing_Buffer).size(), 1u);
    s.update();
    ASSERT_EQ(s.calls(PX_Action::Draw_2D_Polytriangle).size(), 1u);
    EXPECT_EQ(s.calls(PX_Action::Draw_2D_Polytriangle)[0]->rendition->colors().front.rgb, Half_Red);
    // Nothing left: a second update calls nothing.
    size_t const before = s.below->calls.size();
    s.update();
    EXPECT_EQ(s.below->calls.size(), before);
}

TEST(PainterOptions, TransparentOnlyOffDefersEverythingAndEnableAddressSwitchesOff)
{
    Stack s;
    s.set(s.painter->own_options.transparent_only, PX_Option_Value(false));
    s.rendition.set_color(PX_RGB32(0xFF0000FFu));
    s.triangles({{10, 10, 1}, {50, 10, 1}, {10, 50, 1}});
    EXPECT_TRUE(s.calls(PX_Action::Draw_DC_Polytriangle).empty());

    unsigned char enabled = 0;
    s.set(s.painter->own_options.enable_address, PX_Option_Value(static_cast<void const*>(&enabled)));
    s.triangles({{10, 10, 1}, {50, 10, 1}, {10, 50, 1}});
    EXPECT_EQ(s.calls(PX_Action::Draw_DC_Polytriangle).size(), 1u);
    s.update();  // only what was captured before
    EXPECT_EQ(s.calls(PX_Action::Draw_2D_Polytriangle).size(), 1u);
    enabled = 1;
    s.triangles({{10, 10, 1}, {50, 10, 1}, {10, 50, 1}});
    EXPECT_EQ(s.calls(PX_Action::Draw_DC_Polytriangle).size(), 1u);
}

TEST(PainterOptions, SoftwareOnlyPassesTexturedAndGoochMaterialsThrough)
{
    for (bool software_only : {false, true}) {
        Stack s;
        s.set(s.painter->own_options.software_only, PX_Option_Value(software_only));
        PX_Rendition textured = s.rendition, gooch = s.rendition, plain_material = s.rendition;
        textured.set_shader(PX_Basic_Textured_Material());
        gooch.set_shader(PX_Gooch_Material());
        plain_material.set_shader(PX_Material());
        PX_Point const tri[3] = {{10, 10, 1}, {50, 10, 1}, {10, 50, 1}};
        for (PX_Rendition const* r : {&textured, &gooch, &plain_material})
            PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*s.painter, r, 3, tri);
        EXPECT_EQ(s.calls(PX_Action::Draw_DC_Polytriangle).size(), software_only ? 2u : 0u);
    }
}

TEST(PainterCapture, StripsLinesAndColours)
{
    Stack s;
    PX_Point const strip[5] = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 10, 4}, {0, 20, 5}};
    PX_RGB32 const colours[3] = {PX_RGB32(0x80010203u), PX_RGB32(0x80040506u), PX_RGB32(0x80070809u)};
    PV_Call_Action<PX_Action::Draw_DC_Colorized_Polytriangle>(*s.painter, &s.rendition, 5, strip, colours, true);
    Hidden_Item* list = s.painter->linearize_tree();
    ASSERT_EQ(count_items(list), 3);
    for (Hidden_Item const* i = list; i != nullptr; i = i->next) {
        ASSERT_NE(i->info, nullptr);
        EXPECT_EQ(i->info->flags, Hidden_Single_Color);
        EXPECT_EQ(i->info->colors[0], colours[0]);
    }
    free_hidden_list(list);

    // A Gouraud polyline of two vertices: one line, or an immediate draw when both are opaque.
    PX_Point const seg[2] = {{0, 0, 1}, {10, 10, 1}};
    PX_RGB32 const mixed[2] = {PX_RGB32(0xFF000000u), PX_RGB32(0x10000000u)};
    PX_RGB32 const solid[2] = {PX_RGB32(0xFF000000u), PX_RGB32(0xFF00FF00u)};
    PV_Call_Action<PX_Action::Draw_DC_Gouraud_Polyline>(*s.painter, &s.rendition, 2, seg, mixed);
    PV_Call_Action<PX_Action::Draw_DC_Gouraud_Polyline>(*s.painter, &s.rendition, 2, seg, solid);
    EXPECT_EQ(s.calls(PX_Action::Draw_DC_Gouraud_Polyline).size(), 1u);
    list = s.painter->linearize_tree();
    ASSERT_EQ(count_items(list), 1);
    EXPECT_EQ(list->kind, Hidden_Item::Line);
    EXPECT_EQ(list->info->flags, Hidden_Colors);
    EXPECT_EQ(list->info->colors[1], mixed[1]);
    free_hidden_list(list);

    // A wide polyline is not stored as lines: its standard pieces are captured instead.
    PX_Rendition wide = s.rendition;
    wide.writeable_line()->line_weight = 4;
    PX_Point const line[2] = {{20, 20, 1}, {80, 20, 1}};
    PV_Call_Action<PX_Action::Draw_DC_Polyline>(*s.painter, &wide, 2, line);
    list = s.painter->linearize_tree();
    ASSERT_GT(count_items(list), 0);
    for (Hidden_Item const* i = list; i != nullptr; i = i->next)
        EXPECT_TRUE(i->kind != Hidden_Item::Line || i->rendition.line().line_weight <= 1);
    free_hidden_list(list);
}

TEST(PainterCapture, BadInputCapturesNothing)
{
    Stack s;
    float const nan = std::nanf("");
    s.triangles({{nan, 0, 1}, {10, 0, 1}, {0, 10, 1}});
    s.triangles({{0, 0, 1}, {10, 0, 1}});
    PX_Point const marker{INFINITY, 2, 3};
    PV_Call_Action<PX_Action::Draw_DC_Polymarker>(*s.painter, &s.rendition, 1, &marker);
    PX_Point const at{5, 5, 1};
    PV_Call_Action<PX_Action::Draw_2D_Text>(*s.painter, &s.rendition, &at, "abc", -2);
    uint32_t pixels[4] = {};
    struct Rect {
        PX_Point start, end;
    } const rects[] = {{{10, 5, 0}, {5, 10, 0}},          // inverted
                       {{0, 0, 0}, {3e9f, -3e9f, 0}},     // beyond the int range
                       {{nan, 0, 0}, {1, 0, 0}},          // not finite
                       {{0, 0, 0}, {5, 0, 0}}};           // rows wider than the row bytes
    for (Rect const& r : rects)
        PV_Call_Action<PX_Action::Draw_DC_RGB32_Image>(*s.painter, &s.rendition, &r.start, &r.end, 8,
                                                       reinterpret_cast<PX_RGB32 const*>(pixels), 256, nullptr);
    EXPECT_EQ(s.painter->hidden_root, nullptr);
}

TEST(PainterCapture, ImagesCopyTheCallersPixelsAndTextsKeepTheirWidth)
{
    Stack s;
    {
        std::vector<uint32_t> pixels = {0x80112233u, 0x80445566u, 0x80778899u, 0x80AABBCCu};
        PX_DCI_Point const start{10, 20, 3}, end{11, 19, 3};
        PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(*s.painter, &s.rendition, &start, &end, 8,
                                                        reinterpret_cast<PX_RGB32 const*>(pixels.data()), 256,
                                                        nullptr);
        std::fill(pixels.begin(), pixels.end(), 0u);
    }
    PX_Point const at{30, 30, 2};
    PV_Call_Action<PX_Action::Draw_2D_Text>(*s.painter, &s.rendition, &at, "narrow", -1);
    PV_Call_Action<PX_Action::Draw_2D_Text_Wide>(*s.painter, &s.rendition, &at, L"wide", 4);
    s.update();
    auto const images = s.calls(PX_Action::Draw_2D_Image);
    ASSERT_EQ(images.size(), 1u);
    auto const narrow = s.calls(PX_Action::Draw_2D_Text);
    auto const wide = s.calls(PX_Action::Draw_2D_Text_Wide);
    ASSERT_EQ(narrow.size(), 1u);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(narrow[0]->numbers.back(), 6);
    EXPECT_EQ(wide[0]->numbers.back(), 4);
    EXPECT_EQ(images[0]->points[0].x, 10);
    EXPECT_EQ(images[0]->points[0].y, 20);
}

TEST(PainterCapture, ImagePixelsSurviveTheCaller)
{
    Stack s;
    std::vector<uint32_t>* pixels = new std::vector<uint32_t>{0x80112233u, 0x80445566u};
    PX_DCI_Point const start{10, 20, 3}, end{11, 20, 3};
    PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(*s.painter, &s.rendition, &start, &end, 8,
                                                    reinterpret_cast<PX_RGB32 const*>(pixels->data()), 256, nullptr);
    delete pixels;
    Hidden_Item* list = s.painter->linearize_tree();
    ASSERT_EQ(count_items(list), 1);
    ASSERT_NE(list->image, nullptr);
    PX_Image_Data const* image = list->image->data();
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    uint32_t first = 0;
    std::memcpy(&first, image->rows[0], 4);
    EXPECT_EQ(first, 0x80112233u);
    free_hidden_list(list);
}

TEST(PainterTree, EqualKeysKeepInsertionOrderAndPlanesFaceAway)
{
    Stack s;
    s.set(s.painter->own_options.z_sort_only, PX_Option_Value(true));
    PX_Rendition first = s.rendition, second = s.rendition;
    first.set_color(PX_RGB32(0x80000001u));
    second.set_color(PX_RGB32(0x80000002u));
    PX_Point const tri[3] = {{10, 10, 5}, {10, 50, 5}, {50, 10, 5}};
    PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*s.painter, &first, 3, tri);
    PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*s.painter, &second, 3, tri);
    // Plane of a clockwise triangle: c positive, unit normal.
    Hidden_Item const* root = s.painter->hidden_root;
    EXPECT_NEAR(root->plane.c, 1.0f, 1e-6f);
    EXPECT_NEAR(root->plane.d, -5.0f, 1e-6f);
    s.update();
    auto const drawn = s.calls(PX_Action::Draw_2D_Polytriangle);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0]->rendition->colors().front.rgb, PX_RGB32(0x80000001u));
    EXPECT_EQ(drawn[1]->rendition->colors().front.rgb, PX_RGB32(0x80000002u));
}

TEST(PainterTree, FlatteningRunsFarthestFirstForAnyArrivalOrder)
{
    Stack s;
    std::vector<float> depths;
    for (int i = 0; i < 300; ++i)
        depths.push_back(float((i * 7919) % 300));
    for (float z : depths)
        s.triangles({{0, 0, z}, {10, 0, z}, {0, 10, z}});
    Hidden_Item* list = s.painter->linearize_tree();
    ASSERT_EQ(count_items(list), 300);
    for (Hidden_Item const* i = list; i->next != nullptr; i = i->next)
        EXPECT_GE(i->z_max, i->next->z_max);
    free_hidden_list(list);
}

// ---- Cutting ----

Hidden_Item* make_triangle(PX_Rendition const& r, PX_Point a, PX_Point b, PX_Point c)
{
    Hidden_Item* item = new Hidden_Item(r, Hidden_Item::Triangle, 3);
    item->points[0] = a;
    item->points[1] = b;
    item->points[2] = c;
    item->figure_bounding_box();
    item->next = item->prev = item;  // a ring of one
    return item;
}

void free_ring(Hidden_Item* item)
{
    Hidden_Item* i = item->next;
    while (i != item) {
        Hidden_Item* n = i->next;
        delete i;
        i = n;
    }
    delete item;
}

TEST(PainterCut, TolerancesAndPiecePlacement)
{
    Stack s;
    PX_Plane const plane{0, 0, 1, 0};  // t = z
    Hidden_Item* keep = make_triangle(s.rendition, {0, 0, 0.019f}, {10, 0, -1}, {0, 10, -1});
    EXPECT_FALSE(cut_hidden_by_plane(keep, &plane));
    free_ring(keep);

    Hidden_Item* item = make_triangle(s.rendition, {0, 0, -1}, {10, 0, 0.5f}, {0, 10, 1});
    ASSERT_TRUE(cut_hidden_by_plane(item, &plane));
    // The item keeps (M, X2, X4) behind the plane; then (X1, X3, L) in front; then (A, X2, M).
    EXPECT_GE(item->z_min, 0.0f);
    Hidden_Item* front = item->next;
    EXPECT_LE(front->z_max, 0.0f);
    EXPECT_EQ(front->points[2].z, -1.0f);
    Hidden_Item* third = front->next;
    EXPECT_EQ(third->next, item);
    EXPECT_EQ(third->points[0].z, 1.0f);
    for (Hidden_Item* p : {item, front, third})
        EXPECT_EQ(p->count, 3);
    free_ring(item);

    // Markers are never cut; their plane cuts a triangle spanning their depth.
    Hidden_Item* marker = new Hidden_Item(s.rendition, Hidden_Item::Marker, 0);
    marker->z_min = marker->z_max = 5;
    marker->plane = PX_Plane{0, 0, 1, -5};
    EXPECT_FALSE(cut_hidden_by_plane(marker, &plane));
    Hidden_Item* spanning = make_triangle(s.rendition, {0, 0, 4}, {10, 0, 6}, {0, 10, 6});
    EXPECT_TRUE(cut_hidden_by_plane(spanning, &marker->plane));
    free_ring(spanning);
    delete marker;
}

TEST(PainterCut, AttributesAreCarriedToTheCrossing)
{
    Stack s;
    PX_Plane const plane{1, 0, 0, -5};  // x = 5
    Expanded_Point red, blue, out;
    red.x = 0;
    blue.x = 10;
    red.flags = blue.flags = Hidden_Colors | Hidden_Parameters | Hidden_Ws;
    red.color = PX_RGB32(0xFFFF0000u);
    blue.color = PX_RGB32(0x010000FFu);
    red.w = 3;
    blue.w = 1;
    red.parameters = new PX_Parameter[1]{{0, 0, 0}};
    blue.parameters = new PX_Parameter[1]{{1, 2, 0}};
    interpolate_xpoint(s.rendition, &plane, &red, &blue, &out);
    EXPECT_EQ(out.color, PX_RGB32(0x807F007Fu));  // truncated averages
    EXPECT_FLOAT_EQ(out.w, 2);
    EXPECT_FLOAT_EQ(out.parameters[0].u, 0.5f);  // affine without the perspective bit
    PX_Rendition perspective = s.rendition;
    perspective.writeable_misc()->parameter_flags = 1;
    interpolate_xpoint(perspective, &plane, &red, &blue, &out);
    EXPECT_FLOAT_EQ(out.parameters[0].u, 0.75f);
    EXPECT_FLOAT_EQ(out.parameters[0].v, 1.5f);
    EXPECT_LE(out.x, 5.0f);  // never across the plane from the start
}

TEST(PainterBundle, ExportsTheHandleFormOfPVRenderer)
{
    auto const entry = reinterpret_cast<PX_Renderer_Handle_Entry>(
        PV_Load_Dynamic_Routine(L"painters.bundle", L"PV_Renderer", nullptr, nullptr));
    ASSERT_NE(entry, nullptr);
    auto below = cgtest::Recording_Renderer::make(16, 16, {});
    PX_Pointer<PX_Renderer_Data> renderer(entry(PX_Renderer(below.get())));
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->establish_all(), 0);
    EXPECT_NE(renderer->own_option_table().find(PX_String(L"Z-Sort Only")), nullptr);
}

}  // namespace
