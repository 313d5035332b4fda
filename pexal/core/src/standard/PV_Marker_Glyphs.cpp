// Marker glyphs: the built-in table and the interpreter that draws one glyph
// through the 2D or device actions.

#include "PV_2D_Support.h"

#include "pexal/PV_Marker_Glyph.h"

#include <algorithm>
#include <cmath>

using namespace pv2d;

namespace {

// Header (1, x origin, y origin, x units, y units), then the commands.
char const symbols[PV_Marker_Glyph_Count][32] = {
    {1, 0, 0, 64, 64, 1, 0, 0, 0},  // 0
    {1, 0, 0, 64, 64, 2, -64, 0, 64, 0, 2, 0, -64, 0, 64, 0},  // 1
    {1, 0, 0, 64, 64, 2, -45, -45, 45, 45, 2, -45, 45, 45, -45, 0},  // 2
    {1, 0, 0, 64, 64, 2, -45, -45, 45, 45, 2, -45, 45, 45, -45, 2, -64, 0, 64, 0, 2, 0, -64, 0, 64, 0},  // 3
    {1, 0, 0, 64, 64, -4, -64, -64, 64, 64, 0},  // 4
    {1, 0, 0, 64, 64, -4, -64, -64, 64, 64, 1, 0, 0, 0},  // 5
    {1, 0, 0, 64, 64, -4, -64, -64, 64, 64, 2, -64, 0, 64, 0, 2, 0, -64, 0, 64, 0},  // 6
    {1, 0, 0, 64, 64, -4, -64, -64, 64, 64, 2, -45, -45, 45, 45, 2, -45, 45, 45, -45, 0},  // 7
    {1, 0, 0, 64, 64, -4, -64, -64, 64, 64, -4, -22, -22, 22, 22, 0},  // 8
    {1, 0, 0, 64, 64, -1, -4, -64, -64, 64, 64, 0},  // 9
    {1, 0, 0, 64, 64, 5, -45, -45, -45, 45, 45, 45, 45, -45, -45, -45, 0},  // 10
    {1, 0, 0, 64, 64, 5, -45, -45, -45, 45, 45, 45, 45, -45, -45, -45, 1, 0, 0, 0},  // 11
    {1, 0, 0, 64, 64, 5, -45, -45, -45, 45, 45, 45, 45, -45, -45, -45, 2, -45, -45, 45, 45, 2, -45, 45, 45, -45, 0},  // 12
    {1, 0, 0, 64, 64, -1, 5, -45, -45, -45, 45, 45, 45, 45, -45, -45, -45, 0},  // 13
    {1, 0, 0, 64, 64, 5, -64, 0, 0, 64, 64, 0, 0, -64, -64, 0, 0},  // 14
    {1, 0, 0, 64, 64, 5, -64, 0, 0, 64, 64, 0, 0, -64, -64, 0, 1, 0, 0, 0},  // 15
    {1, 0, 0, 64, 64, 5, -64, 0, 0, 64, 64, 0, 0, -64, -64, 0, 2, -64, 0, 64, 0, 2, 0, -64, 0, 64, 0},  // 16
    {1, 0, 0, 64, 64, -1, 5, -64, 0, 0, 64, 64, 0, 0, -64, -64, 0, 0},  // 17
    {1, 0, 0, 64, 64, 4, 0, 64, -55, -32, 55, -32, 0, 64, 0},  // 18
    {1, 0, 0, 64, 64, 4, 0, 64, -55, -32, 55, -32, 0, 64, 1, 0, 0, 0},  // 19
    {1, 0, 0, 64, 64, -1, 4, 0, 64, -55, -32, 55, -32, 0, 64, 0},  // 20
    {1, 0, 64, 64, 64, 4, 0, 64, -55, -32, 55, -32, 0, 64, 0},  // 21
    {1, 0, 64, 64, 64, -1, 4, 0, 64, -55, -32, 55, -32, 0, 64, 0},  // 22
    {1, 0, 0, 64, 64, 4, 0, -64, -55, 32, 55, 32, 0, -64, 0},  // 23
    {1, 0, 0, 64, 64, 4, 0, -64, -55, 32, 55, 32, 0, -64, 1, 0, 0, 0},  // 24
    {1, 0, 0, 64, 64, -1, 4, 0, -64, -55, 32, 55, 32, 0, -64, 0},  // 25
    {1, 0, -64, 64, 64, 4, 0, -64, -55, 32, 55, 32, 0, -64, 0},  // 26
    {1, 0, -64, 64, 64, -1, 4, 0, -64, -55, 32, 55, 32, 0, -64, 0},  // 27
    {1, 0, 0, 64, 64, 4, -64, 0, 32, -55, 32, 55, -64, 0, 0},  // 28
    {1, 0, 0, 64, 64, 4, -64, 0, 32, -55, 32, 55, -64, 0, 1, 0, 0, 0},  // 29
    {1, 0, 0, 64, 64, -1, 4, -64, 0, 32, -55, 32, 55, -64, 0, 0},  // 30
    {1, -64, 0, 64, 64, 4, -64, 0, 32, -55, 32, 55, -64, 0, 0},  // 31
    {1, -64, 0, 64, 64, -1, 4, -64, 0, 32, -55, 32, 55, -64, 0, 0},  // 32
    {1, 0, 0, 64, 64, 4, 64, 0, -32, -55, -32, 55, 64, 0, 0},  // 33
    {1, 0, 0, 64, 64, 4, 64, 0, -32, -55, -32, 55, 64, 0, 1, 0, 0, 0},  // 34
    {1, 0, 0, 64, 64, -1, 4, 64, 0, -32, -55, -32, 55, 64, 0, 0},  // 35
    {1, 64, 0, 64, 64, 4, 64, 0, -32, -55, -32, 55, 64, 0, 0},  // 36
    {1, 64, 0, 64, 64, -1, 4, 64, 0, -32, -55, -32, 55, 64, 0, 0},  // 37
};

constexpr double Full_Turn = 6.2831854820251465;
constexpr int Buffer_Size = 256;
// Points generated for one arc command.
constexpr int Arc_Points = 33;

inline int opcode(char c) { return static_cast<unsigned char>(c); }
inline int operand(char c) { return static_cast<signed char>(c); }

// Walks the commands of a glyph, calling f(op, operands) for each; returns
// when the end command is met.
template <class F>
void walk(char const* glyph, F&& f)
{
    char const* p = glyph + 5;
    for (;;) {
        int const op = opcode(*p++);
        if (op == 0)
            return;
        if (op == 1) {
            f(op, p, 1);
            p += 2;
        } else if (op < 128) {
            f(op, p, op);
            p += 2 * op;
        } else if (op == 251) {
            f(op, p, 3);
            p += 6;
        } else if (op == 252) {
            f(op, p, 2);
            p += 4;
        } else {
            f(op, p, 0);
        }
    }
}

// Centre and radius of the circle through three points; false when they lie
// on one line.
bool circle_through(PX_Point const& a, PX_Point const& b, PX_Point const& c, double& cx, double& cy, double& r)
{
    double const ax = a.x - b.x, ay = a.y - b.y, cxr = c.x - b.x, cyr = c.y - b.y;
    double const d = 2.0 * (ax * cyr - ay * cxr);
    if (d == 0.0 || !std::isfinite(d))
        return false;
    double const a2 = ax * ax + ay * ay, c2 = cxr * cxr + cyr * cyr;
    double const ux = (cyr * a2 - ay * c2) / d, uy = (ax * c2 - cxr * a2) / d;
    cx = b.x + ux;
    cy = b.y + uy;
    r = std::sqrt(ux * ux + uy * uy);
    return std::isfinite(r);
}

class Interpreter {
public:
    Interpreter(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const& anchor,
                char const* glyph, PX_RGB32 const* colour, bool screen)
        : m_renderer(renderer),
          m_derived(*rendition),
          m_anchor(anchor),
          m_glyph(glyph),
          m_caller_colour(colour),
          m_colour(colour),
          m_contrast(rendition->contrast_color()),
          m_screen(screen)
    {
        m_derived.use_plain_form(1);
        float const size = static_cast<float>(rendition->marker().marker_size);
        m_xo = operand(glyph[1]);
        m_yo = operand(glyph[2]);
        m_sx = size / static_cast<float>(operand(glyph[3]));
        m_sy = size / static_cast<float>(operand(glyph[4]));
    }

