// World, spatial-node and geometry interfaces: names and defaults.

#include "vrx/objects/World.h"

#include "vrx/objects/UString.h"

namespace VRX::Objects {

static_assert(sizeof(SingletonIterator) == 24, "SingletonIterator takes 24-byte blocks");

// ============================================================ IWorld

UString* IWorld::InterfaceID()
{
    static UString* id = Intern(L"IWorld");
    return id;
}

IBaseInterface* IWorld::GetInterface(UString* name)
{
    return name == InterfaceID() ? this : ARefCounted::GetInterface(name);
}

UString* IWorld::ClassName() const { return InterfaceID(); }

IWorldIterator* IWorld::GetIterator() { return GetIterator(kDefaultSceneFilter); }

// ============================================================ ISpatialNode

UString* ISpatialNode::InterfaceID()
{
    static UString* id = Intern(L"ISpatialNode");
    return id;
}

IBaseInterface* ISpatialNode::GetInterface(UString* name)
{
    // The node is no IBaseInterface itself: it answers its own name with its
    // address and leaves every other name to its implementations.
    return name == InterfaceID() ? reinterpret_cast<IBaseInterface*>(this) : nullptr;
}

UString* ISpatialNode::ClassName() const { return InterfaceID(); }

ISpatialNode::~ISpatialNode()
{
    ReleaseAttachments();
}

IWorldIterator* ISpatialNode::GetIterator() { return GetIterator(kDefaultSceneFilter); }

// ============================================================ geometry

UString* IGeometry::InterfaceID()
{
    static UString* id = Intern(L"IGeometry");
    return id;
}

IBaseInterface* IGeometry::GetInterface(UString* name)
{
    return name == InterfaceID() ? this : ARefCounted::GetInterface(name);
}

UString* IGeometry::ClassName() const { return InterfaceID(); }

UString* IBufferedGeom::InterfaceID()
{
    static UString* id = Intern(L"IBufferedGeom");
    return id;
}

IBaseInterface* IBufferedGeom::GetInterface(UString* name)
{
    return name == InterfaceID() ? this : IBaseInterface::GetInterface(name);
}

UString* IBufferedGeom::ClassName() const { return InterfaceID(); }

UString* BufferedGeom::InterfaceID()
{
    static UString* id = Intern(L"BufferedGeom");
    return id;
}

IBaseInterface* BufferedGeom::GetInterface(UString* name)
{
    if (name == InterfaceID() || name == IGeometry::InterfaceID())
        return static_cast<IGeometry*>(this);
    if (name == IBufferedGeom::InterfaceID())
        return static_cast<IBufferedGeom*>(this);
    return ARefCounted::GetInterface(name);
}

UString* BufferedGeom::ClassName() const { return InterfaceID(); }

// ============================================================ SingletonIterator

void SingletonIterator::MoveFirst(const VRX::vec3<float>&)
{
    mIndex = -1;
}

ISpatialNode* SingletonIterator::MoveNext()
{
    ISpatialNode* node = mIndex < 0 ? mNode : nullptr;
    ++mIndex;
    return node;
}

}  // namespace VRX::Objects
