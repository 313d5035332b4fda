// The standard triangle strip action: whole-strip calls, runs, single
// triangles, culling, cutting planes, the unlit, textured and lit families,
// and release of everything on every way out.

#include "MeshTestSupport.h"

#include "pexal/PX_Cutting_Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace std2dtest {
long allocations();
}

using namespace meshtest;

namespace {

// Points along a zigzag inside the 0..99 window, z = 0 (w = 1).
std::vector<PX_Point> zigzag(int n, float x0 = 10.0f)
{
    std::vector<PX_Point> p;
    for (int i = 0; i < n; ++i)
        p.push_back(PX_Point{x0 + 5.0f * float(i), (i & 1) ? 30.0f : 10.0f, 0.0f});
    return p;
}

PX_Tristrip make_strip(std::vector<PX_Point> const& p) { return PX_Tristrip(int(p.size()), p.data(), true); }

PX_Tristrip make_strip_d(std::vector<PX_Point> const& p)
{
    std::vector<PX_Point_D> d;
    for (auto const& q : p)
        d.push_back(PX_Point_D{q.x, q.y, q.z});
    return PX_Tristrip(int(d.size()), d.data(), true);
}

void set_list(PX_Tristrip& t, std::vector<int> const& l)
{
    t.writeable()->set_connectivity(int(l.size()), l.data(), true, true);
}

// Face normals whose z alternates sign: face f faces the viewer (z < 0) when even.
void alternate_normals(PX_Tristrip& t, int faces)
{
    std::vector<PX_Vector> n;
    for (int f = 0; f < faces; ++f)
        n.push_back(PX_Vector{0.0f, 0.0f, (f & 1) ? 1.0f : -1.0f});
    t.writeable()->set_segment_normals(faces, n.data(), true);
}

struct Fixture : ::testing::Test {
    PX_Pointer<Recorder> dev = Recorder::make();
    PX_Rendition r = rendition(dev.get());
    void draw(PX_Tristrip const& t) { PV_Standard_Draw_3D_Tristrip(dev.get(), &r, &t); dev->finish(); }
    void TearDown() override { EXPECT_TRUE(dev->problems.empty()) << dev->problems.front(); }
};

using Tristrip = Fixture;

// ---------------------------------------------------------------- unlit

TEST_F(Tristrip, WholeStripGoesToOneCallByPrecisionAndPlace)
{
    struct Case {
        bool dbl;
        float x0;  // 95 puts later points outside the window
        int slot;
    } const cases[] = {{false, 10.0f, 11}, {false, 95.0f, 10}, {true, 10.0f, 14}, {true, 95.0f, 14}};
    for (auto const& c : cases) {
        dev->calls.clear();
        auto const p = zigzag(3, c.x0);
        PX_Tristrip t = c.dbl ? make_strip_d(p) : make_strip(p);
        draw(t);
        ASSERT_EQ(dev->calls.size(), 1u) << c.slot;
        EXPECT_EQ(dev->calls[0].slot, c.slot);
        EXPECT_EQ(dev->calls[0].count, 3);
        EXPECT_DOUBLE_EQ(dev->calls[0].points[2].x, double(p[2].x));
    }
}

TEST_F(Tristrip, NothingForTwoPointsOrAllOutside)
{
    PX_Tristrip two = make_strip(zigzag(2));
    draw(two);
    EXPECT_EQ(two.data()->connectivity, nullptr);  // not even the natural list was made
    auto p = zigzag(4);
    for (auto& q : p)
        q.x = -50.0f - q.x;
    draw(make_strip(p));
    EXPECT_TRUE(dev->calls.empty());
}

TEST_F(Tristrip, PointBehindSplitsTheStripIntoARunAndSingleTriangles)
{
    auto p = zigzag(6);
    p[4].z = -1.0f;  // w = 0: behind the near limit
    draw(make_strip(p));
    ASSERT_GE(dev->calls.size(), 1u);
    EXPECT_EQ(dev->calls[0].slot, 10);
    EXPECT_EQ(dev->calls[0].count, 4);  // triangles 0 and 1
    // Triangles 2 and 3 hold point 4: clipped one by one, through slot 10 too.
    EXPECT_EQ(dev->calls.size(), 3u);
    for (size_t i = 1; i < dev->calls.size(); ++i)
        EXPECT_EQ(dev->calls[i].slot, 10);
}

TEST_F(Tristrip, TrivialRejectEndsARun)
{
    auto p = zigzag(7);
    for (int i = 2; i <= 4; ++i)
        p[i].y = 200.0f;  // triangle 2 (points 2, 3, 4) lies above the window
    PX_Tristrip t = make_strip(p);
    set_list(t, natural_list(7));  // a given list: walked, not drawn whole
    draw(t);
    ASSERT_EQ(dev->calls.size(), 2u);
    EXPECT_EQ(dev->calls[0].count, 4);  // triangles 0, 1
    EXPECT_EQ(dev->calls[1].count, 4);  // triangles 3, 4
    EXPECT_DOUBLE_EQ(dev->calls[1].points[0].x, double(p[3].x));
}

TEST_F(Tristrip, CullingTable)
{
    struct Case {
        bool back, front;
        long triangles;
    } const cases[] = {{false, false, 4}, {true, false, 2}, {false, true, 2}, {true, true, 0}};
    for (auto const& c : cases) {
        dev->calls.clear();
        PX_Rendition rr = r;
        rr.writeable_misc()->back_face_culling = c.back;
        rr.writeable_misc()->advanced_options = c.front ? 0x10u : 0u;
        PX_Tristrip t = make_strip(zigzag(6));
        alternate_normals(t, 4);
        PV_Standard_Draw_3D_Tristrip(dev.get(), &rr, &t);
        EXPECT_EQ(dev->triangles(), c.triangles) << c.back << c.front;
        if (c.back || c.front) {
            for (auto const& call : dev->calls)
                EXPECT_EQ(call.count, 3);  // every other face is culled: no run longer than one triangle
        }
    }
}

TEST_F(Tristrip, EdgeOnFaceDrawnOnlyWithoutCulling)
{
    for (bool cull : {false, true}) {
        dev->calls.clear();
        PX_Rendition rr = r;
        rr.writeable_misc()->back_face_culling = cull;
        PX_Tristrip t = make_strip(zigzag(3));
        PX_Vector const n{0.0f, 1.0f, -5e-7f};
        t.writeable()->set_segment_normals(1, &n, true);
        PV_Standard_Draw_3D_Tristrip(dev.get(), &rr, &t);
        EXPECT_EQ(dev->triangles(), cull ? 0 : 1);
    }
}

TEST_F(Tristrip, CullingWithoutNormalsIsOffAndKeepsTheWholeStripCall)
{
    r.writeable_misc()->back_face_culling = true;
    draw(make_strip(zigzag(5)));
    ASSERT_EQ(dev->calls.size(), 1u);
    EXPECT_EQ(dev->calls[0].slot, 11);
    EXPECT_EQ(dev->calls[0].count, 5);
}

TEST_F(Tristrip, CuttingPlanesCutEachTriangleAndStayOnTheCallersRendition)
{
    PX_Cutting_Plane_Set planes(PX_Cutting_Plane(PX_Plane{0.0f, 0.0f, 1.0f, -100.0f}));  // keeps everything
    r.writeable_misc()->cutting_planes = planes;
    draw(make_strip(zigzag(5)));
    EXPECT_EQ(dev->calls.size(), 3u);  // one piece per triangle, no run
    for (auto const& c : dev->calls) {
        EXPECT_EQ(c.count, 3);
        EXPECT_FALSE(c.planes);
    }
    EXPECT_TRUE(r.misc().cutting_planes.same_body(planes));
}

TEST_F(Tristrip, RunsNeverSpanTwoStrips)
{
    PX_Tristrip t = make_strip(zigzag(6));
    // Strip 0 1 2 (face 0), strip 3 4 5 (face 1).
    set_list(t, {0, 1, -3, 0, 3, 4, -6, -2});
    draw(t);
    ASSERT_EQ(dev->calls.size(), 2u);
    EXPECT_EQ(dev->calls[0].count, 3);
    EXPECT_EQ(dev->calls[1].count, 3);
    EXPECT_EQ(dev->calls[0].slot, 10);  // a given list is walked, never drawn whole
}

TEST_F(Tristrip, SharedBodyWithoutListIsMadePrivate)
{
    PX_Tristrip t = make_strip(zigzag(4));
    PX_Tristrip other = t;
    draw(t);
    EXPECT_NE(t.data(), other.data());
    EXPECT_NE(t.data()->connectivity, nullptr);
    EXPECT_EQ(other.data()->connectivity, nullptr);
    EXPECT_EQ(other.data()->reference_count(), 1);
}

TEST_F(Tristrip, UnlitColourSources)
{
    // One segment colour: whole strip with the one-colour flag, runs with one colour per triangle.
    PX_Tristrip t = make_strip(zigzag(5));
    PX_RGB32 const red(255, 0, 0);
    t.writeable()->set_segment_colors(1, &red, true);
    draw(t);
    ASSERT_EQ(dev->calls.size(), 1u);
    EXPECT_EQ(dev->calls[0].slot, 16);
    EXPECT_TRUE(dev->calls[0].one);
    EXPECT_EQ(dev->calls[0].colours[0], red);

    dev->calls.clear();
    auto p = zigzag(5);
    p[4].z = -1.0f;
    PX_Tristrip u = make_strip(p);
    u.writeable()->set_segment_colors(1, &red, true);
    draw(u);
    ASSERT_FALSE(dev->calls.empty());
    EXPECT_EQ(dev->calls[0].slot, 15);
    EXPECT_FALSE(dev->calls[0].one);
    EXPECT_EQ(dev->calls[0].colours, (std::vector<PX_RGB32>{red, red}));

    // Vertex RGBA only: drawn Gouraud from packed colours made in the body.
    dev->calls.clear();
    PX_Tristrip v = make_strip(zigzag(3));
    std::vector<PX_RGBA> rgba(3, PX_RGBA{0.0f, 1.0f, 0.0f, 1.0f});
    v.writeable()->set_vertex_colors(rgba.data(), true);
    draw(v);
    ASSERT_EQ(dev->calls.size(), 1u);
    EXPECT_EQ(dev->calls[0].slot, 21);
    ASSERT_NE(v.data()->vertex_rgb32, nullptr);
    EXPECT_EQ(dev->calls[0].colours[1], PX_RGB32(0, 255, 0));
}

TEST_F(Tristrip, SegmentColoursFollowTheFaceIndexInRuns)
{
    auto p = zigzag(6);
    p[5].z = -1.0f;  // no whole-strip call
    PX_Tristrip t = make_strip(p);
    std::vector<PX_RGB32> colours{PX_RGB32(1, 0, 0), PX_RGB32(2, 0, 0), PX_RGB32(3, 0, 0), PX_RGB32(4, 0, 0)};
    t.writeable()->set_segment_colors(4, colours.data(), true);
    draw(t);
    ASSERT_FALSE(dev->calls.empty());
    EXPECT_EQ(dev->calls[0].count, 5);
    EXPECT_EQ(dev->calls[0].colours, (std::vector<PX_RGB32>{colours[0], colours[1], colours[2]}));
}

TEST_F(Tristrip, ScratchArraysMoveToTheHeapAbove64Points)
{
    PX_Pointer<Recorder> quiet = Recorder::make();
    quiet->silent = true;
    PX_Rendition rr = rendition(quiet.get());
    for (int n : {64, 65}) {
        auto p = zigzag(n, 0.0f);
        for (auto& q : p)
            q.x = std::fmod(q.x, 90.0f);
        PX_Tristrip t = make_strip(p);
        t.writeable()->set_natural_connectivity(2);
        PV_Standard_Draw_3D_Tristrip(quiet.get(), &rr, &t);  // warm up
        long const before = std2dtest::allocations();
        PV_Standard_Draw_3D_Tristrip(quiet.get(), &rr, &t);
        long const used = std2dtest::allocations() - before;
        if (n == 64)
            EXPECT_EQ(used, 0);
        else
            EXPECT_EQ(used, 3);  // codes, w and device points
    }
}

// ---------------------------------------------------------------- textured

struct Textured : Fixture {
    Counting_Shader* shader = new Counting_Shader(true);
    void SetUp() override { r.set_shader(Shader_Handle(shader)); }
    PX_Tristrip strip(int n, int width = 1)
    {
        PX_Tristrip t = make_strip(zigzag(n));
        std::vector<PX_Parameter> par;
        for (int i = 0; i < n * width; ++i)
            par.push_back(PX_Parameter{float(i), 0.5f, 0.0f});
        t.writeable()->set_vertex_parameters(par.data(), width, true);
        return t;
    }
};

TEST_F(Textured, WholeStripWithVertexNormals)
{
    PX_Tristrip t = strip(5);
    std::vector<PX_Vector> n(5, PX_Vector{0.0f, 0.0f, -1.0f});
    t.writeable()->set_vertex_normals(n.data(), true);
    draw(t);
    ASSERT_EQ(dev->calls.size(), 1u);
    Call const& c = dev->calls[0];
    EXPECT_EQ(c.slot, 31);
    EXPECT_EQ(c.count, 5);
    EXPECT_FALSE(c.has_colours);
    ASSERT_TRUE(c.has_normals);
    EXPECT_FLOAT_EQ(c.normals[4].z, -1.0f);
    EXPECT_EQ(c.width, 1);
    EXPECT_FLOAT_EQ(c.parameters[3].u, 3.0f);
    EXPECT_FLOAT_EQ(c.w[0], 1.0f);
}

TEST_F(Textured, FlatModeUsesFaceNormalsOneCallPerTriangle)
{
    r.set_lighting_interpolation(1);
    PX_Tristrip t = strip(5);
    std::vector<PX_Vector> n(5, PX_Vector{0.0f, 0.0f, -1.0f});
    t.writeable()->set_vertex_normals(n.data(), true);
    std::vector<PX_Vector> fn{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    t.writeable()->set_segment_normals(3, fn.data(), true);
    draw(t);
    ASSERT_EQ(dev->calls.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        Call const& c = dev->calls[size_t(f)];
        EXPECT_EQ(c.slot, 30);
        EXPECT_EQ(c.count, 3);
        for (auto const& v : c.normals) {
            EXPECT_FLOAT_EQ(v.x, fn[size_t(f)].x);
            EXPECT_FLOAT_EQ(v.y, fn[size_t(f)].y);
        }
        EXPECT_FLOAT_EQ(c.parameters[0].u, float(f));
    }
}

TEST_F(Textured, OneSegmentColourGivesPerTriangleCallsWithThatColour)
{
    PX_Tristrip t = strip(5);
    PX_RGB32 const blue(0, 0, 255);
    t.writeable()->set_segment_colors(1, &blue, true);
    draw(t);
    ASSERT_EQ(dev->calls.size(), 3u);
    for (auto const& c : dev->calls)
        EXPECT_EQ(c.colours, (std::vector<PX_RGB32>{blue, blue, blue}));
}

TEST_F(Textured, VertexColoursOffFallsToFaceColours)
{
    r.writeable_misc()->advanced_options = 0x40;
    PX_Tristrip t = strip(4);
    std::vector<PX_RGB32> vc(4, PX_RGB32(9, 9, 9));
    t.writeable()->set_vertex_colors(vc.data(), true);
    std::vector<PX_RGB32> sc{PX_RGB32(1, 0, 0), PX_RGB32(2, 0, 0)};
    t.writeable()->set_segment_colors(2, sc.data(), true);
    draw(t);
    ASSERT_EQ(dev->calls.size(), 2u);
    EXPECT_EQ(dev->calls[1].colours[0], sc[1]);
}

TEST_F(Textured, ParameterWidthTwoInRunsAndSingles)
{
    auto p = zigzag(5);
    p[4].z = -1.0f;
    PX_Tristrip t = make_strip(p);
    std::vector<PX_Parameter> par;
    for (int i = 0; i < 10; ++i)
        par.push_back(PX_Parameter{float(i), 0.0f, 0.0f});
    t.writeable()->set_vertex_parameters(par.data(), 2, true);
    draw(t);
    ASSERT_FALSE(dev->calls.empty());
    Call const& run = dev->calls[0];
    EXPECT_EQ(run.count, 4);
    EXPECT_EQ(run.width, 2);
    ASSERT_EQ(run.parameters.size(), 8u);
    EXPECT_FLOAT_EQ(run.parameters[7].u, 7.0f);
    for (size_t i = 1; i < dev->calls.size(); ++i)
        EXPECT_EQ(dev->calls[i].width, 2);
}

TEST_F(Textured, NoTextureMeansNotTextured)
{
    r.set_shader(Shader_Handle(new Counting_Shader(false)));
    draw(strip(4));
    ASSERT_EQ(dev->calls.size(), 1u);
    EXPECT_EQ(dev->calls[0].slot, 11);
}

// ---------------------------------------------------------------- lit

struct Lit : Fixture {
    Counting_Shader* shader = new Counting_Shader(false);
    void SetUp() override
    {
        r.set_shader(Shader_Handle(shader));
        add_light(r);
    }
    PX_Tristrip strip(int n, bool vertex_normals = true, bool dbl = false)
    {
        PX_Tristrip t = dbl ? make_strip_d(zigzag(n)) : make_strip(zigzag(n));
        if (vertex_normals) {
            std::vector<PX_Vector> vn(size_t(n), PX_Vector{0.0f, 0.0f, -1.0f});
            t.writeable()->set_vertex_normals(vn.data(), true);
        }
        return t;
    }
};

TEST_F(Lit, PhongRunsByPrecision)
{
    r.set_lighting_interpolation(3);
    for (bool dbl : {false, true}) {
        dev->calls.clear();
        draw(strip(5, true, dbl));
        ASSERT_EQ(dev->calls.size(), 1u);
        Call const& c = dev->calls[0];
        EXPECT_EQ(c.slot, dbl ? 29 : 25);
        EXPECT_EQ(c.count, 5);
        EXPECT_EQ(c.has_world, !dbl);
        EXPECT_TRUE(c.has_w);
        EXPECT_FALSE(c.has_colours);
        ASSERT_EQ(c.normals.size(), 5u);
    }
    EXPECT_EQ(shader->calls, 0);  // the Phong actions light per pixel
}

TEST_F(Lit, PhongFaceColoursOneCallPerTriangle)
{
    r.set_lighting_interpolation(3);
    PX_Tristrip t = strip(4);
    std::vector<PX_RGB32> sc{PX_RGB32(1, 0, 0), PX_RGB32(2, 0, 0)};
    t.writeable()->set_segment_colors(2, sc.data(), true);
    draw(t);
    ASSERT_EQ(dev->calls.size(), 2u);
    EXPECT_EQ(dev->calls[1].colours, (std::vector<PX_RGB32>{sc[1], sc[1], sc[1]}));
    EXPECT_EQ(dev->calls[1].normals.size(), 3u);
}

TEST_F(Lit, PhongWithoutVertexNormalsIsFlat)
{
    r.set_lighting_interpolation(3);
    PX_Tristrip t = strip(4, false);
    std::vector<PX_Vector> fn(2, PX_Vector{0.0f, 0.0f, -1.0f});
    t.writeable()->set_segment_normals(2, fn.data(), true);
    draw(t);
    ASSERT_EQ(dev->calls.size(), 1u);
    EXPECT_EQ(dev->calls[0].slot, 16);
    EXPECT_FALSE(dev->calls[0].one);
    EXPECT_EQ(dev->calls[0].colours.size(), 2u);
    EXPECT_EQ(shader->calls, 2);  // each face once
}

TEST_F(Lit, GouraudLightsEachVertexOncePerSide)
{
    struct Case {
        bool cull;
        bool alternate;
        long shades;
        size_t calls;
    } const cases[] = {
        {false, false, 6, 1},  // one side: each vertex once, one run
        {false, true, 10, 4},  // sides alternate: every triangle its own run; inner vertices lit twice
        {true, true, 5, 2},    // culled faces turned away: the kept ones each light their corners once
    };
    for (auto const& c : cases) {
        dev->calls.clear();
        shader->calls = 0;
        PX_Rendition rr = r;
        rr.writeable_misc()->back_face_culling = c.cull;
        PX_Tristrip t = strip(6);
        if (c.alternate)
            alternate_normals(t, 4);
        PV_Standard_Draw_3D_Tristrip(dev.get(), &rr, &t);
        EXPECT_EQ(shader->calls, c.shades) << c.cull << c.alternate;
        EXPECT_EQ(dev->calls.size(), c.calls) << c.cull << c.alternate;
        for (auto const& call : dev->calls)
            EXPECT_EQ(call.slot, 20);
    }
}

TEST_F(Lit, FlatWithVertexColoursOffIsColorized)
{
    r.set_lighting_interpolation(1);
    r.writeable_misc()->advanced_options = 0x40;
    PX_Tristrip t = strip(4);
    std::vector<PX_RGB32> vc(4, PX_RGB32(200, 0, 0));
    t.writeable()->set_vertex_colors(vc.data(), true);
    draw(t);
    ASSERT_EQ(dev->calls.size(), 1u);
    EXPECT_EQ(dev->calls[0].slot, 16);
}

TEST_F(Lit, FlatWithVertexColoursLightsEveryCorner)
{
    r.set_lighting_interpolation(1);
    PX_Tristrip t = strip(4);
    std::vector<PX_RGBA> vc(4, PX_RGBA{1.0f, 0.0f, 0.0f, 1.0f});
    t.writeable()->set_vertex_colors(vc.data(), true);
    draw(t);
    ASSERT_EQ(dev->calls.size(), 2u);
    for (auto const& c : dev->calls) {
        EXPECT_EQ(c.slot, 20);
        EXPECT_EQ(c.count, 3);
    }
    EXPECT_EQ(shader->calls, 6);
}

TEST_F(Lit, OneSegmentColourLightsEachFaceWithItsOwnNormal)
{
    r.set_lighting_interpolation(1);
    PX_Tristrip t = strip(4, false);
    std::vector<PX_Vector> fn{{0, 0, -1}, {0.6f, 0, -0.8f}};
    t.writeable()->set_segment_normals(2, fn.data(), true);
    PX_RGBA const white{1, 1, 1, 1};
    t.writeable()->set_segment_colors(1, &white, true);
    draw(t);
    ASSERT_EQ(dev->calls.size(), 1u);
    ASSERT_EQ(dev->calls[0].colours.size(), 2u);
    EXPECT_NE(dev->calls[0].colours[0], dev->calls[0].colours[1]);
}

TEST_F(Lit, DoublePrecisionPathsUseThe2DDSlots)
{
    struct Case {
        int mode;
        bool vertex_normals;
        int slot;
    } const cases[] = {{0, true, 24}, {1, false, 19}, {3, true, 29}};
    for (auto const& c : cases) {
        dev->calls.clear();
        PX_Rendition rr = r;
        rr.set_lighting_interpolation(c.mode);
        PX_Tristrip t = strip(5, c.vertex_normals, true);
        if (!c.vertex_normals) {
            std::vector<PX_Vector> fn(3, PX_Vector{0.0f, 0.0f, -1.0f});
            t.writeable()->set_segment_normals(3, fn.data(), true);
        }
        PV_Standard_Draw_3D_Tristrip(dev.get(), &rr, &t);
        ASSERT_EQ(dev->calls.size(), 1u) << c.mode;
        EXPECT_EQ(dev->calls[0].slot, c.slot);
        EXPECT_EQ(dev->calls[0].count, 5);
    }
}

// ---------------------------------------------------------------- release and bad input

struct Counts {
    int rendition, misc, shader, strip;
};

Counts counts(PX_Rendition const& r, PX_Tristrip const& t)
{
    return Counts{r.data()->reference_count(), r.misc().reference_count(),
                  r.colors().front_shader.body() ? r.colors().front_shader.body()->reference_count() : 0,
                  t.data()->reference_count()};
}

TEST_F(Lit, ThrowingActionReleasesEverything)
{
    PX_Cutting_Plane_Set planes(PX_Cutting_Plane(PX_Plane{0.0f, 0.0f, 1.0f, -100.0f}));
    for (int mode : {0, 1, 3})
        for (bool cut : {false, true})
            for (int at = 1; at <= 3; ++at) {
                PX_Rendition rr = r;
                rr.set_lighting_interpolation(mode);
                if (cut)
                    rr.writeable_misc()->cutting_planes = planes;
                auto p = zigzag(70);
                p[7].z = -1.0f;
                PX_Tristrip t = make_strip(p);
                std::vector<PX_Vector> vn(70, PX_Vector{0.0f, 0.0f, -1.0f});
                t.writeable()->set_vertex_normals(vn.data(), true);
                t.writeable()->set_natural_connectivity(2);
                t.writeable()->generate_segment_normals(2);
                Counts const before = counts(rr, t);
                dev->call_number = 0;
                dev->throw_at = at;
                EXPECT_THROW(PV_Standard_Draw_3D_Tristrip(dev.get(), &rr, &t), std::runtime_error);
                dev->throw_at = 0;
                dev->calls.clear();
                Counts const after = counts(rr, t);
                EXPECT_EQ(after.rendition, before.rendition);
                EXPECT_EQ(after.misc, before.misc);
                EXPECT_EQ(after.shader, before.shader);
                EXPECT_EQ(after.strip, before.strip);
                EXPECT_TRUE(rr.misc().cutting_planes.same_body(cut ? planes : PX_Cutting_Plane_Set()));
            }
}

// Seeded random tristrips with bad lists, odd counts, NaN and huge values.
TEST(TristripFuzz, BadInputStaysSafe)
{
    std::mt19937 rng(20261217);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    PX_Pointer<Recorder> dev = Recorder::make();
    dev->keep = false;
    PX_Cutting_Plane_Set planes(PX_Cutting_Plane(PX_Plane{0.3f, 0.2f, 0.0f, -40.0f}));
    float const special[] = {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f,
                             std::numeric_limits<float>::infinity(), 0.0f};
    for (int iteration = 0; iteration < 400; ++iteration) {
        PX_Rendition r = rendition(dev.get());
        Counting_Shader* shader = new Counting_Shader(pick(3) == 0);
        if (pick(4) != 0)
            r.set_shader(Shader_Handle(shader));
        else
            delete shader;
        if (pick(2))
            add_light(r);
        r.set_lighting_interpolation(pick(4));
        r.writeable_misc()->back_face_culling = pick(3) == 0;
        r.writeable_misc()->advanced_options = uint32_t(pick(2) * 0x10 | pick(2) * 0x40 | pick(2) * 0x80);
        if (pick(4) == 0)
            r.writeable_misc()->cutting_planes = planes;
        PX_Rendition const original = r;
        PX_Net_Data const* const body = r.data();
        int const rendition_count = body->reference_count();

        int const n = pick(4) == 0 ? pick(4) : 3 + pick(90);
        std::vector<PX_Point> p;
        for (int i = 0; i < n; ++i) {
            PX_Point q{uni(-20, 120), uni(-20, 120), uni(-1.5f, 1.0f)};
            if (pick(20) == 0)
                (pick(2) ? q.x : q.z) = special[pick(5)];
            p.push_back(q);
        }
        bool const dbl = pick(3) == 0;
        PX_Tristrip t = dbl ? make_strip_d(p) : make_strip(p);
        int const faces = std::max(0, n - 2);
        if (pick(2) && n > 0) {
            // A strip list, sometimes damaged.
            std::vector<int> l = natural_list(std::max(n, 3));
            int const damage = pick(5);
            if (damage == 1 && l.size() > 4)
                l.resize(l.size() - 2);  // no terminator
            if (damage == 2)
                l[size_t(pick(int(l.size())))] = n + pick(5);  // index beyond the points
            if (damage == 3)
                l[size_t(pick(int(l.size())))] = -n - 3 - pick(5);
            set_list(t, l);
        }
        if (pick(2) && n > 0) {
            std::vector<PX_Vector> vn;
            for (int i = 0; i < n; ++i)
                vn.push_back(PX_Vector{uni(-1, 1), uni(-1, 1), pick(30) == 0 ? special[pick(5)] : uni(-1, 1)});
            t.writeable()->set_vertex_normals(vn.data(), true);
        }
        if (pick(3) == 0) {
            int const count = pick(3) == 0 ? pick(2) : std::max(0, faces - pick(3));
            std::vector<PX_Vector> sn(size_t(std::max(count, 1)), PX_Vector{0, 0, -1});
            t.writeable()->set_segment_normals(count, sn.data(), true);
        }
        int const colours = pick(3);
        if (colours == 1 && n > 0) {
            std::vector<PX_RGBA> vc(size_t(n), PX_RGBA{uni(0, 1), special[pick(5)], 2.0f, 1.0f});
            t.writeable()->set_vertex_colors(vc.data(), true);
        } else if (colours == 2) {
            int const count = pick(3) == 0 ? pick(2) : std::max(0, faces - pick(3));
            std::vector<PX_RGB32> sc(size_t(std::max(count, 1)), PX_RGB32(1, 2, 3));
            t.writeable()->set_segment_colors(count, sc.data(), true);
        }
        if (pick(2) && n > 0) {
            int const width = pick(4) == 0 ? pick(2) : 1 + pick(pick(5) == 0 ? 40 : 3);
            std::vector<PX_Parameter> par(size_t(n) * size_t(std::max(width, 1)), PX_Parameter{0.5f, 0.5f, 0.0f});
            t.writeable()->set_vertex_parameters(par.data(), width, true);
        }
        PV_Standard_Draw_3D_Tristrip(dev.get(), &r, &t);
        dev->finish();
        ASSERT_TRUE(dev->problems.empty()) << iteration << ": " << dev->problems.front();
        EXPECT_EQ(r.data(), body);
        EXPECT_EQ(body->reference_count(), rendition_count);
        EXPECT_EQ(r.misc().cutting_planes.same_body(planes), original.misc().cutting_planes.same_body(planes));
        EXPECT_EQ(t.data()->reference_count(), 1);
    }
    EXPECT_GT(dev->call_number, 300);  // the generator does reach the actions
}

}  // namespace
