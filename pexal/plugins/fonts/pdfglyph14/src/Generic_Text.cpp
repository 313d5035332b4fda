#include "pdfglyph14/Generic_Text.h"

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "pal/FontUtils.h"
#include "pdfglyph14/CoreText_Glyph_Access.h"
#include "pexal/PX_Option.h"
#include "pexal/PX_Rendition.h"
#include "win32emu/GDI.h"

namespace {

// Most points one quadratic segment is cut into.
constexpr int Max_Segment_Points = 256;

// Length in bytes of the UTF-8 sequence a lead byte starts (1 for bad bytes).
int utf8_length(unsigned char lead)
{
    return lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
}

bool same_xy(HT_Point const& a, HT_Point const& b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace

HT_Point pointfx_to_htpoint(POINTFX const& p)
{
    auto round = [](FIXED f) { return static_cast<float>(f.value + (f.fract >= 0x8000 ? 1 : 0)); };
    return HT_Point{round(p.x), round(p.y), 0.0f};
}

int32_t double_to_fixed(double x)
{
    double const v = x * 65536.0;
    if (!(v > -2147483648.0 && v < 2147483647.0))
        return std::isnan(v) ? 0 : (v > 0 ? INT32_MAX : INT32_MIN);
    return static_cast<int32_t>(v);
}

POINTFX fixed_div_2(POINTFX const& a, POINTFX const& b)
{
    auto raw = [](FIXED f) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(f.value)) << 16 | f.fract); };
    auto fixed = [](int64_t v) {
        auto const r = static_cast<int32_t>(v);
        return FIXED{static_cast<WORD>(r & 0xFFFF), static_cast<int16_t>(r >> 16)};
    };
    return POINTFX{fixed((int64_t(raw(a.x)) + raw(b.x)) / 2), fixed((int64_t(raw(a.y)) + raw(b.y)) / 2)};
}

double length(HT_Point const& v)
{
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y);
}

double distance(HT_Point const& a, HT_Point const& b)
{
    return length(HT_Point{b.x - a.x, b.y - a.y, 0.0f});
}

void check_for_duplicates(HT_Point* points, int first, int& end)
{
    if (points == nullptr || end < first)
        return;
    int kept = first;
    for (int i = first + 1; i <= end; ++i)
        if (!same_xy(points[i], points[kept]))
            points[++kept] = points[i];
    end = kept;
}

void qspline_to_polyline(HT_Point const& p0, HT_Point const& p1, HT_Point const& p2, Dynamic_Array<HT_Point>& points,
                         int& count, double t)
{
    auto add = [&](HT_Point const& p) { points[count++] = HT_Point{p.x, p.y, 0.0f}; };
    double const a = distance(p0, p1), b = distance(p1, p2), c = distance(p0, p2);
    double const w = (2.0 * (a + b) + c) / 3.0;
    if (w == 0.0) {
        add(p0);
        return;
    }
    if (a == 0.0 || b == 0.0 || c == 0.0) {
        if (a != 0.0 && c == 0.0)
            add(p0), add(p1);
        else if (a != 0.0)
            add(p1), add(p2);
        else
            add(p0), add(p2);
        return;
    }
    if (t == 0.0) {
        add(p0), add(p1), add(p2);
        return;
    }
    double step = 1.0 / (w * t);
    if (!(step > 0.0) || step > 1.0) {
        add(p0), add(p2);
        return;
    }
    if (step < 1.0 / (Max_Segment_Points - 1))
        step = 1.0 / (Max_Segment_Points - 1);
    int emitted = 0;
    for (int k = 0;; ++k) {
        double const s = k * step;
        if (s > 1.0 || emitted >= Max_Segment_Points)
            break;
        double const x = p0.x + 2.0 * s * (p1.x - p0.x) + s * s * (p0.x - 2.0 * p1.x + p2.x);
        double const y = p0.y + 2.0 * s * (p1.y - p0.y) + s * s * (p0.y - 2.0 * p1.y + p2.y);
        add(HT_Point{static_cast<float>(x), static_cast<float>(y), 0.0f});
        ++emitted;
    }
}

Pldr_Text_Attribute::Pldr_Text_Attribute(Generic_Text* owner, PX_Text_Attribute_Record const* record) : text(owner)
{
    if (record == nullptr)
        return;
    flags = record->flags;
    if (record->width_factor != nullptr)
        width_factor = *record->width_factor;
    if (record->oblique_angle != nullptr)
        oblique_angle = *record->oblique_angle;
    overscore_count = static_cast<int32_t>(record->overscore_count);
    underscore_count = static_cast<int32_t>(record->underscore_count);
    overscores = record->overscores;
    underscores = record->underscores;
    further = record->further;
    box = record->text_box;
    if (box != nullptr)
        for (int k = 0; k < 4; ++k)
            corners[k] = box[k];
    if (record->scales != nullptr)
        for (int k = 0; k < 3; ++k)
            scales[k] = record->scales[k];
    override_flag = (flags & 0x6000u) != 0;
}

