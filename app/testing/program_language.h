// The program in one language for a test's time, as PAVRINO_LANG asks: the
// tables follow it, and French (the tests' own) comes back afterwards.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include "app/testing/gui_support.h"
#include "platform/strings.h"

namespace pavrino::app::testing {

class InLanguage {
 public:
  explicit InLanguage(const char* lang)
      : saved_(qgetenv("PAVRINO_LANG")), had_(qEnvironmentVariableIsSet("PAVRINO_LANG")) {
    App();
    qputenv("PAVRINO_LANG", lang);
    SetStringLanguage("");
  }
  ~InLanguage() {
    if (had_)
      qputenv("PAVRINO_LANG", saved_);
    else
      qunsetenv("PAVRINO_LANG");
    SetStringLanguage("fr");
  }
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;

 private:
  QByteArray saved_;
  bool had_;
};

}  // namespace pavrino::app::testing
