#pragma once
// The null device and the null renderer of the voiddevice14 bundle: a stack
// bottom that accepts every action and draws nothing (the offscreen software
// stack sits on it), and a renderer that swallows everything sent to it.
// Frame-buffer creation is the one action they keep: the device keeps the
// standard routine, the renderer inherits the slot from below.

#include "pexal/PX_Device.h"
#include "pexal/PX_Renderer.h"

class Null_Driver : public PX_Device_Data {
public:
    Null_Driver();
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}
};

class Null_Renderer : public PX_Renderer_Data {
public:
    explicit Null_Renderer(PX_Renderer_Data const* next);
    int establish_configuration() override { return 0; }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
};

// Puts the do-nothing routine of its own type into every slot of the body but
// the create-frame-buffer slot, owned by the body.
void PV_Set_Nothing_Actions(PX_Renderer_Data& body);

extern "C" {
PX_Renderer_Data* PV_Device();
PX_Renderer_Data* PV_Renderer(PX_Renderer_Data const* next);
}
