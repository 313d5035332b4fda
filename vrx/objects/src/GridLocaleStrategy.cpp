// Grid locale strategy: cubic cells, one locale per occupied cell.

#include "vrx/objects/GridLocaleStrategy.h"

#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

#include <cmath>
#include <cstring>
#include <oneapi/tbb/spin_rw_mutex.h>

namespace VRX::Objects {

namespace {

uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

bool IsFinite(const vec3<double>& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

vec3<double> OriginOf(const ALocale* locale)
{
    if (const auto* grid = dynamic_cast<const GridLocaleStrategy::GridLocale*>(locale))
        return grid->Origin();
    return {0.0, 0.0, 0.0};
}

double At(const vec3<double>& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// The phase of one axis: the coordinate of a cell centre nearest to 0, in
// [-half, half).
double AxisPhase(double origin, double size, bool centred)
{
    const double half = size * 0.5;
    const double q = origin / size;
    double r = origin - std::floor(q) * size;
    if (r < -size || r > size) {
        double whole;
        r = std::modf(q, &whole) * size;
    }
    if (centred)
        r += half;
    if (r >= half)
        r -= size;
    if (r < -half)
        r += size;
    return r;
}

}  // namespace

unsigned long HashDouble3::Hash(const vec3<double>& key) const
{
    return static_cast<unsigned long>(Bits(key.x) * 1521u + Bits(key.y) * 39u + Bits(key.z) + 57757u);
}

// ============================================================ names

UString* ALocale::InterfaceID()
{
    static UString* id = Intern(L"VRX.Objects.ALocale");
    return id;
}

IBaseInterface* ALocale::GetInterface(UString* name)
{
    return name == InterfaceID() ? this : nullptr;
}

UString* ALocale::ClassName() const { return InterfaceID(); }

UString* ALocaleStrategy::InterfaceID()
{
    static UString* id = Intern(L"VRX.Objects.ALocaleStrategy");
    return id;
}

IBaseInterface* ALocaleStrategy::GetInterface(UString* name)
{
    return name == InterfaceID() ? this : nullptr;
}

UString* ALocaleStrategy::ClassName() const { return InterfaceID(); }

UString* GridLocaleStrategy::InterfaceID()
{
    static UString* id = Intern(L"VRX.Objects.GridLocaleStrategy");
    return id;
}

IBaseInterface* GridLocaleStrategy::GetInterface(UString* name)
{
    return name == InterfaceID() ? this : ALocaleStrategy::GetInterface(name);
}

UString* GridLocaleStrategy::ClassName() const { return InterfaceID(); }

UString* GridLocaleStrategy::GridLocale::InterfaceID()
{
    static UString* id = Intern(L"VRX.Objects.GridLocaleStrategy::GridLocale");
    return id;
}

IBaseInterface* GridLocaleStrategy::GridLocale::GetInterface(UString* name)
{
    return name == InterfaceID() ? this : ALocale::GetInterface(name);
}

UString* GridLocaleStrategy::GridLocale::ClassName() const { return InterfaceID(); }

// ============================================================ registration

bool GridLocaleStrategy::Initialize()
{
    ClassFactory* factory = ObjModel::Factory();
    if (factory == nullptr)
        return false;
    if (factory->Contains(InterfaceID()))
        return true;
    auto* prototype = new GridLocaleStrategyImp();
    if (!factory->AddObject(InterfaceID(), prototype)) {
        prototype->Delete();
        return false;
    }
    return true;
}

bool GridLocaleStrategy::Shutdown()
{
    // Without a factory there is nothing to remove; stopping never starts the
    // object model.
    ClassFactory* factory = ObjModel::mFactory;
    return factory != nullptr && factory->RemoveObject(InterfaceID());
}

GridLocaleStrategy* GridLocaleStrategy::Create(double cellSize, const vec3<double>& origin, bool centred)
{
    auto* strategy = new GridLocaleStrategyImp();
    if (!strategy->CellOrigin(origin, centred) || !strategy->CellSize(cellSize)) {
        strategy->Delete();
        return nullptr;
    }
    return strategy;
}

// ============================================================ locale conversions

ADevMatrix GridLocaleStrategy::GridLocale::CalculateRelativeTransform(const mat4<double>& m,
                                                                      const vec3<double>& p) const
{
    ADevMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r(i, j) = static_cast<float>(m(i, j) - At(mOrigin, j) * m(i, 3));
        r(i, 3) = 0.0f;
    }
    double u[4];
    for (int j = 0; j < 4; ++j)
        u[j] = p.x * m(0, j) + p.y * m(1, j) + p.z * m(2, j) + m(3, j);
    for (int j = 0; j < 3; ++j)
        r(3, j) = static_cast<float>(u[j] - At(mOrigin, j) * u[3]);
    r(3, 3) = static_cast<float>(u[3]);
    return r;
}

ADevMatrix GridLocaleStrategy::GridLocale::CalculateRelativeViewTransform(const mat4<double>& v) const
{
    ADevMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            r(i, j) = static_cast<float>(v(i, j));
    for (int j = 0; j < 4; ++j)
        r(3, j) = static_cast<float>(v(3, j) + mOrigin.x * v(0, j) + mOrigin.y * v(1, j) + mOrigin.z * v(2, j));
    return r;
}

mat4<double> GridLocaleStrategy::GridLocale::CalculateAbsoluteTransform(const ADevMatrix& r,
                                                                        const vec3<double>& p) const
{
    mat4<double> a;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a(i, j) = r(i, j);
    for (int j = 0; j < 4; ++j)
        a(3, j) = a(3, j) - p.x * a(0, j) - p.y * a(1, j) - p.z * a(2, j);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            a(i, j) += At(mOrigin, j) * a(i, 3);
    return a;
}

mat4<double> GridLocaleStrategy::GridLocale::CalculateAbsoluteViewTransform(const ADevMatrix& r) const
{
    mat4<double> a;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a(i, j) = r(i, j);
    for (int j = 0; j < 4; ++j)
        a(3, j) = a(3, j) - mOrigin.x * a(0, j) - mOrigin.y * a(1, j) - mOrigin.z * a(2, j);
    return a;
}

// ============================================================ strategy

GridLocaleStrategy::GridLocaleStrategyImp::GridLocaleStrategyImp()
    : mCellSize(0.0), mHalfSize(0.0), mCellOrigin{}, mPhase{}, mCentred(false), mLocales(41)
{
    SetGrid(kDefaultCellSize, {0.0, 0.0, 0.0}, false);
}

GridLocaleStrategy::GridLocaleStrategyImp::GridLocaleStrategyImp(double cellSize, const vec3<double>& origin,
                                                                 bool centred)
    : GridLocaleStrategyImp()
{
    SetGrid(cellSize, origin, centred);
}

GridLocaleStrategy::GridLocaleStrategyImp::~GridLocaleStrategyImp()
{
    auto it = mLocales.GetIterator();
    while (it.Next()) {
        delete it.Current()->mValue;
        it.Current()->mValue = nullptr;
    }
    mLocales.Clear();
}

IClone* GridLocaleStrategy::GridLocaleStrategyImp::Clone() const
{
    // The locales stay with this strategy: a clone starts with an empty table.
    return new GridLocaleStrategyImp(mCellSize, mCellOrigin, mCentred);
}

bool GridLocaleStrategy::GridLocaleStrategyImp::SetGrid(double size, const vec3<double>& origin, bool centred)
{
    if (!(size > 0.0) || !std::isfinite(size) || !IsFinite(origin) || mLocales.Count() != 0)
        return false;
    mCellSize = size;
    mHalfSize = size * 0.5;
    mCellOrigin = origin;
    mCentred = centred;
    mPhase.x = AxisPhase(origin.x, size, centred);
    mPhase.y = AxisPhase(origin.y, size, centred);
    mPhase.z = AxisPhase(origin.z, size, centred);
    return true;
}

bool GridLocaleStrategy::GridLocaleStrategyImp::CellSize(double size)
{
    return SetGrid(size, mCellOrigin, mCentred);
}

bool GridLocaleStrategy::GridLocaleStrategyImp::CellOrigin(const vec3<double>& origin, bool centred)
{
    return SetGrid(mCellSize, origin, centred);
}

double GridLocaleStrategy::GridLocaleStrategyImp::KeyCoordinate(double value, double phase) const
{
    const double d = value - phase;
    if (-mHalfSize <= d && d < mHalfSize)
        return 0.0;
    const double q = d / mCellSize;
    int e = 0;
    std::frexp(q, &e);
    const int shift = e - 29;
    if (shift <= 0)
        return std::floor(q + 0.5) + 0.0;
    // Far away, cells merge in blocks of 2^shift so that a key keeps about
    // 29 significant bits; the key is the block's middle.
    const double s = std::ldexp(1.0, shift);
    return std::floor((q + 0.5) / s) * s + (s - 1.0) * 0.5;
}

vec3<double> GridLocaleStrategy::GridLocaleStrategyImp::CellKey(const vec3<double>& p) const
{
    return {KeyCoordinate(p.x, mPhase.x), KeyCoordinate(p.y, mPhase.y), KeyCoordinate(p.z, mPhase.z)};
}

int GridLocaleStrategy::GridLocaleStrategyImp::LocaleCount() const
{
    tbb::spin_rw_mutex::scoped_lock lock(const_cast<Threads::ReadWriteSpinMutex&>(mLock).Native(), false);
    return mLocales.Count();
}

ALocale* GridLocaleStrategy::GridLocaleStrategyImp::FindLocale(const vec3<double>& point)
{
    if (!IsFinite(point))
        return nullptr;
    const vec3<double> key = CellKey(point);
    const vec3<double> origin{mPhase.x + key.x * mCellSize, mPhase.y + key.y * mCellSize,
                              mPhase.z + key.z * mCellSize};
    if (!IsFinite(origin))
        return nullptr;
    tbb::spin_rw_mutex::scoped_lock lock(mLock.Native(), false);
    if (GridLocale** found = mLocales.Find(key))
        return *found;
    // Another thread may add the key while the lock is upgraded: look again.
    lock.upgrade_to_writer();
    if (GridLocale** found = mLocales.Find(key))
        return *found;
    auto* locale = new GridLocale(origin, this);
    mLocales.Add(key, locale);
    return locale;
}

ALocale* GridLocaleStrategy::GridLocaleStrategyImp::FindLocale(const mat4<double>& m, const vec3<double>& p)
{
    double t[4];
    for (int j = 0; j < 4; ++j)
        t[j] = p.x * m(0, j) + p.y * m(1, j) + p.z * m(2, j) + m(3, j);
    return FindLocale(vec3<double>{t[0] / t[3], t[1] / t[3], t[2] / t[3]});
}

ALocale* GridLocaleStrategy::GridLocaleStrategyImp::Translate(ADevMatrix& m, const vec3<double>* pre,
                                                              const vec3<double>* post)
{
    double t[4];
    for (int j = 0; j < 4; ++j) {
        t[j] = pre != nullptr
                   ? pre->x * m(0, j) + pre->y * m(1, j) + pre->z * m(2, j) + static_cast<double>(m(3, j))
                   : static_cast<double>(m(3, j));
    }
    const double weight = m(3, 3);
    ALocale* locale = nullptr;
    double d[3];
    if (weight != 0.0) {
        vec3<double> q{t[0] / t[3], t[1] / t[3], t[2] / t[3]};
        if (post != nullptr) {
            q.x += post->x;
            q.y += post->y;
            q.z += post->z;
        }
        locale = FindLocale(q);
        const vec3<double> o = OriginOf(locale);
        for (int j = 0; j < 3; ++j)
            d[j] = At(o, j) - (post != nullptr ? At(*post, j) : 0.0);
    } else if (post != nullptr) {
        for (int j = 0; j < 3; ++j)
            d[j] = -At(*post, j);
    } else {
        for (int j = 0; j < 3; ++j)
            m(3, j) = static_cast<float>(t[j]);
        return nullptr;
    }
    for (int i = 0; i < 3; ++i) {
        const double w = m(i, 3);
        if (w != 0.0)
            for (int j = 0; j < 3; ++j)
                m(i, j) = static_cast<float>(m(i, j) - d[j] * w);
    }
    for (int j = 0; j < 3; ++j)
        m(3, j) = static_cast<float>(t[j] - d[j] * weight);
    m(3, 3) = static_cast<float>(t[3]);
    return locale;
}

ADevMatrix GridLocaleStrategy::GridLocaleStrategyImp::MultiplyInternal(const ADevMatrix* a, ALocale* localeA,
                                                                       const ADevMatrix* b, ALocale* localeB,
                                                                       ALocale*& out)
{
    const vec3<double> originA = OriginOf(localeA);
    const vec3<double> originB = OriginOf(localeB);
    if (b == nullptr) {
        out = FindLocale(vec3<double>{originA.x + originB.x, originA.y + originB.y, originA.z + originB.z});
        return a != nullptr ? *a : *ADevMatrix::Identity();
    }
    ADevMatrix c(*b);
    out = Translate(c, localeA != nullptr ? &originA : nullptr, &originB);
    if (a != nullptr) {
        c = ADevMatrix::Multiply(*a, c);
        const vec3<double> found = OriginOf(out);
        out = Translate(c, nullptr, &found);
    }
    return c;
}

ADevMatrix GridLocaleStrategy::GridLocaleStrategyImp::InvertInternal(const ADevMatrix* matrix, ALocale* locale,
                                                                     ALocale*& out)
{
    const vec3<double> o = OriginOf(locale);
    const vec3<double> n{-o.x, -o.y, -o.z};
    if (matrix == nullptr) {
        out = FindLocale(n);
        return *ADevMatrix::Identity();
    }
    ADevMatrix result = ADevMatrix::Invert(*matrix);
    out = Translate(result, &n, nullptr);
    return result;
}

vec3<double> GridLocaleStrategy::GridLocaleStrategyImp::TransformPointInternal(const vec3<double>& p, ALocale* from,
                                                                               ALocale* to)
{
    const vec3<double> f = OriginOf(from);
    const vec3<double> t = OriginOf(to);
    return {p.x + f.x - t.x, p.y + f.y - t.y, p.z + f.z - t.z};
}

ADevMatrix GridLocaleStrategy::GridLocaleStrategyImp::CalculateTransformInternal(const ADevMatrix& m, ALocale* from,
                                                                                 ALocale* to)
{
    const vec3<double> f = OriginOf(from);
    const vec3<double> t = OriginOf(to);
    ADevMatrix r(m);
    r(3, 0) += static_cast<float>(f.x - t.x);
    r(3, 1) += static_cast<float>(f.y - t.y);
    r(3, 2) += static_cast<float>(f.z - t.z);
    return r;
}

ADevMatrix GridLocaleStrategy::GridLocaleStrategyImp::CalculateViewTransformInternal(ALocale* from,
                                                                                     const ADevMatrix& v,
                                                                                     ALocale* to)
{
    const vec3<double> f = OriginOf(from);
    const vec3<double> t = OriginOf(to);
    const double d[3] = {f.x - t.x, f.y - t.y, f.z - t.z};
    ADevMatrix r(v);
    for (int j = 0; j < 4; ++j)
        r(3, j) = static_cast<float>(static_cast<double>(v(3, j)) + d[0] * v(0, j) + d[1] * v(1, j) +
                                     d[2] * v(2, j));
    return r;
}

void GridLocaleStrategy::GridLocaleStrategyImp::TransformBoxInternal(SBox3& box, ALocale* from, ALocale* to)
{
    if (box.IsEmpty())
        return;
    const vec3<double> f = OriginOf(from);
    const vec3<double> t = OriginOf(to);
    box.Translate(vec3<double>{f.x - t.x, f.y - t.y, f.z - t.z});
}

}  // namespace VRX::Objects
