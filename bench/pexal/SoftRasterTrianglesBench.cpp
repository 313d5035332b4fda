// The software z-buffer's Gouraud and textured triangles: megapixels per
// second of a large square (two triangles) shaded in RGB with depth and in
// dithered palette colour, and textured plain, modulated and lit; beside a
// memset bound and, where pixman is installed (a benchmark-only peer),
// pixman_composite_triangles with a linear-gradient source and
// pixman_image_composite32 of an affinely scaled image with the nearest filter.
// A 64-point DC Gouraud strip counts its allocations (expected 0).
#include "Counting_Allocator.h"
#include "SZB_Bench_Stage.h"

#include "softraster/SZB_Polytriangle_G.h"
#include "softraster/SZB_Polytriangle_T.h"

#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Textured_Material.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#ifdef PEXAL_BENCH_WITH_PIXMAN
#include <pixman.h>
#endif

namespace {

int const Side = 1024;

PX_RGB32 const Corners[4] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 255, 0), PX_RGB32(0, 0, 255), PX_RGB32(255, 255, 255)};
PX_Parameter const Parameters[4] = {{0, 0, 1}, {8, 0, 1}, {0, 8, 1}, {8, 8, 1}};
PX_Vector const Normals[4] = {{0, 0, 1}, {0.3f, 0, 1}, {0, 0.3f, 1}, {0.2f, 0.2f, 1}};

// A 64 x 64 checker texture on a material given to the rendition.
void use_checker(PX_Rendition& r, bool modulate)
{
    PX_Pointer<PX_Image_Data> image(new PX_Image_Data(64, 64, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            reinterpret_cast<PX_RGB32*>(image->rows[y])[x] =
                ((x / 8 + y / 8) & 1) != 0 ? PX_RGB32(30, 30, 60, 255) : PX_RGB32(240, 230, 200, 255);
    PX_Pointer<PX_Simple_Image_Texture_Data> texture(new PX_Simple_Image_Texture_Data());
    texture->image_cache = image;
    texture->modulate = modulate;
    PX_Basic_Textured_Material material;
    material.writeable(true)->texture = PX_Texture(texture.get());
    r.set_shader(material);
}

void BM_Gouraud_RGB_Z16(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 1);
    PX_Rendition r(s.z.get());
    auto const p = szb_square(Side, 100);
    for (auto _ : state)
        SZB_DCI_Polytriangle_C24_Z16_G(s.z.get(), &r, 4, p.data(), Corners);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Gouraud_RGB_Z16);

void BM_Gouraud_Dithered(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, false, 0);
    PX_Rendition r(s.z.get());
    auto const p = szb_square(Side, 0);
    for (auto _ : state)
        SZB_DCI_Polytriangle_C08_Z00_G(s.z.get(), &r, 4, p.data(), Corners);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Gouraud_Dithered);

void BM_Texture_Plain_RGB(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 1);
    PX_Rendition r(s.z.get());
    use_checker(r, false);
    auto const p = szb_square(Side, 100);
    for (auto _ : state)
        SZB_DCI_Polytriangle_C24_Z16_T(s.z.get(), &r, 4, p.data(), nullptr, Parameters, 1, nullptr, nullptr);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Texture_Plain_RGB);

void BM_Texture_Modulated_RGB(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, true, 1);
    PX_Rendition r(s.z.get());
    use_checker(r, true);
    auto const p = szb_square(Side, 100);
    for (auto _ : state)
        SZB_DCI_Polytriangle_C24_Z16_T(s.z.get(), &r, 4, p.data(), Corners, Parameters, 1, nullptr, nullptr);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Texture_Modulated_RGB);

void BM_Texture_Lit_Palette(benchmark::State& state)
{
    SZB_Bench_Stage s(Side, false, 1);
    PX_Rendition r(s.z.get());
    use_checker(r, false);
    r.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0.2f, 0.3f, 1.0f}));
    auto const p = szb_square(Side, 100);
    for (auto _ : state)
        SZB_DCI_Polytriangle_C08_Z16_T(s.z.get(), &r, 4, p.data(), nullptr, Parameters, 1, nullptr, Normals);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Texture_Lit_Palette);

void BM_Memset_Bound(benchmark::State& state)
{
    memset_bound(state, Side);
}
BENCHMARK(BM_Memset_Bound);

// A 64-point DC Gouraud strip of small triangles: allocations per call.
void BM_Small_Gouraud_DC_Strip(benchmark::State& state)
{
    SZB_Bench_Stage s(256, true, 1);
    PX_Rendition r(s.z.get());
    std::vector<PX_Point> strip;
    std::vector<PX_RGB32> colours;
    for (int i = 0; i < 64; ++i) {
        strip.push_back(PX_Point{float(4 * (i / 2)), float(10 + 6 * (i % 2)), 50.0f});
        colours.push_back(PX_RGB32(unsigned(i * 4), 120, unsigned(255 - i * 4)));
    }
    long const before = g_allocations.load();
    for (auto _ : state)
        SZB_DC_Polytriangle_C24_Z16_G(s.z.get(), &r, 64, strip.data(), colours.data());
    state.counters["allocations/call"] =
        double(g_allocations.load() - before) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.SetItemsProcessed(int64_t(state.iterations()) * 62);
}
BENCHMARK(BM_Small_Gouraud_DC_Strip);

#ifdef PEXAL_BENCH_WITH_PIXMAN
void BM_Pixman_Gradient_Triangles(benchmark::State& state)
{
    std::vector<uint32_t> buffer(size_t(Side) * Side);
    pixman_image_t* destination = pixman_image_create_bits(PIXMAN_a8r8g8b8, Side, Side, buffer.data(), Side * 4);
    pixman_point_fixed_t const from{0, 0}, to{pixman_int_to_fixed(Side), pixman_int_to_fixed(Side)};
    pixman_gradient_stop_t const stops[2] = {{0, {0xFFFF, 0, 0, 0xFFFF}}, {pixman_fixed_1, {0, 0, 0xFFFF, 0xFFFF}}};
    pixman_image_t* source = pixman_image_create_linear_gradient(&from, &to, stops, 2);
    pixman_fixed_t const side = pixman_int_to_fixed(Side);
    pixman_triangle_t const triangles[2] = {{{0, 0}, {side, 0}, {0, side}}, {{side, 0}, {0, side}, {side, side}}};
    for (auto _ : state)
        pixman_composite_triangles(PIXMAN_OP_SRC, source, destination, PIXMAN_a8, 0, 0, 0, 0, 2, triangles);
    pixman_image_unref(source);
    pixman_image_unref(destination);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Pixman_Gradient_Triangles);

void BM_Pixman_Affine_Nearest(benchmark::State& state)
{
    std::vector<uint32_t> buffer(size_t(Side) * Side), texels(64 * 64, 0xFF808080u);
    pixman_image_t* destination = pixman_image_create_bits(PIXMAN_a8r8g8b8, Side, Side, buffer.data(), Side * 4);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, texels.data(), 64 * 4);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(64.0 * 8 / Side),
                                pixman_double_to_fixed(64.0 * 8 / Side));
    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_NORMAL);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0, Side, Side);
    pixman_image_unref(source);
    pixman_image_unref(destination);
    report_pixels(state, long(Side) * Side);
}
BENCHMARK(BM_Pixman_Affine_Nearest);
#endif

}  // namespace

BENCHMARK_MAIN();
