#pragma once
// Locales keep single-precision matrices near the origin: the scene is split
// into regions, each with a double-precision origin, and transforms are
// expressed relative to the region's origin.
//
// ALocaleStrategy assigns locales to positions and converts transforms
// between locales; GridLocaleStrategy splits space into cubic cells of one
// edge length, one locale per occupied cell, whose origin is the cell's
// centre. The object model registers a grid strategy prototype under
// "VRX.Objects.GridLocaleStrategy" when it starts (GridLocaleStrategy::
// Initialize) and removes it when it stops (Shutdown); users clone it, or
// make one directly with GridLocaleStrategy::Create.
//
// Points are row vectors multiplied on the left of a matrix: the translation
// is the last row and element [3][3] the weight. A null locale stands for the
// locale at the origin.

#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/Threads.h"
#include "vrx/objects/primitives/ADevMatrix.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {

class ALocaleStrategy;

// One locale: converts world transforms to and from its origin.
class ALocale : public IBaseInterface {
public:
    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    // translate(p) x M x translate(-origin), as floats.
    virtual ADevMatrix CalculateRelativeTransform(const mat4<double>& matrix, const vec3<double>& point) const = 0;
    // translate(origin) x V, as floats.
    virtual ADevMatrix CalculateRelativeViewTransform(const mat4<double>& view) const = 0;
    // translate(-p) x R x translate(origin), in doubles.
    virtual mat4<double> CalculateAbsoluteTransform(const ADevMatrix& relative, const vec3<double>& point) const = 0;
    // translate(-origin) x R, in doubles.
    virtual mat4<double> CalculateAbsoluteViewTransform(const ADevMatrix& relative) const = 0;
};

class ALocaleStrategy : public IBaseInterface, public IDelete, public IClone {
public:
    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    // The locale of the cell holding the point, made on first use; null for
    // a point that is not finite or whose cell origin would not be.
    virtual ALocale* FindLocale(const vec3<double>& point) = 0;
    // The locale of (point, 1) x matrix after division by its weight.
    virtual ALocale* FindLocale(const mat4<double>& matrix, const vec3<double>& point) = 0;
    // Composition of two locale-relative transforms (either may be null);
    // the result is relative to *out.
    virtual ADevMatrix MultiplyInternal(const ADevMatrix* a, ALocale* localeA, const ADevMatrix* b, ALocale* localeB,
                                        ALocale*& out) = 0;
    // Inverse of a transform relative to locale (which must be given); the
    // result is relative to *out.
    virtual ADevMatrix InvertInternal(const ADevMatrix* matrix, ALocale* locale, ALocale*& out) = 0;
    virtual vec3<double> TransformPointInternal(const vec3<double>& point, ALocale* from, ALocale* to) = 0;
    virtual ADevMatrix CalculateTransformInternal(const ADevMatrix& matrix, ALocale* from, ALocale* to) = 0;
    virtual ADevMatrix CalculateViewTransformInternal(ALocale* from, const ADevMatrix& view, ALocale* to) = 0;
    // Moves a box between locales in place; an empty box stays empty.
    virtual void TransformBoxInternal(SBox3& box, ALocale* from, ALocale* to) = 0;
};

// Hash of a cell key: bits(x) * 1521 + bits(y) * 39 + bits(z) + 57757 over
// the IEEE-754 bit patterns, wrapping in 64 bits.
struct HashDouble3 {
    unsigned long Hash(const vec3<double>& key) const;
    bool Equals(const vec3<double>& a, const vec3<double>& b) const
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
};

class GridLocaleStrategy : public ALocaleStrategy {
public:
    class GridLocale;
    class GridLocaleStrategyImp;

    static constexpr double kDefaultCellSize = 10000.0;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    // Registers the prototype (cell size 10000, origin 0, not centred) in
    // the class factory unless one is registered; the registration's result.
    static bool Initialize();
    // Removes the prototype from the class factory.
    static bool Shutdown();
    // A new strategy owned by the caller (release it with Delete()).
    static GridLocaleStrategy* Create(double cellSize = kDefaultCellSize, const vec3<double>& origin = {},
                                      bool centred = false);

