#pragma once
// Devices: the renderer at the bottom of a stack. A device keeps the values it
// really has (its window size, its palette) in a device option table that its
// current options inherit, and loads the palette negotiated through the stack.

#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Renderer_Options.h"

// The three local options that carry platform handles from the client to the device.
class PX_Device_Options {
public:
    explicit PX_Device_Options(PX_Option_Table& table);
    PX_Device_Options(PX_Device_Options const&) = delete;
    PX_Device_Options& operator=(PX_Device_Options const&) = delete;

    void const* window_id() const;
    void set_window_id(void const* id);
    void const* context_id() const;
    void set_context_id(void const* id);
    void const* colormap_id() const;
    void set_colormap_id(void const* id);

    PX_Option* window_id_option() const { return m_window_id; }
    PX_Option* context_id_option() const { return m_context_id; }
    PX_Option* colormap_id_option() const { return m_colormap_id; }

private:
    PX_Option* m_window_id;
    PX_Option* m_context_id;
    PX_Option* m_colormap_id;
};

class PX_Device_Data : public PX_Renderer_Data {
public:
    PX_Device_Data();
    // A device that draws through another stack.
    explicit PX_Device_Data(PX_Renderer_Data const* below);
    ~PX_Device_Data() override;

    PX_Renderer_Options& inherited_renderer_options() override;
    PX_Renderer_Options const& inherited_renderer_options() const override;
    PX_Option_Table const& inherited_option_table() const override;
    void optimize_current_options() override;

    // Called when the device's palette changed during establishing.
    virtual void load_palette() = 0;

    PX_Option_Table& device_option_table() { return m_device_options; }
    PX_Option_Table const& device_option_table() const { return m_device_options; }
    PX_Renderer_Options& device_renderer_options() { return m_device_renderer_options; }
    PX_Renderer_Options const& device_renderer_options() const { return m_device_renderer_options; }
    PX_Device_Options& own_device_options() { return m_own_device_options; }
    PX_Device_Options& current_device_options() { return m_current_device_options; }

private:
    PX_Option_Table m_device_options;
    PX_Renderer_Options m_device_renderer_options;
    PX_Device_Options m_own_device_options;
    PX_Device_Options m_current_device_options;
};
