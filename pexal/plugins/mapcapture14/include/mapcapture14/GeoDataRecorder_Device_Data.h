#pragma once
// The geo data recorder of the `mapcapture14` bundle: a device that draws
// nothing and records integer device polylines, polytriangles and dots, with
// their colours, into the GeoInfoData store named by its option "Context ID".
// The store pointer is one value for the whole process: the recorder
// established last decides where every recorder writes.

#include "mapstore14/GeoInfoData.h"
#include "pexal/PX_Device.h"

#include <atomic>

class GeoDataRecorder_Device_Data : public PX_Device_Data {
public:
    GeoDataRecorder_Device_Data();
    ~GeoDataRecorder_Device_Data() override;

    bool Initialize() { return true; }

    int establish_configuration() override;
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}

    // Without a store nothing is recorded.
    static void Draw_DCI_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*);
    static void Draw_DCI_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*);
    static void Draw_DCI_Polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*,
                                 PX_RGB32 const*);
    static void Draw_DCI_Elliptical_Arc(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                        PX_DCI_Point const*, double, double, double, PX_RGB32 const*);
    static void Draw_DC_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*);
    static void Draw_DCI_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*);
    static void Draw_DCI_RGB32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                     PX_DCI_Point const*, int, PX_RGB32 const*, int, PX_Packing const*);

    static std::atomic<GeoInfoData*> m_context;
};

extern "C" __attribute__((visibility("default"))) PX_Renderer_Data* PV_Create_Device();
