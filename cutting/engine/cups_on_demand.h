// The print service's library, loaded the first time the program talks to
// the print service rather than when it starts: it brings some twenty
// libraries of its own (encryption, Kerberos, service discovery…) that a
// start without printing has no use for.
//
//   PAVRINO_CUPS(cupsGetDests)(&dests);
//
// calls the library's function of that name (declared by <cups/cups.h>,
// included first), which must be one of PAVRINO_CUPS_FUNCTIONS
// (cups_functions.h). A library lacking any of them counts as absent, as one
// that cannot be loaded. Callers ask CupsAvailable() before their first call.
#pragma once

#include "cutting/engine/cups_functions.h"
#include "platform/on_demand.h"

namespace cutting {

namespace cups_on_demand {
PAVRINO_ON_DEMAND_TABLE(Functions, PAVRINO_CUPS_FUNCTIONS);

// The functions of the library of that name, or null when it cannot be
// loaded whole.
inline const Functions* Load(const char* soname) { return platform::on_demand::Load<Functions>(soname); }

inline const Functions* Library() {
  static const Functions* const functions = Load("libcups.so.2");
  return functions;
}
}  // namespace cups_on_demand

// Whether the print service's library could be loaded, with every function
// the program calls.
inline bool CupsAvailable() { return cups_on_demand::Library() != nullptr; }

}  // namespace cutting

#define PAVRINO_CUPS(name) (::cutting::cups_on_demand::Library()->name)
