// Option tables of two renderers: values of the standard options set from the
// input (of the right type or not), tables combined by set and inherit, paths
// looked up by name, and the establishing steps (checkit keeps the window
// inside the window below). Oracles: no sanitizer report; after checkit the
// window lies inside the inherited one, or is empty when that one is.

#include "Fuzz_Input.h"

#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Renderer_Options.h"

#include <cstdint>
#include <string>

using cgfuzz::Fuzz_Input;

namespace {

void set_some(Fuzz_Input& in, PX_Renderer_Options& o)
{
    int const count = in.below(8);
    for (int i = 0; i < count; ++i) {
        switch (in.below(8)) {
        case 0: o.set_window_origin(PX_Int_XY{in.integer(), in.integer()}); break;
        case 1: o.set_window_size(PX_Int_XY{in.integer(), in.integer()}); break;
        case 2: o.set_pattern_scale(in.number_f()); break;
        case 3: o.set_line_thickness(in.number_f()); break;
        case 4: o.set_pixel_aspect(in.number_f()); break;
        case 5: o.set_buffer_depth(in.integer()); break;
        case 6: o.set_color_resolution(in.integer()); break;
        default:
            o.set_window_extent(PX_Int_Rectangle{in.integer(), in.integer(), in.integer(), in.integer()});
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Fuzz_Input in(data, size);
    PX_Option_Table mine_table, below_table;
    PX_Renderer_Options mine(mine_table), below(below_table);
    set_some(in, mine);
    set_some(in, below);

    // Look-ups by name or path (any text, separators included).
    std::wstring key = in.wide_text(40);
    mine_table.find(PX_String(key.c_str()));
    below_table.find(PX_String(key.c_str()));

    bool const both = mine.window_origin_option()->is_set() && mine.window_size_option()->is_set() &&
                      below.window_origin_option()->is_set() && below.window_size_option()->is_set();
    mine.checkit(below);
    if (both) {
        PX_Int_XY const size_below = below.window_size(), s = mine.window_size();
        if (s.x < 0 || s.y < 0)
            cgfuzz::fail("checkit left a negative window size");
        if (size_below.x <= 0 && s.x != 0)
            cgfuzz::fail("a window inside an empty window is not empty");
        if (size_below.y <= 0 && s.y != 0)
            cgfuzz::fail("a window inside an empty window is not empty");
        PX_Int_Rectangle const in_r = below.window_extent(), r = mine.window_extent();
        if (s.x > 0 && size_below.x > 0 && (r.left < in_r.left || r.right > in_r.right))
            cgfuzz::fail("checkit left the window outside the inherited one in x");
        if (s.y > 0 && size_below.y > 0 && (r.bottom < in_r.bottom || r.top > in_r.top))
            cgfuzz::fail("checkit left the window outside the inherited one in y");
    }

    // Tables combined both ways, then read back.
    if (in.flag())
        mine_table.set(below_table);
    else
        mine_table.inherit(below_table);
    PX_Option_Table copy(mine_table);
    copy.unset();
    for (PX_Option* o = copy.first(); o != nullptr; o = copy.next())
        (void)o;
    (void)mine.pattern_scale();
    (void)mine.line_thickness();
    (void)mine.window_extent();
    (void)mine.local_extent();
    return 0;
}
