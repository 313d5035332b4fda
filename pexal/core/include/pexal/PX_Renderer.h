#pragma once
// Renderer framework: the stack of renderers over a device, its fixed table of
// 118 drawing actions (inherited from below when a stack is established), the
// option tables and palette negotiation of establishing, and the picture cycle.

#include "pexal/PX_Object.h"
#include "pexal/PX_Option_Table.h"
#include "pexal/PX_Palette.h"
#include "pexal/PX_Renderer_Options.h"
#include "pexal/PX_Types.h"

#include <cstdint>

class PX_Rendition;
class PX_Shell;
class PX_Lattice;
class PX_Tristrip;
class PX_Linestrip;
class PX_Markerstrip;
class PX_Polytriangle;
class PX_Polyline;
class PX_Polymarker;
class PX_Polygon;
class PX_Text;
class PX_Shared_Image;
class PX_Renderer_Data;

// Description of the document being drawn; passed through unchanged to every
// begin_picture (null when there is none) and read only by the devices that need
// it (plot drivers).
class PX_Document_Info {
public:
    PX_String name;  // the document's name, as print spoolers show it
};

// The action slots: X(slot, name, kind, standard routine, parameters). kind is STD
// (set_standard_actions installs the standard routine), NOFN (it installs the
// empty routine: no standard routine exists), FRAME (installed only with the
// frame-buffer slots) or NONE (left as it was: a renderer that offers integer depth
// images fills the slot; a fresh device holds the empty routine). The integer
// read-back slots hold the standard read-back routines, so that every slot always
// holds a routine of its own kind.
#define PX_ACTION_LIST(X) \
    X(0, Draw_3D_Shell, STD, PV_Standard_Draw_3D_Shell, (PX_Renderer_Data const*, PX_Rendition const*, PX_Shell const*)) \
    X(1, Draw_3D_Lattice, STD, PV_Standard_Draw_3D_Lattice, (PX_Renderer_Data const*, PX_Rendition const*, PX_Lattice const*)) \
    X(2, Draw_3D_Tristrip, STD, PV_Standard_Draw_3D_Tristrip, (PX_Renderer_Data const*, PX_Rendition const*, PX_Tristrip const*)) \
    X(3, Draw_3D_Linestrip, STD, PV_Standard_Draw_3D_Linestrip, (PX_Renderer_Data const*, PX_Rendition const*, PX_Linestrip const*)) \
    X(4, Draw_3D_Markerstrip, STD, PV_Standard_Draw_3D_Markerstrip, (PX_Renderer_Data const*, PX_Rendition const*, PX_Markerstrip const*)) \
    X(5, Draw_3D_Polytriangle, STD, PV_Standard_Draw_3D_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, PX_Polytriangle const*)) \
    X(6, Draw_3D_Polyline, STD, PV_Standard_Draw_3D_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, PX_Polyline const*)) \
    X(7, Draw_3D_Polymarker, STD, PV_Standard_Draw_3D_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, PX_Polymarker const*)) \
    X(8, Draw_3D_Polygon, STD, PV_Standard_Draw_3D_Polygon, (PX_Renderer_Data const*, PX_Rendition const*, PX_Polygon const*)) \
    X(9, Draw_3D_Text, STD, PV_Standard_Draw_3D_Text, (PX_Renderer_Data const*, PX_Rendition const*, PX_Text const*)) \
    X(10, Draw_2D_Polytriangle, STD, PV_Standard_Draw_2D_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    X(11, Draw_DC_Polytriangle, STD, PV_Standard_Draw_DC_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    X(12, Draw_2DI_Polytriangle, STD, PV_Standard_Draw_2DI_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    X(13, Draw_DCI_Polytriangle, STD, PV_Standard_Draw_DCI_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    X(14, Draw_2DD_Polytriangle, STD, PV_Standard_Draw_2DD_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*)) \
    X(15, Draw_2D_Colorized_Polytriangle, STD, PV_Standard_Draw_2D_Colorized_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    X(16, Draw_DC_Colorized_Polytriangle, STD, PV_Standard_Draw_DC_Colorized_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    X(17, Draw_2DI_Colorized_Polytriangle, STD, PV_Standard_Draw_2DI_Colorized_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    X(18, Draw_DCI_Colorized_Polytriangle, STD, PV_Standard_Draw_DCI_Colorized_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    X(19, Draw_2DD_Colorized_Polytriangle, STD, PV_Standard_Draw_2DD_Colorized_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*, PX_RGB32 const*, bool)) \
    X(20, Draw_2D_Gouraud_Polytriangle, STD, PV_Standard_Draw_2D_Gouraud_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    X(21, Draw_DC_Gouraud_Polytriangle, STD, PV_Standard_Draw_DC_Gouraud_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    X(22, Draw_2DI_Gouraud_Polytriangle, STD, PV_Standard_Draw_2DI_Gouraud_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    X(23, Draw_DCI_Gouraud_Polytriangle, STD, PV_Standard_Draw_DCI_Gouraud_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    X(24, Draw_2DD_Gouraud_Polytriangle, STD, PV_Standard_Draw_2DD_Gouraud_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*, PX_RGB32 const*)) \
    X(25, Draw_2D_Phong_Polytriangle, STD, PV_Standard_Draw_2D_Phong_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    X(26, Draw_DC_Phong_Polytriangle, STD, PV_Standard_Draw_DC_Phong_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    X(27, Draw_2DI_Phong_Polytriangle, STD, PV_Standard_Draw_2DI_Phong_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    X(28, Draw_DCI_Phong_Polytriangle, STD, PV_Standard_Draw_DCI_Phong_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    X(29, Draw_2DD_Phong_Polytriangle, STD, PV_Standard_Draw_2DD_Phong_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*, PX_Vector const*, PX_RGB32 const*, PX_Point_D const*, float const*)) \
    X(30, Draw_2D_Textured_Polytriangle, STD, PV_Standard_Draw_2D_Textured_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(31, Draw_DC_Textured_Polytriangle, STD, PV_Standard_Draw_DC_Textured_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(32, Draw_2DI_Textured_Polytriangle, STD, PV_Standard_Draw_2DI_Textured_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(33, Draw_DCI_Textured_Polytriangle, STD, PV_Standard_Draw_DCI_Textured_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(34, Draw_2DD_Textured_Polytriangle, STD, PV_Standard_Draw_2DD_Textured_Polytriangle, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(35, Draw_2D_Polyline, STD, PV_Standard_Draw_2D_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    X(36, Draw_DC_Polyline, STD, PV_Standard_Draw_DC_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    X(37, Draw_2DI_Polyline, STD, PV_Standard_Draw_2DI_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    X(38, Draw_DCI_Polyline, STD, PV_Standard_Draw_DCI_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    X(39, Draw_2DD_Polyline, STD, PV_Standard_Draw_2DD_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*)) \
    X(40, Draw_2D_Colorized_Polyline, STD, PV_Standard_Draw_2D_Colorized_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    X(41, Draw_DC_Colorized_Polyline, STD, PV_Standard_Draw_DC_Colorized_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    X(42, Draw_2DI_Colorized_Polyline, STD, PV_Standard_Draw_2DI_Colorized_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    X(43, Draw_DCI_Colorized_Polyline, STD, PV_Standard_Draw_DCI_Colorized_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    X(44, Draw_2DD_Colorized_Polyline, STD, PV_Standard_Draw_2DD_Colorized_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*, PX_RGB32 const*, bool)) \
    X(45, Draw_2D_Gouraud_Polyline, STD, PV_Standard_Draw_2D_Gouraud_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    X(46, Draw_DC_Gouraud_Polyline, STD, PV_Standard_Draw_DC_Gouraud_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    X(47, Draw_2DI_Gouraud_Polyline, STD, PV_Standard_Draw_2DI_Gouraud_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    X(48, Draw_DCI_Gouraud_Polyline, STD, PV_Standard_Draw_DCI_Gouraud_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    X(49, Draw_2DD_Gouraud_Polyline, STD, PV_Standard_Draw_2DD_Gouraud_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*, PX_RGB32 const*)) \
    X(50, Draw_2D_Phong_Polyline, STD, PV_Standard_Draw_2D_Phong_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    X(51, Draw_DC_Phong_Polyline, STD, PV_Standard_Draw_DC_Phong_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    X(52, Draw_2DI_Phong_Polyline, STD, PV_Standard_Draw_2DI_Phong_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    X(53, Draw_DCI_Phong_Polyline, STD, PV_Standard_Draw_DCI_Phong_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_Vector const*, PX_RGB32 const*, PX_Point const*, float const*)) \
    X(54, Draw_2DD_Phong_Polyline, STD, PV_Standard_Draw_2DD_Phong_Polyline, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*, PX_Vector const*, PX_RGB32 const*, PX_Point_D const*, float const*)) \
    X(55, Draw_2D_Textured_Polyline, NOFN, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(56, Draw_DC_Textured_Polyline, NOFN, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(57, Draw_2DI_Textured_Polyline, NOFN, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(58, Draw_DCI_Textured_Polyline, NOFN, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(59, Draw_2DD_Textured_Polyline, NOFN, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point_D const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(60, Draw_2D_Polymarker, STD, PV_Standard_Draw_2D_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    X(61, Draw_DC_Polymarker, STD, PV_Standard_Draw_DC_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*)) \
    X(62, Draw_2DI_Polymarker, STD, PV_Standard_Draw_2DI_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    X(63, Draw_DCI_Polymarker, STD, PV_Standard_Draw_DCI_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*)) \
    X(64, Draw_2D_Colorized_Polymarker, STD, PV_Standard_Draw_2D_Colorized_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    X(65, Draw_DC_Colorized_Polymarker, STD, PV_Standard_Draw_DC_Colorized_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, bool)) \
    X(66, Draw_2DI_Colorized_Polymarker, STD, PV_Standard_Draw_2DI_Colorized_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    X(67, Draw_DCI_Colorized_Polymarker, STD, PV_Standard_Draw_DCI_Colorized_Polymarker, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, bool)) \
    X(68, Draw_2D_Textured_Polymarker, NOFN, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(69, Draw_DC_Textured_Polymarker, NOFN, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(70, Draw_2DI_Textured_Polymarker, NOFN, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(71, Draw_DCI_Textured_Polymarker, NOFN, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*, PX_Parameter const*, int, float const*, PX_Vector const*)) \
    X(72, Draw_2D_Polygon, STD, PV_Standard_Draw_2D_Polygon, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    X(73, Draw_DC_Polygon, STD, PV_Standard_Draw_DC_Polygon, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_Point const*, PX_RGB32 const*)) \
    X(74, Draw_2DI_Polygon, STD, PV_Standard_Draw_2DI_Polygon, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    X(75, Draw_DCI_Polygon, STD, PV_Standard_Draw_DCI_Polygon, (PX_Renderer_Data const*, PX_Rendition const*, int, PX_DCI_Point const*, PX_RGB32 const*)) \
    X(76, Draw_2D_Ellipse, STD, PV_Standard_Draw_2D_Ellipse, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, double, double, double, PX_RGB32 const*)) \
    X(77, Draw_DC_Ellipse, STD, PV_Standard_Draw_DC_Ellipse, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, double, double, double, PX_RGB32 const*)) \
    X(78, Draw_2DI_Ellipse, STD, PV_Standard_Draw_2DI_Ellipse, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, double, double, double, PX_RGB32 const*)) \
    X(79, Draw_DCI_Ellipse, STD, PV_Standard_Draw_DCI_Ellipse, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, double, double, double, PX_RGB32 const*)) \
    X(80, Draw_2D_Elliptical_Arc, STD, PV_Standard_Draw_2D_Elliptical_Arc, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, double, double, double, PX_RGB32 const*)) \
    X(81, Draw_DC_Elliptical_Arc, STD, PV_Standard_Draw_DC_Elliptical_Arc, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, double, double, double, PX_RGB32 const*)) \
    X(82, Draw_2DI_Elliptical_Arc, STD, PV_Standard_Draw_2DI_Elliptical_Arc, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, double, double, double, PX_RGB32 const*)) \
    X(83, Draw_DCI_Elliptical_Arc, STD, PV_Standard_Draw_DCI_Elliptical_Arc, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, double, double, double, PX_RGB32 const*)) \
    X(84, Draw_2D_Dot, STD, PV_Standard_Draw_2D_Dot, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*)) \
    X(85, Draw_DC_Dot, STD, PV_Standard_Draw_DC_Dot, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_RGB32 const*)) \
    X(86, Draw_2DI_Dot, STD, PV_Standard_Draw_2DI_Dot, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*)) \
    X(87, Draw_DCI_Dot, STD, PV_Standard_Draw_DCI_Dot, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*)) \
    X(88, Draw_2D_Image, STD, PV_Standard_Draw_2D_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Shared_Image const*)) \
    X(89, Draw_DC_Image, STD, PV_Standard_Draw_DC_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Shared_Image const*)) \
    X(90, Draw_2DI_Image, STD, PV_Standard_Draw_2DI_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_Shared_Image const*)) \
    X(91, Draw_DCI_Image, STD, PV_Standard_Draw_DCI_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_Shared_Image const*)) \
    X(92, Draw_2D_Text, STD, PV_Standard_Draw_2D_Text, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, char const*, int)) \
    X(93, Draw_2D_Text_Wide, STD, PV_Standard_Draw_2D_Text_Wide, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, wchar_t const*, int)) \
    X(94, Draw_2DI_Text, STD, PV_Standard_Draw_2DI_Text, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, char const*, int)) \
    X(95, Draw_2DI_Text_Wide, STD, PV_Standard_Draw_2DI_Text_Wide, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, wchar_t const*, int)) \
    X(96, Draw_DC_RGB32_Image, STD, PV_Standard_Draw_DC_RGB32_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, PX_RGB32 const*, int, PX_Packing const*)) \
    X(97, Draw_DCI_RGB32_Image, STD, PV_Standard_Draw_DCI_RGB32_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, PX_RGB32 const*, int, PX_Packing const*)) \
    X(98, Draw_DC_CMYK32_Image, STD, PV_Standard_Draw_DC_CMYK32_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, PX_CMYK32 const*, int)) \
    X(99, Draw_DCI_CMYK32_Image, STD, PV_Standard_Draw_DCI_CMYK32_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, PX_CMYK32 const*, int)) \
    X(100, Draw_DC_Index8_Image, STD, PV_Standard_Draw_DC_Index8_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned char const*)) \
    X(101, Draw_DCI_Index8_Image, STD, PV_Standard_Draw_DCI_Index8_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned char const*)) \
    X(102, Draw_DC_Gray8_Image, STD, PV_Standard_Draw_DC_Gray8_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned char const*, int)) \
    X(103, Draw_DCI_Gray8_Image, STD, PV_Standard_Draw_DCI_Gray8_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned char const*, int)) \
    X(104, Draw_DC_Bitonal_Image, STD, PV_Standard_Draw_DC_Bitonal_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned char const*, PX_Bitonal_Format const*)) \
    X(105, Draw_DCI_Bitonal_Image, STD, PV_Standard_Draw_DCI_Bitonal_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned char const*, PX_Bitonal_Format const*)) \
    X(106, Draw_DC_Depth16_Image, STD, PV_Standard_Draw_DC_Depth16_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned short const*)) \
    X(107, Draw_DCI_Depth16_Image, NONE, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned short const*)) \
    X(108, Draw_DC_Depth32_Image, STD, PV_Standard_Draw_DC_Depth32_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, int, unsigned long const*)) \
    X(109, Draw_DCI_Depth32_Image, NONE, no_function_set, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, int, unsigned long const*)) \
    X(110, Read_DC_Color_Image, STD, PV_Standard_Read_DC_Color_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, PX_Image_Format const*, PX_Shared_Image*)) \
    X(111, Read_DCI_Color_Image, STD, PV_Standard_Read_DCI_Color_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, PX_Image_Format const*, PX_Shared_Image*)) \
    X(112, Read_DC_Depth_Image, STD, PV_Standard_Read_DC_Depth_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_Point const*, PX_Point const*, PX_Image_Format const*, PX_Shared_Image*)) \
    X(113, Read_DCI_Depth_Image, STD, PV_Standard_Read_DCI_Depth_Image, (PX_Renderer_Data const*, PX_Rendition const*, PX_DCI_Point const*, PX_DCI_Point const*, PX_Image_Format const*, PX_Shared_Image*)) \
    X(114, Clear_Drawing_Buffer, STD, PV_Standard_Clear_Drawing_Buffer, (PX_Renderer_Data const*, PX_Rendition const*)) \
    X(115, Clear_Z_Buffer, STD, PV_Standard_Clear_Z_Buffer, (PX_Renderer_Data const*, PX_Rendition const*)) \
    X(116, Create_Frame_Buffer, FRAME, PV_Standard_Create_Frame_Buffer, (PX_Renderer_Data const*, int, int, PX_Image_Format const*, PX_Shared_Image*)) \
    X(117, Display_Frame_Buffer, FRAME, PV_Standard_Display_Frame_Buffer, (PX_Renderer_Data const*, PX_DCI_Point const*, PX_DCI_Point const*, PX_Shared_Image const*, int, int))

