// Matrix bodies, handles, composition, transforms, normalisation and arc cosine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pexal/PV_Geometry.h"
#include "pexal/PX_Globals.h"
#include "pexal/PX_Matrix.h"

namespace {

PX_Matrix_Single_Data* new_single(float const m[4][4]) {
    auto* b = new PX_Matrix_Single_Data();
    b->set(m);
    return b;
}

PX_Matrix_Single make_single(float const m[4][4]) { return PX_Matrix_Single(new_single(m)); }

void expect_elements(PX_Matrix_Single_Data const& b, float const e[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(b.elements[r][c], e[r][c]) << "at " << r << "," << c;
}

constexpr float I4[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

}  // namespace

// ---- set: classification by the table of type-code bits --------------------

struct SetCase {
    float m[4][4];
    uint32_t code;
    float uniform;
};

TEST(GeometryMatrixSet, ClassifiesRowsAndTranslation) {
    SetCase const cases[] = {
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 0, 1},
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}}, 4, 1},
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}}, 12, 1},
        {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}, 9, 2},
        {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 3, 1},
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0.5f, 0, 1, 0}, {0, 0, 0, 1}}, 11, 0},
        // column 3 is ignored
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}}, 0, 1},
    };
    for (auto const& c : cases) {
        PX_Matrix_Single_Data b;
        b.set(c.m);
        EXPECT_EQ(b.type_code, c.code);
        EXPECT_EQ(b.uniform_scale_value, c.uniform);
        EXPECT_EQ(b.elements[2][3], 0.0f);
        EXPECT_EQ(b.elements[3][3], 1.0f);
    }
}

TEST(GeometryMatrixSet, NaNCountsAsDifferent) {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    m[0][1] = std::numeric_limits<float>::quiet_NaN();
    PX_Matrix_Single_Data b;
    b.set(m);
    EXPECT_EQ(b.type_code & 3u, 3u);
}

TEST(GeometryMatrixSet, SetAs4x4IsGeneral) {
    PX_Matrix_Single_Data b;
    b.set_as_4x4(I4);
    EXPECT_EQ(b.type_code, 31u);
    EXPECT_EQ(b.uniform_scale_value, 0.0f);
}

// ---- handles ------------------------------------------------------------------

TEST(GeometryMatrixHandle, AllocateWithAndWithoutIdentity) {
    PX_Matrix m;
    m.allocate(PX_Precision{0}, false);
    ASSERT_NE(m.single_body(), nullptr);
    EXPECT_EQ(m.single_body()->type_code, 0u);
    EXPECT_EQ(m.single_body()->elements[0][0], 0.0f);
    m.allocate(PX_Precision{1}, true);
    ASSERT_NE(m.double_body(), nullptr);
    EXPECT_EQ(m.double_body()->elements[3][3], 1.0);
    EXPECT_EQ(m.double_body()->uniform_scale_value, 1.0);
    EXPECT_EQ(m.double_body()->precision, 1u);
}

TEST(GeometryMatrixHandle, SingleOfDoubleChecksRange) {
    PX_Matrix m;
    m.allocate(PX_Precision{1}, true);
    m.double_body()->elements[3][0] = 1e30;
    PX_Matrix_Single s = m.single();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.data()->elements[3][0], static_cast<float>(1e30));
    m.double_body()->elements[3][0] = -2e30;
    EXPECT_TRUE(m.single().empty());
    m.double_body()->elements[3][0] = 0;
    m.double_body()->uniform_scale_value = 2e30;
    EXPECT_TRUE(m.single().empty());
}

TEST(GeometryMatrixHandle, EmptyHandleGetsSingleIdentity) {
    PX_Matrix a;
    PX_Matrix adj = a.adjoin();
    ASSERT_NE(a.single_body(), nullptr);
    EXPECT_EQ(a.single_body()->type_code, 0u);
    ASSERT_NE(adj.single_body(), nullptr);
    EXPECT_EQ(adj.single_body()->type_code, 0u);  // identity, not a computed adjoint
    EXPECT_EQ(adj.single_body()->uniform_scale_value, 1.0f);
    PX_Matrix b;
    PX_Matrix_Single s = b.single();
    EXPECT_NE(b.single_body(), nullptr);
    EXPECT_EQ(s.body(), b.body());
}

