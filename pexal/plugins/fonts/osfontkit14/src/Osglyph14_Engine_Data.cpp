#include "osfontkit14/Osglyph14_Engine_Data.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

#include "pal/FontUtils.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "win32emu/FontPathUtils.h"

namespace {

PX_String const Font_Attributes_Name(L"PLDR Font Attributes");
constexpr double Pi = 3.14159265358979323846;

// The first count bytes (up to a NUL) as wide text; false for invalid UTF-8.
bool from_utf8(char const* text, int count, std::wstring& out)
{
    out.clear();
    if (text == nullptr || count == 0 || count < -1)
        return false;
    std::size_t const n = count == -1 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(count));
    std::string const bytes(text, n);
    return Morvane::Plandra::PAL::UnicodeConvert::utf8ToWideChar(bytes.c_str(), out);
}

bool finite_point(PX_Point const& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

Osglyph14_Global_Data& Osglyph14_Engine_Data::s_global_data()
{
    static Osglyph14_Global_Data data;
    return data;
}

std::recursive_mutex& Osglyph14_Engine_Data::lock()
{
    static std::recursive_mutex m;
    return m;
}

Osglyph14_Engine_Data::Osglyph14_Engine_Data(PX_Renderer const& renderer, Font_Provider const* provider)
    : PX_Font_Engine_Data(renderer, provider)
{
    PX_Option_Table& t = options();
    auto const local = PX_Option_Enum::Local;
    PX_Add_Device_Context_Options(t);
    t.add(PX_Option(Font_Attributes_Name, local, nullptr));
    t.add(PX_Option(PX_String(L"PLDR Set ZUPLogPtr"), local, nullptr));
    find_options();
}

Osglyph14_Engine_Data::Osglyph14_Engine_Data(Osglyph14_Engine_Data const& other) : PX_Font_Engine_Data(other)
{
    find_options();
}

Osglyph14_Engine_Data::~Osglyph14_Engine_Data() = default;

void Osglyph14_Engine_Data::find_options()
{
    PX_Find_Device_Context_Options(options(), m_options);
    m_font_attributes = m_options.font_attributes;
}

Osglyph14_Engine_Data* Osglyph14_Engine_Data::copy() const
{
    return new Osglyph14_Engine_Data(*this);
}

void Osglyph14_Engine_Data::set_renderer(PX_Renderer const& renderer)
{
    PX_Font_Engine_Data::set_renderer(renderer);
    if (!renderer.empty())
        establish_configuration();
}

bool Osglyph14_Engine_Data::load_font(ZqFontHandle* handle)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return s_global_data().load_font(handle) != nullptr;
}

bool Osglyph14_Engine_Data::font_loaded(PX_Font const& font) const
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return s_global_data().font_loaded(font);
}

bool Osglyph14_Engine_Data::unload_font(ZqFontHandle* handle)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return s_global_data().unload_font(handle);
}

ZqFontHandle* Osglyph14_Engine_Data::find_font(ZqFontDescriptor const& descriptor)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return s_global_data().find_font_ref(descriptor);
}

ZqFontHandle* Osglyph14_Engine_Data::find_font(ZqFontDescriptor const& descriptor, bool&)
{
    return find_font(descriptor);
}

PX_PtrList<PX_Directory> const& Osglyph14_Engine_Data::dir_list() const
{
    return s_global_data().folders;
}

PX_PtrList<PX_Directory>& Osglyph14_Engine_Data::dir_list()
{
    return s_global_data().folders;
}

PX_Text_Attribute_Record const* Osglyph14_Engine_Data::font_attributes() const
{
    if (m_font_attributes == nullptr || !m_font_attributes->is_set())
        return nullptr;
    void const* const* p = m_font_attributes->value().pointers();
    return p != nullptr ? PX_Text_Attribute_Record_Of(p[0]) : nullptr;
}

CGContextRef Osglyph14_Engine_Data::GC() const
{
    PX_Renderer_Data const* bound = renderer();
    PX_Renderer_Data const* device = bound != nullptr ? bound->device() : nullptr;
    if (device == nullptr)
        return nullptr;
    PX_Option const* option = device->own_option_table().find(PX_String(L"Graphics Context ID"));
    void const* const* p = option != nullptr ? option->value().pointers() : nullptr;
    return p != nullptr ? static_cast<CGContextRef>(const_cast<void*>(p[0])) : nullptr;
}

