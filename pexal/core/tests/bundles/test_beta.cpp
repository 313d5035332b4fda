// Test bundle: a second bundle with its own entry point, so that tests can tell
// two bundles apart in the registry.
#define PX_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

PX_BUNDLE_EXPORT int PV_Test_Beta() {
    return 'b';
}
