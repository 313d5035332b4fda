#include "pexal/PX_Gooch_Material.h"

#include "pexal/PX_Matrix.h"
#include "shading_support.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

PX_Shader_Type const kGoochType{5};

// Tones of the eight corners of the colour cube, indexed by 4 r + 2 g + b.
struct Tone_Maps {
    PX_RGB cool[8];
    PX_RGB warm[8];
};

Tone_Maps const& tone_maps()
{
    static Tone_Maps maps;
    static std::once_flag built;
    std::call_once(built, [] {
        Tone_Maps const m{{{0.2f, 0.2f, 0.3f},
                           {0.1f, 0.5f, 0.15f},
                           {0.1f, 0.1f, 0.7f},
                           {0.1f, 0.1f, 0.75f},
                           {0.0f, 0.0f, 0.7f},
                           {0.1f, 0.15f, 0.7f},
                           {0.1f, 0.1f, 0.75f},
                           {0.0f, 0.0f, 0.6f}},
                          {{0.55f, 0.55f, 0.55f},
                           {0.35f, 0.4f, 0.1f},
                           {0.45f, 0.45f, 0.2f},
                           {0.5f, 0.5f, 0.0f},
                           {0.45f, 0.45f, 0.25f},
                           {0.35f, 0.3f, 0.1f},
                           {0.5f, 0.5f, 0.2f},
                           {0.6f, 0.6f, 0.2f}}};
        maps = m;
    });
    return maps;
}

PX_RGB trilinear(PX_RGB const (&corners)[8], PX_RGBA const& c)
{
    PX_RGB sum{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 8; ++i) {
        float const fr = (i & 4) ? c.red : 1.0f - c.red;
        float const fg = (i & 2) ? c.green : 1.0f - c.green;
        float const fb = (i & 1) ? c.blue : 1.0f - c.blue;
        float const w = fr * fg * fb;
        sum.red += corners[i].red * w;
        sum.green += corners[i].green * w;
        sum.blue += corners[i].blue * w;
    }
    return sum;
}

// The normal in eye space: transformed by the adjoint of the viewing matrix,
// computed here rather than through the matrix's shared adjoint cache so that
// shading never writes the rendition's bodies. An empty matrix is the identity.
PX_Vector eye_normal(PX_Matrix const* viewing, PX_Vector const& normal)
{
    PX_Vector out = normal;
    if (viewing != nullptr) {
        if (PX_Matrix_Single_Data const* const s = viewing->single_body()) {
            if (s->type_code != 0) {
                PX_Matrix_Single_Data adjoint;
                s->adjoin(adjoint);
                adjoint.transform(normal, out);
                return out;
            }
        } else if (PX_Matrix_Double_Data const* const d = viewing->double_body()) {
            if (d->type_code != 0) {
                PX_Matrix_Double_Data adjoint;
                d->adjoin(adjoint);
                adjoint.transform(normal, out);
                return out;
            }
        }
    }
    out.normalize();
    return out;
}

float dot(PX_Vector const& a, PX_Vector const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

PX_Gooch_Material_Data::~PX_Gooch_Material_Data() = default;

PX_Gooch_Material_Data* PX_Gooch_Material_Data::copy() const { return new PX_Gooch_Material_Data(*this); }

PX_Shader_Type const& PX_Gooch_Material_Data::type() const { return kGoochType; }

PX_Texture PX_Gooch_Material_Data::diffuse_texture() const { return texture; }

PX_RGB PX_Gooch_Material_Data::get_cool(PX_RGBA const& color) { return trilinear(tone_maps().cool, color); }

PX_RGB PX_Gooch_Material_Data::get_warm(PX_RGBA const& color) { return trilinear(tone_maps().warm, color); }

PX_RGBA PX_Gooch_Material_Data::shade(PX_Rendition const* rendition, PX_Vector const* normal, PX_Point const*,
                                      PX_RGBA const* color, PX_Parameter const*, int, PX_Vector const*) const
{
    // Without a normal the sample is taken as facing the viewer.
    PX_Vector n = normal != nullptr ? eye_normal(px_shading::viewing_matrix(rendition), *normal)
                                    : PX_Vector{0.0f, 0.0f, 1.0f};
    if (n.z > 0.0f) {
        n.x = -n.x;
        n.y = -n.y;
    }
    PX_Vector const v{n.x, n.y, std::fabs(n.z)};
    float const vl = dot(v, light_direction);
    float const d = (vl + 1.0f) * 0.5f;

    PX_RGB const warm = color != nullptr ? get_warm(*color) : warm_color;
    PX_RGB const cool = color != nullptr ? get_cool(*color) : cool_color;
    PX_RGB const k = color != nullptr ? PX_RGB{color->red, color->green, color->blue} : base_color;
    float const a = color != nullptr ? color->alpha : alpha;

    auto tone = [&](float kc, float wc, float cc) {
        float const w = std::min(1.0f, warm_weight * kc + wc);
        float const c = std::min(1.0f, cool_weight * kc + cc);
        return d * w + (1.0f - d) * c;
    };
    PX_RGB const base{tone(k.red, warm.red, cool.red), tone(k.green, warm.green, cool.green),
                      tone(k.blue, warm.blue, cool.blue)};

    PX_Vector r{-light_direction.x + 2.0f * vl * v.x, -light_direction.y + 2.0f * vl * v.y,
                -light_direction.z + 2.0f * vl * v.z};
    r.normalize();
    float g = r.z;
    if (px_shading::handedness(rendition) == 1)
        g = -g;
    float const h = std::pow(std::max(g, 0.0f), std::min(4.0f * shininess, 128.0f));

    return {std::min(1.0f, base.red + h * specular_color.red), std::min(1.0f, base.green + h * specular_color.green),
            std::min(1.0f, base.blue + h * specular_color.blue), px_shading::clamp01(a)};
}

PX_Gooch_Material::PX_Gooch_Material() { adopt(new PX_Gooch_Material_Data); }
