// Placeholder standard device-coordinate routines: each routine accepts its arguments and draws
// nothing, so that every action slot holding one is safe to call. The
// routines that transform, clip, break down and rasterise the primitives
// replace these definitions one by one.

#include "pexal/PV_Standard_DC.h"

void PV_Standard_Draw_DC_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                            PX_Point const*, PX_RGB32 const*, bool) {}
void PV_Standard_Draw_DCI_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                             PX_DCI_Point const*, PX_RGB32 const*, bool) {}
void PV_Standard_Draw_DC_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*) {}
void PV_Standard_Draw_DCI_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*) {
}
void PV_Standard_Draw_DC_Colorized_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int,
                                              PX_Point const*, PX_RGB32 const*, bool) {}
void PV_Standard_Draw_DCI_Colorized_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int,
                                               PX_DCI_Point const*, PX_RGB32 const*, bool) {}
void PV_Standard_Draw_DC_Ellipse(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                 PX_Point const*, double, double, double, PX_RGB32 const*) {}
void PV_Standard_Draw_DCI_Ellipse(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                  PX_DCI_Point const*, double, double, double, PX_RGB32 const*) {}
void PV_Standard_Draw_DC_Elliptical_Arc(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                        PX_Point const*, double, double, double, PX_RGB32 const*) {}
void PV_Standard_Draw_DCI_Elliptical_Arc(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                         PX_DCI_Point const*, double, double, double, PX_RGB32 const*) {}
void PV_Standard_Draw_DC_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*) {
}
void PV_Standard_Draw_DCI_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                              PX_RGB32 const*) {}
void PV_Standard_Draw_DC_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                               PX_Shared_Image const*) {}
void PV_Standard_Draw_DCI_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                PX_Shared_Image const*) {}
void PV_Standard_Draw_DC_RGB32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                     PX_Point const*, int, PX_RGB32 const*, int, PX_Packing const*) {}
void PV_Standard_Draw_DCI_RGB32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                      PX_DCI_Point const*, int, PX_RGB32 const*, int, PX_Packing const*) {}
void PV_Standard_Draw_DC_CMYK32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                      PX_Point const*, int, PX_CMYK32 const*, int) {}
void PV_Standard_Draw_DCI_CMYK32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                       PX_DCI_Point const*, int, PX_CMYK32 const*, int) {}
void PV_Standard_Draw_DC_Index8_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                      PX_Point const*, int, unsigned char const*) {}
void PV_Standard_Draw_DCI_Index8_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                       PX_DCI_Point const*, int, unsigned char const*) {}
void PV_Standard_Draw_DC_Gray8_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                     PX_Point const*, int, unsigned char const*, int) {}
void PV_Standard_Draw_DCI_Gray8_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                      PX_DCI_Point const*, int, unsigned char const*, int) {}
void PV_Standard_Draw_DC_Bitonal_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                       PX_Point const*, int, unsigned char const*, PX_Bitonal_Format const*) {
}
void PV_Standard_Draw_DCI_Bitonal_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                        PX_DCI_Point const*, int, unsigned char const*,
                                        PX_Bitonal_Format const*) {}
void PV_Standard_Draw_DC_Depth16_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                       PX_Point const*, int, unsigned short const*) {}
void PV_Standard_Draw_DC_Depth32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                       PX_Point const*, int, unsigned long const*) {}
void PV_Standard_Read_DC_Color_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                     PX_Point const*, PX_Image_Format const*, PX_Shared_Image*) {}
void PV_Standard_Read_DCI_Color_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                      PX_DCI_Point const*, PX_Image_Format const*, PX_Shared_Image*) {}
void PV_Standard_Read_DC_Depth_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                     PX_Point const*, PX_Image_Format const*, PX_Shared_Image*) {}
void PV_Standard_Read_DCI_Depth_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                      PX_DCI_Point const*, PX_Image_Format const*, PX_Shared_Image*) {}