TEST(GeometryMatrixHandle, ConvertToDoubleKeepsValues) {
    float m[4][4] = {{0.1f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    PX_Matrix h(new_single(m));
    uint32_t const code = h.type_code();
    h.convert_to_double();
    ASSERT_TRUE(h.is_double());
    EXPECT_EQ(h.double_body()->elements[0][0], double(0.1f));
    EXPECT_EQ(h.double_body()->type_code, code);
    EXPECT_EQ(h.double_body()->cached_adjoint, nullptr);
}

TEST(GeometryMatrixHandle, ConvertToAdjointRoundsDouble) {
    PX_Matrix h;
    h.allocate(PX_Precision{1}, true);
    h.double_body()->elements[2][1] = 0.1;
    PX_Matrix a = h.convert_to_adjoint();
    ASSERT_NE(a.single_body(), nullptr);
    EXPECT_EQ(a.single_body()->elements[2][1], 0.1f);
    EXPECT_EQ(a.single_body()->type_code, 0u);
    EXPECT_EQ(a.single_body()->uniform_scale_value, 1.0f);
}

TEST(GeometryMatrixHandle, WriteableCopiesSharedBodyAndRenewsSerial) {
    PX_Matrix a;
    a.allocate(PX_Precision{0}, true);
    uint32_t const s0 = a.body()->serial_id();
    a.writeable();
    EXPECT_NE(a.body()->serial_id(), s0);
    PX_Matrix b(a);
    PX_Matrix_Data* const old = a.body();
    a.translate(1.0f, 0.0f, 0.0f);
    EXPECT_NE(a.body(), old);
    EXPECT_EQ(b.body(), old);
    EXPECT_EQ(b.type_code(), 0u);
    EXPECT_EQ(a.type_code(), 4u);
}

// ---- adjoint -----------------------------------------------------------------

TEST(GeometryMatrixAdjoint, TranslationScaleAndSingular) {
    float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    PX_Matrix_Single_Data out;
    PX_Matrix_Single_Data src;
    src.set(t);
    src.adjoin(out);
    float const inv_t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}};
    expect_elements(out, inv_t);
    EXPECT_EQ(out.type_code, 31u);

    float s[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
    src.set(s);
    src.adjoin(out);
    float const half[4][4] = {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 1}};
    expect_elements(out, half);
    EXPECT_EQ(out.uniform_scale_value, 0.0f);

    float z[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    src.set(z);
    src.adjoin(out);
    float const adjugate[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};
    expect_elements(out, adjugate);
}

TEST(GeometryMatrixAdjoint, CopySharesAdjointAndChangeDropsOwnReference) {
    float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    PX_Matrix a(new_single(t));
    PX_Matrix adj = a.adjoin();
    PX_Matrix_Single_Data* cached = a.single_body()->cached_adjoint;
    ASSERT_EQ(adj.body(), cached);
    PX_Matrix b(a);
    b.writeable();  // shared: b gets a copy that shares the adjoint
    ASSERT_NE(b.body(), a.body());
    EXPECT_EQ(b.single_body()->cached_adjoint, cached);
    EXPECT_EQ(cached->reference_count(), 3);
    b.single_body()->translate(1, 0, 0);
    EXPECT_EQ(b.single_body()->cached_adjoint, nullptr);
    EXPECT_EQ(a.single_body()->cached_adjoint, cached);
    EXPECT_EQ(cached->reference_count(), 2);
    // the handle obtained earlier still describes the old matrix
    EXPECT_EQ(adj.single_body()->elements[3][0], -1.0f);
}

TEST(GeometryMatrixAdjoint, InverseOfGeneralAffine) {
    PX_Matrix_Double_Data m;
    double v[4][4] = {{2, 1, 0, 0}, {0, 3, 1, 0}, {1, 0, 4, 0}, {5, -2, 7, 1}};
    m.set(v);
    PX_Matrix_Double_Data adj;
    m.adjoin(adj);
    PX_Matrix_Double_Data prod;
    m.multiply(adj, prod);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(prod.elements[r][c], r == c ? 1.0 : 0.0, 1e-12);
}

// ---- composition -----------------------------------------------------------

TEST(GeometryMatrixCompose, NoOpModifiersKeepBodyAndAdjoint) {
    float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    PX_Matrix a(new_single(t));
    a.adjoin();
    auto* b = a.single_body();
    auto* cached = b->cached_adjoint;
    b->translate(0, 0, 0);
    b->scale(1, 1, 1);
    b->rotate_z(0, true);
    EXPECT_EQ(b->cached_adjoint, cached);
    EXPECT_EQ(b->type_code, 12u);
    PX_Vector axis{0, 0, 1};
    b->rotate(axis, 0.0f);
    EXPECT_EQ(b->cached_adjoint, nullptr);
}

TEST(GeometryMatrixCompose, TranslateCodes) {
    PX_Matrix_Single_Data b;
    b.make_identity();
    b.translate(1, 2, 0);
    EXPECT_EQ(b.type_code, 4u);
    EXPECT_EQ(b.elements[3][0], 1.0f);
    EXPECT_EQ(b.elements[3][1], 2.0f);
    b.make_identity();
    b.translate(0, 0, 3);
    EXPECT_EQ(b.type_code, 12u);

    // general body: rows 0..3 change, uniform scale cleared
    float g[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}};
    b.set_as_4x4(g);
    b.uniform_scale_value = 1;
    b.translate(1, 0, 0);
    EXPECT_EQ(b.elements[0][0], 2.0f);
    EXPECT_EQ(b.elements[1][0], 1.0f);
    EXPECT_EQ(b.elements[2][0], 1.0f);
    EXPECT_EQ(b.elements[3][0], 1.0f);
    EXPECT_EQ(b.uniform_scale_value, 0.0f);

    // projective code 17: rows 2 and 3 only
    b.set_as_4x4(g);
    b.type_code = 17;
    b.translate(1, 0, 0);
    EXPECT_EQ(b.elements[0][0], 1.0f);
    EXPECT_EQ(b.elements[1][0], 0.0f);
    EXPECT_EQ(b.elements[2][0], 1.0f);
    EXPECT_EQ(b.type_code, 21u);
}

