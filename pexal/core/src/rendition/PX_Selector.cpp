#include "pexal/PX_Selector.h"

#include "pexal/PV_Standard_2D.h"
#include "pexal/PV_Standard_3D.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PV_Standard_Mesh.h"

#include <algorithm>
#include <iterator>
#include <limits>

// ---- Items ------------------------------------------------------------------

PX_Selector_Item::PX_Selector_Item(int count, void const* const* source, int ordinal, float p)
    : keys(nullptr), key_count(count > 0 ? count : 0), primitive_ordinal(ordinal), proximity(p)
{
    if (key_count > 0) {
        keys = new void const*[static_cast<size_t>(key_count)];
        for (int i = 0; i < key_count; ++i)
            keys[i] = source != nullptr ? source[i] : nullptr;
    }
}

PX_Selector_Item::PX_Selector_Item(PX_Selector_Item const& other)
    : PX_Selector_Item(other.key_count, other.keys, other.primitive_ordinal, other.proximity)
{
}

PX_Selector_Item& PX_Selector_Item::operator=(PX_Selector_Item const& other)
{
    if (this == &other)
        return *this;
    if (key_count != other.key_count) {
        void const** const fresh = other.key_count > 0 ? new void const*[static_cast<size_t>(other.key_count)] : nullptr;
        delete[] keys;
        keys = fresh;
    }
    key_count = other.key_count;
    primitive_ordinal = other.primitive_ordinal;
    proximity = other.proximity;
    for (int i = 0; i < key_count; ++i)
        keys[i] = other.keys[i];
    return *this;
}

PX_Selector_Item::~PX_Selector_Item() { delete[] keys; }

// ---- Options ----------------------------------------------------------------

PX_Selector_Options::PX_Selector_Options(PX_Option_Table& table)
{
    table.add(PX_Option(PX_String(L"Is Selector"), PX_Option_Enum::Local, true));
}

// ---- Selector actions -------------------------------------------------------

namespace {

PX_Selector_Data* selector_of(PX_Renderer_Data const* owner)
{
    return static_cast<PX_Selector_Data*>(const_cast<PX_Renderer_Data*>(owner));
}

// The standard routine of each slot that has one.
template <int Slot>
struct Standard;
#define PX_SELECTOR_STANDARD_STD(slot, standard) \
    template <>                                  \
    struct Standard<slot> {                      \
        static constexpr auto routine = &standard; \
    };
#define PX_SELECTOR_STANDARD_NOFN(slot, standard)
#define PX_SELECTOR_STANDARD_NONE(slot, standard)
#define PX_SELECTOR_STANDARD_FRAME(slot, standard)
#define PX_SELECTOR_STANDARD(slot, name, kind, standard, params) PX_SELECTOR_STANDARD_##kind(slot, standard)
PX_ACTION_LIST(PX_SELECTOR_STANDARD)
#undef PX_SELECTOR_STANDARD
#undef PX_SELECTOR_STANDARD_STD
#undef PX_SELECTOR_STANDARD_NOFN
#undef PX_SELECTOR_STANDARD_NONE
#undef PX_SELECTOR_STANDARD_FRAME

// Leaves the primitive also when the standard routine throws (without recording).
class Primitive_Scope {
public:
    explicit Primitive_Scope(PX_Selector_Data* s) : m_selector(s), m_done(false) { s->begin_primitive(); }
    void finish()
    {
        m_done = true;
        m_selector->end_primitive();
    }
    ~Primitive_Scope()
    {
        if (!m_done)
            m_selector->end_primitive_quietly();
    }

private:
    PX_Selector_Data* m_selector;
    bool m_done;
};

// Wrapping form: the primitive is broken down by the slot's standard routine
// through the selector's own entries; the outermost action records the item.
template <int Slot, class F = typename PX_Action_Function<Slot>::type>
struct Wrap;
template <int Slot, class... A>
struct Wrap<Slot, void (*)(PX_Renderer_Data const*, A...)> {
    static void call(PX_Renderer_Data const* owner, A... args)
    {
        Primitive_Scope scope(selector_of(owner));
        Standard<Slot>::routine(owner, args...);
        scope.finish();
    }
};

// Forwarding form: the plain action of the same coordinate form, through the
// selector's own table, with the geometry only.
template <int Slot, int Target, class F = typename PX_Action_Function<Slot>::type>
struct Forward;
template <int Slot, int Target, class P, class... Rest>
struct Forward<Slot, Target, void (*)(PX_Renderer_Data const*, PX_Rendition const*, int, P const*, Rest...)> {
    static void call(PX_Renderer_Data const* owner, PX_Rendition const* rendition, int count, P const* points,
                     Rest...)
    {
        PV_Call_Action<Target>(*owner, rendition, count, points);
    }
};

}  // namespace

