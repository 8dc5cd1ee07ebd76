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

#include "platform/on_demand.h"

namespace cutting {

namespace cups_on_demand {
inline void* Library() {
  static void* const handle = platform::on_demand::Open("libcups.so.2");
  return handle;
}
}  // namespace cups_on_demand

// Whether the print service's library could be loaded.
inline bool CupsAvailable() { return cups_on_demand::Library() != nullptr; }

}  // namespace cutting

#define PAVRINO_CUPS(name) PAVRINO_ON_DEMAND(::cutting::cups_on_demand::Library, name)
