#pragma once
// The interfaces through which the scene layer's worlds, nodes and geometry
// are seen by every other layer: IWorld (a spatial collection of nodes that
// can be iterated with a filter), ISpatialNode (a node placed in a world, with
// attachments), IGeometry, IBufferedGeom and BufferedGeom. The scene layer
// implements them; the object model implements the few defaults below and
// the class-level allocation of SingletonIterator.

#include "vrx/objects/Allocators.h"
#include "vrx/objects/Attachments.h"
#include "vrx/objects/BaseInterface.h"
#include "vrx/objects/primitives/SBox3.h"
#include "vrx/objects/primitives/Vec.h"

namespace VRX::Objects {

class ISpatialNode;

// The filter with which worlds and nodes make iterators for a pass (a 32-bit
// value whose names the scene layer gives).
enum ESceneFilter : int {};
// The filter GetIterator() without an argument asks for.
constexpr ESceneFilter kDefaultSceneFilter = static_cast<ESceneFilter>(3);

// Iterator over the nodes of a world or below a node; the caller owns it.
class IWorldIterator {
public:
    virtual ~IWorldIterator() = default;
    // Positions the iterator before the first node.
    virtual void MoveFirst(const VRX::vec3<float>& eye) = 0;
    // The next node, or null at the end.
    virtual ISpatialNode* MoveNext() = 0;
    // Destroys the iterator.
    virtual void Delete() { delete this; }
};

class IWorld : public ARefCounted, public NetObjectCountImpl<IWorld> {
public:
    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    virtual int CurObjectCount() const { return mNetObjectCount; }

    virtual bool Add(ISpatialNode* node) = 0;
    virtual bool Remove(ISpatialNode* node) = 0;
    virtual int Count() = 0;
    // GetIterator(ESceneFilter) with the default filter 3.
    virtual IWorldIterator* GetIterator();
    // A new iterator over the world's top-level nodes, or null.
    virtual IWorldIterator* GetIterator(ESceneFilter filter) = 0;
    // Raised each time the cached world box is invalidated.
    virtual int WorldBoxInvalidateCount() = 0;
    virtual SBox3 WorldBox(double time, unsigned int flags) = 0;
    virtual void NodeAboutToChange(ISpatialNode* node, unsigned int change) = 0;
    virtual void NodeChanged(ISpatialNode* node, unsigned int change) = 0;
    virtual bool Load() = 0;
    virtual bool Save() = 0;
    virtual void Clear() = 0;
    virtual bool IsConsolidated() const = 0;
    virtual bool SupportsNotification(bool on) = 0;
    virtual bool SupportsNotification() const = 0;
    // The ray tracer's view of the world, or null.
    virtual IBaseInterface* IVelotraceWorld() = 0;
};

// A node placed in a world. Not reference-counted by itself (its
// implementations add ARefCounted). Its destructor releases every attachment.
class ISpatialNode : public AAttachable {
public:
    virtual IBaseInterface* GetInterface(UString* name);
    virtual UString* ClassName() const;
    static UString* InterfaceID();
    virtual ~ISpatialNode();

    virtual bool IsCell() const = 0;
    virtual SBox3 WorldBox() = 0;
    // GetIterator(ESceneFilter) with the default filter 3.
    virtual IWorldIterator* GetIterator();
    // A new iterator over the node's children, or null.
    virtual IWorldIterator* GetIterator(ESceneFilter filter) = 0;
    virtual bool HasChildren() const = 0;
    // False for proxies that stand for another node.
    virtual bool IsOriginal() const { return true; }
    // The node seen as a spatial cell; null for every other node.
    virtual ISpatialNode* SpatialCell() { return nullptr; }
};

class IGeometry : public ARefCounted, public IClone {
public:
    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
    // The kind of geometry (no class of the system answers it yet).
    virtual int GeometryKind() const = 0;
};

class IBufferedGeom : public IBaseInterface {
public:
    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
};

class BufferedGeom : public IGeometry, public IBufferedGeom {
public:
    // The object itself for "BufferedGeom" and "IGeometry", the IBufferedGeom
    // view for "IBufferedGeom", else what ARefCounted answers.
    IBaseInterface* GetInterface(UString* name) override;
    UString* ClassName() const override;
    static UString* InterfaceID();
};

// The scene layer's iterator over a single node. Its class allocation takes
// 24-byte blocks from a fixed-block allocator (64 per chunk) that is fetched
// again after every restart of the object model.
class SingletonIterator : public FixedBlockOperators<SingletonIterator, 24, 64>, public IWorldIterator {
public:
    explicit SingletonIterator(ISpatialNode* node) : mIndex(-1), mNode(node) {}

    void MoveFirst(const VRX::vec3<float>& eye) override;
    // The node on the first call, null afterwards.
    ISpatialNode* MoveNext() override;

private:
    int mIndex;
    ISpatialNode* mNode;
};

}  // namespace VRX::Objects
