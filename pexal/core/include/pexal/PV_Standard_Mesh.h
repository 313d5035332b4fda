#pragma once

// Standard routines of the 3D mesh action slots (shells, lattices and
// triangle strips): each transforms, clips and breaks down its mesh with the
// rendition's state and hands the pieces to the 2D or device-coordinate
// entries of the renderer passed first.
//
// Every routine takes the renderer whose action entry was called (its owner)
// first and the rendition second; the further arguments are those of the
// action slot, which the routine serves through the renderer's action table.
// None returns a result.

#include "pexal/PX_Types.h"

class PX_Lattice;
class PX_Renderer_Data;
class PX_Rendition;
class PX_Shell;
class PX_Tristrip;

// Slot 0, Draw_3D_Shell.
void PV_Standard_Draw_3D_Shell(PX_Renderer_Data const*, PX_Rendition const*, PX_Shell const*);
// Slot 1, Draw_3D_Lattice.
void PV_Standard_Draw_3D_Lattice(PX_Renderer_Data const*, PX_Rendition const*, PX_Lattice const*);
// Slot 2, Draw_3D_Tristrip.
void PV_Standard_Draw_3D_Tristrip(PX_Renderer_Data const*, PX_Rendition const*, PX_Tristrip const*);
