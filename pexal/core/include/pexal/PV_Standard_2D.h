#pragma once

// Standard routines of the 2D action slots: the 2D (float) and 2DI (integer)
// forms clip the primitive to the rendition and hand the pieces to the
// device-coordinate entries of the renderer passed first; the 2DD forms
// convert double-precision points and hand the primitive to the
// single-precision or integer entries.
//
// Every routine takes the renderer whose action entry was called (its owner)
// first and the rendition second; the further arguments are those of the
// action slot, which the routine serves through the renderer's action table.
// None returns a result.

#include "pexal/PX_Types.h"

class PX_Renderer_Data;
class PX_Rendition;
class PX_Shared_Image;

// Slot 10, Draw_2D_Polytriangle.
void PV_Standard_Draw_2D_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
// Slot 12, Draw_2DI_Polytriangle.
void PV_Standard_Draw_2DI_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                       PX_DCI_Point const*);
// Slot 14, Draw_2DD_Polytriangle.
void PV_Standard_Draw_2DD_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*);
// Slot 15, Draw_2D_Colorized_Polytriangle.
void PV_Standard_Draw_2D_Colorized_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                                PX_Point const*, PX_RGB32 const*, bool);
// Slot 17, Draw_2DI_Colorized_Polytriangle.
void PV_Standard_Draw_2DI_Colorized_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                                 PX_DCI_Point const*, PX_RGB32 const*, bool);
// Slot 19, Draw_2DD_Colorized_Polytriangle.
void PV_Standard_Draw_2DD_Colorized_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                                 PX_Point_D const*, PX_RGB32 const*, bool);
// Slot 20, Draw_2D_Gouraud_Polytriangle.
void PV_Standard_Draw_2D_Gouraud_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                              PX_Point const*, PX_RGB32 const*);
// Slot 22, Draw_2DI_Gouraud_Polytriangle.
void PV_Standard_Draw_2DI_Gouraud_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                               PX_DCI_Point const*, PX_RGB32 const*);
// Slot 24, Draw_2DD_Gouraud_Polytriangle.
void PV_Standard_Draw_2DD_Gouraud_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                               PX_Point_D const*, PX_RGB32 const*);
// Slot 25, Draw_2D_Phong_Polytriangle.
void PV_Standard_Draw_2D_Phong_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                            PX_Point const*, PX_Vector const*, PX_RGB32 const*,
                                            PX_Point const*, float const*);
// Slot 27, Draw_2DI_Phong_Polytriangle.
void PV_Standard_Draw_2DI_Phong_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                             PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*,
                                             PX_Point const*, float const*);
// Slot 29, Draw_2DD_Phong_Polytriangle.
void PV_Standard_Draw_2DD_Phong_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                             PX_Point_D const*, PX_Vector const*, PX_RGB32 const*,
                                             PX_Point_D const*, float const*);
// Slot 30, Draw_2D_Textured_Polytriangle.
void PV_Standard_Draw_2D_Textured_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                               PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int,
                                               float const*, PX_Vector const*);
// Slot 32, Draw_2DI_Textured_Polytriangle.
void PV_Standard_Draw_2DI_Textured_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                                PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*,
                                                int, float const*, PX_Vector const*);
// Slot 34, Draw_2DD_Textured_Polytriangle.
void PV_Standard_Draw_2DD_Textured_Polytriangle(PX_Renderer_Data const*, PX_Rendition const*, int,
                                                PX_Point_D const*, PX_RGB32 const*, PX_Parameter const*, int,
                                                float const*, PX_Vector const*);
// Slot 35, Draw_2D_Polyline.
void PV_Standard_Draw_2D_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
// Slot 37, Draw_2DI_Polyline.
void PV_Standard_Draw_2DI_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*);
// Slot 39, Draw_2DD_Polyline.
void PV_Standard_Draw_2DD_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*);
// Slot 40, Draw_2D_Colorized_Polyline.
void PV_Standard_Draw_2D_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                            PX_Point const*, PX_RGB32 const*, bool);
// Slot 42, Draw_2DI_Colorized_Polyline.
void PV_Standard_Draw_2DI_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                             PX_DCI_Point const*, PX_RGB32 const*, bool);
// Slot 44, Draw_2DD_Colorized_Polyline.
void PV_Standard_Draw_2DD_Colorized_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                             PX_Point_D const*, PX_RGB32 const*, bool);
// Slot 45, Draw_2D_Gouraud_Polyline.
void PV_Standard_Draw_2D_Gouraud_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*,
                                          PX_RGB32 const*);
