// Disks: ring sampling from the rim, model matrix and the rim as outline.

#include "vrx/objects/surfaces/Disk.h"

#include <cmath>

#include "SurfaceMath.h"
#include "vrx/objects/UString.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"

namespace VRX::Objects {

using namespace Prim;

template <class T>
Disk<T>::Disk() : mRim() {
    this->Name(InterfaceID());
}

template <class T>
Disk<T>::Disk(const vec3<T>& centre, T radius, const vec3<T>& normal) : mRim(centre, radius, normal) {
    this->Name(InterfaceID());
}

template <class T>
Disk<T>::Disk(const vec3<T>& a, const vec3<T>& b, const vec3<T>& c) : mRim(a, b, c) {
    this->Name(InterfaceID());
}

template <class T>
Disk<T>::Disk(const Circle<T>& circle) : mRim(circle.Center(), circle.Radius(), circle.Norm()) {
    this->Name(InterfaceID());
}

VRX_PRIMITIVE_IDENTITY(Disk, Surface<T>, L"Disk<float>", L"Disk<double>")

template <class T>
vec3<double> Disk<T>::GeometryOffset() const {
    return Widen(mRim.Center());
}

template <class T>
vec3<T> Disk<T>::EvaluatePosition(const vec2<T>& uv) const {
    const vec3<T> q = mRim.EvaluatePosition(uv.x);
    return Add(Mul(q, uv.y), Mul(mRim.Center(), T(1) - uv.y));
}

template <class T>
vec3<T> Disk<T>::EvaluatePosition(const vec2<T>& uv, int n, ListOfPoints3D<T>& derivatives) const {
    if (n > 0) {
        const vec3<T> r = Sub(mRim.EvaluatePosition(uv.x), mRim.Center());
        derivatives.Append(Cross(mRim.Norm(), r));
        derivatives.Append(r);
    }
    return EvaluatePosition(uv);
}

template <class T>
bool Disk<T>::SamplePoints(IVertexBufferBuilder* vb, IIndexBufferBuilder* ib, ListOfInts& counts,
                           APrimitiveContext* context) const {
    if (!vb || counts.Count() < 2) return false;
    const int nU = counts[0] < 3 ? 3 : counts[0], nV = counts[1] < 2 ? 2 : counts[1];
    if ((long long)nU * nV > (1LL << 30)) return false;
    const vec3<double> o = this->ActiveGeometryOffset(context);
    // The rim relative to o: a context with o in force.
    AutoPtr<APrimitiveContext> ctx(context ? static_cast<APrimitiveContext*>(context->Clone())
                                           : new APrimitiveContext());
    ctx->Offset(o);
    ctx->mOffsetActive = true;
    Circle<T> rim(mRim.Center(), mRim.Radius(), mRim.Norm());
    const ParamInterval<T> iu = this->IntervalU(), iv = this->IntervalV();
    rim.Interval().LowerUpper(iu.Lower(), iu.Upper());
    ListOfPoints3D<T> pts;
    rim.GetSamplePoints(nU, pts, ctx);
    const int m = pts.Count();
    const bool normals = WantsNormals(vb);
    const vec3<T> co{T(double(mRim.Center().x) - o.x), T(double(mRim.Center().y) - o.y),
                     T(double(mRim.Center().z) - o.z)};
    const vec3<float> n{float(mRim.Norm().x), float(mRim.Norm().y), float(mRim.Norm().z)};
    const int first = vb->VertexCount();
    const T step = (iv.Upper() - iv.Lower()) / T(nV - 1);
    T f = iv.Lower();
    for (int w = 0; w < nV; ++w, f += step) {
        for (int i = 0; i < m; ++i) {
            const vec3<T> p = Add(Mul(pts[i], f), Mul(co, T(1) - f));
            vb->AddPosition(vec3<float>{float(p.x), float(p.y), float(p.z)});
            if (normals) vb->Normal(n);
        }
    }
    this->ComputeIndexBuffer(m, nV, first, vb, ib, context);
    return true;
}

template <class T>
void Disk<T>::GetSampleCurves(ListOfCurves<T>& curves, int) const {
    curves.Clear();
    curves.Append(new Circle<T>(mRim.Center(), mRim.Radius(), mRim.Norm()));
}

template <class T>
bool Disk<T>::RealizeModelMatrix(SharedMatrix* matrix, APrimitive* reference, APrimitiveContext* context) {
    if (!matrix) return true;
    auto* ref = reference ? static_cast<Disk<T>*>(reference->GetInterface(InterfaceID())) : nullptr;
    if (!ref || !(ref->Radius() > T(0)) || !std::isfinite(double(ref->Radius()))) {
        matrix->mMatrix = ADevMatrix();
        return true;
    }
    const vec3<double> o = this->ActiveGeometryOffset(context), oRef = ref->GeometryOffset();
    const T s = Radius() / ref->Radius();
    const vec3<T> n0 = mRim.Norm();
    vec3<T> p1 = Cross(n0, vec3<T>{T(1), T(0), T(0)});
    if (NearZero(p1)) p1 = Cross(n0, vec3<T>{T(0), T(1), T(0)});
    const vec3<T> p2 = Normalized(Cross(p1, n0));
    p1 = Normalized(p1);
    const vec3<T> n = Normalized(n0);
    WriteModelMatrix(matrix, Mul(p2, s), Mul(p1, s), n, mRim.Center(), o, ref->Center(), oRef);
    return true;
}

template class Disk<float>;
template class Disk<double>;

}  // namespace VRX::Objects
