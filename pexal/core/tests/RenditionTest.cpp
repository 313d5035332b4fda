#include "pexal/PX_Rendition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Serial ids of the net body and of its seven records.
struct Serials {
    uint32_t net, transform, colors, line, face, marker, text, misc;
    explicit Serials(PX_Rendition const& r)
        : net(r->serial_id()), transform(r->transform->serial_id()), colors(r->colors->serial_id()),
          line(r->line->serial_id()), face(r->face->serial_id()), marker(r->marker->serial_id()),
          text(r->text->serial_id()), misc(r->misc->serial_id())
    {
    }
    friend bool operator==(Serials const&, Serials const&) = default;
};

TEST(Rendition, DefaultsWithoutRenderer)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    EXPECT_EQ(r.colors().front.rgb.value, 0xFF000000u);
    EXPECT_EQ(r.colors().front.index, -1);
    EXPECT_EQ(r.colors().front.device_rgb.value, 0xFF000000u);
    EXPECT_EQ(r.colors().background.rgb.value, 0xFFFFFFFFu);
    EXPECT_EQ(r.colors().front_shader, r.colors().back_shader);
    EXPECT_FALSE(r.colors().front_shader.empty());
    EXPECT_FALSE(r.colors().flags[0]);
    EXPECT_TRUE(r.colors().flags[1]);
    EXPECT_EQ(r.line().line_pattern, 0);
    EXPECT_EQ(r.line().line_weight, 1);
    EXPECT_FLOAT_EQ(r.line().miter_length_limit, 6.0f);
    EXPECT_EQ(r.face().face_pattern, 64);
    EXPECT_EQ(r.marker().marker_size, 10);
    EXPECT_EQ(r.marker().marker_symbol, 4);
    EXPECT_FLOAT_EQ(r.text().text_scale, 10.0f);
    EXPECT_EQ(r.mixing_mode(), 13);
    EXPECT_EQ(r.renderer(), nullptr);
}

TEST(Rendition, ColoursAreWrittenAsPackedWords)
{
    PX_Rendition r(nullptr);
    struct Case {
        PX_RGB32 word;
        unsigned red, green, blue, alpha;
    };
    Case const cases[] = {
        {0xFF000000u, 0, 0, 0, 255},
        {0xFFFFFFFFu, 255, 255, 255, 255},
        {0x80FF7F01u, 255, 127, 1, 128},
    };
    for (Case const& c : cases) {
        r.set_front_color(c.word.value);
        EXPECT_EQ(r.colors().front.rgb, c.word.value);
        EXPECT_EQ(r.colors().front.device_rgb, c.word);
        EXPECT_EQ(r.colors().front.rgb, PX_RGB32(c.red, c.green, c.blue, c.alpha));
    }
}

TEST(Rendition, CopyOnWriteTouchesOnlyTheChangedRecord)
{
    PX_Rendition a(static_cast<PX_Renderer_Data const*>(nullptr));
    PX_Rendition b = a;
    EXPECT_EQ(a.data(), b.data());
    b.set_front_color(PX_RGB32(0xFF112233u));
    EXPECT_NE(a.data(), b.data());
    EXPECT_NE(&a.colors(), &b.colors());
    EXPECT_EQ(&a.transform(), &b.transform());
    EXPECT_EQ(&a.line(), &b.line());
    EXPECT_EQ(&a.face(), &b.face());
    EXPECT_EQ(&a.marker(), &b.marker());
    EXPECT_EQ(&a.text(), &b.text());
    EXPECT_EQ(&a.misc(), &b.misc());
    EXPECT_EQ(a.colors().front.rgb.value, 0xFF000000u);
    EXPECT_EQ(b.colors().front.rgb.value, 0xFF112233u);
    EXPECT_EQ(b.colors().front.index, -1);
    EXPECT_EQ(b.colors().front.device_rgb.value, 0xFF112233u);
}

