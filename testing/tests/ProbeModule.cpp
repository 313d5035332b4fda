// A minimal loadable module: one exported entry point and one piece of state
// that must survive between calls while the module stays loaded.
extern "C" {

__attribute__((visibility("default"))) int cg_probe_counter = 0;

__attribute__((visibility("default"))) int cg_probe_next(int step) {
    cg_probe_counter += step;
    return cg_probe_counter;
}
}
