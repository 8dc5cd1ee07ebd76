// Cutter configuration from the model record, and the command languages of
// the cutter families.
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/ndecoupe.h"
#include "cutting/engine/output_device.h"
#include "cutting/engine/usb_cutters.h"

using namespace cutting;

namespace {

// Upper case of Windows-1252 text and of UTF-8 Latin-1 letters.
std::string UpperLatin(const std::string& s) {
  // The result keeps the byte length of the input, because both encodings are upper-cased in
  // place: "è" goes from C3 A8 to C3 88 in UTF-8 and from E8 to C8 in Windows-1252.
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      auto d = static_cast<unsigned char>(out[i + 1]);
      // B7 is left out because C3 B7 is the division sign, and BF because the capital of "ÿ" lies
      // outside Latin-1. The single-byte branch below skips F7 and FF for the same reasons.
      if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
      // The second byte belongs to the pair just handled, so the loop steps over it instead of
      // testing it as a character of its own.
      ++i;
    } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
      out[i] = static_cast<char>(c - 0x20);
    }
  }
  return out;
}

// The comparison is exact, so the text must have gone through UpperLatin first. Two spellings are
// needed because that function keeps whichever encoding the record uses.
bool IsUnitWord(const std::string& upper, const char* ascii, const char* latin1) {
  // ascii: the word in UTF-8 upper case; latin1: the same in Windows-1252.
  return upper == ascii || upper == latin1;
}

// The leading number of the text, with a decimal point whatever the user's
// locale; 0 when there is none.
double ToReal(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // std::from_chars accepts a minus sign but not a plus sign, so "+40" would otherwise read as 0.
  if (i < s.size() && s[i] == '+') ++i;
  double v = 0;
  // Parsing stops at the first character that does not fit: "19.685 mm" gives 19.685 and "40,5"
  // gives 40. A number out of range for a double counts as no number and gives 0.
  const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
  return r.ec == std::errc() ? v : 0.0;
}
int ToInt(const std::string& s) { return std::atoi(s.c_str()); }

bool In(const std::string& f, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (f == n) return true;
  return false;
}

// Output templates of a cutter family. Negative numbers and null texts leave
// the value the model's record gave.
struct FamilyTemplates {
  // The init, move, draw and page texts have no default and are assigned straight to std::string,
  // so a new family must give all four; a null pointer there is undefined behaviour.
  const char* init;
  const char* move;
  const char* draw;
  const char* page;
  const char* pressure = nullptr;  // record entry 58
  // Leaving this out clears the end string, where a null pressure or spaceAfter keeps the record's
  // entry.
  const char* end = "";
  int repeat = -1;                 // record entry 17: 1 "REPEAT", 0 empty
  // Has no "leave alone" value: a family that omits it gets 0. Record entries 3 and 15 can still
  // turn the setting on afterwards.
  int addSpace = 0;
  int relativeMoves = -1;
  const char* spaceAfter = nullptr;  // record entry 5
  int rolandLike = -1;
  int addSpaceGap = -1;
};

constexpr FamilyTemplates kRedsail{.init = "IN;PU0,0;", .move = "PU%x,%y;", .draw = "PD%x,%y;",
                                   .page = "!PG;", .pressure = "", .end = "PU;PU0,0;!PG",
                                   .addSpace = 1, .relativeMoves = 0};
constexpr FamilyTemplates kDriverCutter{.init = "IN;LT;SP1;\r\n", .move = "PA;PU%x,%y;",
                                        .draw = "PD%x,%y;", .page = "PA0,0;PG;",
                                        .pressure = "", .end = "PG;", .addSpace = 1,
                                        .relativeMoves = 0};
// Relative moves go with an empty spaceAfter here. A "YES" left in record entry 5 would make
// LoadCutterConfig switch the family back to absolute coordinates after these templates are
// applied.
constexpr FamilyTemplates kGraphtec{.init = ";", .move = "O%x,%y,", .draw = "E%x,%y,",
                                    .page = "SO0,", .pressure = "", .end = "M0,0,\x03",
                                    .repeat = 1, .addSpace = 0, .relativeMoves = 1,
                                    .spaceAfter = "", .rolandLike = 1};
