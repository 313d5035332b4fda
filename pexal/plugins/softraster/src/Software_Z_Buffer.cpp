#include "softraster/Software_Z_Buffer.h"

#include "softraster/SZB_Dots.h"
#include "softraster/SZB_Polyline.h"
#include "softraster/SZB_Polytriangle.h"
#include "softraster/SZB_Polytriangle_G.h"
#include "softraster/SZB_Polytriangle_T.h"

#include "szb_raster.h"

#include "pexal/PX_Option.h"
#include "pexal/PX_Rendition.h"

#include <algorithm>
#include <climits>
#include <cstring>

using szb::clip_to_window;

namespace {

PX_String const Use_Mask(L"Use Mask");
PX_String const Enable_Tiling(L"Enable Tiling");
PX_String const Force_Merge(L"Force Merge Control On");
PX_String const Merge_Background(L"Merge Control Background Color");
PX_String const ZBuffer_Write(L"ZBuffer Write");
PX_String const ZBuffer_Test(L"ZBuffer Test");
PX_String const Color_Buffer(L"Color Buffer");
PX_String const Depth_Buffer(L"Depth Buffer");
PX_String const Mask_Cache(L"Mask Cache");
PX_String const Antialiased_Lines(L"Supports Antialiased Lines");

Software_Z_Buffer* self(PX_Renderer_Data const* owner)
{
    return const_cast<Software_Z_Buffer*>(static_cast<Software_Z_Buffer const*>(owner));
}

// Slot entry of a member: the owner of the slot is the renderer.
template <auto Member, class... A>
void entry(PX_Renderer_Data const* owner, PX_Rendition const* rendition, A... arguments)
{
    Member(self(owner), rendition, arguments...);
}

// The option as this renderer sees it: the current value, else its default.
PX_Option const* option(PX_Renderer_Data const& r, PX_String const& name)
{
    if (PX_Option const* current = r.current_option_table().find(name))
        return current;
    return r.own_option_table().find(name);
}

bool boolean_option(PX_Renderer_Data const& r, PX_String const& name, bool otherwise)
{
    PX_Option const* o = option(r, name);
    bool const* v = o != nullptr ? o->value().booleans() : nullptr;
    return v != nullptr ? v[0] : otherwise;
}

void* pointer_option(PX_Renderer_Data const& r, PX_String const& name)
{
    PX_Option const* o = option(r, name);
    void const* const* v = o != nullptr ? o->value().pointers() : nullptr;
    return v != nullptr ? const_cast<void*>(v[0]) : nullptr;
}

bool fits(PX_Image_Data const* image, int32_t format, PX_Int_XY size)
{
    return image != nullptr && !image->empty() && int32_t(image->format) == format && image->width >= size.x &&
           image->height >= size.y && image->rows_bottom_up != nullptr;
}

// The buffer to draw into: the one given through the option, or (given none
// or our own) our own one of the window's size, made anew when it no longer
// fits. Null when a given buffer does not fit or memory runs out.
PX_Image_Data* choose_buffer(PX_Image_Data* given, PX_Pointer<PX_Image_Data>& own, PX_Pointer<PX_Image_Data>& made,
                             int32_t format, PX_Int_XY size)
{
    if (given != nullptr && given != own.get())
        return fits(given, format, size) ? given : nullptr;
    if (own && own->width == size.x && own->height == size.y && int32_t(own->format) == format)
        return own.get();
    made = PX_Pointer<PX_Image_Data>(new PX_Image_Data(size.x, size.y, PX_Image_Format(format), 8, nullptr, false));
    return fits(made.get(), format, size) ? made.get() : nullptr;
}

uint32_t unpack(uint32_t pixel, int32_t packing)
{
    auto byte_at = [pixel](int shift) { return (pixel >> (8 * (shift & 3))) & 0xFFu; };
    return (byte_at(packing) << 24) | (byte_at(packing >> 24) << 16) | (byte_at(packing >> 16) << 8) |
           byte_at(packing >> 8);
}

// Calls write(buffer pixel address, source element index) for every pixel of
// an image call (rows from start, the top left, down to end) inside the clip.
template <class Write>
void each_image_pixel(Software_Z_Buffer const* z, PX_Rendition const* r, PX_DCI_Point const* start,
                      PX_DCI_Point const* end, Write write)
{
    if (z->color_buffer == nullptr || r == nullptr || start == nullptr || end == nullptr)
        return;
    PX_Int_Rectangle const c = clip_to_window(z, r->transform().hard_clip);
    int64_t const x0 = std::max<int64_t>(start->x, c.left), x1 = std::min<int64_t>(end->x, c.right);
    int64_t const y0 = std::max<int64_t>(end->y, c.bottom), y1 = std::min<int64_t>(start->y, c.top);
    for (int64_t y = y1; y >= y0; --y) {
        uint8_t* const row = z->color_buffer->rows_bottom_up[y - z->origin.y];
        for (int64_t x = x0; x <= x1; ++x)
            write(row, x - z->origin.x, start->y - y, x - start->x);
    }
}

void rgb32_image(PX_Renderer_Data const* owner, PX_Rendition const* r, PX_DCI_Point const* start,
                 PX_DCI_Point const* end, int row_bytes, PX_RGB32 const* pixels, int, PX_Packing const* packing)
{
    Software_Z_Buffer const* z = self(owner);
    if (pixels == nullptr)
        return;
    int32_t const pack = packing != nullptr ? packing->code : PX_Packing().code;
    auto const* bytes = reinterpret_cast<unsigned char const*>(pixels);
    each_image_pixel(z, r, start, end, [&](uint8_t* row, int64_t column, int64_t i, int64_t j) {
        uint32_t v;
        std::memcpy(&v, bytes + i * row_bytes + j * 4, 4);
        PX_RGB32 const colour(unpack(v, pack));
        if (z->palette_buffer != 0)
            row[column] = static_cast<uint8_t>(std::max(z->color_cube.closest_match(colour), 0));
        else if (z->alpha_blending != 0)
            SZB_Alpha_Tested_Blend(reinterpret_cast<PX_RGB32*>(row) + column, colour);
        else
            reinterpret_cast<PX_RGB32*>(row)[column] = colour;
    });
}

void index8_image(PX_Renderer_Data const* owner, PX_Rendition const* r, PX_DCI_Point const* start,
                  PX_DCI_Point const* end, int row_bytes, unsigned char const* pixels)
{
    Software_Z_Buffer const* z = self(owner);
    if (pixels == nullptr)
        return;
    each_image_pixel(z, r, start, end, [&](uint8_t* row, int64_t column, int64_t i, int64_t j) {
        uint8_t const index = pixels[i * row_bytes + j];
        if (z->palette_buffer != 0)
            row[column] = index;
        else
            reinterpret_cast<PX_RGB32*>(row)[column] = z->palette.color(index).with_alpha(255);
    });
}

void clear_drawing_buffer(PX_Renderer_Data const* owner, PX_Rendition const* r)
{
    Software_Z_Buffer const* z = self(owner);
    if (z->color_buffer == nullptr || r == nullptr)
        return;
    PX_Int_Rectangle const c = clip_to_window(z, r->transform().hard_clip);
    PX_Driver_Color const& background = r->colors().background;
    for (int64_t y = c.bottom; y <= c.top; ++y) {
        uint8_t* const row = z->color_buffer->rows_bottom_up[y - z->origin.y];
        size_t const first = size_t(c.left - z->origin.x), count = size_t(c.right - c.left + 1);
        if (z->palette_buffer != 0)
            std::memset(row + first, static_cast<uint8_t>(background.index), count);
        else
            set_row(reinterpret_cast<PX_RGB32*>(row) + first, int(count), int(background.rgb.value));
    }
}

void fill_depth(PX_Image_Data* depth, int64_t left, int64_t right, int64_t bottom, int64_t top)
{
    for (int64_t y = bottom; y <= top; ++y) {
        auto* const row = reinterpret_cast<uint16_t*>(depth->rows_bottom_up[y]);
        std::fill(row + left, row + right + 1, uint16_t(65535));
    }
}

void clear_z_buffer(PX_Renderer_Data const* owner, PX_Rendition const* r)
{
    Software_Z_Buffer const* z = self(owner);
    if (z->depth_buffer == nullptr || r == nullptr)
        return;
    PX_Int_Rectangle const c = clip_to_window(z, r->transform().hard_clip);
    if (c.left > c.right)
        return;
    fill_depth(z->depth_buffer, c.left - z->origin.x, c.right - z->origin.x, c.bottom - z->origin.y,
               c.top - z->origin.y);
}

// The palette entry other than key nearest to the colour.
int nearest_other(PX_Palette const& palette, PX_RGB32 colour, int key)
{
    int best = key == 0 ? 1 : 0;
    int64_t best_distance = INT64_MAX;
    for (int i = 0; i < PX_Palette_Data::Entry_Count; ++i) {
        if (i == key)
            continue;
        PX_RGB32 const c = palette.color(i);
        int64_t const dr = int64_t(c.red()) - colour.red(), dg = int64_t(c.green()) - colour.green(),
                      db = int64_t(c.blue()) - colour.blue();
        int64_t const d = dr * dr + dg * dg + db * db;
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

Software_Z_Buffer::Software_Z_Buffer(PX_Renderer_Data const* below)
    : PX_Renderer_Data(below), color_cube(PX_Int_RGB{2, 2, 2}, 1.0f, 0)
{
    color_cube.validate();
    PX_Option_Table& t = own_option_table();
    auto const global = PX_Option_Enum::Global;
    t.add(PX_Option(Use_Mask, global, false));
    t.add(PX_Option(Enable_Tiling, global, false));
    t.add(PX_Option(Force_Merge, global, false));
    t.add(PX_Option(Merge_Background, global, 255, 255, 255));
    t.add(PX_Option(ZBuffer_Write, global, true));
    t.add(PX_Option(ZBuffer_Test, global, 2));
    t.add(PX_Option(Color_Buffer, global, nullptr));
    t.add(PX_Option(Depth_Buffer, global, nullptr));
    t.add(PX_Option(Mask_Cache, global, nullptr));
    t.add(PX_Option(Antialiased_Lines, global, false));
}

Software_Z_Buffer::~Software_Z_Buffer() = default;

int Software_Z_Buffer::establish_configuration()
{
    PX_Renderer_Options const& options = current_renderer_options();
    PX_Int_XY const size = options.window_size();
    if (size.x < 1 || size.y < 1 || size.x > Max_Window || size.y > Max_Window)
        return 1;
    bool const rgb = options.color_system() == 1;
    bool const blending = options.alpha_blending();
    bool const depth = options.buffer_depth() >= 1;

    PX_Option const* background = option(*this, Merge_Background);
    int32_t const* key = background != nullptr ? background->value().integers() : nullptr;
    if (key == nullptr || background->value().count() != 3)
        return 1;
    for (int k = 0; k < 3; ++k)
        if (key[k] < 0 || key[k] > 255)
            return 1;

    // Buffers: everything is checked before anything changes.
    PX_Pointer<PX_Image_Data> made_color, made_depth;
    PX_Image_Data* const colour =
        choose_buffer(static_cast<PX_Image_Data*>(pointer_option(*this, Color_Buffer)), m_own_color_buffer, made_color,
                      rgb ? PX_IMAGE_RGB32 : PX_IMAGE_INDEX8, size);
    if (colour == nullptr)
        return 1;
    if (made_color)  // a new buffer starts cleared (index 0, transparent black)
        std::memset(made_color->pixels, 0, size_t(made_color->height) * size_t(made_color->row_bytes));
    PX_Image_Data* depth_image = nullptr;
    if (depth) {
        depth_image = choose_buffer(static_cast<PX_Image_Data*>(pointer_option(*this, Depth_Buffer)), m_own_depth_buffer,
                                    made_depth, PX_IMAGE_DEPTH16, size);
        if (depth_image == nullptr)
            return 1;
        if (made_depth)
            fill_depth(made_depth.get(), 0, size.x - 1, 0, size.y - 1);
    }

    // Commit.
    bool publish = false;
    if (made_color) {
        m_own_color_buffer = made_color;
        own_option_table().find(Color_Buffer)->set(PX_Option_Value(static_cast<void const*>(colour)));
        publish = true;
    }
    if (made_depth) {
        m_own_depth_buffer = made_depth;
        own_option_table().find(Depth_Buffer)->set(PX_Option_Value(static_cast<void const*>(depth_image)));
        publish = true;
    }
    color_buffer = colour;
    depth_buffer = depth_image;
    if (boolean_option(*this, Use_Mask, false)) {
        auto* const given = static_cast<Mask_Cache_Data*>(pointer_option(*this, Mask_Cache));
        if (given != nullptr) {
            mask_cache = PX_Pointer<Mask_Cache_Data>(given);
        } else {
            mask_cache = PX_Pointer<Mask_Cache_Data>(new Mask_Cache_Data());
            own_option_table().find(Mask_Cache)->set(PX_Option_Value(static_cast<void const*>(mask_cache.get())));
            publish = true;
        }
    } else {
        mask_cache = PX_Pointer<Mask_Cache_Data>();
    }
    if (publish)
        update_current_options();

    // A private palette body: its match cache is written by the 8-bit pen.
    palette = options.palette();
    palette.writeable();
    if (PX_Color_Cube const* cube = palette.cube())
        color_cube = *cube;
    merge_key_color = PX_RGB32(unsigned(key[0]), unsigned(key[1]), unsigned(key[2]), 255);
    merge_alternate_color =
        merge_key_color.blue() == 0 ? PX_RGB32(merge_key_color.value | 1u) : PX_RGB32(merge_key_color.value - 1u);
    int const key_index = std::max(palette.closest_match(merge_key_color, false), 0) & 0xFF;
    int alternate = std::max(palette.closest_match(merge_alternate_color, false), 0) & 0xFF;
    if (alternate == key_index)
        alternate = nearest_other(palette, merge_key_color, key_index);
    merge_key_index = uint8_t(key_index);
    merge_alternate_index = uint8_t(alternate);

    origin = options.local_coordinates() ? PX_Int_XY{0, 0} : options.window_origin();
    window_size = size;
    palette_buffer = rgb ? 0 : 1;
    alpha_blending = blending ? 1 : 0;
    zbuffer_write = boolean_option(*this, ZBuffer_Write, true) ? 1 : 0;
    PX_Option const* test = option(*this, ZBuffer_Test);
    int32_t const* test_value = test != nullptr ? test->value().integers() : nullptr;
    zbuffer_test = test_value != nullptr ? test_value[0] : 2;

    // Routines: the standard ones everywhere, then this renderer's own.
    set_standard_actions(false);
    using A = PX_Action;
    using DCI = PX_DCI_Point;
    using DC = PX_Point;
    using C = PX_RGB32 const*;
#define SZB_INSTALL(system)                                                                                          \
    do {                                                                                                             \
        set_action<A::Draw_DC_Polytriangle>(&entry<&SZB_DC_Polytriangle_##system##_U, int, DC const*>);             \
        set_action<A::Draw_DCI_Polytriangle>(&entry<&SZB_DCI_Polytriangle_##system##_U, int, DCI const*>);          \
        set_action<A::Draw_2DI_Polytriangle>(&entry<&SZB_2DI_Polytriangle_##system##_U, int, DCI const*>);          \
        set_action<A::Draw_DC_Colorized_Polytriangle>(                                                               \
            &entry<&SZB_DC_Polytriangle_##system##_C, int, DC const*, C, bool>);                                     \
        set_action<A::Draw_DCI_Colorized_Polytriangle>(                                                              \
            &entry<&SZB_DCI_Polytriangle_##system##_C, int, DCI const*, C, bool>);                                   \
        set_action<A::Draw_2DI_Colorized_Polytriangle>(                                                              \
            &entry<&SZB_2DI_Polytriangle_##system##_C, int, DCI const*, C, bool>);                                   \
        set_action<A::Draw_DC_Gouraud_Polytriangle>(&entry<&SZB_DC_Polytriangle_##system##_G, int, DC const*, C>);   \
        set_action<A::Draw_DCI_Gouraud_Polytriangle>(&entry<&SZB_DCI_Polytriangle_##system##_G, int, DCI const*, C>); \
        set_action<A::Draw_2DI_Gouraud_Polytriangle>(&entry<&SZB_2DI_Polytriangle_##system##_G, int, DCI const*, C>); \
        set_action<A::Draw_DCI_Dot>(&entry<&SZB_DCI_Dot_##system, DCI const*, C>);                                   \
        set_action<A::Draw_DCI_Polyline>(&entry<&SZB_DCI_Polyline_##system##_U, int, DCI const*>);                  \
        set_action<A::Draw_DCI_Colorized_Polyline>(&entry<&SZB_DCI_Polyline_##system##_C, int, DCI const*, C, bool>); \
        set_action<A::Draw_DCI_Gouraud_Polyline>(&entry<&SZB_DCI_Polyline_##system##_G, int, DCI const*, C>);       \
        set_action<A::Draw_2DI_Polyline>(&entry<&SZB_2DI_Polyline_##system##_U, int, DCI const*>);                  \
        set_action<A::Draw_2DI_Colorized_Polyline>(&entry<&SZB_2DI_Polyline_##system##_C, int, DCI const*, C, bool>); \
        set_action<A::Draw_2DI_Gouraud_Polyline>(&entry<&SZB_2DI_Polyline_##system##_G, int, DCI const*, C>);       \
    } while (false)
    using T = PX_Parameter const*;
    using N = PX_Vector const*;
#define SZB_INSTALL_T(system)                                                                                      \
    do {                                                                                                           \
        set_action<A::Draw_DC_Textured_Polytriangle>(                                                              \
            &entry<&SZB_DC_Polytriangle_##system##_T, int, DC const*, C, T, int, float const*, N>);                \
        set_action<A::Draw_DCI_Textured_Polytriangle>(                                                             \
            &entry<&SZB_DCI_Polytriangle_##system##_T, int, DCI const*, C, T, int, float const*, N>);              \
        set_action<A::Draw_2DI_Textured_Polytriangle>(                                                             \
            &entry<&SZB_2DI_Polytriangle_##system##_T, int, DCI const*, C, T, int, float const*, N>);              \
    } while (false)
    if (!rgb && depth && !blending)
        SZB_INSTALL_T(C08_Z16);
    else if (!rgb && depth)
        SZB_INSTALL_T(C08A_Z16);
    else if (rgb && depth && !blending)
        SZB_INSTALL_T(C24_Z16);
    else if (rgb && depth)
        SZB_INSTALL_T(C32_Z16);
#undef SZB_INSTALL_T
    if (!rgb && !depth)
        SZB_INSTALL(C08_Z00);
    else if (!rgb)
        SZB_INSTALL(C08_Z16);
    else if (!blending && !depth)
        SZB_INSTALL(C24_Z00);
    else if (!blending)
        SZB_INSTALL(C24_Z16);
    else if (!depth)
        SZB_INSTALL(C32_Z00);
    else
        SZB_INSTALL(C32_Z16);
#undef SZB_INSTALL
    if (boolean_option(*this, Enable_Tiling, false)) {
        using DD = PX_Point_D const*;
        set_action<A::Draw_2DD_Polyline>(&entry<&SZB_Draw_2DD_Polyline, int, DD>);
        set_action<A::Draw_2DD_Colorized_Polyline>(&entry<&SZB_Draw_2DD_Colorized_Polyline, int, DD, C, bool>);
        set_action<A::Draw_2DD_Gouraud_Polyline>(&entry<&SZB_Draw_2DD_Gouraud_Polyline, int, DD, C>);
    }
    set_action<A::Draw_DCI_RGB32_Image>(&rgb32_image);
    set_action<A::Draw_DCI_Index8_Image>(&index8_image);
    set_action<A::Clear_Drawing_Buffer>(&clear_drawing_buffer);
    set_action<A::Clear_Z_Buffer>(&clear_z_buffer);

    force_merge = boolean_option(*this, Force_Merge, false) ? 1 : 0;
    return 0;
}

void Software_Z_Buffer::update(PX_Int_Rectangle const& rectangle)
{
    PX_Renderer_Data* const next = below();
    if (next == nullptr || color_buffer == nullptr)
        return;
    PX_Int_Rectangle const c = clip_to_window(this, rectangle);
    if (c.left > c.right)
        return;
    PX_Rendition rendition(next);
    PX_DCI_Point const start{c.left, c.top, 0}, end{c.right, c.bottom, 0};
    uint8_t const* const top_row = color_buffer->rows_bottom_up[c.top - origin.y];
    if (palette_buffer != 0) {
        PV_Call_Action<PX_Action::Draw_DCI_Index8_Image>(*next, &rendition, &start, &end, color_buffer->row_bytes,
                                                         top_row + (c.left - origin.x));
    } else {
        PX_Packing const packing;
        PV_Call_Action<PX_Action::Draw_DCI_RGB32_Image>(
            *next, &rendition, &start, &end, color_buffer->row_bytes,
            reinterpret_cast<PX_RGB32 const*>(top_row) + (c.left - origin.x), 0, &packing);
    }
}

void Software_Z_Buffer::maskpen(unsigned char* pixel, unsigned char pen) const
{
    if (*pixel == merge_key_index) {
        *pixel = pen == merge_key_index ? merge_alternate_index : pen;
        return;
    }
    if (*pixel == pen)
        return;
    PX_RGB32 const anded((palette.color(*pixel).value & palette.color(pen).value) | 0xFF000000u);
    uint8_t result = static_cast<uint8_t>(std::max(palette.closest_match(anded, false), 0));
    if (result == merge_key_index)
        result = merge_alternate_index;
    *pixel = result;
}

void Software_Z_Buffer::maskpen(PX_RGB32* pixel, int pen) const
{
    uint32_t const p = static_cast<uint32_t>(pen);
    uint32_t v;
    if (pixel->value == merge_key_color.value)
        v = p;
    else if (pixel->value == p)
        return;
    else
        v = pixel->value & p;
    v |= 0xFF000000u;
    if (v == merge_key_color.value)
        v = merge_alternate_color.value;
    pixel->value = v;
}

Software_Z_Buffer::Mask_State Software_Z_Buffer::mask_state(PX_Rendition const* rendition) const
{
    if (!mask_cache)
        return Mask_State::None;
    PX_Transform_Data const& t = rendition->transform();
    if (t.complex_clip.empty())
        return Mask_State::None;
    PX_Contour_Set const& clip =
        (t.viewport.left < 0 || t.viewport.bottom < 0) ? rendition->shifted_complex_clip() : t.complex_clip;
    if (clip.empty())
        return Mask_State::None;
    if (mask_cache->is_current(clip, window_size.x, window_size.y, origin.x, origin.y))
        return Mask_State::Current;
    return mask_cache->set_current_mask(clip, window_size.x, window_size.y, origin.x, origin.y) ? Mask_State::Current
                                                                                                : Mask_State::Failed;
}

bool Software_Z_Buffer::set_mask(PX_Rendition const* rendition) const
{
    return mask_state(rendition) == Mask_State::Current;
}

#define PX_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

PX_BUNDLE_EXPORT PX_Renderer_Data* PV_Renderer(PX_Renderer_Data const* below)
{
    return new Software_Z_Buffer(below);
}

PX_BUNDLE_EXPORT PX_Renderer_Data* PV_SZB_Renderer(PX_Renderer_Data const* below)
{
    return new Software_Z_Buffer(below);
}
