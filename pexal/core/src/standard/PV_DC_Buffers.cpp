// Patterned rectangle fills made of spans, and the standard actions of the
// buffer slots: clearing the drawing and z buffers, creating an off-screen
// frame buffer image and drawing part of one back into the window.

#include "pexal/PV_Shaded_Spans.h"
#include "pexal/PV_Standard_DC.h"

#include "pexal/PX_Pattern.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"
#include "PV_DC_Support.h"
#include "PV_Shade_Support.h"

#include <algorithm>

using namespace pv_shade;

void PV_Span_DC_Rectangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int left, int right,
                          int bottom, int top)
{
    PX_Span_Data data{};
    pv_dc::set_span_colors(data, renderer, *rendition, rendition->colors().front.rgb);
    data.parameter_width = 0;
    bool valid = true;
    PX_Fill_Pattern const pattern = pv_dc::face_pattern_bits(*rendition, valid);  // held for the call
    data.pattern = pattern.data();

    PX_Int_Rectangle const clip = rendition->transform().hard_clip;
    bottom = std::max(bottom, clip.bottom);
    top = std::min(top, clip.top);
    left = std::max(left, clip.left);
    right = std::min(right, clip.right);
    if (bottom > top || left > right)
        return;

    // The farthest depth of the renderer's depth buffer.
    int const depth_bits = renderer->current_renderer_options().buffer_depth();
    int32_t const far_z = depth_bits <= 0 ? 0 : depth_bits >= 31 ? INT32_MAX : int32_t((1u << depth_bits) - 1u);

    Span_Batch batch(PV_Rasterize_DC_Spans_C24_C, renderer, rendition, &data);
    for (int64_t row = bottom; row <= top; ++row) {
        PX_Span& s = batch.next(int(row));
        s = PX_Span{};
        s.start.x = uint32_t(left) << 16;
        s.end.x = uint32_t(int64_t(right) + 1) << 16;
        s.start.z = s.end.z = far_z;
        batch.after();
    }
    batch.flush();
}

void PV_Standard_Clear_Drawing_Buffer(PX_Renderer_Data const* renderer, PX_Rendition const* rendition)
{
    PX_Int_Rectangle const c = rendition->transform().hard_clip;
    if (c.left > c.right || c.bottom > c.top)
        return;
    int32_t const r = int32_t(std::min<int64_t>(int64_t(c.right) + 1, INT32_MAX));
    int32_t const t = int32_t(std::min<int64_t>(int64_t(c.top) + 1, INT32_MAX));
    PX_DCI_Point const strip[4] = {{c.left, c.bottom, 0}, {c.left, t, 0}, {r, c.bottom, 0}, {r, t, 0}};
    PX_RGB32 const background = rendition->colors().background.rgb;
    call<PX_Action::Draw_DCI_Colorized_Polytriangle>(renderer, rendition, 4, static_cast<PX_DCI_Point const*>(strip),
                                                      &background, true);
}

void PV_Standard_Clear_Z_Buffer(PX_Renderer_Data const*, PX_Rendition const*)
{
    // Without a depth buffer of its own a device has nothing to clear.
}

void PV_Standard_Create_Frame_Buffer(PX_Renderer_Data const*, int width, int height, PX_Image_Format const* format,
                                     PX_Shared_Image* result)
{
    if (result == nullptr || format == nullptr)
        return;
    *result = PX_Shared_Image(width, height, *format, 0, nullptr, false);
}

void PV_Standard_Display_Frame_Buffer(PX_Renderer_Data const* renderer, PX_DCI_Point const* first,
                                      PX_DCI_Point const* second, PX_Shared_Image const* image, int x_offset,
                                      int y_offset)
{
    if (renderer == nullptr || first == nullptr || second == nullptr || image == nullptr)
        return;
    PX_Rendition rendition(renderer);
    rendition.set_hard_clip(PX_Int_Rectangle{first->x, second->x, second->y, first->y});
    if (rendition.transform().has_z_buffer)
        rendition.writeable_transform()->has_z_buffer = false;
    if (rendition.advanced_options() != 4)
        rendition.set_advanced_options(4);
    PX_DCI_Point const corner{int32_t(int64_t(first->x) - x_offset), int32_t(int64_t(first->y) + y_offset), 0};
    call<PX_Action::Draw_2DI_Image>(renderer, &rendition, &corner, image);
}
