#pragma once

// Standard routines of the device-coordinate action slots: the DC forms take
// float device coordinates inside the clip region and hand the primitive on
// in integer device coordinates to the DCI entries of the renderer passed
// first; the DCI forms draw integer device coordinates, rasterising what no
// finer entry of that renderer takes. Also the buffer slots: clearing the
// drawing and z buffers, creating and showing a frame buffer, reading images.
//
// Every routine takes the renderer whose action entry was called (its owner)
// first and, except the two frame-buffer routines, the rendition second;
// the further arguments are those of the action slot, which the routine
// serves through the renderer's action table. None returns a result.

#include "pexal/PX_Types.h"

class PX_Renderer_Data;
class PX_Rendition;
class PX_Shared_Image;

// Slot 11, Draw_DC_Polytriangle.
void PV_Standard_Draw_DC_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
// Slot 13, Draw_DCI_Polytriangle.
void PV_Standard_Draw_DCI_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                       PX_DCI_Point const*);
// Slot 16, Draw_DC_Colorized_Polytriangle.
void PV_Standard_Draw_DC_Colorized_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                                PX_Point const*, PX_RGB32 const*, bool);
// Slot 18, Draw_DCI_Colorized_Polytriangle.
void PV_Standard_Draw_DCI_Colorized_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                                 PX_DCI_Point const*, PX_RGB32 const*, bool);
// Slot 21, Draw_DC_Gouraud_Polytriangle.
void PV_Standard_Draw_DC_Gouraud_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                              PX_Point const*, PX_RGB32 const*);
// Slot 23, Draw_DCI_Gouraud_Polytriangle.
void PV_Standard_Draw_DCI_Gouraud_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                               PX_DCI_Point const*, PX_RGB32 const*);
// Slot 26, Draw_DC_Phong_Polytriangle.
void PV_Standard_Draw_DC_Phong_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                            PX_Point const*, PX_Vector const*, PX_RGB32 const*,
                                            PX_Point const*, float const*);
// Slot 28, Draw_DCI_Phong_Polytriangle.
void PV_Standard_Draw_DCI_Phong_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                             PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*,
                                             PX_Point const*, float const*);
// Slot 31, Draw_DC_Textured_Polytriangle.
void PV_Standard_Draw_DC_Textured_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                               PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int,
                                               float const*, PX_Vector const*);
// Slot 33, Draw_DCI_Textured_Polytriangle.
void PV_Standard_Draw_DCI_Textured_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                                PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*,
                                                int, float const*, PX_Vector const*);
// Slot 36, Draw_DC_Polyline.
void PV_Standard_Draw_DC_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
// Slot 38, Draw_DCI_Polyline.
void PV_Standard_Draw_DCI_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*);
// Slot 41, Draw_DC_Colorized_Polyline.
void PV_Standard_Draw_DC_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                            PX_Point const*, PX_RGB32 const*, bool);
// Slot 43, Draw_DCI_Colorized_Polyline.
void PV_Standard_Draw_DCI_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                             PX_DCI_Point const*, PX_RGB32 const*, bool);
// Slot 46, Draw_DC_Gouraud_Polyline.
void PV_Standard_Draw_DC_Gouraud_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*,
                                          PX_RGB32 const*);
// Slot 48, Draw_DCI_Gouraud_Polyline.
void PV_Standard_Draw_DCI_Gouraud_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                           PX_DCI_Point const*, PX_RGB32 const*);
// Slot 51, Draw_DC_Phong_Polyline.
void PV_Standard_Draw_DC_Phong_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*,
                                        PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*);
// Slot 53, Draw_DCI_Phong_Polyline.
void PV_Standard_Draw_DCI_Phong_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                         PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*,
                                         PX_Point const*, float const*);
// Slot 61, Draw_DC_Polymarker.
void PV_Standard_Draw_DC_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
// Slot 63, Draw_DCI_Polymarker.
void PV_Standard_Draw_DCI_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*);
// Slot 65, Draw_DC_Colorized_Polymarker.
void PV_Standard_Draw_DC_Colorized_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int,
                                              PX_Point const*, PX_RGB32 const*, bool);
// Slot 67, Draw_DCI_Colorized_Polymarker.
void PV_Standard_Draw_DCI_Colorized_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int,
                                               PX_DCI_Point const*, PX_RGB32 const*, bool);
// Slot 73, Draw_DC_Polygon.
void PV_Standard_Draw_DC_Polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*,
                                 PX_RGB32 const*);
// Slot 75, Draw_DCI_Polygon.
void PV_Standard_Draw_DCI_Polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*,
                                  PX_RGB32 const*);
