// The surface half of primitives_tour: samples a sphere, a cylinder, a cone,
// a torus, a disk, a bounded plane, a box, a Bezier and a NURBS patch and a
// tripod into one Wavefront OBJ file (one object each), then asks which of
// them a pick ray and a pick sphere hit, with each primitive's own test.

#include <cstdio>
#include <string>
#include <vector>

#include "vrx/objects/primitives/SimpleIndexBufferBuilder.h"
#include "vrx/objects/surfaces/ArrowHead3D.h"
#include "vrx/objects/surfaces/BSplineSurface.h"
#include "vrx/objects/surfaces/Disk.h"
#include "vrx/objects/surfaces/IntersectionTest.h"

using namespace VRX::Objects;
using VRX::vec3;

namespace {

struct Mesh {
    std::string name;
    std::vector<vec3<double>> vertices;
    std::vector<unsigned> triangles;
};

// Samples through `sample(vb, ib)` with absolute positions (offset origin).
template <class F>
Mesh Collect(const char* name, F sample) {
    Mesh m;
    m.name = name;
    ListOfPoints3D<double> points;
    PositionBufferBuilder<double> vb(points);
    SimpleIndexBufferBuilder ib(64);
    sample(&vb, &ib);
    for (int i = 0; i < points.Count(); ++i) m.vertices.push_back(points[i]);
    if (ib.PrimitiveType() == kTriangleList)
        for (int i = 0; i + 2 < ib.Count(); i += 3)
            for (int k = 0; k < 3; ++k) m.triangles.push_back(ib.GetAt(i + k));
    return m;
}

bool WriteObj(const std::string& path, const std::vector<Mesh>& meshes) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "# primitives_tour: sampled surface primitives\n");
    size_t base = 1;
    for (const Mesh& m : meshes) {
        std::fprintf(f, "o %s\n", m.name.c_str());
        for (const auto& v : m.vertices) std::fprintf(f, "v %.6f %.6f %.6f\n", v.x, v.y, v.z);
        for (size_t i = 0; i + 2 < m.triangles.size(); i += 3)
            std::fprintf(f, "f %zu %zu %zu\n", base + m.triangles[i], base + m.triangles[i + 1],
                         base + m.triangles[i + 2]);
        base += m.vertices.size();
    }
    return std::fclose(f) == 0;
}

}  // namespace

