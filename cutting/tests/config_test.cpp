// Cutter configuration from model records, cutter families, cut settings and
// the model file.
#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::config_test {
namespace {

// The smallest complete record, keyed by string number. Each test copies it and changes only the
// strings it is about, so a value the test did not set comes from here. The MV, DR, END and INIT
// texts appear in none of the family templates below, which shows at once whether a template came
// from the record or from the family. String 5 is absent, and a job loaded that way uses relative
// moves unless its family says otherwise.
Record Base() {
  return {{1, "Model"}, {10, "40"}, {11, "40"}, {16, "NONE"}, {24, "10"}, {25, "COM1"},
          {40, "MV%x,%y;"}, {41, "DR%x,%y;"}, {42, "END;"}, {43, "INIT;"}, {45, "PAGE%p;"}};
}

class ConfigTest : public CutTest {
 protected:
  // Writes r as the only model, then loads it into a new job. The fourth constructor argument
  // picks the model and counts from 1, unlike GetPlotterInfo, which counts from 0. The settings
  // pointer is null, so a test that needs a pressure builds its own job.
  std::unique_ptr<NDecoupe> Load(const Record& r, bool lpt = false) {
    WriteModels({r});
    auto job = std::make_unique<NDecoupe>(nullptr, 10000, 1, 1, 0, 0);
    // Has to come before LoadCutterConfig, which chooses the port by this flag.
    job->m_lptOutput = lpt;
    loaded = job->LoadCutterConfig();
    return job;
  }
  // Result of the latest Load; a second Load in the same test overwrites it.
  bool loaded = false;
};

// Puts value into string index of Base; the other fields are what the job must then hold.
struct NumberCase {
  int index;
  const char* value;
  double resX, resY;
  int maxStep;
};

// WithParamInterface adds GetParam to a fixture that is already a gtest Test, so the table tests
// share Load with the plain ones.
class ConfigNumbers : public ConfigTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ConfigNumbers, ResolutionAndLargestMove) {
  Record r = Base();
  r[GetParam().index] = GetParam().value;
  auto job = Load(r);
  ASSERT_TRUE(loaded);
  EXPECT_DOUBLE_EQ(job->m_resolutionX, GetParam().resX);
  EXPECT_DOUBLE_EQ(job->m_resolutionY, GetParam().resY);
  EXPECT_EQ(job->m_maxStep, GetParam().maxStep);
}

// An X resolution under 5 or unreadable becomes 40, while 5 itself is kept. Y is kept only when
// close to X, otherwise it takes X's value: against X = 40, 38 and 41.5 stay but 42.5 becomes 40,
// and with X = 5 Base's Y of 40 becomes 5. The largest move is never below 25000 here: 10000 and
// "abc" give 25000, 30000 stays.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigNumbers,
    ::testing::Values(NumberCase{10, "4.9", 40, 40, 25000}, NumberCase{10, "5", 5, 5, 25000},
                      NumberCase{11, "42.5", 40, 40, 25000}, NumberCase{11, "41.5", 40, 41.5, 25000},
                      NumberCase{11, "38", 40, 38, 25000}, NumberCase{8, "10000", 40, 40, 25000},
                      NumberCase{8, "30000", 40, 40, 30000}, NumberCase{8, "abc", 40, 40, 25000},
                      NumberCase{10, "junk", 40, 40, 25000}));

struct UnitCase {
  const char* word;
  int units;
};

class UnitWords : public ConfigTest, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitWords, CaseDoesNotMatter) {
  Record r = Base();
  // Base has no string 0, so this adds the unit word rather than replacing one.
  r[0] = GetParam().word;
  EXPECT_EQ(Load(r)->m_units, GetParam().units);
}

