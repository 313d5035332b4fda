#include "pexal/PX_Device.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call {
    int slot;
    std::vector<PX_DCI_Point> points;
    bool flag;
    PX_Face_Pattern face_pattern;
    bool hatch_present;
    PX_Line_Pattern line_pattern;
    PX_Marker_Symbol marker_symbol;
};

// A device that records the integer-point 2D actions it receives.
class Recording_Device : public PX_Device_Data {
public:
    Recording_Device()
    {
        set_action<PX_Action::Draw_2DI_Polytriangle>(&plain<12>);
        set_action<PX_Action::Draw_2DI_Colorized_Polytriangle>(&colorized<17>);
        set_action<PX_Action::Draw_2DI_Gouraud_Polytriangle>(&gouraud<22>);
        set_action<PX_Action::Draw_2DI_Phong_Polytriangle>(&phong<27>);
        set_action<PX_Action::Draw_2DI_Textured_Polytriangle>(&textured<32>);
        set_action<PX_Action::Draw_2DI_Polyline>(&plain<37>);
        set_action<PX_Action::Draw_2DI_Colorized_Polyline>(&colorized<42>);
        set_action<PX_Action::Draw_2DI_Gouraud_Polyline>(&gouraud<47>);
        set_action<PX_Action::Draw_2DI_Phong_Polyline>(&phong<52>);
        set_action<PX_Action::Draw_2DI_Textured_Polyline>(&textured<57>);
        set_action<PX_Action::Draw_2DI_Polymarker>(&plain<62>);
        set_action<PX_Action::Draw_2DI_Colorized_Polymarker>(&colorized<66>);
        set_action<PX_Action::Draw_2DI_Textured_Polymarker>(&textured<70>);
    }
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    std::vector<Call> calls;

private:
    static void record(PX_Renderer_Data const* owner, int slot, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                       bool flag)
    {
        auto* d = static_cast<Recording_Device*>(const_cast<PX_Renderer_Data*>(owner));
        d->calls.push_back(Call{slot, std::vector<PX_DCI_Point>(p, p + n), flag, r->face_pattern(),
                                !r->face().hatch_pattern.empty(), r->line().line_pattern, r->marker().marker_symbol});
    }
    template <int S>
    static void plain(PX_Renderer_Data const* o, PX_Rendition const* r, int n, PX_DCI_Point const* p)
    {
        record(o, S, r, n, p, false);
    }
    template <int S>
    static void colorized(PX_Renderer_Data const* o, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                          PX_RGB32 const*, bool f)
    {
        record(o, S, r, n, p, f);
    }
    template <int S>
    static void gouraud(PX_Renderer_Data const* o, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                        PX_RGB32 const*)
    {
        record(o, S, r, n, p, false);
    }
    template <int S>
    static void phong(PX_Renderer_Data const* o, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                      PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)
    {
        record(o, S, r, n, p, false);
    }
    template <int S>
    static void textured(PX_Renderer_Data const* o, PX_Rendition const* r, int n, PX_DCI_Point const* p,
                         PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)
    {
        record(o, S, r, n, p, false);
    }
};

class Plain_Engine : public PX_Shape_Engine_Data {
public:
    void prepare() override {}
};

struct Shape_Fixture : ::testing::Test {
    PX_Pointer<Recording_Device> device{new Recording_Device()};
    PX_Pointer<Plain_Engine> engine{new Plain_Engine()};
    PX_Rendition rendition{device.get()};
    PX_RGB32 colors[70] = {};
    PX_Vector normals[70] = {};
    PX_Parameter parameters[70] = {};
    float values[70] = {};
};

TEST_F(Shape_Fixture, HandlesCarryEngineAndId)
{
    PX_Line_Shape const l = engine->line_shape(3);
    PX_Fill_Shape const f = engine->fill_shape(4);
    PX_Marker_Shape const m = engine->marker_shape(5);
    EXPECT_EQ(l.engine(), engine.get());
    EXPECT_EQ(l.shape_id(), 3);
    EXPECT_EQ(f.shape_id(), 4);
    EXPECT_EQ(m.engine(), engine.get());
    EXPECT_EQ(engine->copy(), nullptr);
    PX_Line_Shape_Data* const c = l.data()->copy();
    EXPECT_EQ(c->shape_id, 3);
    EXPECT_EQ(c->engine, engine.get());
    delete c;
}

