// Bundle loaded by the bundle loader benchmarks: one entry point.
extern "C" __attribute__((visibility("default"))) int PV_Bench_Probe() {
    return 1;
}
