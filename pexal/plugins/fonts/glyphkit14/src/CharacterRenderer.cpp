#include "glyphkit14/CharacterRenderer.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "glyphkit14/DistanceTransform.h"
#include "glyphkit14/FreeType_Font_Engine_Data.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"

unsigned char const Stipple24_Pat[4][4] = {{1, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 0}, {0, 1, 0, 1}};

int Glyphkit_Saturate_Int(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

long Glyphkit_Saturate_Long(double v)
{
    if (std::isnan(v))
        return 0;
    // 2^62 keeps every later sum of two such values inside a long.
    constexpr double limit = 4611686018427387904.0;
    if (v >= limit)
        return static_cast<long>(limit);
    if (v <= -limit)
        return -static_cast<long>(limit);
    return static_cast<long>(v);
}

RendererBase::~RendererBase() = default;

FT_Face RendererBase::ObtainFace(FreeType_Font_Engine_Data* engine, PX_Rendition& rendition)
{
    m_face = nullptr;
    auto* font = dynamic_cast<FreeType_Font*>(rendition.text().font);
    if (font == nullptr)
        return nullptr;
    float const h = rendition.text().text_scale;
    float const factor = engine->mapping_mode() ? 0.05f : 72.0f / static_cast<float>(engine->resolution_y());
    float const size = h * 64.0f * factor;
    // A size FreeType cannot take (NaN, beyond its range) gives no face.
    if (!(size > -2147483648.0f && size < 2147483648.0f))
        return nullptr;
    m_face = font->data()->load_face(static_cast<long>(size));
    return m_face;
}

FreeType_Font_Bitmap_Cache_Data* RendererBase::GetBitmapData(unsigned glyph, long key)
{
    if (m_face == nullptr)
        return nullptr;
    char const* family = m_face->family_name != nullptr ? m_face->family_name : "";
    char const* style = m_face->style_name != nullptr ? m_face->style_name : "";
    FreeType_Font_Bitmap_Cache_Data* hit = GetCache().find(key);
    if (hit != nullptr && hit->glyph == glyph && hit->family == family && hit->style == style)
        return hit;
    if (LoadGlyph(glyph) != 0)
        return nullptr;
    if (!MakeDistanceTransform())
        return nullptr;
    FT_GlyphSlot slot = m_face->glyph;
    slot->bitmap.pitch = static_cast<int>(slot->bitmap.width);
    auto entry = std::make_unique<FreeType_Font_Bitmap_Cache_Data>(slot);
    entry->family = family;
    entry->style = style;
    entry->glyph = glyph;
    FreeType_Font_Bitmap_Cache_Data* result = entry.get();
    if (hit == nullptr && GetCache().add(key, result))
        entry.release();
    else
        m_uncached.push_back(std::move(entry));  // the key names another glyph
    return result;
}

PX_Point_D RendererBase::GetTextScale(FreeType_Font_Engine_Data* engine, PX_Point_D const& box,
                                      PX_Rendition const& rendition, wchar_t const* text, int count, int size)
{
    PX_Point_D result{1.0, 1.0, 0.0};
    auto* font = dynamic_cast<FreeType_Font*>(rendition.text().font);
    if (font == nullptr || m_face == nullptr)
        return result;
    FreeType_StrSize_Cache* ring = font->data()->cache.GetFaceCache(m_face)->GetStrSizeCache(text, count);
    float w = 0.0f, h = 0.0f;
    if (FreeType_StrSize_Cache_Item* item = ring->find(size)) {
        w = item->width;
        h = item->height;
    } else {
        PX_Point_D const e = engine->get_text_extent(rendition, font, m_face, text, count, size, nullptr, nullptr);
        w = static_cast<float>(e.x);
        h = static_cast<float>(e.y);
        FreeType_StrSize_Cache_Item* fresh = ring->push();
        fresh->width = w;
        fresh->height = h;
        fresh->size = size;
    }
    // An empty measure in a direction keeps that direction unscaled.
    result.x = w != 0.0f ? box.x / w : 1.0;
    result.y = h != 0.0f ? box.y / h : 1.0;
    return result;
}

void RendererBase::DefaultDrawCharacter(FreeType_Font_Engine_Data* engine, PX_Renderer_Data const&,
                                        PX_Rendition const& rendition, FT_Vector at, FT_Bitmap const& bitmap)
{
    int const width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
    if (width == 0 || rows == 0 || bitmap.buffer == nullptr || engine->renderer() == nullptr)
        return;
    PX_DCI_Point const point{Glyphkit_Saturate_Int(static_cast<double>(at.x)),
                             Glyphkit_Saturate_Int(static_cast<double>(at.y)), 0};
    engine->draw_glyph_image(*engine->renderer(), rendition, point, bitmap);
}

bool TraditionRenderer::DrawCharacter(FreeType_Font_Engine_Data* engine, PX_Renderer_Data const& renderer,
                                      PX_Rendition const& rendition, FT_Vector pen, double, double, unsigned glyph,
                                      long key)
{
    FreeType_Font_Bitmap_Cache_Data* entry = GetBitmapData(glyph, key);
    if (entry == nullptr)
        return false;
    float const bsf = engine->backing_scale_factor();
    float const s = GetBackingScaleFactor(1.0f / bsf) / GetAdvanceScaleFactor(bsf);
    int const x = Glyphkit_Saturate_Int(static_cast<double>(static_cast<float>(entry->left) * s) +
                                        static_cast<double>(pen.x >> 6));
    int const y = Glyphkit_Saturate_Int(static_cast<double>(static_cast<float>(entry->top) * s) +
                                        static_cast<double>(pen.y >> 6));
    if (FreeType_Blit_Glyph_Func blit = engine->blit_glyph_func()) {
        PX_DCI_Point const at{x, y, 0};
        PX_RGB32 const colour = rendition.colors().front.rgb;
        blit(&renderer, &rendition, &at, &colour, static_cast<int>(entry->bitmap.width),
             static_cast<int>(entry->bitmap.rows), entry->bitmap.pitch, entry->bitmap.buffer);
    } else {
        DefaultDrawCharacter(engine, renderer, rendition, FT_Vector{x, y}, entry->bitmap);
    }
    m_last_advance.x = Glyphkit_Saturate_Long(static_cast<double>(static_cast<float>(entry->advance.x) * s));
    m_last_advance.y = Glyphkit_Saturate_Long(static_cast<double>(static_cast<float>(entry->advance.y) * s));
    return true;
}

FT_Error TraditionRenderer::LoadGlyph(unsigned glyph)
{
    return FT_Load_Glyph(m_face, glyph, Tradition_Load_Flags);
}

PX_Point_D DTRenderer::GetTextScale(FreeType_Font_Engine_Data* engine, PX_Point_D const& box,
                                    PX_Rendition const& rendition, wchar_t const* text, int count, int)
{
    if (m_face != nullptr) {
        FT_Set_Char_Size(m_face, DT_FONT_SIZE, DT_FONT_SIZE, 72, 72);
        FT_Set_Transform(m_face, nullptr, nullptr);
    }
    m_text_scale = RendererBase::GetTextScale(engine, box, rendition, text, count, DT_FONT_SIZE);
    return m_text_scale;
}

void DTRenderer::GetDelta(float spacing, FT_Vector& delta)
{
    delta.x = Glyphkit_Saturate_Long(static_cast<double>(m_last_advance.x) * (spacing - 1.0));
    delta.y = Glyphkit_Saturate_Long(static_cast<double>(m_last_advance.y) * (spacing - 1.0));
}

FT_Error DTRenderer::LoadGlyph(unsigned glyph)
{
    FT_Set_Char_Size(m_face, DT_FONT_SIZE, DT_FONT_SIZE, 72, 72);
    FT_Set_Transform(m_face, nullptr, nullptr);
    return FT_Load_Glyph(m_face, glyph, Distance_Load_Flags);
}

bool DTRenderer::MakeDistanceTransform()
{
    return MakeDistanceMap(m_face->glyph);
}

void DTRenderer::CalculateCorners(FreeType_Font_Bitmap_Cache_Data* entry, float oblique, float rotation)
{
    double const d = DistanceMapSpread;
    double const W = entry->bitmap.width, R = entry->bitmap.rows;
    double const L = static_cast<double>(entry->left), T = static_cast<double>(entry->top);
    double const raw[4][2] = {
        {L - d, T + d}, {L + W - d, T + d}, {L - d, T - R + d}, {L + W - d, T - R + d}};
    double const xs = GetXScale(), ys = GetYScale();
    double const sa = std::sin(static_cast<double>(oblique)), ca = std::cos(static_cast<double>(oblique));
    double const sb = std::sin(static_cast<double>(rotation)), cb = std::cos(static_cast<double>(rotation));
    for (int k = 0; k < 4; ++k) {
        double const x = raw[k][0], y = raw[k][1];
        double const u = xs * x + ys * y * sa;
        m_corners[k] = PX_Point{static_cast<float>(u * cb - ys * y * ca * sb),
                                static_cast<float>(u * sb + ys * y * ca * cb), 0.0f};
    }
    double const ax = static_cast<double>(entry->advance.x), ay = static_cast<double>(entry->advance.y);
    m_last_advance.x = Glyphkit_Saturate_Long(xs * ax * cb - ys * ay * sb);
    m_last_advance.y = Glyphkit_Saturate_Long(xs * ax * sb + ys * ay * cb);
}

bool DTRenderer::DrawCharacter(FreeType_Font_Engine_Data* engine, PX_Renderer_Data const& renderer,
                               PX_Rendition const& rendition, FT_Vector pen, double oblique, double rotation,
                               unsigned glyph, long key)
{
    FreeType_Distance_Transform_Func field = engine->distance_transform_func();
    if (field == nullptr)
        return false;
    FreeType_Font_Bitmap_Cache_Data* entry = GetBitmapData(glyph, key);
    if (entry == nullptr)
        return false;
    float const bsf = engine->backing_scale_factor();
    float const s = GetBackingScaleFactor(1.0f / bsf) / GetAdvanceScaleFactor(bsf);
    CalculateCorners(entry, static_cast<float>(oblique), static_cast<float>(rotation));
    PX_DCI_Point points[4];
    for (int k = 0; k < 4; ++k)
        points[k] = PX_DCI_Point{
            Glyphkit_Saturate_Int(static_cast<double>(m_corners[k].x * s) + static_cast<double>(pen.x >> 6)),
            Glyphkit_Saturate_Int(static_cast<double>(m_corners[k].y * s) + static_cast<double>(pen.y >> 6)), 0};
    m_last_advance.x = Glyphkit_Saturate_Long(static_cast<double>(m_last_advance.x) * s);
    m_last_advance.y = Glyphkit_Saturate_Long(static_cast<double>(m_last_advance.y) * s);
    PX_RGB32 const colour = rendition.colors().front.rgb;
    field(&renderer, &rendition, points, &colour, static_cast<int>(entry->bitmap.width),
          static_cast<int>(entry->bitmap.rows), entry->bitmap.pitch, key, entry->bitmap.buffer);
    return true;
}

RendererBase* CharacterRenderer::Renderer()
{
    if (!m_renderer)
        m_renderer = std::make_unique<TraditionRenderer>();
    return m_renderer.get();
}

void CharacterRenderer::SwitchRenderer(char const* name)
{
    if (name == nullptr)
        return;
    if (std::strcmp(name, "Tradition") == 0) {
        m_renderer.reset();
        m_renderer = std::make_unique<TraditionRenderer>();
    } else if (std::strcmp(name, "DistanceTransform") == 0) {
        m_renderer.reset();
        m_renderer = std::make_unique<DTRenderer>();
    }
}
