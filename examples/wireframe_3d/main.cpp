// A wire cube, coordinate axes and an unlit shell through a perspective camera.
//
// The cube is a lattice of twelve two-point polylines over its eight corners
// with one colour per corner; the axes are three 3D polylines; the ground is a
// shell of quad faces (each face a strip of four corners) with vertex colours
// and no lights, so the unlit phase draws it. The ground reaches behind the
// camera, so its near faces are cut at the camera's near limit. Everything
// goes through the renderer's action slots; the device below only keeps the
// image rows the standard routines finally hand it.
//
// Usage: example_wireframe_3d [output.png]   (default: wireframe_3d.png)

#include "pexal/PV_Standard_3D.h"
#include "pexal/PV_Standard_Mesh.h"
#include "pexal/PX_Camera.h"
#include "pexal/PX_Device.h"
#include "pexal/PX_Mesh.h"
#include "pexal/PX_Renderer_Options.h"
#include "pexal/PX_Rendition.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int const Width = 480;
int const Height = 360;
PX_RGB32 const Paper(250, 250, 245);

// Keeps the rows its RGB32 image action receives, row 0 at the bottom.
class Image_Device : public PX_Device_Data {
public:
    Image_Device() : pixels(std::size_t(Width) * Height, Paper)
    {
        own_renderer_options().set_window_size(PX_Int_XY{Width, Height});
        device_renderer_options().set_color_system(1);
        own_renderer_options().set_color_system(1);
        set_action<PX_Action::Draw_DCI_RGB32_Image>(&image);
    }
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    std::vector<PX_RGB32> pixels;

private:
    static void image(PX_Renderer_Data const* owner, PX_Rendition const*, PX_DCI_Point const* start,
                      PX_DCI_Point const* end, int row_bytes, PX_RGB32 const* rows, int, PX_Packing const* packing)
    {
        auto* d = static_cast<Image_Device*>(const_cast<PX_Renderer_Data*>(owner));
        int32_t const pack = packing != nullptr ? packing->code : 0x02010003;
        for (int y = start->y; y >= end->y; --y) {
            if (y < 0 || y >= Height)
                continue;
            auto const* row = reinterpret_cast<unsigned char const*>(rows) + std::ptrdiff_t(start->y - y) * row_bytes;
            for (int x = std::max(start->x, 0); x <= std::min(end->x, Width - 1); ++x) {
                uint32_t v;
                std::memcpy(&v, row + std::ptrdiff_t(x - start->x) * 4, 4);
                auto channel = [v](int position) { return (v >> (8 * (position & 3))) & 0xFFu; };
                d->pixels[std::size_t(y) * Width + x] =
                    PX_RGB32(channel(pack >> 24), channel(pack >> 16), channel(pack >> 8), 255);
            }
        }
    }
};

bool write_png(char const* path, std::vector<PX_RGB32> const& pixels)
{
    std::vector<unsigned char> rgba;
    rgba.reserve(pixels.size() * 4);
    for (int y = Height - 1; y >= 0; --y)
        for (int x = 0; x < Width; ++x) {
            PX_RGB32 const p = pixels[std::size_t(y) * Width + x];
            rgba.insert(rgba.end(), {static_cast<unsigned char>(p.red()), static_cast<unsigned char>(p.green()),
                                     static_cast<unsigned char>(p.blue()), 255});
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = Width;
    image.height = Height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    char const* const path = argc > 1 ? argv[1] : "wireframe_3d.png";
    PX_Pointer<Image_Device> device(new Image_Device);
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

    long drawn = 0;
    for (PX_RGB32 p : device->pixels)
        drawn += p != Paper;
    if (!write_png(path, device->pixels)) {
        std::fprintf(stderr, "could not write %s\n", path);
        return 1;
    }
    std::printf("%s: %d x %d, %ld pixels drawn\n", path, Width, Height, drawn);
    return 0;
}