// The accented letter is accepted both as UTF-8 (C3 88, C3 A8) and as a single Latin-1 byte (C8,
// E8), in either case. Any other word, such as METRE, and an empty string count as inches, unit 2.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitWords,
    ::testing::Values(UnitCase{"POUCE", 2}, UnitCase{"pouce", 2},
                      UnitCase{"MILLIM\xC3\x88TRE", 3}, UnitCase{"millim\xC3\xA8tre", 3},
                      UnitCase{"Millim\xC3\xA8tre", 3}, UnitCase{"MILLIM\xC8TRE", 3},
                      UnitCase{"millim\xE8tre", 3}, UnitCase{"CENTIM\xC3\x88TRE", 1},
                      UnitCase{"centim\xE8tre", 1}, UnitCase{"METRE", 2}, UnitCase{"", 2}));

struct FrameWordCase {
  const char* parity;
  const char* stop;
  int parityValue, stopValue;
};

class FrameWords : public ConfigTest, public ::testing::WithParamInterface<FrameWordCase> {};

TEST_P(FrameWords, SerialFrameFromTheRecord) {
  Record r = Base();
  r[26] = "19200";
  r[27] = "7";
  r[29] = GetParam().stop;
  r[30] = GetParam().parity;
  auto job = Load(r);
  EXPECT_EQ(job->m_baud, 19200);
  EXPECT_EQ(job->m_dataBits, 7);
  EXPECT_EQ(job->m_parity, GetParam().parityValue);
  EXPECT_EQ(job->m_stopBits, GetParam().stopValue);
}

// The expected numbers are the Win32 codes: parity 0 to 4 for none, odd, even, mark and space, and
// stop bits 0, 1, 2 for 1, 1.5 and 2. Unknown or empty words fall back to 0. Unlike the unit
// words, parity words are case sensitive, so "even" gives no parity.
INSTANTIATE_TEST_SUITE_P(Table, FrameWords,
                         ::testing::Values(FrameWordCase{"NONE", "1", 0, 0},
                                           FrameWordCase{"ODD", "1.5", 1, 1},
                                           FrameWordCase{"EVEN", "2", 2, 2},
                                           FrameWordCase{"MARK", "3", 3, 0},
                                           FrameWordCase{"SPACE", "", 4, 0},
                                           FrameWordCase{"even", "1", 0, 0}));

TEST_F(ConfigTest, RecordStringsBecomeTheJobsTemplatesAndFlags) {
  Record r = Base();
  r[3] = "YES";
  r[5] = "YES";
  r[7] = "Y";
  r[14] = "TRUE";
  r[17] = "REPEAT";
  r[19] = "YES";
  // The backslash is doubled for C++, so the record holds the two characters \a; loading turns
  // them into a line feed, as the m_initString check shows.
  r[43] = "IN;\\aSP1;";
  r[52] = "Slow=VS10;";
  r[53] = "VS20;";
  r[54] = "Knife=FS%p;";
  r[58] = "!FS%p;";
  r[65] = "Cutter queue";
  CCutInfo s = PlainSettings();
  // The pressure that replaces %p in string 58 below.
  s.m_pressure = 70;
  WriteModels({r});
  NDecoupe job(&s, 10000, 1, 1, 0, 0);
  ASSERT_TRUE(job.LoadCutterConfig());
  EXPECT_EQ(job.m_model, "Model");
  EXPECT_EQ(job.m_addSpace, 1);
  EXPECT_EQ(job.m_relativeMoves, 0);
  EXPECT_EQ(job.m_swapXY, 1);
  EXPECT_EQ(job.m_rebuildPaths, 1);
  EXPECT_EQ(job.m_repeatMode, 1);
  EXPECT_EQ(job.m_routerRotate, 1);
  EXPECT_EQ(job.m_initString, "IN;\nSP1;");
  EXPECT_EQ(job.m_movePrefix, "MV");
  EXPECT_EQ(job.m_moveSuffix, ";");
  EXPECT_EQ(job.m_drawPrefix, "DR");
  EXPECT_EQ(job.m_endString, "END;");
  EXPECT_EQ(job.m_pageTemplate, "PAGE%p;");
  EXPECT_EQ(job.m_speedOptions[0], "VS10;");
  EXPECT_EQ(job.m_speedOptions[1], "VS20;");
  // Two expansions in a row. String 58, "!FS%p;", becomes "!FS70;" with the pressure of 70; that
  // text then replaces %p in "FS%p;", the part of string 54 after its equals sign. The result is
  // "FS" + "!FS70;" + ";", hence the two semicolons.
  EXPECT_EQ(job.m_speedOptions[2], "FS!FS70;;");
  EXPECT_EQ(job.m_speedOptions[3], "");
  EXPECT_EQ(job.m_hasPressureTemplate, 1);
  EXPECT_EQ(job.m_printerName, "Cutter queue");
  EXPECT_EQ(job.m_port, "COM1");
  // Loading also sets this global, so the port outlives the job that read it.
  EXPECT_EQ(g_portName, "COM1");
  EXPECT_EQ(job.m_abort, 0);
}

