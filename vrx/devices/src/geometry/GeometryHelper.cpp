#include "vrx/devices/geometry/GeometryHelper.h"

#include <vector>

#include "vrx/devices/caches/BufferCache.h"
#include "vrx/devices/draw/RenderItem.h"
#include "vrx/devices/geometry/SimpleMesh.h"
#include "vrx/devices/selection/Selection.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::AutoPtr;

namespace {

struct Topology {
    int advance;
    int size;
};
constexpr Topology kTopologies[5] = {{1, 1}, {2, 2}, {1, 2}, {3, 3}, {1, 3}};

template <class Out, class In>
void Create(Out*& out, int& outCount, const In* in, int base, int primitiveCount, int type) {
    const int t = type & 0xfff;
    if (t < 1 || t > 5) return;
    const Topology& topo = kTopologies[t - 1];
    outCount = primitiveCount * topo.size;
    if (!out || primitiveCount <= 0) return;
    auto at = [&](long long p) { return in ? static_cast<long long>(in[p]) : p; };
    long long pos = 0;
    Out* w = out;
    for (int prim = 0; prim < primitiveCount; ++prim) {
        if (t == 5) {
            const bool odd = prim & 1;
            for (int k = 0; k < 3; ++k) *w++ = static_cast<Out>(base + at(odd ? pos - k : pos + k));
            pos += odd ? -1 : 3;
        } else {
            for (int k = 0; k < topo.size; ++k) *w++ = static_cast<Out>(base + at(pos + k));
            pos += t == 3 ? 1 : topo.advance;
        }
    }
}

// The value at index position p of the source (the position itself without
// an index buffer).
struct IndexSource {
    const void* data = nullptr;
    bool sixteen = false;
    long long count = 0;
    long long At(long long p) const {
        if (!data) return p;
        return sixteen ? static_cast<const unsigned short*>(data)[p] : static_cast<const unsigned int*>(data)[p];
    }
};

}  // namespace

void GeometryHelper::CreateIndices(unsigned int*& out, int& outCount, const unsigned int* in, int base,
                                   int primitiveCount, EPrimitiveType type) {
    Create(out, outCount, in, base, primitiveCount, type);
}
void GeometryHelper::CreateIndices(unsigned int*& out, int& outCount, const unsigned short* in, int base,
                                   int primitiveCount, EPrimitiveType type) {
    Create(out, outCount, in, base, primitiveCount, type);
}
void GeometryHelper::CreateIndices(unsigned short*& out, int& outCount, const unsigned int* in, int base,
                                   int primitiveCount, EPrimitiveType type) {
    Create(out, outCount, in, base, primitiveCount, type);
}
void GeometryHelper::CreateIndices(unsigned short*& out, int& outCount, const unsigned short* in, int base,
                                   int primitiveCount, EPrimitiveType type) {
    Create(out, outCount, in, base, primitiveCount, type);
}

SimpleMesh* GeometryHelper::ExtractMeshPrimitives(AVirtualDevice* device, SimpleMesh* mesh, int* items, int count) {
    if (!device || !mesh || (!items && count > 0) || count < 0) return nullptr;
    AutoPtr<AVertexBuffer> vb = mesh->SafeVertexBuffer();
    AutoPtr<AIndexBuffer> ib = mesh->SafeIndexBuffer();
    const EBufferState state = vb && vb->BufferState() == kBufferStateDevice ? kBufferStateDevice : kBufferStateSystem;
    IndexSource src;
    if (ib) {
        src.data = ib->Map(1, 0, 0, kBufferStateTemporary);
        src.sixteen = ib->ElementSizeBytes() == 2;
        src.count = src.data ? ib->ElementCount() : 0;
    } else {
        src.count = vb ? vb->VertexCount() : 0;
    }
    auto unmap = [&] {
        if (ib) ib->UnMap(0, 0);
    };
    if (ib && !src.data) {
        unmap();
        return nullptr;
    }
    std::vector<unsigned int> values;
    int newType = mesh->PrimitiveType();
    int width = ib ? ib->ElementFormat() : 1;
    EResourceUsage usage = ib ? ib->Usage() : 0;
    EAccessFlags access = ib ? ib->Access() : 3;
    auto* mapping = dynamic_cast<LineMappings*>(
        static_cast<VRX::Objects::IDelete*>(mesh->GetAttachmentIDeleteData(LineMappings::AttachmentName())));
    auto positions = [&](std::initializer_list<long long> ps) {
        for (long long p : ps)
            if (p < 0 || p >= src.count) return false;
        for (long long p : ps) values.push_back(static_cast<unsigned int>(src.At(p)));
        return true;
    };
    if (mapping) {
        usage = 0;
        access = 3;
        for (int i = 0; i < count; ++i)
            for (int r = 0; r < mapping->Count(); ++r) {
                const LineMappingDesc& d = (*mapping)[r];
                if (d.mLineID != items[i]) continue;
                // Records outside the index data are skipped.
                if (d.mFirst < 0 || d.mLast < d.mFirst || d.mLast >= src.count) continue;
                for (long long p = d.mFirst; p <= d.mLast; ++p) values.push_back(static_cast<unsigned int>(src.At(p)));
            }
    } else {
        const int t = mesh->PrimitiveType() & 0xfff;
        if (t < 1 || t > 5) {
            unmap();
            Sys::Error(L"Invalid primitive type");
            return nullptr;
        }
        const int primitives = mesh->PrimitiveCount();
        for (int i = 0; i < count; ++i) {
            const long long f = items[i];
            if (f < 0 || f >= primitives) continue;  // outside the mesh
            switch (t) {
            case 1: values.push_back(static_cast<unsigned int>(f)); break;
            case 2: positions({2 * f, 2 * f + 1}); break;
            case 3: positions({f, f + 1}); break;
            case 4: positions({3 * f, 3 * f + 1, 3 * f + 2}); break;
            case 5: (f % 2 == 0) ? positions({f, f + 1, f + 2}) : positions({f, f + 2, f + 1}); break;
            }
        }
        if (t == 1) {
            width = 1;
            usage = 0;
            access = 3;
        }
        newType = t == 1 ? 1 : t <= 3 ? 2 : 4;
    }
    unmap();
    if (values.empty()) return nullptr;
    ACacheManager* manager = device->RealDevice()->CacheManager();
    BufferCache* cache = manager ? dynamic_cast<BufferCache*>(manager->Buffers()) : nullptr;
    if (!cache) return nullptr;
    AutoPtr<AIndexBuffer> out(cache->Acquire(static_cast<int>(values.size()), width, false, values.data(), usage,
                                             access, state, false));
    if (!out || out->ElementCount() != static_cast<int>(values.size())) return nullptr;
    return new SimpleMesh(static_cast<EPrimitiveType>(newType), vb.Get(), out.Get(), nullptr);
}

RenderItem* GeometryHelper::ExtractRenderItem(AVirtualDevice* device, RenderItem* item, int* items, int count, int) {
    if (!device || !item || !items || count <= 0) return nullptr;
    IRenderGeom* geom = item->RenderGeometry();
    if (!geom) return nullptr;
    auto* mesh = dynamic_cast<SimpleMesh*>(geom->GetInterface(SimpleMesh::InterfaceID()));
    if (!mesh) return nullptr;
    AutoPtr<SimpleMesh> extracted(ExtractMeshPrimitives(device, mesh, items, count));
    if (!extracted) return nullptr;
    auto* clone = static_cast<RenderItem*>(item->Clone());
    clone->RenderGeometry(extracted.Get());
    return clone;
}

}  // namespace VRX::Devices
