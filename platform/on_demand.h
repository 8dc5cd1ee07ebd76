// Shared libraries loaded the first time they are needed rather than when
// the program starts (each brings libraries of its own that a start without
// that use has no need of). A library is described by the list of the
// functions the program calls in it, each declared by the library's own
// header (included first):
//
//   #define PAVRINO_TIFF_FUNCTIONS(F) F(TIFFClientOpen) F(TIFFClose)
//   PAVRINO_ON_DEMAND_TABLE(TiffFunctions, PAVRINO_TIFF_FUNCTIONS);
//   const TiffFunctions* tiff = platform::on_demand::Load<TiffFunctions>("libtiff.so.6");
//   tiff->TIFFClientOpen(...);
//
// Load gives the table only when the library has every function of the
// list: one that lacks any counts as absent, so a call through a table never
// meets a missing function.
#pragma once

#include <dlfcn.h>

namespace platform::on_demand {

inline void* Open(const char* soname) { return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

template <class F>
F Function(void* library, const char* name) {
  return library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
}

// The library's table (see PAVRINO_ON_DEMAND_TABLE) with every function
// found, or null when the library cannot be loaded or lacks one of them (it
// is then closed again). The table and the library stay loaded for the rest
// of the run.
template <class Table>
const Table* Load(const char* soname) {
  void* library = Open(soname);
  if (!library) return nullptr;
  auto* table = new Table;
  if (table->Find(library)) return table;
  delete table;
  ::dlclose(library);
  return nullptr;
}

}  // namespace platform::on_demand

// A table of a library's functions: a member per function of the list, of
// the function's own type and name. Find(library) looks each up and says
// whether all were there.
#define PAVRINO_ON_DEMAND_MEMBER(name) decltype(&::name) name = nullptr;
#define PAVRINO_ON_DEMAND_FIND(name) \
  &&(name = ::platform::on_demand::Function<decltype(&::name)>(library, #name)) != nullptr
#define PAVRINO_ON_DEMAND_TABLE(Table, FUNCTIONS)                                               \
  struct Table {                                                                                \
    FUNCTIONS(PAVRINO_ON_DEMAND_MEMBER)                                                         \
    bool Find(void* library) { return library != nullptr FUNCTIONS(PAVRINO_ON_DEMAND_FIND); } \
  }