double Osglyph14_Engine_Data::GetCTFontSize(PX_Rendition const& rendition) const
{
    double size = rendition.text().text_size;
    PX_Text_Attribute_Record const* record = font_attributes();
    if (record != nullptr && (record->flags & 0x6000u) != 0 && record->scales != nullptr)
        size = record->scales[1] > 0.0 ? rendition.text().text_size * record->scales[1] : rendition.text().text_scale;
    if (record != nullptr && record->oblique_angle != nullptr)
        size *= std::cos(static_cast<double>(*record->oblique_angle));
    return size;
}

CTFontRef Osglyph14_Engine_Data::CTFontCreateWithRendition(PX_Rendition const& rendition, CGFloat sx, CGFloat sy) const
{
    ZqFontHandle const* handle = rendition.text().font;
    if (handle == nullptr)
        return nullptr;
    Osglyph14* font = s_global_data().find_font_ref(handle->font_descriptor());
    if (font == nullptr || font->data()->font == nullptr)
        return nullptr;
    double const size = GetCTFontSize(rendition);
    // A size the system cannot take (NaN, infinite, not positive, huge) gives no font.
    if (!(size > 0.0 && size < 1e5) || !std::isfinite(sx) || !std::isfinite(sy))
        return nullptr;
    AutoRef<__CTFontDescriptor const> descriptor(CTFontCopyFontDescriptor(font->data()->font));
    CGAffineTransform const scale = CGAffineTransformMakeScale(sx, sy);
    return CTFontCreateWithFontDescriptor(descriptor.get(), size, &scale);
}

CGFontRef Osglyph14_Engine_Data::CGFontCreateWithRendition(PX_Rendition const& rendition) const
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition, 1.0, 1.0));
    return font ? CTFontCopyGraphicsFont(font.get(), nullptr) : nullptr;
}

CGColorRef Osglyph14_Engine_Data::CGColorCreateWithRGB32(PX_RGB32 colour)
{
    AutoRef<__CGColorSpace const> space(CGColorSpaceCreateGenericRGB());
    uint32_t const v = colour.value;
    CGFloat const rgba[4] = {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0,
                             ((v >> 24) & 0xFF) / 255.0};
    return CGColorCreate(space.get(), rgba);
}

CGSize Osglyph14_Engine_Data::get_text_spacing_delta(CTFontRef font, float spacing)
{
    wchar_t const x = L'x';
    CGGlyph glyph = 0;
    CTFontGetGlyphsForCharacters(font, &x, &glyph, 1);
    CGSize advance{0, 0};
    CTFontGetAdvancesForGlyphs(font, kCTFontOrientationHorizontal, &glyph, &advance, 1);
    return CGSize{advance.width * (spacing - 1.0), advance.height * (spacing - 1.0)};
}

CFAttributedStringRef Osglyph14_Engine_Data::apply_text_tracking(PX_Rendition const& rendition, CTFontRef font,
                                                                 CFAttributedStringRef s) const
{
    float const spacing = rendition.text().text_spacing;
    if (std::fabs(spacing - 1.0f) < 1e-6f || !std::isfinite(spacing))
        return CFAttributedStringCreateCopy(nullptr, s);
    CFMutableAttributedStringRef copy = CFAttributedStringCreateMutableCopy(nullptr, 0, s);
    CFAttributedStringSetKern(copy, CFRange{0, CFAttributedStringGetLength(s)},
                              get_text_spacing_delta(font, spacing).width);
    return copy;
}

CFAttributedStringRef Osglyph14_Engine_Data::apply_bidirectional_text(PX_Rendition const&, CFAttributedStringRef s)
{
    AutoRef<__CTLine const> line(CTLineCreateWithAttributedString(s));
    if (!line || CTLineGetGlyphRunCount(line.get()) == 0)
        return nullptr;
    CFMutableAttributedStringRef copy = CFAttributedStringCreateMutableCopy(nullptr, 0, s);
    int const direction[2] = {kCTWritingDirectionRightToLeft, kCTWritingDirectionOverride};
    for (long i = 0; i < CTLineGetGlyphRunCount(line.get()); ++i) {
        CTRunRef run = CTLineGetGlyphRunAtIndex(line.get(), i);
        if (CTRunGetStatus(run) & kCTRunStatusRightToLeft)
            CFAttributedStringSetWritingDirection(copy, CTRunGetStringRange(run), direction, 2);
    }
    return copy;
}

