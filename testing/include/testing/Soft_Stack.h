#pragma once
// A test stack of the null device (voiddevice14) and the software z-buffer
// (softraster14), loaded from their bundles, drawing into the z-buffer's own
// colour buffer.
#include "pexal/PX_Bundle.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"

#include <cstring>

namespace cgtest {

struct Soft_Stack {
    // depth: the z-buffer's buffer depth (0: no depth test, painters decide).
    Soft_Stack(int width, int height, int depth)
    {
        auto const device_entry = reinterpret_cast<PX_Device_Entry>(
            PV_Load_Dynamic_Routine(L"voiddevice14.bundle", L"PV_Device", nullptr, nullptr));
        auto const soft_entry = reinterpret_cast<PX_Renderer_Entry>(
            PV_Load_Dynamic_Routine(L"softraster14.bundle", L"PV_Renderer", nullptr, nullptr));
        if (device_entry == nullptr || soft_entry == nullptr)
            return;
        device = device_entry();
        device->own_renderer_options().set_color_system(1);
        device->own_renderer_options().set_window_size(PX_Int_XY{width, height});
        if (device->establish_all() != 0)
            return;
        soft = soft_entry(device.get());
        soft->own_renderer_options().set_color_system(1);
        soft->own_renderer_options().set_window_size(PX_Int_XY{width, height});
        soft->own_renderer_options().set_buffer_depth(depth);
        if (soft->establish_all() != 0)
            return;
        PX_Option const* const option = soft->current_option_table().find(PX_String(L"Color Buffer"));
        if (option == nullptr || option->value().pointers() == nullptr)
            return;
        buffer = static_cast<PX_Image_Data*>(const_cast<void*>(option->value().pointers()[0]));
    }
    bool ready() const { return buffer != nullptr && buffer->format == PX_IMAGE_RGB32; }
    // Clears the colour (and depth) buffer through the z-buffer's own actions.
    void clear(PX_Renderer_Data const* top)
    {
        PX_Rendition r(top);
        PV_Call_Action<PX_Action::Clear_Z_Buffer>(*top, &r);
        std::memset(buffer->pixels, 0, size_t(buffer->height) * size_t(buffer->row_bytes));
    }
    uint32_t rgb(int x, int y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, buffer->rows_bottom_up[y] + 4 * x, 4);
        return v;
    }

    PX_Pointer<PX_Renderer_Data> device;
    PX_Pointer<PX_Renderer_Data> soft;
    PX_Image_Data* buffer = nullptr;
};

}  // namespace cgtest