Generic_Text::Generic_Text(PX_Font_Engine_Data* engine, PX_DCI_Point const& position, wchar_t const* text, int count,
                           float height, int platform, bool flag)
    : m_engine(engine), m_count(count), m_position(position), m_working(position), m_height(height),
      m_platform(platform), m_flag(flag)
{
    set_text(text, count);
}

Generic_Text::Generic_Text(PX_Font_Engine_Data* engine, PX_DCI_Point const& position, char const* text, int count,
                           float height, int platform, bool flag)
    : m_engine(engine), m_count(count), m_position(position), m_working(position), m_height(height),
      m_platform(platform), m_flag(flag)
{
    std::wstring wide;
    if (text != nullptr && count != 0) {
        std::size_t const n = count < 0 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(count));
        Morvane::Plandra::PAL::UnicodeConvert::utf8ToWideChar(std::string(text, n).c_str(), wide);
    }
    if (!wide.empty()) {
        m_wide = new wchar_t[wide.size() + 1];
        std::wmemcpy(m_wide, wide.c_str(), wide.size() + 1);
        m_owns_wide = true;
        set_text(m_wide, static_cast<int>(wide.size()));
    }
}

Generic_Text::~Generic_Text()
{
    delete_text();
}

void Generic_Text::set_text(wchar_t const* text, int count)
{
    m_is_wide = true;
    m_wide_cursor = text;
    m_current_count = text == nullptr ? 0 : count < 0 ? static_cast<int>(std::wcslen(text)) : count;
    m_byte_count = 2 * m_current_count;
    m_first = 0;
    m_last = m_current_count - 1;
}

void Generic_Text::set_text(char const* text, int count)
{
    m_is_wide = false;
    m_mb_cursor = text;
    m_current_count = text == nullptr ? 0 : count;
    int bytes = 0;
    for (int i = 0; text != nullptr && i < count && text[bytes] != '\0'; ++i)
        for (int k = utf8_length(static_cast<unsigned char>(text[bytes])); k > 0 && text[bytes] != '\0'; --k)
            ++bytes;
    m_byte_count = bytes;
    m_first = 0;
    m_last = m_current_count - 1;
}

wchar_t Generic_Text::get_char() const
{
    return get_char(0);
}

wchar_t Generic_Text::get_char(int i) const
{
    if (i < 0 || i >= m_current_count)
        return 0;
    if (m_is_wide)
        return m_wide_cursor != nullptr ? m_wide_cursor[i] : 0;
    return get_mb_char(m_mb_cursor, i);
}

wchar_t Generic_Text::get_mb_char(char const* text, int i)
{
    if (text == nullptr || i < 0)
        return 0;
    auto const* p = reinterpret_cast<unsigned char const*>(text);
    for (; i > 0 && *p != 0; --i)
        for (int k = utf8_length(*p); k > 0 && *p != 0; --k)
            ++p;
    if (*p == 0)
        return 0;
    int const n = utf8_length(*p);
    uint32_t c = n == 1 ? *p : *p & (0x3F >> (n - 1));
    for (int k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (p[k] & 0x3F);
    }
    return static_cast<wchar_t>(c);
}

void Generic_Text::delete_text()
{
    if (m_owns_wide)
        delete[] m_wide;
    if (m_owns_multibyte)
        delete[] m_multibyte;
    m_wide = nullptr;
    m_multibyte = nullptr;
    m_wide_cursor = nullptr;
    m_mb_cursor = nullptr;
    m_owns_wide = m_owns_multibyte = false;
    m_current_count = 0;
}

float Generic_Text::get_ics(void* context, float spacing)
{
    TEXTMETRICW tm{};
    if (context == nullptr || !GetTextMetricsW(static_cast<HDC>(context), &tm))
        return 0.0f;
    return (spacing - 1.0f) * static_cast<float>(tm.tmAveCharWidth);
}

double Generic_Text::flattening_factor(float level, float p, float em_size) const
{
    double M = 1.0;
    if (m_engine != nullptr)
        if (PX_Option const* o = m_engine->options().find(PX_String(L"Tessellation Multiplier")))
            if (float const* v = o->value().floats())
                M = *v;
    double const L = level;
    // Levels, multipliers and em sizes that are not positive flatten by control points.
    if (!(L > 0.0) || !(M > 0.0) || !(em_size > 0.0f) || !std::isfinite(L * M))
        return 0.0;
    double const lm = L * M;
    double const t = ((0.25 * m_height - lm / 25.0) * 900.0 / (40.0 * lm - lm / 25.0) + 100.0) / em_size * p / 100.0;
    return std::isfinite(t) ? t : 0.0;
}

