// World, spatial-node and geometry interfaces.

#include "vrx/objects/World.h"

#include "vrx/objects/ObjModel.h"
#include "vrx/objects/UString.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VRX::Objects;

namespace {

// Records the filters its filtered GetIterator was asked for.
class RecordingWorld : public IWorld {
public:
    bool Add(ISpatialNode*) override { return true; }
    bool Remove(ISpatialNode*) override { return true; }
    int Count() override { return 0; }
    using IWorld::GetIterator;
    IWorldIterator* GetIterator(ESceneFilter filter) override
    {
        filters.push_back(filter);
        return nullptr;
    }
    int WorldBoxInvalidateCount() override { return 0; }
    SBox3 WorldBox(double, unsigned int) override { return SBox3(); }
    void NodeAboutToChange(ISpatialNode*, unsigned int) override {}
    void NodeChanged(ISpatialNode*, unsigned int) override {}
    bool Load() override { return false; }
    bool Save() override { return false; }
    void Clear() override {}
    bool IsConsolidated() const override { return false; }
    bool SupportsNotification(bool) override { return false; }
    bool SupportsNotification() const override { return false; }
    IBaseInterface* IVelotraceWorld() override { return nullptr; }
    std::vector<int> filters;
};

class Node : public ISpatialNode {
public:
    bool IsCell() const override { return false; }
    SBox3 WorldBox() override { return SBox3(); }
    using ISpatialNode::GetIterator;
    IWorldIterator* GetIterator(ESceneFilter filter) override
    {
        filters.push_back(filter);
        return new SingletonIterator(this);
    }
    bool HasChildren() const override { return false; }
    std::vector<int> filters;
};

class Counted : public ARefCounted {
public:
    explicit Counted(bool* deleted) : mDeleted(deleted) {}
    ~Counted() override { *mDeleted = true; }

private:
    bool* mDeleted;
};

class Geometry : public BufferedGeom {
public:
    int GeometryKind() const override { return 7; }
    IClone* Clone() const override { return new Geometry; }
};

}  // namespace

TEST(World, DefaultIteratorsAskForFilterThree)
{
    const int before = IWorld::NetObjectCount();
    auto* world = new RecordingWorld;
    world->AddRef();
    EXPECT_EQ(world->CurObjectCount(), before + 1);
    EXPECT_EQ(static_cast<const IWorld*>(world)->CurObjectCount(), IWorld::mNetObjectCount);
    EXPECT_EQ(world->GetIterator(), nullptr);
    EXPECT_EQ(world->filters, std::vector<int>{3});
    EXPECT_EQ(world->GetInterface(Intern(L"IWorld")), world);
    EXPECT_EQ(world->GetInterface(Intern(L"ARefCounted")), world);
    EXPECT_EQ(world->ClassName(), Intern(L"IWorld"));
    world->ReleaseRef();
    EXPECT_EQ(IWorld::NetObjectCount(), before);

    ASSERT_TRUE(ObjModel::Initialize());
    Node node;
    IWorldIterator* it = node.GetIterator();
    EXPECT_EQ(node.filters, std::vector<int>{3});
    EXPECT_EQ(it->MoveNext(), &node);
    EXPECT_EQ(it->MoveNext(), nullptr);
    it->MoveFirst({0, 0, 0});
    EXPECT_EQ(it->MoveNext(), &node);
    it->Delete();
    ObjModel::Release();
}

TEST(World, SpatialNodeAnswersOnlyItsOwnName)
{
    bool deleted = false;
    {
        Node node;
        EXPECT_EQ(node.GetInterface(Intern(L"ARefCounted")), nullptr);
        EXPECT_EQ(static_cast<void*>(node.GetInterface(ISpatialNode::InterfaceID())), static_cast<void*>(&node));
        EXPECT_EQ(node.ClassName(), Intern(L"ISpatialNode"));
        EXPECT_TRUE(node.IsOriginal());
        EXPECT_EQ(node.SpatialCell(), nullptr);
        node.AddRefCountedAttachment(Intern(L"world.test.cache"), new Counted(&deleted));
    }
    EXPECT_TRUE(deleted);  // the node's attachments die with it
}

TEST(World, BufferedGeomViews)
{
    auto* geometry = new Geometry;
    geometry->AddRef();
    IBaseInterface* own = static_cast<IGeometry*>(geometry);
    IBaseInterface* buffered = geometry->GetInterface(IBufferedGeom::InterfaceID());
    EXPECT_EQ(buffered, static_cast<IBufferedGeom*>(geometry));
    EXPECT_NE(static_cast<void*>(buffered), static_cast<void*>(own));
    EXPECT_EQ(geometry->GetInterface(IGeometry::InterfaceID()), own);
    EXPECT_EQ(geometry->GetInterface(BufferedGeom::InterfaceID()), own);
    EXPECT_EQ(geometry->GetInterface(ARefCounted::InterfaceID()), own);
    EXPECT_EQ(geometry->GetInterface(Intern(L"world.test.unknown")), nullptr);
    EXPECT_EQ(geometry->ClassName(), Intern(L"BufferedGeom"));
    // From the IBufferedGeom face the same answers come back.
    EXPECT_EQ(static_cast<IBufferedGeom*>(geometry)->GetInterface(IGeometry::InterfaceID()), own);
    IClone* copy = geometry->Clone();
    EXPECT_EQ(dynamic_cast<Geometry*>(copy)->GeometryKind(), 7);
    delete copy;
    geometry->ReleaseRef();
}

TEST(World, SingletonIteratorAllocatorFollowsRestarts)
{
    ASSERT_TRUE(ObjModel::Initialize());
    auto* first = new SingletonIterator(nullptr);
    ASSERT_NE(SingletonIterator::mpDefaultAllocator, nullptr);
    const int generation = SingletonIterator::mAllocatorGeneration;
    EXPECT_EQ(generation, ObjModel::mReleaseCount);
    auto* second = new SingletonIterator(nullptr);
    EXPECT_EQ(SingletonIterator::mAllocatorGeneration, generation);
    delete first;
    delete second;
    // Pair every start (the first test may have started the model implicitly).
    while (ObjModel::InitCount() > 0)
        ObjModel::Release();
    ASSERT_TRUE(ObjModel::Initialize());
    auto* third = new SingletonIterator(nullptr);
    EXPECT_NE(SingletonIterator::mAllocatorGeneration, generation);
    EXPECT_NE(SingletonIterator::mpDefaultAllocator, nullptr);
    third->Delete();
    ObjModel::Release();
}
