// A loadable module that is not a graphics-system plug-in: no entry points.

extern "C" __attribute__((visibility("default"))) int VRXTestUnrelatedFunction() { return 42; }
