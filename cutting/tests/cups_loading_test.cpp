// The print service's library is taken only with every function the
// program calls in it: one lacking any is treated as no library at all
// (CupsAvailable false, the "cannot be loaded" message of a print job)
// rather than handing out a missing function.
#ifdef PAVRINO_FAKE_CUPS_WHOLE
#include <cups/cups.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "cutting/engine/cups_on_demand.h"

namespace cutting::test::cups_loading_test {
namespace {

TEST(CupsLoading, ALibraryLackingAFunctionTheProgramCallsCountsAsAbsent) {
  struct Case {
    const char* name;
    const char* library;
    bool taken;
  };
  const Case cases[] = {
      {"lacks cupsFinishDocument", PAVRINO_FAKE_CUPS_LACKING, false},
      {"not there", "libpavrino-no-such-cups.so.2", false},
      {"has them all", PAVRINO_FAKE_CUPS_WHOLE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cups_on_demand::Functions* functions = cups_on_demand::Load(c.library);
    EXPECT_EQ(functions != nullptr, c.taken);
    if (!functions) continue;
    // Each of the program's calls goes to the library's own function.
    void* library = ::dlopen(c.library, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(functions->cupsFinishDocument), ::dlsym(library, "cupsFinishDocument"));
    EXPECT_EQ(reinterpret_cast<void*>(functions->ippPort), ::dlsym(library, "ippPort"));
    ::dlclose(library);
  }
  // The library refused is not kept loaded.
  void* refused = ::dlopen(PAVRINO_FAKE_CUPS_LACKING, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(refused, nullptr);
  if (refused) ::dlclose(refused);
}

}  // namespace
}  // namespace cutting::test::cups_loading_test
#endif
