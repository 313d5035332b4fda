#include "rendition_support.h"

#include "pexal/PX_Renderer.h"

PX_Palette PV_Renderer_Palette(PX_Renderer_Data const* renderer)
{
    return renderer->current_renderer_options().palette();
}

PX_Int_Rectangle PV_Renderer_Extent(PX_Renderer_Data const* renderer)
{
    PX_Renderer_Options const& options = renderer->current_renderer_options();
    return options.local_coordinates() ? options.local_extent() : options.window_extent();
}

int PV_Renderer_Buffer_Depth(PX_Renderer_Data const* renderer)
{
    return renderer->current_renderer_options().buffer_depth();
}

float PV_Renderer_Pixel_Aspect(PX_Renderer_Data const* renderer)
{
    return renderer->current_renderer_options().pixel_aspect();
}