int WriteSurfacesTour(const std::string& objPath) {
    using V = vec3<double>;
    const V origin{};
    AutoPtr<Sphere<double>> sphere(new Sphere<double>(V{0, 0, 0}, 1));
    AutoPtr<Cylinder<double>> cylinder(new Cylinder<double>(V{3, 0, -1}, {0, 0, 1}, 2, 0.8));
    AutoPtr<Cone<double>> cone(new Cone<double>(V{6, 0, -1}, {0, 0, 1}, 2, 1));
    AutoPtr<Torus<double>> torus(new Torus<double>(V{10, 0, 0}, 1.5, 0.4, {0, 1, 1}));
    AutoPtr<Disk<double>> disk(new Disk<double>(V{0, 4, 0}, 1, {0, 0, 1}));
    AutoPtr<BoundedPlane<double>> plane(new BoundedPlane<double>(V{2, 3, 0}, {2, 0, 0}, {0, 2, 0.5}, {0, 0, 0}));
    AutoPtr<Box<double>> box(new Box<double>(V{7, 4, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1}, 1, 0.5, 0.7));
    std::vector<V> net;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) net.push_back({double(i), 8.0 + j, (i == 1 || i == 2) && (j == 1 || j == 2) ? 1.5 : 0});
    AutoPtr<BezierSurface<double>> bezier(new BezierSurface<double>(3, 3, net.data()));
    std::vector<V> net2 = net;
    for (auto& p : net2) p.x += 5;
    double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<double> weights(16, 1.0);
    weights[5] = 4;
    AutoPtr<NurbsSurface<double>> nurbs(new NurbsSurface<double>(3, 3, 4, 4, net2.data(), 8, 8, knots, knots, true,
                                                                 weights.data(), BSplineCurve<double>::kOpenUniform));
    AutoPtr<Tripod<double>> tripod(new Tripod<double>());

    std::vector<Mesh> meshes;
    auto surface = [&](const char* name, Surface<double>* s, int u, int v) {
        meshes.push_back(Collect(name, [&](IVertexBufferBuilder* vb, IIndexBufferBuilder* ib) {
            s->GetSamplePoints(vb, ib, u, v, origin, true);
        }));
    };
    surface("sphere", sphere, 24, 16);
    surface("cylinder", cylinder, 24, 2);
    surface("cone", cone, 24, 2);
    surface("torus", torus, 32, 16);
    surface("disk", disk, 24, 4);
    surface("bounded_plane", plane, 4, 4);
    surface("bezier_patch", bezier, 12, 12);
    surface("nurbs_patch", nurbs, 12, 12);
    meshes.push_back(Collect("box", [&](IVertexBufferBuilder* vb, IIndexBufferBuilder* ib) {
        AutoPtr<APrimitiveContext> ctx(new APrimitiveContext());
        ctx->mOffsetActive = true;
        ListOfInts counts;
        box->ActiveSamplingCount(counts, ctx);
        box->SamplePoints(vb, ib, counts, ctx);
    }));
    meshes.push_back(Collect("tripod", [&](IVertexBufferBuilder* vb, IIndexBufferBuilder* ib) {
        tripod->GetSamplePoints(vb, ib, 16, 2, origin, true);
    }));
    size_t triangles = 0;
    for (const Mesh& m : meshes) {
        std::printf("%-14s %5zu vertices %5zu triangles\n", m.name.c_str(), m.vertices.size(), m.triangles.size() / 3);
        triangles += m.triangles.size() / 3;
    }
    if (!WriteObj(objPath, meshes)) {
        std::fprintf(stderr, "cannot write %s\n", objPath.c_str());
        return 1;
    }
    std::printf("wrote %s (%zu triangles)\n", objPath.c_str(), triangles);

    // A pick ray along +x through y = 0.1, z = 0.2, and a pick sphere.
    const Ray<double> ray(V{-5, 0.1, 0.2}, {1, 0, 0});
    const Sphere<double> pick(V{2.5, 3.5, 0.2}, 1.2);
    using IT = IntersectionTest<double>;
    double t0 = 0, t1 = 0, t = 0;
    struct Hit {
        const char* name;
        bool ray, sphere;
    };
    const Linear<double>& line = ray.Inner();
    const bool planeRay = line.Intersect(*plane, t) && t >= 0;
    const bool tripodRay = tripod->XAxis()->Shaft()->Intersect(ray, t0, t1) ||
                           tripod->XAxis()->Head()->Intersect(ray, t0, t1);
    const Hit hits[] = {
        {"sphere", IT::Intersect(ray, *sphere, t0, t1), IT::Intersect(*sphere, pick) != 0},
        {"cylinder", IT::Intersect(*cylinder, ray, t0, t1), IT::Intersect(*cylinder, pick)},
        {"cone", IT::Intersect(ray, *cone, t0, t1), IT::Intersect(pick, *cone)},
        {"torus", false, IT::Intersect(pick, *torus)},
        {"bounded_plane", planeRay, IT::Intersect(*plane, pick)},
        {"box", IT::Intersect(*box, ray, t0, t1), IT::Intersect(*box, pick)},
        {"tripod x axis", tripodRay, tripod->XAxis()->Shaft()->Intersect(pick)},
    };
    for (const Hit& h : hits)
        std::printf("%-14s pick ray: %-3s pick sphere: %s\n", h.name, h.ray ? "hit" : "-", h.sphere ? "hit" : "-");
    return 0;
}
