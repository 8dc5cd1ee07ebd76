// Shared libraries loaded the first time they are needed rather than when
// the program starts (each brings libraries of its own that a start without
// that use has no need of). A library is named by a function returning its
// handle, opened once:
//
//   inline void* Tiff() { static void* const h = platform::on_demand::Open("libtiff.so.6"); return h; }
//   PAVRINO_ON_DEMAND(Tiff, TIFFClientOpen)(...);
//
// calls the library's function of that name (declared by the library's own
// header, included first); it is null when the library could not be loaded.
#pragma once

#include <dlfcn.h>

namespace platform::on_demand {

inline void* Open(const char* soname) { return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

template <class F>
F Function(void* library, const char* name) {
  return library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
}

}  // namespace platform::on_demand

// The function, looked up once per place it is called from.
#define PAVRINO_ON_DEMAND(library, name)                                                       \
  ([]() {                                                                                      \
    static const auto f = ::platform::on_demand::Function<decltype(&::name)>(library(), #name); \
    return f;                                                                                  \
  }())
