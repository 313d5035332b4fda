#include "pexal/PX_Device.h"

namespace {

void const* read_pointer(PX_Option const* o)
{
    void const* const* v = o->value().pointers();
    return v != nullptr ? v[0] : nullptr;
}

}  // namespace

PX_Device_Options::PX_Device_Options(PX_Option_Table& table)
{
    void const* const none = nullptr;
    m_window_id = table.add(PX_Option(L"Window ID", PX_Option_Enum::Local, none));
    m_context_id = table.add(PX_Option(L"Context ID", PX_Option_Enum::Local, none));
    m_colormap_id = table.add(PX_Option(L"Colormap ID", PX_Option_Enum::Local, none));
}

void const* PX_Device_Options::window_id() const { return read_pointer(m_window_id); }
void PX_Device_Options::set_window_id(void const* id) { m_window_id->set(PX_Option_Value(id)); }
void const* PX_Device_Options::context_id() const { return read_pointer(m_context_id); }
void PX_Device_Options::set_context_id(void const* id) { m_context_id->set(PX_Option_Value(id)); }
void const* PX_Device_Options::colormap_id() const { return read_pointer(m_colormap_id); }
void PX_Device_Options::set_colormap_id(void const* id) { m_colormap_id->set(PX_Option_Value(id)); }

PX_Device_Data::PX_Device_Data()
    : PX_Renderer_Data(),
      m_device_options(),
      m_device_renderer_options(m_device_options),
      m_own_device_options(own_option_table()),
      m_current_device_options(current_option_table())
{
}

PX_Device_Data::PX_Device_Data(PX_Renderer_Data const* below)
    : PX_Renderer_Data(below),
      m_device_options(),
      m_device_renderer_options(m_device_options),
      m_own_device_options(own_option_table()),
      m_current_device_options(current_option_table())
{
}

PX_Device_Data::~PX_Device_Data() = default;

PX_Renderer_Options& PX_Device_Data::inherited_renderer_options()
{
    return m_device_renderer_options;
}

PX_Renderer_Options const& PX_Device_Data::inherited_renderer_options() const
{
    return m_device_renderer_options;
}

PX_Option_Table const& PX_Device_Data::inherited_option_table() const
{
    return m_device_options;
}

void PX_Device_Data::optimize_current_options()
{
    m_device_renderer_options.optimize(current_renderer_options());
    PX_Option* const palette = m_device_renderer_options.palette_option();
    if (palette->is_set()) {
        load_palette();
        palette->unset();
    }
}
