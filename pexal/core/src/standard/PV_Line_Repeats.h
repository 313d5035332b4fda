#pragma once
// Repeated calls of wide dashed lines. Short dash pieces of a wide line keep
// their start, so along a fine pattern the same dots, outlines and dash caps
// are drawn at one point again and again (a heavy line's caps may each cover
// the whole window). Where painting overwrites (no alpha blending), a call
// drawn before in the same run cannot change the picture until the run ends:
// repeats are held back, and the run ends by drawing its distinct calls once
// more in the order of their last use, so every pixel ends with the colour of
// the call that covered it last, as if every repeat had been drawn. Caps and
// round dots of a very heavy line each cover the window at a different point:
// after one has filled the window, calls are held until the run ends (and
// dropped when the next cover in the same colour hides them), and the next
// covers in that colour are not drawn. Caps and round dots wholly beside the
// window are not drawn at all. The outline of a short piece whose start is
// kept runs to an end that moves on; once all but its edge across the start
// lies beside the window, it shows only that edge, the same for every such
// outline, and is taken as a repeat of the others.
//
// Colour is what the line's draws take: a pointer (null for the rendition's
// own colour) or a colour value.

#include "pexal/PX_Attributes.h"
#include "pexal/PX_Types.h"

#include <algorithm>
#include <cmath>

namespace pv_line {

// One call a wide dashed line may repeat.
template <class Colour>
struct Repeat {
    enum Kind {
        Cap,                 // a dash cap of kind cap at `at`, direction v, signed half width h
        Dot,                 // a dot at `at`
        Round_Dot,           // a disc of radius h at `at`
        Outline,             // a short piece's outline from `at` to `to`, side offset v, shaded colours
        One_Colour_Outline,  // the same in one colour
    };
    Kind kind = Cap;
    int cap = 0;
    PX_Point at{};
    PX_Vector v{};
    float h = 0.0f;
    Colour colour{};
    PX_Point to{};
    Colour colour_to{};
    bool far_hidden = false;  // outline: only its edge across `at` can reach the window

    static Repeat cap_at(int cap, PX_Point const& at, PX_Vector const& v, float h, Colour const& colour)
    {
        Repeat r;
        r.kind = Cap;
        r.cap = cap;
        r.at = at;
        r.v = v;
        r.h = h;
        r.colour = colour;
        return r;
    }
    static Repeat dot(Kind kind, PX_Point const& at, float h, Colour const& colour)
    {
        Repeat r;
        r.kind = kind;
        r.at = at;
        r.h = h;
        r.colour = colour;
        return r;
    }
    static Repeat outline(Kind kind, PX_Point const& from, PX_Point const& to, PX_Vector const& offset,
                          Colour const& c0, Colour const& c1)
    {
        Repeat r;
        r.kind = kind;
        r.at = from;
        r.to = to;
        r.v = offset;
        r.colour = c0;
        r.colour_to = c1;
        return r;
    }

    bool operator==(Repeat const& o) const
    {
        if (!(kind == o.kind && cap == o.cap && at == o.at && v == o.v && h == o.h && colour == o.colour &&
              far_hidden == o.far_hidden))
            return false;
        return far_hidden || (to == o.to && colour_to == o.colour_to);
    }
};

template <class Colour>
class Repeat_Run {
public:
    using Call = Repeat<Colour>;

    // hold: painting overwrites, so repeats may be held back; window: the
    // hard clip; solid: the caps' faces are solid.
    Repeat_Run(bool hold, PX_Int_Rectangle const& window, bool solid) : m_hold(hold), m_window(window), m_solid(solid)
    {
    }

    bool holds() const { return m_hold; }
    // Counts the calls drawn, held anew or hidden: it stays the same while
    // every call repeats one in the run.
    long changes() const { return m_changes; }

