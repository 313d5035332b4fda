#include "MeshChannelRegistry.h"

#include "vrx/devices/Resources/Mesh/MeshDualVerticesChannel.h"
#include "vrx/devices/Resources/Mesh/MeshEdgeDetectionChannel.h"
#include "vrx/devices/Resources/Mesh/MeshEdgeMatchChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonEdgeChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonIDChannel.h"
#include "vrx/devices/Resources/Mesh/MeshPolygonPerimeterChannel.h"
#include "vrx/devices/Resources/Mesh/MeshVertexFaceChannel.h"
#include "vrx/devices/Resources/Mesh/MeshVertexIDChannel.h"
#include "vrx/devices/Resources/Mesh/MeshVertexIDPolygonChannel.h"

namespace VRX::Devices::MeshChannelRegistry {

namespace {

template <class T>
T* Store(AMeshChannel*& slot) {
    T* channel = new T();
    channel->AddRef();
    slot = channel;
    return channel;
}

// A derived channel of triangle lists built from the mesh data alone.
template <class T>
bool ListChannel(MeshData& data, AMeshChannel*& slot) {
    if (data.mPrimitiveType != 4) return false;
    return Store<T>(slot)->ConstructData(&data);
}

}  // namespace

bool Build(MeshData& data, VRX::Objects::UString* name, AMeshChannel*& slot) {
    if (name == MeshEdgeDetectionChannel::InterfaceID()) {
        // Built later by its user, with its parameters.
        Store<MeshEdgeDetectionChannel>(slot);
        return true;
    }
    if (name == MeshDualVerticesChannel::InterfaceID()) return Store<MeshDualVerticesChannel>(slot)->ConstructData(&data);
    if (name == MeshEdgeMatchChannel::InterfaceID()) {
        if (data.mPrimitiveType != 4) return false;
        auto* channel = Store<MeshEdgeMatchChannel>(slot);
        VRX::Objects::ListOfPUStrings names;
        channel->ChannelDependencies(names);
        for (int i = 0; i < names.Count(); ++i) data.BuildChannel(names[i]);
        return channel->ConstructData(&data);
    }
    if (name == MeshPolygonEdgeChannel::InterfaceID()) {
        auto* channel = Store<MeshPolygonEdgeChannel>(slot);
        channel->NumEdges(data.mNumIndices);
        channel->mFlags.Length(0, false);
        return true;
    }
    if (name == MeshVertexFaceChannel::InterfaceID()) return ListChannel<MeshVertexFaceChannel>(data, slot);
    if (name == MeshVertexIDChannel::InterfaceID()) return ListChannel<MeshVertexIDChannel>(data, slot);
    if (name == MeshPolygonEdgeSeamIDChannel::InterfaceID())
        return ListChannel<MeshPolygonEdgeSeamIDChannel>(data, slot);
    if (name == MeshPolygonIDChannel::InterfaceID()) return ListChannel<MeshPolygonIDChannel>(data, slot);
    if (name == MeshPolygonPerimeterChannel::InterfaceID())
        return ListChannel<MeshPolygonPerimeterChannel>(data, slot);
    if (name == MeshVertexIDPolygonChannel::InterfaceID())
        return ListChannel<MeshVertexIDPolygonChannel>(data, slot);
    return false;
}

}  // namespace VRX::Devices::MeshChannelRegistry
