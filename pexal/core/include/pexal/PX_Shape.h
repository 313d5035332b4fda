#pragma once
// Shape engines and user shapes. A rendition refers to a user shape through its
// line (pattern 36), face (pattern 76) or marker (symbol 40) record; the standard
// routines then hand the whole primitive to the shape's engine. The engine base
// class draws every primitive in the plain form of its attribute through the
// renderer's integer-point 2D actions; derived engines override what they draw.

#include "pexal/PX_Object.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Renderer_Data;
class PX_Rendition;
class PX_Shape_Engine_Data;

// Where a drawing operation's colours come from: -1 uncoloured, 0 colorized
// (the action's bool true), 1 colorized (bool false), 2 Gouraud, 3 Phong.
typedef int32_t PX_Shape_Color;

// Body of a user shape: the engine (not counted: it outlives its shapes) and the
// engine's id of the shape.
class PX_Shape_Data : public PX_Counted {
public:
    PX_Shape_Data(PX_Shape_Engine_Data const* e, int id) : engine(e), shape_id(id) {}
    PX_Shape_Data(PX_Shape_Data const& other) = default;
    PX_Shape_Data& operator=(PX_Shape_Data const&) = delete;
    ~PX_Shape_Data() override;
    PX_Shape_Data* copy() const override;

    PX_Shape_Engine_Data const* engine;
    int32_t shape_id;
};

class PX_Line_Shape_Data : public PX_Shape_Data {
public:
    using PX_Shape_Data::PX_Shape_Data;
    PX_Line_Shape_Data(PX_Line_Shape_Data const& other) = default;
    ~PX_Line_Shape_Data() override;
    PX_Line_Shape_Data* copy() const override;
};

class PX_Fill_Shape_Data : public PX_Shape_Data {
public:
    using PX_Shape_Data::PX_Shape_Data;
    PX_Fill_Shape_Data(PX_Fill_Shape_Data const& other) = default;
    ~PX_Fill_Shape_Data() override;
    PX_Fill_Shape_Data* copy() const override;
};

class PX_Marker_Shape_Data : public PX_Shape_Data {
public:
    using PX_Shape_Data::PX_Shape_Data;
    PX_Marker_Shape_Data(PX_Marker_Shape_Data const& other) = default;
    ~PX_Marker_Shape_Data() override;
    PX_Marker_Shape_Data* copy() const override;
};

// Handles of the three shape kinds (empty by default; copies share the body).
template <class Body>
class PX_Shape_Handle {
public:
    PX_Shape_Handle() = default;
    PX_Shape_Handle(PX_Shape_Engine_Data const* engine, int id) : m_body(new Body(engine, id)) {}

    Body* data() const { return m_body.get(); }
    Body* operator->() const { return m_body.get(); }
    bool empty() const { return !m_body; }
    PX_Shape_Engine_Data const* engine() const { return m_body ? m_body->engine : nullptr; }
    int shape_id() const { return m_body ? m_body->shape_id : 0; }
    bool same_body(PX_Shape_Handle const& other) const { return m_body.get() == other.m_body.get(); }
    void release() { m_body.release(); }

private:
    PX_Pointer<Body> m_body;
};

class PX_Line_Shape : public PX_Shape_Handle<PX_Line_Shape_Data> {
public:
    using PX_Shape_Handle::PX_Shape_Handle;
};
class PX_Fill_Shape : public PX_Shape_Handle<PX_Fill_Shape_Data> {
public:
    using PX_Shape_Handle::PX_Shape_Handle;
};
class PX_Marker_Shape : public PX_Shape_Handle<PX_Marker_Shape_Data> {
public:
    using PX_Shape_Handle::PX_Shape_Handle;
};

// Base of shape engines. The default drawing operations switch a private copy of
// the rendition to the plain form of the attribute concerned (solid line, solid
// face, marker symbol 4) and call the renderer's integer-point 2D actions.
class PX_Shape_Engine_Data : public PX_Counted {
public:
    PX_Shape_Engine_Data() = default;
    PX_Shape_Engine_Data(PX_Shape_Engine_Data const&) = delete;
    PX_Shape_Engine_Data& operator=(PX_Shape_Engine_Data const&) = delete;
    ~PX_Shape_Engine_Data() override;

    // Engines are not copied: the base returns no body.
    PX_Counted* copy() const override;
    // Supplied by every concrete engine.
    virtual void prepare() = 0;

    virtual PX_Line_Shape line_shape(int id) const;
    virtual PX_Fill_Shape fill_shape(int id) const;
    virtual PX_Marker_Shape marker_shape(int id) const;

    // Float-point forms: round the points and call the integer form.
    virtual void draw_2d_polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                 PX_Point const* points, PX_RGB32 const* color) const;
    virtual void draw_2d_polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                      PX_Point const* points, PX_RGB32 const* colors, PX_Shape_Color const& kind,
                                      PX_Parameter const* parameters, int parameter_width, float const* values,
                                      PX_Vector const* normals) const;
    virtual void draw_2d_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                  PX_Point const* points, PX_RGB32 const* colors, PX_Shape_Color const& kind,
                                  PX_Parameter const* parameters, int parameter_width, float const* values,
                                  PX_Vector const* normals) const;
    virtual void draw_2d_polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                    PX_Point const* points, PX_RGB32 const* colors, PX_Shape_Color const& kind,
                                    PX_Parameter const* parameters, int parameter_width,
                                    PX_Vector const* normals) const;

    // Integer-point forms: the plain-form drawing.
    virtual void draw_2d_polygon(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                 PX_DCI_Point const* points, PX_RGB32 const* color) const;
    virtual void draw_2d_polytriangle(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                      PX_DCI_Point const* points, PX_RGB32 const* colors, PX_Shape_Color const& kind,
                                      PX_Parameter const* parameters, int parameter_width, float const* values,
                                      PX_Vector const* normals) const;
    virtual void draw_2d_polyline(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                  PX_DCI_Point const* points, PX_RGB32 const* colors, PX_Shape_Color const& kind,
                                  PX_Parameter const* parameters, int parameter_width, float const* values,
                                  PX_Vector const* normals) const;
    virtual void draw_2d_polymarker(PX_Renderer_Data const* renderer, PX_Rendition const* rendition, int count,
                                    PX_DCI_Point const* points, PX_RGB32 const* colors, PX_Shape_Color const& kind,
                                    PX_Parameter const* parameters, int parameter_width,
                                    PX_Vector const* normals) const;

    // Counted handle set and used by derived engines; released by the destructor.
    PX_Pointer<PX_Counted> engine_data;
};

// Rounds a float coordinate as the shape engines do: trunc(v + 0.5) for v >= 0,
// trunc(v - 0.49999899) below 0. Values beyond the 32-bit range are clamped to
// it and a NaN gives 0, so that no conversion overflows.
inline int32_t PV_Round_Shape_Coordinate(float v)
{
    if (!(v == v))
        return 0;
    float const r = v >= 0.0f ? v + 0.5f : v - 0.49999899f;
    if (r >= 2147483520.0f)
        return 2147483520;
    if (r <= -2147483520.0f)
        return -2147483520;
    return static_cast<int32_t>(r);
}