PX_Contour_Set Generic_Text::tessellate_outline(float level, float p, float em_size, void* buffer, long size)
{
    double const t = flattening_factor(level, p, em_size);
    Dynamic_Array<HT_Point> points(100);
    Dynamic_Array<int> lengths(10);
    int count = 0, contours = 0;
    auto const* bytes = static_cast<unsigned char const*>(buffer);
    long at = 0;
    while (bytes != nullptr && size - at >= static_cast<long>(sizeof(TTPOLYGONHEADER))) {
        TTPOLYGONHEADER header;
        std::memcpy(&header, bytes + at, sizeof header);
        long const cb = static_cast<long>(header.cb);
        if (cb < static_cast<long>(sizeof header) || cb > size - at)
            break;  // a contour that claims more than the bytes left ends the walk
        long const end = at + cb;
        if (header.dwType != TT_POLYGON_TYPE) {
            at = end;
            continue;
        }
        int const start = count;
        HT_Point previous = pointfx_to_htpoint(header.pfxStart);
        POINTFX previous_fx = header.pfxStart;
        long r = at + static_cast<long>(sizeof header);
        while (end - r >= 4) {
            WORD head[2];
            std::memcpy(head, bytes + r, sizeof head);
            long const record_bytes = 4 + static_cast<long>(head[1]) * static_cast<long>(sizeof(POINTFX));
            if (record_bytes > end - r)
                break;
            std::vector<POINTFX> fx(head[1]);
            if (head[1] > 0)
                std::memcpy(fx.data(), bytes + r + 4, fx.size() * sizeof(POINTFX));
            if (head[0] == TT_PRIM_LINE && !fx.empty()) {
                if (!(count > start && same_xy(points[count - 1], previous)))
                    points[count++] = previous;
                for (auto const& q : fx)
                    points[count++] = pointfx_to_htpoint(q);
            } else if (head[0] == TT_PRIM_QSPLINE && fx.size() >= 2) {
                if (count > start && same_xy(points[count - 1], previous))
                    --count;
                POINTFX seg_start = previous_fx;
                std::size_t const n = fx.size();
                for (std::size_t j = 0; j + 2 < n; ++j) {
                    POINTFX const mid = fixed_div_2(fx[j], fx[j + 1]);
                    qspline_to_polyline(pointfx_to_htpoint(seg_start), pointfx_to_htpoint(fx[j]),
                                        pointfx_to_htpoint(mid), points, count, t);
                    seg_start = mid;
                }
                qspline_to_polyline(pointfx_to_htpoint(seg_start), pointfx_to_htpoint(fx[n - 2]),
                                    pointfx_to_htpoint(fx[n - 1]), points, count, t);
                points[count++] = pointfx_to_htpoint(fx[n - 1]);
            }
            if (!fx.empty() && (head[0] == TT_PRIM_LINE || head[0] == TT_PRIM_QSPLINE)) {
                previous_fx = fx.back();
                previous = pointfx_to_htpoint(previous_fx);
            }
            r += record_bytes;
        }
        if (count > start) {
            HT_Point const first = points[start];
            points[count++] = first;
            lengths[contours++] = count - start;
        }
        at = end;
    }
    std::free(buffer);
    if (contours == 0)
        return PX_Contour_Set();
    PX_Contour_Set set(contours, lengths.data(), points.data(), true);
    set.writeable()->fill_rule = 1;
    return set;
}

PX_Contour_Set Generic_Text::outline(PX_Rendition const& rendition, wchar_t character, float extra_spacing,
                                     float level, float p, float em_size, float const*, PX_Glyph_Metrics* metrics)
{
    GLYPHMETRICS gm{};
    long const size = get_font_glyph_outline(rendition, character, &gm, 0, nullptr, nullptr);
    if (metrics != nullptr) {
        if (size == -1) {
            *metrics = PX_Glyph_Metrics{};
            return PX_Contour_Set();
        }
        metrics->black_box_width = static_cast<float>(gm.gmBlackBoxX);
        metrics->black_box_height = static_cast<float>(gm.gmBlackBoxY);
        metrics->origin_x = static_cast<float>(gm.gmptGlyphOrigin.x);
        metrics->origin_y = static_cast<float>(gm.gmptGlyphOrigin.y);
        metrics->cell_increment_x = static_cast<float>(gm.gmCellIncX) + extra_spacing;
        metrics->cell_increment_y = static_cast<float>(gm.gmCellIncY);
    }
    if (size <= 0)
        return PX_Contour_Set();
    void* buffer = std::malloc(static_cast<std::size_t>(size));
    if (buffer == nullptr)
        return PX_Contour_Set();
    if (get_font_glyph_outline(rendition, character, &gm, static_cast<unsigned long>(size), buffer, nullptr) != size) {
        std::free(buffer);
        return PX_Contour_Set();
    }
    return tessellate_outline(level, p, em_size, buffer, size);
}

Pldr_Text::Pldr_Text(PX_Font_Engine_Data* engine, PX_DCI_Point const& position, wchar_t const* text, int count,
                     float height, PX_Text_Attribute_Record const* record, float max_height)
    : Generic_Text(engine, position, text, count, height), m_attribute(this, record)
{
    (void)m_word;
    if (m_height > max_height) {
        m_attribute.override_flag = true;
        m_height = max_height;
    }
}
