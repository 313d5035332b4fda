#pragma once
// Effect parameters and parameter sets together.

#include "vrx/devices/effects/Parameter.h"
#include "vrx/devices/effects/ParameterSet.h"
