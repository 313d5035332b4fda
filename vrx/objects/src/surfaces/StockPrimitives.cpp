// The stock shared primitives: one unit-sized primitive per stock class and
// precision, registered when the library loads so that the primitive cache
// holds them once the object model starts (boxes, spheres, cylinders, cones,
// circles, disks, bounded planes, ellipses; float before double).

#include "vrx/objects/primitives/EllipseArc.h"
#include "vrx/objects/primitives/PrimitiveCache.h"
#include "vrx/objects/surfaces/Box.h"
#include "vrx/objects/surfaces/Disk.h"
#include "vrx/objects/surfaces/TruncatedCone.h"

namespace VRX::Objects {

namespace {

template <class S>
S* Counted(S* s, int u, int v) {
    s->SamplingCountU(u);
    s->SamplingCountV(v);
    return s;
}

template <class T>
APrimitive* MakeBox() {
    return new Box<T>(vec3<T>{}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, T(1), T(1), T(1));
}
template <class T>
APrimitive* MakeSphere() {
    return Counted(new Sphere<T>(vec3<T>{}, T(1)), 32, 32);
}
template <class T>
APrimitive* MakeCylinder() {
    return Counted(new Cylinder<T>(vec3<T>{}, {0, 0, 1}, T(1), T(1)), 32, 4);
}
template <class T>
APrimitive* MakeCone() {
    return Counted(new Cone<T>(vec3<T>{}, {0, 0, 1}, T(1), T(1)), 32, 4);
}
template <class T>
APrimitive* MakeCircle() {
    auto* c = new Circle<T>(vec3<T>{}, T(1), vec3<T>{0, 0, 1});
    c->SamplingCount(64);
    return c;
}
template <class T>
APrimitive* MakeDisk() {
    return Counted(new Disk<T>(vec3<T>{}, T(1), vec3<T>{0, 0, 1}), 32, 12);
}
template <class T>
APrimitive* MakeBoundedPlane() {
    return Counted(new BoundedPlane<T>(vec3<T>{}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 4, 4);
}
template <class T>
APrimitive* MakeEllipse() {
    auto* e = new Ellipse<T>(vec3<T>{}, {1, 0, 0}, {0, 1, 0}, T(1), T(1));
    e->SamplingCount(64);
    return e;
}

struct StockRegistrar {
    StockRegistrar() {
        using Maker = PrimitiveCache::SharedPrimitiveMaker;
        const struct {
            UString* name;
            Maker maker;
        } stock[] = {
            {Box<float>::InterfaceID(), &MakeBox<float>},
            {Box<double>::InterfaceID(), &MakeBox<double>},
            {Sphere<float>::InterfaceID(), &MakeSphere<float>},
            {Sphere<double>::InterfaceID(), &MakeSphere<double>},
            {Cylinder<float>::InterfaceID(), &MakeCylinder<float>},
            {Cylinder<double>::InterfaceID(), &MakeCylinder<double>},
            {Cone<float>::InterfaceID(), &MakeCone<float>},
            {Cone<double>::InterfaceID(), &MakeCone<double>},
            {Circle<float>::InterfaceID(), &MakeCircle<float>},
            {Circle<double>::InterfaceID(), &MakeCircle<double>},
            {Disk<float>::InterfaceID(), &MakeDisk<float>},
            {Disk<double>::InterfaceID(), &MakeDisk<double>},
            {BoundedPlane<float>::InterfaceID(), &MakeBoundedPlane<float>},
            {BoundedPlane<double>::InterfaceID(), &MakeBoundedPlane<double>},
            {Ellipse<float>::InterfaceID(), &MakeEllipse<float>},
            {Ellipse<double>::InterfaceID(), &MakeEllipse<double>},
        };
        for (const auto& s : stock) PrimitiveCache::RegisterSharedPrimitive(s.name, s.maker);
    }
};

const StockRegistrar gStockRegistrar;

}  // namespace

}  // namespace VRX::Objects
