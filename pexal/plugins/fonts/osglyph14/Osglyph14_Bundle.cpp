// The bundle holds no code of its own: PV_Font_Engine comes from osfontkit14,
// which the bundle links; dlsym on the bundle finds it there. The reference
// keeps the library among the bundle's dependencies.
#include "osfontkit14/Osglyph14_Engine_Data.h"

namespace {
[[maybe_unused]] __attribute__((used)) PX_Font_Engine_Entry const entry = &PV_Font_Engine;
}
