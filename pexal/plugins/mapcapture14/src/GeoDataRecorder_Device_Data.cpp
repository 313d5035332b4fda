#include "mapcapture14/GeoDataRecorder_Device_Data.h"

#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Rendition.h"

std::atomic<GeoInfoData*> GeoDataRecorder_Device_Data::m_context{nullptr};

namespace {

PX_RGB32 drawing_colour(PX_Rendition const* rendition)
{
    return rendition != nullptr ? rendition->colors().front.rgb : PX_RGB32();
}

}  // namespace

GeoDataRecorder_Device_Data::GeoDataRecorder_Device_Data()
{
    // "Window Size" and "Context ID" are options every device has; the
    // recorder's window defaults to 640 x 360.
    own_renderer_options().set_window_size(PX_Int_XY{640, 360});

    set_action<PX_Action::Draw_DCI_Polytriangle>(&Draw_DCI_Polytriangle);
    set_action<PX_Action::Draw_DCI_Polyline>(&Draw_DCI_Polyline);
    set_action<PX_Action::Draw_DCI_Polygon>(&Draw_DCI_Polygon);
    set_action<PX_Action::Draw_DCI_Ellipse>(&Draw_DCI_Elliptical_Arc);
    set_action<PX_Action::Draw_DCI_Elliptical_Arc>(&Draw_DCI_Elliptical_Arc);
    set_action<PX_Action::Draw_DC_Dot>(&Draw_DC_Dot);
    set_action<PX_Action::Draw_DCI_Dot>(&Draw_DCI_Dot);
    set_action<PX_Action::Draw_DCI_RGB32_Image>(&Draw_DCI_RGB32_Image);
}

GeoDataRecorder_Device_Data::~GeoDataRecorder_Device_Data() = default;

int GeoDataRecorder_Device_Data::establish_configuration()
{
    PX_Option const* const option = own_option_table().find(PX_String(L"Context ID"));
    void const* const* value = option != nullptr ? option->value().pointers() : nullptr;
    m_context.store(value != nullptr ? static_cast<GeoInfoData*>(const_cast<void*>(value[0])) : nullptr);
    return 0;
}

void GeoDataRecorder_Device_Data::Draw_DCI_Polytriangle(PX_Renderer_Data const*, PX_Rendition const* rendition,
                                                        int count, PX_DCI_Point const* points)
{
    if (GeoInfoData* const store = m_context.load())
        store->DrawPolyTriangle(drawing_colour(rendition), count, points);
}

void GeoDataRecorder_Device_Data::Draw_DCI_Polyline(PX_Renderer_Data const*, PX_Rendition const* rendition,
                                                    int count, PX_DCI_Point const* points)
{
    if (GeoInfoData* const store = m_context.load())
        store->DrawPolyline(drawing_colour(rendition), count, points);
}

void GeoDataRecorder_Device_Data::Draw_DCI_Polygon(PX_Renderer_Data const*, PX_Rendition const*, int,
                                                   PX_DCI_Point const*, PX_RGB32 const*)
{
}

void GeoDataRecorder_Device_Data::Draw_DCI_Elliptical_Arc(PX_Renderer_Data const*, PX_Rendition const*,
                                                          PX_DCI_Point const*, PX_DCI_Point const*, double, double,
                                                          double, PX_RGB32 const*)
{
}

void GeoDataRecorder_Device_Data::Draw_DC_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                              PX_RGB32 const*)
{
}

void GeoDataRecorder_Device_Data::Draw_DCI_Dot(PX_Renderer_Data const*, PX_Rendition const* rendition,
                                               PX_DCI_Point const* point, PX_RGB32 const* colour)
{
    if (GeoInfoData* const store = m_context.load())
        store->DrawPoints(colour != nullptr ? *colour : drawing_colour(rendition), 1, point);
}

void GeoDataRecorder_Device_Data::Draw_DCI_RGB32_Image(PX_Renderer_Data const*, PX_Rendition const*,
                                                       PX_DCI_Point const*, PX_DCI_Point const*, int,
                                                       PX_RGB32 const*, int, PX_Packing const*)
{
}

extern "C" PX_Renderer_Data* PV_Create_Device() { return new GeoDataRecorder_Device_Data(); }