    virtual double CellSize() const = 0;
    // Refused (false, no change) for a size that is not a finite number
    // above 0, or once the strategy has made locales.
    virtual bool CellSize(double size) = 0;
    virtual vec3<double> CellOrigin() const = 0;
    // centred: the origin is a cell corner instead of a cell centre. Refused
    // like CellSize, and for an origin that is not finite.
    virtual bool CellOrigin(const vec3<double>& origin, bool centred) = 0;

protected:
    Threads::ReadWriteSpinMutex mLock;
};

class GridLocaleStrategy::GridLocale : public ALocale {
public:
    GridLocale(const vec3<double>& origin, GridLocaleStrategy* strategy) : mOrigin(origin), mStrategy(strategy) {}
    ~GridLocale() override = default;

    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();

    ADevMatrix CalculateRelativeTransform(const mat4<double>& matrix, const vec3<double>& point) const override;
    ADevMatrix CalculateRelativeViewTransform(const mat4<double>& view) const override;
    mat4<double> CalculateAbsoluteTransform(const ADevMatrix& relative, const vec3<double>& point) const override;
    mat4<double> CalculateAbsoluteViewTransform(const ADevMatrix& relative) const override;

    const vec3<double>& Origin() const { return mOrigin; }
    GridLocaleStrategy* Strategy() const { return mStrategy; }

private:
    vec3<double> mOrigin;
    GridLocaleStrategy* mStrategy;
};

class GridLocaleStrategy::GridLocaleStrategyImp : public GridLocaleStrategy {
public:
    GridLocaleStrategyImp();
    GridLocaleStrategyImp(double cellSize, const vec3<double>& origin, bool centred);
    // Deletes every locale made by this strategy.
    ~GridLocaleStrategyImp() override;

    // A new strategy with the same grid and no locales.
    IClone* Clone() const override;

    ALocale* FindLocale(const vec3<double>& point) override;
    ALocale* FindLocale(const mat4<double>& matrix, const vec3<double>& point) override;
    ADevMatrix MultiplyInternal(const ADevMatrix* a, ALocale* localeA, const ADevMatrix* b, ALocale* localeB,
                                ALocale*& out) override;
    ADevMatrix InvertInternal(const ADevMatrix* matrix, ALocale* locale, ALocale*& out) override;
    vec3<double> TransformPointInternal(const vec3<double>& point, ALocale* from, ALocale* to) override;
    ADevMatrix CalculateTransformInternal(const ADevMatrix& matrix, ALocale* from, ALocale* to) override;
    ADevMatrix CalculateViewTransformInternal(ALocale* from, const ADevMatrix& view, ALocale* to) override;
    void TransformBoxInternal(SBox3& box, ALocale* from, ALocale* to) override;

    double CellSize() const override { return mCellSize; }
    bool CellSize(double size) override;
    vec3<double> CellOrigin() const override { return mCellOrigin; }
    bool CellOrigin(const vec3<double>& origin, bool centred) override;

    bool Centred() const { return mCentred; }
    const vec3<double>& Phase() const { return mPhase; }
    // The key of the cell holding the point.
    vec3<double> CellKey(const vec3<double>& point) const;
    int LocaleCount() const;

private:
    using LocaleTable = _HashMap<GridLocale*, vec3<double>, HashDouble3>;

    bool SetGrid(double size, const vec3<double>& origin, bool centred);
    double KeyCoordinate(double value, double phase) const;
    // Pre- and post-translation of a float matrix; returns the locale the
    // matrix is now relative to.
    ALocale* Translate(ADevMatrix& matrix, const vec3<double>* pre, const vec3<double>* post);

    double mCellSize;
    double mHalfSize;
    vec3<double> mCellOrigin;
    vec3<double> mPhase;
    bool mCentred;
    LocaleTable mLocales;
};

}  // namespace VRX::Objects
