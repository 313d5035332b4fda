#pragma once
// Text objects of the device-context and PDF font engines: the characters,
// position and height of one text, the core's text attribute record for
// Pldr_Text, and the flattening of native glyph outlines (contours of lines and
// quadratic splines in 16.16 fixed point) into contour sets.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fonts/PX_Text_Attribute_Record.h"
#include "pexal/PX_Contour_Set.h"
#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Font_Metrics.h"
#include "pexal/PX_Types.h"
#include "win32emu/GlyphOutline.h"

class PX_Rendition;

// A growable array: a negative index reaches element 0; an index at or past
// the capacity doubles the capacity (copying) until it fits.
template <class T>
class Dynamic_Array {
public:
    explicit Dynamic_Array(int capacity) : m_capacity(capacity > 0 ? capacity : 1), m_items(new T[m_capacity]()) {}
    Dynamic_Array(Dynamic_Array const&) = delete;
    Dynamic_Array& operator=(Dynamic_Array const&) = delete;
    ~Dynamic_Array() { delete[] m_items; }

    T& operator[](int i)
    {
        if (i < 0)
            return m_items[0];
        if (i >= m_capacity) {
            int wanted = m_capacity;
            while (wanted <= i)
                wanted = wanted > (1 << 29) ? i + 1 : wanted * 2;
            T* bigger = new T[wanted]();
            for (int k = 0; k < m_capacity; ++k)
                bigger[k] = m_items[k];
            delete[] m_items;
            m_items = bigger;
            m_capacity = wanted;
        }
        return m_items[i];
    }
    T const* data() const { return m_items; }
    int capacity() const { return m_capacity; }

private:
    int m_capacity;
    T* m_items;
};

// A point with integer values held as floats.
typedef PX_Point HT_Point;

HT_Point pointfx_to_htpoint(POINTFX const& p);
int32_t double_to_fixed(double x);
POINTFX fixed_div_2(POINTFX const& a, POINTFX const& b);
double length(HT_Point const& v);
double distance(HT_Point const& a, HT_Point const& b);
// Compacts points[first..end], dropping points equal (x and y) to the last one
// kept; end becomes the index of the last point kept.
void check_for_duplicates(HT_Point* points, int first, int& end);
// Appends the points of one quadratic segment (control points rounded) for
// the flattening factor t; at most 256 points.
void qspline_to_polyline(HT_Point const& p0, HT_Point const& p1, HT_Point const& p2, Dynamic_Array<HT_Point>& points,
                         int& count, double t);

class Generic_Text;

// A copy of the core's text attribute record (the default attribute without one).
class Pldr_Text_Attribute {
public:
    Pldr_Text_Attribute(Generic_Text* text, PX_Text_Attribute_Record const* record);
    Pldr_Text_Attribute(Pldr_Text_Attribute const&) = delete;
    Pldr_Text_Attribute& operator=(Pldr_Text_Attribute const&) = delete;

    Generic_Text* text;
    uint64_t flags = 0;
    float width_factor = 1.0f;
    float oblique_angle = 0.0f;
    int32_t overscore_count = 0;
    int32_t underscore_count = 0;
    void const* overscores = nullptr;
    void const* underscores = nullptr;
    void const* further = nullptr;
    PX_Point const* box = nullptr;
    bool override_flag = false;
    PX_Point corners[4] = {};
    double scales[3] = {1.0, 1.0, 1.0};
};

class Generic_Text {
public:
    Generic_Text(PX_Font_Engine_Data* engine, PX_DCI_Point const& position, wchar_t const* text, int count,
                 float height, int platform = 0, bool flag = false);
    Generic_Text(PX_Font_Engine_Data* engine, PX_DCI_Point const& position, char const* text, int count, float height,
                 int platform = 0, bool flag = false);
    Generic_Text(Generic_Text const&) = delete;
    Generic_Text& operator=(Generic_Text const&) = delete;
    virtual ~Generic_Text();

    virtual void draw(PX_Rendition const&, void*, void*) {}
    virtual bool extents(PX_Rendition const&, void*, float, PX_Point*, bool) { return false; }
    virtual bool extents(PX_Rendition const&, void*, float, PX_Point*, bool, int*, PX_Extent_Metrics*) { return false; }
    virtual PX_Contour_Set outline(PX_Rendition const&, void*, float, float, PX_Glyph_Metrics*, float) { return {}; }

    void set_text(wchar_t const* text, int count);
    void set_text(char const* text, int count);
    wchar_t get_char() const;
    wchar_t get_char(int i) const;
    static wchar_t get_mb_char(char const* text, int i);
    void delete_text();
    // Extra advance per character: (spacing - 1) x the context's average
    // character width (0 without a font selected there).
    static float get_ics(void* context, float spacing);
    // The device-context extent metrics: nothing is measured on a context here.
    bool extent_metrics(PX_Rendition const&, void*, PX_Extent_Metrics*) { return false; }

    // The outline of a character through the system font services, flattened.
    PX_Contour_Set outline(PX_Rendition const& rendition, wchar_t character, float extra_spacing, float level, float p,
                           float em_size, float const* matrix, PX_Glyph_Metrics* metrics);
    // Flattens a native outline buffer (taking it; freed with free).
    PX_Contour_Set tessellate_outline(float level, float p, float em_size, void* buffer, long size);
    // The flattening factor for a level, percentage and em size (0 when any is not positive).
    double flattening_factor(float level, float p, float em_size) const;

    float height() const { return m_height; }
    int count() const { return m_count; }
    wchar_t const* wide_text() const { return m_wide_cursor; }

protected:
    PX_Font_Engine_Data* m_engine;
    wchar_t* m_wide = nullptr;
    char* m_multibyte = nullptr;
    int m_count;
    PX_DCI_Point m_position;
    wchar_t const* m_wide_cursor = nullptr;
    char const* m_mb_cursor = nullptr;
    int m_current_count = 0;
    int m_byte_count = 0;
    PX_DCI_Point m_working;
    int m_first = 0;
    int m_last = -1;
    bool m_is_wide = true;
    bool m_owns_multibyte = false;
    bool m_owns_wide = false;
    float m_height;
    int m_platform;
    bool m_flag;
};

class Pexal_Text : public Generic_Text {
public:
    Pexal_Text(PX_Font_Engine_Data* engine, PX_DCI_Point const& position, wchar_t const* text, int count,
               float height)
        : Generic_Text(engine, position, text, count, height)
    {
    }
};

class Pldr_Text : public Generic_Text {
public:
    // The height is clamped to max_height (the override flag then set).
    Pldr_Text(PX_Font_Engine_Data* engine, PX_DCI_Point const& position, wchar_t const* text, int count,
              float height, PX_Text_Attribute_Record const* record, float max_height);
    PX_Contour_Set outline(PX_Rendition const&, void*, float, float, PX_Glyph_Metrics*, float) override { return {}; }
    using Generic_Text::outline;

    Pldr_Text_Attribute const& attribute() const { return m_attribute; }

private:
    Pldr_Text_Attribute m_attribute;
    uint16_t m_word = 256;
};
