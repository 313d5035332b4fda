#pragma once
// Mesh data: the derived data of one triangle mesh. It holds the mesh's
// index and vertex buffers, a supplement with vertex bindings, and a fixed
// set of named channels of adjacency and edge information built on demand
// by their class name. MeshDataContainer keeps mesh data per mesh.
//
// Channels derive from AMeshChannel; those built from the mesh data alone
// derive from ADerivedMeshChannel, which names the channels it needs and
// constructs its data. MeshChannelImpl gives each concrete channel its
// interned identifier (equal to its class name), its GetInterface chain and
// its live-instance count.

#include <cstdio>

#include "vrx/devices/Resources/Mesh/MeshSupplement.h"
#include "vrx/devices/geometry/RenderGeom.h"
#include "vrx/objects/Containers.h"
#include "vrx/objects/UString.h"

namespace VRX::Devices {

class AIndexBuffer;
class AVertexBuffer;
class MeshData;

class AMeshChannel : public VRX::Objects::ARefCounted {
public:
    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }

    virtual int CurObjectCount() const = 0;
    virtual bool HasPersistentData() const { return false; }
    // The channel's memory size in bytes.
    virtual int ChannelSize() const = 0;
};

class ADerivedMeshChannel : public AMeshChannel {
public:
    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }

    // Empties the list and appends the class names of the channels needed.
    virtual void ChannelDependencies(VRX::Objects::ListOfPUStrings& names) const = 0;
    virtual bool ConstructData(MeshData* data) = 0;
};

// The boilerplate of a concrete channel: Derived declares
// `static constexpr const wchar_t* kChannelName`.
template <class Derived, class Base>
class MeshChannelImpl : public Base, public VRX::Objects::NetObjectCountImpl<Derived> {
public:
    static VRX::Objects::UString* InterfaceID() {
        static VRX::Objects::UString* id = VRX::Objects::Intern(Derived::kChannelName);
        return id;
    }
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override {
        if (id == InterfaceID()) return this;
        return Base::GetInterface(id);
    }
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    int CurObjectCount() const override { return VRX::Objects::NetObjectCountImpl<Derived>::mNetObjectCount; }
};

class MeshData : public VRX::Objects::ARefCounted, public VRX::Objects::NetObjectCountImpl<MeshData> {
public:
    MeshData() = default;
    ~MeshData() override;
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;

    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    virtual int CurObjectCount() const { return mNetObjectCount; }

    // Acts only for a vertex buffer and a triangle list (4) or strip (5);
    // refused (no change) when an index reaches the vertex count.
    void Initialize(AIndexBuffer* indices, AVertexBuffer* vertices, VRX::Objects::EPrimitiveType type);
    void InitializeBindings(float tolerance);
    void BuildBinding(EVertexFieldUsage usage, float tolerance);
    bool BuildChannel(VRX::Objects::UString* name);
    // The channel of that class name, without a reference; null for others.
    AMeshChannel* GetChannel(VRX::Objects::UString* name) const;
    template <class T>
    T* Channel() const {
        return static_cast<T*>(GetChannel(T::InterfaceID()));
    }
    void SetChannel(AMeshChannel* channel);
    void VertexBuffer(AVertexBuffer* vertices);
    // Replaces the polygon-edge channel and drops the channels derived from it.
    void PolygonEdge(AMeshChannel* channel);
    // Copies source into a larger destination; destination vertex c + k
    // receives source vertex index[k] (entries outside the source are
    // skipped).
    static void CloneVertices(AVertexBuffer* source, AVertexBuffer* destination, const int* index);

    int mNumVertices = 0;
    int mNumIndices = 0;
    int mNumTriangles = 0;
    AIndexBuffer* mIndexBuffer = nullptr;
    AVertexBuffer* mVertexBuffer = nullptr;
    int mPrimitiveType = 4;
    MeshSupplement* mSupplement = nullptr;
    AMeshChannel* mDualVertices = nullptr;
    AMeshChannel* mEdgeMatch = nullptr;
    AMeshChannel* mEdgeDetection = nullptr;
    AMeshChannel* mPolygonEdge = nullptr;
    AMeshChannel* mPolygonEdgeSeamID = nullptr;
    AMeshChannel* mPolygonID = nullptr;
    AMeshChannel* mPolygonPerimeter = nullptr;
    AMeshChannel* mVertexFace = nullptr;
    AMeshChannel* mVertexID = nullptr;
    AMeshChannel* mVertexIDPolygon = nullptr;

private:
    // The slot of a channel class name, or null.
    AMeshChannel** Slot(VRX::Objects::UString* name);
    static void Replace(AMeshChannel*& slot, AMeshChannel* channel);
};

class MeshDataContainer : public VRX::Objects::ARefCounted {
public:
    // A mesh and its mesh data, each referenced while the pair lives.
    class MeshToDataPair {
    public:
        MeshToDataPair() = default;
        MeshToDataPair(IRenderGeom* mesh, MeshData* data);
        MeshToDataPair(const MeshToDataPair& other);
        MeshToDataPair& operator=(const MeshToDataPair& other);
        ~MeshToDataPair();
        bool operator==(const MeshToDataPair& other) const {
            return mMesh == other.mMesh && mData == other.mData;
        }

        IRenderGeom* mMesh = nullptr;
        MeshData* mData = nullptr;
    };
    using PairList = VRX::Objects::_ArrayList<MeshToDataPair, VRX::Objects::NoLifetime>;

    MeshDataContainer() = default;
    ~MeshDataContainer() override = default;
    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    virtual int CurObjectCount() const { return 0; }

    PairList mPairs;
};

}  // namespace VRX::Devices
