// Picking through a selector.
//
// A selector is a device that does not draw: the client marks every object it
// draws with a key path (here: assembly, then part), draws as usual through the
// selector's action table, and afterwards reads the primitives that touched the
// pick aperture, nearest first.
//
// The selector below only hit-tests integer device polylines against a square
// aperture around the pick point. The client draws 2D polylines; the selector's
// wrapping action hands each one to the library's standard breakdown, whose
// device pieces reach the hit test, and records one item per polyline that hit.

#include "pexal/PX_Rendition.h"
#include "pexal/PX_Selector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

class Aperture_Selector : public PX_Selector_Data {
public:
    Aperture_Selector(int x, int y, int half_size) : m_x(x), m_y(y), m_half(half_size)
    {
        set_action<PX_Action::Draw_DCI_Polyline>(&hit_test);
    }
    int establish_configuration() override { return 0; }

private:
    // Distance from the pick point to each segment; a hit when it is within the
    // aperture; "missed" when some point lies outside the aperture.
    static void hit_test(PX_Renderer_Data const* owner, PX_Rendition const*, int count, PX_DCI_Point const* p)
    {
        auto* s = static_cast<Aperture_Selector*>(const_cast<PX_Renderer_Data*>(owner));
        for (int i = 0; i + 1 < count; ++i) {
            double const ax = p[i].x, ay = p[i].y, bx = p[i + 1].x, by = p[i + 1].y;
            double const dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((s->m_x - ax) * dx + (s->m_y - ay) * dy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            double const d = std::hypot(ax + t * dx - s->m_x, ay + t * dy - s->m_y);
            if (d <= s->m_half && (!s->hit || d < s->proximity)) {
                s->hit = true;
                s->proximity = static_cast<float>(d);
            }
        }
        for (int i = 0; i < count; ++i)
            if (std::abs(p[i].x - s->m_x) > s->m_half || std::abs(p[i].y - s->m_y) > s->m_half)
                s->missed = true;
    }

    int m_x, m_y, m_half;
};

struct Part {
    char const* assembly;
    char const* name;
    PX_Point points[5];
    int count;
};

}  // namespace

int main()
{
    PX_Pointer<Aperture_Selector> selector(new Aperture_Selector(50, 50, 6));
    selector->own_renderer_options().set_window_size(PX_Int_XY{200, 200});
    if (selector->establish_all() != 0) {
        std::printf("the selector did not establish\n");
        return 1;
    }

    static char const door[] = "door", frame[] = "frame";
    Part const parts[] = {
        {door, "panel", {{45, 45, 0}, {58, 45, 0}, {58, 58, 0}, {45, 58, 0}, {45, 45, 0}}, 5},
        {door, "handle", {{48, 52, 0}, {53, 52, 0}}, 2},
        {door, "handle", {{47, 47, 0}, {47, 49, 0}}, 2},
        {frame, "beam", {{10, 10, 0}, {190, 190, 0}}, 2},
        {frame, "post", {{150, 0, 0}, {150, 200, 0}}, 2},
    };

    PX_Rendition rendition(selector.get());
    for (bool nearest_only : {false, true}) {
        selector->nearest_only = nearest_only;
        selector->begin_picture(nullptr);
        Part const* previous = nullptr;
        for (Part const& part : parts) {
            // Setting a key restarts the primitive numbering: set keys only
            // when the key path changes.
            if (previous == nullptr || previous->assembly != part.assembly || previous->name != part.name) {
                selector->set_selection_key(part.assembly, 0);
                selector->set_selection_key(part.name, 1);
            }
            previous = &part;
            PV_Call_Action<PX_Action::Draw_2D_Polyline>(*selector, &rendition, part.count, part.points);
        }
        selector->end_picture();

        std::printf("%s:\n", nearest_only ? "nearest hit per key path" : "every hit");
        PX_Selector_Item item;
        while (selector->show_next_selection_item(&item))
            std::printf("  %s/%s  primitive %d  proximity %.2f\n", static_cast<char const*>(item.keys[0]),
                        static_cast<char const*>(item.keys[1]), item.primitive_ordinal, item.proximity);
    }
    return 0;
}
