#pragma once
// Glyph outlines as polygons: the draw-glyph function table that FreeType's
// outline decomposition calls (a device may publish its own), the engine's own
// table, and PathBuilder, the growable contour list it fills.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>

#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Types.h"

class PX_Renderer_Data;
class PX_Rendition;
struct FreeType_Draw_Glyph_Funcs;

// The drawing context handed to every member of a draw-glyph table.
struct FreeType_Draw_Glyph_Data {
    FreeType_Draw_Glyph_Funcs* funcs;
    PX_Renderer_Data const* device;
    PX_Rendition const* rendition;
    bool first_flag;   // true unless the text attribute record's 0x40 flag is set
    bool second_flag;  // the 0x40 flag, or the font is marked "Txt"
};

// The first six members are FreeType's outline-functions record.
struct FreeType_Draw_Glyph_Funcs {
    FT_Outline_MoveToFunc move_to;
    FT_Outline_LineToFunc line_to;
    FT_Outline_ConicToFunc conic_to;
    FT_Outline_CubicToFunc cubic_to;
    int shift;
    FT_Pos delta;
    void (*begin_text)(void*);
    void (*end_text)(void*);
    void (*begin_path)(void*);
    void (*draw_path)(void*);
};

// FreeType's outline-functions record of a table (its first six members).
inline FT_Outline_Funcs Outline_Funcs_Of(FreeType_Draw_Glyph_Funcs const& table)
{
    return FT_Outline_Funcs{table.move_to, table.line_to, table.conic_to, table.cubic_to, table.shift, table.delta};
}

class PathBuilder {
public:
    PathBuilder(int contour_capacity, int contour_step, int point_capacity, int point_step);
    PathBuilder(PathBuilder const&) = delete;
    PathBuilder& operator=(PathBuilder const&) = delete;
    ~PathBuilder();

    int AddPath();
    void EndPath();
    void AddPoint(PX_Point p);
    void AddConic(PX_Point& p0, PX_Point& p1, PX_Point& p2, int n);
    void AddCubic(PX_Point& p0, PX_Point& p1, PX_Point& p2, PX_Point& p3, int n);
    PX_Contour_Set ContourSet(bool copy);

    // Forgets every contour, keeping the arrays.
    void Reset() { m_contour = -1; m_last_point = -1; }
    void SetOffset(float x, float y, float z) { m_offset = {x, y, z}; }
    void SetScale(float x, float y) { m_scale_x = x; m_scale_y = y; }

    int contour_count() const { return m_contour + 1; }
    int point_count() const { return m_last_point + 1; }
    int const* lengths() const { return m_lengths; }
    PX_Point const* points() const { return m_points; }

private:
    template <class T>
    static void grow(T*& array, int& capacity, int step, int index);

    int32_t* m_lengths = nullptr;
    int m_lengths_capacity;
    int m_lengths_step;
    PX_Point* m_points = nullptr;
    int m_points_capacity;
    int m_points_step;
    int m_contour = -1;
    int m_last_point = -1;
    PX_Point m_offset{0.0f, 0.0f, 0.0f};
    float m_scale_x = 1.0f;
    float m_scale_y = 1.0f;
    float m_scale_z = 1.0f;  // kept, not applied
};

class FreeType_Draw_Glyph_Impl : public FreeType_Draw_Glyph_Funcs {
public:
    explicit FreeType_Draw_Glyph_Impl(PathBuilder* builder);
    FreeType_Draw_Glyph_Impl(FreeType_Draw_Glyph_Impl const&) = delete;
    FreeType_Draw_Glyph_Impl& operator=(FreeType_Draw_Glyph_Impl const&) = delete;
    ~FreeType_Draw_Glyph_Impl();

    static void DrawGlyph_begin_text(void* context);
    static void DrawGlyph_end_text(void* context);
    static void DrawGlyph_begin_path(void* context);
    static void DrawGlyph_draw_path(void* context);
    static int DrawGlyph_move_to(FT_Vector const* to, void* context);
    static int DrawGlyph_line_to(FT_Vector const* to, void* context);
    static int DrawGlyph_conic_to(FT_Vector const* control, FT_Vector const* to, void* context);
    static int DrawGlyph_cubic_to(FT_Vector const* c1, FT_Vector const* c2, FT_Vector const* to, void* context);
    static void DrawTriangle(PX_Point const* a, PX_Point const* b, PX_Point const* c, void* context);

    PathBuilder* builder() const { return m_builder; }

private:
    static FreeType_Draw_Glyph_Impl* of(void* context);

    PathBuilder* m_builder;
    bool m_given;
    PX_Point m_start{0.0f, 0.0f, 0.0f};
    PX_Point m_current{0.0f, 0.0f, 0.0f};
    bool m_open = false;  // a contour has been started since begin_path
};