// The DM/PL families whose start asks for absolute coordinates ("A") send
// them, as IOLINE, whose start asks for relative ones ("R"), sends those.
constexpr FamilyTemplates kDika{.init = ";:H A L0 EC1 U  U0,0 ", .move = "U%x,%y ",
                                .draw = "D%x,%y ", .page = "U F%p @ ", .end = "U F0 @ ",
                                .repeat = 1, .addSpace = 1, .relativeMoves = 0};
constexpr FamilyTemplates kSumma{.init = ";:ECN  ", .move = "A U%x,%y ", .draw = "A D%x,%y ",
                                 .page = "", .pressure = "BP%p ", .end = "F0 ", .addSpace = 1,
                                 .relativeMoves = 0, .spaceAfter = "", .rolandLike = 0,
                                 .addSpaceGap = 0};
constexpr FamilyTemplates kMinicut{.init = ";:H A L0 ECN U  U0,0 ", .move = "U%x,%y ",
                                   .draw = "D%x,%y ", .page = "U%p,0 F @ ", .end = "U F0 @ ",
                                   .repeat = 1, .addSpace = 1, .relativeMoves = 0};
constexpr FamilyTemplates kRaven{.init = ";:H A L0 ECN U V10 U0,0 ", .move = "U%x,%y ",
                                 .draw = "D%x,%y ", .page = "U F @ ", .end = "U F @ U F @",
                                 .repeat = 1, .addSpace = 1, .relativeMoves = 0};
// The HP-GL families that move relatively start from the origin: "IN"
// leaves the pen's position undefined in HP-GL, and the first relative move
// is counted from the origin.
constexpr FamilyTemplates kRoland{.init = "IN;PU0,0;", .move = "PU;PR%x,%y;", .draw = "PD%x,%y;",
                                  .page = "!PG0;", .pressure = "!FS%p;", .end = "PU;",
                                  .repeat = 1, .addSpace = 0, .relativeMoves = 1,
                                  .spaceAfter = "", .rolandLike = 1};
constexpr FamilyTemplates kPreart{.init = "H\n", .move = "%pM%x,%y\n", .draw = "D%x,%y\n",
                                  .page = "O", .pressure = "L%p\n", .end = "", .repeat = 0,
                                  .addSpace = 0, .relativeMoves = 0, .spaceAfter = "",
                                  .rolandLike = 0};
constexpr FamilyTemplates kDgi{.init = "IN;PU0,0;", .move = "PU;PR%x,%y;", .draw = "PD%x,%y;",
                               .page = "PG0;", .pressure = "FS%p;", .end = "PU;", .repeat = 1,
                               .addSpace = 0, .relativeMoves = 1, .spaceAfter = "",
                               .rolandLike = 1};
// The "YES" lands in record entry 5, where LoadCutterConfig reads it as a request for absolute
// moves, in agreement with relativeMoves = 0.
constexpr FamilyTemplates kJsi{.init = "IN;PA;", .move = "PU%x,%y;", .draw = "PD%x,%y;",
                               .page = "!PG;", .end = "!PG;", .repeat = 1, .addSpace = 1,
                               .relativeMoves = 0, .spaceAfter = "YES", .addSpaceGap = 0};
constexpr FamilyTemplates kIoline{.init = ";:EC1, U H R L0,", .move = "U%x,%y\n",
                                  .draw = "D%x,%y\n", .page = "F 0  ;: H EC1 EF R V15 \n",
                                  .end = "D U F 0 \n", .repeat = 0, .addSpace = 0,
                                  .relativeMoves = 1, .spaceAfter = ""};

}  // namespace

// Needs m_model to be set. For models other than these two it changes nothing, so values already
// in the number fields stay.
void NDecoupe::SetGcodeNumbers() {
  if (m_model == "GCODE") {
    // Coordinates are divided by this before they are formatted: 1016 is written as 1.000 and 508
    // as 0.500.
    m_coordDivisor = 1016;
    m_numberFormat = "%.3f";
    m_xySeparator = "Y";
  } else if (m_model == "GCODEND") {
    m_coordDivisor = 1.0;
    m_xySeparator = "Y";
  }
}

