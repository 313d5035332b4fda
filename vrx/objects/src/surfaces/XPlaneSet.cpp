// Plane sets: construction, conversion, farthest corners, locale moves and
// unions.

#include "vrx/objects/surfaces/XPlaneSet.h"

#include <mutex>

#include "vrx/objects/GridLocaleStrategy.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/UString.h"

namespace VRX::Objects {

namespace {
// Guards the one-time fill of the farthest-corner caches.
Threads::SpinMutex& CornerMutex() {
    static Threads::SpinMutex m;
    return m;
}
}  // namespace

APlaneSetBase::APlaneSetBase(bool isDouble)
    : mPlaneCount(0),
      mEnableMask(0),
      mFarthestCorner{},
      mFarthestCornersValid(false),
      mIsDouble(isDouble),
      mStamp(0),
      mFloatPlanes(nullptr),
      mFloatPlaneCount(0) {}

APlaneSetBase::APlaneSetBase(const APlaneSetBase& other)
    : ARefCounted(other),
      mPlaneCount(other.mPlaneCount),
      mEnableMask(other.mEnableMask),
      mFarthestCornersValid(__atomic_load_n(&other.mFarthestCornersValid, __ATOMIC_ACQUIRE)),
      mIsDouble(other.mIsDouble),
      mStamp(0),
      mFloatPlanes(nullptr),
      mFloatPlaneCount(0) {
    for (int i = 0; i < 8; ++i) mFarthestCorner[i] = other.mFarthestCorner[i];
}

APlaneSetBase::~APlaneSetBase() { delete[] mFloatPlanes; }

UString* APlaneSetBase::InterfaceID() {
    static UString* id = Intern(L"APlaneSetBase");
    return id;
}

IBaseInterface* APlaneSetBase::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

UString* APlaneSetBase::ClassName() const { return InterfaceID(); }

unsigned APlaneSetBase::ActiveMask() const {
    const int n = mPlaneCount < 0 ? 0 : mPlaneCount > 8 ? 8 : mPlaneCount;
    return unsigned(mEnableMask) & ((1u << n) - 1u);
}

template <class T>
XPlaneSet<T>::XPlaneSet() : APlaneSetBase(sizeof(T) == sizeof(double)) {}

template <class T>
XPlaneSet<T>::XPlaneSet(int n, const XPlane<T>* planes) : APlaneSetBase(sizeof(T) == sizeof(double)) {
    const int count = n < 0 ? 0 : n > 8 ? 8 : n;
    mPlaneCount = count;
    mEnableMask = std::uint16_t((1u << count) - 1u);
    if (planes)
        for (int i = 0; i < count; ++i) mPlanes[i] = planes[i];
}

template <class T>
XPlaneSet<T>::XPlaneSet(const XPlaneSet& other) : APlaneSetBase(other), Counter(other) {
    for (int i = 0; i < 8; ++i) mPlanes[i] = other.mPlanes[i];
}

template <class T>
XPlaneSet<T>::XPlaneSet(const APlaneSetBase& other) : APlaneSetBase(other) {
    mIsDouble = sizeof(T) == sizeof(double);
    if (other.mIsDouble == mIsDouble) {
        const auto& same = static_cast<const XPlaneSet<T>&>(other);
        for (int i = 0; i < 8; ++i) mPlanes[i] = same.Plane(i);
    } else if (other.mIsDouble) {
        const auto& d = static_cast<const XPlaneSet<double>&>(other);
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 4; ++k) mPlanes[i][k] = T(const_cast<XPlane<double>&>(d.Plane(i))[k]);
    } else {
        const auto& f = static_cast<const XPlaneSet<float>&>(other);
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 4; ++k) mPlanes[i][k] = T(const_cast<XPlane<float>&>(f.Plane(i))[k]);
    }
}

template <class T>
UString* XPlaneSet<T>::InterfaceID() {
    static UString* id = Intern(sizeof(T) == sizeof(float) ? L"XPlaneSet<float>" : L"XPlaneSet<double>");
    return id;
}

template <class T>
IBaseInterface* XPlaneSet<T>::GetInterface(UString* name) {
    if (name == InterfaceID() || name == APlaneSetBase::InterfaceID()) return this;
    return ARefCounted::GetInterface(name);
}

template <class T>
UString* XPlaneSet<T>::ClassName() const {
    return InterfaceID();
}

