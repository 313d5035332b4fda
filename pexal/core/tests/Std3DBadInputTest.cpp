// Seeded bad input for the 3D routines: shells, tristrips, lattices,
// linestrips, markerstrips, polylines and polytriangles with indices outside
// their arrays, missing terminators, short faces, NaN and huge values, w at
// the limit and up to a thousand cutting planes. Oracles: no sanitizer report,
// no non-finite point in any action, device-coordinate points inside the hard
// clip, the caller's rendition unchanged and reference counts balanced.
#include "Std3DTestSupport.h"

#include "pexal/PX_Light.h"

#include <limits>
#include <random>

using namespace std3dtest;

namespace {

struct Generator {
    std::mt19937 rng;
    explicit Generator(unsigned seed) : rng(seed) {}

    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    float coordinate()
    {
        switch (integer(0, 40)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return 1e30f;
        case 2: return -1e30f;
        case 3: return std::numeric_limits<float>::infinity();
        default: return real(-150, 250);
        }
    }
    float depth()
    {
        switch (integer(0, 12)) {
        case 0: return 0.5f;  // exactly at the limit
        case 1: return std::numeric_limits<float>::quiet_NaN();
        case 2: return 0.0f;
        default: return real(-0.5f, 2.0f);
        }
    }
    std::vector<PX_Point> points(int n)
    {
        std::vector<PX_Point> p(n);
        for (auto& q : p) {
            float const w = depth();
            q = PX_Point{coordinate() * w, coordinate() * w, w};
        }
        return p;
    }
    std::vector<int> indices(int n, int points)
    {
        std::vector<int> r(n);
        for (auto& i : r)
            i = chance(0.03) ? integer(-5, points + 5) : integer(0, std::max(points - 1, 0));
        return r;
    }
    std::vector<int> lengths(int faces)
    {
        std::vector<int> r(faces);
        for (auto& l : r)
            l = integer(0, 7);
        return r;
    }
    // Arrays handed to the records stay alive for the round (a record may
    // borrow what it is given).
    std::vector<std::vector<PX_RGB32>> keep_rgb32;
    std::vector<std::vector<PX_RGBA>> keep_rgba;
    std::vector<std::vector<PX_Vector>> keep_normals;
    template <class T>
    T* kept(std::vector<T> v)
    {
        if constexpr (std::is_same_v<T, PX_RGB32>)
            return keep_rgb32.emplace_back(std::move(v)).data();
        else if constexpr (std::is_same_v<T, PX_RGBA>)
            return keep_rgba.emplace_back(std::move(v)).data();
        else
            return keep_normals.emplace_back(std::move(v)).data();
    }
    template <class T>
    std::vector<T> colours(int n)
    {
        std::vector<T> r(n);
        for (auto& c : r) {
            if constexpr (std::is_same_v<T, PX_RGB32>)
                c = PX_RGB32(static_cast<uint32_t>(rng()));
            else
                c = T{real(-1, 2), real(0, 1), real(0, 1), 1};
        }
        return r;
    }
    std::vector<PX_Vector> normals(int n)
    {
        std::vector<PX_Vector> r(n);
        for (auto& v : r)
            v = PX_Vector{real(-1, 1), real(-1, 1), chance(0.05) ? std::numeric_limits<float>::quiet_NaN() : real(-1, 1)};
        return r;
    }
    void planes(Scene& s)
    {
        if (!chance(0.3))
            return;
        int const n = chance(0.05) ? 1000 : integer(1, 6);
        PX_Cutting_Plane_Set set;
        set.allocate();
        for (int i = 0; i < n; ++i)
            set.writeable()->add(PX_Cutting_Plane(PX_Plane{real(-1, 1), real(-1, 1), real(-0.1f, 0.1f), real(-80, 20)}));
        s.rendition.writeable_misc()->cutting_planes = set;
    }
    void state(Scene& s)
    {
        PX_Misc_Data* m = s.rendition.writeable_misc();
        m->back_face_culling = chance(0.3);
        m->advanced_options = chance(0.2) ? 0x10u : 0u;
        m->lighting_interpolation = integer(0, 3);
        if (chance(0.4)) {
            s.rendition.writeable_colors()->lights.add(PX_Distant_Light(PX_Vector{0, 0, -1}));
            s.rendition.set_shader(PX_Basic_Material());
        }
        s.rendition.writeable_transform()->object_to_projected = identity();
        planes(s);
    }
    template <class Set>
    void attributes(Set& body, int points, int segments)
    {
        constexpr bool complex = std::is_same_v<Set, PX_Complex_Segment_Set_Data>;
        constexpr bool segmented = !std::is_same_v<Set, PX_Vertex_Set_Data>;
        if (chance(0.3)) {
            if constexpr (complex)
                body.set_vertex_colors(integer(0, points + 2), kept(colours<PX_RGBA>(points + 2)), true);
            else
                body.set_vertex_colors(kept(colours<PX_RGBA>(points + 2)), true);
        }
        if (chance(0.2)) {
            if constexpr (complex)
                body.set_vertex_colors(integer(0, points + 2), kept(colours<PX_RGB32>(points + 2)), true);
            else
                body.set_vertex_colors(kept(colours<PX_RGB32>(points + 2)), true);
        }
        if (chance(0.3)) {
            if constexpr (complex)
                body.set_vertex_normals(integer(0, points + 2), kept(normals(points + 2)), true);
            else
                body.set_vertex_normals(kept(normals(points + 2)), true);
        }
        if constexpr (segmented) {
            if (chance(0.3))
                body.set_segment_colors(integer(0, segments + 2), kept(colours<PX_RGB32>(segments + 2)), true);
            if (chance(0.2))
                body.set_segment_normals(integer(0, segments + 2), kept(normals(segments + 2)), true);
        }
    }
};

struct Snapshot {
    uint32_t net, transform, colors, misc;
    int refs;
    PX_Cutting_Plane_Set_Data const* planes;
    explicit Snapshot(PX_Rendition const& r)
        : net(r->serial_id()), transform(r->transform->serial_id()), colors(r->colors->serial_id()),
          misc(r->misc->serial_id()), refs(r.data()->reference_count()), planes(r.misc().cutting_planes.data())
    {
    }
    bool operator==(Snapshot const&) const = default;
};

template <class Draw>
void check(Scene& s, Draw const& draw, char const* what, int round)
{
    Snapshot const before(s.rendition);
    draw();
    expect_sound_calls(s);
    s.calls().clear();
    EXPECT_TRUE(Snapshot(s.rendition) == before) << what << " round " << round;
}

TEST(Std3DBadInput, SeededPrimitives)
{
    Generator g(20261217);
    for (int round = 0; round < 150; ++round) {
        Scene s(true, 0.5f);
        g.state(s);
        int const n = g.integer(0, 90);
        std::vector<PX_Point> pts = g.points(n);

        // Shells and lattices: faces of 0 to 7 corners, some indices outside.
        int const faces = g.integer(0, 12);
        std::vector<int> lengths = g.lengths(faces);
        int total = 0;
        for (int l : lengths)
            total += l;
        std::vector<int> idx = g.indices(total, n);
        for (int kind = 0; kind < 2; ++kind) {
            PX_Complex_Segment_Set mesh(n, pts.data(), true);
            PX_Complex_Segment_Set_Data* b = mesh.writeable();
            if (g.chance(0.8))
                b->set_indices(faces, lengths.data(), idx.data(), true);
            if (g.chance(0.1) && b->connectivity_length > 1)
                b->connectivity_length -= 2;  // lengths beyond the index list
            g.attributes(*b, n, total);
            if (g.chance(0.2)) {
                b->set_vertex_color_indices(g.indices(total, n).data(), true);
                b->set_segment_normal_indices(g.indices(total, total).data(), true);
            }
            if (g.chance(0.3)) {
                PX_Material const mats[2] = {PX_Basic_Material(), PX_Basic_Material()};
                b->set_materials(2, mats, true);
                b->set_material_indices(g.indices(faces, 2).data(), true);
            }
            if (kind == 0) {
                PX_Shell const& shell = static_cast<PX_Shell const&>(mesh);
                check(s, [&] { PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell); }, "shell", round);
            } else {
                PX_Lattice const& lattice = static_cast<PX_Lattice const&>(mesh);
                check(s, [&] { PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice); }, "lattice",
                      round);
            }
        }

