// The plug-in renderers: painter sort and draw against plain depth order and
// std::stable_sort, hidden-line update against all-pairs occlusion, and the
// raster blaster's direct writes against memcpy and a plain blend loop.
#include "edgecull14/EdgeCull_Renderer.h"
#include "painters/Painter.h"
#include "rasterblit14/CRasterBlaster.h"

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Rendition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The null device of voiddevice14: every drawing action does nothing.
PX_Pointer<PX_Renderer_Data> null_device()
{
    auto const entry = reinterpret_cast<PX_Device_Entry>(
        PV_Load_Dynamic_Routine(L"voiddevice14.bundle", L"PV_Device", nullptr, nullptr));
    PX_Pointer<PX_Renderer_Data> device(entry != nullptr ? entry() : nullptr);
    if (device) {
        static_cast<PX_Device_Data*>(device.get())->device_renderer_options().set_window_size(PX_Int_XY{1024, 1024});
        device->own_renderer_options().set_window_size(PX_Int_XY{1024, 1024});
        device->establish_all();
    }
    return device;
}

std::vector<PX_Point> small_triangles(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(0, 1000), depth(0, 60000), size(1, 8);
    std::vector<PX_Point> points;
    for (int i = 0; i < count; ++i) {
        float const x = pos(rng), y = pos(rng), z = depth(rng);
        points.push_back({x, y, z});
        points.push_back({x + size(rng), y, z + 1});
        points.push_back({x, y + size(rng), z + 2});
    }
    return points;
}

void painter_draw(benchmark::State& state, bool z_sort_only, bool subdivision)
{
    PX_Pointer<PX_Renderer_Data> device = null_device();
    if (!device) {
        state.SkipWithError("voiddevice14.bundle not found");
        return;
    }
    PX_Pointer<Painter> painter(new Painter(PX_Renderer(device.get())));
    painter->own_options.transparent_only->set(PX_Option_Value(false));
    painter->own_options.z_sort_only->set(PX_Option_Value(z_sort_only));
    painter->own_options.spatial_subdivision->set(PX_Option_Value(subdivision));
    painter->establish_all();
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(painter.get()));
    int const n = int(state.range(0));
    std::vector<PX_Point> const points = small_triangles(n, 5);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(*painter, &r, 3, &points[3 * size_t(i)]);
        painter->update(PX_Int_Rectangle{0, 1023, 0, 1023});
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PainterFullSortSubdivided(benchmark::State& state) { painter_draw(state, false, true); }
void BM_PainterFullSort(benchmark::State& state) { painter_draw(state, false, false); }
void BM_PainterZSortOnly(benchmark::State& state) { painter_draw(state, true, false); }

// The reference: a stable sort by (z_max, z_min) and the same draw calls.
void BM_PainterStableSortReference(benchmark::State& state)
{
    PX_Pointer<PX_Renderer_Data> device = null_device();
    if (!device) {
        state.SkipWithError("voiddevice14.bundle not found");
        return;
    }
    PX_Rendition r(device.get());
    int const n = int(state.range(0));
    std::vector<PX_Point> const points = small_triangles(n, 5);
    struct Entry {
        float z_max, z_min;
        PX_Point p[3];
    };
    for (auto _ : state) {
        std::vector<Entry> entries;
        entries.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            PX_Point const* p = &points[3 * size_t(i)];
            entries.push_back({std::max({p[0].z, p[1].z, p[2].z}), std::min({p[0].z, p[1].z, p[2].z}), {p[0], p[1], p[2]}});
        }
        std::stable_sort(entries.begin(), entries.end(), [](Entry const& a, Entry const& b) {
            return a.z_max != b.z_max ? a.z_max > b.z_max : a.z_min > b.z_min;
        });
        for (Entry const& e : entries) {
            PX_Rendition clipped = r;
            clipped.set_hard_clip(PX_Int_Rectangle{0, 1023, 0, 1023});
            PV_Call_Action<PX_Action::Draw_2D_Polytriangle>(*device, &clipped, 3, e.p);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// ---- Hidden lines ----

struct Line_Scene {
    std::vector<PX_Point> triangles;
    std::vector<PX_Point> segments;
};

Line_Scene line_scene(int count)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0, 1000), depth(0, 1000), size(2, 30);
    Line_Scene s;
    for (int i = 0; i < count; ++i) {
        float const x = pos(rng), y = pos(rng);
        s.triangles.insert(s.triangles.end(), {{x, y, depth(rng)}, {x + size(rng), y, depth(rng)}, {x, y + size(rng), depth(rng)}});
        float const u = pos(rng), v = pos(rng);
        s.segments.insert(s.segments.end(), {{u, v, depth(rng)}, {u + size(rng), v + size(rng), depth(rng)}});
    }
    return s;
}

