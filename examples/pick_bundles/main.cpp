// Picking a keyed scene through the selector bundles.
//
// The client loads each bundle by name, sets the selector's options, marks
// every object it draws with a key and reads back what was hit:
//  - `select`: by point (mode 0), by window and crossing rectangle (mode 1),
//    by polygon and by fence (mode 2);
//  - `pickarea14`: by rectangle, with integer rounding of the points;
//  - `pick3d14`: 3D primitives through a callback, stopping the pass at the
//    first hit and resuming where it stopped;
// and finally records the scene with the geo data recorder (`mapcapture14`)
// into a store it owns.

#include "mapstore14/GeoInfoData.h"
#include "pexal/PX_Bundle.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Point_Set.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Selector.h"
#include "pick3d14/Select3dRenderer.h"

#include <cstdio>
#include <vector>

namespace {

struct Object {
    char const* name;
    std::vector<PX_Point> points;  // a polyline in device units
};

std::vector<Object> const scene = {
    {"wall", {{10, 10, 5}, {190, 10, 5}}},
    {"door", {{60, 10, 2}, {60, 60, 2}, {90, 60, 2}, {90, 10, 2}}},
    {"window", {{120, 80, 3}, {160, 80, 3}, {160, 110, 3}, {120, 110, 3}, {120, 80, 3}}},
    {"pipe", {{20, 150, 1}, {180, 120, 1}}},
};

PX_Renderer_Data* load(wchar_t const* bundle, wchar_t const* entry)
{
    PX_Dynamic_Load_Status status{};
    void* routine = PV_Load_Dynamic_Routine(bundle, entry, nullptr, &status);
    if (routine == nullptr) {
        std::printf("could not load %ls (status %d)\n", bundle, static_cast<int>(status));
        return nullptr;
    }
    return reinterpret_cast<PX_Selector_Entry>(routine)();
}

void set(PX_Renderer_Data& r, wchar_t const* name, PX_Option_Value const& value)
{
    if (PX_Option* o = r.own_option_table().find(PX_String(name)))
        o->set(value);
}

// Draws the scene through a selector and prints its items, best first.
void pick(char const* title, PX_Renderer_Data& renderer)
{
    auto& selector = static_cast<PX_Selector_Data&>(renderer);
    renderer.own_renderer_options().set_window_size(PX_Int_XY{200, 200});
    if (renderer.establish_all() != 0)
        return;
    PX_Rendition rendition(&renderer);
    selector.begin_picture(nullptr);
    for (Object const& o : scene) {
        selector.set_selection_key(o.name, 0);
        PV_Call_Action<PX_Action::Draw_DC_Polyline>(renderer, &rendition, static_cast<int>(o.points.size()),
                                                    o.points.data());
    }
    std::printf("%s:", title);
    PX_Selector_Item item;
    bool any = false;
    while (selector.show_next_selection_item(&item)) {
        std::printf(" %s (%.2f)", static_cast<char const*>(item.keys[0]), item.proximity);
        any = true;
    }
    std::printf("%s\n", any ? "" : " nothing");
}

struct Pass {
    Select3dRenderer* selector;
    int reports = 0;
};

bool report_3d(void* data, Selection3DHitData* hit)
{
    auto* pass = static_cast<Pass*>(data);
    ++pass->reports;
    std::printf("  3D hit at (%.1f, %.1f) depth %.2f, piece %d of %s\n", hit->point.x, hit->point.y, hit->point.z,
                hit->index, hit->kind == 0 ? "a line" : "a face");
    // End the pass at the first hit; the caller resumes below.
    if (pass->reports == 1)
        pass->selector->is_set_up = false;
    return false;
}

}  // namespace