        // Strips over connectivity lists, with or without their terminators.
        std::vector<int> list = g.indices(g.integer(0, 2 * n + 4), n);
        if (!list.empty() && g.chance(0.7))
            list.back() = ~std::max(list.back(), 0);
        if (list.size() >= 2 && g.chance(0.5))
            list[list.size() - 2] = ~std::max(list[list.size() - 2], 0);
        {
            PX_Markerstrip strip(n, pts.data(), true);
            if (!list.empty())
                strip.writeable()->set_connectivity(static_cast<int>(list.size()), list.data(), false, true);
            g.attributes(*strip.writeable(), n, 0);
            check(s, [&] { PV_Standard_Draw_3D_Markerstrip(s.renderer(), &s.rendition, &strip); }, "markerstrip",
                  round);
        }
        {
            PX_Tristrip strip(n, pts.data(), true);
            if (!list.empty() && g.chance(0.8))
                strip.writeable()->set_connectivity(static_cast<int>(list.size()), list.data(), true, true);
            g.attributes(*strip.writeable(), n, n);
            check(s, [&] { PV_Standard_Draw_3D_Tristrip(s.renderer(), &s.rendition, &strip); }, "tristrip", round);
        }
        {
            PX_Linestrip strip(n, pts.data(), true);
            if (!list.empty() && g.chance(0.8))
                strip.writeable()->set_connectivity(static_cast<int>(list.size()), list.data(), true, true);
            g.attributes(*strip.writeable(), n, n);
            check(s, [&] { PV_Standard_Draw_3D_Linestrip(s.renderer(), &s.rendition, &strip); }, "linestrip", round);
        }
        {
            // Double-precision points take the 2DD paths.
            std::vector<PX_Point_D> pd(pts.size());
            for (size_t i = 0; i < pts.size(); ++i)
                pd[i] = PX_Point_D{pts[i].x, pts[i].y, pts[i].z};
            PX_Shell shell(n, pd.data(), true);
            PX_Lattice lattice(n, pd.data(), true);
            if (g.chance(0.7)) {
                shell.writeable()->set_indices(faces, lengths.data(), idx.data(), true);
                lattice.writeable()->set_indices(faces, lengths.data(), idx.data(), true);
            }
            g.attributes(*shell.writeable(), n, total);
            PX_Polyline line(n, pd.data(), true);
            PX_Polytriangle triangles(n, pd.data(), true);
            check(s, [&] { PV_Standard_Draw_3D_Shell(s.renderer(), &s.rendition, &shell); }, "double shell", round);
            check(s, [&] { PV_Standard_Draw_3D_Lattice(s.renderer(), &s.rendition, &lattice); }, "double lattice",
                  round);
            check(s, [&] { PV_Standard_Draw_3D_Polyline(s.renderer(), &s.rendition, &line); }, "double polyline",
                  round);
            check(s, [&] { PV_Standard_Draw_3D_Polytriangle(s.renderer(), &s.rendition, &triangles); },
                  "double polytriangle", round);
        }
        {
            PX_Polyline line(n, pts.data(), true);
            PX_Polytriangle triangles(n, pts.data(), true);
            PX_Polymarker markers(n, pts.data(), true);
            check(s, [&] { PV_Standard_Draw_3D_Polyline(s.renderer(), &s.rendition, &line); }, "polyline", round);
            check(s, [&] { PV_Standard_Draw_3D_Polytriangle(s.renderer(), &s.rendition, &triangles); },
                  "polytriangle", round);
            check(s, [&] { PV_Standard_Draw_3D_Polymarker(s.renderer(), &s.rendition, &markers); }, "polymarker",
                  round);
        }
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
