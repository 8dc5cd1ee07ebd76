// Program-wide settings that start-up reads from the profile and shutdown
// writes back, and the program's folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/profile_port.h"
#include "platform/types.h"

namespace pavrino::app {

struct ProgramFolders {
  std::filesystem::path program;     // the per-user data folder
  std::filesystem::path documents;   // program / "Ostravine"
  std::filesystem::path defaultSave; // "Settings" DSave or documents
  std::filesystem::path vlm, fontSale, pictures, palettes, config, dxf, plot, prz, images, epsImport;
  std::filesystem::path defaultFont;  // vlm / "Helve.vlm", in the case it is installed in

  // Builds every path from the program folder and the profile.
  static ProgramFolders Build(const std::filesystem::path& program, ProfileStore& profile);
  // Creates the folders that are missing (the program folder and its
  // sub-folders); false when one could not be made.
  bool Create() const;
  std::vector<std::filesystem::path> All() const;
};

struct Preferences {
  COLORREF penColour = 0, brushColour = 0;
  int penStyle = 1;  // 0 when both colours read white
  int displayUnit = 1;
  bool lineMagnetism = true;
  bool pageFollowsPrinter = false;
  int precision = 3;
  int undoLevels = 40;
  bool bitmapUndo = true;
  std::uint8_t snapTolerance = 5;
  double gridSpacing = 1.0;  // inches
  bool snapToGrid = false;
  int snapMode = 1;
  int cutResolution = 5;
  bool copyComment = false, copyRuler = false;
  std::uint8_t moveTolerance = 3;
  int defaultPenSize = 30;
  int currentPenWidth = 30;
  bool enableDrag = true;
  int imageUndoSteps = 1;
  bool printF = false;
  bool embedding = false;
  bool enableRegionB = true;
  int cleanTolerance = 3;
  bool useClean = false;
  bool vectorOn = false;
  int registrationKind = 1;
  int dimPrecision = 3, dimUnit = 1;
  bool dimAdd = true, dimDynamic = true;
  double dimDimension = 0.3;
  // The dimension tool's label font when none is stored: the TrueType face
  // the tool itself starts with.
  bool dimTrueType = true;
  std::string dimFontName = "Arial";
  bool compressBitmaps = true;
  int compressionLevel = -1;
  int arcTolerance = 32, segmentTolerance = 30;
  bool firstRun = true;
  bool trueTypeDefault = true;
  bool improvedDisplay = true;  // "Drawing": smoothed shapes and previews

  // Reads the preferences in start-up order, writing the run markers
  // ("Settings" FirstTime, ShowNb and ShowCom, "Database" MakeUpdate,
  // "Preference" Check) as it goes.
  void Load(ProfileStore& profile);
  // Writes back what shutdown keeps, and FirstTime = 0.
  void Save(ProfileStore& profile) const;
};

// The program's settings of this run.
Preferences& Prefs();
ProgramFolders& Folders();

// Removes the temporary TrueType files ("wvlm*.ttf", any case) that loading
// drawings with embedded fonts leaves in the font folder, and their ".fot"
// companions; returns how many files were removed.
int RemoveOwnFonts(const std::filesystem::path& vlmFolder);

}  // namespace pavrino::app
