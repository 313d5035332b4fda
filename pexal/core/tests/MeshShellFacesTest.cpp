// The lit and textured face phases of shells, driven by a small frame of the
// test's own (transform, completion of the body, cutting planes, facing values,
// per-face material and phase choice) that leaves the world normals to the
// phases, so that they must make what they read.

#include "MeshTestSupport.h"

#include "../src/standard/PV_3D_Mesh_Support.h"
#include "../src/standard/PV_Mesh_Faces.h"
#include "pexal/PV_3D_Routines.h"
#include "pexal/PX_Cutting_Plane.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace meshtest;
using pv3d::Face_Phase;

namespace std2dtest {
long allocations();
}

namespace {

// Draws every face of the shell through the lit and textured phases (unlit
// faces are skipped). Returns false when the shell is refused.
template <class P>
bool draw_faces(PX_Renderer_Data const* renderer, PX_Rendition const& rendition, PX_Shell& shell)
{
    PX_Complex_Segment_Set_Data* b = shell.data();
    int const n = b->count;
    if (n < 3)
        return false;
    PX_Rendition work(rendition);
    pv3d::Scratch<short> codes;
    pv3d::Scratch<float> w;
    pv3d::Scratch<P> dev;
    short any = 0;
    int inside;
    if constexpr (std::is_same_v<P, PX_Point>)
        inside = PV_Transform_And_Clip(&rendition, n, b->points, dev.reserve(n), w.reserve(n), codes.reserve(n), &any);
    else
        inside =
            PV_Transform_And_Clip(&rendition, n, b->points_d, dev.reserve(n), w.reserve(n), codes.reserve(n), &any);
    if (inside == 0)
        return false;
    if (b->connectivity == nullptr) {
        b = shell.writeable();
        b->set_natural_connectivity();
    }
    long long used = 0;
    if (!pv3d::lengths_fit(*b, used))
        return false;
    if (b->segment_normal_indices == nullptr && used > 0) {
        b = shell.writeable();
        b->generate_segment_normal_indices();
    }
    if (!pv3d::Index_Lists(*b).valid(*b, used))
        return false;

    PX_Cutting_Plane_Set planes;
    if (rendition.misc().cutting_planes.count() > 0) {
        planes = rendition.misc().cutting_planes;
        planes->validate_screen_planes(rendition.transform().world_to_device);
        work.writeable_misc()->cutting_planes.release();
    }
    pvmesh::Shell_Buffers<P> buffers;
    pvmesh::Shell_Context<P> c;
    c.renderer = renderer;
    c.work = &work;
    c.handle = &shell;
    c.planes = planes.empty() ? nullptr : &planes;
    c.points = n;
    c.inside = inside;
    c.dev = dev.get();
    c.w = w.get();
    c.codes = codes.get();
    c.culling = pv3d::culling_of(&rendition);
    bool const lights = !rendition.colors().lights.empty();
    int const mode = rendition.misc().lighting_interpolation;
    std::vector<float> facing;
    if (c.culling.active() || ((b->vertex_normals != nullptr || b->segment_normals != nullptr) && lights)) {
        if (b->segment_normals == nullptr && b->vertex_normals != nullptr) {
            b = shell.writeable();
            b->generate_segment_normals(2);
            if (!pv3d::Index_Lists(*b).valid(*b, used))
                return false;
        }
        if (b->segment_normals != nullptr) {
            // The test renditions' projected matrix is the identity: the facing value is the normal's z.
            facing.assign(size_t(b->segment_normal_count), 0.0f);
            for (int s = 0; s < b->segment_normal_count; ++s)
                facing[size_t(s)] = b->segment_normals[s].z;
            c.facing = facing.data();
        } else
            c.culling = pv3d::Culling{};
    }
    c.whole_strip = b->natural && (any & pv3d::Behind) == 0 && c.planes == nullptr;
    int longest = 3;
    for (int f = 0; f < b->segment_count; ++f)
        longest = std::max(longest, b->segment_lengths[f]);
    c.capacity = longest;
    c.buffers = &buffers;
    c.body = b;

    long long at = 0;
    for (int f = 0; f < c.body->segment_count; ++f) {
        b = c.body;
        int const len = b->segment_lengths[f];
        pv3d::Index_Lists const lists(*b);
        PX_Shader shader = pv3d::material_of(*b, lists, f);
        if (!shader.empty())
            work.set_shader(shader);
        else
            shader = work.colors().front_shader;
        if (len >= 3) {
            bool const has_vn = b->vertex_normals != nullptr, has_sn = b->segment_normals != nullptr;
            bool textured = false;
            if (b->vertex_parameters != nullptr && shader.data() != nullptr)
                textured = !shader.data()->diffuse_texture().empty();
            pvmesh::Shell_Face const face{len,
                                          lists.vertex + at,
                                          lists.vertex_color + at,
                                          lists.vertex_normal + at,
                                          lists.vertex_parameter + at,
                                          lists.segment_color + at,
                                          lists.segment_normal + at};
            if (textured)
                pvmesh::draw_textured_face(mode != 1 && has_vn ? Face_Phase::Textured_Vertex_Normals
                                           : has_sn            ? Face_Phase::Textured_Segment_Normals
                                                               : Face_Phase::Textured_No_Normals,
                                           c, face);
            else if (lights && (mode == 1 ? has_sn : (has_vn || has_sn)))
                pvmesh::draw_lit_face(mode == 3 && has_vn        ? Face_Phase::Lit_Phong
                                      : (mode == 1 || !has_vn) ? Face_Phase::Lit_Flat
                                                               : Face_Phase::Lit_Gouraud,
                                      c, face);
        }
        at += len;
    }
    return true;
}

// A zigzag face of n corners in the window, z = 0.
std::vector<PX_Point> zigzag(int n)
{
    std::vector<PX_Point> p;
    for (int i = 0; i < n; ++i)
        p.push_back(PX_Point{5.0f + float(i % 90), (i & 1) ? 30.0f : 10.0f, 0.0f});
    return p;
}

PX_Shell make_shell(std::vector<PX_Point> const& p, bool dbl = false)
{
    if (!dbl)
        return PX_Shell(int(p.size()), p.data(), true);
    std::vector<PX_Point_D> d;
    for (auto const& q : p)
        d.push_back(PX_Point_D{q.x, q.y, q.z});
    return PX_Shell(int(d.size()), d.data(), true);
}

void set_vertex_normals(PX_Shell& s, float z = -1.0f)
{
    std::vector<PX_Vector> vn(size_t(s.data()->count), PX_Vector{0.0f, 0.0f, z});
    s.writeable()->set_vertex_normals(s.data()->count, vn.data(), true);
}

void set_parameters(PX_Shell& s, int width)
{
    std::vector<PX_Parameter> par;
    for (int i = 0; i < s.data()->count * width; ++i)
        par.push_back(PX_Parameter{float(i), 0.5f, 0.0f});
    s.writeable()->set_vertex_parameters(s.data()->count, par.data(), width, true);
}

struct Faces : ::testing::Test {
    PX_Pointer<Recorder> dev = Recorder::make();
    PX_Rendition r = rendition(dev.get());
    Counting_Shader* shader = new Counting_Shader(false);
    void SetUp() override
    {
        r.set_shader(Shader_Handle(shader));
        add_light(r);
    }
    void draw(PX_Shell& s, bool dbl = false)
    {
        if (dbl)
            draw_faces<PX_Point_D>(dev.get(), r, s);
        else
            draw_faces<PX_Point>(dev.get(), r, s);
        dev->finish();
    }
    void TearDown() override { EXPECT_TRUE(dev->problems.empty()) << dev->problems.front(); }
};

// ---------------------------------------------------------------- Phong

TEST_F(Faces, PhongRunByPrecision)
{
    r.set_lighting_interpolation(3);
    for (bool dbl : {false, true}) {
        dev->calls.clear();
        PX_Shell s = make_shell(zigzag(5), dbl);
        set_vertex_normals(s);
        draw(s, dbl);
        ASSERT_EQ(dev->calls.size(), 1u);
        Call const& c = dev->calls[0];
        EXPECT_EQ(c.slot, dbl ? 29 : 25);
        EXPECT_EQ(c.count, 5);
        EXPECT_TRUE(c.has_world);
        EXPECT_DOUBLE_EQ(c.world[3].x, double(zigzag(5)[3].x));
        ASSERT_EQ(c.normals.size(), 5u);
        EXPECT_FLOAT_EQ(c.normals[2].z, -1.0f);
        EXPECT_FALSE(c.has_colours);
    }
}

TEST_F(Faces, PhongFifthCornerBehind)
{
    r.set_lighting_interpolation(3);
    auto p = zigzag(6);
    p[4].z = -1.0f;
    PX_Shell s = make_shell(p);
    set_vertex_normals(s);
    draw(s);
    ASSERT_EQ(dev->calls.size(), 3u);
    EXPECT_EQ(dev->calls[0].slot, 25);
    EXPECT_EQ(dev->calls[0].count, 4);
    for (int i = 1; i < 3; ++i)
        EXPECT_TRUE(dev->calls[size_t(i)].has_normals);  // the clipped pieces keep their normals
}

TEST_F(Faces, PhongSegmentColoursWhenVertexColoursAreOff)
{
    r.set_lighting_interpolation(3);
    r.writeable_misc()->advanced_options = 0x40;
    PX_Shell s = make_shell(zigzag(5));
    set_vertex_normals(s);
    std::vector<PX_RGB32> vc(5, PX_RGB32(9, 9, 9));
    s.writeable()->set_vertex_colors(5, vc.data(), true);
    std::vector<PX_RGB32> sc{PX_RGB32(0, 0, 1), PX_RGB32(0, 0, 2), PX_RGB32(0, 0, 3), PX_RGB32(0, 0, 4),
                             PX_RGB32(0, 0, 5)};
    s.writeable()->set_segment_colors(5, sc.data(), true);
    draw(s);
    ASSERT_EQ(dev->calls.size(), 3u);
    for (int t = 0; t < 3; ++t)  // triangle t takes the colour of its last corner t + 2
        EXPECT_EQ(dev->calls[size_t(t)].colours,
                  (std::vector<PX_RGB32>{sc[size_t(t) + 2], sc[size_t(t) + 2], sc[size_t(t) + 2]}));
}

TEST_F(Faces, PhongPacksVertexRgbaIntoTheBody)
{
    r.set_lighting_interpolation(3);
    PX_Shell s = make_shell(zigzag(3));
    set_vertex_normals(s);
    std::vector<PX_RGBA> vc(3, PX_RGBA{1.0f, 0.0f, 0.0f, 1.0f});
    s.writeable()->set_vertex_colors(3, vc.data(), true);
    draw(s);
    ASSERT_NE(s.data()->vertex_rgb32, nullptr);
    ASSERT_EQ(dev->calls.size(), 1u);
    EXPECT_EQ(dev->calls[0].colours[0], PX_RGB32(255, 0, 0));
}

TEST_F(Faces, BothCullingFlagsDrawNothing)
{
    for (int mode : {1, 2, 3}) {
        dev->calls.clear();
        PX_Rendition rr = r;
        rr.set_lighting_interpolation(mode);
        rr.writeable_misc()->back_face_culling = true;
        rr.writeable_misc()->advanced_options = 0x10;
        PX_Shell s = make_shell(zigzag(6));
        set_vertex_normals(s);
        draw_faces<PX_Point>(dev.get(), rr, s);
        EXPECT_TRUE(dev->calls.empty()) << mode;
        EXPECT_EQ(shader->calls, 0);
    }
}

// A shell whose longest face passes 64 corners, with a textured and a lit
// face: every gather buffer moves to the heap on its own need.
TEST_F(Faces, LongFacesMixingTexturedAndLit)
{
    for (int mode : {0, 1, 3}) {
        dev->calls.clear();
        PX_Rendition rr = r;
        rr.set_lighting_interpolation(mode);
        int const n = 80;
        auto p = zigzag(n);
        PX_Shell s = make_shell(p);
        set_vertex_normals(s);
        set_parameters(s, 2);
        std::vector<int> lengths{70, 10};
        std::vector<int> indices;
        for (int i = 0; i < n; ++i)
            indices.push_back(i);
        s.writeable()->set_indices(2, lengths.data(), indices.data(), true);
        PX_Material const materials[2] = {PX_Material(new Counting_Shader(true)), PX_Material(new Counting_Shader(false))};
        s.writeable()->set_materials(2, materials, true);
        std::vector<PX_RGBA> vc(size_t(n), PX_RGBA{0.0f, 1.0f, 0.0f, 1.0f});
        s.writeable()->set_vertex_colors(n, vc.data(), true);
        p[40].z = -1.0f;  // break the long face
        draw_faces<PX_Point>(dev.get(), rr, s);
        dev->finish();
        EXPECT_GE(dev->triangles(), 60) << mode;
        bool textured = false, lit = false;
        for (auto const& c : dev->calls) {
            textured = textured || c.slot == 30 || c.slot == 31;
            lit = lit || c.slot == 25 || c.slot == 20 || c.slot == 15;
        }
        EXPECT_TRUE(textured && lit) << mode;
    }
}

// ---------------------------------------------------------------- flat

TEST_F(Faces, FlatLightingBySubPath)
{
    r.set_lighting_interpolation(1);
    struct Case {
        bool vertex_colours;
        int slot;
        long shades_per_triangle;
    } const cases[] = {{true, 20, 3}, {false, 15, 1}};
    for (auto const& c : cases) {
        dev->calls.clear();
        shader->calls = 0;
        PX_Shell s = make_shell(zigzag(5));
        set_vertex_normals(s);
        if (c.vertex_colours) {
            std::vector<PX_RGB32> vc(5, PX_RGB32(200, 100, 0));
            s.writeable()->set_vertex_colors(5, vc.data(), true);
        }
        draw(s);
        ASSERT_EQ(dev->calls.size(), 3u);
        for (auto const& call : dev->calls) {
            EXPECT_EQ(call.slot, c.slot);
            EXPECT_EQ(call.count, 3);
            if (c.slot == 15) {
                EXPECT_TRUE(call.one);
            }
        }
        EXPECT_EQ(shader->calls, 3 * c.shades_per_triangle);
        if (c.vertex_colours) {
            EXPECT_NE(s.data()->vertex_rgba, nullptr);  // float colours made for lighting
        }
    }
}

// ---------------------------------------------------------------- Gouraud

TEST_F(Faces, GouraudWindowsLightSharedCornersOnce)
{
    struct Case {
        bool alternate;
        long shades;
        size_t calls;
    } const cases[] = {{false, 6, 1}, {true, 10, 4}};
    for (auto const& c : cases) {
        dev->calls.clear();
        shader->calls = 0;
        PX_Shell s = make_shell(zigzag(6));
        set_vertex_normals(s);
        if (c.alternate) {
            std::vector<PX_Vector> sn;
            for (int k = 0; k < 6; ++k)
                sn.push_back(PX_Vector{0.0f, 0.0f, (k & 1) ? -1.0f : 1.0f});  // triangle t at corner t + 2
            s.writeable()->set_segment_normals(6, sn.data(), true);
        }
        draw(s);
        EXPECT_EQ(shader->calls, c.shades) << c.alternate;
        EXPECT_EQ(dev->calls.size(), c.calls);
        for (auto const& call : dev->calls)
            EXPECT_EQ(call.slot, 20);
    }
}

TEST_F(Faces, GouraudWindowsEmptyWhenARunEndsAtTheNearLimit)
{
    auto p = zigzag(5);
    p[3].z = -1.0f;  // triangles 1 and 2 reach behind the near limit
    PX_Shell s = make_shell(p);
    set_vertex_normals(s);
    draw(s);
    // Triangle 0: corners 0, 1, 2. Triangle 1 closes the run at the limit and
    // starts afresh: 1, 2, 3. Triangle 2 shifts on: only corner 4 is new.
    EXPECT_EQ(shader->calls, 7);
    ASSERT_FALSE(dev->calls.empty());
    EXPECT_EQ(dev->calls[0].slot, 20);
    EXPECT_EQ(dev->calls[0].count, 3);
}

TEST_F(Faces, GouraudSegmentColoursLightEveryCorner)
{
    PX_Shell s = make_shell(zigzag(5));
    set_vertex_normals(s);
    std::vector<PX_RGB32> sc(5, PX_RGB32(0, 0, 200));
    s.writeable()->set_segment_colors(5, sc.data(), true);
    draw(s);
    EXPECT_EQ(dev->calls.size(), 3u);
    EXPECT_EQ(shader->calls, 9);
}

// ---------------------------------------------------------------- textured

struct Textured_Faces : Faces {
    void SetUp() override
    {
        delete shader;  // never handed out
        r.set_shader(Shader_Handle(shader = new Counting_Shader(true)));
    }
};

TEST_F(Textured_Faces, WholeFaceWithVertexNormalsMadeByThePhase)
{
    PX_Shell s = make_shell(zigzag(5));
    set_vertex_normals(s);
    set_parameters(s, 1);
    draw(s);
    ASSERT_EQ(dev->calls.size(), 1u);
    Call const& c = dev->calls[0];
    EXPECT_EQ(c.slot, 31);
    EXPECT_EQ(c.count, 5);
    ASSERT_TRUE(c.has_normals);
    EXPECT_FLOAT_EQ(c.normals[4].z, -1.0f);  // no lights, no culling: the phase made the world normals
    EXPECT_FLOAT_EQ(c.parameters[4].u, 4.0f);
}

TEST_F(Textured_Faces, SegmentNormalsOneCallPerTriangle)
{
    r.set_lighting_interpolation(1);
    PX_Shell s = make_shell(zigzag(5));
    std::vector<PX_Vector> sn{{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    s.writeable()->set_segment_normals(5, sn.data(), true);
    set_parameters(s, 1);
    draw(s);
    ASSERT_EQ(dev->calls.size(), 3u);
    for (int t = 0; t < 3; ++t) {
        Call const& c = dev->calls[size_t(t)];
        EXPECT_EQ(c.slot, 30);
        EXPECT_EQ(c.count, 3);
        for (auto const& v : c.normals)
            EXPECT_FLOAT_EQ(v.x, sn[size_t(t) + 2].x);
    }
}

TEST_F(Textured_Faces, RunsWithParameterIndicesAndWidthTwo)
{
    auto p = zigzag(6);
    p[5].z = -1.0f;
    PX_Shell s = make_shell(p);
    set_parameters(s, 2);
    std::vector<int> vpi{5, 4, 3, 2, 1, 0};  // own parameter indices: no whole-face call
    s.writeable()->set_natural_connectivity();
    s.writeable()->set_vertex_parameter_indices(vpi.data(), true);
    draw(s);
    ASSERT_EQ(dev->calls.size(), 2u);
    Call const& run = dev->calls[0];
    EXPECT_EQ(run.slot, 30);
    EXPECT_EQ(run.count, 5);
    EXPECT_EQ(run.width, 2);
    EXPECT_FLOAT_EQ(run.parameters[0].u, 10.0f);  // corner 0 takes parameter block 5
    EXPECT_FLOAT_EQ(run.parameters[9].u, 3.0f);   // corner 4: block 1, second entry
    EXPECT_FALSE(run.has_normals);
    EXPECT_EQ(dev->calls[1].width, 2);
}

TEST_F(Textured_Faces, CuttingPlanesCutEveryTriangleAndCullingIsIgnored)
{
    PX_Cutting_Plane_Set planes(PX_Cutting_Plane(PX_Plane{0.0f, 0.0f, 1.0f, -100.0f}));
    r.writeable_misc()->cutting_planes = planes;
    r.writeable_misc()->back_face_culling = true;
    r.writeable_misc()->advanced_options = 0x10;
    PX_Shell s = make_shell(zigzag(5));
    set_parameters(s, 1);
    draw(s);
    EXPECT_EQ(dev->calls.size(), 3u);
    for (auto const& c : dev->calls)
        EXPECT_FALSE(c.planes);
}

// ---------------------------------------------------------------- through the shell action

TEST_F(Faces, TheShellActionHandsFacesToTheirPhases)
{
    struct Case {
        int mode;
        bool textured;
        int slot;
    } const cases[] = {{3, false, 25}, {0, false, 20}, {1, false, 15}, {3, true, 31}, {1, true, 30}};
    for (auto const& c : cases) {
        dev->calls.clear();
        PX_Rendition rr = r;
        rr.set_lighting_interpolation(c.mode);
        if (c.textured)
            rr.set_shader(Shader_Handle(new Counting_Shader(true)));
        PX_Shell s = make_shell(zigzag(5));
        set_vertex_normals(s);
        set_parameters(s, 1);
        PV_Standard_Draw_3D_Shell(dev.get(), &rr, &s);
        dev->finish();
        ASSERT_FALSE(dev->calls.empty()) << c.mode << c.textured;
        EXPECT_EQ(dev->calls[0].slot, c.slot) << c.mode << c.textured;
    }
}

TEST_F(Faces, SmallLitShellsThroughTheShellActionAllocateNothing)
{
    dev->silent = true;
    for (int mode : {0, 1, 3}) {
        PX_Rendition rr = r;  // no modelling matrix: the frame uses the shared identity adjoint
        rr.set_lighting_interpolation(mode);
        PX_Shell s = make_shell(zigzag(5));
        set_vertex_normals(s);
        PV_Standard_Draw_3D_Shell(dev.get(), &rr, &s);  // completes the body once
        long const before = std2dtest::allocations();
        PV_Standard_Draw_3D_Shell(dev.get(), &rr, &s);
        EXPECT_EQ(std2dtest::allocations() - before, 0) << "mode " << mode;
    }
}

// ---------------------------------------------------------------- release and bad input

TEST_F(Faces, ThrowingActionReleasesEverything)
{
    for (int mode : {0, 1, 3})
        for (bool textured : {false, true})
            for (int at = 1; at <= 3; ++at) {
                PX_Rendition rr = r;
                rr.set_lighting_interpolation(mode);
                auto p = zigzag(70);
                p[9].z = -1.0f;
                PX_Shell s = make_shell(p);
                set_vertex_normals(s);
                if (textured) {
                    set_parameters(s, 1);
                    rr.set_shader(Shader_Handle(new Counting_Shader(true)));
                }
                std::vector<PX_RGBA> vc(70, PX_RGBA{0.0f, 1.0f, 0.0f, 1.0f});
                s.writeable()->set_vertex_colors(70, vc.data(), true);
                s.writeable()->set_natural_connectivity();
                s.writeable()->generate_segment_normal_indices();
                s.writeable()->generate_segment_normals(2);
                int const before_r = rr.data()->reference_count();
                int const before_s = rr.colors().front_shader.body()->reference_count();
                int const before_b = s.data()->reference_count();
                dev->call_number = 0;
                dev->throw_at = at;
                EXPECT_THROW(draw_faces<PX_Point>(dev.get(), rr, s), std::runtime_error);
                dev->throw_at = 0;
                dev->calls.clear();
                EXPECT_EQ(rr.data()->reference_count(), before_r);
                EXPECT_EQ(rr.colors().front_shader.body()->reference_count(), before_s);
                EXPECT_EQ(s.data()->reference_count(), before_b);
            }
}

TEST(ShellFacesFuzz, BadInputStaysSafe)
{
    std::mt19937 rng(1217);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    PX_Pointer<Recorder> dev = Recorder::make();
    dev->keep = false;
    float const special[] = {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f,
                             std::numeric_limits<float>::infinity(), 0.0f};
    PX_Cutting_Plane_Set planes(PX_Cutting_Plane(PX_Plane{0.3f, 0.2f, 0.0f, -40.0f}));
    for (int iteration = 0; iteration < 300; ++iteration) {
        PX_Rendition r = rendition(dev.get());
        r.set_shader(Shader_Handle(new Counting_Shader(pick(2) == 0)));
        if (pick(4) != 0)
            add_light(r);
        r.set_lighting_interpolation(pick(4));
        r.writeable_misc()->back_face_culling = pick(3) == 0;
        r.writeable_misc()->advanced_options = uint32_t(pick(2) * 0x10 | pick(2) * 0x40 | pick(2) * 0x80);
        if (pick(4) == 0)
            r.writeable_misc()->cutting_planes = planes;
        PX_Net_Data const* const body = r.data();
        int const count = body->reference_count();

        int const n = 3 + pick(90);
        std::vector<PX_Point> p;
        for (int i = 0; i < n; ++i) {
            PX_Point q{uni(-20, 120), uni(-20, 120), uni(-1.5f, 1.0f)};
            if (pick(20) == 0)
                (pick(2) ? q.x : q.z) = special[pick(5)];
            p.push_back(q);
        }
        PX_Shell s = make_shell(p, pick(3) == 0);
        if (pick(2)) {
            // Faces of 0 to 2 corners and longer ones, indices sometimes beyond the points.
            std::vector<int> lengths, indices;
            int total = 0;
            while (total < n) {
                int const len = std::min(n - total, pick(4) == 0 ? pick(3) : 3 + pick(70));
                lengths.push_back(len);
                for (int k = 0; k < len; ++k)
                    indices.push_back(pick(40) == 0 ? n + pick(4) : pick(n));
                total += std::max(len, 1);
            }
            s.writeable()->set_indices(int(lengths.size()), lengths.data(), indices.data(), true);
        }
        if (pick(2)) {
            std::vector<PX_Vector> vn;
            for (int i = 0; i < n; ++i)
                vn.push_back(PX_Vector{uni(-1, 1), uni(-1, 1), pick(30) == 0 ? special[pick(5)] : uni(-1, 1)});
            s.writeable()->set_vertex_normals(n, vn.data(), true);
        }
        int const colours = pick(3);
        if (colours == 1) {
            std::vector<PX_RGBA> vc(size_t(n), PX_RGBA{uni(0, 1), special[pick(5)], 2.0f, 1.0f});
            s.writeable()->set_vertex_colors(n, vc.data(), true);
        } else if (colours == 2) {
            int const cnt = pick(3) == 0 ? pick(2) : n - pick(3);
            std::vector<PX_RGB32> sc(size_t(std::max(cnt, 1)), PX_RGB32(1, 2, 3));
            s.writeable()->set_segment_colors(cnt, sc.data(), true);
        }
        if (pick(2)) {
            int const width = pick(4) == 0 ? 0 : 1 + pick(pick(5) == 0 ? 40 : 3);
            std::vector<PX_Parameter> par(size_t(n) * size_t(std::max(width, 1)), PX_Parameter{0.5f, 0.5f, 0.0f});
            s.writeable()->set_vertex_parameters(n, par.data(), width, true);
        }
        if (pick(4) == 0) {
            PX_Material const m[2] = {PX_Material(new Counting_Shader(true)), PX_Material()};
            s.writeable()->set_materials(2, m, true);
        }
        if (s.data()->points != nullptr)
            draw_faces<PX_Point>(dev.get(), r, s);
        else
            draw_faces<PX_Point_D>(dev.get(), r, s);
        dev->finish();
        ASSERT_TRUE(dev->problems.empty()) << iteration << ": " << dev->problems.front();
        PV_Standard_Draw_3D_Shell(dev.get(), &r, &s);  // the same through the shell action
        dev->finish();
        ASSERT_TRUE(dev->problems.empty()) << iteration << ": " << dev->problems.front();
        EXPECT_EQ(r.data(), body);
        EXPECT_EQ(body->reference_count(), count);
        EXPECT_EQ(s.data()->reference_count(), 1);
    }
    EXPECT_GT(dev->call_number, 300);
}

}  // namespace
