// Drawing text and building glyph outlines with the FreeType engine: a text
// is drawn as its filled box when too small or too large, as filled glyph
// outlines for large sizes and marked fonts, and otherwise glyph by glyph
// through the current glyph renderer; a text box of the core's attribute
// record scales, slants and rotates the glyphs so that the text fills it.
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include <ft2build.h>
#include FT_OUTLINE_H

#include "glyphkit14/CharacterRenderer.h"
#include "glyphkit14/FreeType_Font_Engine_Data.h"
#include "glyphkit14/Glyphkit_Lock.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"

int Glyphkit_Text_Count(wchar_t const* text, int count);

namespace {

constexpr double Pi = 3.14159265358979323846;
// Coordinates beyond this are not drawn (they would not fit device integers).
constexpr double Coordinate_Limit = 1073741824.0;

double distance(PX_Point const& a, PX_Point const& b)
{
    double const dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool drawable(PX_Point const& p)
{
    return std::fabs(static_cast<double>(p.x)) < Coordinate_Limit &&
           std::fabs(static_cast<double>(p.y)) < Coordinate_Limit && std::isfinite(p.z);
}

FT_Fixed fixed(double v)
{
    return Glyphkit_Saturate_Long(v * 65536.0);
}

long add(long a, long b)
{
    long r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return a < 0 ? LONG_MIN / 2 : LONG_MAX / 2;
    return r;
}

// The matrix of the scales, the obliquing angle o and the baseline angle a,
// in 16.16.
FT_Matrix fit_matrix(double xs, double ys, double o, double a)
{
    double xx = xs, xy = 0.0, yx = 0.0, yy = ys;
    if (o != 0.0) {
        xy = ys * std::sin(o);
        yy = ys * std::cos(o);
    }
    if (a != 0.0) {
        double const c = std::cos(a), s = std::sin(a);
        double const nxx = c * xx - s * yx, nxy = c * xy - s * yy;
        double const nyx = s * xx + c * yx, nyy = s * xy + c * yy;
        xx = nxx, xy = nxy, yx = nyx, yy = nyy;
    }
    return FT_Matrix{fixed(xx), fixed(xy), fixed(yx), fixed(yy)};
}

void store_two_floats(double* slot, float a, float b)
{
    float const pair[2] = {a, b};
    std::memcpy(slot, pair, sizeof pair);
}

void load_two_floats(double const* slot, float& a, float& b)
{
    float pair[2];
    std::memcpy(pair, slot, sizeof pair);
    a = pair[0];
    b = pair[1];
}

}  // namespace

FT_Matrix FreeType_Font_Engine_Data::compute_transform(PX_Rendition const& rendition, FT_Face face,
                                                       wchar_t const* text, int count, int, PX_Point* box,
                                                       double* fit, int size)
{
    bool const m = mapping_mode();
    double const tx = m ? m_twips_x : 1.0, ty = m ? m_twips_y : 1.0;
    double const p0x = box[0].x / tx, p0y = box[0].y / ty;
    double const p1x = box[1].x / tx, p1y = box[1].y / ty;
    double const p3x = box[3].x / tx, p3y = box[3].y / ty;
    double const w = std::hypot(p1x - p0x, p1y - p0y);
    double const h = std::hypot(p3x - p0x, p3y - p0y);
    FT_Set_Char_Size(face, size, size, 72, 72);
    PX_Point_D const scale =
        CharacterRenderer::Renderer()->GetTextScale(this, PX_Point_D{w, h, 0.0}, rendition, text, count, size);
    double const a = std::atan2(p1y - p0y, p1x - p0x);
    double const o = (Pi / 2.0 + a) - std::atan2(p3y - p0y, p3x - p0x);
    fit[3] = size;
    fit[4] = scale.x;
    fit[5] = scale.y;
    fit[6] = a;
    fit[7] = o;
    store_two_floats(&fit[1], box[0].x, box[0].y);
    store_two_floats(&fit[2], box[1].x, box[1].y);
    return fit_matrix(scale.x, scale.y, o, a);
}

void FreeType_Font_Engine_Data::draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& position,
                                             wchar_t const* text, int count)
{
    std::lock_guard<std::recursive_mutex> guard(Glyphkit_Lock());
    CharacterRenderer::SwitchRenderer(rendition.text().use_distance_transform ? "DistanceTransform" : "Tradition");
    count = Glyphkit_Text_Count(text, count);
    if (count == 0 || renderer() == nullptr)
        return;
    RendererBase* glyphs = CharacterRenderer::Renderer();

    PX_Text_Attribute_Record const* record = font_attributes();
    PX_Point* B = record != nullptr ? record->text_box : nullptr;
    double* F = record != nullptr ? record->fit : nullptr;
    bool const K = record != nullptr && ((record->flags >> 8) & 0x40) != 0;
    if (B == nullptr)
        F = nullptr;  // a fit needs its box
    bool const M = mapping_mode();
    double const tx = M ? m_twips_x : 1.0, ty = M ? m_twips_y : 1.0;
    if (B != nullptr)
        for (int k = 0; k < 4; ++k)
            if (!drawable(B[k]))
                return;  // a box of unusable points draws nothing

    double H = rendition.text().text_scale;
    if (M)
        H = (B != nullptr ? distance(B[1], B[2]) : H) / ty;

    if (glyphs->ShouldDrawAsBox() && should_draw_2d_text_as_bbox(static_cast<float>(H))) {
        if (B == nullptr || F == nullptr)
            return;
        F[3] = 0.0;
        PX_Point polygon[4];
        for (int k = 0; k < 4; ++k)
            polygon[k] = PX_Point{static_cast<float>(B[k].x / tx), static_cast<float>(B[k].y / ty), 0.0f};
        for (auto const& p : polygon)
            if (!drawable(p))
                return;
        PV_Call_Action<PX_Action::Draw_2D_Polygon>(*renderer(), &rendition, 4,
                                                   static_cast<PX_Point const*>(polygon),
                                                   static_cast<PX_RGB32 const*>(nullptr));
        return;
    }

    PX_Rendition R2(rendition);
    if ((R2.misc().parameter_flags & 8u) == 0)
        R2.writeable_misc()->parameter_flags |= 8u;
    PX_Face_Pattern const pattern = R2.face_pattern();
    auto* font = dynamic_cast<FreeType_Font*>(R2.text().font);
    if (font == nullptr)
        return;
    font->set_font_engine(this);
    FreeType_Font_Data* data = font->data();
    data->lock(this);
    struct Unlock {
        FreeType_Font_Data* data;
        PX_Font_Engine_Data* engine;
        ~Unlock() { data->unlock(engine); }
    } const unlock{data, this};

    double h = 0.0;
    if (B != nullptr)
        h = std::hypot((B[3].x - static_cast<double>(B[0].x)) / tx, (B[3].y - static_cast<double>(B[0].y)) / ty);

    glyphs->ObtainFace(this, R2);
    float const S = R2.text().text_scale;
    FT_Face face = glyphs->GetFace();
    if (face == nullptr)
        return;
    FT_ULong const offset = get_first_char_code_offset(*font, face);

    FT_Vector pen{static_cast<FT_Pos>(position.x) * 64, static_cast<FT_Pos>(position.y) * 64};
    if (M) {
        pen.x = Glyphkit_Saturate_Long(static_cast<double>(pen.x) / tx);
        pen.y = Glyphkit_Saturate_Long(static_cast<double>(pen.y) / ty);
    }

    FT_Matrix matrix;
    double angle = 0.0;
    if (F != nullptr) {
        double const z = h * 64.0 * 0.9;
        if (!(z > 0.0 && z < 2147483647.0))
            return;  // no usable character size for the box
        matrix = compute_transform(R2, face, text, count, 0, B, F, static_cast<int>(z));
        angle = F[6];
    } else {
        angle = R2.text().text_rotation;
        double const c = std::cos(angle), s = std::sin(angle);
        matrix = FT_Matrix{fixed(c), fixed(-s), fixed(s), fixed(c)};
    }
    FT_Fixed const kxx = fixed(std::cos(angle)), kyy = kxx;
    FT_Fixed const kxy = fixed(-std::sin(angle)), kyx = fixed(std::sin(angle));

    float const spacing = R2.text().text_spacing;
    FT_Vector extra{0, 0};
    if (spacing != 1.0f) {
        FT_Set_Transform(face, &matrix, &pen);
        if (FT_Load_Char(face, 120, FT_LOAD_NO_BITMAP) == 0) {
            extra.x = Glyphkit_Saturate_Long(static_cast<double>(static_cast<float>(face->glyph->advance.x) *
                                                                 (spacing - 1.0f)));
            extra.y = Glyphkit_Saturate_Long(static_cast<double>(static_cast<float>(face->glyph->advance.y) *
                                                                 (spacing - 1.0f)));
        }
    }

    PX_Renderer_Data const* device = renderer()->device();
    FreeType_Draw_Glyph_Data context{m_draw_glyph_funcs, device, &R2, !K, K || data->txt};
    std::unique_ptr<FreeType_Draw_Glyph_Impl> own;
    if (context.funcs == nullptr) {
        double const c = M ? 0.05 : 72.0 / m_resolution_y;
        double const z = static_cast<double>(S) * 64.0 * c;
        if (z > 0x4800 || (z <= 0x3FF && data->small_size_outlines)) {
            own = std::make_unique<FreeType_Draw_Glyph_Impl>(nullptr);
            context.funcs = own.get();
        }
    }
    if (context.funcs != nullptr) {
        context.funcs->shift = 0;
        context.funcs->delta = 0;
        context.funcs->begin_text(&context);
    }

    FT_Set_Transform(face, &matrix, &pen);
    double const oblique = F != nullptr ? F[7] : 0.0;
    double const rotation = F != nullptr ? F[6] : rendition.text().text_rotation;
    bool const has_kerning = FT_HAS_KERNING(face);
    bool const as_outline = glyphs->ShouldDrawAsOutline() && should_draw_2d_text_as_outline(pattern, context, own.get());
    FT_UInt previous = 0;
    for (int i = 0; i < count; ++i) {
        FT_UInt const index = FT_Get_Char_Index(face, offset + static_cast<FT_ULong>(static_cast<long>(text[i])));
        FT_Vector k{0, 0};
        if (has_kerning && previous != 0 && index != 0 &&
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k) == 0 && (k.x != 0 || k.y != 0)) {
            pen.x = add(pen.x, (k.x * kxx + k.y * kxy) / 65536);
            pen.y = add(pen.y, (k.x * kyx + k.y * kyy) / 65536);
        }
        if (as_outline) {
            FT_Set_Transform(face, &matrix, &pen);
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
                face->glyph->outline.n_contours >= 1) {
                context.funcs->begin_path(&context);
                FT_Outline_Funcs const funcs = Outline_Funcs_Of(*context.funcs);
                FT_Outline_Decompose(&face->glyph->outline, &funcs, &context);
                context.funcs->draw_path(&context);
            }
            glyphs->SetLastAdvance(face->glyph->advance);
        } else {
            double const b = m_backing_scale;
            FT_Matrix scaled{Glyphkit_Saturate_Long(matrix.xx * b), Glyphkit_Saturate_Long(matrix.xy * b),
                             Glyphkit_Saturate_Long(matrix.yx * b), Glyphkit_Saturate_Long(matrix.yy * b)};
            FT_Set_Transform(face, &scaled, nullptr);
            long const key = FreeType_Font_Bitmap_Cache::computeKey(static_cast<int>(index), face->family_name,
                                                                    face->style_name);
            if (!glyphs->DrawCharacter(this, *device, rendition, pen, oblique, rotation, index, key))
                break;
        }
        glyphs->GetDelta(spacing, extra);
        FT_Vector const advance = glyphs->GetLastAdvance();
        pen.x = add(pen.x, add(advance.x, extra.x));
        pen.y = add(pen.y, add(advance.y, extra.y));
        previous = index;
    }
    if (context.funcs != nullptr)
        context.funcs->end_text(&context);
}

