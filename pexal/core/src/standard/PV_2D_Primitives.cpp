// Dots, images, polygons and text in screen coordinates: each is tested
// against the window and handed to the device action, cut (images), broken
// into triangles (polygons crossing the window edge) or passed on rounded.

#include "PV_2D_Support.h"

#include "pexal/PV_Standard_2D.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Shape.h"
#include "pexal/PX_Shared_Image.h"

#include <algorithm>

using namespace pv2d;

namespace {

// Window of a rendition as floats.
struct Float_Window {
    explicit Float_Window(PX_Int_Rectangle const& r)
        : left(static_cast<float>(r.left)),
          right(static_cast<float>(r.right)),
          bottom(static_cast<float>(r.bottom)),
          top(static_cast<float>(r.top))
    {
    }
    float left, right, bottom, top;
};

// ---------------------------------------------------------------------------
// Images

// Calls an image slot that may have no routine (the depth image slots): a
// slot without one draws nothing.
template <int Slot, class... A>
void call_if_set(PX_Renderer_Data const* renderer, A&&... args)
{
    PX_Action_Entry const& e = renderer->action(Slot);
    if (e.function && e.owner)
        e.typed<Slot>()(e.owner, static_cast<A&&>(args)...);
}

void draw_cut_bitonal(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Image_Data const& image,
                      PX_DCI_Point const& at, PX_Int_Rectangle const& clip, PX_DCI_Point end)
{
    PX_DCI_Point start = at;
    uint8_t const* address = image.pixels;
    int const row_bytes = image.row_bytes;
    if (start.y > clip.top) {
        address += static_cast<int64_t>(start.y - clip.top) * row_bytes;
        start.y = clip.top;
    }
    PX_Bitonal_Format const format = image.bitonal_format;
    if (start.x < clip.left) {
        int64_t const k = (static_cast<int64_t>(clip.left) - start.x) >> 3;
        address += k;
        start.x = static_cast<int32_t>(start.x + 8 * k);
    }
    if (start.x >= clip.left) {
        call<PX_Action::Draw_DCI_Bitonal_Image>(renderer, rendition, &start, &end, row_bytes, address, &format);
        return;
    }
    // The first visible byte is partly hidden: the columns from the next byte
    // boundary go whole, the visible columns before it as a strip of one byte
    // per row whose bits are moved to the start of the byte.
    int64_t const boundary = static_cast<int64_t>(start.x) + 8;
    if (boundary <= end.x) {
        PX_DCI_Point const rest{static_cast<int32_t>(boundary), start.y, start.z};
        call<PX_Action::Draw_DCI_Bitonal_Image>(renderer, rendition, &rest, &end, row_bytes, address + 1, &format);
    }
    int const shift = clip.left - start.x;
    int const rows = start.y - end.y + 1;
    Scratch<uint8_t, 1280> strip(rows);
    bool const msb_first = (format.code & 1) != 0;
    for (int r = 0; r < rows; ++r) {
        uint8_t const byte = address[static_cast<int64_t>(r) * row_bytes];
        strip[r] = static_cast<uint8_t>(msb_first ? byte << shift : byte >> shift);
    }
    PX_DCI_Point const s{clip.left, start.y, start.z};
    PX_DCI_Point const e{static_cast<int32_t>(std::min<int64_t>(boundary - 1, end.x)), end.y, end.z};
    call<PX_Action::Draw_DCI_Bitonal_Image>(renderer, rendition, &s, &e, 1, strip.get(), &format);
}

// ---------------------------------------------------------------------------
// Polygons

struct Triangle_Target {
    PX_Renderer_Data const* renderer;
    PX_Rendition const* rendition;
    PX_RGB32 const* colour;
    bool one_colour;
};

void triangle_action(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* user)
{
    auto const& t = *static_cast<Triangle_Target const*>(user);
    PX_Point const corners[3] = {*a, *b, *c};
    if (t.colour)
        call<PX_Action::Draw_2D_Colorized_Polytriangle>(t.renderer, t.rendition, 3, corners, t.colour, t.one_colour);
    else
        call<PX_Action::Draw_2D_Polytriangle>(t.renderer, t.rendition, 3, corners);
}

void triangulate(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count, PX_Point const* points,
                 PX_RGB32 const* colour, bool one_colour)
{
    PX_Contour_Set set(count, points, false);
    if (!set.data())
        return;
    Triangle_Target target{renderer, rendition, colour, one_colour};
    set.data()->triangulate(static_cast<PX_Contour_Set_Data::Simple_Triangle_Callback>(triangle_action), &target);
}

PX_Shape_Engine_Data const* fill_engine(PX_Rendition const* rendition)
{
    if (rendition->face_pattern() != PX_Face_Pattern_User_Shape)
        return nullptr;
    return rendition->face().fill_shape.engine();
}

} // namespace

