// Test bundle: one entry point whose counter shows whether the bundle stayed
// loaded between calls (a fresh load starts again at 1).
#define PX_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

PX_BUNDLE_EXPORT int PV_Test_Alpha() {
    static int calls = 0;
    return ++calls;
}
