// A minimal bundle for the layer's tests: one exported function and a counter
// that shows whether the module stayed loaded.
extern "C" __attribute__((visibility("default"))) int cf_probe_count() {
    static int calls = 0;
    return ++calls;
}