// ---- The named selector actions ------------------------------------------

void Select_3D_Tristrip(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Tristrip const* a2)
{
    Wrap<2>::call(a0, a1, a2);
}

void Select_3D_Linestrip(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Linestrip const* a2)
{
    Wrap<3>::call(a0, a1, a2);
}

void Select_3D_Markerstrip(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Markerstrip const* a2)
{
    Wrap<4>::call(a0, a1, a2);
}

void Select_3D_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Polytriangle const* a2)
{
    Wrap<5>::call(a0, a1, a2);
}

void Select_3D_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Polyline const* a2)
{
    Wrap<6>::call(a0, a1, a2);
}

void Select_3D_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Polymarker const* a2)
{
    Wrap<7>::call(a0, a1, a2);
}

void Select_3D_Polygon(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Polygon const* a2)
{
    Wrap<8>::call(a0, a1, a2);
}

void Select_2D_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3)
{
    Wrap<10>::call(a0, a1, a2, a3);
}

void Select_DC_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3)
{
    Wrap<11>::call(a0, a1, a2, a3);
}

void Select_2DI_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3)
{
    Wrap<12>::call(a0, a1, a2, a3);
}

void Select_DCI_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3)
{
    Wrap<13>::call(a0, a1, a2, a3);
}

void Select_2D_Colorized_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<15, 10>::call(a0, a1, a2, a3, a4, a5);
}

void Select_DC_Colorized_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<16, 11>::call(a0, a1, a2, a3, a4, a5);
}

void Select_2DI_Colorized_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<17, 12>::call(a0, a1, a2, a3, a4, a5);
}

void Select_DCI_Colorized_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<18, 13>::call(a0, a1, a2, a3, a4, a5);
}

void Select_2D_Gouraud_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4)
{
    Forward<20, 10>::call(a0, a1, a2, a3, a4);
}

void Select_DC_Gouraud_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4)
{
    Forward<21, 11>::call(a0, a1, a2, a3, a4);
}

void Select_2DI_Gouraud_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4)
{
    Forward<22, 12>::call(a0, a1, a2, a3, a4);
}

void Select_DCI_Gouraud_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4)
{
    Forward<23, 13>::call(a0, a1, a2, a3, a4);
}

void Select_2D_Phong_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_Vector const* a4, PX_RGB32 const* a5, PX_Point const* a6, float const* a7)
{
    Forward<25, 10>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_DC_Phong_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_Vector const* a4, PX_RGB32 const* a5, PX_Point const* a6, float const* a7)
{
    Forward<26, 11>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_2DI_Phong_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_Vector const* a4, PX_RGB32 const* a5, PX_Point const* a6, float const* a7)
{
    Forward<27, 12>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_DCI_Phong_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_Vector const* a4, PX_RGB32 const* a5, PX_Point const* a6, float const* a7)
{
    Forward<28, 13>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_2D_Textured_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<30, 10>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_DC_Textured_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<31, 11>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_2DI_Textured_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<32, 12>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_DCI_Textured_Polytriangle(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<33, 13>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_2D_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3)
{
    Wrap<35>::call(a0, a1, a2, a3);
}

void Select_DC_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3)
{
    Wrap<36>::call(a0, a1, a2, a3);
}

void Select_2DI_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3)
{
    Wrap<37>::call(a0, a1, a2, a3);
}

void Select_DCI_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3)
{
    Wrap<38>::call(a0, a1, a2, a3);
}

void Select_2D_Colorized_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<40, 35>::call(a0, a1, a2, a3, a4, a5);
}

void Select_DC_Colorized_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<41, 36>::call(a0, a1, a2, a3, a4, a5);
}

void Select_2DI_Colorized_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<42, 37>::call(a0, a1, a2, a3, a4, a5);
}

