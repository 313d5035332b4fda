#include "pexal/PX_Renderer.h"

#include "pexal/PV_Standard_2D.h"
#include "pexal/PV_Standard_3D.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PV_Standard_Mesh.h"

#include <algorithm>

namespace {

// The empty routine of one slot's signature: what a slot holds when nothing
// draws it, so that every slot is always callable.
template <class F>
struct Empty_Routine;
template <class... A>
struct Empty_Routine<void (*)(A...)> {
    static void run(A...) {}
};

PX_Action_Routine const empty_routines[PX_Action::Count] = {
#define PX_EMPTY_ENTRY(slot, name, kind, standard, params) \
    reinterpret_cast<PX_Action_Routine>(&Empty_Routine<PX_Action_Function<slot>::type>::run),
    PX_ACTION_LIST(PX_EMPTY_ENTRY)
#undef PX_EMPTY_ENTRY
};

template <int Slot>
PX_Action_Routine routine(typename PX_Action_Function<Slot>::type f)
{
    return reinterpret_cast<PX_Action_Routine>(f);
}

}  // namespace

PX_Action_Routine PX_Renderer_Data::no_function_set(int slot)
{
    if (slot < 0 || slot >= PX_Action::Count)
        return nullptr;
    return empty_routines[slot];
}

PX_Renderer_Data::PX_Renderer_Data()
    : m_below(),
      m_above(false),
      m_device(this),
      m_attachment(),
      m_palette_requested(false),
      m_requested_palette(),
      m_level(0),
      m_own_options(),
      m_current_options(),
      m_own_renderer_options(m_own_options),
      m_current_renderer_options(m_current_options),
      m_raster_buffer_size(0),
      m_raster_buffer(nullptr)
{
    for (int slot = 0; slot < PX_Action::Count; ++slot)
        m_actions[slot] = PX_Action_Entry{this, empty_routines[slot], 0, PX_Action_Entry::Own};
    set_standard_actions(true);
}

PX_Renderer_Data::PX_Renderer_Data(PX_Renderer_Data const* below)
    : m_below(const_cast<PX_Renderer_Data*>(below)),
      m_above(false),
      m_device(below != nullptr ? below->m_device : this),
      m_attachment(),
      m_palette_requested(false),
      m_requested_palette(),
      m_level(below != nullptr ? below->m_level + 1 : 0),
      m_own_options(),
      m_current_options(),
      m_own_renderer_options(m_own_options),
      m_current_renderer_options(m_current_options),
      m_raster_buffer_size(0),
      m_raster_buffer(nullptr)
{
    if (below == nullptr) {
        // Without a renderer below this is a root: it draws with the standard actions.
        for (int slot = 0; slot < PX_Action::Count; ++slot)
            m_actions[slot] = PX_Action_Entry{this, empty_routines[slot], 0, PX_Action_Entry::Own};
        set_standard_actions(true);
        return;
    }
    for (int slot = 0; slot < PX_Action::Count; ++slot) {
        PX_Action_Entry const& from = below->m_actions[slot];
        m_actions[slot] = PX_Action_Entry{from.owner, from.function, from.reserved, PX_Action_Entry::Inherited};
    }
    m_below->m_above.append(this);
}

PX_Renderer_Data::~PX_Renderer_Data()
{
    delete[] m_raster_buffer;
    m_raster_buffer = nullptr;
    if (m_below)
        m_below->m_above.remove(this);
    // Renderers above hold a reference on this one, so none is left; the list
    // only holds raw pointers.
    m_above.clear();
}

void PX_Renderer_Data::set_standard_actions(bool with_frame_buffer)
{
#define PX_INSTALL_STD(slot, standard) \
    m_actions[slot] = PX_Action_Entry{this, routine<slot>(&standard), 0, PX_Action_Entry::Own};
#define PX_INSTALL_NOFN(slot, standard) \
    m_actions[slot] = PX_Action_Entry{this, empty_routines[slot], 0, PX_Action_Entry::Own};
#define PX_INSTALL_NONE(slot, standard)
#define PX_INSTALL_FRAME(slot, standard) \
    if (with_frame_buffer)               \
        m_actions[slot] = PX_Action_Entry{this, routine<slot>(&standard), 0, PX_Action_Entry::Own};
#define PX_INSTALL(slot, name, kind, standard, params) PX_INSTALL_##kind(slot, standard)
    PX_ACTION_LIST(PX_INSTALL)
#undef PX_INSTALL
#undef PX_INSTALL_FRAME
#undef PX_INSTALL_NONE
#undef PX_INSTALL_NOFN
#undef PX_INSTALL_STD
}