TEST(Rendition, InPlaceRenewsSerialsWithoutAllocating)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    PX_Net_Data const* const net = r.data();
    PX_Color_Data const* const colors = &r.colors();
    Serials const before(r);
    r.set_front_color(PX_RGB32(0xFF00FF00u), true);
    EXPECT_EQ(r.data(), net);
    EXPECT_EQ(&r.colors(), colors);
    Serials const after(r);
    EXPECT_NE(after.net, before.net);
    EXPECT_NE(after.colors, before.colors);
    EXPECT_EQ(after.line, before.line);
    EXPECT_EQ(after.transform, before.transform);
}

TEST(Rendition, UnsharedBodiesAreWrittenWhereTheyAre)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    PX_Net_Data const* const net = r.data();
    r.set_line_join(2, false);
    EXPECT_EQ(r.data(), net);
    EXPECT_EQ(r.line().line_join, 2);
}

// Every setter that meets its current value leaves every serial id alone.
TEST(Rendition, EqualValuesChangeNothing)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    PX_Rendition keep = r;
    Serials const before(r);
    r.set_line_pattern(0);
    r.set_line_cap(0);
    r.set_line_join(0);
    r.set_line_type(PX_Line_Type_Set::None);
    r.set_face_pattern(64);
    r.set_face_pattern(PX_Fill_Pattern());
    r.set_face_pattern(PX_Hatch_Pattern());
    r.set_marker_symbol(4);
    r.set_text_scale(10.0f);
    r.set_text_spacing(1.0f);
    r.set_text_rotation(0.0f);
    r.set_lighting_interpolation(0);
    r.set_logical_transformation(false);
    r.set_advanced_options(0);
    EXPECT_EQ(Serials(r), before);
    EXPECT_EQ(r.data(), keep.data());
}

TEST(Rendition, RefusedCodesChangeNothing)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    Serials const before(r);
    struct Case {
        char const* what;
        void (*call)(PX_Rendition&);
    } const cases[] = {
        {"line pattern -1", [](PX_Rendition& x) { x.set_line_pattern(-1); }},
        {"line pattern 37", [](PX_Rendition& x) { x.set_line_pattern(37); }},
        {"face pattern -1", [](PX_Rendition& x) { x.set_face_pattern(-1); }},
        {"face pattern 195", [](PX_Rendition& x) { x.set_face_pattern(195); }},
        {"front index -1", [](PX_Rendition& x) { x.set_front_color_index(-1); }},
        {"front index 256", [](PX_Rendition& x) { x.set_front_color_index(256); }},
        {"colour index 1000", [](PX_Rendition& x) { x.set_color_index(1000); }},
        {"rgb with index 256", [](PX_Rendition& x) { x.set_back_color(PX_RGB32(1u), 256, false); }},
        {"colour rgb with index -7", [](PX_Rendition& x) { x.set_color(PX_RGB32(1u), -7, false); }},
        {"contrast index 300", [](PX_Rendition& x) { x.set_contrast_color_index(300); }},
    };
    for (auto const& c : cases) {
        c.call(r);
        EXPECT_EQ(Serials(r), before) << c.what;
    }
    r.set_line_pattern(36);
    EXPECT_EQ(r.line().line_pattern, 36);
    r.set_face_pattern(194);
    EXPECT_EQ(r.face_pattern(), 194);
}

TEST(Rendition, IndexColoursWithoutRenderer)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    r.set_front_color_index(7);
    EXPECT_EQ(r.colors().front.rgb.value, 0u);
    EXPECT_EQ(r.colors().front.index, 7);
    EXPECT_EQ(r.colors().front.device_rgb.value, 0u);
    r.set_back_color(PX_RGB32(0xFF0000FFu), 3, false);
    EXPECT_EQ(r.colors().back.rgb.value, 0xFF0000FFu);
    EXPECT_EQ(r.colors().back.index, 3);
    EXPECT_EQ(r.colors().back.device_rgb.value, 0u);
}

