#pragma once
// The path operations a text laid along a path uses: the installed ones, or
// plain measures over the flattened outline while none is installed.

#include "elements/services.h"

namespace shapes {

ElemPathOps& PathOps();

}  // namespace shapes