// ---------------------------------------------------------------------------
// Dots

void PV_Standard_Draw_2D_Dot(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* point,
                             PX_RGB32 const* colour)
{
    Float_Window const w(rendition->transform().hard_clip);
    if (point->x >= w.left && point->x <= w.right && point->y >= w.bottom && point->y <= w.top)
        call<PX_Action::Draw_DC_Dot>(renderer, rendition, point, colour);
}

void PV_Standard_Draw_2DI_Dot(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                              PX_DCI_Point const* point, PX_RGB32 const* colour)
{
    PX_Int_Rectangle const& c = rendition->transform().hard_clip;
    if (point->x >= c.left && point->x <= c.right && point->y >= c.bottom && point->y <= c.top)
        call<PX_Action::Draw_DCI_Dot>(renderer, rendition, point, colour);
}

// ---------------------------------------------------------------------------
// Images

void PV_Standard_Draw_2D_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* point,
                               PX_Shared_Image const* image)
{
    PX_Image_Data const* body = image ? image->data() : nullptr;
    if (!body || body->empty() || !finite_point(*point))
        return;
    Float_Window const w(rendition->transform().hard_clip);
    float const width = static_cast<float>(body->width - 1), height = static_cast<float>(body->height - 1);
    if (w.left > point->x + width || point->x > w.right || w.bottom > point->y || point->y - height > w.top)
        return;
    // Beyond the window the image is dropped above; what is left lies near it,
    // but a far side may still be out of integer range.
    if (std::fabs(point->x) > 2.0e9f || std::fabs(point->y) > 2.0e9f || std::fabs(point->z) > 2.0e9f)
        return;
    PX_DCI_Point const at = round_point(*point);
    call<PX_Action::Draw_2DI_Image>(renderer, rendition, &at, image);
}

void PV_Standard_Draw_2DI_Image(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                PX_DCI_Point const* point, PX_Shared_Image const* image)
{
    PX_Image_Data const* body = image ? image->data() : nullptr;
    if (!body || body->empty() || body->width <= 0 || body->height <= 0)
        return;
    PX_Int_Rectangle const& clip = rendition->transform().hard_clip;
    int64_t const x = point->x, y = point->y;
    int64_t const x1 = x + body->width - 1, y1 = y - body->height + 1;
    if (x1 < clip.left || x > clip.right || y < clip.bottom || y1 > clip.top)
        return;
    if (clip.left <= x && x1 <= clip.right && clip.bottom <= y1 && y <= clip.top) {
        call<PX_Action::Draw_DCI_Image>(renderer, rendition, point, image);
        return;
    }
    PX_DCI_Point const start{static_cast<int32_t>(std::max<int64_t>(x, clip.left)),
                             static_cast<int32_t>(std::min<int64_t>(y, clip.top)), point->z};
    PX_DCI_Point const end{static_cast<int32_t>(std::min<int64_t>(x1, clip.right)),
                           static_cast<int32_t>(std::max<int64_t>(y1, clip.bottom)), point->z};
    int const format = body->format;
    if (format == PX_IMAGE_BITONAL) {
        draw_cut_bitonal(renderer, rendition, *body, *point, clip, end);
        return;
    }
    int64_t const sx = std::max<int64_t>(0, clip.left - x);
    int64_t const sy = std::max<int64_t>(0, y - clip.top);
    auto first = [&](int size) { return body->rows[sy] + sx * size; };
    int const row_bytes = body->row_bytes;
    int const range = body->level_count;
    switch (format) {
    case PX_IMAGE_INDEX8:
        call<PX_Action::Draw_DCI_Index8_Image>(renderer, rendition, &start, &end, row_bytes, first(1));
        break;
    case PX_IMAGE_DEPTH16:
        call_if_set<PX_Action::Draw_DCI_Depth16_Image>(renderer, rendition, &start, &end, row_bytes,
                                                       reinterpret_cast<unsigned short const*>(first(2)));
        break;
    case PX_IMAGE_DEPTH32:
        call_if_set<PX_Action::Draw_DCI_Depth32_Image>(renderer, rendition, &start, &end, row_bytes,
                                                       reinterpret_cast<unsigned long const*>(first(8)));
        break;
    case PX_IMAGE_GRAY8:
        call<PX_Action::Draw_DCI_Gray8_Image>(renderer, rendition, &start, &end, row_bytes, first(1), range);
        break;
    case PX_IMAGE_CMYK32:
        call<PX_Action::Draw_DCI_CMYK32_Image>(renderer, rendition, &start, &end, row_bytes,
                                               reinterpret_cast<PX_CMYK32 const*>(first(4)), range);
        break;
    default: {
        PX_Packing const packing = body->packing;
        call<PX_Action::Draw_DCI_RGB32_Image>(renderer, rendition, &start, &end, row_bytes,
                                              reinterpret_cast<PX_RGB32 const*>(first(4)), range, &packing);
        break;
    }
    }
}

