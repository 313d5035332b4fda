#pragma once
// A device for the benchmarks that does nothing of its own: establishing,
// pictures, updates and palettes are empty; a benchmark installs the actions
// it measures or counts.
#include "pexal/PX_Device.h"

class Bench_Device : public PX_Device_Data {
public:
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}
};