TEST(GeometryMatrixCompose, ScaleCodesAndUniform) {
    struct {
        float sx, sy, sz;
        uint32_t code;
        float uniform;
    } const cases[] = {{2, 2, 2, 9, 2}, {2, -2, 2, 9, 2}, {2, 3, 1, 1, 0}};
    for (auto const& c : cases) {
        PX_Matrix_Single_Data b;
        b.make_identity();
        b.scale(c.sx, c.sy, c.sz);
        EXPECT_EQ(b.type_code, c.code);
        EXPECT_EQ(b.uniform_scale_value, c.uniform);
    }
    PX_Matrix_Double_Data d;
    d.make_identity();
    d.scale(0.1, 0.1, 0.1);
    EXPECT_EQ(d.uniform_scale_value, double(0.1f));  // stored through single precision
}

TEST(GeometryMatrixCompose, Rotations) {
    PX_Matrix_Single_Data b;
    b.make_identity();
    float const a = 1.5707964f;
    b.rotate_z(a, true);
    EXPECT_EQ(b.type_code, 2u);
    float const s = float(std::sin(double(a))), c = float(std::cos(double(a)));
    EXPECT_EQ(b.elements[0][0], c);
    EXPECT_EQ(b.elements[0][1], s);
    EXPECT_EQ(b.elements[1][0], -s);
    EXPECT_EQ(b.elements[1][1], c);

    PX_Matrix_Single_Data x;
    x.make_identity();
    x.rotate_x(0.3f, true);
    EXPECT_EQ(x.type_code, 10u);

    PX_Matrix_Single_Data r;
    r.make_identity();
    r.rotate(PX_Vector{0, 0, 5}, 0.3f);
    EXPECT_EQ(r.type_code, 2u);

    PX_Matrix_Double_Data rx, ra;
    rx.make_identity();
    rx.rotate_x(0.7, true);
    ra.make_identity();
    ra.rotate(PX_Vector_D{1, 0, 0}, 0.7);
    EXPECT_EQ(ra.type_code, 10u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(ra.elements[i][j], rx.elements[i][j], 1e-15);
}

TEST(GeometryMatrixCompose, RotateWithoutFinishKeepsAdjointUntilLater) {
    float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    PX_Matrix a(new_single(t));
    a.adjoin();
    a.single_body()->rotate_y(0.5f, false);
    EXPECT_NE(a.single_body()->cached_adjoint, nullptr);
    a.single_body()->rotate_y(0.5f, true);
    EXPECT_EQ(a.single_body()->cached_adjoint, nullptr);
}

TEST(GeometryMatrixCompose, Shears) {
    PX_Matrix_Single_Data b;
    b.make_identity();
    b.shear_x(0.5f, 0);
    float const t = float(std::sin(0.5)) / float(std::cos(0.5));
    EXPECT_EQ(b.elements[0][1], t);
    EXPECT_EQ(b.type_code, 11u);
    EXPECT_EQ(b.uniform_scale_value, 0.0f);
    b.make_identity();
    b.shear_x(0, 0.5f);
    EXPECT_EQ(b.elements[0][2], t);
    EXPECT_EQ(b.type_code, 11u);
    PX_Matrix_Double_Data d;
    d.make_identity();
    d.shear_z(0.25, 0.0);
    PX_Point_D p{0, 0, 2}, q;
    d.transform(p, q, nullptr, 0.0f);
    EXPECT_NEAR(q.x, 2 * std::tan(0.25), 1e-15);
    EXPECT_EQ(q.y, 0.0);
}

TEST(GeometryMatrixCompose, Projection) {
    struct {
        float w, h, d;
        bool persp;
        uint32_t code;
        float uniform;
    } const cases[] = {
        {2, 2, 1, false, 0, 1}, {2, 2, 1, true, 16, 0}, {4, 4, 2, false, 9, 0.5f}, {2, 4, 1, false, 1, 0},
    };
    for (auto const& c : cases) {
        PX_Matrix_Single_Data b;
        b.make_identity();
        b.project(c.w, c.h, c.d, c.persp);
        EXPECT_EQ(b.type_code, c.code);
        EXPECT_EQ(b.uniform_scale_value, c.uniform);
        if (c.persp) {
            EXPECT_EQ(b.elements[2][3], 1.0f);
        }
    }
}

TEST(GeometryMatrixCompose, ChangeBasisMapsAxes) {
    PX_Matrix_Double_Data b;
    b.make_identity();
    b.translate(1, 0, 0);
    b.change_basis(PX_Vector_D{0, 1, 0}, PX_Vector_D{-1, 0, 0}, PX_Vector_D{0, 0, 1});
    EXPECT_EQ(b.type_code, 7u);
    PX_Point_D p{1, 0, 0}, q;
    b.transform(p, q, nullptr, 0.0f);  // (1,0,0)+(1,0,0) = (2,0,0) -> 2*u = (0,2,0)
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(q.y, 2.0);
}

TEST(GeometryMatrixCompose, GenericProductMixedPrecision) {
    float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    PX_Matrix a(new_single(t));
    PX_Matrix b;
    b.allocate(PX_Precision{1}, true);
    b.double_body()->scale(2.0, 2.0, 2.0);
    PX_Matrix_Data* const ab = a.body();
    PX_Matrix_Data* const bb = b.body();
    PX_Matrix r;
    a.multiply(b, r);
    ASSERT_TRUE(r.is_double());
    EXPECT_EQ(a.body(), ab);
    EXPECT_EQ(b.body(), bb);
    EXPECT_FALSE(a.is_double());
    EXPECT_EQ(r.double_body()->elements[3][0], 2.0);
    EXPECT_EQ(r.double_body()->elements[3][2], 6.0);
    EXPECT_EQ(r.type_code(), 13u);
}

TEST(GeometryMatrixCompose, IdentityOperandSharesBody) {
    float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    PX_Matrix b(new_single(t));
    uint32_t const serial = b.body()->serial_id();
    PX_Matrix id, r;
    id.multiply(b, r);
    EXPECT_EQ(r.body(), b.body());
    EXPECT_EQ(b.body()->serial_id(), serial);
    PX_Matrix r2;
    b.multiply(id, r2);
    EXPECT_EQ(r2.body(), b.body());
}

TEST(GeometryMatrixCompose, FinishingNormalisesM33) {
    struct {
        float m33;
        float factor;
        float result;
    } const cases[] = {{2, 0.5f, 1}, {-4, 0.25f, -1}, {0, 1, 0}, {1, 1, 1}, {-1, 1, -1}};
    for (auto const& c : cases) {
        float g[4][4] = {{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, c.m33}};
        auto* ab = new PX_Matrix_Single_Data();
        ab->set_as_4x4(g);
        PX_Matrix_Single a(ab);
        auto* bb = new PX_Matrix_Single_Data();
        bb->set_as_4x4(I4);
        PX_Matrix_Single b(bb);
        PX_Matrix_Single r;
        r.allocate(false);
        a.multiply(b, r);
        EXPECT_EQ(r.data()->elements[3][3], c.result);
        EXPECT_EQ(r.data()->elements[0][0], 3 * c.factor);
    }
}

TEST(GeometryMatrixCompose, TypedProductHonoursCopyOnWriteAndAliasing) {
    float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    float s[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
    PX_Matrix_Single a = make_single(t);
    PX_Matrix_Single b = make_single(s);
    PX_Matrix_Single keep(a);          // shares a's body
    a.multiply(b, a);                  // result aliases the first operand
    EXPECT_EQ(a.data()->elements[3][0], 2.0f);
    EXPECT_EQ(a.data()->elements[3][2], 6.0f);
    EXPECT_EQ(a.data()->elements[0][0], 2.0f);
    EXPECT_EQ(keep.data()->elements[3][0], 1.0f);  // the shared body is unchanged
    EXPECT_EQ(keep.data()->elements[0][0], 1.0f);

    PX_Matrix_Single c = make_single(t);
    c.multiply(c, c);  // both operands and the result are one unshared handle
    EXPECT_EQ(c.data()->elements[3][0], 2.0f);
    EXPECT_EQ(c.data()->elements[3][2], 6.0f);

    PX_Matrix g(new_single(t));
    g.multiply(g, g);
    EXPECT_EQ(g.single_body()->elements[3][1], 4.0f);
}

// ---- transforms --------------------------------------------------------------

TEST(GeometryMatrixTransform, ShortFormAndW) {
    PX_Matrix_Single_Data b;
    b.make_identity();
    b.translate(1, 2, 0);
    ASSERT_EQ(b.type_code, 4u);
    PX_Point out;
    float w = 0;
    b.transform(PX_Point{1, 1, 5}, out, &w, 0.0f);
    EXPECT_EQ(out, (PX_Point{2, 3, 5}));
    EXPECT_EQ(w, 1.0f);
}

TEST(GeometryMatrixTransform, PerspectiveDivide) {
    PX_Matrix_Single_Data b;
    b.make_identity();
    b.project(2, 2, 1, true);
    struct {
        PX_Point in, out;
        float w;
    } const cases[] = {
        {{1, 1, 1}, {0.5f, 0.5f, 0.5f}, 2},
        {{1, 1, -1}, {1, 1, -1}, 0},
        {{1, 1, -2}, {1, 1, -2}, -1},
    };
    for (auto const& c : cases) {
        PX_Point out;
        float w;
        b.transform(c.in, out, &w, 0.0f);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(w, c.w);
        PX_Point_D od;
        PX_Matrix_Double_Data d;
        d.make_identity();
        d.project(2, 2, 1, true);
        d.transform(PX_Point_D{c.in.x, c.in.y, c.in.z}, od, &w, 0.0f);
        EXPECT_EQ(od.x, double(c.out.x));
        EXPECT_EQ(w, c.w);
    }
    // a NaN w is never divided by
    float g[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    g[3][3] = std::numeric_limits<float>::quiet_NaN();
    b.set_as_4x4(g);
    PX_Point out;
    float w;
    b.transform(PX_Point{3, 1, 2}, out, &w, 0.0f);
    EXPECT_TRUE(std::isnan(w));
    EXPECT_EQ(out, (PX_Point{3, 1, 2}));
}

TEST(GeometryMatrixTransform, ShortFormsIgnoreBrokenPromise) {
    PX_Matrix_Single_Data b;
    b.make_identity();
    b.rotate_z(0.5f, true);
    b.elements[2][2] = 3;  // code 2 promises m22 = 1
    PX_Point o;
    b.transform(PX_Point{0, 0, 1}, o, nullptr, 0.0f);
    EXPECT_EQ(o.z, 1.0f);
    PX_Point_D od;
    b.transform(PX_Point_D{0, 0, 1}, od, nullptr, 0.0f);
    EXPECT_EQ(od.z, 3.0);
}

TEST(GeometryMatrixTransform, ArraysMatchSingleItems) {
    // every short code of the single body, and the full form
    float const base[4][4] = {{1.5f, 0.25f, 0.5f, 0}, {-0.75f, 2, 0.125f, 0}, {0.3f, 0.6f, 1.2f, 0}, {3, -4, 5, 1}};
    PX_Point in[5] = {{1, 2, 3}, {-1, 0.5f, 2}, {0, 0, 0}, {7, -3, 1}, {0.1f, 0.2f, 0.3f}};
    for (uint32_t code = 0; code < 32; ++code) {
        PX_Matrix_Single_Data b;
        b.set_as_4x4(base);
        b.elements[2][3] = 0.25f;
        b.type_code = code;
        PX_Point out[5];
        float w[5];
        b.transform(5, in, out, w, 0.0f);
        for (int i = 0; i < 5; ++i) {
            PX_Point o;
            float wi;
            b.transform(in[i], o, &wi, 0.0f);
            EXPECT_EQ(o, out[i]) << code;
            EXPECT_EQ(wi, w[i]) << code;
        }
    }
    PX_Matrix_Double_Data d;
    d.make_identity();
    d.translate(1, 2, 3);
    PX_Point_D din[2] = {{1, 1, 1}, {2, 2, 2}}, dout[2];
    d.transform(2, din, dout, nullptr, 0.0f);
    EXPECT_EQ(dout[1].z, 5.0);
    d.transform(0, din, dout, nullptr, 0.0f);  // count 0 writes nothing
}

TEST(GeometryMatrixTransform, DoubleArrayDividesByRoundedW) {
    PX_Matrix_Double_Data d;
    double g[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0.1}, {0, 0, 0, 1}};
    d.set(g);
    d.type_code = 31;
    d.elements[2][3] = 0.1;
    PX_Point_D in{1, 1, 1}, one, arr;
    d.transform(in, one, nullptr, 0.0f);
    d.transform(1, &in, &arr, nullptr, 0.0f);
    EXPECT_EQ(one.x, 1.0 / 1.1);
    EXPECT_EQ(arr.x, 1.0 / double(float(1.1)));
    EXPECT_NE(one.x, arr.x);
}

TEST(GeometryMatrixTransform, PlanesAndNormalsByAdjoint) {
    PX_Matrix t;
    t.allocate(PX_Precision{0}, true);
    t.translate(0.0f, 0.0f, 2.0f);
    PX_Matrix adj = t.adjoin();
    PX_Plane out;
    adj.single_body()->transform(PX_Plane{0, 0, 1, -5}, out);
    EXPECT_EQ(out, (PX_Plane{0, 0, 1, -7}));

    PX_Matrix s;
    s.allocate(PX_Precision{0}, true);
    s.scale(1.0f, 1.0f, 2.0f);
    PX_Vector n;
    s.adjoin().single_body()->transform(PX_Vector{0, 0, 2}, n);
    EXPECT_EQ(n, (PX_Vector{0, 0, 1}));

    PX_Matrix_Single_Data zero;
    PX_Plane zp;
    zero.transform(PX_Plane{1, 2, 3, 4}, zp);
    EXPECT_EQ(zp, (PX_Plane{0, 0, 0, 0}));
    PX_Vector zv;
    zero.transform(PX_Vector{1, 2, 3}, zv);
    EXPECT_EQ(zv, (PX_Vector{0, 0, 0}));
}

TEST(GeometryMatrixTransform, PlaneValues) {
    PX_Matrix_Single_Data b;
    float g[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0.5f, 0.25f, 2, 0}, {0, 0, 0, 1}};
    b.set_as_4x4(g);
    b.elements[2][3] = 3;
    float v = 0;
    b.transform(PX_Plane{1, 2, 3, 4}, v);
    EXPECT_EQ(v, ((1 * 0.5f + 2 * 0.25f) + 3 * 2.0f) + 4 * 3.0f);
    // plane through p with normal n: d = -n.p
    b.transform(PX_Vector{0, 0, 1}, PX_Point{0, 0, 5}, v);
    EXPECT_EQ(v, 2.0f - 5.0f * 3.0f);
    float vals[2];
    PX_Vector_D ns[2] = {{0, 0, 1}, {1, 0, 0}};
    PX_Point_D ps[2] = {{0, 0, 5}, {1, 0, 0}};
    b.transform(2, ns, ps, vals);
    EXPECT_EQ(vals[0], -13.0f);
    EXPECT_EQ(vals[1], 0.5f - 3.0f);
}

// ---- normalisation and arc cosine ---------------------------------------------

TEST(GeometryVector, Normalize) {
    PX_Vector v{3, 4, 0};
    v.normalize();
    EXPECT_EQ(v, (PX_Vector{0.6f, 0.8f, 0}));
    PX_Vector z{0, 0, 0};
    z.normalize();
    EXPECT_EQ(z, (PX_Vector{0, 0, 0}));
    PX_Vector big{2e10f, 0, 0};
    big.normalize();
    EXPECT_EQ(big, (PX_Vector{1, 0, 0}));
    PX_Vector_D huge{1e300, 1e300, 0};
    huge.normalize();
    EXPECT_NEAR(huge.x, std::sqrt(0.5), 1e-15);
    PX_Plane p{0, 0, 2, 4};
    p.normalize();
    EXPECT_EQ(p, (PX_Plane{0, 0, 1, 2}));
    PX_Plane q{0, 0, 0, 5};
    q.normalize();
    EXPECT_EQ(q, (PX_Plane{0, 0, 0, 5}));
    PX_Plane_D pd{0, 0, 4e20, 8e20};
    pd.normalize();
    EXPECT_EQ(pd.c, 1.0);
    EXPECT_EQ(pd.d, 2.0);
}

TEST(GeometryACos, TableEntriesAndRange) {
    float const* t = SHARED.acos_table;
    EXPECT_EQ(PV_ACos(1.0f), 0.0f);
    EXPECT_EQ(PV_ACos(0.0f), t[250]);
    EXPECT_EQ(PV_ACos(-1.0f), t[500]);
    EXPECT_EQ(PV_ACos(-1.0f), 3.1415927f);
    EXPECT_EQ(PV_ACos(0.5f), t[125]);
    EXPECT_NEAR(PV_ACos(0.5f), 1.0471976f, 1e-6f);
    EXPECT_EQ(PV_ACos(1.00001f), 0.0f);
    EXPECT_EQ(PV_ACos(-1.00005f), 3.1415927f);
    EXPECT_EQ(PV_ACos(-1.5f), 0.0f);
    EXPECT_EQ(PV_ACos(-1.0001f), 0.0f);
    float const t0998 = 250.0f - 0.998f * 250.0f;
    float const f = t0998 - float(int(t0998));
    EXPECT_EQ(PV_ACos(0.998f), t[0] + f * (t[1] - t[0]));
    EXPECT_NEAR(PV_ACos(0.998f), 0.5f * t[1], 1e-4f);
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const r = PV_ACos(nan);
    EXPECT_TRUE(r == 0.0f || std::isnan(r));
    for (int i = 0; i <= 2000; ++i) {
        float const c = -1.0f + i * 0.001f;
        EXPECT_NEAR(PV_ACos(c), std::acos(c), 3e-2f) << c;  // coarse near +-1 by design
    }
}
