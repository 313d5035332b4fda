// Text through the FreeType font engine bundle, written as a PNG file.
//
// The graphics interface library loads glyphkit14.bundle by name and makes an
// engine for a memory device (the examples' Example_Canvas). With the system's
// fonts (fontconfig) the example draws:
//  - one line at 10, 14, 20, 32 and 48 pixels (glyph bitmaps, blended into the
//    frame by the blit function the canvas publishes),
//  - a line rotated by 30 degrees,
//  - text fitted to a slanted box of the core's text attribute record,
//  - a large heading (above 288 points: drawn as filled outlines),
//  - text too small for glyphs, drawn as its box.
//
// Then the system font engine bundle osglyph14 draws on a bitmap graphics
// context (the CoreText layer): a plain line, a wide line at width factor 2,
// a slanted and a rotated line, a mirrored line, Hebrew text (a right-to-left
// run) and a line whose characters the font lacks (a fallback font), each
// placed by its box; the context is written as a second PNG file.
//
// Usage: example_font_engines [output.png [system.png]]
//        (default: font_engines.png and font_engines_system.png)

#include "pexal/PX_Bundle.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Rendition.h"
#include "coretext/CoreText.h"
#include "pal/IFontProvider.h"

#include "Example_Canvas.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

int const Width = 640;
int const Height = 640;

// The core's text attribute record, as far as the engines read it.
struct Text_Attributes {
    uint64_t flags = 0;
    float const* width_factor = nullptr;
    float const* oblique = nullptr;
    int64_t overscores = 0;
    void const* overscore_ranges = nullptr;
    int64_t underscores = 0;
    void const* underscore_ranges = nullptr;
    void const* further = nullptr;
    PX_Point* box = nullptr;
    double* fit = nullptr;
    double const* scales = nullptr;
};

// The canvas the blit function paints on (a display driver publishes such a
// function so that glyph coverage is blended into its frame).
Example_Canvas* g_canvas = nullptr;

void blit_glyph(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const* at, PX_RGB32 const* colour,
                int width, int rows, int pitch, unsigned char const* coverage)
{
    for (int r = 0; r < rows; ++r) {
        int const y = at->y - r;  // rows go down from the upper left corner
        for (int c = 0; c < width; ++c) {
            int const x = at->x + c;
            unsigned const a = coverage[r * pitch + c];
            if (a == 0 || x < 0 || y < 0 || x >= g_canvas->width() || y >= g_canvas->height())
                continue;
            PX_RGB32& p = g_canvas->pixels[std::size_t(y) * g_canvas->width() + x];
            auto mix = [a](unsigned under, unsigned over) { return (under * (255 - a) + over * a) / 255; };
            p = PX_RGB32(mix(p.red(), colour->red()), mix(p.green(), colour->green()), mix(p.blue(), colour->blue()));
        }
    }
}

void use_record(PX_Font_Engine_Data& engine, Text_Attributes const* record)
{
    if (PX_Option* o = engine.options().find(PX_String(L"PLDR Font Attributes")))
        o->set(PX_Option_Value(static_cast<void const*>(record)));
}

