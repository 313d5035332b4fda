// Grid locale strategy: cell keys, the locale table, transforms between
// locales and the registered prototype.

#include "vrx/objects/GridLocaleStrategy.h"

#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

using namespace VRX::Objects;
using VRX::mat4;
using VRX::vec3;
using Imp = GridLocaleStrategy::GridLocaleStrategyImp;

namespace {

// Owns a strategy made by GridLocaleStrategy::Create.
struct Strategy {
    explicit Strategy(double size = 10000, vec3<double> origin = {}, bool centred = false)
        : s(static_cast<Imp*>(GridLocaleStrategy::Create(size, origin, centred)))
    {
    }
    ~Strategy()
    {
        if (s)
            s->Delete();
    }
    Imp* operator->() const { return s; }
    Imp* s;
};

vec3<double> OriginOf(ALocale* l)
{
    auto* g = dynamic_cast<GridLocaleStrategy::GridLocale*>(l);
    return g ? g->Origin() : vec3<double>{0, 0, 0};
}

mat4<double> Mul(const mat4<double>& a, const mat4<double>& b)
{
    mat4<double> r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a(i, k) * b(k, j);
            r(i, j) = s;
        }
    return r;
}

mat4<double> Translation(const vec3<double>& t)
{
    mat4<double> m = mat4<double>::Identity();
    m(3, 0) = t.x;
    m(3, 1) = t.y;
    m(3, 2) = t.z;
    return m;
}

// A turn (and scale) about z with entries c and s, then a translation.
// Dyadic entries keep the float form of the matrix exact, so that the tests
// see only the rounding of the locale arithmetic itself.
mat4<double> Placement(double c, double s, const vec3<double>& t)
{
    mat4<double> m = mat4<double>::Identity();
    m(0, 0) = c;
    m(0, 1) = s;
    m(1, 0) = -s;
    m(1, 1) = c;
    m(3, 0) = t.x;
    m(3, 1) = t.y;
    m(3, 2) = t.z;
    return m;
}

mat4<double> ToDouble(const ADevMatrix& f)
{
    mat4<double> m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m(i, j) = f(i, j);
    return m;
}

ADevMatrix ToFloat(const mat4<double>& d)
{
    ADevMatrix f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            f(i, j) = static_cast<float>(d(i, j));
    return f;
}

void ExpectNear(const mat4<double>& a, const mat4<double>& b, double rotationTolerance, double translationTolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a(i, j), b(i, j), i == 3 ? translationTolerance : rotationTolerance) << i << "," << j;
}

}  // namespace

TEST(GridLocaleStrategy, CellKeysOfTheDefaultGrid)
{
    Strategy grid;
    ASSERT_NE(grid.s, nullptr);
    EXPECT_EQ(grid->CellSize(), 10000.0);
    struct Case {
        double x;
        double key;
    } cases[] = {{0, 0}, {4999, 0}, {5000, 1}, {-5000, 0}, {-5000.5, -1}, {14999.9, 1}, {15000, 2}, {-15000.5, -2}};
    for (const Case& c : cases) {
        EXPECT_EQ(grid->CellKey({c.x, 0, 0}).x, c.key) << c.x;
        ALocale* locale = grid->FindLocale({c.x, 0, 0});
        ASSERT_NE(locale, nullptr);
        EXPECT_EQ(OriginOf(locale).x, c.key * 10000) << c.x;
    }

    // Far away, keys merge into blocks and keep about 29 significant bits.
    const double cells29 = std::ldexp(1.0, 29);
    struct Far {
        double cells;
        double key;
    } far[] = {{cells29, cells29 + 0.5},
               {cells29 + 1, cells29 + 0.5},
               {cells29 + 2, cells29 + 2.5},
               {2 * cells29, 2 * cells29 + 1.5},
               {2 * cells29 + 3, 2 * cells29 + 1.5},
               {2 * cells29 + 4, 2 * cells29 + 5.5}};
    for (const Far& f : far)
        EXPECT_EQ(grid->CellKey({f.cells * 10000, 0, 0}).x, f.key) << f.cells;
}

