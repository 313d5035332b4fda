// Test bundle whose initialiser loads and gives back another bundle while the
// loader is still busy loading this one (as a bundle that sets itself up from
// other bundles would).
#include "pexal/PX_Bundle.h"

#define PX_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Nested_Load {
    Nested_Load() {
        beta = PV_Load_Dynamic_Routine(L"test_beta.bundle", L"PV_Test_Beta", nullptr, nullptr) != nullptr;
        PV_Unload_Dynamic_Routine(L"test_beta.bundle", L"PV_Test_Beta", nullptr);
    }
    bool beta;
};

Nested_Load nested;

}  // namespace

PX_BUNDLE_EXPORT int PV_Test_Nested() {
    return nested.beta ? 1 : 0;
}