template <class T>
const int* XPlaneSet<T>::FarthestCorners() {
    if (__atomic_load_n(&mFarthestCornersValid, __ATOMIC_ACQUIRE)) return mFarthestCorner;
    std::lock_guard<Threads::SpinMutex> guard(CornerMutex());
    if (!mFarthestCornersValid) {
        const int n = mPlaneCount < 0 ? 0 : mPlaneCount > 8 ? 8 : mPlaneCount;
        for (int i = 0; i < n; ++i) UpdateFarthestCorner(i);
        __atomic_store_n(&mFarthestCornersValid, true, __ATOMIC_RELEASE);
    }
    return mFarthestCorner;
}

template <class T>
void XPlaneSet<T>::UpdateFarthestCorner(int i) {
    if (i < 0 || i > 7) return;
    const XPlane<T>& p = mPlanes[i];
    mFarthestCorner[i] = XPlane<T>::FarthestCornerIndex(p.A(), p.B(), p.C());
}

vec3<double> LocaleOrigin(ALocale* locale) {
    if (!locale) return {};
    // translate(-origin) x identity carries -origin as its translation.
    const mat4<double> m = locale->CalculateAbsoluteViewTransform(ADevMatrix());
    return {-m.m[12], -m.m[13], -m.m[14]};
}

template <class T>
XPlaneSet<float>* XPlaneSet<T>::TransformLocale(ALocale* from, ALocale* to) const {
    auto* out = new XPlaneSet<float>(static_cast<const APlaneSetBase&>(*this));
    if (from == to) return out;
    const vec3<double> a = LocaleOrigin(from), b = LocaleOrigin(to);
    const vec3<double> o{a.x - b.x, a.y - b.y, a.z - b.z};
    for (int i = 0; i < 8; ++i) {
        const XPlane<T>& p = mPlanes[i];
        const double d = double(p.D()) - ((double(p.A()) * o.x + double(p.B()) * o.y) + double(p.C()) * o.z);
        out->Plane(i)[3] = float(d);
    }
    return out;
}

template <class T>
template <class U>
void XPlaneSet<T>::AppendPlanes(const XPlaneSet<U>& b) {
    const int n = mPlaneCount < 0 ? 0 : mPlaneCount, m = b.mPlaneCount < 0 ? 0 : b.mPlaneCount;
    if (n + m > 8) return;
    for (int i = 0; i < m; ++i) {
        if constexpr (sizeof(T) == sizeof(U)) {
            mPlanes[n + i] = b.Plane(i);
        } else {
            const XPlane<U>& q = b.Plane(i);
            mPlanes[n + i] = XPlane<T>();
            mPlanes[n + i][0] = T(q.A());
            mPlanes[n + i][1] = T(q.B());
            mPlanes[n + i][2] = T(q.C());
            mPlanes[n + i][3] = T(q.D());
        }
        const unsigned bit = (unsigned(b.mEnableMask) >> i) & 1u;
        mEnableMask = std::uint16_t((mEnableMask & ~(1u << (n + i))) | (bit << (n + i)));
        UpdateFarthestCorner(n + i);
    }
    mPlaneCount = n + m;
}

APlaneSetBase* APlaneSetBase::CombinePlanes(APlaneSetBase* a, APlaneSetBase* b) {
    if (!a) return b;
    if (!b || a == b) return a;
    if (!a->mIsDouble && !b->mIsDouble) {
        auto* r = new XPlaneSet<float>(*static_cast<XPlaneSet<float>*>(a));
        r->AppendPlanes(*static_cast<XPlaneSet<float>*>(b));
        return r;
    }
    auto* r = new XPlaneSet<double>(static_cast<const APlaneSetBase&>(*a));
    if (b->mIsDouble) r->AppendPlanes(*static_cast<XPlaneSet<double>*>(b));
    else r->AppendPlanes(*static_cast<XPlaneSet<float>*>(b));
    return r;
}

template class XPlaneSet<float>;
template class XPlaneSet<double>;
template void XPlaneSet<float>::AppendPlanes(const XPlaneSet<float>&);
template void XPlaneSet<double>::AppendPlanes(const XPlaneSet<double>&);
template void XPlaneSet<double>::AppendPlanes(const XPlaneSet<float>&);

}  // namespace VRX::Objects
