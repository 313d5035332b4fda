// Strip-to-list conversion of the index stream of input assembler 0: line
// and triangle strips and strip sets become lists that can be appended to
// one another in a consolidation buffer.

#include <cstdlib>
#include <cstring>
#include <limits>

#include "vrx/devices/draw/DrawManager.h"

namespace VRX::Devices {

namespace {

// The i-th strip index of the source, or i without indices.
template <class S>
struct StripSource {
    const unsigned char* data = nullptr;
    int elementSize = 0;
    long long offset = 0;
    unsigned operator[](long long i) const {
        if (!data) return static_cast<unsigned>(i + offset);
        S v;
        std::memcpy(&v, data + (i + offset) * elementSize, sizeof v);
        return static_cast<unsigned>(v);
    }
};

template <class S>
StripSource<S> SourceOf(const InputAssembler& ia, long long& n) {
    StripSource<S> s;
    if (!ia.mIndices.Empty()) {
        s.data = ia.mIndices.At(0);
        s.elementSize = ia.mIndices.mElementSize;
        n = ia.mIndices.mCount;
    } else {
        n = ia.mPositions.mData ? ia.mPositions.mCount : 0;
    }
    return s;
}

template <class D>
unsigned char* NewList(long long count) {
    if (count <= 0) return nullptr;
    return static_cast<unsigned char*>(std::malloc(static_cast<size_t>(count) * sizeof(D)));
}

void InstallList(InputStream& stream, const void* list, int elementSize, long long count) {
    stream.mData = list;
    stream.mElementSize = elementSize;
    stream.mStride = elementSize;
    stream.mCount = static_cast<int>(count);
    stream.mOffset = 0;
}

template <class S, class D>
long long WriteLines(const StripSource<S>& v, long long n, D* out) {
    long long k = 0;
    for (long long i = 0; i + 1 < n; ++i) {
        out[k++] = static_cast<D>(v[i]);
        out[k++] = static_cast<D>(v[i + 1]);
    }
    return k;
}

template <class S, class D>
long long WriteTriangles(const StripSource<S>& v, long long n, D* out) {
    long long k = 0;
    for (long long i = 0; i + 2 < n; ++i) {
        const bool odd = (i & 1) != 0;
        out[k++] = static_cast<D>(v[i]);
        out[k++] = static_cast<D>(v[odd ? i + 2 : i + 1]);
        out[k++] = static_cast<D>(v[odd ? i + 1 : i + 2]);
    }
    return k;
}

}  // namespace

void DrawManager::RestoreIndexStream(const InputStream& saved) {
    mInputAssemblers[0].mIndices = saved;
    std::free(mConvertedIndices);
    mConvertedIndices = nullptr;
}

template <class S, class D>
bool DrawManager::ConvertLineStriptoLineList() {
    InputAssembler& ia = mInputAssemblers[0];
    long long n = 0;
    const StripSource<S> v = SourceOf<S>(ia, n);
    const long long count = n >= 2 ? 2 * (n - 1) : 0;
    if (count > std::numeric_limits<int>::max()) return false;
    std::free(mConvertedIndices);
    mConvertedIndices = NewList<D>(count);
    if (count > 0 && !mConvertedIndices) return false;
    if (count > 0) WriteLines(v, n, reinterpret_cast<D*>(mConvertedIndices));
    InstallList(ia.mIndices, mConvertedIndices, sizeof(D), count);
    return true;
}

template <class S, class D>
bool DrawManager::ConvertTriStriptoTriList() {
    InputAssembler& ia = mInputAssemblers[0];
    long long n = 0;
    const StripSource<S> v = SourceOf<S>(ia, n);
    const long long count = n >= 3 ? 3 * (n - 2) : 0;
    if (count > std::numeric_limits<int>::max()) return false;
    std::free(mConvertedIndices);
    mConvertedIndices = NewList<D>(count);
    if (count > 0 && !mConvertedIndices) return false;
    if (count > 0) WriteTriangles(v, n, reinterpret_cast<D*>(mConvertedIndices));
    InstallList(ia.mIndices, mConvertedIndices, sizeof(D), count);
    return true;
}

template <class S, class L>
bool DrawManager::ConvertStripSettoIndexBuffer(EPrimitiveType type) {
    InputAssembler& ia = mInputAssemblers[0];
    const InputStream& set = ia.mStripSet;
    if (set.Empty()) return false;
    const bool triangles = (type & 0xfff) == 5;
    long long available = 0;
    StripSource<S> v = SourceOf<S>(ia, available);
    // Size pass: every length is checked against what the source holds, so
    // that no strip reads past the caller's indices or vertices.
    long long size = 0;
    long long consumed = 0;
    for (int k = 0; k < set.mCount; ++k) {
        L length;
        std::memcpy(&length, set.At(k), sizeof length);
        const long long l = static_cast<long long>(length);
        if (l < 0 || consumed + l > available) return false;
        consumed += l;
        if (triangles && l >= 3) size += 3 * (l - 2);
        if (!triangles && l >= 2) size += 2 * (l - 1);
    }
    if (size > std::numeric_limits<int>::max() / 4) return false;
    const long long bytes = size * 4;
    if (bytes > mStripIndexScratchSize) {
        auto* grown = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes + 1024)));
        if (!grown) return false;
        std::free(mStripIndexScratch);
        mStripIndexScratch = grown;
        mStripIndexScratchSize = bytes + 1024;
    }
    auto* out = reinterpret_cast<unsigned*>(mStripIndexScratch);
    long long written = 0;
    long long base = 0;
    for (int k = 0; k < set.mCount; ++k) {
        L length;
        std::memcpy(&length, set.At(k), sizeof length);
        const long long l = static_cast<long long>(length);
        v.offset = base;
        written += triangles ? WriteTriangles(v, l, out + written) : WriteLines(v, l, out + written);
        base += l;
    }
    InstallList(ia.mIndices, mStripIndexScratch, 4, written);
    return true;
}

template bool DrawManager::ConvertLineStriptoLineList<unsigned, unsigned>();
template bool DrawManager::ConvertLineStriptoLineList<unsigned, unsigned short>();
template bool DrawManager::ConvertLineStriptoLineList<unsigned short, unsigned>();
template bool DrawManager::ConvertLineStriptoLineList<unsigned short, unsigned short>();
template bool DrawManager::ConvertTriStriptoTriList<unsigned, unsigned>();
template bool DrawManager::ConvertTriStriptoTriList<unsigned, unsigned short>();
template bool DrawManager::ConvertTriStriptoTriList<unsigned short, unsigned>();
template bool DrawManager::ConvertTriStriptoTriList<unsigned short, unsigned short>();
template bool DrawManager::ConvertStripSettoIndexBuffer<unsigned, unsigned>(EPrimitiveType);
template bool DrawManager::ConvertStripSettoIndexBuffer<unsigned, unsigned short>(EPrimitiveType);
template bool DrawManager::ConvertStripSettoIndexBuffer<unsigned short, unsigned>(EPrimitiveType);
template bool DrawManager::ConvertStripSettoIndexBuffer<unsigned short, unsigned short>(EPrimitiveType);

}  // namespace VRX::Devices
