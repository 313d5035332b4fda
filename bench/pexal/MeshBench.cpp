// Mesh actions: triangles per second of a 1e5-triangle triangle strip in each
// drawing mode, shade calls per vertex and heap allocations per call. The
// device's polytriangle actions only count what they receive.

#include "Bench_Device.h"
#include "Counting_Allocator.h"
#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Matrix.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Procedural_Texture.h"
#include "pexal/PX_Rendition.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

long g_triangles = 0;

class Counting_Device : public Bench_Device {
public:
    Counting_Device() { own_renderer_options().set_window_size(PX_Int_XY{100, 100}); }

    template <class P>
    static void plain(PX_Renderer_Data const*, PX_Rendition const*, int n, P const*) { g_triangles += n - 2; }
    template <class P>
    static void colorized(PX_Renderer_Data const*, PX_Rendition const*, int n, P const*, PX_RGB32 const*, bool)
    {
        g_triangles += n - 2;
    }
    template <class P>
    static void gouraud(PX_Renderer_Data const*, PX_Rendition const*, int n, P const*, PX_RGB32 const*)
    {
        g_triangles += n - 2;
    }
    template <class P, class W>
    static void phong(PX_Renderer_Data const*, PX_Rendition const*, int n, P const*, PX_Vector const*,
                      PX_RGB32 const*, W const*, float const*)
    {
        g_triangles += n - 2;
    }
    template <class P>
    static void textured(PX_Renderer_Data const*, PX_Rendition const*, int n, P const*, PX_RGB32 const*,
                         PX_Parameter const*, int, float const*, PX_Vector const*)
    {
        g_triangles += n - 2;
    }

    static PX_Pointer<Counting_Device> make()
    {
        PX_Pointer<Counting_Device> d(new Counting_Device);
        d->establish_all();
        d->set_action<10>(&plain<PX_Point>);
        d->set_action<11>(&plain<PX_Point>);
        d->set_action<14>(&plain<PX_Point_D>);
        d->set_action<15>(&colorized<PX_Point>);
        d->set_action<16>(&colorized<PX_Point>);
        d->set_action<19>(&colorized<PX_Point_D>);
        d->set_action<20>(&gouraud<PX_Point>);
        d->set_action<21>(&gouraud<PX_Point>);
        d->set_action<24>(&gouraud<PX_Point_D>);
        d->set_action<25>(&phong<PX_Point, PX_Point>);
        d->set_action<26>(&phong<PX_Point, PX_Point>);
        d->set_action<29>(&phong<PX_Point_D, PX_Point_D>);
        d->set_action<30>(&textured<PX_Point>);
        d->set_action<31>(&textured<PX_Point>);
        d->set_action<34>(&textured<PX_Point_D>);
        return d;
    }
};

class Counting_Shader : public PX_Shader_Data {
public:
    explicit Counting_Shader(bool textured)
    {
        if (textured)
            m_texture = PX_Procedural_Wood_Texture();
    }
    Counting_Shader(Counting_Shader const& o) : PX_Shader_Data(o), m_texture(o.m_texture) {}
    Counting_Shader* copy() const override { return new Counting_Shader(*this); }
    PX_Texture diffuse_texture() const override { return m_texture; }
    PX_RGBA shade(PX_Rendition const*, PX_Vector const* normal, PX_Point const*, PX_RGBA const* color,
                  PX_Parameter const*, int, PX_Vector const*) const override
    {
        ++calls;
        PX_RGBA c = color != nullptr ? *color : PX_RGBA{0.5f, 0.5f, 0.5f, 1.0f};
        float const k = normal != nullptr ? 0.25f + 0.75f * std::fabs(normal->z) : 1.0f;
        return PX_RGBA{c.red * k, c.green * k, c.blue * k, c.alpha};
    }
    mutable long calls = 0;

private:
    PX_Texture m_texture;
};

class Shader_Handle : public PX_Shader {
public:
    explicit Shader_Handle(PX_Counted* body) : PX_Shader(body) {}
};

enum Mode { Unlit_Whole, Indexed_Walk, Flat, Gouraud, Phong, Textured };

PX_Rendition make_rendition(Counting_Device const* d, Mode mode, Counting_Shader* shader)
{
    PX_Rendition r(d);
    PX_Transform_Data* t = r.writeable_transform();
    float const m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}};
    PX_Matrix device;
    device.allocate(PX_Precision{0}, true);
    device.single_body()->set_as_4x4(m);
    t->object_to_device = device;
    PX_Matrix identity;
    identity.allocate(PX_Precision{0}, true);
    t->object_to_projected = identity;
    t->world_to_device = identity;
    t->modelling_matrix = PX_Matrix();
    t->scaled_wlimit = 0.5;
    t->hard_clip = PX_Int_Rectangle{0, 99, 0, 99};
    r.set_shader(Shader_Handle(shader));
    if (mode == Flat || mode == Gouraud || mode == Phong)
        r.writeable_colors()->lights = PX_Light_Set(PX_Distant_Light(PX_Vector{0.0f, 0.0f, -1.0f}));
    r.set_lighting_interpolation(mode == Flat ? 1 : mode == Phong ? 3 : 0);
    return r;
}

