// The OpenGL tests' object model draws from the C heap, so that LeakSanitizer
// sees every block of the class heap.

#include <gtest/gtest.h>

#include "vrx/objects/Allocators.h"
#include "vrx/objects/ObjModel.h"

namespace {

class CHeapEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (VRX::Objects::ObjModel::mDefaultAllocator) return;
        using namespace VRX::Objects;
        HeapManager::InitializeHeapCallbacks(&CreateHeapCRT, &DestroyHeapCRT, &HeapAllocCRT, &HeapDeallocCRT,
                                             &HeapReallocCRT);
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new CHeapEnvironment);

}  // namespace
