#include "MeshTestSupport.h"

#include "pexal/PX_Renderer_Options.h"

#include <cstdio>

namespace meshtest {

namespace {

template <class P>
void put_points(Call& c, int n, P const* p)
{
    if (p == nullptr)
        return;
    for (int i = 0; i < n; ++i)
        c.points.push_back(PX_Point_D{double(p[i].x), double(p[i].y), double(p[i].z)});
}

Recorder* self(PX_Renderer_Data const* owner) { return static_cast<Recorder*>(const_cast<PX_Renderer_Data*>(owner)); }

// Counts the call (and throws when asked); null when calls are not kept.
#define LOG_CALL(slot, r, n)                      \
    Call* const logged = self(owner)->log(slot, r, n); \
    if (logged == nullptr)                         \
        return;                                    \
    Call& c = *logged

template <int Slot, class P>
void plain(PX_Renderer_Data const* owner, PX_Rendition const* r, int n, P const* p)
{
    LOG_CALL(Slot, r, n);
    put_points(c, n, p);
    if constexpr (Slot == 11)
        self(owner)->check_dc(r, n, p);
}

template <int Slot, class P>
void colorized(PX_Renderer_Data const* owner, PX_Rendition const* r, int n, P const* p, PX_RGB32 const* col,
               bool one)
{
    LOG_CALL(Slot, r, n);
    put_points(c, n, p);
    c.one = one;
    c.has_colours = col != nullptr;
    if (col != nullptr)
        c.colours.assign(col, col + (one ? 1 : std::max(0, n - 2)));
    if constexpr (Slot == 16)
        self(owner)->check_dc(r, n, p);
}

template <int Slot, class P>
void gouraud(PX_Renderer_Data const* owner, PX_Rendition const* r, int n, P const* p, PX_RGB32 const* col)
{
    LOG_CALL(Slot, r, n);
    put_points(c, n, p);
    c.has_colours = col != nullptr;
    if (col != nullptr)
        c.colours.assign(col, col + n);
    if constexpr (Slot == 21)
        self(owner)->check_dc(r, n, p);
}

template <int Slot, class P, class W>
void phong(PX_Renderer_Data const* owner, PX_Rendition const* r, int n, P const* p, PX_Vector const* normals,
           PX_RGB32 const* col, W const* world, float const* w)
{
    LOG_CALL(Slot, r, n);
    put_points(c, n, p);
    c.has_colours = col != nullptr;
    if (col != nullptr)
        c.colours.assign(col, col + n);
    c.has_normals = normals != nullptr;
    if (normals != nullptr)
        c.normals.assign(normals, normals + n);
    c.has_world = world != nullptr;
    if (world != nullptr)
        for (int i = 0; i < n; ++i)
            c.world.push_back(PX_Point_D{double(world[i].x), double(world[i].y), double(world[i].z)});
    c.has_w = w != nullptr;
    if (w != nullptr)
        c.w.assign(w, w + n);
    if constexpr (Slot == 26)
        self(owner)->check_dc(r, n, p);
}

template <int Slot, class P>
void textured(PX_Renderer_Data const* owner, PX_Rendition const* r, int n, P const* p, PX_RGB32 const* col,
              PX_Parameter const* par, int width, float const* w, PX_Vector const* normals)
{
    LOG_CALL(Slot, r, n);
    put_points(c, n, p);
    c.has_colours = col != nullptr;
    if (col != nullptr)
        c.colours.assign(col, col + n);
    c.has_parameters = par != nullptr;
    c.width = width;
    if (par != nullptr && width > 0)
        c.parameters.assign(par, par + std::ptrdiff_t(n) * width);
    c.has_w = w != nullptr;
    if (w != nullptr)
        c.w.assign(w, w + n);
    c.has_normals = normals != nullptr;
    if (normals != nullptr)
        c.normals.assign(normals, normals + n);
    if constexpr (Slot == 31)
        self(owner)->check_dc(r, n, p);
}

// The first argument array of a call holding a NaN, or null.
char const* nan_in(Call const& c)
{
    for (auto const& p : c.points)
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
            return "points";
    for (auto const& p : c.world)
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
            return "world points";
    for (auto const& v : c.normals)
        if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z))
            return "normals";
    for (float w : c.w)
        if (std::isnan(w))
            return "w values";
    return nullptr;
}

}  // namespace

Recorder::Recorder(int width, int height)
{
    own_renderer_options().set_window_size(PX_Int_XY{width, height});
}

