// The system shader parameter table and its activation functions.

#include <cmath>

#include "DevicesTestSupport.h"
#include "testing/vrx/RecordingActivationTarget.h"
#include "vrx/devices/draw/DrawContext.h"
#include "vrx/devices/effects/GraphicScheme.h"
#include "vrx/devices/views/SystemShaderParameters.h"
#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/SharedMatrix.h"
#include "vrx/objects/surfaces/XPlane.h"
#include "vrx/objects/surfaces/XPlaneSet.h"

namespace devtest {
namespace {

using cgtest::RecordingActivationTarget;
using P = AParameter;

TEST(SystemShaderTable, SemanticsBindInAnyCase) {
    SystemShaderParameters table;
    EXPECT_EQ(table.Count(), 90);
    for (const wchar_t* semantic : {L"World", L"WORLD", L"world"}) {
        AutoPtr<P> p(new P(Intern(L"m"), Intern(semantic), P::Float4x4, true, 0, P::SubNone));
        EXPECT_TRUE(table.UpdateParameter(*p));
        EXPECT_EQ(p->ActivationFunction(), &ActivateWorld);
        EXPECT_EQ(p->ActivationGroup(), eActivationItem);
    }
    AutoPtr<P> it(new P(Intern(L"m"), Intern(L"worldinversetranspose"), P::Float4x4, true, 0, P::SubNone));
    EXPECT_TRUE(table.UpdateParameter(*it));
    EXPECT_EQ(it->ActivationFunction(), &ActivateWorldIT);
    AutoPtr<P> other(new P(Intern(L"h"), Intern(L"HatchSlope"), P::Float, true, 0, P::SubNone));
    other->ActivationFunction(ActivateParameterFloat);
    EXPECT_FALSE(table.UpdateParameter(*other));
    EXPECT_EQ(other->ActivationFunction(), &ActivateParameterFloat);
    AutoPtr<P> none(new P(Intern(L"n"), P::Float, 0, P::SubNone));
    EXPECT_FALSE(table.UpdateParameter(*none));
    EXPECT_FALSE(table.Add(SystemShaderParameter{Intern(L"WORLDVIEW"), ActivateView, eActivationFrame}));
    EXPECT_EQ(table.Find(Intern(L"worldview"))->function, &ActivateWorldViewMatrix);
    for (const wchar_t* md : {L"worldmd", L"worldviewprojitmd", L"worldviewimd"}) {
        ASSERT_NE(table.Find(Intern(md)), nullptr);
        EXPECT_EQ(table.Find(Intern(md))->function, &ActivateMultiDrawParameter);
        EXPECT_EQ(table.Find(Intern(md))->group, eActivationItem);
    }
}

struct SystemParameters : DeviceFixture {
    void SetUp() override {
        DeviceFixture::SetUp();
        context = new ADrawContext(device);
    }
    // Runs one semantic's function on a parameter of the type.
    const cgtest::ActivationCall* Run(const wchar_t* semantic, P::EType type = P::Float4x4, unsigned count = 0) {
        AutoPtr<P> p(new P(Intern(L"p"), Intern(semantic), type, true, count, P::SubNone));
        if (!Sys::ShaderParameters()->UpdateParameter(*p)) return nullptr;
        const AParameter* constant = p.Get();
        const size_t before = target.calls.size();
        p->ActivationFunction()(*context, constant, nullptr, 0, &target);
        return target.calls.size() > before ? &target.calls.back() : nullptr;
    }
    AutoPtr<SharedMatrix> Matrix(const ADevMatrix& m) {
        AutoPtr<SharedMatrix> s(new SharedMatrix());
        s->Matrix() = m;
        return s;
    }
    AutoPtr<ADrawContext> context;
    RecordingActivationTarget target;
};

TEST_F(SystemParameters, WorldViewTransforms) {
    context->SetViewMatrix(Matrix(ADevMatrix()), nullptr);
    context->SetProjMatrix(Matrix(ADevMatrix()));
    for (const wchar_t* s : {L"world", L"worldinverse", L"WorldInverseTranspose"}) {
        const auto* call = Run(s);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->values[0], 1.0);
        EXPECT_EQ(call->values[12], 0.0);
    }
    context->SetWorldMatrix(Matrix(ADevMatrix::Translation({1, 2, 3})));
    const auto* wv = Run(L"worldview");
    EXPECT_EQ(wv->values[12], 1.0);
    EXPECT_EQ(wv->values[14], 3.0);
    const auto* t = Run(L"worldviewtranspose");
    EXPECT_EQ(t->values[3], 1.0);
    EXPECT_EQ(t->values[11], 3.0);
    const void* first = Run(L"worldviewinverse")->pointers[0];
    EXPECT_EQ(Run(L"worldviewinverse")->pointers[0], first);  // the cached buffer
    EXPECT_EQ(Run(L"worldviewinverse")->values[12], -1.0);

