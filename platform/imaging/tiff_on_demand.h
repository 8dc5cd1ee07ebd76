// The TIFF library, loaded the first time a TIFF file is read or written
// rather than when the program starts (it brings its own compression
// libraries with it).
//
//   PAVRINO_TIFF(TIFFClientOpen)(...);
//
// calls the library's function of that name (declared by <tiffio.h>,
// included first). Callers ask TiffAvailable() before their first call.
#pragma once

#include "platform/on_demand.h"

namespace platform::tiff_on_demand {

inline void* Library() {
  static void* const handle = on_demand::Open("libtiff.so.6");
  return handle;
}

// Whether the library could be loaded.
inline bool TiffAvailable() { return Library() != nullptr; }

}  // namespace platform::tiff_on_demand

#define PAVRINO_TIFF(name) PAVRINO_ON_DEMAND(::platform::tiff_on_demand::Library, name)
