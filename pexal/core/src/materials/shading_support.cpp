#include "shading_support.h"

#include "pexal/PX_Camera.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Texture.h"

#include <cmath>

namespace {

float dot(PX_Vector const& a, PX_Vector const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

PX_Vector negated(PX_Vector const& v) { return {-v.x, -v.y, -v.z}; }

}  // namespace

PX_Vector PV_Camera_Eye_Direction(PX_Camera const& camera)
{
    if (PX_Camera_Single_Data const* const s = camera.single_data())
        return s->eye_direction;
    if (PX_Camera_Double_Data const* const d = camera.double_data())
        return {static_cast<float>(d->eye_direction.x), static_cast<float>(d->eye_direction.y),
                static_cast<float>(d->eye_direction.z)};
    return {0.0f, 0.0f, -1.0f};  // what a default camera body reports
}

PX_RGBA px_shading::front_color(PX_Rendition const* rendition)
{
    PX_RGB32 const c = rendition != nullptr ? rendition->colors().front.rgb : PX_RGB32(0xFF000000u);
    float const k = PX_RGB32::byte_to_float;
    return {static_cast<float>(c.red()) * k, static_cast<float>(c.green()) * k, static_cast<float>(c.blue()) * k,
            static_cast<float>(c.alpha()) * k};
}

bool px_shading::has_light_set(PX_Rendition const* rendition)
{
    return rendition != nullptr && !rendition->colors().lights.empty();
}

PX_Vector px_shading::eye_direction(PX_Rendition const* rendition)
{
    if (rendition == nullptr)
        return PV_Camera_Eye_Direction(PX_Camera());
    return PV_Camera_Eye_Direction(rendition->transform().camera);
}

PX_Matrix const* px_shading::viewing_matrix(PX_Rendition const* rendition)
{
    return rendition != nullptr ? &rendition->transform().viewing_matrix : nullptr;
}

int32_t px_shading::handedness(PX_Rendition const* rendition)
{
    return rendition != nullptr ? rendition->transform().handedness : 0;
}

PX_RGB px_shading::light_sum(PX_Rendition const* rendition, PX_Vector const& normal, PX_Point const* point,
                             PX_Parameter const* parameters, PX_Vector const* reference, Surface const& surface)
{
    PX_Vector const e = eye_direction(rendition);
    PX_Vector w = e;
    if (reference != nullptr)
        w = dot(*reference, e) < 0.0f ? negated(*reference) : *reference;
    // The normal is turned to the viewer's side.
    PX_Vector const n = dot(w, normal) > 0.0f ? normal : negated(normal);

    PX_RGB a = surface.start;
    PX_Light_Set_Data const* const lights = rendition->colors().lights.data();
    if (lights == nullptr)
        return a;
    lights->walk([&](PX_Filter const& light) {
        PX_Illumination const il = light.data()->illuminate(rendition, &n, point, parameters);
        PX_Vector const& d = il.direction;
        PX_RGB const& l = il.color;
        if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) {
            a.red += l.red * surface.ambient.red;
            a.green += l.green * surface.ambient.green;
            a.blue += l.blue * surface.ambient.blue;
            return;
        }
        float const k = dot(d, n);
        if (!(k > 0.0f))
            return;
        a.red += k * l.red * surface.diffuse.red;
        a.green += k * l.green * surface.diffuse.green;
        a.blue += k * l.blue * surface.diffuse.blue;
        PX_Vector const r{2.0f * k * n.x - d.x, 2.0f * k * n.y - d.y, 2.0f * k * n.z - d.z};
        float const s = dot(r, e);
        if (!(s > 0.000001f))
            return;
        float const p = surface.fast_five ? s * s * s * s * s
                                          : static_cast<float>(std::pow(double(s), double(surface.exponent)));
        a.red += l.red * surface.specular.red * p;
        a.green += l.green * surface.specular.green * p;
        a.blue += l.blue * surface.specular.blue * p;
    });
    return a;
}