void record(EdgeCull_Renderer& lines, Line_Scene const& scene, int n)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(&lines));
    lines.begin_picture(nullptr);
    for (int i = 0; i < n; ++i) {
        PV_Call_Action<PX_Action::Draw_DC_Polytriangle>(lines, &r, 3, &scene.triangles[3 * size_t(i)]);
        PV_Call_Action<PX_Action::Draw_DC_Polyline>(lines, &r, 2, &scene.segments[2 * size_t(i)]);
    }
}

// Records the scene picture after picture and hides its lines, through the
// quadtree (the renderer's update) or by testing every pair.
void hidden_lines(benchmark::State& state, bool all_pairs)
{
    PX_Pointer<PX_Renderer_Data> device = null_device();
    if (!device) {
        state.SkipWithError("voiddevice14.bundle not found");
        return;
    }
    int const n = int(state.range(0));
    Line_Scene const scene = line_scene(n);
    PX_Pointer<EdgeCull_Renderer> lines(new EdgeCull_Renderer(PX_Renderer(device.get())));
    lines->establish_all();
    for (auto _ : state) {
        record(*lines, scene, n);
        if (!all_pairs)
            lines->update(PX_Int_Rectangle{0, 1023, 0, 1023});
        else
            for (EdgeCull_Line* l = lines->lines; l != nullptr; l = l->next)
                for (EdgeCull_Triangle* t = lines->triangles; t != nullptr; t = t->next)
                    if (l->triangle_obscures_line(0.1f, t))
                        break;
        lines->end_picture();
    }
}

void BM_HiddenLineUpdate(benchmark::State& state) { hidden_lines(state, false); }
void BM_HiddenLineAllPairs(benchmark::State& state) { hidden_lines(state, true); }

// ---- Raster blaster ----

struct Buffer_Device : PX_Device_Data {
    explicit Buffer_Device(int size) : buffer(size, size, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false)
    {
        own_renderer_options().set_window_size(PX_Int_XY{size, size});
        device_renderer_options().set_color_system(1);
        own_renderer_options().set_color_system(1);
        current_option_table().add(
            PX_Option(PX_String(L"Color Buffer"), PX_Option_Enum::Local, static_cast<void const*>(buffer.data())));
    }
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}
    PX_Shared_Image buffer;
};

int const Blit_Size = 512;

void blit(benchmark::State& state, uint32_t alpha)
{
    PX_Pointer<Buffer_Device> device(new Buffer_Device(Blit_Size));
    device->establish_all();
    PX_Pointer<CRasterBlaster> blaster(new CRasterBlaster(PX_Renderer(device.get())));
    blaster->establish_all();
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(blaster.get()));
    std::vector<uint32_t> pixels(size_t(Blit_Size) * Blit_Size, alpha | 0x00336699u);
    PX_DCI_Point const a{0, Blit_Size - 1, 0}, b{Blit_Size - 1, 0, 0};
    for (auto _ : state) {
        PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(*blaster, &r, &a, &b, 4 * Blit_Size,
                                                        reinterpret_cast<PX_RGB32 const*>(pixels.data()), 256,
                                                        nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size()) * 4);
}

void BM_BlasterSolidRows(benchmark::State& state) { blit(state, 0xFF000000u); }
void BM_BlasterBlendedRows(benchmark::State& state) { blit(state, 0x80000000u); }

void BM_MemcpyRows(benchmark::State& state)
{
    std::vector<uint32_t> source(size_t(Blit_Size) * Blit_Size, 0xFF336699u), target(source.size());
    for (auto _ : state) {
        for (int y = 0; y < Blit_Size; ++y)
            std::memcpy(&target[size_t(y) * Blit_Size], &source[size_t(y) * Blit_Size], 4 * size_t(Blit_Size));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.size()) * 4);
}

void BM_PlainBlendLoop(benchmark::State& state)
{
    std::vector<uint32_t> source(size_t(Blit_Size) * Blit_Size, 0x80336699u), target(source.size(), 0xFFFFFFFFu);
    for (auto _ : state) {
        for (size_t i = 0; i < source.size(); ++i) {
            uint32_t const s = source[i], d = target[i], a = s >> 24;
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                out |= ((((s >> shift) & 0xFFu) * a + ((d >> shift) & 0xFFu) * (255 - a)) / 255) << shift;
            target[i] = out;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.size()) * 4);
}

}  // namespace

BENCHMARK(BM_PainterFullSortSubdivided)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterFullSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterZSortOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterStableSortReference)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenLineUpdate)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenLineAllPairs)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlasterSolidRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlasterBlendedRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBlendLoop)->Unit(benchmark::kMicrosecond);
