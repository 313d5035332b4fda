#pragma once
// The software z-buffer staged for its benchmarks: a square window on a device
// that does nothing of its own, the z-buffer's colour system and buffer depth,
// and the boolean options a benchmark sets; beside the pixel-rate counters and
// the full-window square the benchmarks share.
#include "Bench_Device.h"

#include "softraster/Software_Z_Buffer.h"

#include "pexal/PX_Option.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

struct SZB_Bench_Stage {
    PX_Pointer<Bench_Device> device;
    PX_Pointer<Software_Z_Buffer> z;

    // rgb selects the RGB colour system (else the palette); depth is the
    // buffer depth code (0 none, 1 sixteen bits); each option is set where
    // the z-buffer's table has it.
    SZB_Bench_Stage(int side, bool rgb, int depth,
                    std::initializer_list<std::pair<wchar_t const*, bool>> options = {})
    {
        device = PX_Pointer<Bench_Device>(new Bench_Device());
        device->own_renderer_options().set_window_size(PX_Int_XY{side, side});
        device->establish();
        z = PX_Pointer<Software_Z_Buffer>(new Software_Z_Buffer(device.get()));
        z->own_renderer_options().set_color_system(rgb ? 1 : 0);
        z->own_renderer_options().set_buffer_depth(depth);
        for (auto const& [name, value] : options)
            if (PX_Option* o = z->own_option_table().find(PX_String(name)))
                o->set(PX_Option_Value(value));
        z->establish();
    }
};

// The square of the given side at one depth, as a strip of two triangles.
inline std::vector<PX_DCI_Point> szb_square(int side, int depth)
{
    return {{0, 0, depth}, {side, 0, depth}, {0, side, depth}, {side, side, depth}};
}

// Megapixels per second, the pixels drawn once per iteration.
inline void count_megapixels(benchmark::State& state, long pixels)
{
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

// Items (pixels) processed and megapixels per second.
inline void report_pixels(benchmark::State& state, long pixels)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
    count_megapixels(state, pixels);
}

// The bound of a full-window fill: memset of side x side 32-bit pixels.
inline void memset_bound(benchmark::State& state, int side)
{
    std::vector<uint32_t> buffer(size_t(side) * size_t(side));
    for (auto _ : state) {
        std::memset(buffer.data(), 0x5A, buffer.size() * 4);
        benchmark::DoNotOptimize(buffer.data());
    }
    report_pixels(state, long(side) * side);
}