PX_Tristrip make_strip(int triangles, Mode mode)
{
    int const n = triangles + 2;
    std::vector<PX_Point> p;
    std::vector<PX_Vector> normals;
    std::vector<PX_Parameter> parameters;
    for (int i = 0; i < n; ++i) {
        float const x = 1.0f + std::fmod(0.37f * float(i), 97.0f);
        p.push_back(PX_Point{x, (i & 1) ? 60.0f : 20.0f, 0.1f * float(i % 3)});
        normals.push_back(PX_Vector{0.0f, 0.1f, -1.0f});
        parameters.push_back(PX_Parameter{x / 100.0f, (i & 1) ? 1.0f : 0.0f, 0.0f});
    }
    PX_Tristrip t(n, p.data(), true);
    if (mode == Indexed_Walk) {
        std::vector<int> l{0, 1};
        for (int i = 2; i < n; ++i) {
            l.push_back(i);
            l.push_back(i - 2);
        }
        l[l.size() - 2] = -l[l.size() - 2] - 1;
        l.back() = -l.back() - 1;
        t.writeable()->set_connectivity(int(l.size()), l.data(), true, true);
    } else
        t.writeable()->set_natural_connectivity(2);
    if (mode != Unlit_Whole && mode != Indexed_Walk)
        t.writeable()->set_vertex_normals(normals.data(), true);
    if (mode == Flat)
        t.writeable()->generate_segment_normals(2);
    if (mode == Textured)
        t.writeable()->set_vertex_parameters(parameters.data(), 1, true);
    return t;
}

void BM_Tristrip(benchmark::State& state)
{
    Mode const mode = Mode(state.range(0));
    int const triangles = int(state.range(1));
    auto device = Counting_Device::make();
    auto* shader = new Counting_Shader(mode == Textured);
    PX_Rendition r = make_rendition(device.get(), mode, shader);
    PX_Tristrip t = make_strip(triangles, mode);
    PV_Standard_Draw_3D_Tristrip(device.get(), &r, &t);  // derived data made once
    g_triangles = 0;
    shader->calls = 0;
    long const before = g_allocations;
    for (auto _ : state)
        PV_Standard_Draw_3D_Tristrip(device.get(), &r, &t);
    long const allocations = g_allocations - before;
    double const calls = double(state.iterations());
    state.counters["triangles/s"] = benchmark::Counter(double(g_triangles), benchmark::Counter::kIsRate);
    state.counters["shades/vertex"] = double(shader->calls) / calls / double(triangles + 2);
    state.counters["allocs/call"] = double(allocations) / calls;
}

void modes(benchmark::internal::Benchmark* b)
{
    for (int mode = Unlit_Whole; mode <= Textured; ++mode)
        for (int triangles : {62, 100000})
            b->Args({mode, triangles});
    b->ArgNames({"mode", "triangles"});
}

}  // namespace

BENCHMARK(BM_Tristrip)->Apply(modes)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- shells

// A grid of rows x columns quads; every row is one face, a triangle strip of
// 2 (columns + 1) corners, so each inner vertex belongs to two faces.
PX_Shell make_grid_shell(int rows, int columns, Mode mode)
{
    std::vector<PX_Point> p;
    std::vector<PX_Vector> normals;
    std::vector<PX_Parameter> parameters;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) {
            p.push_back(PX_Point{1.0f + 97.0f * float(j) / float(columns), 1.0f + 97.0f * float(i) / float(rows),
                                 0.05f * float((i + j) % 3)});
            normals.push_back(PX_Vector{0.0f, 0.1f, -1.0f});
            parameters.push_back(PX_Parameter{float(j) / float(columns), float(i) / float(rows), 0.0f});
        }
    int const n = int(p.size());
    PX_Shell s(n, p.data(), true);
    if (mode == Unlit_Whole)
        s.writeable()->set_natural_connectivity();
    else {
        std::vector<int> lengths, indices;
        for (int i = 0; i < rows; ++i) {
            lengths.push_back(2 * (columns + 1));
            for (int j = 0; j <= columns; ++j) {
                indices.push_back(i * (columns + 1) + j);
                indices.push_back((i + 1) * (columns + 1) + j);
            }
        }
        s.writeable()->set_indices(rows, lengths.data(), indices.data(), true);
    }
    if (mode != Unlit_Whole && mode != Indexed_Walk)
        s.writeable()->set_vertex_normals(n, normals.data(), true);
    if (mode == Textured)
        s.writeable()->set_vertex_parameters(n, parameters.data(), 1, true);
    s.writeable()->generate_segment_normal_indices();
    if (mode != Unlit_Whole && mode != Indexed_Walk)
        s.writeable()->generate_segment_normals(2);
    return s;
}

void BM_Shell(benchmark::State& state)
{
    Mode const mode = Mode(state.range(0));
    int const rows = int(state.range(1)), columns = int(state.range(2));
    auto device = Counting_Device::make();
    auto* shader = new Counting_Shader(mode == Textured);
    PX_Rendition r = make_rendition(device.get(), mode, shader);
    PX_Shell s = make_grid_shell(rows, columns, mode);
    long const triangles = mode == Unlit_Whole ? long(s.data()->count) - 2 : 2L * rows * columns;
    auto draw = [&] { PV_Standard_Draw_3D_Shell(device.get(), &r, &s); };
    draw();
    g_triangles = 0;
    shader->calls = 0;
    long const before = g_allocations;
    for (auto _ : state)
        draw();
    long const allocations = g_allocations - before;
    double const calls = double(state.iterations());
    state.counters["triangles/s"] = benchmark::Counter(double(g_triangles), benchmark::Counter::kIsRate);
    state.counters["shades/vertex"] = double(shader->calls) / calls / double(s.data()->count);
    state.counters["allocs/call"] = double(allocations) / calls;
    state.counters["drawn/call"] = double(g_triangles) / calls / double(triangles);
}

void shell_modes(benchmark::internal::Benchmark* b)
{
    for (int mode = Unlit_Whole; mode <= Textured; ++mode) {
        b->Args({mode, 1, 30});     // 60 triangles, 62 points
        b->Args({mode, 100, 500});  // 1e5 triangles
    }
    b->ArgNames({"mode", "rows", "columns"});
}

BENCHMARK(BM_Shell)->Apply(shell_modes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