    void run()
    {
        walk(m_glyph, [&](int op, char const* p, int pairs) { command(op, p, pairs); });
        // A fill left open is closed like an explicit close, whatever its size.
        if (m_count > 0) {
            if (m_count > 1 && m_points[m_count - 1] == m_points[0])
                --m_count;
            polygon();
        }
    }

private:
    PX_Point map(char const* p) const
    {
        return PX_Point{(static_cast<float>(operand(p[0]) - m_xo)) * m_sx + m_anchor.x,
                        (static_cast<float>(operand(p[1]) - m_yo)) * m_sy + m_anchor.y, m_anchor.z};
    }

    void add(PX_Point const& p)
    {
        // Points beyond the buffer are dropped.
        if (m_count < Buffer_Size)
            m_points[m_count++] = p;
    }

    void gathered()
    {
        if (m_filling)
            return;
        if (m_screen) {
            if (m_colour)
                call<PX_Action::Draw_2D_Colorized_Polyline>(m_renderer, &m_derived, m_count, m_points, m_colour, true);
            else
                call<PX_Action::Draw_2D_Polyline>(m_renderer, &m_derived, m_count, m_points);
        } else {
            if (m_colour)
                call<PX_Action::Draw_DC_Colorized_Polyline>(m_renderer, &m_derived, m_count, m_points, m_colour, true);
            else
                call<PX_Action::Draw_DC_Polyline>(m_renderer, &m_derived, m_count, m_points);
        }
        m_count = 0;
    }