// ---------------------------------------------------------------------------
// Polygons

void PV_Standard_Draw_2D_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                 PX_Point const* points, PX_RGB32 const* colour)
{
    if (PX_Shape_Engine_Data const* engine = fill_engine(rendition)) {
        engine->draw_2d_polygon(renderer, rendition, count, points, colour);
        return;
    }
    if (count < 3)
        return;
    // A corner with a NaN or infinite coordinate leaves no area to fill.
    for (int i = 0; i < count; ++i)
        if (!finite_point(points[i]))
            return;
    Scratch<short> codes(count);
    int const inside = PV_Clip(rendition->transform().hard_clip, count, points, codes.get());
    if (inside == count) {
        call<PX_Action::Draw_DC_Polygon>(renderer, rendition, count, points, colour);
        return;
    }
    if (inside == 0)
        return;
    if (count == 3) {
        if (colour)
            call<PX_Action::Draw_2D_Colorized_Polytriangle>(renderer, rendition, 3, points, colour, true);
        else
            call<PX_Action::Draw_2D_Polytriangle>(renderer, rendition, 3, points);
        return;
    }
    triangulate(renderer, rendition, count, points, colour, true);
}

void PV_Standard_Draw_2DI_Polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                  PX_DCI_Point const* points, PX_RGB32 const* colour)
{
    if (PX_Shape_Engine_Data const* engine = fill_engine(rendition)) {
        engine->draw_2d_polygon(renderer, rendition, count, points, colour);
        return;
    }
    if (count < 3)
        return;
    Scratch<short> codes(count);
    int const inside = PV_Clip(rendition->transform().hard_clip, count, points, codes.get());
    if (inside == count) {
        call<PX_Action::Draw_DCI_Polygon>(renderer, rendition, count, points, colour);
        return;
    }
    if (inside == 0)
        return;
    if (count == 3) {
        if (colour)
            call<PX_Action::Draw_2DI_Colorized_Polytriangle>(renderer, rendition, 3, points, colour, false);
        else
            call<PX_Action::Draw_2DI_Polytriangle>(renderer, rendition, 3, points);
        return;
    }
    Scratch<PX_Point> floats(count);
    for (int i = 0; i < count; ++i)
        floats[i] = to_float(points[i]);
    triangulate(renderer, rendition, count, floats.get(), colour, false);
}

// ---------------------------------------------------------------------------
// Text

void PV_Standard_Draw_2D_Text(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* point,
                              char const* text, int count)
{
    if (!finite_point(*point) || std::fabs(point->x) > 2.0e9f || std::fabs(point->y) > 2.0e9f ||
        std::fabs(point->z) > 2.0e9f)
        return;
    PX_DCI_Point const at = round_point(*point);
    call<PX_Action::Draw_2DI_Text>(renderer, rendition, &at, text, count);
}

void PV_Standard_Draw_2D_Text_Wide(PX_Renderer_Data const* renderer, PX_Rendition const* rendition,
                                   PX_Point const* point, wchar_t const* text, int count)
{
    if (!finite_point(*point) || std::fabs(point->x) > 2.0e9f || std::fabs(point->y) > 2.0e9f ||
        std::fabs(point->z) > 2.0e9f)
        return;
    PX_DCI_Point const at = round_point(*point);
    call<PX_Action::Draw_2DI_Text_Wide>(renderer, rendition, &at, text, count);
}