TEST(Rendition, SetColorWritesFrontAndBackOnly)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    r.set_contrast_color(PX_RGB32(0xFF010101u));
    r.set_color(PX_RGB32(0xFFABCDEFu));
    EXPECT_EQ(r.colors().front, r.colors().back);
    EXPECT_EQ(r.colors().front.rgb.value, 0xFFABCDEFu);
    EXPECT_EQ(r.colors().contrast.rgb.value, 0xFF010101u);
    EXPECT_EQ(r.colors().background.rgb.value, 0xFFFFFFFFu);
}

TEST(Rendition, SwapsRestoreAfterTwoCalls)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    r.set_front_color(PX_RGB32(0xFF111111u));
    r.set_back_color(PX_RGB32(0xFF222222u));
    r.set_contrast_color(PX_RGB32(0xFF333333u));
    PX_Shader const front = r.colors().front_shader;
    PX_Basic_Material other;
    r.writeable_colors()->back_shader = other;
    PX_Rendition const shared = r;

    r.swap_backface_color();
    EXPECT_EQ(r.colors().front.rgb.value, 0xFF222222u);
    EXPECT_EQ(r.colors().back.rgb.value, 0xFF111111u);
    EXPECT_EQ(r.colors().front_shader, other);
    EXPECT_EQ(r.colors().back_shader, front);
    EXPECT_NE(&r.colors(), &shared.colors());
    r.swap_backface_color();
    EXPECT_EQ(r.colors().front.rgb.value, 0xFF111111u);
    EXPECT_EQ(r.colors().front_shader, front);

    r.swap_contrast_color();
    EXPECT_EQ(r.colors().front.rgb.value, 0xFF333333u);
    EXPECT_EQ(r.colors().contrast.rgb.value, 0xFF111111u);
    EXPECT_EQ(shared.colors().front.rgb.value, 0xFF111111u);
}

TEST(Rendition, PlainFormKeepsPatternObjectsAndHonoursKeepFlag)
{
    PX_Parallel_Line_Set set(0, 0, 0.5f, 2, 0, 0, nullptr);
    PX_Hatch_Pattern hatch(1, &set, true);
    for (bool keep : {false, true}) {
        PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
        r.set_face_pattern(hatch);
        r.set_line_pattern(5);
        r.writeable_line()->line_weight = 7;
        r.writeable_line()->keep_face_pattern = keep;
        r.writeable_face()->face_displacement = 12;
        r.writeable_misc()->pattern_mode = 1;
        PX_Rendition const original = r;
        r.use_plain_form(0);
        EXPECT_EQ(r.line().line_pattern, 0);
        EXPECT_EQ(r.line().line_weight, 0);
        EXPECT_EQ(r.face().face_displacement, 0);
        EXPECT_TRUE(r.face().hatch_pattern.same_body(hatch));
        EXPECT_EQ(r.face_pattern(), keep ? 75 : 64) << keep;
        EXPECT_EQ(r.pattern_mode(), keep ? 1 : 0) << keep;
        EXPECT_EQ(original.face_pattern(), 75);
        EXPECT_EQ(original.line().line_weight, 7);
    }
}

TEST(Rendition, PatternSettersKeepValueAndObjectTogether)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    unsigned char bits[8] = {};
    PX_Fill_Pattern fill(8, 8, bits, true);
    r.set_face_pattern(fill);
    EXPECT_EQ(r.face_pattern(), 74);
    EXPECT_TRUE(r.fill_pattern().same_body(fill));

    PX_Hatch_Pattern hatch(0, nullptr, true);
    r.set_face_pattern(hatch);
    EXPECT_EQ(r.face_pattern(), 75);
    EXPECT_TRUE(r.fill_pattern().empty());

    // The fill pattern is already empty: nothing changes.
    r.set_face_pattern(PX_Fill_Pattern());
    EXPECT_EQ(r.face_pattern(), 75);
    EXPECT_FALSE(r.face().hatch_pattern.empty());

    r.set_face_pattern(PX_Hatch_Pattern());
    EXPECT_EQ(r.face_pattern(), 64);
    EXPECT_TRUE(r.face().hatch_pattern.empty());

    r.set_face_pattern(fill);
    r.set_face_pattern(75);
    EXPECT_TRUE(r.fill_pattern().empty());

    int16_t const dashes[] = {4, 2};
    r.writeable_line()->dash_pattern = PX_Dash_Pattern(2, dashes, 0);
    r.writeable_line()->line_pattern = 35;
    r.set_line_pattern(7);
    EXPECT_TRUE(r.line().dash_pattern.empty());
    r.writeable_line()->dash_pattern = PX_Dash_Pattern(2, dashes, 0);
    r.set_line_pattern(35);
    EXPECT_TRUE(r.line().dash_pattern.empty());
    EXPECT_TRUE(r.line().line_shape.empty());

    r.writeable_marker()->marker_shape = PX_Marker_Shape(nullptr, 3);
    r.set_marker_symbol(40);
    EXPECT_TRUE(r.marker().marker_shape.empty());
}