CFAttributedStringRef Osglyph14_Engine_Data::create_attributed_text(PX_Rendition const& rendition,
                                                                    wchar_t const* text, int count) const
{
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition, 1.0, 1.0));
    if (!font)
        return nullptr;
    AutoRef<__CGColor const> colour(CGColorCreateWithRGB32(rendition.colors().front.rgb));
    AutoRef<__CFString const> string(CFStringCreateWithWide(text, count));
    if (!string)
        return nullptr;
    AutoRef<__CFAttributedString const> plain(CFAttributedStringCreate(nullptr, string.get(), font.get(), colour.get()));
    if (!plain)
        return nullptr;
    AutoRef<__CFAttributedString const> tracked(apply_text_tracking(rendition, font.get(), plain.get()));
    return tracked ? apply_bidirectional_text(rendition, tracked.get()) : nullptr;
}

CTLineRef Osglyph14_Engine_Data::create_text_line(PX_Rendition const& rendition, wchar_t const* text, int count) const
{
    AutoRef<__CFAttributedString const> s(create_attributed_text(rendition, text, count));
    return s ? CTLineCreateWithAttributedString(s.get()) : nullptr;
}

double* Osglyph14_Engine_Data::compute_text_attributes(PX_Rendition const&, CFAttributedStringRef s) const
{
    PX_Text_Attribute_Record const* record = font_attributes();
    if (record == nullptr || record->text_box == nullptr || record->fit == nullptr)
        return nullptr;
    AutoRef<__CTLine const> line(CTLineCreateWithAttributedString(s));
    if (!line)
        return nullptr;
    PX_Point const* b = record->text_box;
    for (int k = 0; k < 4; ++k)
        if (!finite_point(b[k]))
            return nullptr;
    double const p0x = b[0].x, p0y = b[0].y, p1x = b[1].x, p1y = b[1].y, p3x = b[3].x, p3y = b[3].y;
    double const angle = std::atan2(p1y - p0y, p1x - p0x);
    double const oblique = angle + Pi / 2.0 - std::atan2(p3y - p0y, p3x - p0x);
    double qx = p3x, qy = p3y;
    if (std::fabs(oblique) > 1e-5 && std::fabs(angle) > 1e-5) {
        double const vx = p3x - p0x, vy = p3y - p0y, c = std::cos(oblique), sn = std::sin(oblique);
        qx = p0x + c * (vx * c - vy * sn);
        qy = p0y + c * (vx * sn + vy * c);
    }
    double const m = std::fabs(p0y - p1y) < 1e-5 ? (p1x - p0x) * (qy - p0y) : (p0y - p1y) * (qx - p0x);
    bool const mirrored = m < 0.0;
    double* fit = record->fit;
    fit[1] = angle;
    fit[2] = mirrored ? -oblique : oblique;
    fit[3] = mirrored ? 1.0 : 0.0;
    return fit;
}

CFAttributedStringRef Osglyph14_Engine_Data::apply_text_width_factor(PX_Rendition const& rendition, float w,
                                                                     CFAttributedStringRef s) const
{
    if (std::fabs(w - 1.0f) < 1e-12f)
        return CFAttributedStringCreateCopy(nullptr, s);
    AutoRef<__CTFont const> font(CTFontCreateWithRendition(rendition, w, 1.0));
    if (!font)
        return nullptr;
    CFMutableAttributedStringRef copy = CFAttributedStringCreateMutableCopy(nullptr, 0, s);
    CFAttributedStringSetFont(copy, CFRange{0, CFAttributedStringGetLength(s)}, font.get());
    return copy;
}

void Osglyph14_Engine_Data::set_clip_path(PX_Rendition const& rendition, CGContextRef ctx)
{
    AutoRef<__CGPath> path(CGPathCreateMutable());
    PX_Contour_Set const& complex = rendition.transform().complex_clip;
    if (!complex.empty() && complex->points != nullptr && complex->point_count > 0) {
        for (int i = 0; i < complex->point_count; ++i) {
            PX_Point const& p = complex->points[i];
            if (i == 0)
                CGPathMoveToPoint(path.get(), nullptr, p.x, p.y);
            else
                CGPathAddLineToPoint(path.get(), nullptr, p.x, p.y);
        }
    } else {
        PX_Int_Rectangle const& r = rendition.transform().hard_clip;
        CGPathMoveToPoint(path.get(), nullptr, r.left, r.bottom);
        CGPathAddLineToPoint(path.get(), nullptr, r.right, r.bottom);
        CGPathAddLineToPoint(path.get(), nullptr, r.right, r.top);
        CGPathAddLineToPoint(path.get(), nullptr, r.left, r.top);
    }
    CGPathCloseSubpath(path.get());
    CGContextAddPath(ctx, path.get());
    CGContextClip(ctx);
}

