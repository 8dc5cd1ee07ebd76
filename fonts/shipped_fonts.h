// The vector fonts that come with the program: the standard font
// "Helve.vlm" with its index and list name, the font maker's template and
// the identification package. An installed program holds them in its data
// folder ("VLM"); a build tree holds them where the build made them.
#pragma once

#include <filesystem>
#include <optional>

namespace fonts {

// The folder of the program's own vector fonts.
std::filesystem::path ShippedFontFolder();

// Makes sure the font folder holds the standard font and its index: what it
// lacks is copied from the program's own fonts (whole, under a temporary name
// renamed when complete; a file of the folder is never replaced) and the
// font's list name is added to the folder's "WinFile.NAM" when it has none.
// The standard font's path in the folder, or nothing when it cannot be had.
std::optional<std::filesystem::path> InstallStandardFont(const std::filesystem::path& fontFolder);

}  // namespace fonts
