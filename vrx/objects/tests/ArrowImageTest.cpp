// 3D arrows, tripods, image attributes and images.

#include <gtest/gtest.h>

#include <cstring>

#include "SurfaceTestSupport.h"
#include "vrx/objects/surfaces/ArrowHead3D.h"
#include "vrx/objects/surfaces/BoundedPlane.h"
#include "vrx/objects/surfaces/Image.h"

using namespace VRX::Objects;
using VRX::vec3;

TEST(ArrowHead3D, PlacementBoxAndCurves) {
    AutoPtr<ArrowHead3D<float>> a(new ArrowHead3D<float>());
    SBox3 box = a->BoundingBox();
    EXPECT_NEAR(box.mMin.x, 0, 2e-3);
    EXPECT_NEAR(box.mMax.x, 2, 2e-3);
    AutoPtr<ArrowHead3D<double>> stretched(new ArrowHead3D<double>(vec3<double>{}, {2, 0, 0}, 1, 1, 0.2, 0.4));
    vrxtest::ExpectNear(stretched->Shaft()->TopCenter(), 1, 0, 0);
    vrxtest::ExpectNear(stretched->Head()->BottomCenter(), 2, 0, 0);
    vrxtest::ExpectNear(stretched->Head()->TopCenter(), 3, 0, 0);
    AutoPtr<ListOfCurves<float>> curves(new ListOfCurves<float>());
    AutoPtr<Circle<float>> keep(new Circle<float>());
    curves->Append(keep.Get());
    a->GetSampleCurves(*curves, 3);
    ASSERT_EQ(curves->Count(), 1 + 5 + 5);
    EXPECT_EQ((*curves)[0], keep.Get());
    // The head's top circle (its apex) comes first.
    vrxtest::ExpectNear(static_cast<Circle<float>*>((*curves)[1])->Center(), 2, 0, 0);
    vrxtest::Builders b;
    EXPECT_TRUE(a->GetSamplePoints(&b.vb, &b.ib, 8, 2, vec3<double>{}, true));
    EXPECT_EQ(b.vb.Count(), 2 * 8 * 2);
    vrxtest::ExpectIndicesBelow(b.ib, b.vb.Count());
}

TEST(Tripod, AxesBoxSamplingAndSetters) {
    AutoPtr<Tripod<double>> t(new Tripod<double>());
    SBox3 box = t->BoundingBox();
    EXPECT_NEAR(box.mMax.x, 3, 2e-3);
    EXPECT_NEAR(box.mMax.y, 3, 2e-3);
    EXPECT_NEAR(box.mMax.z, 3, 2e-3);
    vrxtest::Builders b;
    EXPECT_TRUE(t->GetSamplePoints(&b.vb, &b.ib, 6, 2, vec3<double>{}, true));
    EXPECT_EQ(b.vb.Count(), 3 * 2 * 6 * 2);
    vrxtest::ExpectIndicesBelow(b.ib, b.vb.Count());
    ArrowHead3D<double>* x = t->XAxis();
    const int refs = x->RefCount();
    t->XAxis(x);
    EXPECT_EQ(x->RefCount(), refs);
    // A missing axis is skipped.
    t->YAxis(nullptr);
    EXPECT_FALSE(t->GetSamplePointsOnY(&b.vb, &b.ib, 6, 2, vec3<double>{}, true));
    SBox3 two = t->BoundingBox();
    EXPECT_LT(two.mMax.y, 0.5);
    AutoPtr<ListOfCurves<double>> curves(new ListOfCurves<double>());
    t->GetSampleCurves(*curves, 2);
    EXPECT_EQ(curves->Count(), 2 * 8);
    AutoPtr<Tripod<float>> none(new Tripod<float>(nullptr, nullptr, nullptr));
    EXPECT_TRUE(none->BoundingBox().IsEmpty());
    vrxtest::Builders e;
    EXPECT_FALSE(none->GetSamplePoints(&e.vb, &e.ib, 6, 2, vec3<double>{}, true));
}

