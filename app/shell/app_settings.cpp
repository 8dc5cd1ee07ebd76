/*
 * Turns the string and integer entries of a profile store into the folder paths and typed
 * preferences of one run, and writes part of them back at the end. Prefs and Folders hold the
 * shared instances, which keep their initial values until a caller fills them through Load and
 * Build. Load also changes the store, so calling it twice counts as two runs; Save then closes the
 * run that Load opened. RemoveOwnFonts works apart from both, directly on the font folder it is
 * given.
 */
#include "app/shell/app_settings.h"

#include <cctype>
#include <system_error>

#include "fonts/font_maker.h"

namespace pavrino::app {

ProgramFolders ProgramFolders::Build(const std::filesystem::path& program, ProfileStore& profile) {
  ProgramFolders f;
  f.program = program;
  f.documents = program / "Ostravine";
  const std::string dsave = profile.GetString("Settings", "DSave", "");
  // An empty entry counts the same as a missing one, so the default folder applies in both cases.
  f.defaultSave = dsave.empty() ? f.documents : std::filesystem::path(dsave);
  f.vlm = program / "VLM";
  f.fontSale = f.vlm / "VLFONTSALE";
  f.pictures = program / "PIC";
  f.palettes = program / "Palette";
  f.config = program / "CFG";
  f.dxf = program / "Dxf";
  f.plot = program / "Plt";
  f.prz = program / "Prz";
  f.images = program / "Images";
  const std::string eps = profile.GetString("Preference", "ImportEps", "");
  f.epsImport = eps.empty() ? program / "Eps" : std::filesystem::path(eps);
  // The standard font as it is installed ("Helve.vlm"), or as a disk that
  // ignores case gave it back ("HELVE.VLM").
  f.defaultFont = fonts::FindFileAnyCase(f.vlm, "Helve.vlm").value_or(f.vlm / "Helve.vlm");
  return f;
}

std::vector<std::filesystem::path> ProgramFolders::All() const {
  // defaultSave and defaultFont are left out on purpose of Create, which makes a directory of each
  // path listed here: defaultFont names a file, and defaultSave may be a folder the user chose.
  return {program, documents, vlm, fontSale, pictures, palettes, config, dxf, plot, prz, images, epsImport};
}

// Carries on after a failure, so one bad path does not keep the later folders from being made.
// Empty paths are skipped and do not count as failures.
bool ProgramFolders::Create() const {
  bool ok = true;
  for (const auto& p : All()) {
    if (p.empty()) continue;
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    // An existing folder is no error for create_directories, so its return value is ignored and
    // the outcome is checked on disk.
    if (ec || !std::filesystem::is_directory(p, ec)) ok = false;
  }
  return ok;
}

void Preferences::Load(ProfileStore& p) {
  const std::string P = "Preference";
  // Must be read before the next line overwrites it. The 1 written there stays until Save stores
  // 0, so a run that ends without Save makes the next one a first run again.
  firstRun = p.GetInt("Settings", "FirstTime", 1) == 1;
  p.WriteInt("Settings", "FirstTime", 1);
  p.WriteInt("Database", "MakeUpdate", 1);
  p.WriteInt(P, "Check", 0);

  penColour = static_cast<COLORREF>(p.GetInt(P, "ColorP", 0));
  brushColour = static_cast<COLORREF>(p.GetInt(P, "ColorB", 0));
  penStyle = 1;
  // White on white would draw nothing visible, so this pair alone becomes a black pen with style
  // 0; one white colour on its own is kept.
  if (penColour == 0xFFFFFF && brushColour == 0xFFFFFF) {
    penColour = 0;
    penStyle = 0;
  }
  displayUnit = p.GetInt(P, "Measure", 1);
  lineMagnetism = p.GetInt(P, "LineMag", 1) != 0;
  pageFollowsPrinter = p.GetInt(P, "U_P_P", 0) != 0;
  precision = p.GetInt(P, "Precision", 3);
  if (precision < 0) precision = 0;
  undoLevels = p.GetInt(P, "Undo", 40);
  (void)p.GetInt(P, "EnableBitmap", 0);  // superseded by NbImageUndo below
  // Only the low byte survives: a stored 300 becomes 44, and 256 becomes 0.
  snapTolerance = static_cast<std::uint8_t>(p.GetInt(P, "Snap Tol", 5) & 0xFF);
  // Stored as an integer in ten-thousandths, so 2500 reads as 0.25; Save multiplies by the same
  // factor.
  gridSpacing = p.GetInt(P, "Grid", 10000) / 10000.0;
  snapToGrid = p.GetInt(P, "Snap Grid", 0) != 0;
  snapMode = p.GetInt(P, "Snap mode", 1);
  cutResolution = p.GetInt("Resolution", "Cut Resolution", 5);
  copyComment = p.GetInt(P, "Copy Comment", 0) != 0;
  copyRuler = p.GetInt(P, "Copy Ruler", 0) != 0;
  moveTolerance = static_cast<std::uint8_t>(p.GetInt(P, "ToleranceMovePoint", 3) & 0xFF);
  defaultPenSize = p.GetInt(P, "DefaultPenSize", 30);
  currentPenWidth = defaultPenSize;
  enableDrag = p.GetInt(P, "EnableDrag", 1) != 0;
  imageUndoSteps = p.GetInt(P, "NbImageUndo", 1);
  (void)p.GetInt(P, "EnableBitmap", 0);
  bitmapUndo = imageUndoSteps > 0;
  printF = p.GetInt(P, "PrintF", 0) != 0;

  // ShowNb cycles through 0 to 99 and ShowCom is 1 only on the run that finds 0. A stored 0 gives
  // ShowCom 1 and ShowNb 1; a stored 99 gives ShowCom 0 and wraps to 0. A negative value is
  // written back unchanged and keeps ShowCom at 0 on every run.
  int n = p.GetInt("Settings", "ShowNb", 0);
  if (n < 0) {
    p.WriteInt("Settings", "ShowCom", 0);
  } else {
    p.WriteInt("Settings", "ShowCom", n == 0 ? 1 : 0);
    n = (n + 1) % 100;
  }
  p.WriteInt("Settings", "ShowNb", n);

  embedding = p.GetInt(P, "Embedding", 0) != 0;
  enableRegionB = p.GetInt(P, "EnableRegionB", 1) != 0;
  cleanTolerance = p.GetInt(P, "Clean Tol", 3);
  useClean = p.GetInt(P, "Use Clean", 0) != 0;
  vectorOn = p.GetInt(P, "VecOn", 0) != 0;
  registrationKind = p.GetInt("Cut", "Reg", 1);
  if (registrationKind > 5) registrationKind = 1;
  dimPrecision = p.GetInt("LineCote", "Precision", 3);
  dimUnit = p.GetInt("LineCote", "Unit", 1);
  dimAdd = p.GetInt("LineCote", "Add", 1) != 0;
  dimDynamic = p.GetInt("LineCote", "Dynamic", 1) != 0;
  dimDimension = p.GetInt("LineCote", "Dimension", 3000) / 10000.0;
  dimTrueType = p.GetInt("LineCote", "TTpasSM", 1) != 0;
  dimFontName = p.GetString("LineCote", "Name", "Arial");
  compressBitmaps = p.GetInt(P, "Use Comp", 1) != 0;
  compressionLevel = p.GetInt(P, "Com Lev", -1);
  arcTolerance = p.GetInt(P, "TolArc", 32);
  segmentTolerance = p.GetInt(P, "TolSeg", 30);
  improvedDisplay = p.GetInt(P, "Drawing", 1) != 0;
}

// Stores fewer keys than Load reads; the others, such as the LineCote group, keep whatever the
// profile already holds.
void Preferences::Save(ProfileStore& p) const {
  const std::string P = "Preference";
  p.WriteInt(P, "ColorP", static_cast<int>(penColour));
  p.WriteInt(P, "ColorB", static_cast<int>(brushColour));
  p.WriteInt(P, "Measure", displayUnit);
  p.WriteInt(P, "Precision", precision);
  p.WriteInt(P, "Undo", undoLevels);
  p.WriteInt(P, "EnableBitmap", bitmapUndo ? 1 : 0);
  p.WriteInt(P, "NbImageUndo", imageUndoSteps);
  p.WriteInt(P, "EnableDrag", enableDrag ? 1 : 0);
  p.WriteInt(P, "EnableRegionB", enableRegionB ? 1 : 0);
  p.WriteInt(P, "Grid", static_cast<int>(gridSpacing * 10000.0));
  p.WriteInt(P, "Snap Grid", snapToGrid ? 1 : 0);
  p.WriteInt(P, "Snap mode", snapMode);
  p.WriteInt(P, "Embedding", embedding ? 1 : 0);
  p.WriteInt("Resolution", "Cut Resolution", cutResolution);
  p.WriteInt("Settings", "FirstTime", 0);
}

Preferences& Prefs() {
  static Preferences prefs;
  return prefs;
}

// The paths are empty until a Build result is assigned, and Create on such an object makes nothing
// yet returns true.
ProgramFolders& Folders() {
  static ProgramFolders folders;
  return folders;
}

int RemoveOwnFonts(const std::filesystem::path& vlm) {
  int removed = 0;
  std::error_code ec;
  // Matches are collected first and deleted afterwards, so the directory is not changed while it
  // is being iterated. A folder that cannot be opened ends the loop at once and gives 0.
  std::vector<std::filesystem::path> victims;
  for (std::filesystem::directory_iterator it(vlm, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    std::string lower = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Eight is the length of "wvlm" plus ".ttf", which keeps the two from overlapping and the
    // subtraction below from wrapping.
    if (lower.size() >= 8 && lower.rfind("wvlm", 0) == 0 &&
        lower.compare(lower.size() - 4, 4, ".ttf") == 0)
      victims.push_back(it->path());
  }
  for (const auto& ttf : victims) {
    std::string fot = ttf.filename().string();
    // Only the last three characters change, so "wvlm12.ttf" gives "wvlm12.fot" and the pair adds
    // 2 to the count. A companion that does not exist makes remove return false and is not
    // counted.
    fot.replace(fot.size() - 3, 3, "fot");
    if (std::filesystem::remove(ttf, ec)) ++removed;
    if (std::filesystem::remove(ttf.parent_path() / fot, ec)) ++removed;
  }
  return removed;
}

}  // namespace pavrino::app
