// A wire cube, coordinate axes and an unlit shell through a perspective camera.
//
// The cube is a lattice of twelve two-point polylines over its eight corners
// with one colour per corner; the axes are three 3D polylines; the ground is a
// shell of quad faces (each face a strip of four corners) with vertex colours
// and no lights, so the unlit phase draws it. The ground reaches behind the
// camera, so its near faces are cut at the camera's near limit. Everything
// goes through the renderer's action slots; the device (the examples' shared
// Example_Canvas) only keeps the image rows the standard routines finally
// hand it.
//
// Usage: example_wireframe_3d [output.png]   (default: wireframe_3d.png)

#include "pexal/PV_Standard_3D.h"
#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Camera.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Rendition.h"

#include "Example_Canvas.h"

#include <cstdio>
#include <vector>

namespace {

int const Width = 480;
int const Height = 360;
PX_RGB32 const Paper(250, 250, 245);

}  // namespace

int main(int argc, char** argv)
{
    char const* const path = argc > 1 ? argv[1] : "wireframe_3d.png";
    PX_Pointer<Example_Canvas> device(new Example_Canvas(Width, Height, Paper));
    if (device->establish_all() != 0) {
        std::fprintf(stderr, "the device could not be established\n");
        return 1;
    }

    PX_Camera camera;
    camera.allocate(PX_Precision{0});
    auto* cam = static_cast<PX_Camera_Single_Data*>(camera.writeable());
    cam->set_position(PX_Point{3.0f, 2.5f, -5.0f}, PX_Point{0.0f, 0.3f, 0.0f}, PX_Vector{0.0f, 1.0f, 0.0f});
    cam->set_field(PX_Camera_Field{6.0f, 4.5f});
    PX_Rendition r(device.get());
    r.set_camera(camera);
    r.set_color(PX_RGB32(40, 40, 40));

    // The ground: a grid of quads from z = -8 (behind the camera) to z = 3.
    int const nx = 8, nz = 11;
    std::vector<PX_Point> ground;
    std::vector<PX_RGB32> ground_colors;
    for (int k = 0; k <= nz; ++k)
        for (int i = 0; i <= nx; ++i) {
            ground.push_back(PX_Point{-2.0f + 0.5f * i, -0.6f, -8.0f + float(k)});
            ground_colors.push_back(PX_RGB32(120 + 15 * i, 200 - 12 * k, 150));
        }
    std::vector<int> lengths, indices;
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i)
            if ((i + k) % 2 == 0) {
                int const a = k * (nx + 1) + i;
                lengths.push_back(4);
                indices.insert(indices.end(), {a, a + 1, a + nx + 1, a + nx + 2});
            }
    PX_Shell shell(int(ground.size()), ground.data(), true);
    shell.writeable()->set_indices(int(lengths.size()), lengths.data(), indices.data(), true);
    shell.writeable()->set_vertex_colors(int(ground_colors.size()), ground_colors.data(), true);
    PV_Call_Action<PX_Action::Draw_3D_Shell>(*device, &r, &shell);

    // The wire cube: twelve edges over eight coloured corners.
    std::vector<PX_Point> corners;
    std::vector<PX_RGB32> corner_colors;
    for (int c = 0; c < 8; ++c) {
        corners.push_back(PX_Point{(c & 1) ? 1.0f : -1.0f, (c & 2) ? 1.6f : -0.4f, (c & 4) ? 1.0f : -1.0f});
        corner_colors.push_back(PX_RGB32((c & 1) ? 230 : 30, (c & 2) ? 200 : 30, (c & 4) ? 230 : 60));
    }
    int const edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    std::vector<int> edge_lengths(12, 2), edge_indices;
    for (auto const& e : edges)
        edge_indices.insert(edge_indices.end(), {e[0], e[1]});
    PX_Lattice cube(8, corners.data(), true);
    cube.writeable()->set_indices(12, edge_lengths.data(), edge_indices.data(), true);
    cube.writeable()->set_vertex_colors(8, corner_colors.data(), true);
    PV_Call_Action<PX_Action::Draw_3D_Lattice>(*device, &r, &cube);

    // Axes from the origin, one 3D polyline each, in the rendition's colour.
    PX_Point const axes[3][2] = {{{0, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {0, 2, 0}}, {{0, 0, 0}, {0, 0, 2}}};
    PX_RGB32 const axis_colors[3] = {PX_RGB32(200, 30, 30), PX_RGB32(30, 160, 30), PX_RGB32(30, 30, 200)};
    for (int a = 0; a < 3; ++a) {
        PX_Rendition coloured = r;
        coloured.set_color(axis_colors[a]);
        PX_Polyline axis(2, axes[a], false);
        PV_Call_Action<PX_Action::Draw_3D_Polyline>(*device, &coloured, &axis);
    }

    if (!device->write_png(path)) {
        std::fprintf(stderr, "could not write %s\n", path);
        return 1;
    }
    std::printf("%s: %d x %d, %ld pixels drawn\n", path, Width, Height, device->drawn());
    return 0;
}