TEST(ImageAttribute, CopiesPixelsAndCompares) {
    unsigned char pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    UString* name = Intern(L"img");
    AutoPtr<ImageAttribute> a(new ImageAttribute(name, ETextureType(1), 2, 2, 1, EFormat(3), pixels, true, false,
                                                 false, 4));
    pixels[0] = 99;
    ASSERT_EQ(a->PixelBytes(), 8);
    EXPECT_EQ(a->Pixels()[0], 1);
    EXPECT_EQ(a->Value(0), 50.0f);
    unsigned char other[16] = {};
    AutoPtr<ImageAttribute> b(new ImageAttribute(name, ETextureType(1), 2, 2, 7, EFormat(3), other, true, false,
                                                 false, 8));
    EXPECT_TRUE(*a == *b);
    AutoPtr<ImageAttribute> c(new ImageAttribute(Intern(L"img2"), ETextureType(1), 2, 2, 1, EFormat(3), pixels, true,
                                                 false, false, 4));
    EXPECT_FALSE(*a == *c);
    for (auto bad : {std::make_pair(-2, 4), std::make_pair(2, -4), std::make_pair(1 << 20, 1 << 20)}) {
        AutoPtr<ImageAttribute> d(new ImageAttribute(name, ETextureType(1), 2, bad.first, 1, EFormat(3), pixels, true,
                                                     false, false, bad.second));
        EXPECT_EQ(d->Pixels(), nullptr);
        EXPECT_EQ(d->PixelBytes(), 0);
    }
    AutoPtr<ImageAttribute> none(new ImageAttribute(name, ETextureType(1), 2, 2, 1, EFormat(3), nullptr, true, false,
                                                    false, 4));
    EXPECT_EQ(none->Pixels(), nullptr);
    AutoPtr<ImageAttribute> file(new ImageAttribute(name, Intern(L"a.png"), false, true, false));
    EXPECT_EQ(file->Value(2), 1.0f);
    EXPECT_EQ(file->Pixels(), nullptr);
}

TEST(Image, CurveTakesPrecedenceOverSurface) {
    AutoPtr<Circle<float>> circle(new Circle<float>(vec3<float>{5, 0, 0}, 1, vec3<float>{0, 0, 1}));
    AutoPtr<BoundedPlane<float>> plane(new BoundedPlane<float>());
    AutoPtr<Image<float>> img(new Image<float>(circle.Get(), nullptr));
    AutoPtr<ListOfCurves<float>> curves(new ListOfCurves<float>());
    curves->Append(new Circle<float>());
    img->GetSampleCurves(*curves, 10);
    ASSERT_EQ(curves->Count(), 1);
    EXPECT_EQ((*curves)[0], static_cast<Curve<float>*>(circle.Get()));
    EXPECT_NEAR(img->BoundingBox().mMax.x, 6, 1e-6);
    img->SurfaceModel(plane);
    EXPECT_NEAR(img->BoundingBox().mMax.x, 6, 1e-6);
    img->CurveModel(nullptr);
    img->GetSampleCurves(*curves, 10);
    EXPECT_EQ(curves->Count(), 8);  // the plane's 4 x 4 line grid
    ListOfPoints3D<float> pts;
    pts.Append({1, 1, 1});
    img->GetSamplePoints(5, pts);
    EXPECT_EQ(pts.Count(), 1);
    vrxtest::Builders b;
    EXPECT_TRUE(img->GetSamplePoints(&b.vb, &b.ib, 1.0f, vec3<double>{}));
    EXPECT_EQ(b.vb.Count(), 16);
    img->SurfaceModel(nullptr);
    EXPECT_TRUE(img->BoundingBox().IsEmpty());
    EXPECT_FALSE(img->GetSamplePoints(&b.vb, &b.ib, 1.0f, vec3<double>{}));
    img->GetSampleCurves(*curves, 1);
    EXPECT_EQ(curves->Count(), 0);
}