PX_Pointer<Recorder> Recorder::make(int width, int height)
{
    PX_Pointer<Recorder> r(new Recorder(width, height));
    r->establish_all();
    r->set_action<10>(&plain<10, PX_Point>);
    r->set_action<11>(&plain<11, PX_Point>);
    r->set_action<14>(&plain<14, PX_Point_D>);
    r->set_action<15>(&colorized<15, PX_Point>);
    r->set_action<16>(&colorized<16, PX_Point>);
    r->set_action<19>(&colorized<19, PX_Point_D>);
    r->set_action<20>(&gouraud<20, PX_Point>);
    r->set_action<21>(&gouraud<21, PX_Point>);
    r->set_action<24>(&gouraud<24, PX_Point_D>);
    r->set_action<25>(&phong<25, PX_Point, PX_Point>);
    r->set_action<26>(&phong<26, PX_Point, PX_Point>);
    r->set_action<29>(&phong<29, PX_Point_D, PX_Point_D>);
    r->set_action<30>(&textured<30, PX_Point>);
    r->set_action<31>(&textured<31, PX_Point>);
    r->set_action<34>(&textured<34, PX_Point_D>);
    return r;
}

Call* Recorder::log(int slot, PX_Rendition const* r, int count)
{
    ++call_number;
    if (throw_at > 0 && call_number == throw_at)
        throw std::runtime_error("action failed");
    finish();
    if (silent)
        return nullptr;
    if (!keep)
        calls.clear();
    calls.emplace_back();
    Call& c = calls.back();
    c.slot = slot;
    c.count = count;
    c.planes = r != nullptr && !r->misc().cutting_planes.empty();
    return &c;
}

void Recorder::check_dc(PX_Rendition const* r, int count, PX_Point const* p)
{
    PX_Int_Rectangle const& clip = r->transform().hard_clip;
    for (int i = 0; i < count; ++i)
        if (!(p[i].x >= float(clip.left) && p[i].x <= float(clip.right) && p[i].y >= float(clip.bottom) &&
              p[i].y <= float(clip.top))) {
            char text[128];
            std::snprintf(text, sizeof text, "DC point outside the clip: %g %g", double(p[i].x), double(p[i].y));
            problems.push_back(text);
        }
}

void Recorder::finish()
{
    if (calls.empty())
        return;
    if (char const* what = nan_in(calls.back()))
        problems.push_back(std::string("NaN in the ") + what + " of slot " + std::to_string(calls.back().slot));
}

std::vector<Call const*> Recorder::of(int slot) const
{
    std::vector<Call const*> out;
    for (Call const& c : calls)
        if (c.slot == slot)
            out.push_back(&c);
    return out;
}

long Recorder::triangles() const
{
    long t = 0;
    for (Call const& c : calls)
        t += std::max(0, c.count - 2);
    return t;
}

PX_Rendition rendition(Recorder const* device)
{
    PX_Rendition r(device);
    PX_Transform_Data* t = r.writeable_transform();
    float const m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}};
    PX_Matrix device_matrix;
    device_matrix.allocate(PX_Precision{0}, true);
    device_matrix.single_body()->set_as_4x4(m);
    t->object_to_device = device_matrix;
    PX_Matrix projected;
    projected.allocate(PX_Precision{0}, true);
    t->object_to_projected = projected;
    t->world_to_device = projected;
    t->modelling_matrix = PX_Matrix();
    t->scaled_wlimit = 0.5;
    t->hard_clip = PX_Int_Rectangle{0, 99, 0, 99};
    return r;
}

PX_Texture Counting_Shader::diffuse_texture() const
{
    if (!m_textured)
        return PX_Texture();
    return PX_Procedural_Wood_Texture();
}

PX_RGBA Counting_Shader::shade(PX_Rendition const*, PX_Vector const* normal, PX_Point const* point,
                               PX_RGBA const* color, PX_Parameter const*, int, PX_Vector const*) const
{
    ++calls;
    if ((normal != nullptr && (std::isnan(normal->x) || std::isnan(normal->y) || std::isnan(normal->z))) ||
        (point != nullptr && (std::isnan(point->x) || std::isnan(point->y) || std::isnan(point->z))))
        ++nan_inputs;
    PX_RGBA c = color != nullptr ? *color : PX_RGBA{0.5f, 0.5f, 0.5f, 1.0f};
    float k = 1.0f;
    if (normal != nullptr && std::isfinite(normal->z))
        k = 0.25f + 0.75f * std::fabs(normal->z);
    return PX_RGBA{c.red * k, c.green * k, c.blue * k, c.alpha};
}

void add_light(PX_Rendition& r)
{
    r.writeable_colors()->lights = PX_Light_Set(PX_Distant_Light(PX_Vector{0.0f, 0.0f, -1.0f}));
}

std::vector<int> natural_list(int n)
{
    std::vector<int> l{0, 1};
    for (int i = 2; i < n; ++i) {
        l.push_back(i);
        l.push_back(i - 2);
    }
    l[l.size() - 2] = -l[l.size() - 2] - 1;
    l.back() = -l.back() - 1;
    return l;
}

}  // namespace meshtest