TEST_F(ConfigTest, FileAndParallelJobsKeepLpt1) {
  // Base names COM1 in string 25, but with the flag set the record's port is not used.
  auto job = Load(Base(), true);
  EXPECT_EQ(job->m_port, "LPT1");
}

TEST_F(ConfigTest, TemplateWithoutPlaceholderStopsTheJobButLoads) {
  Record r = Base();
  r[40] = "MOVE;";
  auto job = Load(r);
  EXPECT_TRUE(loaded);
  // LoadCutterConfig still returns true here, so its result alone does not tell whether the job
  // may run; m_abort has to be looked at too.
  EXPECT_EQ(job->m_abort, 1);
}

TEST_F(ConfigTest, GraphtecLibraryNameFollowsTheFamily) {
  Record r = Base();
  r[16] = "WISHBLADE";
  r[25] = "COM1";
  // The slash is part of the check: without it the search would also match the other library,
  // whose name ends in the same letters.
  EXPECT_NE(Load(r)->m_graphtecDll.find("/GITKUSBP.DLL"), std::string::npos);
  r[16] = "GLGRAPHTECPRO";
  const auto other = Load(r)->m_graphtecDll;
  EXPECT_NE(other.find("/CBGITKUSBP.DLL"), std::string::npos);
}

TEST_F(ConfigTest, MissingModelIsReportedInTheJob) {
  auto job = std::make_unique<NDecoupe>(nullptr, 10000, 1, 5, 0, 0);
  WriteModels({Base()});
  // A model number beyond the end of the file does not fail the load. The job gets a usable
  // resolution, and only m_lastError tells that the model was not found.
  EXPECT_TRUE(job->LoadCutterConfig());
  EXPECT_NE(job->m_lastError.find("no cutter model 5"), std::string::npos);
  EXPECT_DOUBLE_EQ(job->m_resolutionX, 40);
}

// ---- families

struct FamilyCase {
  // Goes into string 16. The remaining fields are what the job must hold after loading; the last
  // four are 0 or 1 flags.
  const char* family;
  const char* init;
  const char* movePrefix;
  const char* drawPrefix;
  const char* drawSuffix;
  const char* end;
  const char* page;
  int repeat, addSpace, relative, rolandLike;
};

class Families : public ConfigTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(Families, ReplaceTheRecordsTemplates) {
  const FamilyCase& c = GetParam();
  Record r = Base();
  r[16] = c.family;
  auto job = Load(r);
  ASSERT_TRUE(loaded);
  // Templates that can hold control bytes, such as the \x03 that ends some jobs, are compared
  // through Visible on both sides.
  EXPECT_EQ(Visible(job->m_initString), Visible(c.init));
  EXPECT_EQ(job->m_movePrefix, c.movePrefix);
  EXPECT_EQ(job->m_drawPrefix, c.drawPrefix);
  EXPECT_EQ(Visible(job->m_drawSuffix), Visible(c.drawSuffix));
  EXPECT_EQ(Visible(job->m_endString), Visible(c.end));
  EXPECT_EQ(Visible(job->m_pageTemplate), Visible(c.page));
  EXPECT_EQ(job->m_repeatMode, c.repeat);
  EXPECT_EQ(job->m_addSpace, c.addSpace);
  EXPECT_EQ(job->m_relativeMoves, c.relative);
  EXPECT_EQ(job->m_rolandLike, c.rolandLike);
}