    // Draws c (through draw(call)) unless the run shows it was drawn
    // already, lies wholly beside the window or is hidden by a cover.
    template <class Draw>
    void add(Call c, Draw&& draw)
    {
        if (!m_hold) {
            draw(c);
            return;
        }
        if (c.kind == Call::Outline || c.kind == Call::One_Colour_Outline)
            c.far_hidden = far_hidden(c);
        bool const disc = c.kind == Call::Cap || c.kind == Call::Round_Dot;
        if (disc && misses_window(c))
            return;  // nothing of it reaches the window
        if (disc && covers_window(c)) {
            // A solid disc or cap over the whole window, its outline outside
            // it, leaves the window in one colour, hiding everything before.
            ++m_changes;
            if (hidden_cover(c.colour))
                return;
            end(draw);
            draw(c);
            covered(c.colour);
            return;
        }
        for (int i = 0; i < m_count; ++i) {
            if (m_run[i] == c) {
                // Now the last used, and held back.
                std::rotate(m_run + i, m_run + i + 1, m_run + m_count);
                std::rotate(m_pending + i, m_pending + i + 1, m_pending + m_count);
                m_pending[m_count - 1] = true;
                m_held = true;
                return;
            }
        }
        ++m_changes;
        if (m_count == Size)
            end(draw);
        m_run[m_count] = c;
        m_pending[m_count++] = m_covered;
        if (m_covered)
            m_held = true;  // drawn when the run ends, unless a cover hides it first
        else
            draw(c);
    }

    // Ends the run: the calls held back are drawn once more, each with the
    // calls last used after it (those before the first held back were drawn
    // at their last use, in that order, already).
    template <class Draw>
    void end(Draw&& draw)
    {
        ++m_changes;
        if (m_held) {
            int const first = int(std::find(m_pending, m_pending + m_count, true) - m_pending);
            for (int i = first; i < m_count; ++i)
                draw(m_run[i]);
        }
        m_count = 0;
        m_held = false;
        m_covered = false;
    }

    // For a call about to fill the whole window in colour fill: true (and the
    // calls held since are dropped) when the last cover, in the same colour,
    // already leaves the window as that call would.
    bool hidden_cover(Colour const& fill)
    {
        if (!(m_covered && m_covered_colour == fill))
            return false;
        m_count = 0;
        m_held = false;
        return true;
    }
    // Whether the last cover drawn filled the window in colour fill, and
    // the run holds only calls drawn since.
    bool covered_by(Colour const& fill) const { return m_covered && m_covered_colour == fill; }
    // The call just drawn (after end) filled the window in colour fill.
    void covered(Colour const& fill)
    {
        m_covered = true;
        m_covered_colour = fill;
    }

    // Whether a round dot or a dash cap misses the window (grown by a pixel
    // and a margin for its outline and rounding): a cap of no kind draws
    // nothing; a dot or cap lies within its half width of its point (a square
    // cap's corners half a diagonal); a cap lies in the box from its point to
    // its half width along the way it points and its half width to either
    // side, so it misses a window wholly behind, beyond or beside that box.
    bool misses_window(Call const& c) const
    {
        if (c.kind == Call::Cap && c.cap == 0)
            return true;
        if (!std::isfinite(c.h) || c.h == 0.0f)
            return false;
        double const w = std::fabs(double(c.h));
        double const margin = outline_margin(c);
        double const gx = std::max({m_window.left - 1.0 - c.at.x, c.at.x - (m_window.right + 1.0), 0.0});
        double const gy = std::max({m_window.bottom - 1.0 - c.at.y, c.at.y - (m_window.top + 1.0), 0.0});
        bool const square = c.kind == Call::Cap && c.cap != 2 && c.cap != 3;
        double const reach = w * (square ? 1.4142135623730951 : 1.0) + margin;
        if (gx * gx + gy * gy > reach * reach)
            return true;
        if (c.kind != Call::Cap)
            return false;
        // The cap's corners are its point offset by the half width times its
        // direction (and the normal to it), which need not be of unit length.
        double const length = std::sqrt(double(c.v.x) * c.v.x + double(c.v.y) * c.v.y);
        if (!(length > 0.0) || !std::isfinite(length))
            return false;
        double const sx = (c.h > 0 ? -c.v.x : c.v.x) / length, sy = (c.h > 0 ? -c.v.y : c.v.y) / length;
        double const extent = w * length + margin;
        int behind = 0, beyond = 0, left = 0, right = 0;
        for (double const x : {m_window.left - 1.0, m_window.right + 1.0}) {
            for (double const y : {m_window.bottom - 1.0, m_window.top + 1.0}) {
                double const along = (x - c.at.x) * sx + (y - c.at.y) * sy;
                double const across = (y - c.at.y) * sx - (x - c.at.x) * sy;
                behind += along < -margin;
                beyond += along > extent;
                left += across > extent;
                right += across < -extent;
            }
        }
        return behind == 4 || beyond == 4 || left == 4 || right == 4;
    }