struct PX_Action {
    enum Slot : int32_t {
#define PX_ACTION_ENUM(slot, name, kind, standard, params) name = slot,
        PX_ACTION_LIST(PX_ACTION_ENUM)
#undef PX_ACTION_ENUM
    };
    static constexpr int Count = 118;
};

// The function type of each slot.
template <int Slot>
struct PX_Action_Function;
#define PX_ACTION_TYPE(slot, name, kind, standard, params) \
    template <>                                        \
    struct PX_Action_Function<slot> {                  \
        typedef void(*type) params;                    \
    };                                                 \
    typedef void(*PX_##name##_Action) params;
PX_ACTION_LIST(PX_ACTION_TYPE)
#undef PX_ACTION_TYPE

// A function of any slot, stored untyped; called only through its slot's type.
typedef void (*PX_Action_Routine)();

// One action slot.
struct PX_Action_Entry {
    enum Flag : int32_t { Not_Set = 0, Own = 1, Inherited = 2 };

    PX_Renderer_Data const* owner;  // passed first when the action is called
    PX_Action_Routine function;
    uint64_t reserved;  // always 0
    int32_t flag;

    template <int Slot>
    typename PX_Action_Function<Slot>::type typed() const
    {
        return reinterpret_cast<typename PX_Action_Function<Slot>::type>(function);
    }
};

class PX_Renderer_Data : public PX_Counted {
public:
    // A root (a device): every slot (itself, empty routine, 0, own), then the
    // standard actions including the frame-buffer slots.
    PX_Renderer_Data();
    // A renderer over below: takes a reference on it and copies its slots as inherited.
    explicit PX_Renderer_Data(PX_Renderer_Data const* below);
    PX_Renderer_Data(PX_Renderer_Data const&) = delete;
    PX_Renderer_Data& operator=(PX_Renderer_Data const&) = delete;
    ~PX_Renderer_Data() override;

    // Renderers are never copied.
    PX_Renderer_Data* copy() const override { return nullptr; }

    virtual PX_Renderer_Options& inherited_renderer_options();
    virtual void optimize_current_options();
    virtual void optimize_current_renderer_options(PX_Renderer_Data& above);
    virtual PX_Renderer_Options const& inherited_renderer_options() const;
    virtual PX_Option_Table const& inherited_option_table() const;
    // The derived class's own establishing: reads its current options and sets its
    // own slots. 0 for success.
    virtual int establish_configuration() = 0;
    virtual int establish_all();
    virtual void begin_picture(PX_Document_Info* info) = 0;
    virtual void begin_picture_all(PX_Document_Info* info);
    virtual void end_picture() = 0;
    virtual void end_picture_all();
    // Shows the given device rectangle.
    virtual void update(PX_Int_Rectangle const& rectangle) = 0;
    virtual void update_all(PX_Int_Rectangle const& rectangle);

    // Establishes this renderer alone (the one below must be established).
    int establish();
    void set_standard_actions(bool with_frame_buffer);
    void inherit_actions();
    bool remove_old_options();
    void update_current_options();
    // Shows this renderer's window (at (0, 0) with local coordinates).
    void update();
    // Shows this renderer's whole local window, then the one below.
    void update_all();

    // Scratch buffer of at least size bytes, owned by the renderer; it only grows.
    unsigned char* procure_raster_buffer(int size) const;

    // Action slots.
    PX_Action_Entry const& action(int slot) const { return m_actions[slot]; }
    PX_Action_Entry* actions() { return m_actions; }
    PX_Action_Entry const* actions() const { return m_actions; }
    // Sets a slot as this renderer's own: (itself, function, 0, own).
    template <int Slot>
    void set_action(typename PX_Action_Function<Slot>::type function)
    {
        static_assert(Slot >= 0 && Slot < PX_Action::Count);
        m_actions[Slot] = PX_Action_Entry{this, reinterpret_cast<PX_Action_Routine>(function), 0, PX_Action_Entry::Own};
    }
    // The empty routine of a slot (what a slot holds when nothing draws it).
    static PX_Action_Routine no_function_set(int slot);

    PX_Renderer_Data* below() const { return m_below.get(); }
    PX_Renderer_Data* device() const { return m_device; }
    int level() const { return m_level; }
    PX_PtrList<PX_Renderer_Data> const& above() const { return m_above; }

    PX_Option_Table& own_option_table() { return m_own_options; }
    PX_Option_Table const& own_option_table() const { return m_own_options; }
    PX_Option_Table& current_option_table() { return m_current_options; }
    PX_Option_Table const& current_option_table() const { return m_current_options; }
    PX_Renderer_Options& own_renderer_options() { return m_own_renderer_options; }
    PX_Renderer_Options const& own_renderer_options() const { return m_own_renderer_options; }
    PX_Renderer_Options& current_renderer_options() { return m_current_renderer_options; }
    PX_Renderer_Options const& current_renderer_options() const { return m_current_renderer_options; }

    bool palette_requested() const { return m_palette_requested; }
    PX_Palette const& requested_palette() const { return m_requested_palette; }

    // A body a client hangs on the renderer (a print driver's per-device state).
    PX_Counted* attachment() const { return m_attachment.get(); }
    void set_attachment(PX_Counted* body) { m_attachment = body; }

private:
    PX_Pointer<PX_Renderer_Data> m_below;
    PX_PtrList<PX_Renderer_Data> m_above;
    PX_Renderer_Data* m_device;
    PX_Action_Entry m_actions[PX_Action::Count];
    PX_Pointer<PX_Counted> m_attachment;
    bool m_palette_requested;
    PX_Palette m_requested_palette;
    int32_t m_level;
    PX_Option_Table m_own_options;
    PX_Option_Table m_current_options;
    PX_Renderer_Options m_own_renderer_options;
    PX_Renderer_Options m_current_renderer_options;
    mutable int32_t m_raster_buffer_size;
    mutable unsigned char* m_raster_buffer;
};

// Calls slot Slot of renderer r: the entry's function with the entry's owner first.
template <int Slot, class... A>
inline void PV_Call_Action(PX_Renderer_Data const& r, A&&... args)
{
    PX_Action_Entry const& e = r.action(Slot);
    e.typed<Slot>()(e.owner, static_cast<A&&>(args)...);
}

// Handle of a renderer body.
class PX_Renderer {
public:
    PX_Renderer() = default;
    explicit PX_Renderer(PX_Renderer_Data* body) : m_data(body) {}

    PX_Renderer_Data* data() const { return m_data.get(); }
    PX_Renderer_Data* operator->() const { return m_data.get(); }
    bool empty() const { return !m_data; }

private:
    PX_Pointer<PX_Renderer_Data> m_data;
};

// Entry points that bundles export: new bodies (count 0) the caller takes.
typedef PX_Renderer_Data* (*PX_Device_Entry)();
typedef PX_Renderer_Data* (*PX_Renderer_Entry)(PX_Renderer_Data const* below);
// The handle form of PV_Renderer (painters, edgecull14, rasterblit14); clients
// cast the looked-up routine to the form the bundle exports.
typedef PX_Renderer_Data* (*PX_Renderer_Handle_Entry)(PX_Renderer const& below);
typedef PX_Renderer_Data* (*PX_Selector_Entry)();
