// A lit, textured shell under two lights, written as a PNG file.
//
// The client builds a sphere as a shell whose faces are quads (each face is a
// triangle strip of four corners) with vertex normals and texture parameters,
// gives its faces two materials in a checkerboard (a textured one and a plain
// lit one), and draws it through the renderer's shell action (slot 0).
// Beside it the same sphere goes twice as a triangle strip set through the
// strip action (slot 2), with the plain material and with the textured one.
// All three take the rendition's two lights, Phong interpolation and
// back-face culling; the device below (the examples' shared Example_Canvas)
// only stores the image rows that the standard routines finally hand it.
//
// Usage: example_lit_shell [output.png]   (default: lit_shell.png)

#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Camera.h"
#include "pexal/PX_Light.h"
#include "pexal/PX_Material.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Image_Texture.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"
#include "pexal/PX_Textured_Material.h"

#include "Example_Canvas.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

int const Width = 720;
int const Height = 260;

int const Around = 32;  // quads around the sphere
int const Down = 16;    // quads from pole to pole

int index(int i, int j) { return i * (Around + 1) + j; }

// Points, unit normals and texture parameters of a unit sphere, (Down + 1) x (Around + 1).
void sphere(std::vector<PX_Point>& points, std::vector<PX_Vector>& normals, std::vector<PX_Parameter>& parameters)
{
    float const pi = 3.14159265f;
    for (int i = 0; i <= Down; ++i)
        for (int j = 0; j <= Around; ++j) {
            float const theta = pi * float(i) / Down, phi = 2.0f * pi * float(j) / Around;
            PX_Vector const n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            points.push_back(PX_Point{n.x, n.y, n.z});
            normals.push_back(n);
            parameters.push_back(PX_Parameter{float(j) / Around, float(i) / Down, 0.0f});
        }
}

}  // namespace

int main(int argc, char** argv)
{
    char const* const path = argc > 1 ? argv[1] : "lit_shell.png";
    PX_Pointer<Example_Canvas> device(new Example_Canvas(Width, Height, PX_RGB32(250, 250, 245)));
    if (device->establish_all() != 0) {
        std::fprintf(stderr, "the device could not be established\n");
        return 1;
    }

    // Camera, two lights, Phong interpolation, back faces culled.
    PX_Camera camera;
    camera.allocate(PX_Precision{0});
    auto* cam = static_cast<PX_Camera_Single_Data*>(camera.writeable());
    cam->set_position(PX_Point{0.0f, 1.5f, -6.0f}, PX_Point{0.0f, 0.0f, 0.0f}, PX_Vector{0.0f, 1.0f, 0.0f});
    cam->set_field(PX_Camera_Field{7.8f, 2.8f});
    PX_Rendition r(device.get());
    r.set_camera(camera);
    PX_Light_Set lights(PX_Distant_Light(PX_Vector{-1.0f, -0.6f, 1.0f}));
    lights.add(PX_Point_Light(PX_Point{3.0f, 3.0f, -3.0f}));
    r.writeable_colors()->lights = lights;
    r.set_color(PX_RGB32(255, 255, 255));
    r.set_lighting_interpolation(3);
    r.writeable_misc()->back_face_culling = true;

    // A checkerboard image as the diffuse texture.
    std::vector<PX_RGB32> checker(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker[std::size_t(y) * 64 + x] =
                ((x / 8 + y / 8) % 2) != 0 ? PX_RGB32(230, 160, 60) : PX_RGB32(70, 110, 200);
    PX_Shared_Image image(64, 64, PX_Image_Format(2), 4, checker.data(), false);
    PX_Simple_Image_Texture texture;
    texture.writeable()->image = PX_Pointer<PX_Image_Data>(image.data());
    PX_Basic_Textured_Material textured;
    textured.writeable()->texture = texture;
    PX_Basic_Material plain;

    std::vector<PX_Point> points;
    std::vector<PX_Vector> normals;
    std::vector<PX_Parameter> parameters;
    sphere(points, normals, parameters);
    int const n = int(points.size());

    // The shell: one face per quad, its corners in strip order, materials in a checkerboard.
    PX_Shell shell(n, points.data(), true);
    std::vector<int> lengths, indices, material_indices;
    for (int i = 0; i < Down; ++i)
        for (int j = 0; j < Around; ++j) {
            lengths.push_back(4);
            indices.insert(indices.end(), {index(i, j), index(i, j + 1), index(i + 1, j), index(i + 1, j + 1)});
            material_indices.push_back(((i / 2) + (j / 2)) % 2);
        }
    PX_Complex_Segment_Set_Data* s = shell.writeable();
    s->set_indices(int(lengths.size()), lengths.data(), indices.data(), true);
    s->set_vertex_normals(n, normals.data(), true);
    s->set_vertex_parameters(n, parameters.data(), 1, true);
    PX_Material const materials[2] = {textured, plain};
    s->set_materials(2, materials, true);
    s->set_material_indices(material_indices.data(), true);

    // The strip set: one strip per band, faces numbered in order.
    PX_Tristrip strip(n, points.data(), true);
    std::vector<int> list;
    int face = 0;
    for (int i = 0; i < Down; ++i) {
        list.insert(list.end(), {index(i, 0), index(i + 1, 0)});
        for (int j = 1; j <= Around; ++j)
            for (int k = 0; k < 2; ++k) {
                int const v = k == 0 ? index(i, j) : index(i + 1, j);
                bool const strip_end = j == Around && k == 1;
                list.push_back(strip_end ? -v - 1 : v);
                list.push_back(strip_end && i == Down - 1 ? -face - 1 : face);
                ++face;
            }
    }
    strip.writeable()->set_connectivity(int(list.size()), list.data(), true, true);
    strip.writeable()->set_vertex_normals(normals.data(), true);
    strip.writeable()->set_vertex_parameters(parameters.data(), 1, true);

    // Shell on the left, through the shell action; the strips, lit with the
    // plain material in the middle and textured on the right, through the
    // strip action.
    struct Placement {
        float x;
        bool shell;
        PX_Material material;
    } const placements[] = {{-2.5f, true, PX_Material()}, {0.0f, false, plain}, {2.5f, false, textured}};
    for (Placement const& place : placements) {
        PX_Matrix model;
        model.allocate(PX_Precision{0}, true);
        model.translate(place.x, 0.0f, 0.0f);
        PX_Rendition placed = r;
        placed.set_modelling_matrix(model);
        if (place.shell)
            PV_Call_Action<PX_Action::Draw_3D_Shell>(*device, &placed, &shell);
        else {
            placed.set_shader(place.material);
            PV_Call_Action<PX_Action::Draw_3D_Tristrip>(*device, &placed, &strip);
        }
    }

    if (!device->write_png(path)) {
        std::fprintf(stderr, "could not write %s\n", path);
        return 1;
    }
    std::printf("%s: %d x %d, %ld pixels drawn\n", path, Width, Height, device->drawn());
    return 0;
}
