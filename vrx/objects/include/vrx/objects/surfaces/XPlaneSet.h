#pragma once
// Plane sets: a convex region bounded by at most eight infinite planes; a
// point is inside when every enabled plane in use gives a value >= 0.
// APlaneSetBase is the precision-independent base holders keep; XPlaneSet<T>
// holds the eight planes by value. Boxes are culled against a set with the
// farthest corner of each plane (see FarthestCorners).

#include <cstdint>

#include "vrx/objects/surfaces/XPlane.h"

namespace VRX::Objects {

class ALocale;

class APlaneSetBase : public ARefCounted {
public:
    APlaneSetBase(bool isDouble);
    APlaneSetBase(const APlaneSetBase& other);
    APlaneSetBase& operator=(const APlaneSetBase&) = delete;
    ~APlaneSetBase() override;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const = 0;
    virtual void DisposeResource() {}

    // The enabled planes in use: mEnableMask limited to the plane count.
    unsigned ActiveMask() const;

    // A set with a's planes followed by b's (a itself when b is null, equal
    // to a, or b when a is null; no reference taken then). A union past eight
    // planes keeps a's planes only.
    static APlaneSetBase* CombinePlanes(APlaneSetBase* a, APlaneSetBase* b);

    int mPlaneCount;
    std::uint16_t mEnableMask;
    int mFarthestCorner[8];
    bool mFarthestCornersValid;
    bool mIsDouble;
    std::uint32_t mStamp;
    XPlane<float>* mFloatPlanes;
    int mFloatPlaneCount;
};

template <class T>
class XPlaneSet : public APlaneSetBase, public NetObjectCountImpl<XPlaneSet<T>> {
public:
    using Counter = NetObjectCountImpl<XPlaneSet<T>>;
    XPlaneSet();
    // The first min(n, 8) planes (default planes when planes is null); a
    // negative n holds no plane.
    XPlaneSet(int n, const XPlane<T>* planes);
    XPlaneSet(const XPlaneSet& other);
    // From a set of either precision; other-precision planes give only their
    // coefficients.
    explicit XPlaneSet(const APlaneSetBase& other);
    template <class U>
    explicit XPlaneSet(const XPlaneSet<U>& other) : XPlaneSet(static_cast<const APlaneSetBase&>(other)) {}
    ~XPlaneSet() override = default;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    int CurObjectCount() const override { return Counter::NetObjectCount(); }

    XPlane<T>* Planes() { return mPlanes; }
    const XPlane<T>* Planes() const { return mPlanes; }
    // Plane i; an index outside 0 to 7 answers slot 0.
    XPlane<T>& Plane(int i) { return mPlanes[i >= 0 && i < 8 ? i : 0]; }
    const XPlane<T>& Plane(int i) const { return mPlanes[i >= 0 && i < 8 ? i : 0]; }
    // The farthest box corner of each plane in use, computed once (safe when
    // several threads ask at once).
    const int* FarthestCorners();
    // Recomputes slot i's corner; an index outside 0 to 7 does nothing.
    void UpdateFarthestCorner(int i);
    // A new float set with the plane distances moved from one locale's origin
    // to another's (a null locale is the origin).
    XPlaneSet<float>* TransformLocale(ALocale* from, ALocale* to) const;

    // Appends b's planes (whole, or their coefficients) when the union fits
    // in eight.
    template <class U>
    void AppendPlanes(const XPlaneSet<U>& b);

private:
    XPlane<T> mPlanes[8];
};

// The origin of a locale; (0, 0, 0) for null.
vec3<double> LocaleOrigin(ALocale* locale);

}  // namespace VRX::Objects
