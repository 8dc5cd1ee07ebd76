// The string-table text of an id as the widgets' QString; kept apart from
// texts.h so that the Qt-free code reading the tables does not pull in Qt.
#pragma once

#include <QString>

#include "app/shell/texts.h"
#include "platform/qt_text.h"

namespace pavrino::app {

inline QString QText(unsigned int id) { return StringIdText(id); }

}  // namespace pavrino::app