int main()
{
    // ---- select: point, window, crossing, polygon, fence ----
    if (PX_Pointer<PX_Renderer_Data> s{load(L"select.bundle", L"PV_Selector")}; s) {
        set(*s, L"Selection Point", PX_Option_Value(62.0f, 40.0f, 0.0f));
        set(*s, L"Selection Proximity", PX_Option_Value(8.0f));
        pick("select, point (62, 40) radius 8", *s);

        set(*s, L"Selection Mode", PX_Option_Value(1));
        set(*s, L"Selection Area", PX_Option_Value(50, 170, 50, 120));
        pick("select, crossing rectangle", *s);
        static_cast<PX_Selector_Data&>(*s).partial_allowed = false;
        pick("select, window rectangle", *s);
        static_cast<PX_Selector_Data&>(*s).partial_allowed = true;

        static PX_Point const region[4] = {{100, 70, 0}, {195, 70, 0}, {195, 140, 0}, {100, 140, 0}};
        set(*s, L"Selection Mode", PX_Option_Value(2));
        set(*s, L"Selection Count", PX_Option_Value(4));
        set(*s, L"Selection Points", PX_Option_Value(static_cast<void const*>(region)));
        pick("select, crossing polygon", *s);
        set(*s, L"Selection Polygon Flag", PX_Option_Value(false));
        static PX_Point const fence[2] = {{75, 0, 0}, {75, 200, 0}};
        set(*s, L"Selection Count", PX_Option_Value(2));
        set(*s, L"Selection Points", PX_Option_Value(static_cast<void const*>(fence)));
        pick("select, fence at x = 75", *s);
    }

    // ---- pickarea14: integer rectangle ----
    if (PX_Pointer<PX_Renderer_Data> a{load(L"pickarea14.bundle", L"PV_Selector")}; a) {
        set(*a, L"Selection Area", PX_Option_Value(0, 100, 0, 70));
        pick("pickarea14, crossing rectangle", *a);
    }

    // ---- pick3d14: callback, stop and resume ----
    if (PX_Pointer<PX_Renderer_Data> d{load(L"pick3d14.bundle", L"PV_Selector")}; d) {
        d->own_renderer_options().set_window_size(PX_Int_XY{200, 200});
        d->establish_all();
        auto* setup_function = reinterpret_cast<void (*)(Select3dRenderer*, Selection3DSetupData*)>(
            const_cast<void*>(d->own_option_table().find(PX_String(L"Selection 3D Setup Func"))->value().pointers()[0]));
        auto* self = static_cast<Select3dRenderer*>(
            const_cast<void*>(d->own_option_table().find(PX_String(L"Selection Get this"))->value().pointers()[0]));
        Pass pass{self};
        Selection3DSetupData setup{};
        setup.x_min = 50;
        setup.x_max = 170;
        setup.y_min = 50;
        setup.y_max = 120;
        setup.user_data = &pass;
        setup.callback = &report_3d;
        setup.mode = 1;
        setup.find_all = true;
        setup_function(self, &setup);

        std::vector<PX_Polyline> lines;
        for (Object const& o : scene) {
            std::vector<PX_Point> flat = o.points;
            for (PX_Point& p : flat)
                p.z = 0;  // in the model plane z = 0 device space equals model space
            lines.emplace_back(static_cast<int>(flat.size()), flat.data(), true);
        }
        PX_Rendition rendition(d.get());
        std::printf("pick3d14, crossing window, pass ended at the first hit:\n");
        for (PX_Polyline const& l : lines)
            PV_Call_Action<PX_Action::Draw_3D_Polyline>(*d, &rendition, &l);
        std::printf("pick3d14, resumed after it:\n");
        self->resume_geometry = self->current_geometry;
        setup.keep_state = true;
        setup_function(self, &setup);
        for (PX_Polyline const& l : lines)
            PV_Call_Action<PX_Action::Draw_3D_Polyline>(*d, &rendition, &l);
    }

    // ---- mapcapture14: what the geo recorder stored ----
    if (PX_Pointer<PX_Renderer_Data> g{reinterpret_cast<PX_Device_Entry>(
            PV_Load_Dynamic_Routine(L"mapcapture14.bundle", L"PV_Create_Device", nullptr, nullptr))()};
        g) {
        GeoInfoData store;
        set(*g, L"Context ID", PX_Option_Value(static_cast<void const*>(&store)));
        g->establish_all();
        PX_Rendition rendition(g.get());
        rendition.set_color(PX_RGB32(0, 128, 255));
        for (Object const& o : scene)
            PV_Call_Action<PX_Action::Draw_2D_Polyline>(*g, &rendition, static_cast<int>(o.points.size()),
                                                        o.points.data());
        PX_DCI_Point const marker{100, 100, 0};
        PV_Call_Action<PX_Action::Draw_DCI_Dot>(*g, &rendition, &marker, static_cast<PX_RGB32 const*>(nullptr));
        std::printf("geo recorder: %zu polylines, %zu triangles, %zu points\n", store.polylines.size(),
                    store.triangles.size(), store.points.size());
        for (_DciPolyline const& l : store.polylines) {
            std::printf("  polyline #%06X:", l.color.value & 0xFFFFFFu);
            for (PX_DCI_Point const& p : l.points)
                std::printf(" (%d, %d)", p.x, p.y);
            std::printf("\n");
        }
        store.Clear();
    }
    return 0;
}
