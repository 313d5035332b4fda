#pragma once
// Test helpers for the shaded and textured routines: a shader that logs what
// it is given and answers with a colour derived from it.

#include "pexal/PX_Material.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Span.h"
#include "pexal/PX_Texture.h"

#include <mutex>
#include <vector>

namespace shade_test {

struct Shade_Call {
    bool has_normal = false, has_point = false, has_colour = false, has_parameters = false, has_reference = false;
    PX_Vector normal{};
    PX_Point point{};
    PX_RGBA colour{};
    PX_Parameter parameter{};
    int count = 0;
    PX_Vector reference{};
};

// Answers with a fixed colour, or (when echo is set) with the colour it was
// given; logs every call.
class Logging_Shader_Data : public PX_Shader_Data {
public:
    Logging_Shader_Data() = default;
    Logging_Shader_Data(Logging_Shader_Data const& o) : PX_Shader_Data(o), answer(o.answer), echo(o.echo) {}
    Logging_Shader_Data* copy() const override { return new Logging_Shader_Data(*this); }
    PX_Texture diffuse_texture() const override { return texture; }
    PX_RGBA shade(PX_Rendition const*, PX_Vector const* normal, PX_Point const* point, PX_RGBA const* colour,
                  PX_Parameter const* parameters, int count, PX_Vector const* reference) const override
    {
        Shade_Call c;
        c.has_normal = normal != nullptr;
        if (normal)
            c.normal = *normal;
        c.has_point = point != nullptr;
        if (point)
            c.point = *point;
        c.has_colour = colour != nullptr;
        if (colour)
            c.colour = *colour;
        c.has_parameters = parameters != nullptr;
        if (parameters)
            c.parameter = parameters[0];
        c.count = count;
        c.has_reference = reference != nullptr;
        if (reference)
            c.reference = *reference;
        std::lock_guard<std::mutex> lock(m_guard);
        calls.push_back(c);
        if (echo && colour)
            return *colour;
        return answer;
    }

    PX_RGBA answer{1.0f, 0.5f, 0.0f, 1.0f};
    bool echo = false;
    PX_Texture texture;
    mutable std::vector<Shade_Call> calls;

private:
    mutable std::mutex m_guard;
};

class Logging_Shader : public PX_Shader {
public:
    Logging_Shader() : PX_Shader(new Logging_Shader_Data) {}
    Logging_Shader_Data* body() const { return static_cast<Logging_Shader_Data*>(m_body.get()); }
};

inline PX_Span span(int x0, int x1)
{
    PX_Span s{};
    s.start.x = uint32_t(x0) << 16;
    s.end.x = uint32_t(x1) << 16;
    s.start.w = s.end.w = 1.0f;
    return s;
}

inline void set_colour(PX_Span_End& e, unsigned r, unsigned g, unsigned b, unsigned a)
{
    e.red = r << 16;
    e.green = g << 16;
    e.blue = b << 16;
    e.alpha = a << 16;
}

}  // namespace shade_test