// Read each row against Base: a text that differs from Base's was put there by the family. An
// empty text is also a replacement, as in the rows whose page or end template is "", and does not
// mean that the record's text is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, Families,
    ::testing::Values(
        FamilyCase{"REDSAIL", "IN;PU0,0;", "PU", "PD", ";", "PU;PU0,0;!PG", "!PG;", 0, 1, 0, 0},
        FamilyCase{"REFINE", "IN;LT;SP1;\r\n", "PA;PU", "PD", ";", "PG;", "PA0,0;PG;", 0, 1, 0, 0},
        FamilyCase{"GRAPHTEC", ";", "O", "E", ",", "M0,0,\x03", "SO0,", 1, 0, 1, 1},
        FamilyCase{"GLGRAPHTEC", ";", "O", "E", ",", "M0,0,\x03", "SO0,", 1, 0, 1, 1},
        FamilyCase{"DIKA", ";:H A L0 EC1 U  U0,0 ", "U", "D", " ", "U F0 @ ", "U F%p @ ", 1, 1, 0, 0},
        FamilyCase{"SUMMA", ";:ECN  ", "A U", "A D", " ", "F0 ", "", 0, 1, 0, 0},
        FamilyCase{"MINICUT", ";:H A L0 ECN U  U0,0 ", "U", "D", " ", "U F0 @ ", "U%p,0 F @ ", 1,
                   1, 0, 0},
        FamilyCase{"THUNDERCUT", ";:H A L0 ECN U V10 U0,0 ", "U", "D", " ", "U F @ U F @",
                   "U F @ ", 1, 1, 0, 0},
        FamilyCase{"ROLAND", "IN;PU0,0;", "PU;PR", "PD", ";", "PU;", "!PG0;", 1, 0, 1, 1},
        FamilyCase{"PREART", "H\n", "L100\nM", "D", "\n", "", "O", 0, 0, 0, 0},
        FamilyCase{"CREATIVEPRO", "IN;PU0,0;", "PU;PR", "PD", ";", "PU;", "PG0;", 1, 0, 1, 1},
        FamilyCase{"KGM", "IN;PA;", "PU", "PD", ";", "!PG;", "!PG;", 1, 1, 0, 0},
        FamilyCase{"IOLINE", ";:EC1, U H R L0,", "U", "D", "\n", "D U F 0 \n",
                   "F 0  ;: H EC1 EF R V15 \n", 0, 0, 1, 0},
        // APD keeps the record's draw and page templates.
        FamilyCase{"APD", "IN;PU0,0;", "PU;PR", "DR", ";", "PU;", "PAGE%p;", 0, 0, 1, 0},
        // Unknown and lower-case names keep the record.
        FamilyCase{"roland", "INIT;", "MV", "DR", ";", "END;", "PAGE%p;", 0, 0, 1, 0},
        FamilyCase{"BRONTEL", "INIT;", "MV", "DR", ";", "END;", "PAGE%p;", 0, 0, 1, 0}));

// Shows which side wins when record and family disagree. The first family has addSpace 0 in the
// table above, yet string 15 turns it on; string 5 asks for absolute moves, yet the family's
// relative moves stand.
TEST_F(ConfigTest, RecordWordsStillTurnOvercutOnAndRelativeOff) {
  Record r = Base();
  r[16] = "ROLAND";
  r[15] = "AddSpace";
  r[5] = "YES";  // the family clears it
  auto job = Load(r);
  EXPECT_EQ(job->m_addSpace, 1);
  EXPECT_EQ(job->m_relativeMoves, 1);
  r[16] = "DIKA";  // DIKA leaves string 5: absolute
  EXPECT_EQ(Load(r)->m_relativeMoves, 0);
}

