// The raster blaster: options, establishing, and the entries of the bundle.
#include "rasterblit14/CRasterBlaster.h"

#include "pexal/PV_Standard_2D.h"
#include "pexal/PV_Standard_DC.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_String.h"

#include <climits>

namespace {

PX_Option* add_option(PX_Option_Table& table, wchar_t const* name, PX_Option_Enum::Scope scope,
                      PX_Option_Value const& value)
{
    PX_Option option(PX_Option_Definition(PX_String(name), value.type(), value.count(), scope), value);
    return table.add(option);
}

void const* pointer_of(PX_Option const* o)
{
    if (o == nullptr)
        return nullptr;
    void const* const* v = o->value().pointers();
    return v != nullptr ? v[0] : nullptr;
}

}  // namespace

CRasterBlasterOptions::CRasterBlasterOptions(PX_Option_Table& table)
    : magic_color(add_option(table, L"Magic Color", PX_Option_Enum::Local, PX_Option_Value(245))),
      use_mask(add_option(table, L"Use Mask", PX_Option_Enum::Local, PX_Option_Value(false))),
      mask_cache(nullptr),
      intercept_textures(add_option(table, L"Intercept Textures", PX_Option_Enum::Local, PX_Option_Value(false))),
      as_opaque(add_option(table, L"As Opaque", PX_Option_Enum::Local, PX_Option_Value(false)))
{
    mask_cache = table.find(PX_String(L"Mask Cache"));
    if (mask_cache == nullptr)
        mask_cache = add_option(table, L"Mask Cache", PX_Option_Enum::Global, PX_Option_Value(nullptr));
}

CRasterBlaster::CRasterBlaster(PX_Renderer const& next)
    : PX_Renderer_Data(next.data()), own_options(own_option_table()), current_options(current_option_table())
{
    own_renderer_options().set_alpha_blending(true);
    own_renderer_options().set_buffer_depth(0);
}

CRasterBlaster::~CRasterBlaster()
{
    mask_cache = nullptr;
    color_buffer = nullptr;
}

void CRasterBlaster::build_inverted_palette()
{
    PX_Device_Data const* const dev = dynamic_cast<PX_Device_Data const*>(device());
    PX_Palette const palette = dev != nullptr ? dev->device_renderer_options().palette()
                                              : current_renderer_options().palette();
    int r[256], g[256], b[256];
    for (int i = 0; i < 256; ++i) {
        PX_RGB32 const c = palette.color(i);
        r[i] = int(c.red());
        g[i] = int(c.green());
        b[i] = int(c.blue());
    }
    for (int i = 0; i < 256; ++i) {
        int const cr = 255 - r[i], cg = 255 - g[i], cb = 255 - b[i];
        int best = 0;
        long best_distance = LONG_MAX;
        for (int j = 0; j < 256; ++j) {
            long const d = long(r[j] - cr) * (r[j] - cr) + long(g[j] - cg) * (g[j] - cg) + long(b[j] - cb) * (b[j] - cb);
            if (d < best_distance) {
                best_distance = d;
                best = j;
            }
        }
        inverted_palette[i] = uint8_t(best);
    }
    inverted_palette_built = true;
}

int CRasterBlaster::establish_configuration()
{
    PX_Device_Data const* const dev = dynamic_cast<PX_Device_Data const*>(device());
    if (dev != nullptr && dev->device_renderer_options().color_system() == 0)
        build_inverted_palette();
    PX_Image_Data* const candidate = static_cast<PX_Image_Data*>(
        const_cast<void*>(pointer_of(inherited_option_table().find(PX_String(L"Color Buffer")))));

    set_action<PX_Action::Draw_2D_Image>(&PV_Standard_Draw_2D_Image);
    set_action<PX_Action::Draw_DC_Image>(&PV_Standard_Draw_DC_Image);
    set_action<PX_Action::Draw_2DI_Image>(&PV_Standard_Draw_2DI_Image);
    set_action<PX_Action::Draw_DCI_Image>(&PV_Standard_Draw_DCI_Image);
    set_action<PX_Action::Draw_DC_Index8_Image>(&PV_Standard_Draw_DC_Index8_Image);
    set_action<PX_Action::Draw_DC_RGB32_Image>(&PV_Standard_Draw_DC_RGB32_Image);
    PX_Option const* const intercept = current_options.intercept_textures;
    if (intercept->value().booleans() != nullptr && intercept->value().booleans()[0]) {
        set_action<PX_Action::Draw_2D_Textured_Polytriangle>(&PV_Standard_Draw_2D_Textured_Polytriangle);
        set_action<PX_Action::Draw_DC_Textured_Polytriangle>(&PV_Standard_Draw_DC_Textured_Polytriangle);
        set_action<PX_Action::Draw_2DI_Textured_Polytriangle>(&PV_Standard_Draw_2DI_Textured_Polytriangle);
        set_action<PX_Action::Draw_DCI_Textured_Polytriangle>(&PV_Standard_Draw_DCI_Textured_Polytriangle);
    }

    if (current_renderer_options().color_system() == 0) {
        int32_t const* magic = current_options.magic_color->value().integers();
        magic_color = magic != nullptr ? magic[0] : 245;
        if (static_cast<unsigned>(magic_color) > 255u)
            return 0;  // the image slots, the buffer and the mask state stay as they were
        set_action<PX_Action::Draw_DCI_RGB32_Image>(&PV_Standard_Draw_DCI_RGB32_Image);
        color_buffer = candidate;
        if (candidate != nullptr)
            set_action<PX_Action::Draw_DCI_Index8_Image>(&draw_dci_index8_image_shared_buf);
        else
            set_action<PX_Action::Draw_DCI_Index8_Image>(&draw_dci_index8_image_no_buf);
    } else {
        set_action<PX_Action::Draw_DCI_Index8_Image>(&draw_dci_index8_image_no_buf);
        color_buffer = candidate;
        if (candidate != nullptr)
            set_action<PX_Action::Draw_DCI_RGB32_Image>(&draw_dci_rgb32_image_shared_buf);
        else
            set_action<PX_Action::Draw_DCI_RGB32_Image>(&draw_dci_rgb32_image_no_buf);
    }
    window_size = current_renderer_options().window_size();

    bool const* use = current_options.use_mask->value().booleans();
    if (use == nullptr || !use[0]) {
        mask_cache = nullptr;
        return 0;
    }
    Mask_Cache_Data* cache = static_cast<Mask_Cache_Data*>(const_cast<void*>(pointer_of(current_options.mask_cache)));
    if (cache == nullptr) {
        cache = new Mask_Cache_Data();
        mask_cache = cache;
        own_options.mask_cache->set(PX_Option_Value(static_cast<void const*>(cache)));
        update_current_options();
    } else {
        mask_cache = cache;
    }
    mask_cache->empty();
    return 0;
}

Frame_Buffer_Mask const* CRasterBlaster::mask_for(PX_Rendition const& rendition) const
{
    if (!mask_cache)
        return nullptr;
    PX_Contour_Set const& clip = rendition.transform().complex_clip;
    if (clip.empty())
        return nullptr;
    if (!mask_cache->is_current(clip, window_size.x, window_size.y, 0, 0) &&
        !mask_cache->set_current_mask(clip, window_size.x, window_size.y, 0, 0))
        return nullptr;
    return mask_cache->current_mask();
}