// Slot 47, Draw_2DI_Gouraud_Polyline.
void PV_Standard_Draw_2DI_Gouraud_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                           PX_DCI_Point const*, PX_RGB32 const*);
// Slot 49, Draw_2DD_Gouraud_Polyline.
void PV_Standard_Draw_2DD_Gouraud_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                           PX_Point_D const*, PX_RGB32 const*);
// Slot 50, Draw_2D_Phong_Polyline.
void PV_Standard_Draw_2D_Phong_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*,
                                        PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*);
// Slot 52, Draw_2DI_Phong_Polyline.
void PV_Standard_Draw_2DI_Phong_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int,
                                         PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*,
                                         PX_Point const*, float const*);
// Slot 54, Draw_2DD_Phong_Polyline.
void PV_Standard_Draw_2DD_Phong_Polyline(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*,
                                         PX_Vector const*, PX_RGB32 const*, PX_Point_D const*, float const*);
// Slot 60, Draw_2D_Polymarker.
void PV_Standard_Draw_2D_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*);
// Slot 62, Draw_2DI_Polymarker.
void PV_Standard_Draw_2DI_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*);
// Slot 64, Draw_2D_Colorized_Polymarker.
void PV_Standard_Draw_2D_Colorized_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int,
                                              PX_Point const*, PX_RGB32 const*, bool);
// Slot 66, Draw_2DI_Colorized_Polymarker.
void PV_Standard_Draw_2DI_Colorized_Polymarker(PX_Renderer_Data const*, PX_Rendition const*, int,
                                               PX_DCI_Point const*, PX_RGB32 const*, bool);
// Slot 72, Draw_2D_Polygon.
void PV_Standard_Draw_2D_Polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*,
                                 PX_RGB32 const*);
// Slot 74, Draw_2DI_Polygon.
void PV_Standard_Draw_2DI_Polygon(PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*,
                                  PX_RGB32 const*);
// Slot 76, Draw_2D_Ellipse.
void PV_Standard_Draw_2D_Ellipse(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                 PX_Point const*, double, double, double, PX_RGB32 const*);
// Slot 78, Draw_2DI_Ellipse.
void PV_Standard_Draw_2DI_Ellipse(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                  PX_DCI_Point const*, double, double, double, PX_RGB32 const*);
// Slot 80, Draw_2D_Elliptical_Arc.
void PV_Standard_Draw_2D_Elliptical_Arc(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                        PX_Point const*, double, double, double, PX_RGB32 const*);
// Slot 82, Draw_2DI_Elliptical_Arc.
void PV_Standard_Draw_2DI_Elliptical_Arc(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                         PX_DCI_Point const*, double, double, double, PX_RGB32 const*);
// Slot 84, Draw_2D_Dot.
void PV_Standard_Draw_2D_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*);
// Slot 86, Draw_2DI_Dot.
void PV_Standard_Draw_2DI_Dot(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                              PX_RGB32 const*);
// Slot 88, Draw_2D_Image.
void PV_Standard_Draw_2D_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                               PX_Shared_Image const*);
// Slot 90, Draw_2DI_Image.
void PV_Standard_Draw_2DI_Image(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                PX_Shared_Image const*);
// Slot 92, Draw_2D_Text.
void PV_Standard_Draw_2D_Text(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, char const*,
                              int);
// Slot 93, Draw_2D_Text_Wide.
void PV_Standard_Draw_2D_Text_Wide(PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*,
                                   wchar_t const*, int);
// Slot 94, Draw_2DI_Text.
void PV_Standard_Draw_2DI_Text(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, char const*,
                               int);
// Slot 95, Draw_2DI_Text_Wide.
void PV_Standard_Draw_2DI_Text_Wide(PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*,
                                    wchar_t const*, int);