// A driver family prints through the spooler to a queue of its own driver. A record naming some
// other printer is overruled, but a queue whose name only adds to the driver's name, such as
// "(copy 1)", is kept. The last family is not of this kind: it keeps the record's queue and leaves
// the spooler off.
TEST_F(ConfigTest, DriverFamiliesUseTheirTrenvoPrinter) {
  Record r = Base();
  r[16] = "SORVIC330";
  r[65] = "Office printer";
  auto job = Load(r);
  EXPECT_EQ(job->m_useSpooler, 1);
  EXPECT_EQ(job->m_printerName, "TRENVO DC330");
  EXPECT_EQ(job->m_bufferWholeJob, 0);
  EXPECT_EQ(job->m_penDownPending, 1);
  r[65] = "TRENVO DC330 (copy 1)";
  EXPECT_EQ(Load(r)->m_printerName, "TRENVO DC330 (copy 1)");
  r[16] = "REFINE";
  r[65] = "Refine queue";
  auto refine = Load(r);
  EXPECT_EQ(refine->m_printerName, "Refine queue");
  EXPECT_EQ(refine->m_useSpooler, 0);
}

// Needs a machine without that library. The missing file costs one message, and loading still
// succeeds.
TEST_F(ConfigTest, SummaOnUsbWithoutTheLibraryIsReportedAndStarts) {
  Record r = Base();
  r[16] = "SUMMA";
  r[25] = "USB";
  auto job = Load(r);
  EXPECT_TRUE(loaded);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "SUMMA usb Error SummaUSB.dll not found");
  EXPECT_EQ(job->m_bufferWholeJob, 0);
}

// ---- settings

TEST_F(CutTest, FreshProfileGivesTheDefaultSettings) {
  // Nothing has been saved in this test's profile yet, so every value comes from the defaults in
  // LoadSettings.
  CCutInfo s;
  s.LoadSettings();
  EXPECT_DOUBLE_EQ(s.m_materialWidth, 14.0);
  EXPECT_DOUBLE_EQ(s.m_weedSpacing, 0.25);
  EXPECT_DOUBLE_EQ(s.m_depth, 1.0);
  EXPECT_DOUBLE_EQ(s.m_engraveHeight, 1.0);
  EXPECT_EQ(s.m_option, -1);
  EXPECT_EQ(s.m_pressure, 100);
  EXPECT_EQ(s.m_speed, 30);
  EXPECT_DOUBLE_EQ(s.m_resolution, 5);
  EXPECT_EQ(s.m_xySpeed, 10);
}

// The material width is saved in the display unit of its run; read back
// under another unit it is the same width in that unit. A profile saved
// without its unit is read in the unit of the run.
TEST_F(CutTest, TheMaterialWidthIsReadBackInTheUnitOfTheRun) {
  // The pairs show the unit codes: 24 inches (1) are 609.6 mm (5), 12 inches are 30.48 cm (0), 2
  // inches are 144 points (2) or 12 picas (3). A savedUnit of -1 stands for a profile that holds
  // no unit.
  struct Case {
    int savedUnit;
    double saved;
    int readUnit;
    double read;
  } cases[] = {
      {5, 609.6, 1, 24.0},   // 60959 hundredths of a mm: 23.9996 inches
      {1, 24.0, 5, 609.6},   {1, 12.0, 0, 30.48}, {0, 30.48, 5, 304.8},
      {5, 50.8, 5, 50.8},    {1, 2.0, 2, 144.0},  {3, 12.0, 1, 2.0},
      {-1, 14.0, 5, 14.0},   // no unit kept: as it stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.saved << " in unit " << c.savedUnit << " read in unit " << c.readUnit);
    CutEnv().unitMode = c.savedUnit < 0 ? 1 : c.savedUnit;
    CCutInfo s;
    s.m_materialWidth = c.saved;
    s.SaveSettings();
    // SaveSettings has just stored the unit of the run, so it is overwritten with -1 to give a
    // profile without one.
    if (c.savedUnit < 0) CutEnv().WriteProfileInt("PlotterInfo", "MaterielUnit", -1);
    // The entry is cut to whole hundredths, not rounded, and is still in the unit it was saved in;
    // conversion happens on reading.
    EXPECT_EQ(CutEnv().ProfileInt("PlotterInfo", "Materiel", 0), static_cast<int>(c.saved * 100));
    // Has to change between the save and the load, since both take the current unit from CutEnv().
    CutEnv().unitMode = c.readUnit;
    CCutInfo back;
    back.LoadSettings();
    EXPECT_NEAR(back.m_materialWidth, c.read, 0.01);
  }
  // unitMode belongs to the shared environment, not to the settings object, so it is put back to
  // inches.
  CutEnv().unitMode = 1;
}