TEST_F(Shape_Fixture, FloatPointsAreRoundedOnStackOrHeap)
{
    for (int n : {2, 64, 65}) {
        device->calls.clear();
        std::vector<PX_Point> pts(static_cast<size_t>(n), PX_Point{1.2f, 1.6f, -0.7f});
        pts[0] = {2.5f, -2.5f, 0.49f};
        engine->draw_2d_polyline(device.get(), &rendition, n, pts.data(), nullptr, -1, nullptr, 1, nullptr, nullptr);
        ASSERT_EQ(device->calls.size(), 1u);
        Call const& c = device->calls[0];
        EXPECT_EQ(c.slot, 37);
        ASSERT_EQ(c.points.size(), static_cast<size_t>(n));
        EXPECT_EQ(c.points[0], (PX_DCI_Point{3, -2, 0}));
        EXPECT_EQ(c.points[n - 1], (PX_DCI_Point{1, 2, -1}));
    }
}

// Missing points never reach an action with a count that promises some.
TEST_F(Shape_Fixture, DegeneratePrimitives)
{
    struct Case {
        char const* what;
        void (*call)(Plain_Engine const&, Recording_Device*, PX_Rendition const*);
    } const cases[] = {
        {"float polyline without points", [](Plain_Engine const& e, Recording_Device* d, PX_Rendition const* r) {
             e.draw_2d_polyline(d, r, 5, static_cast<PX_Point const*>(nullptr), nullptr, -1, nullptr, 1, nullptr,
                                nullptr);
         }},
        {"integer polytriangle without points", [](Plain_Engine const& e, Recording_Device* d, PX_Rendition const* r) {
             e.draw_2d_polytriangle(d, r, 3, static_cast<PX_DCI_Point const*>(nullptr), nullptr, -1, nullptr, 1,
                                    nullptr, nullptr);
         }},
        {"float marker without points", [](Plain_Engine const& e, Recording_Device* d, PX_Rendition const* r) {
             e.draw_2d_polymarker(d, r, 2, static_cast<PX_Point const*>(nullptr), nullptr, -1, nullptr, 1, nullptr);
         }},
        {"polygon without points", [](Plain_Engine const& e, Recording_Device* d, PX_Rendition const* r) {
             e.draw_2d_polygon(d, r, 7, static_cast<PX_DCI_Point const*>(nullptr), nullptr);
         }},
    };
    for (auto const& c : cases) {
        device->calls.clear();
        c.call(*engine, device.get(), &rendition);
        for (Call const& call : device->calls)
            EXPECT_TRUE(call.points.empty()) << c.what;
    }
}

