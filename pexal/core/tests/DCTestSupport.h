#pragma once
// Helpers of the device-coordinate routine tests: rows written through the
// image actions, collected per device row.
#include "testing/Canvas_Device.h"
#include "testing/Recording_Renderer.h"

#include "pexal/PX_Rendition.h"

#include <map>
#include <utility>
#include <vector>

namespace dctest {

// Row y -> list of [first, last] column ranges of the RGB32 or Index8 image calls.
inline std::map<int, std::vector<std::pair<int, int>>> rows_of(cgtest::Recording_Renderer const& r, int slot)
{
    std::map<int, std::vector<std::pair<int, int>>> rows;
    for (auto const* c : r.calls_of(slot))
        for (int y = int(c->points[0].y); y >= int(c->points[1].y); --y)
            rows[y].push_back({int(c->points[0].x), int(c->points[1].x)});
    return rows;
}

// The RGB32 pixels of one recorded single-row call.
inline std::vector<PX_RGB32> pixels_of(cgtest::Recorded_Call const& c)
{
    std::vector<PX_RGB32> out(c.bytes.size() / 4);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = PX_RGB32(uint32_t(c.bytes[4 * i]) | uint32_t(c.bytes[4 * i + 1]) << 8 |
                          uint32_t(c.bytes[4 * i + 2]) << 16 | uint32_t(c.bytes[4 * i + 3]) << 24);
    return out;
}

}  // namespace dctest
