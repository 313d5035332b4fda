// Immediate drawing: caller arrays, memory and system-memory buffers drawn
// through the device's dynamic buffers, at once or consolidated.

#include <cstdlib>

#include "vrx/devices/draw/DrawManager.h"
#include "vrx/devices/geometry/IndexBufferBuilder.h"
#include "vrx/devices/geometry/VertexBufferBuilder.h"

namespace VRX::Devices {

DrawManager::~DrawManager() {
    if (mWorldMatrix) mWorldMatrix->ReleaseRef();
    mWorldMatrix = nullptr;
    std::free(mConvertedIndices);
    std::free(mStripIndexScratch);
    std::free(mStreamScratch);
    delete mVertexBufferBuilder;
    delete mIndexBufferBuilder;
}

}  // namespace VRX::Devices