bool NDecoupe::LoadCutterConfig() {
  CutEnvironment& env = CutEnv();
  m_inAbortMove = 0;
  m_jobStart = 1;
  m_isNT = 1;
  // Plotter numbers count from 1 while the lookup takes an index from 0, so plotter 1 asks for
  // entry 0.
  if (!GetPlotterInfo(env.programFolder, m_plotterNumber - 1, &m_info))
    m_lastError = "no cutter model " + std::to_string(m_plotterNumber) + " in " +
                  PlotterFilePath(env.programFolder);
  m_model = m_info[1];
  m_speedControl = m_model == "FelnorDC Speed Control";
  m_printerName = m_info[65];
  // Settled before LoadFamilyTemplates, which may turn the spooler on for a driver-based family
  // and tests the flag before opening direct USB pipes.
  m_useSpooler = 0;
  if (m_info[16] == "APD") m_useSpooler = m_printerName.size() > 3 && m_lptOutput == 0;
  SetGcodeNumbers();
  m_family = m_info[16];
  m_graphtecDll = (std::filesystem::path(env.programFolder) /
                   (m_family == "WISHBLADE" ? "GITKUSBP.DLL" : "CBGITKUSBP.DLL"))
                      .string();
  m_routerRotate = m_info[19] == "YES";
  // The init, end and move texts are taken from the record before the family is applied, so a
  // family with fixed templates overrides them. Draw and page texts are read later, from entries
  // the family may have rewritten.
  m_initString = DecodeEscapes(m_info[43]);
  m_endString = DecodeEscapes(m_info[42]);
  m_moveTemplate = DecodeEscapes(m_info[40]);
  // False means that setting up a USB cutter failed. BeginJob then returns 0 before it opens a
  // port.
  if (!LoadFamilyTemplates(m_info)) return false;
  m_cadlink = m_model == "CADLINK FASTBOARD";
  m_maxStep = ToInt(m_info[8]);
  // An empty or unreadable entry reads as 0 and so also ends up at 25000.
  if (m_maxStep < 25000) m_maxStep = 25000;
  m_resolutionX = ToReal(m_info[10]);
  // Catches a missing value, which reads as 0. BeginJob derives its scale from this number: 40
  // with 1016 units per inch gives 40 / 1016 * 25.4 = 1 step per unit.
  if (m_resolutionX < 5) m_resolutionX = 40;
  if (!m_cadlink) m_tiledOutput = 0;
  if (m_model == "CADLINK FASTBOARD") m_resolutionX = 19.685;
  // Runs after the family templates, so the record entry has the last word over the family's
  // relative setting.
  if (m_info[5] == "YES") m_relativeMoves = 0;
  if (m_info[3] == "YES" || m_info[15] == "AddSpace") m_addSpace = 1;
  m_resolutionY = ToReal(m_info[11]);
  // Compared after X has received its fallback or fixed value. With X at 40, a missing Y (0)
  // becomes 40, while a Y of 39 is close enough to be kept.
  if (std::abs(m_resolutionY - m_resolutionX) > 2) m_resolutionY = m_resolutionX;
  // Entry 58 may hold the family's pressure text by now. When no template is found, the job start
  // sets the pressure in the settings to -1.
  m_hasPressureTemplate = SplitPressureTemplate(m_info[58]);
  const std::string unit = UpperLatin(m_info[0]);
  if (unit == "POUCE") {
    m_units = 2;
  } else if (IsUnitWord(unit, "CENTIM\xC3\x88TRE", "CENTIM\xC8TRE")) {
    m_units = 1;
  } else if (IsUnitWord(unit, "MILLIM\xC3\x88TRE", "MILLIM\xC8TRE")) {
    m_units = 3;
  } else {
    // An unknown or empty unit is treated like "POUCE".
    m_units = 2;
  }
  m_zLiftTemplate = DecodeEscapes(m_info[48]);
  m_zPlungeTemplate = DecodeEscapes(m_info[47]);
  m_swapXY = m_info[7] == "Y";
  // A template that cannot be split does not end the loading: m_abort is set and the remaining
  // entries are still read.
  if (!SplitMoveTemplate()) m_abort = 1;
  // Replaces whatever LoadFamilyTemplates put in m_drawTemplate. A family's own text survives
  // because it was also written to entry 41.
  m_drawTemplate = DecodeEscapes(m_info[41]);
  if (!SplitDrawTemplate()) m_abort = 1;
  m_port = m_info[25];
  // Must come before the global port name and the queue lookup, so that a file job, which sets
  // m_lptOutput, shows LPT1 whatever port the record names.
  if (m_lptOutput) m_port = "LPT1";
  g_portName = m_port;
  // A queue of the print service as the port: the job goes to it raw.
  if (const std::string queue = QueueOfPort(m_port); !queue.empty() && !m_lptOutput) {
    // Overrides the spooler choice and printer name made earlier. EndJob later uses this flag to
    // finish through EndSpoolJob.
    m_useSpooler = 1;
    m_printerName = queue;
  }
  m_pageTemplate = DecodeEscapes(m_info[45]);
  for (int i = 0; i < 6; ++i) {
    std::string& s = m_info[52 + i];
    if (!s.empty()) {
      const auto eq = s.find('=');
      // Drops a label up to the first equals sign, so "Fast=VS30;" becomes "VS30;". As s is a
      // reference, the record itself is shortened too.
      if (eq != std::string::npos) s = s.substr(eq + 1);
    }
    m_speedOptions[i] = DecodeEscapes(s);
    ExpandPressure(m_speedOptions[i]);
  }
  m_baud = ToInt(m_info[26]);
  m_dataBits = static_cast<BYTE>(ToInt(m_info[27]));
  // The numbers are the Windows serial codes: 0 none, 1 odd, 2 even, 3 mark, 4 space. Unrecognised
  // text means no parity.
  m_parity = m_info[30] == "ODD" ? 1 : m_info[30] == "EVEN" ? 2 : m_info[30] == "MARK" ? 3
             : m_info[30] == "SPACE" ? 4 : 0;
  // Also Windows codes, not counts: 0 is one stop bit, 1 is one and a half, 2 is two.
  m_stopBits = m_info[29] == "1.5" ? 1 : m_info[29] == "2" ? 2 : 0;
  // Still in the record's unit here. The job start multiplies it by m_resolutionX and truncates,
  // so 100 at 40 becomes 4000.
  m_mediaLength = ToReal(m_info[24]);
  m_rebuildPaths = m_info[14] == "TRUE";
  // Read after the family step, which may have written entry 17 itself.
  m_repeatMode = m_info[17] == "REPEAT";
  m_outputIsFile = 0;
  m_lineState = 0;
  return true;
}

