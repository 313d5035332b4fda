#include "texture_support.h"

PX_Point px_texture::transform_by_adjoint(PX_Matrix const& matrix, PX_Point const& p)
{
    PX_Point out = p;
    if (PX_Matrix_Single_Data const* const s = matrix.single_body()) {
        if (s->type_code == 0)
            return p;
        PX_Matrix_Single_Data adjoint;
        s->adjoin(adjoint);
        adjoint.transform(p, out, nullptr, 0.0f);
    } else if (PX_Matrix_Double_Data const* const d = matrix.double_body()) {
        if (d->type_code == 0)
            return p;
        PX_Matrix_Double_Data adjoint;
        d->adjoin(adjoint);
        adjoint.transform(p, out, nullptr, 0.0f);
    }
    return out;
}
