// Lit and textured span rasterisers: pixels per second with 1 to 4 lights,
// the direct texel path against the path through the material, and whole lit
// and textured triangles.
#include "pexal/PV_Shaded_Spans.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Textured_Material.h"
#include "pexal/PV_Line_Type_Painter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A device that copies every RGB32 row into one frame.
class Sink_Device : public PX_Device_Data {
public:
    Sink_Device(int w, int h) : m_w(w), frame(std::size_t(w) * std::size_t(h))
    {
        own_renderer_options().set_window_size(PX_Int_XY{w, h});
        device_renderer_options().set_color_system(1);
        own_renderer_options().set_color_system(1);
        set_action<PX_Action::Draw_DCI_RGB32_Image>(&row);
    }
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    static void row(PX_Renderer_Data const* owner, PX_Rendition const*, PX_DCI_Point const* a, PX_DCI_Point const* b,
                    int, PX_RGB32 const* pixels, int, PX_Packing const*)
    {
        auto* self = static_cast<Sink_Device*>(const_cast<PX_Renderer_Data*>(owner));
        std::memcpy(&self->frame[std::size_t(a->y) * std::size_t(self->m_w) + std::size_t(a->x)], pixels,
                    std::size_t(b->x - a->x + 1) * 4);
    }

    int m_w;
    std::vector<PX_RGB32> frame;
};

constexpr int Width = 256;
constexpr int Rows = 64;

PX_Pointer<Sink_Device> established_device()
{
    PX_Pointer<Sink_Device> d(new Sink_Device(Width, Rows));
    d->establish_all();
    return d;
}

struct Scene {
    PX_Pointer<Sink_Device> device{established_device()};
    PX_Rendition rendition{device.get()};
    PX_Span_Data data{};
    PX_Span spans[Rows];

    explicit Scene(int lights)
    {
        for (int i = 0; i < lights; ++i)
            rendition.writeable_colors()->lights.add(
                PX_Distant_Light(PX_Vector{0.2f * float(i), 0.5f - 0.1f * float(i), 1.0f}));
        data.normal = PX_Vector{0.0f, 0.0f, 1.0f};
        data.parameter_width = 1;
        for (int r = 0; r < Rows; ++r) {
            PX_Span& s = spans[r];
            s = PX_Span{};
            s.start.x = 0;
            s.end.x = uint32_t(Width) << 16;
            s.start.red = s.start.green = s.start.blue = s.start.alpha = 200u << 16;
            s.end.red = 40u << 16;
            s.end.green = s.end.blue = s.end.alpha = 255u << 16;
            s.start.normal_z = 1.0f;
            s.end.normal_x = 0.7f;
            s.end.normal_z = 0.7f;
            s.end.position_x = 10.0f;
            s.start.w = 1.0f;
            s.end.w = 2.0f;
            s.end.param_u = 3.0f;
            s.end.param_v = 2.0f;
        }
    }
};

PX_Texture texture(int w, int h, int tiling)
{
    PX_Simple_Image_Texture t;
    PX_Pointer<PX_Image_Data> image(new PX_Image_Data(w, h, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t const v = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8;
            std::memcpy(image->rows[y] + 4 * x, &v, 4);
        }
    t.writeable()->image = image;
    t.set_tiling_modes(tiling, tiling, PX_TILING_KEEP);
    return t;
}

void report(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * Width * Rows);
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * Width * Rows / 1e6, benchmark::Counter::kIsRate);
}

void BM_Phong_Spans(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    scene.rendition.set_shader(PX_Basic_Material());
    for (auto _ : state)
        PV_Rasterize_DC_Spans_C24_R(scene.device.get(), &scene.rendition, &scene.data, scene.spans, Rows, 0);
    report(state);
}
BENCHMARK(BM_Phong_Spans)->DenseRange(1, 4);

void BM_Textured_Lit_Spans(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    PX_Basic_Textured_Material material;
    material.writeable()->texture = texture(64, 64, PX_TILING_REPEAT);
    scene.rendition.set_shader(material);
    for (auto _ : state)
        PV_Rasterize_DC_Spans_C24_TR(scene.device.get(), &scene.rendition, &scene.data, scene.spans, Rows, 0);
    report(state);
}
BENCHMARK(BM_Textured_Lit_Spans)->DenseRange(1, 4);

