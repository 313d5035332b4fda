#pragma once
// Glyph renderers of the FreeType engine: "Tradition" draws coverage bitmaps at
// the text's size (through the device's blit function or the renderer stack's
// image action); "DistanceTransform" renders each glyph once at a fixed large
// size as a distance field, kept for the process, and hands it with the quad
// it covers to the device's distance-field function. One renderer is current;
// the engine switches it before every text.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <vector>

#include "glyphkit14/FreeType_Font_Data.h"
#include "pexal/PX_Types.h"

class FreeType_Font_Engine_Data;
class PX_Renderer_Data;
class PX_Rendition;

// 26.6 size (at 72 dpi) at which distance-field glyphs are rendered.
inline constexpr int DT_FONT_SIZE = 4800;
inline constexpr FT_Int32 Tradition_Load_Flags = FT_LOAD_RENDER | FT_LOAD_NO_BITMAP;
inline constexpr FT_Int32 Distance_Load_Flags = FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT;
// Screen of glyphs whose face pattern is not solid, by row mod 4 and column mod 4.
extern unsigned char const Stipple24_Pat[4][4];

class RendererBase {
public:
    RendererBase() = default;
    RendererBase(RendererBase const&) = delete;
    RendererBase& operator=(RendererBase const&) = delete;
    virtual ~RendererBase();

    virtual FT_Face ObtainFace(FreeType_Font_Engine_Data* engine, PX_Rendition& rendition);
    virtual void SetFontSize(float) {}
    virtual bool ShouldDrawAsBox() { return true; }
    virtual bool ShouldDrawAsOutline() = 0;
    virtual FT_Face GetFace() { return m_face; }
    virtual FreeType_Font_Bitmap_Cache_Data* GetBitmapData(unsigned glyph, long key);
    virtual PX_Point_D GetTextScale(FreeType_Font_Engine_Data* engine, PX_Point_D const& box,
                                    PX_Rendition const& rendition, wchar_t const* text, int count, int size);
    virtual float GetBackingScaleFactor(float f) = 0;
    virtual float GetAdvanceScaleFactor(float f) = 0;
    virtual float GetXScale() { return 1.0f; }
    virtual float GetYScale() { return 1.0f; }
    virtual void GetDelta(float, FT_Vector&) {}
    virtual FT_Vector GetLastAdvance() { return m_last_advance; }
    virtual void SetLastAdvance(FT_Vector const& advance) { m_last_advance = advance; }
    virtual bool IsBlitGlyph() = 0;
    virtual bool DrawCharacter(FreeType_Font_Engine_Data* engine, PX_Renderer_Data const& renderer,
                               PX_Rendition const& rendition, FT_Vector pen, double oblique, double rotation,
                               unsigned glyph, long key) = 0;
    virtual FT_Error LoadGlyph(unsigned glyph) = 0;
    virtual bool MakeDistanceTransform() { return true; }
    virtual FreeType_Font_Bitmap_Cache& GetCache() { return m_cache; }
    virtual void DefaultDrawCharacter(FreeType_Font_Engine_Data* engine, PX_Renderer_Data const& renderer,
                                      PX_Rendition const& rendition, FT_Vector at, FT_Bitmap const& bitmap);

protected:
    FT_Face m_face = nullptr;
    FreeType_Font_Bitmap_Cache m_cache;
    FT_Vector m_last_advance{0, 0};
    // Images of glyphs whose key names another glyph already cached: kept
    // until the renderer ends, never cached.
    std::vector<std::unique_ptr<FreeType_Font_Bitmap_Cache_Data>> m_uncached;
};

class TraditionRenderer : public RendererBase {
public:
    bool ShouldDrawAsOutline() override { return true; }
    float GetBackingScaleFactor(float f) override { return f; }
    float GetAdvanceScaleFactor(float) override { return 1.0f; }
    bool IsBlitGlyph() override { return true; }
    bool DrawCharacter(FreeType_Font_Engine_Data* engine, PX_Renderer_Data const& renderer,
                       PX_Rendition const& rendition, FT_Vector pen, double oblique, double rotation, unsigned glyph,
                       long key) override;
    FT_Error LoadGlyph(unsigned glyph) override;
};

class DTRenderer : public RendererBase {
public:
    bool ShouldDrawAsOutline() override { return false; }
    PX_Point_D GetTextScale(FreeType_Font_Engine_Data* engine, PX_Point_D const& box, PX_Rendition const& rendition,
                            wchar_t const* text, int count, int size) override;
    float GetBackingScaleFactor(float f) override { return 1.0f / f; }
    float GetAdvanceScaleFactor(float f) override { return f; }
    float GetXScale() override { return static_cast<float>(m_text_scale.x); }
    float GetYScale() override { return static_cast<float>(m_text_scale.y); }
    void GetDelta(float spacing, FT_Vector& delta) override;
    bool IsBlitGlyph() override { return false; }
    bool DrawCharacter(FreeType_Font_Engine_Data* engine, PX_Renderer_Data const& renderer,
                       PX_Rendition const& rendition, FT_Vector pen, double oblique, double rotation, unsigned glyph,
                       long key) override;
    FT_Error LoadGlyph(unsigned glyph) override;
    bool MakeDistanceTransform() override;
    FreeType_Font_Bitmap_Cache& GetCache() override { return m_dtCache; }
    void CalculateCorners(FreeType_Font_Bitmap_Cache_Data* entry, float oblique, float rotation);

    PX_Point_D const& text_scale() const { return m_text_scale; }
    void set_text_scale(PX_Point_D const& s) { m_text_scale = s; }
    PX_Point const* corners() const { return m_corners; }

    static FreeType_Font_Bitmap_Cache m_dtCache;

private:
    PX_Point_D m_text_scale{1.0, 1.0, 0.0};
    PX_Point m_corners[4] = {};
};

// A double as an int, saturating at the int range (NaN gives 0).
int Glyphkit_Saturate_Int(double v);
// A double as a FreeType 26.6 or 16.16 value (long), saturating (NaN gives 0).
long Glyphkit_Saturate_Long(double v);

class CharacterRenderer {
public:
    static RendererBase* Renderer();
    static void SwitchRenderer(char const* name);
    static std::unique_ptr<RendererBase> m_renderer;
};