void Osglyph14_Engine_Data::apply_coordinate_transformation(PX_DCI_Point const& pen, CFAttributedStringRef s,
                                                            double const* fit, CGContextRef ctx) const
{
    AutoRef<__CTLine const> line(CTLineCreateWithAttributedString(s));
    if (!line)
        return;
    CGContextTranslateCTM(ctx, pen.x, pen.y);
    PX_Text_Attribute_Record const* record = font_attributes();
    double const w = record != nullptr && record->width_factor != nullptr ? *record->width_factor : 1.0;
    double const shear = std::tan(fit[2]) / w;
    CGContextSetTextMatrix(ctx, CGAffineTransform{1, 0, shear, fit[3] == 1.0 ? -1.0 : 1.0, 0, 0});
    CGContextRotateCTM(ctx, fit[1]);
}

void Osglyph14_Engine_Data::log_font_changed(CTLineRef line, CFAttributedStringRef s, Osglyph14_Font_Log log)
{
    if (log == nullptr || CTLineGetGlyphRunCount(line) == 0 || CFAttributedStringGetLength(s) == 0)
        return;
    AutoRef<__CFString const> asked(CTFontCopyFullName(CFAttributedStringGetFont(s, 0)));
    AutoRef<__CFString const> used(CTFontCopyFullName(CTRunGetFont(CTLineGetGlyphRunAtIndex(line, 0))));
    std::wstring const a = cf_utils::FromCFString(asked.get()), u = cf_utils::FromCFString(used.get());
    if (wcscasecmp(a.c_str(), u.c_str()) != 0)
        log(a.c_str(), u.c_str());
}

void Osglyph14_Engine_Data::draw_text_line(CFAttributedStringRef s, CGContextRef ctx) const
{
    AutoRef<__CTLine const> line(CTLineCreateWithAttributedString(s));
    if (!line)
        return;
    if (PX_Option const* o = options().find(PX_String(L"PLDR Set ZUPLogPtr"))) {
        void const* const* p = o->value().pointers();
        if (p != nullptr && p[0] != nullptr)
            log_font_changed(line.get(), s, reinterpret_cast<Osglyph14_Font_Log>(const_cast<void*>(p[0])));
    }
    CTLineDraw(line.get(), ctx);
}

void Osglyph14_Engine_Data::draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text,
                                         int count)
{
    std::wstring wide;
    if (!from_utf8(text, count, wide))
        return;  // invalid UTF-8 draws nothing
    draw_2d_text(rendition, at, wide.c_str(), static_cast<int>(wide.size()));
}

void Osglyph14_Engine_Data::draw_2d_text(PX_Rendition const& rendition, PX_DCI_Point const& pen, wchar_t const* text,
                                         int count)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    count = PX_Text_Count(text, count);
    CGContextRef ctx = GC();
    PX_Text_Attribute_Record const* record = font_attributes();
    // Drawing needs the context and a record with width factor, box and fit.
    if (count == 0 || ctx == nullptr || record == nullptr || record->width_factor == nullptr ||
        record->text_box == nullptr || record->fit == nullptr)
        return;
    float const w = *record->width_factor;
    if (!std::isfinite(w) || w == 0.0f)
        return;
    CGContextSaveGState(ctx);
    AutoRef<__CFAttributedString const> s(create_attributed_text(rendition, text, count));
    double* fit = s ? compute_text_attributes(rendition, s.get()) : nullptr;
    AutoRef<__CFAttributedString const> t(fit != nullptr ? apply_text_width_factor(rendition, w, s.get()) : nullptr);
    if (t) {
        set_clip_path(rendition, ctx);
        apply_coordinate_transformation(pen, t.get(), fit, ctx);
        draw_text_line(t.get(), ctx);
    }
    CGContextRestoreGState(ctx);
}