TEST_F(CutTest, SettingsRoundTripThroughTheProfileInHundredths) {
  CCutInfo s;
  s.LoadSettings();
  s.m_materialWidth = 12.345;
  s.m_depth = 0.5;
  s.m_speed = 42;
  // The panel number and the job rectangle last for one run only: they are set here, not written,
  // and read back as -1 and an empty rectangle.
  s.m_panel = 301;
  s.m_jobRect = RECT{1, 2, 3, 4};
  s.SaveSettings();
  EXPECT_EQ(CutEnv().ProfileInt("PlotterInfo", "Materiel", 0), 1234);
  EXPECT_EQ(CutEnv().ProfileInt("PlotterInfo", "Profondeur", 0), 50);
  CCutInfo back;
  back.LoadSettings();
  // 12.345 is stored as 1234 hundredths, so the third decimal is lost on the way.
  EXPECT_DOUBLE_EQ(back.m_materialWidth, 12.34);
  EXPECT_EQ(back.m_speed, 42);
  EXPECT_EQ(back.m_panel, -1);
  EXPECT_EQ(back.m_jobRect.right, 0);
  IniFile profile(ProfileFilePath());
  ASSERT_TRUE(profile.Load());
  ASSERT_FALSE(profile.Sections().empty());
  // Looks at every name in the saved file, so that a panel entry is caught under whatever section
  // it might be written. The check above makes sure there is something to look at.
  for (const std::string& section : profile.Sections()) {
    EXPECT_EQ(section.find("Panel"), std::string::npos) << section;
    for (const std::string& key : profile.Keys(section))
      EXPECT_EQ(key.find("Panel"), std::string::npos) << section << "\\" << key;
  }
}

// ---- model file

TEST_F(CutTest, ShippedModelsLoad) {
  const std::string shipped = std::string(PAVRINO_SOURCE_DIR) + "/data";
  const int n = GetNbPlotter(shipped);
  ASSERT_GE(n, 10);
  PInformation info;
  ASSERT_TRUE(GetPlotterInfo(shipped, 0, &info));
  EXPECT_EQ(info[1], "HP-GL Plotter");
  // Valid numbers run from 0 to n - 1; n and -1 are refused rather than clamped.
  EXPECT_FALSE(GetPlotterInfo(shipped, n, &info));
  EXPECT_FALSE(GetPlotterInfo(shipped, -1, &info));
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(GetPlotterInfo(shipped, i, &info));
    EXPECT_FALSE(info[1].empty()) << i;
  }
}

TEST_F(CutTest, WritePlotterReplacesOrAppendsAModel) {
  WriteModels({{{1, "A"}, {16, "HPGL"}}, {{1, "B"}, {16, "DIKA"}}});
  const std::string path = PlotterFilePath(folder.string());
  PInformation rec;
  rec[1] = "B";
  rec[16] = "ROLAND";
  rec[65] = "Roland queue";
  // Models are matched by name, string 1. "B" exists, so it is replaced where it stands, at number
  // 1; "C" is new and goes to the end, which makes three.
  ASSERT_TRUE(WritePlotter(path, &rec));
  rec[1] = "C";
  ASSERT_TRUE(WritePlotter(path, &rec));
  EXPECT_EQ(GetNbPlotter(folder.string()), 3);
  PInformation back;
  ASSERT_TRUE(GetPlotterInfo(folder.string(), 1, &back));
  EXPECT_EQ(back[16], "ROLAND");
  EXPECT_EQ(back[65], "Roland queue");
  // A value that would break the file is refused and changes nothing.
  rec[40] = "PU\n[evil]";
  // Written as it is, the line break would end the value, and the bracketed text after it would
  // read as the header of another model.
  EXPECT_FALSE(WritePlotter(path, &rec));
  EXPECT_EQ(GetNbPlotter(folder.string()), 3);
  rec[1] = "";
  EXPECT_FALSE(WritePlotter(path, &rec));
}

