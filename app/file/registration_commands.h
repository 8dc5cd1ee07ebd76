// File > "Point de registre": the three corner registration marks of print
// and cut, placed on the printer's page for the first configured cutter.
#pragma once

#include <functional>
#include <string>

#include "app/shell/command_router.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kRegistrationMarks = 33404;
}  // namespace cmd

// Whether the default printer prints in landscape; false without a printer.
// Tests put their own printer here.
std::function<bool()>& PrinterLandscapeQuery();

// The family of the first configured cutter (empty without one) and the
// mark size it asks for: 6000 for the families that read marks sideways,
// 8000 for every other.
std::string FirstCutterFamily();
int RegistrationMarkSize(const std::string& family);

void DeclareRegistrationCommands();
void InstallRegistrationCommands(CChildFrame* child);

}  // namespace pavrino::app