    void polygon()
    {
        if (m_screen)
            call<PX_Action::Draw_2D_Polygon>(m_renderer, &m_derived, m_count, m_points, m_colour);
        else
            call<PX_Action::Draw_DC_Polygon>(m_renderer, &m_derived, m_count, m_points, m_colour);
        m_count = 0;
    }

    void close_polygon()
    {
        if (m_count < 3) {
            m_count = 0;
            return;
        }
        if (m_points[m_count - 1] == m_points[0])
            --m_count;
        polygon();
    }

    void arc(char const* p)
    {
        PX_Point const a = map(p), b = map(p + 2), c = map(p + 4);
        double cx, cy, r;
        float const cross = (a.x - b.x) * (c.y - b.y) - (a.y - b.y) * (c.x - b.x);
        if (cross == 0.0f || !circle_through(a, b, c, cx, cy, r)) {
            add(a);
            add(b);
            add(c);
            gathered();
            return;
        }
        // From A through B to C: the sweep direction that passes B.
        double const sa = std::atan2(a.y - cy, a.x - cx);
        double const sb = std::atan2(b.y - cy, b.x - cx);
        double const sc = std::atan2(c.y - cy, c.x - cx);
        auto ccw = [](double from, double to) {
            double d = to - from;
            while (d < 0)
                d += 2 * M_PI;
            return d;
        };
        double sweep = ccw(sa, sc);
        if (ccw(sa, sb) > sweep)
            sweep -= 2 * M_PI;
        add(a);
        for (int k = 1; k < Arc_Points - 1; ++k) {
            double const t = sa + sweep * k / (Arc_Points - 1);
            add(PX_Point{static_cast<float>(cx + r * std::cos(t)), static_cast<float>(cy + r * std::sin(t)),
                         m_anchor.z});
        }
        add(c);
        gathered();
    }

    void ellipse(char const* p)
    {
        if (p[0] == p[2] || p[1] == p[3])
            return;
        PX_Point const k1 = map(p), k2 = map(p + 2);
        PX_Point const centre{(k1.x + k2.x) / 2, (k1.y + k2.y) / 2, m_anchor.z};
        PX_Point const radius{std::fabs(k1.x - k2.x) / 2, std::fabs(k1.y - k2.y) / 2, 0.0f};
        if (m_filling) {
            if (m_screen)
                call<PX_Action::Draw_2D_Ellipse>(m_renderer, &m_derived, &centre, &radius, 0.0, Full_Turn, 0.0, m_colour);
            else
                call<PX_Action::Draw_DC_Ellipse>(m_renderer, &m_derived, &centre, &radius, 0.0, Full_Turn, 0.0, m_colour);
        } else {
            if (m_screen)
                call<PX_Action::Draw_2D_Elliptical_Arc>(m_renderer, &m_derived, &centre, &radius, 0.0, Full_Turn, 0.0,
                                                        m_colour);
            else
                call<PX_Action::Draw_DC_Elliptical_Arc>(m_renderer, &m_derived, &centre, &radius, 0.0, Full_Turn, 0.0,
                                                        m_colour);
        }
    }