// Unlit texturing: 0 the direct texel path (power-of-two, repeating), 1 the
// general path through the material (a texture of 64 x 48 texels).
void BM_Textured_Spans(benchmark::State& state)
{
    Scene scene(0);
    PX_Basic_Textured_Material material;
    material.writeable()->texture =
        state.range(0) == 0 ? texture(64, 64, PX_TILING_REPEAT) : texture(64, 48, PX_TILING_REPEAT);
    scene.rendition.set_shader(material);
    for (auto _ : state)
        PV_Rasterize_DC_Spans_C24_T(scene.device.get(), &scene.rendition, &scene.data, scene.spans, Rows, 0);
    report(state);
    state.SetLabel(state.range(0) == 0 ? "direct texels" : "through the material");
}
BENCHMARK(BM_Textured_Spans)->Arg(0)->Arg(1);

// A whole lit strip: edge walk plus per-pixel lighting (2 lights).
void BM_Phong_Polytriangle(benchmark::State& state)
{
    Scene scene(2);
    scene.rendition.set_shader(PX_Basic_Material());
    PX_DCI_Point const p[4] = {{0, 0, 0}, {Width - 1, 0, 100}, {0, Rows - 1, 200}, {Width - 1, Rows - 1, 300}};
    PX_Vector const n[4] = {{0, 0, 1}, {0.5f, 0, 1}, {0, 0.5f, 1}, {0.5f, 0.5f, 1}};
    PX_Point const pos[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (auto _ : state)
        PV_Standard_Draw_DCI_Phong_Polytriangle(scene.device.get(), &scene.rendition, 4, p, n, nullptr, pos, nullptr);
    report(state);
}
BENCHMARK(BM_Phong_Polytriangle);

// A line type of many short dashes laid along a 100-segment polyline: pieces
// per second (each piece one dash of half a pixel, joined where they meet).
void BM_Line_Type_Short_Dashes(benchmark::State& state)
{
    Scene scene(0);
    double const entries[2] = {0.5 * double(state.range(0)), -0.5 * double(state.range(0))};
    PX_Line_Type_Set set;
    set.add(PX_Line_Type(2, 2, 0.25, 1, PX_Line_Type_Pattern::create(entries, 2, 0)));
    set.writeable()->scale = 1.0;
    set.writeable()->entry_count = 1;
    scene.rendition.set_line_type(set);
    std::vector<PX_Point> points;
    for (int i = 0; i <= 100; ++i)
        points.push_back(PX_Point{float(i % 2) * 100.0f, float(i) * 2.0f, 0.0f});
    long pieces = 0;
    for (auto _ : state) {
        pv_linetype::DrawPolylineWithLineType(&scene.rendition, int(points.size()), points.data(),
                                              [&](PX_Rendition const*, int n, PX_Point const*) { pieces += n - 1; });
    }
    state.counters["pieces/s"] = benchmark::Counter(double(pieces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Line_Type_Short_Dashes)->Arg(1)->Arg(8);

// A wide dashed Gouraud polyline of many short dashes, broken into strips.
void BM_Gouraud_Short_Dashes(benchmark::State& state)
{
    Scene scene(0);
    scene.device->own_renderer_options().set_pattern_scale(10.0f);  // dashes of a few pixels
    scene.device->establish_all();
    PX_Rendition r(scene.device.get());
    if (r.transform().hard_clip.right < Width - 1)
        state.SkipWithError("device not established");
    r.writeable_line()->line_weight = 3;
    r.set_line_pattern(18);  // dot_x2: 60, 40
    PX_Point const p[3] = {{0, 0, 0}, {250, 60, 0}, {10, 63, 0}};
    PX_RGB32 const c[3] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 255, 0), PX_RGB32(0, 0, 255)};
    for (auto _ : state)
        PV_Standard_Draw_DC_Gouraud_Polyline(scene.device.get(), &r, 3, p, c);
}
BENCHMARK(BM_Gouraud_Short_Dashes);

}  // namespace