bool Osglyph14_Engine_Data::get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, wchar_t const* text,
                                            PX_Point* box, bool flag, PX_Extent_Metrics* metrics)
{
    if (text == nullptr)
        return false;
    return get_text_extent(rendition, at, text, static_cast<int>(std::wcslen(text)), box, flag, metrics);
}

bool Osglyph14_Engine_Data::get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text,
                                            int count, PX_Point* box, bool flag, PX_Extent_Metrics* metrics)
{
    std::wstring wide;
    if (!from_utf8(text, count, wide))
        return false;
    return get_text_extent(rendition, at, wide.c_str(), static_cast<int>(wide.size()), box, flag, metrics);
}

bool Osglyph14_Engine_Data::get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const& at, char const* text,
                                            PX_Point* box, bool flag, PX_Extent_Metrics* metrics)
{
    return get_text_extent(rendition, at, text, -1, box, flag, metrics);
}

bool Osglyph14_Engine_Data::get_text_extent(PX_Rendition const& rendition, PX_DCI_Point const&, wchar_t const* text,
                                            int count, PX_Point* box, bool, PX_Extent_Metrics* metrics)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    count = PX_Text_Count(text, count);
    if (count == 0)
        return false;
    AutoRef<__CTLine const> line(create_text_line(rendition, text, count));
    if (!line)
        return false;
    CGFloat ascent = 0, descent = 0, leading = 0;
    double const width = CTLineGetTypographicBounds(line.get(), &ascent, &descent, &leading);
    double const trailing = CTLineGetTrailingWhitespaceWidth(line.get());
    if (box != nullptr) {
        float const h = static_cast<float>(ascent + descent + leading), wd = static_cast<float>(width);
        box[0] = PX_Point{0, 0, 0};
        box[1] = PX_Point{wd, 0, 0};
        box[2] = PX_Point{wd, h, 0};
        box[3] = PX_Point{0, h, 0};
    }
    if (metrics != nullptr) {
        metrics->ascent = static_cast<float>(ascent);
        metrics->descent = static_cast<float>(descent);
        metrics->leading_width = static_cast<float>(leading);
        metrics->trailing_width = static_cast<float>(trailing);
        if (metrics->widths != nullptr && CTLineGetGlyphRunCount(line.get()) > 0) {
            CTRunRef run = CTLineGetGlyphRunAtIndex(line.get(), 0);
            long const n = std::min<long>(CTRunGetGlyphCount(run), count);  // never more than count widths
            for (long i = 0; i < n; ++i)
                metrics->widths[i] =
                    static_cast<float>(CTRunGetTypographicBounds(run, CFRange{i, 1}, nullptr, nullptr, nullptr));
        }
    }
    return true;
}

bool Osglyph14_Engine_Data::get_font_design_metrics(PX_Rendition const& rendition, PX_Font_Metrics* m)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    if (m == nullptr)
        return false;
    AutoRef<__CGFont const> g(CGFontCreateWithRendition(rendition));
    if (!g)
        return false;
    float const u = static_cast<float>(CGFontGetUnitsPerEm(g.get()));
    float const a = static_cast<float>(CGFontGetAscent(g.get())), d = static_cast<float>(CGFontGetDescent(g.get()));
    float const l = static_cast<float>(CGFontGetLeading(g.get()));
    m->em_size = u;
    m->design_height = u;
    m->cap_height = static_cast<float>(CGFontGetCapHeight(g.get()));
    m->height = a - d;
    m->ascent = a;
    m->descent = -d;
    m->internal_leading = a - d - u;
    m->line_spacing = a - d + l;
    m->italic_angle = static_cast<float>(CGFontGetItalicAngle(g.get()));
    m->first_char = 0;
    m->last_char = 0;
    m->default_char = 31;
    m->break_char = 32;
    return true;
}

int Osglyph14_Engine_Data::find_glyph(PX_Rendition const& rendition, unsigned short glyph)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    AutoRef<__CGFont const> g(CGFontCreateWithRendition(rendition));
    if (!g)
        return 0;
    AutoRef<__CFString const> name(CGFontCopyGlyphNameForGlyph(g.get(), glyph));
    return name ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) PX_Font_Engine_Data* PV_Font_Engine(
    PX_Renderer const& renderer, Morvane::Plandra::PAL::IFontProvider const* provider)
{
    return new Osglyph14_Engine_Data(renderer, provider);
}