// Slot 77, Draw_DC_Ellipse.
void PV_Standard_Draw_DC_Ellipse(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                 PX_Point const*, double, double, double, PX_RGB32 const*);
// Slot 79, Draw_DCI_Ellipse.
void PV_Standard_Draw_DCI_Ellipse(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                  PX_DCI_Point const*, double, double, double, PX_RGB32 const*);
// Slot 81, Draw_DC_Elliptical_Arc.
void PV_Standard_Draw_DC_Elliptical_Arc(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                        PX_Point const*, double, double, double, PX_RGB32 const*);
// Slot 83, Draw_DCI_Elliptical_Arc.
void PV_Standard_Draw_DCI_Elliptical_Arc(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                         PX_DCI_Point const*, double, double, double, PX_RGB32 const*);
// Slot 85, Draw_DC_Dot.
void PV_Standard_Draw_DC_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*);
// Slot 87, Draw_DCI_Dot.
void PV_Standard_Draw_DCI_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                              PX_RGB32 const*);
// Slot 89, Draw_DC_Image.
void PV_Standard_Draw_DC_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                               PX_Shared_Image const*);
// Slot 91, Draw_DCI_Image.
void PV_Standard_Draw_DCI_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                PX_Shared_Image const*);
// Slot 96, Draw_DC_RGB32_Image.
void PV_Standard_Draw_DC_RGB32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                     PX_Point const*, int, PX_RGB32 const*, int, PX_Packing const*);
// Slot 97, Draw_DCI_RGB32_Image.
void PV_Standard_Draw_DCI_RGB32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                      PX_DCI_Point const*, int, PX_RGB32 const*, int, PX_Packing const*);
// Slot 98, Draw_DC_CMYK32_Image.
void PV_Standard_Draw_DC_CMYK32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                      PX_Point const*, int, PX_CMYK32 const*, int);
// Slot 99, Draw_DCI_CMYK32_Image.
void PV_Standard_Draw_DCI_CMYK32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                       PX_DCI_Point const*, int, PX_CMYK32 const*, int);
// Slot 100, Draw_DC_Index8_Image.
void PV_Standard_Draw_DC_Index8_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                      PX_Point const*, int, unsigned char const*);
// Slot 101, Draw_DCI_Index8_Image.
void PV_Standard_Draw_DCI_Index8_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                       PX_DCI_Point const*, int, unsigned char const*);
// Slot 102, Draw_DC_Gray8_Image.
void PV_Standard_Draw_DC_Gray8_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                     PX_Point const*, int, unsigned char const*, int);
// Slot 103, Draw_DCI_Gray8_Image.
void PV_Standard_Draw_DCI_Gray8_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                      PX_DCI_Point const*, int, unsigned char const*, int);
// Slot 104, Draw_DC_Bitonal_Image.
void PV_Standard_Draw_DC_Bitonal_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                       PX_Point const*, int, unsigned char const*, PX_Bitonal_Format const*);
// Slot 105, Draw_DCI_Bitonal_Image.
void PV_Standard_Draw_DCI_Bitonal_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                        PX_DCI_Point const*, int, unsigned char const*,
                                        PX_Bitonal_Format const*);
// Slot 106, Draw_DC_Depth16_Image.
void PV_Standard_Draw_DC_Depth16_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                       PX_Point const*, int, unsigned short const*);
// Slot 108, Draw_DC_Depth32_Image.
void PV_Standard_Draw_DC_Depth32_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                       PX_Point const*, int, unsigned long const*);
// Slot 110, Read_DC_Color_Image.
void PV_Standard_Read_DC_Color_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                     PX_Point const*, PX_Image_Format const*, PX_Shared_Image*);
// Slot 111, Read_DCI_Color_Image.
void PV_Standard_Read_DCI_Color_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                      PX_DCI_Point const*, PX_Image_Format const*, PX_Shared_Image*);
// Slot 112, Read_DC_Depth_Image.
void PV_Standard_Read_DC_Depth_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                     PX_Point const*, PX_Image_Format const*, PX_Shared_Image*);
// Slot 113, Read_DCI_Depth_Image.
void PV_Standard_Read_DCI_Depth_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                      PX_DCI_Point const*, PX_Image_Format const*, PX_Shared_Image*);
// Slot 114, Clear_Drawing_Buffer.
void PV_Standard_Clear_Drawing_Buffer(PX_Renderer_Data const*, PX_Rendition const*);
// Slot 115, Clear_Z_Buffer.
void PV_Standard_Clear_Z_Buffer(PX_Renderer_Data const*, PX_Rendition const*);
// Slot 116, Create_Frame_Buffer.
void PV_Standard_Create_Frame_Buffer(PX_Renderer_Data const*, int, int, PX_Image_Format const*,
                                     PX_Shared_Image*);
// Slot 117, Display_Frame_Buffer.
void PV_Standard_Display_Frame_Buffer(PX_Renderer_Data const*, PX_DCI_Point const*, PX_DCI_Point const*,
                                      PX_Shared_Image const*, int, int);