    void command(int op, char const* p, int pairs)
    {
        if (op == 1) {
            PX_Point const d = map(p);
            call<PX_Action::Draw_2D_Dot>(m_renderer, &m_derived, &d, m_colour);
        } else if (op < 128) {
            for (int k = 0; k < pairs; ++k)
                add(map(p + 2 * k));
            gathered();
        } else if (op == 249) {
            m_colour = m_caller_colour;
        } else if (op == 250) {
            m_colour = &m_contrast;
        } else if (op == 251) {
            arc(p);
        } else if (op == 252) {
            ellipse(p);
        } else if (op == 253 || op == 254) {
            close_polygon();
            if (op == 253)
                m_filling = false;
        } else if (op == 255) {
            m_filling = true;
        }
    }

    PX_Renderer_Data const* m_renderer;
    PX_Rendition m_derived;
    PX_Point m_anchor;
    char const* m_glyph;
    PX_RGB32 const* m_caller_colour;
    PX_RGB32 const* m_colour;
    PX_RGB32 m_contrast;
    bool m_screen;
    bool m_filling = false;
    int m_xo = 0, m_yo = 0;
    float m_sx = 0.0f, m_sy = 0.0f;
    PX_Point m_points[Buffer_Size];
    int m_count = 0;
};

} // namespace

char const* PV_Marker_Symbol_Glyph(int symbol)
{
    if (symbol < 0 || symbol >= PV_Marker_Glyph_Count)
        return nullptr;
    return symbols[symbol];
}

PV_Glyph_Extent PV_Marker_Glyph_Extent(char const* glyph)
{
    PV_Glyph_Extent e{0, 0, 0, 0};
    if (!glyph || operand(glyph[3]) == 0 || operand(glyph[4]) == 0)
        return e;
    float const xo = static_cast<float>(operand(glyph[1])), yo = static_cast<float>(operand(glyph[2]));
    float const xu = static_cast<float>(operand(glyph[3])), yu = static_cast<float>(operand(glyph[4]));
    bool first = true;
    auto include = [&](float x, float y) {
        if (first) {
            e = PV_Glyph_Extent{x, x, y, y};
            first = false;
            return;
        }
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.bottom = std::min(e.bottom, y);
        e.top = std::max(e.top, y);
    };
    auto at = [&](char const* p) {
        return PX_Point{(static_cast<float>(operand(p[0])) - xo) / xu, (static_cast<float>(operand(p[1])) - yo) / yu, 0};
    };
    walk(glyph, [&](int op, char const* p, int pairs) {
        if (op == 251) {
            PX_Point const a = at(p), b = at(p + 2), c = at(p + 4);
            double cx, cy, r;
            if (circle_through(a, b, c, cx, cy, r)) {
                include(static_cast<float>(cx - r), static_cast<float>(cy - r));
                include(static_cast<float>(cx + r), static_cast<float>(cy + r));
            }
        }
        for (int k = 0; k < pairs; ++k) {
            PX_Point const q = at(p + 2 * k);
            include(q.x, q.y);
        }
    });
    return e;
}

void PV_Draw_Marker_Glyph(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, PX_Point const* anchor,
                          char const* glyph, PX_RGB32 const* colour, bool screen)
{
    if (!glyph)
        glyph = PV_Marker_Symbol_Glyph(rendition->marker().marker_symbol);
    // Unknown symbols, empty glyphs and glyphs without units draw nothing.
    if (!glyph || opcode(glyph[5]) == 0 || operand(glyph[3]) == 0 || operand(glyph[4]) == 0)
        return;
    if (!finite_point(*anchor))
        return;
    Interpreter(renderer, rendition, *anchor, glyph, colour, screen).run();
}
