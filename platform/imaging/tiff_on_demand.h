// The TIFF library, loaded the first time a TIFF file is read or written
// rather than when the program starts (it brings its own compression
// libraries with it).
//
//   PAVRINO_TIFF(TIFFClientOpen)(...);
//
// calls the library's function of that name (declared by <tiffio.h>,
// included first), which must be one of PAVRINO_TIFF_FUNCTIONS: a library
// lacking any of them counts as absent. Callers ask TiffAvailable() before
// their first call.
#pragma once

#include "platform/on_demand.h"

// Every function the program calls in the library.
#define PAVRINO_TIFF_FUNCTIONS(F)                                                                 \
  F(TIFFClientOpen) F(TIFFClose) F(TIFFDefaultStripSize) F(TIFFGetField) F(TIFFGetFieldDefaulted) \
  F(TIFFIsTiled) F(TIFFReadRGBAImageOriented) F(TIFFReadScanline) F(TIFFScanlineSize)             \
  F(TIFFSetErrorHandler) F(TIFFSetField) F(TIFFSetWarningHandler) F(TIFFWriteScanline)

namespace platform::tiff_on_demand {

PAVRINO_ON_DEMAND_TABLE(Functions, PAVRINO_TIFF_FUNCTIONS);

// The library's functions, or null when it cannot be loaded whole.
inline const Functions* Library() {
  static const Functions* const functions = on_demand::Load<Functions>("libtiff.so.6");
  return functions;
}

// Whether the library could be loaded, with every function the program calls.
inline bool TiffAvailable() { return Library() != nullptr; }

}  // namespace platform::tiff_on_demand

#define PAVRINO_TIFF(name) (::platform::tiff_on_demand::Library()->name)
