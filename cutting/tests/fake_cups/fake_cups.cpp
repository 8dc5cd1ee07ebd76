// A stand-in for the print service's library with every function the
// program calls (doing nothing); built a second time with one of them
// renamed away, to stand for a library that lacks it.
#include "cutting/engine/cups_functions.h"

#define PAVRINO_FAKE_CUPS_FUNCTION(name) \
  extern "C" void name() {}
PAVRINO_CUPS_FUNCTIONS(PAVRINO_FAKE_CUPS_FUNCTION)
