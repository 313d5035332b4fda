// The glow highlight of lines: a wide halo in the glow colour, then the line
// itself over its centre. A glow material's first word is the glow width; its
// colours are the glow, centre and face colours.
#include "softraster/Software_Z_Buffer.h"

#include "pexal/PX_Material.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Textured_Material.h"

namespace {

// The process-wide plain material of halos, made once (thread-safely).
PX_Shader const& halo_material()
{
    static PX_Basic_Textured_Material const material;
    return material;
}

PX_RGB32 mean(PX_RGB32 a, PX_RGB32 b)
{
    return PX_RGB32((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2,
                    (a.alpha() + b.alpha()) / 2);
}

}  // namespace

bool Software_Z_Buffer::need_draw_px_glow(PX_Rendition* rendition) const
{
    PX_Shader const& shader = rendition->colors().front_shader;
    if (shader.type() != 7)
        return false;
    auto const* glow = static_cast<PX_Glow_Material_Data const*>(shader.data());
    PX_RGB32 const glow_color = glow->colors[0];
    int32_t const width = glow->first_word;
    rendition->set_shader(halo_material());
    PX_Line_Data* const line = rendition->writeable_line();
    line->start_cap = 2;
    line->end_cap = 2;
    line->line_join = 2;
    line->solid_joins = true;
    line->solid_end_cap = true;
    int64_t const weight = line->line_weight;
    line->line_weight = int32_t(std::clamp<int64_t>(weight > 1 ? weight + 5 : 2 * int64_t(width) + 2, 1, INT32_MAX));
    rendition->set_face_pattern(64);
    rendition->set_color(glow_color);
    if (glow_color.alpha() != 255)
        rendition->set_advanced_options(rendition->advanced_options() | 8u);
    return true;
}

void Software_Z_Buffer::prepare_draw_px_glow_center(PX_Rendition const* line, PX_Rendition* glow) const
{
    int32_t const weight = line->line().line_weight;
    glow->writeable_line()->line_weight = weight;
    glow->set_color(line->colors().front.rgb);
    glow->set_advanced_options(glow->advanced_options() & ~8u & 0x7FFu);
    if (weight < 2)
        return;
    PX_Shader const& shader = line->colors().front_shader;
    if (line->face_pattern() == 24) {
        glow->set_contrast_color(mean(line->colors().front.rgb, line->colors().contrast.rgb));
        glow->set_face_pattern(24);
    } else if (shader.type() == 7) {
        glow->set_color(static_cast<PX_Glow_Material_Data const*>(shader.data())->colors[1]);
    }
    glow->writeable_line()->line_weight = weight == INT32_MAX ? weight : weight + 1;
}