    // Whether a round dot or a dash cap fills the whole window in one colour
    // with its outline outside it: a solid face, and the window (grown by a
    // pixel) inside the disc, or inside the half disc the cap's polygon
    // contains, by a margin for the outline and the polygon's chords.
    bool covers_window(Call const& c) const
    {
        if (!m_solid || !std::isfinite(c.h))
            return false;
        double const w = std::fabs(static_cast<double>(c.h));
        double inner = w;  // radius of the disc (or half disc) surely covered
        if (c.kind == Call::Cap) {
            if (c.cap == 2) {
                int const k = std::clamp(int(std::trunc(2.0 * std::sqrt(w) + 0.5)), 2, 36);
                inner = w * std::cos(3.141592653589793 / (2.0 * k));
            } else if (c.cap == 3) {
                inner = w * 0.7071067811865476;
            } else if (c.cap != 1) {
                return false;
            }
        }
        double const margin = 2.0 + 1e-4 * w;
        double const r = inner - margin;
        if (!(r > 0.0))
            return false;
        // A cap reaches from its point against its direction times the signed width.
        double const sx = c.h > 0 ? -c.v.x : c.v.x, sy = c.h > 0 ? -c.v.y : c.v.y;
        double const xs[2] = {m_window.left - 1.0, m_window.right + 1.0};
        double const ys[2] = {m_window.bottom - 1.0, m_window.top + 1.0};
        for (double const x : xs) {
            for (double const y : ys) {
                double const dx = x - c.at.x, dy = y - c.at.y;
                if (!(dx * dx + dy * dy < r * r))
                    return false;
                if (c.kind == Call::Cap && !(dx * sx + dy * sy > margin))
                    return false;
            }
        }
        return true;
    }

private:
    static constexpr int Size = 4;

    // How far the drawn shape of a dot or cap may lie from the exact one: two
    // pixels for its outline and the pixel grid, and its single-precision
    // corners' rounding (well under a millionth of their coordinates).
    static double outline_margin(Call const& c)
    {
        return 2.0 + 1e-6 * (std::fabs(double(c.h)) + std::fabs(double(c.at.x)) + std::fabs(double(c.at.y)));
    }

    // Whether the segment a-b lies beside the window grown by a pixel and a
    // margin: both ends beyond one edge, or every corner on one side of it.
    bool segment_misses(PX_Point const& a, PX_Point const& b) const
    {
        double const l = m_window.left - 3.0, r = m_window.right + 3.0;
        double const bo = m_window.bottom - 3.0, t = m_window.top + 3.0;
        if ((a.x < l && b.x < l) || (a.x > r && b.x > r) || (a.y < bo && b.y < bo) || (a.y > t && b.y > t))
            return true;
        double const ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        double const len = std::sqrt(ex * ex + ey * ey);
        if (!(len > 0.0) || !std::isfinite(len))
            return false;
        int below = 0, above = 0;
        for (double const x : {l, r}) {
            for (double const y : {bo, t}) {
                double const side = (ex * (y - a.y) - ey * (x - a.x)) / len;
                below += side < -1.0;
                above += side > 1.0;
            }
        }
        return below == 4 || above == 4;
    }

    // Whether an outline (the rectangle from `at` to `to`, its sides offset
    // by v) can reach the window only along its edge across `at`.
    bool far_hidden(Call const& c) const
    {
        PX_Point const sl{c.at.x - c.v.y, c.at.y + c.v.x, c.at.z}, sr{c.at.x + c.v.y, c.at.y - c.v.x, c.at.z};
        PX_Point const el{c.to.x - c.v.y, c.to.y + c.v.x, c.to.z}, er{c.to.x + c.v.y, c.to.y - c.v.x, c.to.z};
        return segment_misses(sr, er) && segment_misses(er, el) && segment_misses(el, sl);
    }

    bool m_hold;
    PX_Int_Rectangle m_window;
    bool m_solid;
    Call m_run[Size] = {};
    bool m_pending[Size] = {};  // held back at its last use
    int m_count = 0;
    long m_changes = 0;
    bool m_held = false;
    // The last call drawn filled the window with this colour.
    bool m_covered = false;
    Colour m_covered_colour{};
};

}  // namespace pv_line