TEST(GridLocaleStrategy, PhaseOfCentredAndShiftedGrids)
{
    Strategy centred(10000, {0, 0, 0}, true);
    EXPECT_EQ(centred->Phase().x, -5000);
    EXPECT_EQ(OriginOf(centred->FindLocale({1, 1, 1})).x, 5000);
    EXPECT_EQ(OriginOf(centred->FindLocale({-1, 0, 0})).x, -5000);
    EXPECT_EQ(OriginOf(centred->FindLocale({12000, 0, 0})).y, 5000);

    Strategy shifted(100, {1234, -1250, 1e9 + 30}, false);
    EXPECT_EQ(shifted->Phase().x, 34);
    EXPECT_EQ(shifted->Phase().y, -50);
    EXPECT_EQ(shifted->Phase().z, 30);
    EXPECT_EQ(OriginOf(shifted->FindLocale({1234, 0, 0})).x, 1234);
}

TEST(GridLocaleStrategy, LocalesAreSharedPerCellAndFixTheGrid)
{
    Strategy grid;
    ALocale* a = grid->FindLocale({100, 200, 300});
    EXPECT_EQ(grid->FindLocale({-4000, 4999, 0}), a);
    EXPECT_NE(grid->FindLocale({5000, 0, 0}), a);
    EXPECT_EQ(grid->LocaleCount(), 2);
    EXPECT_FALSE(grid->CellSize(20));
    EXPECT_EQ(grid->CellSize(), 10000.0);
    EXPECT_FALSE(grid->CellOrigin({1, 2, 3}, true));

    Strategy fresh;
    for (double size : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(fresh->CellSize(size)) << size;
    EXPECT_FALSE(fresh->CellOrigin({std::nan(""), 0, 0}, false));
    EXPECT_EQ(fresh->CellSize(), 10000.0);
    EXPECT_TRUE(fresh->CellSize(20));
    EXPECT_EQ(fresh->CellSize(), 20.0);
    EXPECT_EQ(GridLocaleStrategy::Create(-3), nullptr);

    // A clone has the same grid and none of the locales.
    IClone* clone = grid->Clone();
    auto* copy = dynamic_cast<Imp*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->LocaleCount(), 0);
    EXPECT_EQ(copy->CellSize(), 10000.0);
    EXPECT_NE(copy->FindLocale({100, 200, 300}), a);
    copy->Delete();
}

TEST(GridLocaleStrategy, PointsWithoutACellGetNoLocale)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    Strategy grid;
    struct Case {
        const char* name;
        vec3<double> point;
        bool found;
    } cases[] = {
        {"nan", {nan, 0, 0}, false},
        {"infinite", {0, inf, 0}, false},
        {"negative infinite", {0, 0, -inf}, false},
        {"largest double", {std::numeric_limits<double>::max(), 0, 0}, false},
        {"huge", {1e300, -1e300, 0}, true},
        {"tiny", {1e-300, 0, 0}, true},
    };
    for (const Case& c : cases) {
        ALocale* locale = grid->FindLocale(c.point);
        EXPECT_EQ(locale != nullptr, c.found) << c.name;
        if (locale != nullptr) {
            const vec3<double> o = OriginOf(locale);
            EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z)) << c.name;
        }
    }
    EXPECT_EQ(grid->LocaleCount(), 2);
    // A weight of 0 puts the point at infinity.
    mat4<double> flat = mat4<double>::Identity();
    flat(3, 3) = 0;
    EXPECT_EQ(grid->FindLocale(flat, {0, 0, 0}), nullptr);
    ALocale* viaMatrix = grid->FindLocale(Translation({25000, 0, 0}), {1, 0, 0});
    EXPECT_EQ(OriginOf(viaMatrix).x, 30000);
    // Transforms with a missing locale use the origin.
    vec3<double> p = grid->TransformPointInternal({1, 2, 3}, nullptr, nullptr);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.z, 3);
}

