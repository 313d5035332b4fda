// Device-coordinate rasterising on a 1920 x 1080 RGB32 canvas, one thread:
// flat and patterned fills (pixels per second, against memset of the same
// rows), small triangles, thin and wide dashed segments, and image
// conversions (bytes per second).
#include "pexal/PV_DC_Routines.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Rendition.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int W = 1920, H = 1080;

// A device that copies every row of its colour system into one frame.
class Frame_Device : public PX_Device_Data {
public:
    explicit Frame_Device(int system) : frame(std::size_t(W) * H * 4)
    {
        own_renderer_options().set_window_size(PX_Int_XY{W, H});
        device_renderer_options().set_color_system(system);
        own_renderer_options().set_color_system(system);
        set_action<PX_Action::Draw_DCI_RGB32_Image>(&rgb);
        set_action<PX_Action::Draw_DCI_Gray8_Image>(&gray);
        set_action<PX_Action::Draw_DCI_CMYK32_Image>(&cmyk);
    }
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    template <int Bytes, class T>
    static void copy_rows(PX_Renderer_Data const* owner, PX_DCI_Point const* a, PX_DCI_Point const* b, int row_bytes,
                          T const* pixels)
    {
        auto* self = static_cast<Frame_Device*>(const_cast<PX_Renderer_Data*>(owner));
        int const n = (b->x - a->x + 1) * Bytes;
        auto const* src = reinterpret_cast<unsigned char const*>(pixels);
        for (int y = a->y; y >= b->y; --y, src += row_bytes)
            std::memcpy(self->frame.data() + (std::size_t(y) * W + a->x) * Bytes, src, std::size_t(n));
    }
    static void rgb(PX_Renderer_Data const* o, PX_Rendition const*, PX_DCI_Point const* a, PX_DCI_Point const* b,
                    int rb, PX_RGB32 const* p, int, PX_Packing const*)
    {
        copy_rows<4>(o, a, b, rb, p);
    }
    static void gray(PX_Renderer_Data const* o, PX_Rendition const*, PX_DCI_Point const* a, PX_DCI_Point const* b,
                     int rb, unsigned char const* p, int)
    {
        copy_rows<1>(o, a, b, rb, p);
    }
    static void cmyk(PX_Renderer_Data const* o, PX_Rendition const*, PX_DCI_Point const* a, PX_DCI_Point const* b,
                     int rb, PX_CMYK32 const* p, int)
    {
        copy_rows<4>(o, a, b, rb, p);
    }

    std::vector<unsigned char> frame;
};

PX_Pointer<Frame_Device> make_device(int system = 1)
{
    PX_Pointer<Frame_Device> d(new Frame_Device(system));
    d->establish_all();
    return d;
}

void BM_FlatTriangles(benchmark::State& state)
{
    auto d = make_device();
    PX_Rendition r(d.get());
    if (state.range(0) != 64) {
        r.set_face_pattern(PX_Face_Pattern(state.range(0)));
        r.writeable_misc()->pattern_mode = 1;
    }
    PX_DCI_Point const quad[4] = {{0, 0, 0}, {W - 1, 0, 0}, {0, H - 1, 0}, {W - 1, H - 1, 0}};
    for (auto _ : state)
        PV_Standard_Draw_DCI_Polytriangle(d.get(), &r, 4, quad);
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(W - 1) * (H - 1) * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlatTriangles)->Arg(64)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_MemsetRows(benchmark::State& state)
{
    auto d = make_device();
    for (auto _ : state) {
        for (int y = 0; y < H - 1; ++y)
            std::memset(d->frame.data() + std::size_t(y) * W * 4, 0x5A, std::size_t(W - 1) * 4);
        benchmark::DoNotOptimize(d->frame.data());
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(W - 1) * (H - 1) * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemsetRows)->Unit(benchmark::kMillisecond);

void BM_SmallTriangles(benchmark::State& state)
{
    auto d = make_device();
    PX_Rendition r(d.get());
    std::vector<PX_DCI_Point> strip;
    for (int i = 0; i < 1000; ++i) {
        int const x = (i * 37) % (W - 20), y = (i * 53) % (H - 20);
        PX_DCI_Point const t[3] = {{x, y, 0}, {x + 10, y + 3, 0}, {x + 4, y + 10, 0}};
        for (auto const& p : t)
            strip.push_back(p);
    }
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            PV_Standard_Draw_DCI_Polytriangle(d.get(), &r, 3, strip.data() + 3 * i);
    state.counters["triangles/s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmallTriangles)->Unit(benchmark::kMillisecond);

void BM_DashedSegments(benchmark::State& state)
{
    auto d = make_device();
    PX_Rendition r(d.get());
    r.set_line_pattern(3);  // dash dot
    r.writeable_line()->line_weight = int(state.range(0));
    std::vector<PX_Point> seg;
    for (int i = 0; i < 1000; ++i) {
        float const x = float((i * 37) % (W - 300) + 50), y = float((i * 53) % (H - 300) + 50);
        seg.push_back(PX_Point{x, y, 0});
        seg.push_back(PX_Point{x + 200.0f, y + 120.0f, 0});
    }
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            PV_Standard_Draw_DC_Polyline(d.get(), &r, 2, seg.data() + 2 * i);
    state.counters["segments/s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DashedSegments)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_ImageConversion(benchmark::State& state)
{
    int const system = int(state.range(0));
    auto d = make_device(system);
    PX_Rendition r(d.get());
    std::vector<PX_RGB32> image(std::size_t(1024) * 512);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = PX_RGB32(uint32_t(i * 2654435761u) | 0xFF000000u);
    PX_DCI_Point const s{100, 800, 0}, e{100 + 1023, 800 - 511, 0};
    PX_Packing const packing(state.range(1) != 0 ? 0x00010203 : 0x02010003);
    for (auto _ : state)
        PV_Standard_Draw_DCI_RGB32_Image(d.get(), &r, &s, &e, 1024 * 4, image.data(), 256, &packing);
    state.counters["MB/s"] =
        benchmark::Counter(double(image.size()) * 4e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
// RGB32 to gray, to CMYK, and RGB32 in another packing to RGB32.
BENCHMARK(BM_ImageConversion)->Args({3, 0})->Args({4, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

}  // namespace
