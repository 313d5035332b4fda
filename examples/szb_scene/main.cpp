// Two interpenetrating unlit shells, a sphere and a torus threaded through it,
// drawn by the software z-buffer renderer and written as a PNG file.
//
// The renderer comes from softraster14.bundle, loaded by name and stacked over
// the examples' memory canvas with a 16-bit depth buffer. The client gives
// every face its own colour (shaded by hand from the face's normal, so the
// renderer draws no light), draws both shells through the shell action
// through a camera, then hands the renderer's colour buffer down to the
// canvas, whose PNG shows where the depth test cut the shells into each other.
// Over the shells lie two device-coordinate wireframes: a ring whose vertex
// colours the renderer interpolates (Gouraud, in front by depth) and an
// anti-aliased star drawn without the depth buffer. Two device-coordinate
// panels lean through the shells, their depth running from near to far: a
// Gouraud-shaded one (colours interpolated from its corners) and one textured
// with a checker image repeated four times; the depth test cuts both where
// they pass behind the shells. The sphere's triangle edges are outlined
// depth-tested (the hidden half stays hidden), a Gouraud wave of integer points
// runs off both sides of the window and is clipped, and, with "Enable Tiling",
// a spiral of double-precision points goes through the renderer's 2DD
// forwarders.
//
// Usage: example_szb_scene [output.png]   (default: szb_scene.png)

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Camera.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Textured_Material.h"

#include "Example_Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

int const Width = 480;
int const Height = 320;
float const Pi = 3.14159265f;

struct Mesh {
    std::vector<PX_Point> points;
    std::vector<int> lengths, indices;
    std::vector<PX_RGB32> face_colours;
};

// A grid surface of rows x columns quads from a parametric function (u, v in
// 0..1), each quad coloured by the base colour lit from a fixed direction.
Mesh surface(int rows, int columns, PX_RGB32 base, std::function<PX_Point(float, float)> const& at)
{
    Mesh m;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j)
            m.points.push_back(at(float(i) / rows, float(j) / columns));
    auto index = [columns](int i, int j) { return i * (columns + 1) + j; };
    PX_Vector light{-0.5f, 0.6f, -0.6f};
    light.normalize();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            int const a = index(i, j), b = index(i, j + 1), c = index(i + 1, j), d = index(i + 1, j + 1);
            m.lengths.push_back(4);
            m.indices.insert(m.indices.end(), {a, b, c, d});
            // Normal from the diagonals: quads at the poles have a repeated corner.
            PX_Point const& p = m.points[size_t(a)];
            PX_Point const& q = m.points[size_t(d)];
            PX_Point const& r = m.points[size_t(b)];
            PX_Point const& t = m.points[size_t(c)];
            PX_Vector const e{q.x - p.x, q.y - p.y, q.z - p.z}, f{r.x - t.x, r.y - t.y, r.z - t.z};
            PX_Vector n{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
            n.normalize();
            float const k = 0.3f + 0.7f * std::fabs(n.x * light.x + n.y * light.y + n.z * light.z);
            m.face_colours.push_back(PX_RGB32(unsigned(float(base.red()) * k), unsigned(float(base.green()) * k),
                                              unsigned(float(base.blue()) * k)));
        }
    return m;
}

void draw(PX_Renderer_Data& renderer, PX_Rendition const& rendition, Mesh const& mesh)
{
    PX_Shell shell(int(mesh.points.size()), mesh.points.data(), true);
    PX_Complex_Segment_Set_Data* s = shell.writeable();
    s->set_indices(int(mesh.lengths.size()), mesh.lengths.data(), mesh.indices.data(), true);
    s->set_segment_colors(int(mesh.face_colours.size()), mesh.face_colours.data(), true);
    // Face colours: every corner of a face names its face's colour.
    std::vector<int> faces;
    for (size_t f = 0; f < mesh.lengths.size(); ++f)
        faces.insert(faces.end(), size_t(mesh.lengths[f]), int(f));
    s->set_segment_color_indices(faces.data(), true);
    PV_Call_Action<PX_Action::Draw_3D_Shell>(renderer, &rendition, &shell);
}