bool NDecoupe::LoadFamilyTemplates(PInformation& record) {
  CutEnvironment& env = CutEnv();
  const std::string family = record[16];
  m_isDika = family == "DIKA";
  m_addSpace = 0;
  m_isSumma = m_isApd = m_isRaven = m_isGraphtec = m_isRoland = m_isDgi = m_isIoline =
      m_isBrontel = m_isJsi = m_isMinicut = m_isRedsail = 0;
  // These families are driven through the USB setup and leave the function early. The flag is
  // assigned again further down for the remaining Graphtec families, which get the same templates
  // without that setup.
  m_isGraphtec = In(family, {"GLGRAPHTEC", "WISHBLADE", "CRAFTROBO", "GLGRAPHTECPRO",
                             "GLGRAPHTECPRO1"});
  m_isMinicut = family == "MINICUT";
  m_isRedsail = family == "REDSAIL";
  m_isDriverCutter = In(family, {"DROVAST", "REFINE", "SORVIC", "SORVIC240", "SORVIC330"});
  m_isGraphtecPro1 = family == "GLGRAPHTECPRO1";

  // Writes a family's output templates; the draw and page templates go into
  // the record too, the configuration reads them from there.
  auto apply = [&](const FamilyTemplates& t) {
    m_initString = t.init;
    m_moveTemplate = t.move;
    m_drawTemplate = t.draw;
    // Without this copy the family's draw text would be lost, since LoadCutterConfig later reloads
    // m_drawTemplate from entry 41. Entry 45 does the same for the page text.
    record[41] = t.draw;
    m_pageTemplate = t.page;
    record[45] = t.page;
    if (t.pressure) record[58] = t.pressure;
    m_endString = t.end;
    if (t.repeat >= 0) record[17] = t.repeat ? "REPEAT" : "";
    m_addSpace = t.addSpace;
    if (t.relativeMoves >= 0) m_relativeMoves = t.relativeMoves;
    if (t.spaceAfter) record[5] = t.spaceAfter;
    if (t.rolandLike >= 0) m_rolandLike = static_cast<BYTE>(t.rolandLike);
    if (t.addSpaceGap >= 0) m_addSpaceGap = t.addSpaceGap;
  };

  if (m_isRedsail) apply(kRedsail);
  if (m_isDriverCutter) {
    if (family == "SORVIC240") {
      m_useSpooler = 1;
      m_printerName = SelectDriverPlotter("TRENVO DC240", m_printerName);
      // Falls back to the fixed name when the selection returns a printer that does not contain
      // it.
      if (m_printerName.find("TRENVO DC240") == std::string::npos) m_printerName = "TRENVO DC240";
    } else if (family != "REFINE") {
      m_useSpooler = 1;
      if (m_printerName.find("TRENVO DC330") == std::string::npos) m_printerName = "TRENVO DC330";
    }
    apply(kDriverCutter);
    m_bufferWholeJob = 0;
    m_rollMode = 0;
    m_penDownPending = 1;
  }
  if (m_isGraphtec) {
    apply(kGraphtec);
    return SetupGraphtecUsb(&record);
  }
  m_isBrontel = family == "BRONTEL";
  // No templates are applied, so this family works with the record's own texts. BeginJob also
  // scales it by m_brontelResolution instead of the record's resolution.
  if (m_isBrontel) return true;
  m_isApd = family == "ADP" || family == "APD";
  m_isRaven = In(family, {"RAVEN", "CREATION", "THUNDERCUT"});
  m_isJsi = family == "JSI" || family == "KGM";
  m_isSumma = family == "SUMMA";
  m_isGraphtec = family == "GRAPHTEC" || family == "GRAPHTECPRO";
  m_isIoline = family == "IOLINE";
  m_isRoland = family == "ROLAND";
  m_isDgi = family == "DGI" || family == "CREATIVEPRO";
  m_isPreart = family == "PREART";

  if (m_isDika) apply(kDika);
  if (m_isSumma) {
    apply(kSumma);
    m_speedPrefix = "V";
    // Direct pipes are opened just for a live USB job; file output and spooled jobs fall through
    // and use the templates alone.
    if (record[25] == "USB" && !m_lptOutput && !m_useSpooler) {
      m_bufferWholeJob = 0;
      if (!Usb().SummaLibraryPresent(env.programFolder)) {
        env.Message("SUMMA usb Error SummaUSB.dll not found");
        return true;
      }
      m_hUsbLib = 1;
      m_hWritePipe = Usb().SummaOpenPipe(env.programFolder, "PIPE01");
      // Failing here stops the job at its start, before any output. Pipes that do open are held
      // until EndJob resets them.
      if (!m_hWritePipe) {
        env.Message("SUMMA usb Error please check your cable or open your cutter");
        return false;
      }
      m_hReadPipe = Usb().SummaOpenPipe(env.programFolder, "PIPE02");
      if (!m_hReadPipe) {
        env.Message("SUMMA usb Error please check your cable or open your cutter");
        return false;
      }
      return true;
    }
  }
  // The flags come from comparing one family name with different words, so at most one of these
  // calls runs and their order does not matter.
  if (m_isMinicut) apply(kMinicut);
  if (m_isRaven) apply(kRaven);
  if (m_isRoland) apply(kRoland);
  if (m_isPreart) apply(kPreart);
  if (m_isDgi) apply(kDgi);
  if (m_isGraphtec) apply(kGraphtec);
  if (m_isJsi) apply(kJsi);
  if (m_isIoline) apply(kIoline);
  if (m_isApd) {
    // The record's draw and page templates stay: the configuration reads them.
    m_initString = "IN;PU0,0;";
    m_moveTemplate = "PU;PR%x,%y;";
    m_drawTemplate = "PD%x,%y;";
    m_pageTemplate = "=!PG0;";
    m_endString = "PU;";
    m_addSpace = 0;
    // Holds unless record entry 5 says "YES", which LoadCutterConfig checks afterwards.
    m_relativeMoves = 1;
  }
  // A family name that matched nothing also arrives here, with the record's templates untouched
  // and m_addSpace at 0.
  return true;
}