void PX_Renderer_Data::inherit_actions()
{
    if (!m_below)
        return;
    for (int slot = 0; slot < PX_Action::Count; ++slot) {
        PX_Action_Entry& entry = m_actions[slot];
        if (entry.flag == PX_Action_Entry::Own)
            continue;
        PX_Action_Entry const& from = m_below->m_actions[slot];
        entry.owner = from.owner;
        entry.function = from.function;
        entry.reserved = from.reserved;
        entry.flag = PX_Action_Entry::Inherited;
    }
}

PX_Renderer_Options& PX_Renderer_Data::inherited_renderer_options()
{
    return m_below ? m_below->m_current_renderer_options : m_current_renderer_options;
}

PX_Renderer_Options const& PX_Renderer_Data::inherited_renderer_options() const
{
    return m_below ? m_below->m_current_renderer_options : m_current_renderer_options;
}

PX_Option_Table const& PX_Renderer_Data::inherited_option_table() const
{
    return m_below ? m_below->m_current_options : m_current_options;
}

bool PX_Renderer_Data::remove_old_options()
{
    if (m_palette_requested) {
        // Give the previous request back along the whole path its merge travelled:
        // every renderer below and finally the device's own palette. Taking it back
        // from the renderer directly below alone would let the uses pile up on every
        // establishing, since the levels further down inherited the merged palette.
        for (PX_Renderer_Data* r = this; r != nullptr; r = r->below()) {
            PX_Renderer_Options& inherited = r->inherited_renderer_options();
            PX_Palette palette = inherited.palette();
            if (palette.remove(m_requested_palette) || r == this)
                inherited.set_palette(palette);
        }
    }
    PX_Option const* const option = m_own_options.find(L"Palette");
    PX_Palette const* const requested =
        (option != nullptr && option->is_set()) ? option->value().palettes() : nullptr;
    if (requested == nullptr) {
        m_palette_requested = false;
        return false;
    }
    m_requested_palette = requested[0];
    m_palette_requested = true;
    return true;
}

void PX_Renderer_Data::update_current_options()
{
    m_current_options.unset();
    m_current_options.inherit(inherited_option_table());
    m_current_options.set(m_own_options);
    if (m_below)
        m_current_renderer_options.checkit(inherited_renderer_options());
}

int PX_Renderer_Data::establish()
{
    inherit_actions();
    remove_old_options();
    update_current_options();
    int const result = establish_configuration();
    optimize_current_options();
    return result;
}

int PX_Renderer_Data::establish_all()
{
    if (m_below && m_below->establish_all() != 0)
        return 1;
    return establish();
}

void PX_Renderer_Data::optimize_current_options()
{
    if (m_below)
        m_below->optimize_current_renderer_options(*this);
}

void PX_Renderer_Data::optimize_current_renderer_options(PX_Renderer_Data& above)
{
    if (m_current_renderer_options.optimize(above.m_current_renderer_options))
        optimize_current_options();
    above.m_current_options.inherit(m_current_options);
}

void PX_Renderer_Data::begin_picture_all(PX_Document_Info* info)
{
    if (m_below)
        m_below->begin_picture_all(info);
    begin_picture(info);
}

void PX_Renderer_Data::end_picture_all()
{
    end_picture();
    if (m_below)
        m_below->end_picture_all();
}

void PX_Renderer_Data::update()
{
    PX_Int_XY const size = m_current_renderer_options.window_size();
    PX_Int_XY origin = m_current_renderer_options.window_origin();
    if (m_current_renderer_options.local_coordinates())
        origin = PX_Int_XY{0, 0};
    PX_Int_Rectangle r{origin.x, 0, origin.y, 0};
    r.right = static_cast<int32_t>(std::clamp<int64_t>(int64_t{origin.x} + size.x - 1, INT32_MIN, INT32_MAX));
    r.top = static_cast<int32_t>(std::clamp<int64_t>(int64_t{origin.y} + size.y - 1, INT32_MIN, INT32_MAX));
    update(r);
}

void PX_Renderer_Data::update_all()
{
    update(m_current_renderer_options.local_extent());
    if (m_below)
        m_below->update_all();
}

void PX_Renderer_Data::update_all(PX_Int_Rectangle const& rectangle)
{
    update(rectangle);
    if (!m_below)
        return;
    PX_Int_XY const origin = m_current_renderer_options.window_origin();
    auto shift = [](int32_t v, int32_t by) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + by, INT32_MIN, INT32_MAX));
    };
    PX_Int_Rectangle const shifted{shift(rectangle.left, origin.x), shift(rectangle.right, origin.x),
                                   shift(rectangle.bottom, origin.y), shift(rectangle.top, origin.y)};
    m_below->update_all(shifted);
}

unsigned char* PX_Renderer_Data::procure_raster_buffer(int size) const
{
    if (m_raster_buffer_size < size) {
        delete[] m_raster_buffer;
        m_raster_buffer = nullptr;
        m_raster_buffer_size = 0;
        m_raster_buffer = new unsigned char[static_cast<size_t>(size)];
        m_raster_buffer_size = size;
    }
    return m_raster_buffer;
}
