#pragma once
// Helpers of the 2D routine tests: clip checks over recorded device calls,
// random line styles and points, and the allocation counter.
#include "testing/Recording_Renderer.h"

#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace std2dtest {

// Allocations made through operator new on this thread so far.
long allocations();

inline bool device_slot(int slot)
{
    switch (slot) {
    case PX_Action::Draw_DC_Polytriangle: case PX_Action::Draw_DCI_Polytriangle:
    case PX_Action::Draw_DC_Colorized_Polytriangle: case PX_Action::Draw_DCI_Colorized_Polytriangle:
    case PX_Action::Draw_DC_Gouraud_Polytriangle: case PX_Action::Draw_DCI_Gouraud_Polytriangle:
    case PX_Action::Draw_DC_Phong_Polytriangle: case PX_Action::Draw_DCI_Phong_Polytriangle:
    case PX_Action::Draw_DC_Textured_Polytriangle: case PX_Action::Draw_DCI_Textured_Polytriangle:
    case PX_Action::Draw_DC_Polyline: case PX_Action::Draw_DCI_Polyline:
    case PX_Action::Draw_DC_Colorized_Polyline: case PX_Action::Draw_DCI_Colorized_Polyline:
    case PX_Action::Draw_DC_Gouraud_Polyline: case PX_Action::Draw_DCI_Gouraud_Polyline:
    case PX_Action::Draw_DC_Polymarker: case PX_Action::Draw_DCI_Polymarker:
    case PX_Action::Draw_DC_Colorized_Polymarker: case PX_Action::Draw_DCI_Colorized_Polymarker:
    case PX_Action::Draw_DC_Polygon: case PX_Action::Draw_DCI_Polygon:
    case PX_Action::Draw_DC_Dot: case PX_Action::Draw_DCI_Dot:
        return true;
    default:
        return false;
    }
}

// Every point of every recorded device-coordinate call lies inside the hard
// clip of the rendition it came with; the log is cleared. Float device points
// may lie up to one past the right and top edges (the far side of the
// boundary pixels), integer ones may not.
inline void expect_inside_clip(cgtest::Recording_Renderer& rec, PX_Rendition const& fallback)
{
    for (auto const& c : rec.calls) {
        if (!device_slot(c.slot))
            continue;
        PX_Int_Rectangle const clip = c.rendition ? c.rendition->transform().hard_clip : fallback.transform().hard_clip;
        // Float device slots are the odd-numbered ones below 84 and 85.
        bool const dc = c.slot == PX_Action::Draw_DC_Dot || (c.slot < 84 && (c.slot == 11 || c.slot == 16 ||
                        c.slot == 21 || c.slot == 26 || c.slot == 31 || c.slot == 36 || c.slot == 41 ||
                        c.slot == 46 || c.slot == 61 || c.slot == 65 || c.slot == 73));
        double const far = dc ? 1.0 : 0.0;
        for (auto const& p : c.points) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "slot " << c.slot;
            ASSERT_GE(p.x, clip.left) << "slot " << c.slot;
            ASSERT_LE(p.x, clip.right + far) << "slot " << c.slot;
            ASSERT_GE(p.y, clip.bottom) << "slot " << c.slot;
            ASSERT_LE(p.y, clip.top + far) << "slot " << c.slot;
        }
    }
    rec.calls.clear();
}

// A random line style: weight, pattern (table, own dash arrays with zero
// entries, odd counts), caps, joins, adapt, pattern mode and unit.
struct Random_Style {
    explicit Random_Style(std::mt19937& rng) : rng(rng) {}
    std::mt19937& rng;

    void apply(PX_Rendition& r)
    {
        PX_Line_Data* l = r.writeable_line();
        l->line_weight = static_cast<int>(rng() % 9);
        int const kind = static_cast<int>(rng() % 4);
        if (kind == 1) {
            l->line_pattern = 1 + static_cast<int>(rng() % 34);
        } else if (kind == 2) {
            int16_t entries[5];
            int const n = 1 + static_cast<int>(rng() % 5);
            for (int i = 0; i < n; ++i)
                entries[i] = static_cast<int16_t>(rng() % 4 == 0 ? 0 : rng() % 40);
            l->line_pattern = 35;
            l->dash_pattern = PX_Dash_Pattern(n, entries, static_cast<int16_t>(rng() % 3 == 0 ? 0 : rng() % 60));
        }
        l->start_cap = static_cast<int>(rng() % 4);
        l->end_cap = static_cast<int>(rng() % 4);
        l->dash_start_cap = static_cast<int>(rng() % 3);
        l->dash_end_cap = rng() % 2 ? l->dash_start_cap : static_cast<int>(rng() % 3);
        l->line_join = static_cast<int>(rng() % 5);
        l->adapt_patterns = rng() % 4 == 0;
        l->solid_joins = rng() % 2;
        l->solid_end_cap = rng() % 2;
        l->no_cap_outline = rng() % 2;
        float const factors[] = {1.0f, 0.0f, 0.01f, 3.0f, 1e-20f};
        l->line_pattern_factor = factors[rng() % 5];
        r.writeable_misc()->pattern_mode = static_cast<int>(rng() % 3);
    }
};

inline float random_coordinate(std::mt19937& rng)
{
    switch (rng() % 16) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return std::numeric_limits<float>::infinity();
    case 2: return -std::numeric_limits<float>::infinity();
    case 3: return 2147483520.0f;
    case 4: return -2147483648.0f;
    case 5: return (rng() % 2 ? 1.0f : -1.0f) * 1.0e30f;
    case 6: return (rng() % 2 ? 1.0f : -1.0f) * 3.0e9f;
    default: return static_cast<float>(static_cast<int>(rng() % 3000) - 1000) * 0.1f + 20.0f;
    }
}

inline std::vector<PX_Point> random_points(std::mt19937& rng, int n)
{
    std::vector<PX_Point> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back(PX_Point{random_coordinate(rng), random_coordinate(rng),
                               rng() % 8 == 0 ? random_coordinate(rng) : 0.0f});
    return pts;
}

} // namespace std2dtest
