// The print service's library, loaded the first time the program talks to
// the print service rather than when it starts: it brings some twenty
// libraries of its own (encryption, Kerberos, service discovery…) that a
// start without printing has no use for.
//
//   PAVRINO_CUPS(cupsGetDests)(&dests);
//
// calls the library's function of that name (declared by <cups/cups.h>,
// included first). Callers ask CupsAvailable() before their first call.
#pragma once

#include <dlfcn.h>

namespace cutting::cups_on_demand {

inline void* Library() {
  static void* const handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <class F>
F Function(const char* name) {
  void* const lib = Library();
  return lib ? reinterpret_cast<F>(::dlsym(lib, name)) : nullptr;
}

}  // namespace cutting::cups_on_demand

namespace cutting {
// Whether the print service's library could be loaded.
inline bool CupsAvailable() { return cups_on_demand::Library() != nullptr; }
}  // namespace cutting

// The function, looked up once per place it is called from.
#define PAVRINO_CUPS(name)                                                                     \
  ([]() {                                                                                      \
    static const auto f = ::cutting::cups_on_demand::Function<decltype(&::name)>(#name);       \
    return f;                                                                                  \
  }())