// The system font engine on a bitmap graphics context.
int draw_system_text(char const* out)
{
    auto entry = reinterpret_cast<PX_Font_Engine_Entry>(
        PV_Load_Dynamic_Routine(L"osglyph14.bundle", L"PV_Font_Engine", nullptr, nullptr));
    if (entry == nullptr) {
        std::fprintf(stderr, "osglyph14.bundle not found\n");
        return 1;
    }
    int const w = 640, h = 360;
    CGContextRef context = CGBitmapContextCreate(w, h);
    PX_Pointer<Example_Canvas> canvas(new Example_Canvas(w, h, PX_RGB32(255, 255, 255)));
    canvas->establish_all();
    canvas->own_option_table().add(PX_Option(PX_String(L"Graphics Context ID"), PX_Option_Enum::Local,
                                             static_cast<void const*>(context)));
    PX_Pointer<PX_Font_Engine_Data> engine(entry(PX_Renderer(canvas.get()), nullptr));
    engine->establish();
    ZqFontDescriptor wanted;
    wanted.set_name(L"DejaVu Serif");
    PX_Rendition r(canvas.get());
    r.writeable_text()->font = engine->find_font(wanted);
    r.writeable_text()->text_size = 28.0f;
    r.set_hard_clip(PX_Int_Rectangle{0, w - 1, 0, h - 1});

    float width_factor = 1.0f;
    double fit[8] = {};
    PX_Point box[4];
    Text_Attributes record;
    record.width_factor = &width_factor;
    record.box = box;
    record.fit = fit;
    use_record(*engine, &record);
    struct Line {
        wchar_t const* text;
        PX_Point p0, p1, p3;
        float width;
        PX_RGB32 colour;
    } const lines[] = {
        {L"System fonts on a bitmap context", {20, 320, 0}, {600, 320, 0}, {20, 350, 0}, 1.0f, PX_RGB32(20, 40, 120)},
        {L"wide", {20, 260, 0}, {300, 260, 0}, {20, 290, 0}, 2.0f, PX_RGB32(120, 20, 120)},
        {L"slanted", {360, 260, 0}, {600, 260, 0}, {372, 290, 0}, 1.0f, PX_RGB32(20, 120, 40)},
        {L"rotated", {60, 60, 0}, {160, 160, 0}, {40, 80, 0}, 1.0f, PX_RGB32(160, 30, 30)},
        {L"mirrored", {220, 200, 0}, {420, 200, 0}, {220, 170, 0}, 1.0f, PX_RGB32(90, 90, 90)},
        {L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", {220, 110, 0}, {600, 110, 0}, {220, 140, 0}, 1.0f,
         PX_RGB32(20, 100, 160)},
        {L"fallback: \u0416\u0418\u0412 \u2603", {220, 40, 0}, {600, 40, 0}, {220, 70, 0}, 1.0f, PX_RGB32(0, 0, 0)},
    };
    for (auto const& line : lines) {
        box[0] = line.p0, box[1] = line.p1, box[3] = line.p3;
        box[2] = PX_Point{line.p1.x + line.p3.x - line.p0.x, line.p1.y + line.p3.y - line.p0.y, 0};
        width_factor = line.width;
        r.set_color(line.colour);
        engine->draw_2d_text(r, PX_DCI_Point{int(line.p0.x), int(line.p0.y), 0}, line.text, -1);
    }
    use_record(*engine, nullptr);

    // The context's pixels (alpha over paper) into the canvas, then the file.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t const p = CGBitmapContextGetPixel(context, x, y);
            unsigned const a = p >> 24;
            auto mix = [a](unsigned c) { return (c * a + 255 * (255 - a)) / 255; };
            canvas->pixels[std::size_t(y) * w + x] = PX_RGB32(mix((p >> 16) & 0xFF), mix((p >> 8) & 0xFF), mix(p & 0xFF));
        }
    CFRelease(context);
    std::printf("%ld pixels of system text\n", canvas->drawn());
    if (!canvas->write_png(out)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    std::printf("wrote %s\n", out);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    char const* out = argc > 1 ? argv[1] : "font_engines.png";
    auto entry = reinterpret_cast<PX_Font_Engine_Entry>(
        PV_Load_Dynamic_Routine(L"glyphkit14.bundle", L"PV_Font_Engine", nullptr, nullptr));
    if (entry == nullptr) {
        std::fprintf(stderr, "glyphkit14.bundle not found\n");
        return 1;
    }
    PX_Pointer<Example_Canvas> canvas(new Example_Canvas(Width, Height, PX_RGB32(255, 255, 255)));
    canvas->establish_all();
    g_canvas = canvas.get();
    canvas->own_option_table().add(PX_Option(PX_String(L"FreeType Blit Glyph Func"), PX_Option_Enum::Local,
                                             reinterpret_cast<void const*>(&blit_glyph)));
    Morvane::Plandra::PAL::FontconfigFontProvider provider;
    PX_Pointer<PX_Font_Engine_Data> engine(entry(PX_Renderer(canvas.get()), &provider));
    engine->establish();

    ZqFontDescriptor wanted;
    wanted.set_name(L"DejaVu Sans");
    bool found = false;
    ZqFontHandle* font = engine->find_font(wanted, found);
    if (font == nullptr) {
        std::fprintf(stderr, "no font\n");
        return 1;
    }
    engine->load_font(font);

    PX_Rendition r(canvas.get());
    r.writeable_text()->font = font;
    r.set_color(PX_RGB32(20, 40, 120));

    int y = Height - 30;
    for (float size : {10.0f, 14.0f, 20.0f, 32.0f, 48.0f}) {
        r.set_text_scale(size);
        engine->draw_2d_text(r, PX_DCI_Point{16, y, 0}, L"Sphinx of black quartz", -1);
        y -= static_cast<int>(size * 1.4f) + 6;
    }

    r.set_color(PX_RGB32(160, 30, 30));
    r.set_text_scale(24.0f);
    r.set_text_rotation(static_cast<float>(M_PI / 6));
    engine->draw_2d_text(r, PX_DCI_Point{60, 150, 0}, L"rotated 30\u00b0", -1);
    r.set_text_rotation(0.0f);

    // Fitted to a slanted box: baseline (20, 250) to (280, 270), height 40.
    PX_Point box[4] = {{20, 250, 0}, {280, 270, 0}, {290, 310, 0}, {30, 290, 0}};
    double fit[8] = {1.0};
    Text_Attributes record;
    record.box = box;
    record.fit = fit;
    use_record(*engine, &record);
    r.set_color(PX_RGB32(20, 120, 40));
    engine->draw_2d_text(r, PX_DCI_Point{20, 250, 0}, L"fitted to a box", -1);

    // Too small for glyphs: the box itself.
    PX_Point tiny[4] = {{20, 40, 0}, {260, 40, 0}, {260, 42, 0}, {20, 42, 0}};
    record.box = tiny;
    r.set_text_scale(2.0f);
    engine->draw_2d_text(r, PX_DCI_Point{20, 40, 0}, L"tiny", -1);
    use_record(*engine, nullptr);

    // Above 288 points: filled glyph outlines.
    r.set_color(PX_RGB32(230, 150, 20));
    r.set_text_scale(300.0f);
    engine->draw_2d_text(r, PX_DCI_Point{300, 90, 0}, L"Ag", -1);

    std::printf("%ld pixels of text\n", canvas->drawn());
    if (!canvas->write_png(out)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    std::printf("wrote %s\n", out);
    return draw_system_text(argc > 2 ? argv[2] : "font_engines_system.png");
}
