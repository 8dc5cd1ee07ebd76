// The text of a string id in one language, read again from the tables (the
// tests run in French, which is set back afterwards).
#pragma once

#include <string>

#include "platform/strings.h"

namespace pavrino::app::testing {

inline std::string TextIn(const char* language, unsigned id) {
  SetStringLanguage(language);
  std::string s = LoadStringId(id).ToUtf8();
  SetStringLanguage("fr");
  return s;
}

}  // namespace pavrino::app::testing
