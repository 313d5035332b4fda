#pragma once
// Polygon records: point sets told apart from the other point sets by type.

#include "pexal/PX_Point_Set.h"

class PX_Polygon_Data : public PX_Point_Set_Data {
public:
    PX_Polygon_Data(int count, PX_Point const* points, bool copy) : PX_Point_Set_Data(count, points, copy) {}
    PX_Polygon_Data(int count, PX_Point_D const* points, bool copy) : PX_Point_Set_Data(count, points, copy) {}
    ~PX_Polygon_Data() override;
    // Owns a copy of the points, of the source's precision.
    PX_Polygon_Data* copy() const override;

private:
    explicit PX_Polygon_Data(PX_Polygon_Data const& source) : PX_Point_Set_Data(source) {}
};

class PX_Polygon : public PX_Point_Set {
public:
    PX_Polygon() = default;
    PX_Polygon(int count, PX_Point const* points, bool copy);
    PX_Polygon(int count, PX_Point_D const* points, bool copy);

    PX_Polygon_Data* data() const { return static_cast<PX_Polygon_Data*>(m_body.get()); }
    PX_Polygon_Data* writeable(bool in_place = false) {
        return static_cast<PX_Polygon_Data*>(m_body.writeable(in_place));
    }
};