    ADevMatrix singular;
    singular(0, 0) = 0.0f;
    context->SetWorldMatrix(Matrix(singular));
    RecordingErrors errors;
    EXPECT_FALSE(std::isfinite(Run(L"worldinverse")->values[0]));
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(SystemParameters, ProjectionSenseAndMissingProjection) {
    context->mDeviceDependentProjection = false;
    RecordingErrors errors;
    const auto* inverse = Run(L"projectioninverse");
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(errors.Count(L"get projection matrix without set"), 1);
    EXPECT_EQ(inverse->values[0], 1.0);

    ADevMatrix p;
    p(2, 2) = -1.0f;
    context->SetProjMatrix(Matrix(p));
    EXPECT_EQ(Run(L"projectionzsense", P::Float)->values[0], -1.0);
    ADevMatrix v;
    v(2, 2) = 2.0f;
    context->SetViewMatrix(Matrix(v), nullptr);
    const auto* d = Run(L"viewdirection", P::Float3);
    EXPECT_EQ(d->values, (std::vector<double>{0, 0, -1}));
    p(2, 2) = 0.0f;
    context->SetProjMatrix(Matrix(p));
    EXPECT_EQ(Run(L"projectionzsense", P::Float)->values[0], 1.0);
    EXPECT_EQ(Run(L"lefthandedsign", P::Float)->values[0], 1.0);
}

TEST_F(SystemParameters, LightArrayOrdersByKind) {
    AutoPtr<GraphicScheme> scheme(new GraphicScheme());
    auto light = [&](const wchar_t* name, ELightType type) {
        AutoPtr<LightInstance> l(new LightInstance());
        l->Name(Intern(name));
        l->LightProperties().mType = type;
        scheme->AddInstance(l);
        return l;
    };
    auto a = light(L"A", eLightPoint);
    auto b = light(L"B", eLightDirectional);
    auto c = light(L"C", eLightSpot);
    auto d = light(L"D", eLightDirectional);
    b->LightProperties().mDirection = {0, 0, 2};
    a->LightProperties().mPosition = {5, 6, 7};
    context->LocalGraphicScheme(scheme);

    const auto* array = Run(L"LightArray", P::Struct, 8);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->count, 4u);
    auto record = [&](int i, int field, int c) { return array->values[static_cast<size_t>(i * 28 + field * 4 + c)]; };
    EXPECT_EQ(record(0, 3, 2), -1.0);  // B's Dir
    EXPECT_EQ(record(2, 4, 0), 5.0);   // A's Pos
    EXPECT_EQ(record(2, 4, 3), 1.0);
    EXPECT_EQ(Run(L"dirlightcount", P::Int)->values[0], 2.0);
    EXPECT_EQ(Run(L"pointlightcount", P::Int)->values[0], 1.0);
    EXPECT_EQ(Run(L"spotlightcount", P::Int)->values[0], 1.0);
    // The first activated light is A, the first of the light list.
    const auto* direction = Run(L"lightdirection", P::Float3);
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->values, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(Run(L"lightposition", P::Float3)->values, (std::vector<double>{5, 6, 7}));

    const auto* two = Run(L"LightArray", P::Struct, 2);
    ASSERT_EQ(two->count, 2u);
    EXPECT_EQ(Run(L"dirlightcount", P::Int)->values[0], 1.0);
    EXPECT_EQ(Run(L"spotlightcount", P::Int)->values[0], 0.0);

    RecordingActivationTarget other;
    AutoPtr<P> count(new P(Intern(L"n"), Intern(L"dirlightcount"), P::Int, true, 0, P::SubNone));
    Sys::ShaderParameters()->UpdateParameter(*count);
    const AParameter* constant = count.Get();
    count->ActivationFunction()(*context, constant, nullptr, 0, &other);
    EXPECT_TRUE(other.calls.empty());  // another effect's counts

    scheme->RemoveAllInstances();
    EXPECT_EQ(Run(L"lightcolor", P::Float3), nullptr);
    const auto* empty = Run(L"LightArray", P::Struct, 8);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0u);
    EXPECT_EQ(empty->pointers[0], nullptr);
}

