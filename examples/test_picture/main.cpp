// Draws a test picture of the standard drawing routines through a renderer
// stack (a pass-through renderer over the examples' memory canvas device) and writes it
// as a PNG file. Usage: example_test_picture [output.png]
#include "pexal/PX_Device.h"
#include "pexal/PX_Pattern.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"

#include "Example_Canvas.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A renderer that adds nothing: every action reaches the device's slots.
class Pass_Through : public PX_Renderer_Data {
public:
    explicit Pass_Through(PX_Renderer_Data const* below) : PX_Renderer_Data(below) {}
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
};

template <int Slot, class... A>
void draw(PX_Renderer_Data const* r, A&&... args)
{
    PV_Call_Action<Slot>(*r, std::forward<A>(args)...);
}

}  // namespace

int main(int argc, char** argv)
{
    int const w = 800, h = 600;
    PX_Pointer<Example_Canvas> canvas(new Example_Canvas(w, h, PX_RGB32(0xFFFFFFFFu)));
    PX_Pointer<Pass_Through> top(new Pass_Through(canvas.get()));
    if (top->establish_all() != 0) {
        std::fprintf(stderr, "establishing the renderer stack failed\n");
        return 1;
    }
    PX_Renderer_Data const* r = top.get();
    PX_Rendition base(r);

    // Lines: weights 1 to 13 with caps and joins, then the dash table.
    for (int i = 0; i < 6; ++i) {
        PX_Rendition line(base);
        line.set_color(PX_RGB32(uint8_t(40 * i), 40, uint8_t(200 - 30 * i)));
        line.writeable_line()->line_weight = 1 + 2 * i;
        line.set_line_cap(i % 4);
        line.set_line_join(i % 4);
        float const y = 560.0f - 30.0f * float(i);
        PX_Point const p[4] = {{30, y, 0}, {120, y + 10, 0}, {200, y - 10, 0}, {260, y + 5, 0}};
        draw<PX_Action::Draw_DC_Polyline>(r, &line, 4, static_cast<PX_Point const*>(p));
    }
    for (int i = 0; i < 12; ++i) {
        PX_Rendition line(base);
        line.set_line_pattern(1 + i * 2);
        line.writeable_line()->line_weight = i < 6 ? 1 : 4;
        line.set_color(PX_RGB32(0, 90, 0));
        float const y = 370.0f - 14.0f * float(i);
        PX_Point const p[2] = {{30, y, 0}, {260, y, 0}};
        draw<PX_Action::Draw_DC_Polyline>(r, &line, 2, static_cast<PX_Point const*>(p));
    }

    // Polygons: a filled star, a patterned hexagon and a hatched square.
    {
        PX_Point star[10];
        for (int i = 0; i < 10; ++i) {
            float const a = float(i) * 3.1415927f / 5.0f, rad = i % 2 ? 35.0f : 80.0f;
            star[i] = PX_Point{380.0f + rad * std::cos(a), 480.0f + rad * std::sin(a), 0};
        }
        PX_RGB32 const gold(230, 180, 20);
        draw<PX_Action::Draw_DC_Polygon>(r, &base, 10, static_cast<PX_Point const*>(star), &gold);

        PX_Rendition patterned(base);
        patterned.set_face_pattern(PX_Face_Pattern(68));
        patterned.writeable_misc()->pattern_mode = 1;
        patterned.set_contrast_color(PX_RGB32(255, 220, 220));
        patterned.set_color(PX_RGB32(180, 0, 0));
        PX_Point hex[6];
        for (int i = 0; i < 6; ++i)
            hex[i] = PX_Point{540.0f + 70.0f * std::cos(float(i) * 1.0471976f),
                              480.0f + 70.0f * std::sin(float(i) * 1.0471976f), 0};
        draw<PX_Action::Draw_DC_Polygon>(r, &patterned, 6, static_cast<PX_Point const*>(hex),
                                         static_cast<PX_RGB32 const*>(nullptr));

        PX_Rendition hatched(base);
        // Pattern units: the renderer's "Pattern_Scale" (50 by default) pixels each.
        float const dashes[4] = {0.16f, 0.06f, 0.0f, 0.06f};
        PX_Parallel_Line_Set const sets[2] = {PX_Parallel_Line_Set(0, 0, 0.7853982f, 0.2f, 0, 0, nullptr),
                                              PX_Parallel_Line_Set(0, 0, -0.7853982f, 0.2f, 0.1f, 4, dashes)};
        hatched.set_face_pattern(PX_Hatch_Pattern(2, sets, true));
        hatched.writeable_misc()->pattern_mode = 1;
        hatched.set_contrast_color(PX_RGB32(0, 0, 160));
        hatched.set_color(PX_RGB32(220, 230, 255));
        PX_Point const square[4] = {{650, 400, 0}, {780, 400, 0}, {780, 560, 0}, {650, 560, 0}};
        draw<PX_Action::Draw_DC_Polygon>(r, &hatched, 4, square, static_cast<PX_RGB32 const*>(nullptr));
    }

    // Gouraud and colorized triangles.
    {
        PX_Point const strip[4] = {{320, 250, 0}, {470, 250, 0}, {320, 380, 0}, {470, 380, 0}};
        PX_RGB32 const colours[4] = {PX_RGB32(255, 0, 0), PX_RGB32(0, 255, 0), PX_RGB32(0, 0, 255),
                                     PX_RGB32(255, 255, 0)};
        draw<PX_Action::Draw_DC_Gouraud_Polytriangle>(r, &base, 4, strip, static_cast<PX_RGB32 const*>(colours));
    }

    // Ellipses, a sector and arcs.
    {
        PX_Point const c1{560, 310, 0}, r1{70, 40, 0};
        PX_RGB32 const teal(0, 150, 150);
        draw<PX_Action::Draw_DC_Ellipse>(r, &base, &c1, &r1, 0.0, 6.283185307179586, 0.5, &teal);
        PX_Point const c2{720, 310, 0}, r2{50, 50, 0};
        PX_RGB32 const plum(150, 60, 150);
        draw<PX_Action::Draw_DC_Ellipse>(r, &base, &c2, &r2, 0.3, 4.5, 0.0, &plum);
        PX_Rendition arc(base);
        arc.writeable_line()->line_weight = 3;
        arc.set_color(PX_RGB32(0, 0, 0));
        PX_Point const r3{60, 30, 0};
        draw<PX_Action::Draw_DC_Elliptical_Arc>(r, &arc, &c1, &r3, 0.0, 3.0, 0.5,
                                                static_cast<PX_RGB32 const*>(nullptr));
    }

    // Markers of several symbols.
    for (int i = 0; i < 10; ++i) {
        PX_Rendition marks(base);
        marks.set_marker_symbol(i);
        marks.writeable_marker()->marker_size = 14;
        marks.set_color(PX_RGB32(120, 40, 0));
        PX_Point const p{330.0f + 45.0f * float(i), 200.0f, 0};
        draw<PX_Action::Draw_DC_Polymarker>(r, &marks, 1, &p);
    }

    // An image: a colour gradient, and a grey ramp converted to the canvas.
    {
        std::vector<PX_RGB32> pixels(160 * 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                pixels[std::size_t(y) * 160 + x] = PX_RGB32(uint8_t(x * 255 / 159), uint8_t(y * 255 / 119), 128);
        PX_Shared_Image const image(160, 120, PX_Image_Format(PX_IMAGE_RGB32), 4, pixels.data(), false);
        PX_Point const at{330, 150, 0};
        draw<PX_Action::Draw_DC_Image>(r, &base, &at, &image);
        std::vector<unsigned char> gray(200 * 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                gray[std::size_t(y) * 200 + x] = uint8_t(x * 255 / 199);
        PX_DCI_Point const s{520, 150, 0}, e{719, 111, 0};
        draw<PX_Action::Draw_DCI_Gray8_Image>(r, &base, &s, &e, 200, static_cast<unsigned char const*>(gray.data()),
                                              256);
    }

    std::string const path = argc > 1 ? argv[1] : "test_picture.png";
    if (!canvas->write_png(path.c_str())) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 1;
    }
    std::printf("test picture written to %s\n", path.c_str());
    return 0;
}