TEST_F(CutTest, SetupPlotterSeedsAMissingModelFileWithTheInstalledModels) {
  std::filesystem::remove(folder / "cutting" / "plotters.cfg");
  // A missing model file counts as no models, not as an error.
  EXPECT_EQ(GetNbPlotter(folder.string()), 0);
  SetupPlotter(folder.string());
  EXPECT_EQ(ReadFile(folder / "cutting" / "plotters.cfg"),
            ReadFile(std::filesystem::path(PAVRINO_SOURCE_DIR) / "data" / "cutting" / "plotters.cfg"));
}

// A new folder gets the installed model file and ZEPHRA table; a folder's
// own files stay, except a model file holding nothing but the lone "HPGL"
// model SetupPlotter used to write (absolute start, relative pairs).
TEST_F(CutTest, InstallCuttingDataSeedsNewFoldersAndReplacesOnlyTheOldLoneModel) {
  const std::filesystem::path shipped = std::filesystem::path(PAVRINO_SOURCE_DIR) / "data";
  const std::filesystem::path models = folder / "cutting" / "plotters.cfg", table = folder / "cutting" / "zephra_table.txt";
  std::filesystem::remove(table);
  EXPECT_TRUE(InstallCuttingData(folder.string(), shipped.string()));
  EXPECT_EQ(ReadFile(models), ReadFile(shipped / "cutting" / "plotters.cfg"));
  EXPECT_EQ(ReadFile(table), ReadFile(shipped / "cutting" / "zephra_table.txt"));

  struct Case {
    const char* what;
    const char* file;
    bool replaced;
  } cases[] = {
      {"the lone default SetupPlotter used to write",
       "[HPGL]\n0=POUCE\n1=HPGL\n10=40\n11=40\n16=HPGL\n24=2000\n25=COM1\n26=9600\n27=8\n29=1\n30=NONE\n"
       "40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;PA;\n\n",
       true},
      {"that model given its own port",
       "[HPGL]\n0=POUCE\n1=HPGL\n10=40\n11=40\n16=HPGL\n24=2000\n25=/dev/ttyUSB0\n26=9600\n27=8\n29=1\n30=NONE\n"
       "40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;PA;\n\n",
       false},
      {"a model of the user's own", "[Mine]\n1=Mine\n16=HPGL\n", false},
  };
  // The first two files differ only in string 25, so one changed value is enough to make the file
  // the user's own. The call returns true whether it replaced the file or left it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(models, std::ios::binary | std::ios::trunc) << c.file;
    EXPECT_TRUE(InstallCuttingData(folder.string(), shipped.string()));
    EXPECT_EQ(ReadFile(models), c.replaced ? ReadFile(shipped / "cutting" / "plotters.cfg") : std::string(c.file));
  }
  // Nothing installed to copy: said, and the folder keeps what it has.
  std::filesystem::remove(models);
  EXPECT_FALSE(InstallCuttingData(folder.string(), (folder / "nothing").string()));
  // A failed install must not leave an empty model file behind.
  EXPECT_FALSE(std::filesystem::exists(models));
}

}  // namespace
}  // namespace cutting::test::config_test

