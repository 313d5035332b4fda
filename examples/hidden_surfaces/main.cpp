// One 3D scene through two plug-in renderers.
//
// The scene is a box and a slanted square that passes through it, seen
// through a perspective camera. The first picture stacks the painter renderer
// (bundle "painters") on the memory device: the faces are translucent, so the
// painter captures them, sorts them far to near, cuts the faces that pierce
// each other and draws the pieces at update. The second picture stacks the
// hidden-line renderer (bundle "edgecull14") on a fresh device: the faces only
// hide, the edges are drawn solid where visible and dashed where hidden, and
// the lines where the square passes through the box are added in red.
//
// Both renderers are loaded from their bundles by name, as clients load them.
//
// Usage: example_hidden_surfaces   (writes hidden_surfaces_painter.png and
// hidden_surfaces_lines.png in the current folder)

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Camera.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_Point_Set.h"
#include "pexal/PX_Rendition.h"

#include "Example_Canvas.h"

#include <cstdio>
#include <vector>

namespace {

int const Width = 480;
int const Height = 360;
PX_RGB32 const Paper(250, 250, 245);

struct Face {
    PX_Point strip[4];  // a quad as a triangle strip
    PX_RGB32 colour;
};

std::vector<Face> scene()
{
    auto corner = [](int c) {
        return PX_Point{(c & 1) ? 1.0f : -1.0f, (c & 2) ? 1.2f : -0.6f, (c & 4) ? 1.0f : -1.0f};
    };
    int const quads[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    PX_RGB32 const colours[6] = {PX_RGB32(230, 80, 60, 170),  PX_RGB32(60, 160, 230, 170), PX_RGB32(240, 200, 60, 170),
                                 PX_RGB32(90, 200, 110, 170), PX_RGB32(180, 90, 220, 170), PX_RGB32(250, 140, 40, 170)};
    std::vector<Face> faces;
    for (int f = 0; f < 6; ++f)
        faces.push_back(Face{{corner(quads[f][0]), corner(quads[f][1]), corner(quads[f][2]), corner(quads[f][3])},
                             colours[f]});
    // The slanted square through the box.
    faces.push_back(Face{{{-1.8f, -0.2f, -1.6f}, {1.8f, 0.9f, -1.6f}, {-1.8f, -0.2f, 1.6f}, {1.8f, 0.9f, 1.6f}},
                         PX_RGB32(120, 120, 120, 150)});
    return faces;
}

PX_Rendition base_rendition(PX_Renderer_Data const* renderer)
{
    PX_Camera camera;
    camera.allocate(PX_Precision{0});
    auto* cam = static_cast<PX_Camera_Single_Data*>(camera.writeable());
    cam->set_position(PX_Point{3.5f, 3.0f, -5.0f}, PX_Point{0.0f, 0.3f, 0.0f}, PX_Vector{0.0f, 1.0f, 0.0f});
    cam->set_field(PX_Camera_Field{6.0f, 4.5f});
    PX_Rendition r(renderer);
    r.set_camera(camera);
    return r;
}

// A renderer from its bundle, stacked on the device.
PX_Pointer<PX_Renderer_Data> load(wchar_t const* bundle, PX_Renderer_Data* device)
{
    auto const entry =
        reinterpret_cast<PX_Renderer_Handle_Entry>(PV_Load_Dynamic_Routine(bundle, L"PV_Renderer", nullptr, nullptr));
    if (entry == nullptr)
        return PX_Pointer<PX_Renderer_Data>();
    return PX_Pointer<PX_Renderer_Data>(entry(PX_Renderer(device)));
}

void set_option(PX_Renderer_Data& renderer, wchar_t const* name, PX_Option_Value const& value)
{
    if (PX_Option* const option = renderer.own_option_table().find(PX_String(name)))
        option->set(value);
}

bool finish(Example_Canvas const& device, char const* path)
{
    if (!device.write_png(path)) {
        std::fprintf(stderr, "could not write %s\n", path);
        return false;
    }
    std::printf("%s: %d x %d, %ld pixels drawn\n", path, Width, Height, device.drawn());
    return true;
}

bool painter_picture(std::vector<Face> const& faces)
{
    PX_Pointer<Example_Canvas> device(new Example_Canvas(Width, Height, Paper));
    PX_Pointer<PX_Renderer_Data> painter = load(L"painters.bundle", device.get());
    if (!painter || painter->establish_all() != 0) {
        std::fprintf(stderr, "the painters bundle could not be loaded\n");
        return false;
    }
    PX_Rendition r = base_rendition(painter.get());
    for (Face const& f : faces) {
        r.set_color(f.colour);
        PX_Polytriangle strip(4, f.strip, true);
        PV_Call_Action<PX_Action::Draw_3D_Polytriangle>(*painter, &r, &strip);
    }
    // Nothing is drawn before the update: the painter sorts and draws now.
    painter->update_all();
    return finish(*device, "hidden_surfaces_painter.png");
}

bool line_picture(std::vector<Face> const& faces)
{
    PX_Pointer<Example_Canvas> device(new Example_Canvas(Width, Height, Paper));
    PX_Pointer<PX_Renderer_Data> lines = load(L"edgecull14.bundle", device.get());
    if (!lines) {
        std::fprintf(stderr, "the edgecull14 bundle could not be loaded\n");
        return false;
    }
    set_option(*lines, L"Display Hidden Lines", PX_Option_Value(true));
    set_option(*lines, L"Hidden Line Pattern", PX_Option_Value(2));
    set_option(*lines, L"Hidden Line Color", PX_Option_Value(150, 150, 150, 255));
    set_option(*lines, L"Display Intersections", PX_Option_Value(true));
    set_option(*lines, L"Intersection Line Color", PX_Option_Value(220, 30, 30, 255));
    if (lines->establish_all() != 0)
        return false;
    lines->begin_picture_all(nullptr);
    PX_Rendition r = base_rendition(lines.get());
    r.set_color(PX_RGB32(20, 20, 20));
    for (Face const& f : faces) {
        // The face hides; its four edges are the wireframe.
        PX_Polytriangle strip(4, f.strip, true);
        PV_Call_Action<PX_Action::Draw_3D_Polytriangle>(*lines, &r, &strip);
        PX_Point const outline[5] = {f.strip[0], f.strip[1], f.strip[3], f.strip[2], f.strip[0]};
        PX_Polyline edge(5, outline, true);
        PV_Call_Action<PX_Action::Draw_3D_Polyline>(*lines, &r, &edge);
    }
    lines->update_all();
    bool const ok = finish(*device, "hidden_surfaces_lines.png");
    lines->end_picture_all();
    return ok;
}

}  // namespace

int main()
{
    std::vector<Face> const faces = scene();
    bool const painted = painter_picture(faces);
    bool const drawn = line_picture(faces);
    return painted && drawn ? 0 : 1;
}
