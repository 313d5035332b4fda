#include "testing/Recording_Renderer.h"

#include "pexal/PX_Shared_Image.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace cgtest {

int Recorded_Call::width() const
{
    return points.size() >= 2 ? int(points[1].x - points[0].x) + 1 : 0;
}

int Recorded_Call::height() const
{
    return points.size() >= 2 ? int(points[0].y - points[1].y) + 1 : 0;
}

namespace {

// What a slot's colour pointer covers.
bool is_image_slot(int slot) { return slot >= 96 && slot <= 109; }

int colour_count(int slot, int count, bool flag)
{
    if (count < 0)
        return 1;
    if (slot >= 15 && slot <= 19)  // colorized polytriangles: one per triangle
        return flag ? 1 : (count > 2 ? count - 2 : 0);
    if (slot >= 40 && slot <= 44)  // colorized polylines: one per segment
        return flag ? 1 : (count > 1 ? count - 1 : 0);
    if (slot >= 64 && slot <= 67)  // colorized polymarkers: one per marker
        return flag ? 1 : count;
    if (slot >= 72 && slot <= 75)  // polygons: one colour
        return 1;
    return count;  // per vertex
}

// Bytes per pixel (bits for bitonal: 0) of an image slot.
int image_pixel_bytes(int slot)
{
    switch (slot) {
    case 96: case 97: case 98: case 99: return 4;
    case 100: case 101: case 102: case 103: return 1;
    case 104: case 105: return 0;
    case 106: case 107: return 2;
    default: return 8;
    }
}

// Argument collector: looks at each argument in order.
struct Collector {
    Recorded_Call& call;
    bool seen_pointer = false;
    bool seen_points = false;
    void const* colour_pointer = nullptr;
    int row_bytes = 0;
    bool have_row_bytes = false;
    void const* pixels = nullptr;

    template <class P>
    void add_points(P const* p)
    {
        if (p == nullptr)
            return;
        int const n = (call.count >= 0 && !seen_points) ? call.count : (call.count >= 0 ? 0 : 1);
        for (int i = 0; i < n; ++i)
            call.points.push_back(PX_Point_D{double(p[i].x), double(p[i].y), double(p[i].z)});
        if (call.count >= 0)
            seen_points = true;
    }

    void operator()(int v)
    {
        if (!seen_pointer && call.count < 0 && call.points.empty())
            call.count = v;
        else {
            if (is_image_slot(call.slot) && !have_row_bytes) {
                row_bytes = v;
                have_row_bytes = true;
            }
            call.numbers.push_back(v);
        }
    }
    void operator()(double v) { call.numbers.push_back(v); }
    void operator()(bool v) { call.flag = v; }
    void operator()(PX_Point const* p) { seen_pointer = true; add_points(p); }
    void operator()(PX_DCI_Point const* p) { seen_pointer = true; add_points(p); }
    void operator()(PX_Point_D const* p) { seen_pointer = true; add_points(p); }
    void operator()(PX_RGB32 const* c)
    {
        seen_pointer = true;
        if (is_image_slot(call.slot))
            pixels = c;
        else
            colour_pointer = c;
    }
    void operator()(PX_CMYK32 const* c) { seen_pointer = true; pixels = c; }
    void operator()(unsigned char const* c) { seen_pointer = true; pixels = c; }
    void operator()(unsigned short const* c) { seen_pointer = true; pixels = c; }
    void operator()(unsigned long const* c) { seen_pointer = true; pixels = c; }
    void operator()(PX_Packing const* p)
    {
        seen_pointer = true;
        call.packing = p != nullptr ? p->code : 0;
    }
    void operator()(PX_Bitonal_Format const* f)
    {
        seen_pointer = true;
        call.bitonal_format = f != nullptr ? f->code : 0;
    }
    void operator()(PX_Image_Format const* f)
    {
        seen_pointer = true;
        call.numbers.push_back(f != nullptr ? f->code : -1);
    }
    void operator()(PX_Shared_Image const* image)
    {
        seen_pointer = true;
        if (image != nullptr && image->data() != nullptr) {
            call.numbers.push_back(image->data()->format.code);
            call.numbers.push_back(image->data()->width);
            call.numbers.push_back(image->data()->height);
        }
    }
    template <class T>
    void operator()(T const*)
    {
        seen_pointer = true;
    }
    template <class T>
    void operator()(T*)
    {
        seen_pointer = true;
    }