// A Gouraud ring round the shells and an anti-aliased star across them.
void draw_wireframes(PX_Renderer_Data& renderer, PX_Rendition const& shells)
{
    int const n = 72;
    std::vector<PX_DCI_Point> ring;
    std::vector<PX_RGB32> colours;
    for (int i = 0; i <= n; ++i) {
        float const a = 2.0f * Pi * float(i % n) / float(n);
        ring.push_back(PX_DCI_Point{int32_t(240.0f + 215.0f * std::cos(a)), int32_t(160.0f + 135.0f * std::sin(a)), 0});
        auto channel = [a](float phase) { return unsigned(127.5f + 127.5f * std::cos(a + phase)); };
        colours.push_back(PX_RGB32(channel(0.0f), channel(2.0f * Pi / 3.0f), channel(4.0f * Pi / 3.0f)));
    }
    PV_Call_Action<PX_Action::Draw_DCI_Gouraud_Polyline>(renderer, &shells, int(ring.size()), ring.data(),
                                                          colours.data());

    PX_Rendition smooth(shells);
    smooth.writeable_transform()->has_z_buffer = false;
    smooth.set_advanced_options(smooth.advanced_options() | 2u);  // anti-aliased lines
    std::vector<PX_DCI_Point> star;
    for (int i = 0; i <= 5; ++i) {
        float const a = Pi / 2.0f + 4.0f * Pi * float(i % 5) / 5.0f;
        star.push_back(PX_DCI_Point{int32_t(240.0f + 150.0f * std::cos(a)), int32_t(160.0f + 140.0f * std::sin(a)), 0});
    }
    PX_RGB32 const ink(30, 30, 40);
    PV_Call_Action<PX_Action::Draw_DCI_Colorized_Polyline>(renderer, &smooth, int(star.size()), star.data(), &ink,
                                                            true);
}

// Depth-tested outlines of the sphere's triangles, a clipped Gouraud wave
// running off the window and a double-precision spiral through the 2DD slot.
void draw_clipped_lines(PX_Renderer_Data& renderer, PX_Rendition const& rendition, Mesh const& sphere)
{
    PX_Rendition edges(rendition);
    edges.set_advanced_options(edges.advanced_options() | 32u);  // triangle edges only
    edges.set_color(PX_RGB32(20, 40, 90));
    draw(renderer, edges, sphere);

    std::vector<PX_DCI_Point> wave;
    std::vector<PX_RGB32> colours;
    for (int i = 0; i <= 40; ++i) {
        float const t = float(i) / 40.0f;
        wave.push_back(PX_DCI_Point{int32_t(-120.0f + t * float(Width + 240)),
                                    int32_t(40.0f + 60.0f * std::sin(t * 6.0f * Pi)), 0});
        colours.push_back(PX_RGB32(unsigned(255.0f * t), 60, unsigned(255.0f * (1.0f - t))));
    }
    PV_Call_Action<PX_Action::Draw_2DI_Gouraud_Polyline>(renderer, &rendition, int(wave.size()), wave.data(),
                                                          colours.data());

    PX_Rendition spiral(rendition);
    spiral.set_color(PX_RGB32(150, 30, 120));
    std::vector<PX_Point_D> turns;
    for (int i = 0; i <= 400; ++i) {
        double const a = 0.06 * i, radius = 4.0 + 0.9 * i;
        turns.push_back(PX_Point_D{400.0 + radius * std::cos(a), 250.0 + radius * std::sin(a), 0.0});
    }
    PV_Call_Action<PX_Action::Draw_2DD_Polyline>(renderer, &spiral, int(turns.size()), turns.data());
}

// A panel leaning through the shells, as a strip of four device points: its
// depth runs from l on its left edge to r on its right.
std::vector<PX_Point> panel(float left, float bottom, float right, float top, float l, float r)
{
    return {{left, bottom, l}, {right, bottom + 30.0f, r}, {left, top, l}, {right, top - 30.0f, r}};
}

