// The test program's object model draws from the C heap, so that
// LeakSanitizer sees every block of the class heap (the scalable allocator's
// memory is invisible to it). Installed before any test starts the model.

#include <gtest/gtest.h>

#include "vrx/objects/Allocators.h"
#include "vrx/objects/ObjModel.h"

namespace {

class CHeapEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (VRX::Objects::ObjModel::mDefaultAllocator) return;  // too late to switch heaps safely
        using namespace VRX::Objects;
        HeapManager::InitializeHeapCallbacks(&CreateHeapCRT, &DestroyHeapCRT, &HeapAllocCRT, &HeapDeallocCRT,
                                             &HeapReallocCRT);
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new CHeapEnvironment);

}  // namespace