TEST(GridLocaleStrategy, PointsAndBoxesBetweenLocales)
{
    Strategy grid;
    ALocale* a = grid->FindLocale({20000, 0, 0});
    ALocale* b = grid->FindLocale({0, -30000, 0});
    const vec3<double> p = grid->TransformPointInternal({1, 2, 3}, a, b);
    EXPECT_EQ(p.x, 20001);
    EXPECT_EQ(p.y, 30002);
    EXPECT_EQ(p.z, 3);

    SBox3 empty;
    grid->TransformBoxInternal(empty, a, b);
    EXPECT_TRUE(empty.IsEmpty());
    SBox3 box({0, 0, 0}, {1, 1, 1});
    grid->TransformBoxInternal(box, a, nullptr);
    EXPECT_EQ(box.mMin.x, 20000);
    EXPECT_EQ(box.mMax.x, 20001);

    ADevMatrix m;
    m(3, 0) = 5;
    ADevMatrix moved = grid->CalculateTransformInternal(m, a, b);
    EXPECT_EQ(moved(3, 0), 20005.0f);
    EXPECT_EQ(moved(3, 1), 30000.0f);
    EXPECT_EQ(moved(0, 0), 1.0f);
}

TEST(GridLocaleStrategy, RelativeAndAbsoluteTransformsRoundTrip)
{
    Strategy grid;
    const mat4<double> world = Placement(0.75, 0.5, {1e7 + 3.25, -2e7 + 0.5, 17});
    const vec3<double> p{0, 0, 0};
    ALocale* locale = grid->FindLocale(world, p);
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(OriginOf(locale).x, 1e7);
    const ADevMatrix relative = locale->CalculateRelativeTransform(world, p);
    // Relative to the locale the translation is small.
    EXPECT_LT(std::fabs(relative(3, 0)), 5000.0f);
    EXPECT_NEAR(relative(3, 0), 3.25f, 1e-6);
    ExpectNear(locale->CalculateAbsoluteTransform(relative, p), world, 1e-6, 1e-6);

    const mat4<double> view = Mul(Translation({-1e7, 2e7, -10}), Placement(0.5, -0.75, {0, 0, 0}));
    const ADevMatrix relativeView = locale->CalculateRelativeViewTransform(view);
    ExpectNear(locale->CalculateAbsoluteViewTransform(relativeView), view, 1e-6, 1e-6);
    // The relative view maps the locale's local points like the world view
    // maps the world points.
    const mat4<double> local = Mul(Translation({1, 2, 3}), ToDouble(relativeView));
    const mat4<double> direct = Mul(Translation({1e7 + 1, -2e7 + 2, 3}), view);
    EXPECT_NEAR(local(3, 0), direct(3, 0), 1e-3);
    EXPECT_NEAR(local(3, 1), direct(3, 1), 1e-3);
}

TEST(GridLocaleStrategy, MultiplyAndInvertKeepTheWorldTransform)
{
    Strategy grid;
    ALocale* la = grid->FindLocale({3e6, 0, 0});
    ALocale* lb = grid->FindLocale({0, 7e6, 0});
    const mat4<double> a = Placement(0.75, 0.5, {12.5, -3, 0});
    const mat4<double> b = Placement(0.5, -0.25, {40, 60, 2});
    ALocale* out = nullptr;
    const ADevMatrix c = grid->MultiplyInternal(&static_cast<const ADevMatrix&>(ToFloat(a)), la,
                                                &static_cast<const ADevMatrix&>(ToFloat(b)), lb, out);
    ASSERT_NE(out, nullptr);
    const mat4<double> expected = Mul(Mul(Mul(a, Translation(OriginOf(la))), b), Translation(OriginOf(lb)));
    ExpectNear(Mul(ToDouble(c), Translation(OriginOf(out))), expected, 1e-5, 1e-2);
    EXPECT_LT(std::fabs(c(3, 0)), 5000.0f);
    EXPECT_LT(std::fabs(c(3, 1)), 5000.0f);

    ALocale* sum = nullptr;
    const ADevMatrix identity = grid->MultiplyInternal(nullptr, la, nullptr, lb, sum);
    EXPECT_EQ(OriginOf(sum).x, 3e6);
    EXPECT_EQ(OriginOf(sum).y, 7e6);
    EXPECT_EQ(identity(0, 0), 1.0f);
    EXPECT_EQ(identity(3, 0), 0.0f);

    const mat4<double> m = Placement(0, 2, {250, -125, 8});
    ALocale* inverseLocale = nullptr;
    const ADevMatrix inverse = grid->InvertInternal(&static_cast<const ADevMatrix&>(ToFloat(m)), lb, inverseLocale);
    // (M x T(origin))^-1 = result x T(origin of the result's locale)
    const mat4<double> product =
        Mul(Mul(Mul(m, Translation(OriginOf(lb))), ToDouble(inverse)), Translation(OriginOf(inverseLocale)));
    ExpectNear(product, mat4<double>::Identity(), 1e-5, 1e-2);
}