TEST(Rendition, LineCapComparesTheCommonCap)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    PX_Line_Data* line = r.writeable_line();
    line->start_cap = 1;
    line->end_cap = 0;
    uint32_t serial = r.line().serial_id();
    r.set_line_cap(2);
    EXPECT_EQ(r.line().start_cap, 2);
    EXPECT_EQ(r.line().end_cap, 2);
    EXPECT_NE(r.line().serial_id(), serial);
    serial = r.line().serial_id();
    r.set_line_cap(2);
    EXPECT_EQ(r.line().serial_id(), serial);
}

TEST(Rendition, TextRotationIsNormalised)
{
    struct Case {
        float in, out;
    } const cases[] = {{7.0f, 0.7168145f}, {-0.5f, 5.7831855f}, {6.2831855f, 0.0f}, {1.0f, 1.0f},
                       {-12.566371f, 0.0f}, {1e30f, -1.0f}, {NAN, 0.0f}};
    for (auto const& c : cases) {
        PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
        r.set_text_rotation(c.in);
        float const got = r.text().text_rotation;
        if (c.out >= 0.0f) {
            EXPECT_NEAR(got, c.out, 1e-5f) << c.in;
        }
        EXPECT_GE(got, 0.0f) << c.in;
        EXPECT_LT(got, 6.2831855f) << c.in;
    }
}

TEST(Rendition, TextScaleNaNAlwaysDiffers)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    r.set_text_scale(NAN);
    uint32_t const serial = r.text().serial_id();
    r.set_text_scale(NAN);
    EXPECT_NE(r.text().serial_id(), serial);
}

TEST(Rendition, SetShaderFillsBothSlots)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    PX_Rendition const before = r;
    PX_Basic_Material m;
    r.set_shader(m);
    EXPECT_EQ(r.colors().front_shader, m);
    EXPECT_EQ(r.colors().back_shader, m);
    EXPECT_NE(before.colors().front_shader, m);
    r.set_shader(PX_Shader());
    EXPECT_TRUE(r.colors().front_shader.empty());
    EXPECT_TRUE(r.colors().back_shader.empty());
}

TEST(Rendition, LightsAndCuttingPlanesSurviveCopyOnWrite)
{
    PX_Rendition r(static_cast<PX_Renderer_Data const*>(nullptr));
    r.writeable_misc()->cutting_planes = PX_Cutting_Plane_Set(PX_Cutting_Plane(PX_Plane{0, 0, 1, 0}));
    PX_Rendition copy = r;
    PX_Misc_Data* const misc = copy.writeable_misc();
    ASSERT_FALSE(misc->cutting_planes.empty());
    PX_Cutting_Plane_Set_Data* const set = misc->cutting_planes.writeable();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count(), 1);
    EXPECT_EQ(r.misc().cutting_planes.count(), 1);

    PX_Light_Set lights;
    lights.allocate();
    r.writeable_colors()->lights = lights;
    PX_Rendition other = r;
    PX_Color_Data* const colors = other.writeable_colors();
    EXPECT_NE(colors, &r.colors());
    EXPECT_NE(colors->lights.writeable(), nullptr);
    EXPECT_NE(colors->lights.data(), lights.data());
    EXPECT_EQ(r.colors().lights.data(), lights.data());
}

}  // namespace