PX_Contour_Set FreeType_Font_Engine_Data::get_char_outline(PX_Rendition const& rendition, wchar_t character,
                                                           PX_Glyph_Metrics* metrics)
{
    PathBuilder builder(10, 10, 100, 100);
    PX_Text_Attribute_Record const* record = font_attributes();
    PX_Point* B = record != nullptr ? record->text_box : nullptr;
    double* F = record != nullptr ? record->fit : nullptr;
    if (B == nullptr)
        F = nullptr;
    if (F == nullptr)
        B = nullptr;  // a box tells nothing without the fit it was drawn with
    bool const M = mapping_mode();
    if (B != nullptr)
        for (int k = 0; k < 4; ++k)
            if (!drawable(B[k]))
                return PX_Contour_Set();

    if (B != nullptr && F[3] == 0.0) {
        if (F[0] == 0.0)
            builder.SetOffset(-B[0].x, -B[0].y, 0.0f);
        builder.AddPath();
        for (int k : {0, 1, 2, 3, 0})
            builder.AddPoint(B[k]);
        builder.EndPath();
        return builder.ContourSet(true);
    }

    FreeType_Font* font = font_of(rendition);
    if (font == nullptr)
        return PX_Contour_Set();
    font->set_font_engine(this);
    FreeType_Font_Data* data = font->data();
    data->lock(this);
    double const c = M ? 0.05 : 72.0 / m_resolution_y;
    double const z = static_cast<double>(rendition.text().text_scale) * 64.0 * c;
    FT_Face face = (z > -2147483648.0 && z < 2147483648.0) ? data->load_face(static_cast<long>(z)) : nullptr;
    if (face != nullptr) {
        double xs = 1.0, ys = 1.0, angle = 0.0, oblique = 0.0;
        if (B != nullptr) {
            double const size = F[3];
            if (size > 0.0 && size < 2147483647.0)
                FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(size), static_cast<FT_F26Dot6>(size), 72, 72);
            xs = F[4];
            ys = F[5];
            float f0x, f0y, f1x, f1y;
            load_two_floats(&F[1], f0x, f0y);
            load_two_floats(&F[2], f1x, f1y);
            if (F[0] == 1.0 || B[0].x != f0x || B[0].y != f0y || B[1].x != f1x || B[1].y != f1y) {
                angle = F[6];
                oblique = F[7];
                builder.SetOffset(B[0].x, B[0].y, B[0].z);
            }
        } else {
            angle = rendition.text().text_rotation;
        }
        float const inverse = m_inverse_backing_scale;
        if (M)
            builder.SetScale(static_cast<float>(m_twips_x * inverse), static_cast<float>(m_twips_y * inverse));
        else
            builder.SetScale(inverse, inverse);
        FT_Matrix matrix = fit_matrix(xs * m_backing_scale, ys * m_backing_scale, oblique, angle);
        FT_Set_Transform(face, &matrix, nullptr);
        FT_ULong const code = get_first_char_code_offset(*font, face) + static_cast<FT_ULong>(static_cast<long>(character));
        if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP) == 0) {
            FT_GlyphSlot slot = face->glyph;
            if (metrics != nullptr) {
                double const g = inverse * (M ? m_twips_y / 64.0 : 1.0 / 64.0);
                metrics->black_box_width = static_cast<float>(slot->metrics.width * g);
                metrics->black_box_height = static_cast<float>(slot->metrics.height * g);
                metrics->origin_x = static_cast<float>(slot->metrics.horiBearingX * g);
                metrics->origin_y = static_cast<float>(slot->metrics.horiBearingY * g);
                metrics->cell_increment_x = static_cast<float>(slot->advance.x * g);
                metrics->cell_increment_y = static_cast<float>(slot->advance.y * g);
            }
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours > 0) {
                FreeType_Draw_Glyph_Impl table(&builder);
                FreeType_Draw_Glyph_Data context{&table, nullptr, nullptr, false, false};
                table.begin_path(&context);
                FT_Outline_Funcs const funcs = Outline_Funcs_Of(table);
                FT_Outline_Decompose(&slot->outline, &funcs, &context);
                table.draw_path(&context);
            }
        }
    }
    data->unlock(this);
    return builder.ContourSet(true);
}
