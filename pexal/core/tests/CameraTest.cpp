#include "pexal/PX_Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

PX_Point apply(PX_Matrix_Single const& m, PX_Point const& p) {
    PX_Point out{};
    m.data()->transform(p, out, nullptr, 0.0f);
    return out;
}

void expect_point(PX_Point const& a, PX_Point const& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

template <class V>
void expect_orthonormal_frame(V const& x, V const& up, V const& view, V const& eye, double tol = 1e-5) {
    auto dot = [](V const& a, V const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    EXPECT_NEAR(dot(x, x), 1.0, tol);
    EXPECT_NEAR(dot(up, up), 1.0, tol);
    EXPECT_NEAR(dot(view, view), 1.0, tol);
    EXPECT_NEAR(dot(x, up), 0.0, tol);
    EXPECT_NEAR(dot(x, view), 0.0, tol);
    EXPECT_NEAR(dot(up, view), 0.0, tol);
    EXPECT_NEAR(dot(view, eye), -1.0, tol);
}

void expect_valid(PX_Camera_Single_Data const& c) {
    expect_orthonormal_frame(c.x_axis, c.up_vector, c.view_direction, c.eye_direction);
    EXPECT_FALSE(c.position == c.target);
    EXPECT_TRUE(std::isfinite(c.field.width) && std::isfinite(c.field.height));
}

TEST(Camera, DefaultViewingMatrix) {
    PX_Camera_Single_Data c;
    EXPECT_FLOAT_EQ(c.distance(), 5.0f);
    PX_Matrix_Single v = c.viewing_matrix();
    expect_point(apply(v, PX_Point{0, 0, -5}), PX_Point{0, 0, -5});
    expect_point(apply(v, PX_Point{0, 0, 0}), PX_Point{0, 0, 0});
    expect_point(apply(v, PX_Point{1, 2, 0}), PX_Point{1, 2, 0});

    PX_Matrix_Single p = c.projection_matrix();
    float w = 0;
    PX_Point out{};
    p.data()->transform(PX_Point{1, 1, 0}, out, &w, 0.0f);
    EXPECT_NEAR(out.x, 1.0f, 1e-6f);  // the field edge maps to 1
    EXPECT_NEAR(w, 1.0f, 1e-6f);
}

TEST(Camera, SetPositionScalesThePerspectiveField) {
    PX_Camera_Single_Data persp;
    persp.set_position(PX_Point{0, 0, -10});
    EXPECT_FLOAT_EQ(persp.field.width, 4.0f);
    EXPECT_FLOAT_EQ(persp.field.height, 4.0f);
    expect_valid(persp);

    PX_Camera_Single_Data ortho;
    ortho.set_projection(PX_CAMERA_ORTHOGRAPHIC);
    ortho.set_position(PX_Point{0, 0, -10});
    EXPECT_FLOAT_EQ(ortho.field.width, 2.0f);
}

TEST(Camera, SetTargetBehindTheEyeKeepsTheUpVector) {
    PX_Camera_Single_Data c;
    c.set_target(PX_Point{0, 0, -7});
    EXPECT_EQ(c.up_vector, (PX_Vector{0, 1, 0}));
    EXPECT_EQ(c.view_direction, (PX_Vector{0, 0, -1}));
    EXPECT_NEAR(c.x_axis.x, -1.0f, 1e-6f);
    expect_valid(c);

    PX_Camera_Single_Data turned;
    turned.set_target(PX_Point{5, 0, -5});  // a quarter turn to the right
    expect_valid(turned);
    EXPECT_NEAR(turned.view_direction.x, 1.0f, 1e-5f);
}

TEST(Camera, OrbitPanRollDolly) {
    PX_Camera_Single_Data c;
    c.orbit(kPi / 2, 0);
    expect_point(c.position, PX_Point{-5, 0, 0}, 2e-5f);
    EXPECT_EQ(c.target, (PX_Point{0, 0, 0}));
    EXPECT_NEAR(c.view_direction.x, 1.0f, 1e-5f);
    expect_valid(c);

    PX_Camera_Single_Data p;
    p.pan(kPi / 2, 0);
    EXPECT_EQ(p.position, (PX_Point{0, 0, -5}));
    expect_point(p.target, PX_Point{-5, 0, -5}, 2e-5f);
    expect_valid(p);

    PX_Camera_Single_Data r;
    r.roll(kPi / 2);
    expect_valid(r);
    EXPECT_NEAR(std::fabs(r.up_vector.x), 1.0f, 1e-5f);

    PX_Camera_Single_Data d;
    d.dolly(PX_Vector{1, 2, 3});
    EXPECT_EQ(d.position, (PX_Point{1, 2, -2}));
    EXPECT_EQ(d.target, (PX_Point{1, 2, 3}));
    d.dolly(PX_Vector{0, 0, 0});
    EXPECT_EQ(d.position, (PX_Point{1, 2, -2}));
}

// Degenerate requests keep the camera unchanged and its frame valid.
TEST(Camera, DegenerateFramesAreRefused) {
    struct Case {
        char const* what;
        void (*change)(PX_Camera_Single_Data&);
    } const cases[] = {
        {"up along the view", [](PX_Camera_Single_Data& c) { c.set_up_vector(PX_Vector{0, 0, 1}); }},
        {"up opposite the view", [](PX_Camera_Single_Data& c) { c.set_up_vector(PX_Vector{0, 0, -3}); }},
        {"zero up", [](PX_Camera_Single_Data& c) { c.set_up_vector(PX_Vector{0, 0, 0}); }},
        {"position at target", [](PX_Camera_Single_Data& c) { c.set_position(PX_Point{0, 0, 0}); }},
        {"target at position", [](PX_Camera_Single_Data& c) { c.set_target(PX_Point{0, 0, -5}); }},
        {"frame with equal ends",
         [](PX_Camera_Single_Data& c) { c.set_position(PX_Point{1, 1, 1}, PX_Point{1, 1, 1}, PX_Vector{0, 1, 0}); }},
        {"frame with up opposite the view",
         [](PX_Camera_Single_Data& c) { c.set_position(PX_Point{0, 0, 0}, PX_Point{0, 5, 0}, PX_Vector{0, -1, 0}); }},
        {"frame with up along the view",
         [](PX_Camera_Single_Data& c) { c.set_position(PX_Point{0, 0, 0}, PX_Point{0, 5, 0}, PX_Vector{0, 2, 0}); }},
        {"zoom by zero", [](PX_Camera_Single_Data& c) { c.zoom(0.0f); }},
        {"zoom by infinity", [](PX_Camera_Single_Data& c) { c.zoom(INFINITY); }},
        {"zoom by NaN", [](PX_Camera_Single_Data& c) { c.zoom(NAN); }},
        {"no angles", [](PX_Camera_Single_Data& c) {
             c.orbit(0, 0);
             c.pan(0, 0);
             c.roll(0);
         }},
    };
    for (auto const& c : cases) {
        PX_Camera_Single_Data cam;
        PX_Camera_Single_Data* before = cam.copy();
        c.change(cam);
        EXPECT_EQ(cam.position, before->position) << c.what;
        EXPECT_EQ(cam.target, before->target) << c.what;
        EXPECT_EQ(cam.up_vector, before->up_vector) << c.what;
        EXPECT_EQ(cam.x_axis, before->x_axis) << c.what;
        EXPECT_EQ(cam.field, before->field) << c.what;
        expect_valid(cam);
        delete before;
    }
    PX_Camera_Single_Data z;
    z.zoom(2.0f);
    EXPECT_EQ(z.field, (PX_Camera_Field{1, 1}));
}

TEST(Camera, DoubleBodyMovesLikeTheSingleOne) {
    PX_Camera_Double_Data d;
    d.orbit(std::numbers::pi / 2, 0);
    EXPECT_NEAR(d.position.x, -5.0, 1e-9);
    expect_orthonormal_frame(d.x_axis, d.up_vector, d.view_direction, d.eye_direction, 1e-9);
    d.set_up_vector(PX_Vector_D{-1, 0, 0});  // along the view now: refused
    expect_orthonormal_frame(d.x_axis, d.up_vector, d.view_direction, d.eye_direction, 1e-9);
    d.set_position(PX_Point_D{0, 0, -10}, PX_Point_D{0, 0, 0}, PX_Vector_D{0, 1, 0});
    EXPECT_NEAR(d.field.width, 4.0, 1e-9);
    PX_Matrix_Double v = d.viewing_matrix();
    PX_Point_D out{};
    v.data()->transform(PX_Point_D{0, 0, -10}, out, nullptr, 0.0f);
    EXPECT_NEAR(out.z, -10.0, 1e-9);
}

TEST(Camera, PrecisionConversions) {
    PX_Camera cam;
    EXPECT_TRUE(cam.empty());
    PX_Camera_Single s = cam.single();  // an empty camera gets a default single body
    EXPECT_FALSE(cam.empty());
    EXPECT_EQ(s.data(), cam.data());

    static_cast<PX_Camera_Single_Data*>(cam.writeable())->set_ortho_range(10.0f);
    static_cast<PX_Camera_Single_Data*>(cam.writeable())->set_projection(PX_CAMERA_ORTHOGRAPHIC);
    cam.convert_to_double();
    ASSERT_TRUE(cam.is_double());
    EXPECT_EQ(cam.double_data()->ortho_range, 4.0);
    EXPECT_EQ(cam.double_data()->projection, PX_CAMERA_ORTHOGRAPHIC);
    EXPECT_EQ(cam.double_data()->position.z, -5.0);

    cam.double_data()->set_ortho_range(10.0);
    PX_Camera_Single narrowed = cam.single();
    ASSERT_FALSE(narrowed.empty());
    EXPECT_EQ(narrowed.data()->ortho_range, 4.0f);
    EXPECT_EQ(narrowed.data()->projection, PX_CAMERA_ORTHOGRAPHIC);

    cam.double_data()->position = PX_Point_D{1e31, 0, 0};
    EXPECT_TRUE(cam.single().empty());

    PX_Camera fresh;
    fresh.convert_to_double();
    EXPECT_TRUE(fresh.is_double());
    PX_Camera allocated;
    allocated.allocate(PX_Precision{1});
    EXPECT_TRUE(allocated.is_double());
    allocated.allocate(PX_Precision{0});
    EXPECT_FALSE(allocated.is_double());
    allocated.allocate(2);  // any non-zero code means double
    EXPECT_TRUE(allocated.is_double());
    allocated.allocate(0);
    EXPECT_FALSE(allocated.is_double());
    EXPECT_FALSE(allocated.viewing_matrix().empty());
}

TEST(Camera, AspectRatioInEitherPrecision) {
    // An empty handle gets a body of the form's precision first.
    PX_Camera single_first;
    EXPECT_EQ(single_first.aspect_ratio(), 1.0f);
    EXPECT_FALSE(single_first.is_double());
    PX_Camera double_first;
    EXPECT_EQ(double_first.aspect_ratio_d(), 1.0);
    EXPECT_TRUE(double_first.is_double());

    struct Case {
        bool is_double;
        double width, height;
        float ratio;
        double ratio_d;
    };
    Case const cases[] = {
        {false, 4.0, 3.0, 0.75f, 0.75},
        {false, 3.0, 1.0, 1.0f / 3.0f, static_cast<double>(1.0f / 3.0f)},  // the float ratio widened
        {true, 3.0, 1.0, static_cast<float>(1.0 / 3.0), 1.0 / 3.0},
        {true, 2.0, 5.0, 2.5f, 2.5},
        {false, 0.0, 2.0, 1.0f, 1.0},  // no finite ratio: a square field
        {true, 0.0, 2.0, 1.0f, 1.0},
    };
    for (Case const& c : cases) {
        PX_Camera cam;
        cam.allocate(PX_Precision{c.is_double ? 1 : 0});
        if (c.is_double)
            cam.double_data()->field = PX_Camera_Field_D{c.width, c.height};
        else
            cam.single_data()->field =
                PX_Camera_Field{static_cast<float>(c.width), static_cast<float>(c.height)};
        EXPECT_EQ(cam.aspect_ratio(), c.ratio) << c.width << "x" << c.height;
        EXPECT_EQ(cam.aspect_ratio_d(), c.ratio_d) << c.width << "x" << c.height;
        EXPECT_EQ(cam.is_double(), c.is_double);  // asking never converts a body
    }
}

TEST(Camera, EyeDirectionInFloat) {
    PX_Camera empty;
    PX_Vector const e = empty.eye_direction();  // a default single body is made first
    EXPECT_FALSE(empty.empty());
    EXPECT_FALSE(empty.is_double());
    EXPECT_EQ(e.x, 0.0f);
    EXPECT_EQ(e.y, 0.0f);
    EXPECT_EQ(e.z, -1.0f);

    PX_Camera d;
    d.allocate(PX_Precision{1});
    d.double_data()->eye_direction = PX_Vector_D{0.1, 0.2, 1.0 / 3.0};
    PX_Vector const r = d.eye_direction();
    EXPECT_EQ(r.x, 0.1f);
    EXPECT_EQ(r.y, 0.2f);
    EXPECT_EQ(r.z, static_cast<float>(1.0 / 3.0));
    EXPECT_TRUE(d.is_double());
}

TEST(Camera, HandlesCopyOnWrite) {
    PX_Camera_Single a;
    a.allocate();
    PX_Camera_Single b = a;
    b.writeable()->zoom(2.0f);
    EXPECT_NE(a.data(), b.data());
    EXPECT_EQ(a.data()->field.width, 2.0f);
    EXPECT_EQ(b.data()->field.width, 1.0f);
    PX_Camera_Single_Data* c = b.data()->copy();
    EXPECT_EQ(c->field.width, 1.0f);
    EXPECT_NE(c->serial_id(), b.data()->serial_id());
    delete c;
}

}  // namespace
