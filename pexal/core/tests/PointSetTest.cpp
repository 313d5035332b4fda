#include "pexal/PX_Point_Set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<int> list_of(PX_Vertex_Set_Data const& set) {
    return std::vector<int>(set.connectivity, set.connectivity + set.connectivity_length);
}

// Counts live cache records so tests can see when a body destroys one.
struct CountingCache : PX_Cached_Data {
    static inline int alive = 0;
    CountingCache() { ++alive; }
    ~CountingCache() override { --alive; }
};

struct Dummy : PX_Counted {
    Dummy* copy() const override { return new Dummy; }
};

PX_Point const kSquare[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
PX_Vector const kUp[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
PX_Vector const kDown[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};

TEST(PointSet, BorrowsOrOwnsItsPoints) {
    PX_Point pts[2] = {{1, 2, 3}, {4, 5, 6}};
    PX_Point_Set_Data borrowed(2, pts, false);
    EXPECT_EQ(borrowed.points, pts);
    EXPECT_EQ(borrowed.flags & PX_OWN_POINTS, 0u);
    EXPECT_FALSE(borrowed.is_double());

    PX_Point_Set_Data owned(2, pts, true);
    EXPECT_NE(owned.points, pts);
    EXPECT_EQ(owned.points[1].y, 5.0f);
    EXPECT_EQ(owned.flags & PX_OWN_POINTS, PX_OWN_POINTS);

    PX_Point_Set_Data from_null(3, static_cast<PX_Point const*>(nullptr), false);
    EXPECT_NE(from_null.points, nullptr);
    EXPECT_EQ(from_null.flags, PX_OWN_POINTS);

    PX_Point_D dpts[1] = {{1e40, 0, 0}};
    PX_Point_Set_Data dbl(1, dpts, false);
    EXPECT_TRUE(dbl.is_double());
    PX_Point_Set_Data* c = dbl.copy();
    EXPECT_TRUE(c->is_double());
    EXPECT_NE(c->points_d, dpts);
    EXPECT_EQ(c->points_d[0].x, 1e40);
    EXPECT_NE(c->serial_id(), dbl.serial_id());
    EXPECT_EQ(c->reference_count(), 0);
    delete c;

    PX_Point_Set_Data negative(-5, pts, true);
    EXPECT_EQ(negative.count, 0);
}

TEST(PointSet, HandleCopiesOnWrite) {
    PX_Vertex_Set a(4, kSquare, true);
    PX_Vertex_Set b = a;
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(a.data()->reference_count(), 2);
    uint32_t const before = a.data()->serial_id();
    PX_Vertex_Set_Data* w = b.writeable();
    w->set_vertex_normals(kUp, true);
    EXPECT_NE(a.data(), b.data());
    EXPECT_EQ(a.data()->serial_id(), before);
    EXPECT_EQ(a.data()->vertex_normals, nullptr);
    EXPECT_NE(b.data()->vertex_normals, nullptr);
    EXPECT_EQ(a.data()->reference_count(), 1);
}

TEST(VertexSet, ConnectivityLengthByScanning) {
    int const single[] = {0, 1, 2, ~3, 9, 9};
    int const runs[] = {0, 1, ~2, 3, ~4, ~0, 7};
    PX_Vertex_Set_Data set(5, kSquare, false);
    set.set_connectivity(0, single, false, false);
    EXPECT_EQ(set.connectivity_length, 4);
    EXPECT_EQ(set.connectivity, single);
    EXPECT_FALSE(set.natural);
    set.set_connectivity(0, runs, true, true);
    EXPECT_EQ(set.connectivity_length, 6);
    EXPECT_NE(set.connectivity, runs);
    EXPECT_EQ(list_of(set), std::vector<int>(runs, runs + 6));
    set.set_connectivity(-3, runs, false, true);  // a negative length counts as 0: scanned
    EXPECT_EQ(set.connectivity_length, 3);
    set.set_connectivity(-3, nullptr, false, true);
    EXPECT_EQ(set.connectivity_length, 0);
    EXPECT_EQ(set.connectivity, nullptr);
}

TEST(VertexSet, NaturalConnectivity) {
    struct Case {
        int points, stride;
        std::vector<int> expected;
    } const cases[] = {
        {4, 2, {0, 1, 2, 0, -4, -2}},
        {2, 2, {0, 1, -2, -1}},
        {1, 2, {0, 0, -1, -1}},
        {3, 0, {0, 1, -3}},
        {3, -1, {0, 1, -3}},
        {1, 1, {0, -1, -1}},
        {3, 1, {0, 1, 0, -3, -2}},
        {5, 3, {0, 1, 2, 3, 0, -5, -2}},
        {3, 3, {}},  // fewer points than the stride: no list
        {0, 2, {}},
    };
    for (auto const& c : cases) {
        std::vector<PX_Point> pts(static_cast<size_t>(c.points), PX_Point{0, 0, 0});
        PX_Vertex_Set_Data set(c.points, pts.data(), true);
        int const explicit_list[] = {0, ~1};
        set.set_connectivity(2, explicit_list, false, true);
        set.set_natural_connectivity(c.stride);
        EXPECT_TRUE(set.natural);
        EXPECT_EQ(list_of(set), c.expected) << c.points << " points, stride " << c.stride;
        if (c.expected.empty()) {
            EXPECT_EQ(set.connectivity, nullptr);
        }
    }
}

TEST(SegmentSet, TriangleStripNormalsFacingTheVertexNormals) {
    PX_Segment_Set_Data up(4, kSquare, false);
    up.set_vertex_normals(kUp, false);
    PX_Vector* n = up.generate_segment_normals(2);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(up.segment_normal_count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(n[i].z, 1.0f);
        EXPECT_FLOAT_EQ(n[i].x, 0.0f);
    }
    EXPECT_EQ(up.generate_segment_normals(2), n);  // kept, not recomputed

    PX_Segment_Set_Data down(4, kSquare, false);
    down.set_vertex_normals(kDown, false);
    PX_Vector* d = down.generate_segment_normals(2);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d[0].z, -1.0f);
    EXPECT_FLOAT_EQ(d[1].z, -1.0f);

    PX_Point_D const dsq[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    PX_Segment_Set_Data dbl(3, dsq, false);
    dbl.set_vertex_normals(kUp, false);
    ASSERT_NE(dbl.generate_segment_normals(2), nullptr);
    EXPECT_FLOAT_EQ(dbl.segment_normals[0].z, 1.0f);
}

TEST(SegmentSet, DegenerateAndMissingInputs) {
    PX_Point const same[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    PX_Segment_Set_Data flat(3, same, false);
    flat.set_vertex_normals(kUp, false);
    PX_Vector* n = flat.generate_segment_normals(2);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n[0], (PX_Vector{0, 0, 0}));

    PX_Segment_Set_Data bare(4, kSquare, false);
    EXPECT_EQ(bare.generate_segment_normals(2), nullptr);
    EXPECT_EQ(bare.connectivity, nullptr);  // nothing changed
    EXPECT_EQ(bare.flags & PX_OWN_SEGMENT_NORMALS, 0u);
}

TEST(SegmentSet, LineStripNormalsArePerpendicularToTheSegments) {
    PX_Point const line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    PX_Vector const tilted[3] = {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}};
    PX_Segment_Set_Data set(3, line, false);
    set.set_vertex_normals(tilted, false);
    PX_Vector* n = set.generate_segment_normals(1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(set.segment_normal_count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(n[i].x, 0.0f, 1e-6f);
        EXPECT_NEAR(n[i].z, 1.0f, 1e-6f);
    }
}

// Explicit strip lists that must be refused without touching memory outside
// the list, the points or the normal array.
TEST(SegmentSet, MalformedListsAreRefused) {
    struct Case {
        char const* what;
        std::vector<int> list;
        int stride;
        int colors;  // segment colour count (sizes the normal array when not 0)
        bool accepted;
    } const cases[] = {
        {"well formed strip", {0, 1, 2, 0, ~3, ~1}, 2, 0, true},
        {"two strips", {0, 1, 2, 0, ~3, 1, 0, 1, 2, 2, ~3, ~3}, 2, 0, true},
        {"vertex beyond the points", {0, 1, 7, 0, ~3, ~1}, 2, 0, false},
        {"negative plain index", {0, -9, 2, 0, ~3, ~1}, 2, 0, false},
        {"closing vertex beyond", {0, 1, 2, 0, ~40, ~1}, 2, 0, false},
        {"missing terminator", {0, 1, 2, 0, 3, 1}, 2, 0, false},
        {"strip end without list end", {0, 1, 2, 0, ~3, 1}, 2, 0, false},
        {"negated primitive mid-strip", {0, 1, 2, ~0, 3, ~1}, 2, 0, false},
        {"truncated pair", {0, 1, 2}, 2, 0, false},
        {"primitive beyond colour count", {0, 1, 2, 0, ~3, ~5}, 2, 2, false},
        {"primitive within colour count", {0, 1, 2, 0, ~3, ~5}, 2, 6, true},
        {"line strip", {0, 1, 0, 2, 1, ~3, ~2}, 1, 0, true},
        {"line strip bad primitive number", {0, 1, 0, ~3, ~9}, 1, 3, false},
    };
    for (auto const& c : cases) {
        PX_Segment_Set_Data set(4, kSquare, false);
        set.set_vertex_normals(kUp, false);
        if (c.colors != 0) set.set_segment_colors(c.colors, static_cast<PX_RGBA const*>(nullptr), true);
        set.set_connectivity(static_cast<int>(c.list.size()), c.list.data(), false, true);
        PX_Vector* n = set.generate_segment_normals(c.stride);
        EXPECT_EQ(n != nullptr, c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(set.segment_normal_count, 0) << c.what;
            EXPECT_EQ(set.flags & PX_OWN_SEGMENT_NORMALS, 0u) << c.what;
        }
    }
}

// Negative counts and widths are taken as no entries: nothing is allocated
// with a wrapped size and nothing is read from the caller's arrays.
TEST(ComplexSet, NegativeCountsAreNoEntries) {
    PX_RGBA const rgba[1] = {{1, 1, 1, 1}};
    PX_Vector const normals[1] = {{0, 0, 1}};
    PX_Parameter const params[1] = {{0, 0, 0}};
    PX_Material const materials[1] = {};
    struct Case {
        char const* what;
        void (*apply)(PX_Complex_Segment_Set_Data&, PX_RGBA const*, PX_Vector const*, PX_Parameter const*,
                      PX_Material const*);
        int32_t PX_Complex_Segment_Set_Data::*count;
        uint32_t bit;
    } const cases[] = {
        {"segment colours",
         [](auto& s, auto c, auto, auto, auto) { s.set_segment_colors(-4, c, true); },
         &PX_Complex_Segment_Set_Data::segment_color_count, PX_OWN_SEGMENT_RGBA},
        {"segment normals",
         [](auto& s, auto, auto n, auto, auto) { s.set_segment_normals(-1, n, true); },
         &PX_Complex_Segment_Set_Data::segment_normal_count, PX_OWN_SEGMENT_NORMALS},
        {"vertex colours",
         [](auto& s, auto c, auto, auto, auto) { s.set_vertex_colors(-9, c, true); },
         &PX_Complex_Segment_Set_Data::vertex_color_count, PX_OWN_VERTEX_RGBA},
        {"vertex normals",
         [](auto& s, auto, auto n, auto, auto) { s.set_vertex_normals(INT32_MIN, n, true); },
         &PX_Complex_Segment_Set_Data::vertex_normal_count, PX_OWN_VERTEX_NORMALS},
        {"vertex parameters",
         [](auto& s, auto, auto, auto p, auto) { s.set_vertex_parameters(-2, p, 3, true); },
         &PX_Complex_Segment_Set_Data::vertex_parameter_count, PX_OWN_VERTEX_PARAMETERS},
        {"materials",
         [](auto& s, auto, auto, auto, auto m) { s.set_materials(-3, m, true); },
         &PX_Complex_Segment_Set_Data::material_count, PX_OWN_MATERIALS},
    };
    for (auto const& c : cases) {
        PX_Complex_Segment_Set_Data set(4, kSquare, false);
        c.apply(set, rgba, normals, params, materials);
        EXPECT_EQ(set.*(c.count), 0) << c.what;
        EXPECT_EQ(set.flags & c.bit, 0u) << c.what;
    }
    PX_Vertex_Set_Data v(4, kSquare, false);
    v.set_vertex_parameters(params, -5, true);
    EXPECT_EQ(v.parameter_width, 0);
    int const lengths[] = {2, 2};
    PX_Complex_Segment_Set_Data set(4, kSquare, false);
    set.set_indices(-2, lengths, nullptr, true);
    EXPECT_EQ(set.segment_count, 0);
    EXPECT_EQ(set.connectivity, nullptr);
    set.set_indices(2, nullptr, nullptr, true);  // lengths missing
    EXPECT_EQ(set.segment_count, 0);
}

TEST(VertexSet, ColorValidation) {
    PX_RGBA const rgba[1] = {{1.0f, 0.5f, 0.0f, 1.0f}};
    PX_Vertex_Set_Data a(1, kSquare, false);
    a.set_vertex_colors(rgba, false);
    a.validate_vertex_rgb32(1);
    ASSERT_NE(a.vertex_rgb32, nullptr);
    EXPECT_EQ(a.vertex_rgb32[0].value, 0xFFFF7F00u);
    EXPECT_EQ(a.flags & PX_OWN_VERTEX_RGB32, PX_OWN_VERTEX_RGB32);

    PX_RGB32 const packed[1] = {PX_RGB32(0x80FF0000u)};
    PX_Vertex_Set_Data b(1, kSquare, false);
    b.set_vertex_colors(packed, true);
    b.validate_vertex_rgba(1);
    ASSERT_NE(b.vertex_rgba, nullptr);
    EXPECT_FLOAT_EQ(b.vertex_rgba[0].red, 1.0f);
    EXPECT_FLOAT_EQ(b.vertex_rgba[0].green, 0.0f);
    EXPECT_NEAR(b.vertex_rgba[0].alpha, 0.50196f, 1e-5f);

    // Out-of-range channels wrap instead of clamping; huge and NaN ones give 0.
    PX_RGBA const odd[1] = {{2.0f, -1.0f, 1e30f, std::nanf("")}};
    PX_Vertex_Set_Data c(1, kSquare, false);
    c.set_vertex_colors(odd, false);
    c.validate_vertex_rgb32(1);
    EXPECT_EQ(c.vertex_rgb32[0].red(), static_cast<unsigned>(511) & 0xFFu);
    EXPECT_EQ(c.vertex_rgb32[0].green(), static_cast<unsigned>(-255) & 0xFFu);
    EXPECT_EQ(c.vertex_rgb32[0].blue(), 0u);
    EXPECT_EQ(c.vertex_rgb32[0].alpha(), 0u);

    // A caller's n beyond the record never reads past the colours.
    PX_Segment_Set_Data s(4, kSquare, false);
    s.set_segment_colors(1, packed, false);
    s.validate_segment_rgba(1000);
    ASSERT_NE(s.segment_rgba, nullptr);
    EXPECT_FLOAT_EQ(s.segment_rgba[0].red, 1.0f);
}

TEST(VertexSet, ColourFormsReplaceEachOtherWhenOwned) {
    PX_RGB32 const packed[4] = {};
    PX_RGBA const floats[4] = {};
    PX_Vertex_Set_Data set(4, kSquare, false);
    set.set_vertex_colors(packed, true);
    set.set_vertex_colors(floats, false);
    EXPECT_EQ(set.vertex_rgb32, nullptr);
    EXPECT_EQ(set.flags & PX_OWN_VERTEX_RGB32, 0u);
    set.validate_vertex_rgb32(4);
    EXPECT_NE(set.vertex_rgb32, nullptr);

    PX_Vertex_Set_Data borrowed(4, kSquare, false);
    borrowed.set_vertex_colors(packed, false);
    borrowed.set_vertex_colors(floats, true);
    EXPECT_EQ(borrowed.vertex_rgb32, packed);  // a borrowed form stays referenced
}

TEST(VertexSet, SettersDropTheCacheNaturalConnectivityKeepsIt) {
    PX_Vertex_Set_Data set(4, kSquare, false);
    set.set_cached_data(new CountingCache);
    EXPECT_EQ(CountingCache::alive, 1);
    set.set_natural_connectivity(2);
    EXPECT_EQ(CountingCache::alive, 1);
    set.set_vertex_normals(kUp, false);
    EXPECT_EQ(CountingCache::alive, 0);
    EXPECT_EQ(set.cached_data, nullptr);
    set.set_cached_data(new CountingCache);
    PX_Vertex_Set_Data* c = set.copy();
    EXPECT_EQ(c->cached_data, nullptr);
    delete c;
    EXPECT_EQ(CountingCache::alive, 1);
}

TEST(VertexSet, CopyCarriesAttributesAndExplicitLists) {
    PX_RGBA const floats[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    PX_Parameter const params[8] = {};
    int const list[] = {0, 1, ~2};
    PX_Segment_Set_Data set(4, kSquare, false);
    set.set_vertex_colors(floats, false);
    set.validate_vertex_rgb32(4);  // both forms
    set.set_vertex_parameters(params, 2, false);
    set.set_connectivity(3, list, false, false);
    set.set_segment_normals(0, kUp, false);
    PX_Segment_Set_Data* c = set.copy();
    EXPECT_EQ(c->vertex_rgba, nullptr);  // the packed form wins
    ASSERT_NE(c->vertex_rgb32, nullptr);
    EXPECT_EQ(c->vertex_rgb32[0].value, set.vertex_rgb32[0].value);
    EXPECT_EQ(c->parameter_width, 2);
    EXPECT_NE(c->vertex_parameters, params);
    EXPECT_FALSE(c->natural);
    EXPECT_EQ(list_of(*c), std::vector<int>(list, list + 3));
    EXPECT_NE(c->connectivity, list);
    EXPECT_EQ(c->segment_normals, kUp);  // no count: shared
    EXPECT_EQ(c->flags & PX_OWN_SEGMENT_NORMALS, 0u);
    delete c;

    PX_Vertex_Set_Data natural(4, kSquare, false);
    natural.set_natural_connectivity(2);
    PX_Vertex_Set_Data* nc = natural.copy();
    EXPECT_TRUE(nc->natural);
    EXPECT_EQ(nc->connectivity, nullptr);
    delete nc;
}

TEST(ComplexSet, IndicesAndNaturalConnectivity) {
    int const lengths[] = {3, 4};
    int const indices[] = {0, 1, 2, 3, 2, 1, 0};
    PX_Complex_Segment_Set_Data set(4, kSquare, false);
    set.set_indices(2, lengths, indices, true);
    EXPECT_EQ(set.connectivity_length, 7);
    EXPECT_EQ(set.max_segment_length, 4);
    EXPECT_EQ(set.segment_count, 2);
    EXPECT_EQ(set.flags & (PX_OWN_CONNECTIVITY | PX_OWN_SEGMENT_LENGTHS),
              PX_OWN_CONNECTIVITY | PX_OWN_SEGMENT_LENGTHS);
    EXPECT_EQ(list_of(set), std::vector<int>(indices, indices + 7));

    set.set_indices(2, lengths, indices, false);
    EXPECT_EQ(set.connectivity, indices);
    EXPECT_EQ(set.segment_lengths, lengths);

    int const bad[] = {3, -1};
    set.set_indices(2, bad, indices, true);
    EXPECT_EQ(set.segment_count, 0);
    EXPECT_EQ(set.connectivity, nullptr);
    EXPECT_EQ(set.connectivity_length, 0);

    set.set_natural_connectivity();
    EXPECT_TRUE(set.natural);
    EXPECT_EQ(set.segment_count, 1);
    EXPECT_EQ(set.max_segment_length, 4);
    EXPECT_EQ(list_of(set), (std::vector<int>{0, 1, 2, 3}));
    int32_t* ids = set.generate_segment_normal_indices();
    EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{0, 1, 2, 3}));
}

TEST(ComplexSet, SegmentNormalsAndRefusals) {
    int const lengths[] = {4};
    int const strip[] = {0, 1, 2, 3};
    PX_Complex_Segment_Set_Data set(4, kSquare, false);
    set.set_vertex_normals(4, kDown, false);
    set.set_indices(1, lengths, strip, false);
    PX_Vector* n = set.generate_segment_normals(2);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(set.segment_normal_count, 4);
    EXPECT_FLOAT_EQ(n[2].z, -1.0f);
    EXPECT_FLOAT_EQ(n[3].z, -1.0f);
    EXPECT_EQ(n[0], (PX_Vector{0, 0, 0}));

    struct Case {
        char const* what;
        std::vector<int> lengths, indices, normal_indices;
        int vertex_normals;
    } const refused[] = {
        {"vertex beyond the points", {3}, {0, 1, 9}, {}, 4},
        {"negative vertex", {3}, {0, -1, 2}, {}, 4},
        {"vertex beyond the vertex normals", {3}, {0, 1, 3}, {}, 3},
        {"normal index beyond the list", {3}, {0, 1, 2}, {0, 0, 3}, 4},
        {"negative normal index", {3}, {0, 1, 2}, {0, 0, -2}, 4},
    };
    for (auto const& c : refused) {
        PX_Complex_Segment_Set_Data s(4, kSquare, false);
        s.set_vertex_normals(c.vertex_normals, kUp, false);
        s.set_indices(static_cast<int>(c.lengths.size()), c.lengths.data(), c.indices.data(), true);
        if (!c.normal_indices.empty()) s.set_segment_normal_indices(c.normal_indices.data(), true);
        EXPECT_EQ(s.generate_segment_normals(2), nullptr) << c.what;
        EXPECT_EQ(s.flags & PX_OWN_SEGMENT_NORMALS, 0u) << c.what;
    }
}

TEST(ComplexSet, MaterialsAndCopy) {
    PX_Material given[2] = {PX_Material(new Dummy), PX_Material(new Dummy)};
    int const lengths[] = {2, 2};
    int const indices[] = {0, 1, 2, 3};
    int const per_index[] = {3, 2, 1, 0};
    int const material_index[] = {1, 0};
    PX_Complex_Segment_Set_Data set(4, kSquare, false);
    set.set_materials(2, given, true);
    EXPECT_EQ(given[0].body()->reference_count(), 2);
    set.set_indices(2, lengths, indices, false);
    set.set_vertex_color_indices(per_index, false);
    set.set_material_indices(material_index, false);
    set.set_vertex_colors(4, static_cast<PX_RGB32 const*>(nullptr), true);

    PX_Complex_Segment_Set_Data* c = set.copy();
    EXPECT_EQ(given[1].body()->reference_count(), 3);
    EXPECT_EQ(c->material_count, 2);
    EXPECT_EQ(c->materials[1].body(), given[1].body());
    EXPECT_EQ(c->segment_count, 2);
    EXPECT_NE(c->connectivity, indices);
    EXPECT_EQ(list_of(*c), std::vector<int>(indices, indices + 4));
    ASSERT_NE(c->vertex_color_indices, nullptr);
    EXPECT_NE(c->vertex_color_indices, per_index);
    EXPECT_EQ(c->vertex_color_indices[0], 3);
    EXPECT_EQ(c->material_indices[0], 1);
    EXPECT_EQ(c->vertex_color_count, 4);
    delete c;
    EXPECT_EQ(given[1].body()->reference_count(), 2);

    set.set_materials(0, nullptr, true);
    EXPECT_EQ(given[0].body()->reference_count(), 1);
}

}  // namespace
