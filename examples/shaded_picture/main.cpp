// Shaded and textured primitives, written as a PNG file.
//
// A device that only stores the RGB32 rows it is handed (the examples'
// shared Example_Canvas) sits under the standard routines; the client draws through the renderer's actions:
//  - a dome lit per pixel (Phong triangle strips with sphere normals) under an
//    ambient and a distant light,
//  - a checkered, colour-modulated textured quad (the direct texel path) and a
//    lit textured quad whose lighting is taken per vertex,
//  - a wide Gouraud polyline running through the rainbow, and a dashed, wide
//    Phong polyline with round caps and joins that leaves the window.
//
// Usage: example_shaded_picture [output.png]   (default: shaded_picture.png)

#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Textured_Material.h"

#include "Example_Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int const Width = 400;
int const Height = 240;

template <int Slot, class... A>
void draw(PX_Renderer_Data const& r, A&&... args)
{
    PX_Action_Entry const& e = r.action(Slot);
    e.typed<Slot>()(e.owner, static_cast<A&&>(args)...);
}

// A dome of radius 80 around (100, 130): rows of triangle strips whose
// normals are those of a sphere, lit per pixel.
void draw_dome(PX_Renderer_Data const& device, PX_Rendition const& lit)
{
    int const rings = 24, around = 48;
    float const cx = 100.0f, cy = 130.0f, radius = 80.0f;
    for (int j = 0; j < rings; ++j) {
        std::vector<PX_Point> points;
        std::vector<PX_Vector> normals;
        for (int i = 0; i <= around; ++i) {
            float const a = 6.2831853f * float(i) / float(around);
            for (int k : {j, j + 1}) {
                float const rr = radius * float(k) / float(rings);
                float const x = rr * std::cos(a), y = rr * std::sin(a);
                float const z = std::sqrt(std::max(0.0f, radius * radius - x * x - y * y));
                points.push_back(PX_Point{cx + x, cy + y, 0.0f});
                normals.push_back(PX_Vector{x / radius, y / radius, z / radius});
            }
        }
        PX_RGB32 const colour(70, 130, 200);
        std::vector<PX_RGB32> colours(points.size(), colour);
        draw<PX_Action::Draw_DC_Phong_Polytriangle>(device, &lit, int(points.size()), points.data(), normals.data(),
                                                    colours.data(), static_cast<PX_Point const*>(nullptr),
                                                    static_cast<float const*>(nullptr));
    }
}

PX_Texture checker(int side)
{
    PX_Pointer<PX_Image_Data> image(new PX_Image_Data(side, side, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            bool const dark = ((x / 4) + (y / 4)) % 2 == 0;
            uint32_t const v = dark ? 0xFF303840u : 0xFFF0E8D0u;
            std::memcpy(image->rows[y] + 4 * x, &v, 4);
        }
    PX_Simple_Image_Texture texture;
    texture.writeable()->image = image;
    texture.writeable()->modulate = true;
    return texture;
}

}  // namespace

