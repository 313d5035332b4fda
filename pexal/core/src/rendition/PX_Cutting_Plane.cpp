#include "pexal/PX_Cutting_Plane.h"

#include "pexal/PX_Matrix.h"

PX_Cutting_Plane_Data::PX_Cutting_Plane_Data(PX_Plane const& p)
    : plane(p), plane_d{p.a, p.b, p.c, p.d}, screen_plane{}
{
}

PX_Cutting_Plane_Data::PX_Cutting_Plane_Data(PX_Plane_D const& p)
    : plane{static_cast<float>(p.a), static_cast<float>(p.b), static_cast<float>(p.c), static_cast<float>(p.d)},
      plane_d(p), screen_plane{}
{
}

PX_Cutting_Plane_Data::~PX_Cutting_Plane_Data() = default;

PX_Cutting_Plane_Data* PX_Cutting_Plane_Data::copy() const { return new PX_Cutting_Plane_Data(*this); }

PX_Cutting_Plane::PX_Cutting_Plane(PX_Plane const& p) : m_body(new PX_Cutting_Plane_Data(p)) {}

PX_Cutting_Plane::PX_Cutting_Plane(PX_Plane_D const& p) : m_body(new PX_Cutting_Plane_Data(p)) {}

PX_Cutting_Plane_Set_Data::PX_Cutting_Plane_Set_Data(PX_Cutting_Plane const& p) { add(p); }

// A copy is a new set over the same plane bodies; its screen planes count as
// stale, so the first validation recomputes them.
PX_Cutting_Plane_Set_Data::PX_Cutting_Plane_Set_Data(PX_Cutting_Plane_Set_Data const& other)
    : PX_Counted(other), m_planes(other.m_planes), m_matrix_serial(0)
{
}

PX_Cutting_Plane_Set_Data::~PX_Cutting_Plane_Set_Data() = default;

PX_Cutting_Plane_Set_Data* PX_Cutting_Plane_Set_Data::copy() const { return new PX_Cutting_Plane_Set_Data(*this); }

void PX_Cutting_Plane_Set_Data::add(PX_Cutting_Plane const& p)
{
    m_planes.add(p);
    m_matrix_serial = 0;
}

void PX_Cutting_Plane_Set_Data::validate_screen_planes(PX_Matrix const& m) const
{
    uint32_t const serial = m.empty() ? 0u : m.body()->serial_id();
    if (serial == m_matrix_serial)
        return;
    PX_Matrix const adjoint = m.adjoin();
    const_cast<PX_Cutting_Plane_Set_Data*>(this)->renew_serial_id();
    for (Node* node = m_planes.first(); node != nullptr; node = node->next) {
        PX_Cutting_Plane_Data* const plane = node->handle.data();
        if (plane == nullptr)
            continue;
        if (PX_Matrix_Double_Data const* d = adjoint.double_body())
            d->transform(plane->plane_d, plane->screen_plane);
        else if (PX_Matrix_Single_Data const* s = adjoint.single_body())
            s->transform(plane->plane_d, plane->screen_plane);
        else
            plane->screen_plane = plane->plane;
    }
    m_matrix_serial = serial;
}

PX_Cutting_Plane_Set::PX_Cutting_Plane_Set(PX_Cutting_Plane const& p) : m_body(new PX_Cutting_Plane_Set_Data(p)) {}

void PX_Cutting_Plane_Set::allocate() { m_body = new PX_Cutting_Plane_Set_Data(); }
