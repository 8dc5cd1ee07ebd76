// The TIFF library, loaded the first time a TIFF file is read or written
// rather than when the program starts (it brings its own compression
// libraries with it).
//
//   PAVRINO_TIFF(TIFFClientOpen)(...);
//
// calls the library's function of that name (declared by <tiffio.h>,
// included first). Callers ask TiffAvailable() before their first call.
#pragma once

#include <dlfcn.h>

namespace platform::tiff_on_demand {

inline void* Library() {
  static void* const handle = ::dlopen("libtiff.so.6", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <class F>
F Function(const char* name) {
  void* const lib = Library();
  return lib ? reinterpret_cast<F>(::dlsym(lib, name)) : nullptr;
}

// Whether the library could be loaded.
inline bool TiffAvailable() { return Library() != nullptr; }

}  // namespace platform::tiff_on_demand

// The function, looked up once per place it is called from.
#define PAVRINO_TIFF(name)                                                                        \
  ([]() {                                                                                         \
    static const auto f = ::platform::tiff_on_demand::Function<decltype(&::name)>(#name);         \
    return f;                                                                                     \
  }())