int main(int argc, char** argv)
{
    char const* path = argc > 1 ? argv[1] : "shaded_picture.png";
    PX_Pointer<Example_Canvas> device(new Example_Canvas(Width, Height, PX_RGB32(245, 245, 240)));
    device->establish_all();

    // Lights: a dim ambient light and a distant light from the upper left (light
    // directions, like the eye direction, point into the screen).
    PX_Light_Set lights;
    PX_Ambient_Light ambient;
    ambient.writeable()->color = PX_RGB{0.25f, 0.25f, 0.25f};
    lights.add(ambient);
    lights.add(PX_Distant_Light(PX_Vector{-0.4f, 0.5f, -0.77f}));

    PX_Rendition lit(device.get());
    lit.writeable_colors()->lights = lights;
    lit.set_shader(PX_Basic_Material());
    draw_dome(*device, lit);

    // A textured quad: the checker repeats twice in u and v, modulated by the
    // vertex colours (the direct texel path), and a lit textured quad whose
    // lighting is taken at its corners.
    PX_Rendition textured(device.get());
    PX_Basic_Textured_Material material;
    material.writeable()->texture = checker(32);
    textured.set_shader(material);
    PX_Point const quad[4] = {{210, 40, 0}, {300, 40, 0}, {210, 130, 0}, {300, 130, 0}};
    PX_RGB32 const tint[4] = {PX_RGB32(255, 255, 255), PX_RGB32(255, 200, 120), PX_RGB32(140, 220, 255),
                              PX_RGB32(255, 255, 255)};
    PX_Parameter const uv[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    draw<PX_Action::Draw_DC_Textured_Polytriangle>(*device, &textured, 4, quad, static_cast<PX_RGB32 const*>(tint), uv,
                                                   1, static_cast<float const*>(nullptr),
                                                   static_cast<PX_Vector const*>(nullptr));
    PX_Rendition lit_textured(textured);
    lit_textured.writeable_colors()->lights = lights;
    lit_textured.set_front_color(PX_RGB32(255, 255, 255));  // the texture modulates the front colour
    PX_Point const quad2[4] = {{310, 40, 0}, {390, 40, 0}, {310, 130, 0}, {390, 130, 0}};
    PX_Vector const tilt[4] = {{-0.6f, -0.3f, 0.74f}, {0.6f, -0.3f, 0.74f}, {-0.6f, 0.3f, 0.74f}, {0.6f, 0.3f, 0.74f}};
    draw<PX_Action::Draw_DC_Textured_Polytriangle>(*device, &lit_textured, 4, quad2,
                                                   static_cast<PX_RGB32 const*>(nullptr), uv, 1,
                                                   static_cast<float const*>(nullptr), tilt);

    // A wide Gouraud polyline through the rainbow.
    PX_Rendition gouraud(device.get());
    gouraud.writeable_line()->line_weight = 7;
    gouraud.set_line_cap(2);
    gouraud.set_line_join(2);
    PX_Point const wave[6] = {{20, 20, 0}, {60, 45, 0}, {100, 20, 0}, {140, 45, 0}, {180, 20, 0}, {200, 35, 0}};
    PX_RGB32 const rainbow[6] = {PX_RGB32(230, 30, 30), PX_RGB32(240, 160, 20), PX_RGB32(220, 220, 30),
                                 PX_RGB32(40, 190, 60), PX_RGB32(40, 90, 230), PX_RGB32(150, 50, 200)};
    draw<PX_Action::Draw_2D_Gouraud_Polyline>(*device, &gouraud, 6, wave, static_cast<PX_RGB32 const*>(rainbow));

    // A dashed, wide, lit polyline that runs out of the window on the right.
    PX_Rendition phong(lit);
    phong.writeable_line()->line_weight = 9;
    phong.set_line_pattern(5);  // long dashes
    phong.set_line_cap(2);
    phong.set_line_join(2);
    PX_Point const path_points[4] = {{210, 220, 0}, {300, 160, 0}, {380, 215, 0}, {520, 170, 0}};
    PX_Vector const path_normals[4] = {{-0.7f, 0.0f, 0.7f}, {0.0f, 0.7f, 0.7f}, {0.7f, 0.0f, 0.7f}, {0, 0, 1}};
    PX_RGB32 const path_colours[4] = {PX_RGB32(200, 60, 60), PX_RGB32(200, 200, 60), PX_RGB32(60, 200, 90),
                                      PX_RGB32(60, 60, 200)};
    draw<PX_Action::Draw_2D_Phong_Polyline>(*device, &phong, 4, path_points, path_normals,
                                            static_cast<PX_RGB32 const*>(path_colours),
                                            static_cast<PX_Point const*>(nullptr),
                                            static_cast<float const*>(nullptr));

    if (!device->write_png(path)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", path, Width, Height);
    return 0;
}