void draw_panels(PX_Renderer_Data& renderer, PX_Rendition const& shells)
{
    std::vector<PX_Point> const shaded = panel(60.0f, 30.0f, 250.0f, 150.0f, 2000.0f, 63000.0f);
    PX_RGB32 const corners[4] = {PX_RGB32(220, 30, 60), PX_RGB32(40, 200, 90), PX_RGB32(250, 220, 40),
                                 PX_RGB32(60, 70, 230)};
    PV_Call_Action<PX_Action::Draw_DC_Gouraud_Polytriangle>(renderer, &shells, 4, shaded.data(), corners);

    // A checker of 8 x 8 texels, two texels a square.
    PX_Pointer<PX_Image_Data> checker(new PX_Image_Data(8, 8, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<PX_RGB32*>(checker->rows[y])[x] =
                ((x / 2 + y / 2) & 1) != 0 ? PX_RGB32(30, 30, 30) : PX_RGB32(240, 240, 230);
    PX_Pointer<PX_Simple_Image_Texture_Data> texture(new PX_Simple_Image_Texture_Data());
    texture->image = checker;
    PX_Basic_Textured_Material material;
    material.writeable(true)->texture = PX_Texture(texture.get());
    PX_Rendition textured(shells);
    textured.set_shader(material);
    std::vector<PX_Point> const points = panel(200.0f, 170.0f, 440.0f, 290.0f, 65535.0f, 40000.0f);
    PX_Parameter const parameters[4] = {{0, 0, 1}, {4, 0, 1}, {0, 2, 1}, {4, 2, 1}};
    PV_Call_Action<PX_Action::Draw_DC_Textured_Polytriangle>(renderer, &textured, 4, points.data(),
                                                              static_cast<PX_RGB32 const*>(nullptr), parameters, 1,
                                                              static_cast<float const*>(nullptr),
                                                              static_cast<PX_Vector const*>(nullptr));
}

}  // namespace

int main(int argc, char** argv)
{
    char const* const path = argc > 1 ? argv[1] : "szb_scene.png";
    PX_Pointer<Example_Canvas> canvas(new Example_Canvas(Width, Height, PX_RGB32(250, 250, 245)));

    PX_Dynamic_Load_Status status = PX_Dynamic_Load_Not_Found;
    auto const entry = reinterpret_cast<PX_Renderer_Entry>(
        PV_Load_Dynamic_Routine(L"softraster14.bundle", L"PV_Renderer", nullptr, &status));
    if (entry == nullptr) {
        std::fprintf(stderr, "softraster14.bundle could not be loaded (status %d)\n", int(status));
        return 1;
    }
    PX_Pointer<PX_Renderer_Data> renderer(entry(canvas.get()));
    renderer->own_renderer_options().set_color_system(1);
    renderer->own_renderer_options().set_buffer_depth(16);
    if (PX_Option* const tiling = renderer->own_option_table().find(PX_String(L"Enable Tiling")))
        tiling->set(PX_Option_Value(true));
    if (renderer->establish_all() != 0) {
        std::fprintf(stderr, "the renderer could not be established\n");
        return 1;
    }

    PX_Camera camera;
    camera.allocate(PX_Precision{0});
    auto* cam = static_cast<PX_Camera_Single_Data*>(camera.writeable());
    cam->set_position(PX_Point{0.8f, 1.6f, -5.5f}, PX_Point{0.0f, 0.0f, 0.0f}, PX_Vector{0.0f, 1.0f, 0.0f});
    cam->set_field(PX_Camera_Field{4.2f, 2.8f});
    PX_Rendition rendition(renderer.get());
    rendition.set_camera(camera);
    rendition.set_background_color(PX_RGB32(250, 250, 245));
    PV_Call_Action<PX_Action::Clear_Drawing_Buffer>(*renderer, &rendition);
    PV_Call_Action<PX_Action::Clear_Z_Buffer>(*renderer, &rendition);

    Mesh const sphere = surface(24, 48, PX_RGB32(70, 120, 210), [](float u, float v) {
        float const theta = Pi * u, phi = 2.0f * Pi * v;
        return PX_Point{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    });
    // A torus of radii 1.05 and 0.32 about an axis tilted 30 degrees, so its
    // ring passes in and out of the sphere.
    Mesh const torus = surface(24, 64, PX_RGB32(230, 140, 40), [](float u, float v) {
        float const a = 2.0f * Pi * v, b = 2.0f * Pi * u;
        float const x = (1.05f + 0.32f * std::cos(b)) * std::cos(a), y = 0.32f * std::sin(b),
                    z = (1.05f + 0.32f * std::cos(b)) * std::sin(a);
        float const c = std::cos(Pi / 6.0f), s = std::sin(Pi / 6.0f);
        return PX_Point{x, y * c - z * s, y * s + z * c};
    });
    draw(*renderer, rendition, sphere);
    draw(*renderer, rendition, torus);

    draw_panels(*renderer, rendition);
    draw_wireframes(*renderer, rendition);
    draw_clipped_lines(*renderer, rendition, sphere);

    renderer->update(PX_Int_Rectangle{0, Width - 1, 0, Height - 1});
    if (!canvas->write_png(path)) {
        std::fprintf(stderr, "could not write %s\n", path);
        return 1;
    }
    std::printf("%s: %d x %d, %ld pixels drawn\n", path, Width, Height, canvas->drawn());
    return 0;
}
