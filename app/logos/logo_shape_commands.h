// The shape-library buttons of the clip-art bar (corners, labels, shapes and
// relief shapes) and the sponsor picture: each opens the logo picker on one
// group file of the logo library, with the null tool current meanwhile.
#pragma once

#include <filesystem>
#include <vector>

#include "app/shell/command_router.h"
#include "platform/cstring.h"

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kShapeLibraryShapes = 44;
inline constexpr CommandId kShapeLibraryCorners = 45;
inline constexpr CommandId kShapeLibraryLabels = 33395;
inline constexpr CommandId kShapeLibraryRelief = 47;
inline constexpr CommandId kSponsorPicture = 33283;
}  // namespace cmd

struct ShapeLibraryCommand {
  CommandId id;
  const char* file;  // group file in the logo library folder
};
const std::vector<ShapeLibraryCommand>& ShapeLibraryCommands();
// Group file shown by the sponsor picture, in the current logo folder.
inline constexpr const char* kSponsorFile = "Sponsor.pic";

// The logo library folder ("PIC" of the program's folders until start-up
// has set it).
std::filesystem::path ShapeLibraryFolder();

void DeclareLogoShapeCommands();
void InstallLogoShapeCommands(CChildFrame* child);

}  // namespace pavrino::app
