// Attribute setters of the rendition. Each compares first and returns without
// any copy or serial change when the value is already set.

#include "pexal/PX_Rendition.h"

#include <cmath>

void PX_Rendition::set_line_pattern(PX_Line_Pattern p, bool in_place)
{
    if (p < 0 || p > PX_Line_Pattern_User_Shape)
        return;
    if (m_net->line->line_pattern == p)
        return;
    PX_Line_Data* const line = writeable_line(in_place);
    line->line_pattern = p;
    line->dash_pattern.release();
    line->line_shape.release();
}

void PX_Rendition::set_line_cap(PX_Line_Cap c, bool in_place)
{
    PX_Line_Data const& current = *m_net->line;
    PX_Line_Cap const common = current.start_cap == current.end_cap ? current.start_cap : -1;
    if (common == c)
        return;
    PX_Line_Data* const line = writeable_line(in_place);
    line->start_cap = line->end_cap = c;
}

void PX_Rendition::set_line_join(PX_Line_Join j, bool in_place)
{
    if (m_net->line->line_join == j)
        return;
    writeable_line(in_place)->line_join = j;
}

void PX_Rendition::set_line_type(PX_Line_Type_Set const& t, bool in_place)
{
    if (m_net->line->line_type.data() == t.data())
        return;
    writeable_line(in_place)->line_type = t;
}

void PX_Rendition::set_face_pattern(PX_Face_Pattern p, bool in_place)
{
    if (p < 0 || p > PX_Face_Pattern_Last)
        return;
    if (m_net->face->face_pattern == p)
        return;
    PX_Face_Data* const face = writeable_face(in_place);
    face->face_pattern = p;
    face->fill_pattern.release();
    face->hatch_pattern.release();
    face->fill_shape.release();
}

void PX_Rendition::set_face_pattern(PX_Fill_Pattern const& f, bool in_place)
{
    if (m_net->face->fill_pattern.same_body(f))
        return;
    PX_Face_Data* const face = writeable_face(in_place);
    face->fill_pattern = f;
    face->face_pattern = f.empty() ? PX_Face_Pattern_Solid : PX_Face_Pattern_User_Fill;
    face->hatch_pattern.release();
    face->fill_shape.release();
}

void PX_Rendition::set_face_pattern(PX_Hatch_Pattern const& h, bool in_place)
{
    if (m_net->face->hatch_pattern.same_body(h))
        return;
    PX_Face_Data* const face = writeable_face(in_place);
    face->hatch_pattern = h;
    face->face_pattern = h.empty() ? PX_Face_Pattern_Solid : PX_Face_Pattern_User_Hatch;
    face->fill_pattern.release();
    face->fill_shape.release();
}

void PX_Rendition::set_marker_symbol(PX_Marker_Symbol m, bool in_place)
{
    if (m_net->marker->marker_symbol == m)
        return;
    PX_Marker_Data* const marker = writeable_marker(in_place);
    marker->marker_symbol = m;
    marker->marker_shape.release();
}

void PX_Rendition::set_text_scale(float s, bool in_place)
{
    if (m_net->text->text_scale == s)  // a NaN always differs
        return;
    writeable_text(in_place)->text_scale = s;
}

void PX_Rendition::set_text_spacing(float s, bool in_place)
{
    if (m_net->text->text_spacing == s)
        return;
    writeable_text(in_place)->text_spacing = s;
}

void PX_Rendition::set_text_rotation(float r, bool in_place)
{
    if (m_net->text->text_rotation == r)
        return;
    writeable_text(in_place)->text_rotation = PV_Normalize_Text_Rotation(r);
}

void PX_Rendition::set_lighting_interpolation(PX_Interpolation_Level l, bool in_place)
{
    if (m_net->misc->lighting_interpolation == l)
        return;
    writeable_misc(in_place)->lighting_interpolation = l;
}

void PX_Rendition::set_logical_transformation(bool b, bool in_place)
{
    if (m_net->misc->logical_transformation == b)
        return;
    writeable_misc(in_place)->logical_transformation = b;
}

void PX_Rendition::set_advanced_options(PX_Advanced_Options const& o, bool in_place)
{
    if (m_net->misc->advanced_options == o)
        return;
    writeable_misc(in_place)->advanced_options = o;
}