namespace cutting::test::config_test {
namespace {

struct PlotterListCase {
  const char* name;
  const char* config;  // %D stands for the folder
  const char* expected;  // file name in the folder, or "" for none
};

class PlotterFileList : public CutTest, public ::testing::WithParamInterface<PlotterListCase> {};

TEST_P(PlotterFileList, OnePlotterFileOrNone) {
  // Only these two files exist; the other names in the table point to nothing on purpose.
  for (const char* f : {"a.plt", "b.plt"}) std::ofstream(folder / f) << "x";
  std::string text = GetParam().config;
  // Replaces one %D per round until none is left, so the folder's own path must not contain %D or
  // the loop would not end.
  for (size_t at; (at = text.find("%D")) != std::string::npos;) text.replace(at, 2, folder.string());
  std::ofstream(folder / "Config.cfg") << text;
  const std::string expected =
      *GetParam().expected ? (folder / GetParam().expected).string() : std::string();
  EXPECT_EQ(NDecoupe::ReadPlotterFileList(folder.string()), expected) << GetParam().name;
}

// The entry chosen by Sel wins when its file exists, so Sel=0 gives a.plt although b.plt exists
// too. With no Sel, or with its file gone, the last listed file that exists is taken. Without
// Count nothing is read, and an entry without a type is passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, PlotterFileList,
    ::testing::Values(
        PlotterListCase{"selected", "[Info]\nCount=2\nSel=0\n[Plotter]\ntype0=dc330\ntype1=dc240\n"
                                    "[File]\nFile0=%D/a.plt\nFile1=%D/b.plt\n",
                        "a.plt"},
        PlotterListCase{"lastExisting", "[Info]\nCount=2\n[Plotter]\ntype0=x\ntype1=y\n"
                                        "[File]\nFile0=%D/b.plt\nFile1=%D/missing.plt\n",
                        "b.plt"},
        PlotterListCase{"selectedMissing", "[Info]\nCount=2\nSel=1\n[Plotter]\ntype0=x\ntype1=y\n"
                                           "[File]\nFile0=%D/a.plt\nFile1=%D/gone.plt\n",
                        "a.plt"},
        PlotterListCase{"noCount", "[Plotter]\ntype0=x\n[File]\nFile0=%D/a.plt\n", ""},
        PlotterListCase{"noType", "[Info]\nCount=1\n[File]\nFile0=%D/a.plt\n", ""},
        PlotterListCase{"noFile", "", ""}));

// ---- program profile and messages

TEST_F(CutTest, EnvironmentReadsAndWritesTheProgramProfile) {
  ASSERT_TRUE(WriteProfileInt("Cut", "SkipMini", 7));
  EXPECT_EQ(CutEnv().ProfileInt("Cut", "SkipMini", 0), 7);
  EXPECT_EQ(CutEnv().ProfileInt("Cut", "NoSuchEntry", -4), -4);
  CutEnv().WriteProfileInt("ROUTER", "ZStep", -25);
  // The cast brings a negative entry back, since GetProfileInt returns an unsigned number in MFC.
  EXPECT_EQ(static_cast<int>(GetProfileInt("ROUTER", "ZStep", 0)), -25);
  CutEnv().WriteProfileString("Cut", "Port", "COM2");
  EXPECT_EQ(GetProfileString("Cut", "Port", "").GetString(), std::string("COM2"));
  EXPECT_EQ(CutEnv().ProfileString("Cut", "Port", "LPT1"), "COM2");
  EXPECT_EQ(CutEnv().ProfileString("Cut", "Missing", "LPT1"), "LPT1");
  // The values live in this test's profile file, not in memory.
  EXPECT_EQ(ProfileFilePath().parent_path(), folder / "profile");
  IniFile file(ProfileFilePath());
  ASSERT_TRUE(file.Load());
  EXPECT_TRUE(file.Get("ROUTER", "ZStep").has_value());
}

TEST_F(CutTest, EnvironmentMessagesAreOkBoxesOfTheProgram) {
  CutEnv().Message("Bad plotter file");
  // The literal is in two parts because c is a hex digit: in one piece, the compiler would read it
  // as part of the \xE9 escape.
  CutEnv().Message("d\xE9" "coupe");
  ASSERT_EQ(messages.Count(), 2u);
  EXPECT_EQ(messages.Messages()[0].text.GetString(), std::string("Bad plotter file"));
  // The mask keeps only the button set, so an icon flag in the type does not matter here.
  EXPECT_EQ(messages.Messages()[0].type & MB_TYPEMASK, MB_OK);
  // Texts pass as the program's 8-bit bytes.
  EXPECT_EQ(Shown()[1], "d\xE9" "coupe");
}

}  // namespace
}  // namespace cutting::test::config_test