TEST_F(Shape_Fixture, ActionChoiceByColourKind)
{
    PX_DCI_Point const tri[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    struct Case {
        char const* what;
        int kind;
        bool colours, with_normals, with_parameters;
        int triangle_slot, line_slot;
        bool flag;
    } const cases[] = {
        {"uncoloured", -1, false, false, false, 12, 37, false},
        {"colorized true", 0, true, false, false, 17, 42, true},
        {"colorized false", 1, true, false, false, 17, 42, false},
        {"gouraud", 2, true, false, false, 22, 47, false},
        {"phong", 3, true, true, false, 27, 52, false},
        {"textured", 2, true, true, true, 32, 57, false},
        {"other kind", 7, true, false, false, 17, 42, true},
    };
    for (auto const& c : cases) {
        device->calls.clear();
        PX_RGB32 const* const col = c.colours ? colors : nullptr;
        PX_Vector const* const nor = c.with_normals ? normals : nullptr;
        PX_Parameter const* const par = c.with_parameters ? parameters : nullptr;
        engine->draw_2d_polytriangle(device.get(), &rendition, 3, tri, col, c.kind, par, 1, values, nor);
        engine->draw_2d_polyline(device.get(), &rendition, 3, tri, col, c.kind, par, 1, values, nor);
        ASSERT_EQ(device->calls.size(), 2u) << c.what;
        EXPECT_EQ(device->calls[0].slot, c.triangle_slot) << c.what;
        EXPECT_EQ(device->calls[1].slot, c.line_slot) << c.what;
        EXPECT_EQ(device->calls[0].flag, c.flag) << c.what;
    }
}

TEST_F(Shape_Fixture, MarkersUseMarkerActions)
{
    PX_DCI_Point const pts[2] = {{1, 1, 0}, {2, 2, 0}};
    rendition.set_marker_symbol(40);
    rendition.writeable_marker()->marker_shape = engine->marker_shape(1);
    struct Case {
        int kind;
        bool colours, parameters;
        int slot;
        bool flag;
    } const cases[] = {{1, true, false, 66, false}, {0, true, false, 66, true}, {-1, false, false, 62, false},
                       {2, true, true, 70, false}};
    for (auto const& c : cases) {
        device->calls.clear();
        engine->draw_2d_polymarker(device.get(), &rendition, 2, pts, c.colours ? colors : nullptr, c.kind,
                                   c.parameters ? parameters : nullptr, 1, nullptr);
        ASSERT_EQ(device->calls.size(), 1u);
        EXPECT_EQ(device->calls[0].slot, c.slot);
        EXPECT_EQ(device->calls[0].flag, c.flag);
        EXPECT_EQ(device->calls[0].marker_symbol, 4);
    }
    EXPECT_EQ(rendition.marker().marker_symbol, 40);
    EXPECT_FALSE(rendition.marker().marker_shape.empty());
}

TEST_F(Shape_Fixture, PlainFormsLeaveTheCallersRenditionAlone)
{
    PX_Parallel_Line_Set set(0, 0, 0, 1, 0, 0, nullptr);
    rendition.set_face_pattern(PX_Hatch_Pattern(1, &set, true));
    rendition.set_line_pattern(12);
    PX_DCI_Point const tri[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    engine->draw_2d_polytriangle(device.get(), &rendition, 3, tri, nullptr, -1, nullptr, 1, nullptr, nullptr);
    engine->draw_2d_polyline(device.get(), &rendition, 3, tri, nullptr, -1, nullptr, 1, nullptr, nullptr);
    ASSERT_EQ(device->calls.size(), 2u);
    EXPECT_EQ(device->calls[0].face_pattern, 64);
    EXPECT_FALSE(device->calls[0].hatch_present);
    EXPECT_EQ(device->calls[1].line_pattern, 0);
    EXPECT_EQ(rendition.face_pattern(), 75);
    EXPECT_FALSE(rendition.face().hatch_pattern.empty());
    EXPECT_EQ(rendition.line().line_pattern, 12);
}

TEST_F(Shape_Fixture, PolygonsAreTriangulated)
{
    PX_DCI_Point const square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    PX_RGB32 const colour(0xFF00FF00u);
    engine->draw_2d_polygon(device.get(), &rendition, 4, square, &colour);
    ASSERT_EQ(device->calls.size(), 2u);
    for (Call const& c : device->calls) {
        EXPECT_EQ(c.slot, 17);
        EXPECT_TRUE(c.flag);
        EXPECT_EQ(c.points.size(), 3u);
    }

    struct Case {
        int count;
        size_t calls;
    } const cases[] = {{0, 0}, {2, 0}, {-4, 0}, {3, 1}};
    for (auto const& c : cases) {
        device->calls.clear();
        engine->draw_2d_polygon(device.get(), &rendition, c.count, square, &colour);
        EXPECT_EQ(device->calls.size(), c.calls) << c.count;
    }
    device->calls.clear();
    PX_Point const fsquare[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    engine->draw_2d_polygon(device.get(), &rendition, 4, fsquare, nullptr);
    EXPECT_EQ(device->calls.size(), 2u);
    if (!device->calls.empty()) {
        EXPECT_EQ(device->calls[0].slot, 12);
    }
}

}  // namespace