    void finish()
    {
        if (colour_pointer != nullptr) {
            call.has_colours = true;
            auto const* c = static_cast<PX_RGB32 const*>(colour_pointer);
            int const n = colour_count(call.slot, call.count, call.flag);
            call.colours.assign(c, c + n);
        }
        if (is_image_slot(call.slot) && pixels != nullptr) {
            int const w = call.width(), h = call.height();
            if (w <= 0 || h <= 0 || long(w) * long(h) > (1L << 24))
                return;
            int const bpp = image_pixel_bytes(call.slot);
            std::size_t const row = bpp == 0 ? std::size_t(w + 7) / 8 : std::size_t(w) * bpp;
            call.bytes.resize(row * std::size_t(h));
            for (int i = 0; i < h; ++i)
                std::memcpy(call.bytes.data() + row * i,
                            static_cast<unsigned char const*>(pixels) + std::ptrdiff_t(i) * row_bytes, row);
        }
    }
};

template <int Slot, class F>
struct Logger;

// Slots with a rendition.
template <int Slot, class... A>
struct Logger<Slot, void (*)(PX_Renderer_Data const*, PX_Rendition const*, A...)> {
    static void call(PX_Renderer_Data const* owner, PX_Rendition const* r, A... a)
    {
        auto* self = static_cast<Recording_Renderer*>(const_cast<PX_Renderer_Data*>(owner));
        Recorded_Call c;
        c.slot = Slot;
        if (r != nullptr)
            c.rendition.emplace(*r);
        Collector k{c};
        (k(a), ...);
        k.finish();
        self->calls.push_back(std::move(c));
        if (self->pass_on()) {
            PX_Action_Entry const& e = self->original(Slot);
            if (e.function != nullptr)
                e.template typed<Slot>()(e.owner, r, a...);
        }
    }
};

// The frame-buffer slots, without a rendition.
template <int Slot, class A0, class... A>
struct Logger<Slot, void (*)(PX_Renderer_Data const*, A0, A...)> {
    static void call(PX_Renderer_Data const* owner, A0 a0, A... a)
    {
        auto* self = static_cast<Recording_Renderer*>(const_cast<PX_Renderer_Data*>(owner));
        Recorded_Call c;
        c.slot = Slot;
        Collector k{c};
        k(a0);
        (k(a), ...);
        k.finish();
        self->calls.push_back(std::move(c));
        if (self->pass_on()) {
            PX_Action_Entry const& e = self->original(Slot);
            if (e.function != nullptr)
                e.template typed<Slot>()(e.owner, a0, a...);
        }
    }
};

template <int Slot>
PX_Action_Routine logger_of()
{
    using F = typename PX_Action_Function<Slot>::type;
    return reinterpret_cast<PX_Action_Routine>(static_cast<F>(&Logger<Slot, F>::call));
}

template <int... S>
PX_Action_Routine logger_for(int slot, std::integer_sequence<int, S...>)
{
    static PX_Action_Routine const table[] = {logger_of<S>()...};
    return table[slot];
}

}  // namespace

Recording_Renderer::Recording_Renderer(int width, int height, std::initializer_list<int> slots, int color_system)
{
    own_renderer_options().set_window_size(PX_Int_XY{width, height});
    device_renderer_options().set_color_system(color_system);
    own_renderer_options().set_color_system(color_system);
    for (int i = 0; i < PX_Action::Count; ++i)
        m_original[i] = action(i);
    for (int s : slots)
        record(s);
}

PX_Pointer<Recording_Renderer> Recording_Renderer::make(int width, int height, std::initializer_list<int> slots,
                                                        int color_system)
{
    PX_Pointer<Recording_Renderer> r(new Recording_Renderer(width, height, slots, color_system));
    r->establish_all();
    return r;
}

void Recording_Renderer::record(int slot)
{
    if (slot < 0 || slot >= PX_Action::Count)
        return;
    if (actions()[slot].owner != this ||
        actions()[slot].function != logger_for(slot, std::make_integer_sequence<int, PX_Action::Count>()))
        m_original[slot] = action(slot);
    actions()[slot] = PX_Action_Entry{this, logger_for(slot, std::make_integer_sequence<int, PX_Action::Count>()), 0,
                                      PX_Action_Entry::Own};
}

std::vector<Recorded_Call const*> Recording_Renderer::calls_of(int slot) const
{
    std::vector<Recorded_Call const*> out;
    for (Recorded_Call const& c : calls)
        if (c.slot == slot)
            out.push_back(&c);
    return out;
}

long Recording_Renderer::points_of(int slot) const
{
    long n = 0;
    for (Recorded_Call const& c : calls)
        if (c.slot == slot)
            n += long(c.points.size());
    return n;
}

}  // namespace cgtest