void Select_DCI_Colorized_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<43, 38>::call(a0, a1, a2, a3, a4, a5);
}

void Select_2D_Gouraud_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4)
{
    Forward<45, 35>::call(a0, a1, a2, a3, a4);
}

void Select_DC_Gouraud_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4)
{
    Forward<46, 36>::call(a0, a1, a2, a3, a4);
}

void Select_2DI_Gouraud_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4)
{
    Forward<47, 37>::call(a0, a1, a2, a3, a4);
}

void Select_DCI_Gouraud_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4)
{
    Forward<48, 38>::call(a0, a1, a2, a3, a4);
}

void Select_2D_Phong_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_Vector const* a4, PX_RGB32 const* a5, PX_Point const* a6, float const* a7)
{
    Forward<50, 35>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_DC_Phong_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_Vector const* a4, PX_RGB32 const* a5, PX_Point const* a6, float const* a7)
{
    Forward<51, 36>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_2DI_Phong_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_Vector const* a4, PX_RGB32 const* a5, PX_Point const* a6, float const* a7)
{
    Forward<52, 37>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_DCI_Phong_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_Vector const* a4, PX_RGB32 const* a5, PX_Point const* a6, float const* a7)
{
    Forward<53, 38>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_2D_Textured_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<55, 35>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_DC_Textured_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<56, 36>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_2DI_Textured_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<57, 37>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_DCI_Textured_Polyline(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<58, 38>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_2D_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3)
{
    Wrap<60>::call(a0, a1, a2, a3);
}

void Select_DC_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3)
{
    Wrap<61>::call(a0, a1, a2, a3);
}

void Select_2DI_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3)
{
    Wrap<62>::call(a0, a1, a2, a3);
}

void Select_DCI_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3)
{
    Wrap<63>::call(a0, a1, a2, a3);
}

void Select_2D_Colorized_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<64, 60>::call(a0, a1, a2, a3, a4, a5);
}

void Select_DC_Colorized_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<65, 61>::call(a0, a1, a2, a3, a4, a5);
}

void Select_2DI_Colorized_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<66, 62>::call(a0, a1, a2, a3, a4, a5);
}

void Select_DCI_Colorized_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, bool a5)
{
    Forward<67, 63>::call(a0, a1, a2, a3, a4, a5);
}