TEST(GridLocaleStrategy, ConcurrentLookupsShareLocales)
{
    Strategy grid(1000);
    constexpr int kThreads = 6;
    std::vector<std::vector<ALocale*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i)
                seen[t].push_back(grid->FindLocale({(i % 50) * 1000.0, 0, 0}));
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(grid->LocaleCount(), 50);
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
}

TEST(GridLocaleStrategy, NamesAndTheRegisteredPrototype)
{
    ASSERT_TRUE(ObjModel::Initialize());
    ClassFactory* factory = ObjModel::Factory();
    ASSERT_TRUE(factory->Contains(Intern(L"VRX.Objects.GridLocaleStrategy")));
    EXPECT_TRUE(GridLocaleStrategy::Initialize());  // already registered
    IClone* made = factory->Create(L"VRX.Objects.GridLocaleStrategy");
    auto* strategy = dynamic_cast<GridLocaleStrategy*>(made);
    ASSERT_NE(strategy, nullptr);
    EXPECT_EQ(strategy->CellSize(), 10000.0);
    EXPECT_EQ(strategy->ClassName(), Intern(L"VRX.Objects.GridLocaleStrategy"));
    EXPECT_EQ(strategy->GetInterface(Intern(L"VRX.Objects.ALocaleStrategy")), strategy);
    EXPECT_EQ(strategy->GetInterface(Intern(L"VRX.Objects.GridLocaleStrategy")), strategy);
    EXPECT_EQ(strategy->GetInterface(Intern(L"VRX.Objects.ALocale")), nullptr);
    ALocale* locale = strategy->FindLocale({1, 2, 3});
    EXPECT_EQ(locale->ClassName(), Intern(L"VRX.Objects.GridLocaleStrategy::GridLocale"));
    EXPECT_EQ(locale->GetInterface(Intern(L"VRX.Objects.ALocale")), locale);
    EXPECT_EQ(locale->GetInterface(Intern(L"VRX.Objects.ALocaleStrategy")), nullptr);
    strategy->Delete();
    ObjModel::Release();
}

TEST(GridLocaleStrategy, ShutdownRemovesThePrototypeAndNeverStartsTheModel)
{
    while (ObjModel::InitCount() > 0)
        ObjModel::Release();
    EXPECT_FALSE(GridLocaleStrategy::Shutdown());
    EXPECT_EQ(ObjModel::InitCount(), 0);
    EXPECT_EQ(ObjModel::mFactory, nullptr);

    ASSERT_TRUE(ObjModel::Initialize());
    UString* name = Intern(L"VRX.Objects.GridLocaleStrategy");
    EXPECT_TRUE(GridLocaleStrategy::Shutdown());
    EXPECT_FALSE(ObjModel::Factory()->Contains(name));
    EXPECT_FALSE(GridLocaleStrategy::Shutdown());
    EXPECT_TRUE(GridLocaleStrategy::Initialize());
    EXPECT_TRUE(ObjModel::Factory()->Contains(name));
    EXPECT_EQ(ObjModel::Release(), 0);
}
