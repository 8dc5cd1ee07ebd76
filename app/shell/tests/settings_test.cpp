/*
 * Checks how stored settings are read, corrected, written back and handed on to the drawing code,
 * and how the program's folders are found, made and cleared of leftover fonts. Most tests write a
 * few keys into a fresh profile, call Load and compare the resulting fields. Load also writes to
 * the profile it reads, so some tests look at the profile afterwards as well. The folder tests
 * work under PAVRINO_TEST_OUTPUT and empty their own folder first, so files of an earlier run
 * cannot decide the result. The last test goes through the shared Prefs() object and changes
 * values that outlive it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include "app/shell/app_settings.h"
#include "app/shell/sdoc_document.h"
#include "path/path_settings.h"
#include "view/view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace settings_test {

using namespace pavrino::app;
namespace fs = std::filesystem;

TEST(Preferences, EmptyProfileGivesTheDefaults) {
  MemoryProfile p;
  Preferences prefs;
  prefs.Load(p);
  EXPECT_TRUE(prefs.firstRun);
  EXPECT_EQ(prefs.displayUnit, 1);
  EXPECT_EQ(prefs.precision, 3);
  EXPECT_EQ(prefs.undoLevels, 40);
  EXPECT_EQ(prefs.snapTolerance, 5);
  EXPECT_DOUBLE_EQ(prefs.gridSpacing, 1.0);
  EXPECT_EQ(prefs.snapMode, 1);
  EXPECT_EQ(prefs.cutResolution, 5);
  EXPECT_EQ(prefs.moveTolerance, 3);
  EXPECT_EQ(prefs.defaultPenSize, 30);
  EXPECT_TRUE(prefs.bitmapUndo);
  EXPECT_EQ(prefs.registrationKind, 1);
  EXPECT_DOUBLE_EQ(prefs.dimDimension, 0.3);
  EXPECT_EQ(prefs.dimFontName, "Arial");
  EXPECT_TRUE(prefs.dimTrueType);
  EXPECT_EQ(prefs.arcTolerance, 32);
  EXPECT_EQ(prefs.segmentTolerance, 30);
  EXPECT_EQ(prefs.compressionLevel, -1);
  // Run markers written while reading.
  EXPECT_EQ(p.GetInt("Settings", "FirstTime", -1), 1);
  // The fallback of -1 differs from each expected marker, so a key that Load did not write cannot
  // pass for one.
  EXPECT_EQ(p.GetInt("Database", "MakeUpdate", -1), 1);
  EXPECT_EQ(p.GetInt("Preference", "Check", -1), 0);
}

TEST(Preferences, StoredValuesAreNormalised) {
  struct Case {
    const char* section;
    const char* key;
    int value;
    std::function<int(const Preferences&)> get;
    int expect;
  };
  // The two tolerances keep only their low byte: 300 - 256 = 44 and 258 - 256 = 2. An unknown
  // registration kind such as 9 falls back to the default 1, while 5 is kept. The grid is stored
  // in ten-thousandths, so 5000 is 0.5, which the getter's factor of 100 turns into 50.
  const Case cases[] = {
      {"Preference", "Precision", -2, [](const Preferences& p) { return p.precision; }, 0},
      {"Preference", "ToleranceMovePoint", 300, [](const Preferences& p) { return int(p.moveTolerance); }, 44},
      {"Preference", "Snap Tol", 258, [](const Preferences& p) { return int(p.snapTolerance); }, 2},
      {"Cut", "Reg", 9, [](const Preferences& p) { return p.registrationKind; }, 1},
      {"Cut", "Reg", 5, [](const Preferences& p) { return p.registrationKind; }, 5},
      {"Preference", "NbImageUndo", 0, [](const Preferences& p) { return int(p.bitmapUndo); }, 0},
      {"Preference", "Grid", 5000, [](const Preferences& p) { return int(p.gridSpacing * 100); }, 50},
      {"Settings", "FirstTime", 0, [](const Preferences& p) { return int(p.firstRun); }, 0},
  };
  for (const auto& c : cases) {
    // A new profile for each row keeps one row's stored value out of the next.
    MemoryProfile p;
    p.WriteInt(c.section, c.key, c.value);
    Preferences prefs;
    prefs.Load(p);
    EXPECT_EQ(c.get(prefs), c.expect) << c.key << "=" << c.value;
  }
}

TEST(Preferences, WhitePenAndBrushMakeThePenBlack) {
  MemoryProfile p;
  p.WriteInt("Preference", "ColorP", 0xFFFFFF);
  p.WriteInt("Preference", "ColorB", 0xFFFFFF);
  Preferences prefs;
  prefs.Load(p);
  EXPECT_EQ(prefs.penColour, 0u);
  EXPECT_EQ(prefs.penStyle, 0);
  EXPECT_EQ(prefs.brushColour, 0xFFFFFFu);
}

TEST(Preferences, ShowCounterCycles) {
  struct Case {
    int showNb;
    int showCom;
    int next;
  };
  // Load raises ShowNb by one and sets ShowCom to 1 when it finds 0. At 99 the counter goes back
  // to 0, so the load after that finds 0 again. A negative count stays as it is; the fallback -9
  // tells it from a missing key.
  for (const Case& c : {Case{99, 0, 0}, Case{0, 1, 1}, Case{5, 0, 6}, Case{-3, 0, -3}}) {
    MemoryProfile p;
    p.WriteInt("Settings", "ShowNb", c.showNb);
    Preferences prefs;
    prefs.Load(p);
    EXPECT_EQ(p.GetInt("Settings", "ShowCom", -9), c.showCom) << c.showNb;
    EXPECT_EQ(p.GetInt("Settings", "ShowNb", -9), c.next) << c.showNb;
  }
}

TEST(Preferences, ShutdownWritesBackAndClearsTheFirstRunMarker) {
  MemoryProfile p;
  Preferences prefs;
  prefs.Load(p);
  prefs.gridSpacing = 0.25;
  prefs.displayUnit = 5;
  prefs.embedding = true;
  prefs.Save(p);
  // Save applies the same scale as Load, in reverse: 0.25 * 10000 = 2500.
  EXPECT_EQ(p.GetInt("Preference", "Grid", 0), 2500);
  EXPECT_EQ(p.GetInt("Preference", "Measure", 0), 5);
  EXPECT_EQ(p.GetInt("Preference", "Embedding", 0), 1);
  EXPECT_EQ(p.GetInt("Settings", "FirstTime", -1), 0);
  // A second object, so that the values can only have come through the profile.
  Preferences again;
  again.Load(p);
  EXPECT_FALSE(again.firstRun);
  EXPECT_EQ(again.displayUnit, 5);
}

TEST(ProgramFolders, BuiltUnderTheProgramFolderAndCreated) {
  const fs::path base = fs::path(PAVRINO_TEST_OUTPUT) / "app_folders" / "prog";
  fs::remove_all(base);
  MemoryProfile p;
  ProgramFolders f = ProgramFolders::Build(base, p);
  EXPECT_EQ(f.documents, base / "Ostravine");
  EXPECT_EQ(f.defaultSave, base / "Ostravine");
  EXPECT_EQ(f.fontSale, base / "VLM" / "VLFONTSALE");
  EXPECT_EQ(f.epsImport, base / "Eps");
  EXPECT_EQ(f.defaultFont, base / "VLM" / "Helve.vlm");
  ASSERT_TRUE(f.Create());
  for (const auto& d : f.All()) EXPECT_TRUE(fs::is_directory(d)) << d;
  // A stored path replaces the built one whole, without the program folder in front. Create is not
  // called again, as these paths lie outside the test's output folder.
  p.WriteString("Settings", "DSave", "/somewhere/else");
  p.WriteString("Preference", "ImportEps", "/eps/here");
  f = ProgramFolders::Build(base, p);
  EXPECT_EQ(f.defaultSave, fs::path("/somewhere/else"));
  EXPECT_EQ(f.epsImport, fs::path("/eps/here"));
}

// The default font is the standard font under the name it is installed
// with, and under the name it has in the folder when a disk that ignores
// case gave it back in other letters.
TEST(ProgramFolders, TheDefaultFontIsTheStandardFontAsItLiesInTheFolder) {
  struct Case {
    const char* inFolder;
    const char* expected;
  };
  // With no font in the folder the path still carries the standard name, so defaultFont may name a
  // file that does not exist.
  for (const Case& c : {Case{nullptr, "Helve.vlm"}, Case{"Helve.vlm", "Helve.vlm"}, Case{"HELVE.VLM", "HELVE.VLM"},
                        Case{"helve.Vlm", "helve.Vlm"}}) {
    SCOPED_TRACE(c.inFolder ? c.inFolder : "none");
    const fs::path base = fs::path(PAVRINO_TEST_OUTPUT) / "app_folders" / "default_font";
    // On a disk that ignores case, a file left from the row before would keep its old spelling
    // when written again under the new one.
    fs::remove_all(base);
    fs::create_directories(base / "VLM");
    if (c.inFolder) std::ofstream(base / "VLM" / c.inFolder) << "x";
    MemoryProfile p;
    EXPECT_EQ(ProgramFolders::Build(base, p).defaultFont, base / "VLM" / c.expected);
  }
}

TEST(RemoveOwnFonts, RemovesLeftoverTemporaryFontsAndTheirCompanions) {
  const fs::path vlm = fs::path(PAVRINO_TEST_OUTPUT) / "app_folders" / "vlm";
  fs::remove_all(vlm);
  fs::create_directories(vlm);
  for (const char* n : {"wvlm1.ttf", "wvlm1.fot", "WVLM2.TTF", "WVLM2.fot", "wvlm3.ttf", "HELVE.VLM",
                        "arial.ttf", "wvlm4.fot"})
    std::ofstream(vlm / n) << "x";
  // The five are wvlm1 and WVLM2 with their .fot companions, and wvlm3.ttf, which has none.
  // wvlm4.fot stays because no .ttf of its name is there.
  EXPECT_EQ(RemoveOwnFonts(vlm), 5);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(vlm)) left.push_back(e.path().filename().string());
  // A directory is listed in no fixed order. The sort compares bytes, which puts capitals before
  // small letters.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"HELVE.VLM", "arial.ttf", "wvlm4.fot"}));
  EXPECT_EQ(RemoveOwnFonts(vlm / "missing"), 0);
}

TEST(Preferences, StartUpValuesReachThePathElementAndTheView) {
  MemoryProfile p;
  p.WriteInt("Preference", "ToleranceMovePoint", 7);
  p.WriteInt("Resolution", "Cut Resolution", 12);
  p.WriteInt("Preference", "Grid", 25000);
  p.WriteInt("Preference", "Snap Grid", 1);
  p.WriteInt("Preference", "Snap Tol", 9);
  p.WriteInt("Preference", "LineMag", 0);
  p.WriteInt("Preference", "Undo", 12);
  Prefs().Load(p);
  // Takes no argument and works from Prefs(), so the Load has to come first.
  ApplyDocumentSettings();
  EXPECT_EQ(ToleranceMovePoint, 7);
  EXPECT_EQ(CutResolution, 12);
  const ViewSettings& v = GetViewSettings();
  EXPECT_DOUBLE_EQ(v.gridStep, 2.5);
  EXPECT_EQ(v.snapGrid, 1);
  EXPECT_EQ(v.snapTol, 9);
  EXPECT_EQ(v.lineMag, 0);
  EXPECT_EQ(v.undoDepth, 12);
  // Loading an empty profile puts the defaults back for tests that run later in the same program.
  // It also shows that Load resets fields with no stored key: the undo depth goes from 12 to 40.
  MemoryProfile defaults;
  Prefs().Load(defaults);
  ApplyDocumentSettings();
  EXPECT_EQ(ToleranceMovePoint, 3);
  EXPECT_EQ(CutResolution, 5);
  EXPECT_EQ(GetViewSettings().undoDepth, 40);
  EXPECT_EQ(GetViewSettings().lineMag, 1);
}

}  // namespace settings_test