TEST_F(SystemParameters, ShadowsRadianceAndDegenerateLights) {
    AutoPtr<GraphicScheme> scheme(new GraphicScheme());
    AutoPtr<LightInstance> dark(new LightInstance());
    dark->Name(Intern(L"dark"));
    dark->LightProperties().mType = eLightDirectional;
    dark->LightProperties().mColor = {0, 0, 0};
    dark->LightProperties().mSpecular = {0, 0, 0};
    dark->LightProperties().mAmbient = {0, 0, 0};
    AutoPtr<LightInstance> lit(new LightInstance());
    lit->Name(Intern(L"lit"));
    lit->LightProperties().mType = eLightDirectional;
    lit->Shadower(AutoPtr<AFragmentInstance>(new AFragmentInstance()));
    scheme->AddInstance(dark);
    scheme->AddInstance(lit);
    context->LocalGraphicScheme(scheme);

    const auto* array = Run(L"LightArray", P::Struct, 4);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->count, 1u);  // the degenerate light is neither packed
    EXPECT_EQ(Run(L"dirlightcount", P::Int)->values[0], 1.0);  // nor counted

    // The first activated light has no shadow texture.
    const auto* map = Run(L"shadowmap", P::Texture2);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->pointers[0], nullptr);
    EXPECT_EQ(Run(L"shadowmapsize", P::Int), nullptr);
    ASSERT_NE(Run(L"shadowmapsampler", P::Sampler), nullptr);

    EXPECT_EQ(FindIBLRadianceMap(*scheme), nullptr);
    const auto* radiance = Run(L"radianceenvironmentmap", P::TextureCube);
    ASSERT_NE(radiance, nullptr);
    EXPECT_EQ(radiance->pointers[0], nullptr);
    EXPECT_EQ(Run(L"radianceenvironmentmapSampler", P::Sampler)->pointers[0], nullptr);
}

TEST_F(SystemParameters, ClippingPlanesFollowTheMask) {
    std::vector<XPlane<float>> planes;
    for (int i = 0; i < 6; ++i) planes.emplace_back(1.0f, 0.0f, 0.0f, static_cast<float>(i));
    AutoPtr<XPlaneSet<float>> set(new XPlaneSet<float>(6, planes.data()));
    set->mEnableMask = 0b101101;
    context->ClippingPlanes(set);
    EXPECT_EQ(GetActiveClippingPlaneCount(*context), 4);
    const auto* all = Run(L"clippingplanes", P::Float4, 8);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->count, 4u);
    EXPECT_EQ(all->values[7], 2.0);   // planes 0, 2, 3, 5
    EXPECT_EQ(all->values[15], 5.0);
    const auto* rows = Run(L"clippingplanes0_3");
    EXPECT_EQ(rows->values[11], 3.0);
    const auto* zero = Run(L"clippingplanes4_7");
    for (double v : zero->values) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(context->ClippingPlanesInWorldLocale(), context->ClippingPlanesInWorldLocale());
    context->ClippingPlanes(nullptr);
    EXPECT_EQ(Run(L"clippingplanes", P::Float4, 8), nullptr);
    EXPECT_EQ(Run(L"clippingplanecount", P::Int)->values[0], 0.0);
}

TEST_F(SystemParameters, PerDrawState) {
    context->mAlphaTestFunction = static_cast<ECompare>(4);
    EXPECT_EQ(Run(L"alphatestfunction", P::Int)->values[0], 8.0);
    context->mAlphaTest = true;
    EXPECT_EQ(Run(L"alphatestfunction", P::Int)->values[0], 4.0);
    context->mDepthPriority = 1048576;
    EXPECT_EQ(Run(L"depthpriority", P::Float)->values[0], 1.0);
    context->mDepthPriority = -3;
    EXPECT_FLOAT_EQ(static_cast<float>(Run(L"depthpriority", P::Float)->values[0]), -2.86102294921875e-06f);
    const auto* box = Run(L"boundingbox", P::Float4, 2);
    EXPECT_EQ(box->values[0], static_cast<double>(2.0e30f));
    EXPECT_EQ(box->values[7], 1.0);
    EXPECT_EQ(Run(L"hasedgenormalflagtexture", P::Bool)->values[0], 0.0);
    context->mLODCallback = [](float) { return -0.5f; };
    EXPECT_EQ(Run(L"geomlod", P::Float)->values[0], 0.0);
    context->mLODCallback = nullptr;
    EXPECT_EQ(Run(L"geomlod", P::Float)->values[0], 1.0);
    EXPECT_EQ(Run(L"extracolorandalpha", P::Float), nullptr);
    EXPECT_EQ(Run(L"extracolorandalpha", P::Float4)->values.size(), 4u);
}

}  // namespace
}  // namespace devtest