void Select_2D_Textured_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<68, 60>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_DC_Textured_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<69, 61>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_2DI_Textured_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<70, 62>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_DCI_Textured_Polymarker(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4, PX_Parameter const* a5, int a6, float const* a7, PX_Vector const* a8)
{
    Forward<71, 63>::call(a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void Select_2D_Polygon(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4)
{
    Wrap<72>::call(a0, a1, a2, a3, a4);
}

void Select_DC_Polygon(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_Point const* a3, PX_RGB32 const* a4)
{
    Wrap<73>::call(a0, a1, a2, a3, a4);
}

void Select_2DI_Polygon(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4)
{
    Wrap<74>::call(a0, a1, a2, a3, a4);
}

void Select_DCI_Polygon(PX_Renderer_Data const* a0, PX_Rendition const* a1, int a2, PX_DCI_Point const* a3, PX_RGB32 const* a4)
{
    Wrap<75>::call(a0, a1, a2, a3, a4);
}

void Select_2D_Ellipse(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_Point const* a3, double a4, double a5, double a6, PX_RGB32 const* a7)
{
    Wrap<76>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_DC_Ellipse(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_Point const* a3, double a4, double a5, double a6, PX_RGB32 const* a7)
{
    Wrap<77>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_2DI_Ellipse(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_DCI_Point const* a3, double a4, double a5, double a6, PX_RGB32 const* a7)
{
    Wrap<78>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_DCI_Ellipse(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_DCI_Point const* a3, double a4, double a5, double a6, PX_RGB32 const* a7)
{
    Wrap<79>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_2D_Elliptical_Arc(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_Point const* a3, double a4, double a5, double a6, PX_RGB32 const* a7)
{
    Wrap<80>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_DC_Elliptical_Arc(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_Point const* a3, double a4, double a5, double a6, PX_RGB32 const* a7)
{
    Wrap<81>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_2DI_Elliptical_Arc(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_DCI_Point const* a3, double a4, double a5, double a6, PX_RGB32 const* a7)
{
    Wrap<82>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_DCI_Elliptical_Arc(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_DCI_Point const* a3, double a4, double a5, double a6, PX_RGB32 const* a7)
{
    Wrap<83>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_2D_Dot(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_RGB32 const* a3)
{
    Wrap<84>::call(a0, a1, a2, a3);
}

void Select_DC_Dot(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_RGB32 const* a3)
{
    Wrap<85>::call(a0, a1, a2, a3);
}

void Select_2DI_Dot(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_RGB32 const* a3)
{
    Wrap<86>::call(a0, a1, a2, a3);
}

void Select_DCI_Dot(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_RGB32 const* a3)
{
    Wrap<87>::call(a0, a1, a2, a3);
}

void Select_2D_Image(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_Shared_Image const* a3)
{
    Wrap<88>::call(a0, a1, a2, a3);
}

void Select_DC_Image(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_Shared_Image const* a3)
{
    Wrap<89>::call(a0, a1, a2, a3);
}

void Select_2DI_Image(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_Shared_Image const* a3)
{
    Wrap<90>::call(a0, a1, a2, a3);
}

void Select_DCI_Image(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_Shared_Image const* a3)
{
    Wrap<91>::call(a0, a1, a2, a3);
}

void Select_2D_Text(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, char const* a3, int a4)
{
    Wrap<92>::call(a0, a1, a2, a3, a4);
}

void Select_2D_Text_Wide(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, wchar_t const* a3, int a4)
{
    Wrap<93>::call(a0, a1, a2, a3, a4);
}

void Select_2DI_Text(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, char const* a3, int a4)
{
    Wrap<94>::call(a0, a1, a2, a3, a4);
}

void Select_2DI_Text_Wide(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, wchar_t const* a3, int a4)
{
    Wrap<95>::call(a0, a1, a2, a3, a4);
}

void Select_DC_RGB32_Image(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_Point const* a3, int a4, PX_RGB32 const* a5, int a6, PX_Packing const* a7)
{
    Wrap<96>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_DCI_RGB32_Image(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_DCI_Point const* a3, int a4, PX_RGB32 const* a5, int a6, PX_Packing const* a7)
{
    Wrap<97>::call(a0, a1, a2, a3, a4, a5, a6, a7);
}

void Select_DC_Index8_Image(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_Point const* a3, int a4, unsigned char const* a5)
{
    Wrap<100>::call(a0, a1, a2, a3, a4, a5);
}

void Select_DCI_Index8_Image(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_DCI_Point const* a3, int a4, unsigned char const* a5)
{
    Wrap<101>::call(a0, a1, a2, a3, a4, a5);
}

void Select_DC_Bitonal_Image(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_Point const* a2, PX_Point const* a3, int a4, unsigned char const* a5, PX_Bitonal_Format const* a6)
{
    Wrap<104>::call(a0, a1, a2, a3, a4, a5, a6);
}

void Select_DCI_Bitonal_Image(PX_Renderer_Data const* a0, PX_Rendition const* a1, PX_DCI_Point const* a2, PX_DCI_Point const* a3, int a4, unsigned char const* a5, PX_Bitonal_Format const* a6)
{
    Wrap<105>::call(a0, a1, a2, a3, a4, a5, a6);
}

void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned short const*) {}

void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned short const*) {}

void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned long const*) {}

void null_function(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned long const*) {}

void null_function(PX_Renderer_Data const*, PX_Rendition const*) {}

// ---- The selector -----------------------------------------------------------

PX_Selector_Data::PX_Selector_Data()
    : PX_Device_Data(),
      m_keys(16),
      m_key_depth(0),
      m_primitive_ordinal(0),
      m_item_count(0),
      m_nesting_depth(0),
      m_items(),
      m_own_selector_options(own_option_table()),
      m_current_selector_options(current_option_table())
{
    m_keys[0] = nullptr;
    set_selector_actions();
}

PX_Selector_Data::~PX_Selector_Data() { clear_items(); }

void PX_Selector_Data::set_selector_actions()
{
    set_action<2>(&Select_3D_Tristrip);
    set_action<3>(&Select_3D_Linestrip);
    set_action<4>(&Select_3D_Markerstrip);
    set_action<5>(&Select_3D_Polytriangle);
    set_action<6>(&Select_3D_Polyline);
    set_action<7>(&Select_3D_Polymarker);
    set_action<8>(&Select_3D_Polygon);
    set_action<10>(&Select_2D_Polytriangle);
    set_action<11>(&Select_DC_Polytriangle);
    set_action<12>(&Select_2DI_Polytriangle);
    set_action<13>(&Select_DCI_Polytriangle);
    set_action<15>(&Select_2D_Colorized_Polytriangle);
    set_action<16>(&Select_DC_Colorized_Polytriangle);
    set_action<17>(&Select_2DI_Colorized_Polytriangle);
    set_action<18>(&Select_DCI_Colorized_Polytriangle);
    set_action<20>(&Select_2D_Gouraud_Polytriangle);
    set_action<21>(&Select_DC_Gouraud_Polytriangle);
    set_action<22>(&Select_2DI_Gouraud_Polytriangle);
    set_action<23>(&Select_DCI_Gouraud_Polytriangle);
    set_action<25>(&Select_2D_Phong_Polytriangle);
    set_action<26>(&Select_DC_Phong_Polytriangle);
    set_action<27>(&Select_2DI_Phong_Polytriangle);
    set_action<28>(&Select_DCI_Phong_Polytriangle);
    set_action<30>(&Select_2D_Textured_Polytriangle);
    set_action<31>(&Select_DC_Textured_Polytriangle);
    set_action<32>(&Select_2DI_Textured_Polytriangle);
    set_action<33>(&Select_DCI_Textured_Polytriangle);
    set_action<35>(&Select_2D_Polyline);
    set_action<36>(&Select_DC_Polyline);
    set_action<37>(&Select_2DI_Polyline);
    set_action<38>(&Select_DCI_Polyline);
    set_action<40>(&Select_2D_Colorized_Polyline);
    set_action<41>(&Select_DC_Colorized_Polyline);
    set_action<42>(&Select_2DI_Colorized_Polyline);
    set_action<43>(&Select_DCI_Colorized_Polyline);
    set_action<45>(&Select_2D_Gouraud_Polyline);
    set_action<46>(&Select_DC_Gouraud_Polyline);
    set_action<47>(&Select_2DI_Gouraud_Polyline);
    set_action<48>(&Select_DCI_Gouraud_Polyline);
    set_action<50>(&Select_2D_Phong_Polyline);
    set_action<51>(&Select_DC_Phong_Polyline);
    set_action<52>(&Select_2DI_Phong_Polyline);
    set_action<53>(&Select_DCI_Phong_Polyline);
    set_action<55>(&Select_2D_Textured_Polyline);
    set_action<56>(&Select_DC_Textured_Polyline);
    set_action<57>(&Select_2DI_Textured_Polyline);
    set_action<58>(&Select_DCI_Textured_Polyline);
    set_action<60>(&Select_2D_Polymarker);
    set_action<61>(&Select_DC_Polymarker);
    set_action<62>(&Select_2DI_Polymarker);
    set_action<63>(&Select_DCI_Polymarker);
    set_action<64>(&Select_2D_Colorized_Polymarker);
    set_action<65>(&Select_DC_Colorized_Polymarker);
    set_action<66>(&Select_2DI_Colorized_Polymarker);
    set_action<67>(&Select_DCI_Colorized_Polymarker);
    set_action<68>(&Select_2D_Textured_Polymarker);
    set_action<69>(&Select_DC_Textured_Polymarker);
    set_action<70>(&Select_2DI_Textured_Polymarker);
    set_action<71>(&Select_DCI_Textured_Polymarker);
    set_action<72>(&Select_2D_Polygon);
    set_action<73>(&Select_DC_Polygon);
    set_action<74>(&Select_2DI_Polygon);
    set_action<75>(&Select_DCI_Polygon);
    set_action<76>(&Select_2D_Ellipse);
    set_action<77>(&Select_DC_Ellipse);
    set_action<78>(&Select_2DI_Ellipse);
    set_action<79>(&Select_DCI_Ellipse);
    set_action<80>(&Select_2D_Elliptical_Arc);
    set_action<81>(&Select_DC_Elliptical_Arc);
    set_action<82>(&Select_2DI_Elliptical_Arc);
    set_action<83>(&Select_DCI_Elliptical_Arc);
    set_action<84>(&Select_2D_Dot);
    set_action<85>(&Select_DC_Dot);
    set_action<86>(&Select_2DI_Dot);
    set_action<87>(&Select_DCI_Dot);
    set_action<88>(&Select_2D_Image);
    set_action<89>(&Select_DC_Image);
    set_action<90>(&Select_2DI_Image);
    set_action<91>(&Select_DCI_Image);
    set_action<92>(&Select_2D_Text);
    set_action<93>(&Select_2D_Text_Wide);
    set_action<94>(&Select_2DI_Text);
    set_action<95>(&Select_2DI_Text_Wide);
    set_action<96>(&Select_DC_RGB32_Image);
    set_action<97>(&Select_DCI_RGB32_Image);
    set_action<100>(&Select_DC_Index8_Image);
    set_action<101>(&Select_DCI_Index8_Image);
    set_action<104>(&Select_DC_Bitonal_Image);
    set_action<105>(&Select_DCI_Bitonal_Image);
    set_action<106>(&null_function);
    set_action<107>(&null_function);
    set_action<108>(&null_function);
    set_action<109>(&null_function);
    set_action<114>(&null_function);
    set_action<115>(&null_function);
}

void PX_Selector_Data::set_selection_key(void const* key, int level)
{
    if (level < 0)
        return;
    m_keys[level] = key;
    if (m_key_depth < level)
        m_key_depth = level;
    m_primitive_ordinal = 0;
}

bool PX_Selector_Data::keys_match(PX_Selector_Item const& item) const
{
    if (item.key_count != m_key_depth + 1)
        return false;
    for (int level = m_key_depth; level >= 0; --level)
        if (item.keys[level] != m_keys[level])
            return false;
    return true;
}

void PX_Selector_Data::add_selection_item()
{
    if (!hit)
        return;
    if (!partial_allowed && missed)
        return;
    // A NaN proximity has no place in the order: it goes after every item.
    bool const unordered = proximity != proximity;
    float const key = unordered ? std::numeric_limits<float>::infinity() : proximity;
    if (nearest_only) {
        // A nearer or equal hit of this key path already recorded wins. The walk
        // covers the nearer items and the first one not nearer.
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            PX_Selector_Item const& item = it->second;
            if (keys_match(item) && !(item.proximity > proximity))
                return;
            if (item.proximity >= proximity)
                break;
        }
    }
    auto const place = unordered ? m_items.end() : m_items.lower_bound(key);
    auto const added = m_items.emplace_hint(
        place, key, PX_Selector_Item(m_key_depth + 1, m_keys.elements(), m_primitive_ordinal, proximity));
    ++m_item_count;
    if (nearest_only) {
        for (auto it = std::next(added); it != m_items.end(); ++it) {
            if (keys_match(it->second)) {
                m_items.erase(it);
                --m_item_count;
                break;
            }
        }
    }
}

bool PX_Selector_Data::show_next_selection_item(PX_Selector_Item* item)
{
    if (m_items.empty() || item == nullptr)
        return false;
    auto const first = m_items.begin();
    *item = first->second;
    m_items.erase(first);
    --m_item_count;
    return true;
}

void PX_Selector_Data::clear_items()
{
    m_items.clear();
    m_item_count = 0;
}

void PX_Selector_Data::begin_picture(PX_Document_Info*)
{
    clear_items();
    m_keys[0] = nullptr;
    m_key_depth = 0;
    m_item_count = 0;
}

void PX_Selector_Data::end_picture() {}
void PX_Selector_Data::update(PX_Int_Rectangle const&) {}
void PX_Selector_Data::load_palette() {}

void PX_Selector_Data::begin_primitive()
{
    if (m_nesting_depth++ == 0) {
        ++m_primitive_ordinal;
        hit = false;
        missed = false;
    }
}

void PX_Selector_Data::end_primitive()
{
    if (m_nesting_depth > 0 && --m_nesting_depth == 0)
        add_selection_item();
}

void PX_Selector_Data::end_primitive_quietly()
{
    if (m_nesting_depth > 0)
        --m_nesting_depth;
}
