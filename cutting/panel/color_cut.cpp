#include "cutting/panel/color_cut.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "color/palette.h"
#include "cutting/engine/cut_env.h"
#include "cutting/engine/element_cut.h"
#include "cutting/engine/ndecoupe.h"
#include "cutting/engine/output_device.h"
#include "cutting/engine/usb_cutters.h"
#include "document/doc.h"
#include "geometry/scalcul.h"
#include "elements/shapes/registre.h"
#include "offset/path_commands.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace cutting {

namespace {

// The layer of the outlines that were white in the drawing, and the key the
// preparation gives them when it draws them black.
constexpr COLORREF kWhiteLayer = 0xFFFFFF;
constexpr int kWhiteOutlineKey = -9998;

// The panel's own messages and questions, in the program's language.
constexpr UINT kIdsNoPlotter = 2658;
constexpr UINT kIdsNothingSelected = 2448;
constexpr UINT kIdsUseRegistrationMarks = 2183001;

bool Is(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// One element of the cut list handed to the job: paths through the cut
// service's path cutting, every other element through its own sending. On
// an engraver a path also sends itself, once a pass, each pass deeper.
void SendElement(SElem* e, CCutInfo* info, NDecoupe* job) {
  if (auto* path = dynamic_cast<EPath*>(e); path && !(info && info->m_engraving)) {
    if (ElemCutService* service = GetElemCutService()) service->CutPath(job, path);
    return;
  }
  e->SendToCutter(info, 0, 0, job);
}

}  // namespace

FamilySetup SetupForFamily(const PInformation& record) {
  FamilySetup f;
  const std::string& family = record[16];
  const std::string& model = record[1];
  if (Is(family, {"REDSAIL", "REFINE", "SORVIC", "SORVIC240", "SORVIC330", "DROVAST"})) {
    f.isDrovast = family == "DROVAST";
    f.isRedsail = family == "REDSAIL";
    f.isSorvicGroup = !f.isDrovast && !f.isRedsail;
  }
  f.isCreativePro = family == "CREATIVEPRO";
  if (family == "MINICUT") {
    f.isMinicut = true;
    const auto at = model.find("MIGHTY");
    f.isMighty = at != std::string::npos && at > 0;
  }
  f.isBrontel = family == "BRONTEL";
  f.isJaguar = family == "JAGUARIII";
  if (f.isDrovast) {
    f.pressureMin = 1, f.pressureMax = 7, f.pressurePos = 1;
    f.speedMin = 1, f.speedMax = 7, f.speedPos = 2, f.speed = 2;
    f.showLandscape = false;
  } else if (f.isRedsail || f.isSorvicGroup) {
    f.pressureMin = 1, f.pressureMax = 600, f.pressurePos = 100;
    f.speedMin = 1, f.speedMax = 500, f.speedPos = 100, f.speed = 5;
    f.showLandscape = false;
  } else if (f.isCreativePro) {
    f.pressureMin = 31, f.pressureMax = 500, f.pressurePos = 100;
    f.speedMin = 1, f.speedMax = 80, f.speedPos = 30, f.speed = 30;
    f.showLandscape = false;
  } else if (f.isMinicut) {
    f.pressureMin = 1, f.pressureMax = 250, f.pressurePos = 100;
    f.speedMin = 1, f.speedMax = 7, f.speedPos = 3, f.speed = 5;
    f.showLandscape = false;
    f.invertSpeed = true;
  } else {
    // Every other family belongs to the Graphtec group.
    f.isGraphtec = true;
    f.useGraphtecUsb = family == "GLGRAPHTECPRO" || family == "GLGRAPHTECPRO1";
    f.pressureMin = 1, f.pressureMax = 33, f.pressurePos = 5;
    f.speedMin = 1, f.speedMax = f.useGraphtecUsb ? 40 : 10, f.speedPos = 5, f.speed = 5;
    f.showLandscape = true;
  }
  if (family == "WISHBLADE") f.isGraphtec = true;
  return f;
}

CColorCut::CColorCut(SDoc* doc, Hooks hooks) : m_doc(doc), m_hooks(std::move(hooks)) {}

CColorCut::~CColorCut() {
  if (m_job) Abort();
  m_job = nullptr;
  OnCancel();
  ClearLayerList();
  SDoc::DeleteListObjects(m_cutList);
  SDoc::DeleteListObjects(m_selectionList);
}

bool CColorCut::OnInitDialog() {
  CutEnvironment& env = CutEnv();
  env.WriteProfileInt("Cut", "SkipMini", 0);
  env.WriteProfileInt("Cut", "ScaleX", 0);
  env.WriteProfileInt("Cut", "ScaleY", 0);
  m_plotters.clear();
  int n = GetNbPlotter(env.programFolder);
  if (n == 0) {
    // No cutter installed yet: the model file is seeded with one model.
    SetupPlotter(env.programFolder);
    n = GetNbPlotter(env.programFolder);
  }
  for (int i = 0; i < n; ++i) {
    PInformation record;
    if (GetPlotterInfo(env.programFolder, i, &record)) m_plotters.push_back(record);
  }
  m_weed = env.ProfileInt("Cut", "UseWeed", 0);
  m_feedAfter = env.ProfileInt("Cut", "Avance", 1);
  m_weedSpacing = env.ProfileInt("Cut", "Weed", 1500) / 10000.0;
  m_knifeOffset = m_jobKnifeOffset = env.ProfileInt("Cut", "Offset", 0);
  m_speedControl = env.ProfileInt("Cut", "SpeedControl", 0);
  m_sortByPosition = env.ProfileInt("Cut", "Sort", 0);
  m_cutLinePanel = env.ProfileInt("Cut", "CutLinePannel", 0);
  m_moveToOrigin = env.ProfileInt("Cut", "Save Materiel", 0);
  // The router's depth, lift and speeds of the last session.
  m_zDown = env.ProfileInt("ROUTER", "ZD", 0) / 1000.0;
  env.routerDepth = m_zDown;
  env.routerLift = env.ProfileInt("ROUTER", "ZU", 0) / 1000.0;
  m_zSpeed = env.ProfileInt("ROUTER", "ZSpeed", 1);
  m_xySpeed = env.ProfileInt("ROUTER", "XYSpeed", 1);
  if (m_plotters.empty()) {
    env.Message(LoadStringId(kIdsNoPlotter).GetString());
    return false;
  }
  // The cutter chosen last, when it is still installed; the first one
  // otherwise.
  const std::string chosen = env.ProfileString("Cut", "Plotter", "");
  int index = 0;
  for (int i = 0; i < PlotterCount(); ++i)
    if (!chosen.empty() && m_plotters[static_cast<size_t>(i)][1] == chosen) index = i;
  SelectPlotter(index);
  // A Jaguar cutter: the micro-adjustment kept from its last registration,
  // and the drawing's registration marks used for the alignment when the
  // user says so.
  m_microX = m_microY = 0;
  if (m_family.isJaguar) {
    m_microX = env.ProfileInt("Cut", "MicroX", 0);
    m_microY = env.ProfileInt("Cut", "MicroY", 0);
    m_useRegistration = 0;
    double a = 0, b = 0;
    if (GetRegistrationMarks(a, b)) {
      if (AfxMessageBox(LoadStringId(kIdsUseRegistrationMarks), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        m_useRegistration = 1;
        env.WriteProfileInt("Cut", "UseWeed", 0);
        m_weed = 0;
      }
      if (m_hooks.redrawView) m_hooks.redrawView();
    }
  }
  m_cutportReady = false;
  m_zStep = env.ProfileInt("ROUTER", "ZStep", m_family.isBrontel ? 450 : 100);
  // The Brontel cutter is driven through its own library: without its
  // device there is nothing to cut with.
  if (m_family.isBrontel && !ConnectBrontel()) return false;
  // The family picture, and the Graphtec orientation when the cutter is on
  // USB (a serial cutter has no USB connection to be told about, and the
  // USB of a Brontel cutter is its own library's).
  const bool family = m_family.isSorvicGroup || m_family.isCreativePro || m_family.isDrovast ||
                      m_family.isRedsail || m_family.isMinicut;
  if (!m_family.useGraphtecUsb && !m_family.isBrontel && (family || OnUsbPort()))
    ApplyCutterOrientation(m_landscape != 0);
  // The width of the roll the last job was cut on, kept with the cut
  // settings in the display unit of that run (none before a first cut: the
  // cutter's own width stays).
  if (env.ProfileInt("PlotterInfo", "Materiel", -1) >= 0) {
    CCutInfo saved;
    saved.LoadSettings();
    if (saved.m_materialWidth > 0) m_materialWidth = saved.m_materialWidth;
  }
  return true;
}

bool CColorCut::ConnectBrontel() {
  Cutport& cutter = BrontelLibrary();
  const int opened = cutter.Open(this);
  if (opened != kCutportOpened) {
    m_cutportReady = false;
    // What is wrong, and what to do about it.
    unsigned id = 98960;
    if (opened == kCutportAccess) id = 98961;
    if (opened == kCutportBusy) id = 98962;
    if (opened == kCutportNoAnswer) id = 98963;
    CutEnv().Message(CutportText(id, cutter));
    return false;
  }
  m_cutportReady = true;
  m_pauseRequested = false;
  OnPressureEditChange(m_zStep);
  return true;
}

bool CColorCut::OnPlotterChosen(int index) {
  if (index < 0 || index >= PlotterCount() || m_job || m_finishing) return false;
  const int before = m_plotterIndex;
  const double zStepBefore = m_zStep;
  const int toFileBefore = m_toFile;
  // The cutter left is let go.
  if (m_cutportReady) {
    BrontelLibrary().Disconnect();
    m_cutportReady = false;
  }
  SelectPlotter(index);
  // The cutter taken is the one the panel opens on next time.
  auto keep = [this, index] {
    CutEnv().WriteProfileString("Cut", "Plotter", m_plotters[static_cast<size_t>(index)][1]);
    return true;
  };
  if (!m_family.isBrontel) return keep();
  m_zStep = CutEnv().ProfileInt("ROUTER", "ZStep", 450);
  m_toFile = 0;
  if (ConnectBrontel()) return keep();
  // No Brontel cutter to cut with: the cutter chosen before stays.
  if (before >= 0 && before != index) {
    SelectPlotter(before);
    m_zStep = zStepBefore;
    m_toFile = toFileBefore;
    if (m_family.isBrontel) ConnectBrontel();
  }
  return false;
}

void CColorCut::PollCutter() {
  if (!m_family.isBrontel || !m_cutportReady || m_job || m_finishing) return;
  Cutport& cutter = BrontelLibrary();
  if (cutter.Poll() || cutter.Connected()) return;
  m_cutportReady = false;
  CutEnv().Message(CutportText(98965, cutter));
}

int CColorCut::OnCutportMessage(unsigned message, int wParam, long lParam) {
  if (message == kCutportStatus) return OnCutportStatus(wParam, lParam);
  if (message == kCutportReady || message == kCutportCutting || message == kCutportIdle) return 1;
  return 0;
}

void CColorCut::SelectPlotter(int index) {
  if (index < 0 || index >= PlotterCount()) return;
  m_plotterIndex = index;
  const PInformation& s = m_plotters[static_cast<size_t>(index)];
  m_family = SetupForFamily(s);
  // The family's picture until the orientation chooses another; the media
  // picture comes with the row chosen.
  m_bmpCutter = m_family.isCreativePro ? 13 : m_family.isGraphtec ? 4877 : 0;
  m_bmpMedia = 0;
  m_graphtecDllPath = (std::filesystem::path(CutEnv().programFolder) /
                       (s[16] == "WISHBLADE" ? "GITKUSBP.DLL" : "CBGITKUSBP.DLL")).string();
  m_jogTotalX = m_jogTotalY = 0;
  m_routerRotate = s[19] == "YES";
  const bool wasRouter = m_isEngraver != 0;
  m_isEngraver = s[16] == "GRAVURE";
  // The router's lift is no count of cuts for the cutter taken after it
  // (the lift stays in the profile for the next router).
  if (wasRouter && !m_isEngraver) m_zUp = 1.0;
  // The blade orientation stroke is a short cut at the origin: the drag
  // knives of the families that need it start with it, the others (routers
  // and engravers among them, which would plunge it outside the work) send
  // none unless the user turned it on in the options.
  m_startOrientation = CutEnv().ProfileInt("Cut", "StartOrientationCouteau", StartOrientationDefault()) == 1;
  const double steps = std::atof(s[10].c_str());
  m_stepsPerMm = steps > 0 ? steps : 40.0;
  m_resolution = static_cast<int>(m_stepsPerMm);
  m_mediaLength = std::max(2.0, std::atof(s[24].c_str()));
  // The model's material width is a whole number of inches (a 12, 24 or
  // 48 inch cutter); the panel shows it in the display unit.
  const int width = std::atoi(s[23].c_str());
  m_materialWidth = InchesInDisplayUnit((width > 48 || width < 1) ? 12.0 : width);
  m_speedPos = m_family.speedPos;
  m_pressurePos = m_family.pressurePos;
  m_mediaSets.clear();
  m_mediaIndex = -1;
  LoadMediaSets();
  // The medium chosen last on this cutter; on a cutter never chosen on, the
  // last choice on any (the second of the list before any). Each family has
  // a list of its own, so one row number for every cutter would choose
  // another medium, or none, on the next cutter.
  const int stored = CutEnv().ProfileInt("Cut", CutterSettingKey("Media"), CutEnv().ProfileInt("Cut", "Media", 1));
  if (stored >= 0 && stored < static_cast<int>(m_mediaSets.size())) SelectMedia(stored);
  // No medium: the speed and pressure the user last set on this cutter,
  // when its family's sliders can show them.
  if (m_mediaIndex < 0) {
    const int speed = CutEnv().ProfileInt("Cut", CutterSettingKey("Speed"), m_speedPos);
    const int pressure = CutEnv().ProfileInt("Cut", CutterSettingKey("Pressure"), m_pressurePos);
    if (speed >= m_family.speedMin && speed <= m_family.speedMax) m_speedPos = speed;
    if (pressure >= m_family.pressureMin && pressure <= m_family.pressureMax) m_pressurePos = pressure;
  }
}

std::string CColorCut::CutterSettingKey(const char* what) const {
  const PInformation& s = m_plotters[static_cast<size_t>(m_plotterIndex)];
  std::string key = std::string(what) + " " + s[1] + " (" + s[16] + ")";
  // The settings file would not give back a key holding these.
  for (char& c : key)
    if (c == '=' || c == '\n' || c == '\r') c = ' ';
  return key;
}

// ---------------------------------------------------------------------------
// Media sets

namespace {
MediaFamily MediaFamilyOf(const FamilySetup& f) {
  MediaFamily m;
  m.drovast = f.isDrovast;
  m.redsail = f.isRedsail;
  m.sorvicGroup = f.isSorvicGroup;
  m.minicut = f.isMinicut;
  m.creativePro = f.isCreativePro;
  m.graphtec = f.isGraphtec;
  m.englishNames = GetStringLanguage() != CString("fr");
  return m;
}
}  // namespace

std::string CColorCut::MediaPath() const {
  return (std::filesystem::path(CutEnv().programFolder) / MediaFileName(MediaFamilyOf(m_family))).string();
}

void CColorCut::LoadMediaSets() {
  m_mediaWritable = true;
  std::string error;
  const MediaRead r = ReadMediaFile(MediaPath(), &m_mediaSets, &error);
  if (r == MediaRead::missing || r == MediaRead::empty) {
    WriteDefaultMediaSets();
  } else if (r == MediaRead::damaged) {
    // The rows read are shown; the file keeps what it holds.
    m_mediaWritable = false;
    CutEnv().Message(Windows1252(error));
  }
}

void CColorCut::WriteDefaultMediaSets() {
  const BuiltInMedia table = BuiltInMediaSets(MediaFamilyOf(m_family));
  const std::string path = (std::filesystem::path(CutEnv().programFolder) / table.fileName).string();
  if (!WriteMediaFile(path, table.rows, nullptr)) return;
  m_mediaSets.insert(m_mediaSets.end(), table.rows.begin(), table.rows.end());
}

void CColorCut::SaveMediaSets() {
  for (int i = static_cast<int>(m_mediaSets.size()) - 1; i >= 0; --i) {
    if (!m_mediaSets[static_cast<size_t>(i)].name.empty()) continue;
    m_mediaSets.erase(m_mediaSets.begin() + i);
    m_mediaIndex = m_mediaSets.empty() ? -1 : 0;
  }
  if (m_mediaWritable) {
    std::string error;
    if (!WriteMediaFile(MediaPath(), m_mediaSets, &error)) CutEnv().Message(Windows1252(error));
  }
  if (MediaChosen())
    ShowMediaPicture(m_mediaSets[static_cast<size_t>(m_mediaIndex)].kind);
  RememberMedia(m_mediaIndex);
}

AddMediaFamily CColorCut::AddMediaFamilyOf() const {
  AddMediaFamily f;
  if (m_family.isDrovast) {
    f.drovast = true;
  } else if (m_family.isCreativePro) {
    f.creativePro = true;
  } else if (m_family.isMinicut) {
    f.minicut = true;
  } else {
    f.redsail = m_family.isRedsail;
  }
  f.graphtecPro = m_family.useGraphtecUsb;
  return f;
}

void CColorCut::AddMedia(bool restoreDefaults, const MediaSet& row) {
  if (restoreDefaults) {
    WriteDefaultMediaSets();
    m_mediaWritable = true;  // asked for: the file is written again (the old one kept as .bak)
  }
  if (!row.name.empty()) m_mediaSets.push_back(row);
  // The file always holds the whole list: the rows the user had are not
  // left out when the built-in table is written again.
  if (restoreDefaults || !row.name.empty()) SaveMediaSets();
}

void CColorCut::SelectMedia(int index) {
  if (index < 0 || index >= static_cast<int>(m_mediaSets.size())) return;
  m_mediaIndex = index;
  MediaSet row = m_mediaSets[static_cast<size_t>(index)];
  // The panel gets values its sliders can show; the row keeps its own.
  if ((m_family.isRedsail || m_family.isSorvicGroup || m_family.isCreativePro) && row.speed > 500) row.speed = 300;
  if (m_family.isMinicut) {
    if (row.pressure > 450) row.pressure = 250;
    if (row.speed > 7) row.speed = 7;
  }
  m_pressurePos = row.pressure;
  m_speedPos = row.speed;
  m_knifeOffset = m_jobKnifeOffset = row.knifeOffset;
  ShowMediaPicture(row.kind);
  RememberMedia(index);
}

void CColorCut::RememberMedia(int index) {
  CutEnv().WriteProfileInt("Cut", CutterSettingKey("Media"), index);
  CutEnv().WriteProfileInt("Cut", "Media", index);
}

void CColorCut::ShowMediaPicture(int kind) {
  if (m_family.isMinicut || m_family.isCreativePro) {
    ShowToolPicture(kind);
    return;
  }
  const bool redsailGroup = m_family.isRedsail || m_family.isSorvicGroup || m_family.isDrovast;
  switch (kind) {
    case 1:
      m_bmpMedia = redsailGroup ? 4903 : 3906;
      m_jobKnifeOffset = 0;
      break;
    case 2: m_bmpMedia = redsailGroup ? (m_family.isDrovast ? 61496 : 4228) : 4038; break;
    case 3: m_bmpMedia = redsailGroup ? 4887 : 4879; break;
    case 4: m_bmpMedia = redsailGroup ? 12 : 4041; break;
    case 5: m_bmpMedia = redsailGroup ? 8 : 0; break;
    default: break;  // the picture stays
  }
}

void CColorCut::ShowToolPicture(int kind) {
  static const int kTools[] = {4903, 4970, 16, 17, 4977, 4977, 4977, 4968, 6};
  if (kind >= 0 && kind <= 8) m_bmpMedia = kTools[kind];
}

void CColorCut::RenameMedia(const std::string& name) {
  if (!MediaChosen()) return;
  m_mediaSets[static_cast<size_t>(m_mediaIndex)].name = name;
  SaveMediaSets();
}

void CColorCut::SetMediaKnifeOffset(int offset) {
  if (!MediaChosen()) return;
  if (offset > 55) offset = 35;
  m_knifeOffset = offset;
  m_mediaSets[static_cast<size_t>(m_mediaIndex)].knifeOffset = offset;
  SaveMediaSets();
}

void CColorCut::SetKnifeOffset(int offset) {
  if (MediaChosen()) {
    SetMediaKnifeOffset(offset);
    return;
  }
  m_knifeOffset = offset;
}

// ---------------------------------------------------------------------------
// Opening and closing

void CColorCut::OpenPanel() {
  if (m_open || m_doc == nullptr) return;
  m_savedPositions = m_doc->m_undoLabels;
  m_savedX = m_doc->m_undoStep;
  m_savedY = m_doc->m_redoSteps;
  m_savedModified = m_doc->IsModified();
  m_doc->HoldElements();
  m_open = true;
  RefreshLayers(false);
  ReadLayerColors();
  m_allLayerColors = m_layerColors;
  m_selectedColors.clear();
  m_currentLayer = -1;
  m_allColors = 1;
  m_rotated = m_mirrored = 0;
  // A job aligned on the drawing's registration marks starts at their
  // origin, upright and without the weeding frame.
  if (m_useRegistration) {
    m_moveToOrigin = 1;
    m_weed = 0;
    m_landscape = 0;
  }
  if (m_rotate || m_mirror || m_moveToOrigin) ApplyOrientation();
  UpdateJobSizeText();
}

bool CColorCut::OnCancel() {
  if (m_job || m_finishing) return false;
  StopHeadBeforeClosing();
  if (m_cutportReady) {
    if (BrontelLibrary().Connected()) BrontelLibrary().Disconnect();
    m_cutportReady = false;
  }
  if (!m_open || m_doc == nullptr) return true;
  CutEnv().WriteProfileInt("ROUTER", "ZSpeed", m_zSpeed);
  CutEnv().WriteProfileInt("ROUTER", "XYSpeed", static_cast<int>(m_xySpeed));
  CutEnv().WriteProfileInt("Cut", "Avance", m_feedAfter);
  CutEnv().WriteProfileInt("Cut", "UseWeed", m_weed);
  CutEnv().WriteProfileInt("Cut", "Offset", m_knifeOffset);
  ClearLayerList();
  SDoc::DeleteListObjects(m_cutList);
  SDoc::DeleteListObjects(m_selectionList);
  // The cutting copies go; the drawing comes back in its own order, with
  // nothing selected or moved that was not before.
  SDoc::DeleteListObjects(m_doc->m_elements);
  m_doc->m_elements.splice(m_doc->m_elements.end(), m_doc->m_holdList);
  m_doc->m_undoLabels = m_savedPositions;
  m_doc->m_undoStep = m_savedX;
  m_doc->m_redoSteps = m_savedY;
  m_doc->SetModifiedFlag(m_savedModified);
  m_savedPositions.clear();
  m_open = false;
  if (m_hooks.redrawView) m_hooks.redrawView();
  return true;
}

void CColorCut::Detach() {
  ClearLayerList();
  SDoc::DeleteListObjects(m_cutList);
  m_doc = nullptr;
  m_open = false;
}

// ---------------------------------------------------------------------------
// Layers

void CColorCut::RefreshLayers(bool clearFirst) {
  if (clearFirst) {
    SDoc::DeleteListObjects(m_doc->m_elements);
    ClearLayerList();
  }
  m_doc->CollectColorCutPaths(m_doc->m_holdList, m_doc->m_elements, false);
  // The layer list is a copy of these copies before their preparation. It is
  // read only when "Selected objects" is unticked, and the held drawing does
  // not change while the panel is open: it is made from it then, the same
  // way, instead of the whole drawing copied twice on every opening.
  m_layerListFromHeld = true;
  m_doc->PrepareColorCut();
}

SElemList& CColorCut::LayerList() {
  if (m_layerListFromHeld) {
    m_layerListFromHeld = false;
    SElemList copies;
    m_doc->CollectColorCutPaths(m_doc->m_holdList, copies, false);
    m_doc->CollectColorCutPaths(copies, m_layerList, false);
    SDoc::DeleteListObjects(copies);
  }
  return m_layerList;
}

void CColorCut::ClearLayerList() {
  SDoc::DeleteListObjects(m_layerList);
  m_layerListFromHeld = false;
}

void CColorCut::ReadLayerColors() {
  m_layerColors.clear();
  m_doc->CollectDrawingColors(m_layerColors, 0, 0);
}

bool CColorCut::IsColorSelected(COLORREF c) const {
  return std::find(m_selectedColors.begin(), m_selectedColors.end(), c) != m_selectedColors.end();
}

void CColorCut::AddSelectedColor(COLORREF c) {
  if (!IsColorSelected(c)) m_selectedColors.push_back(c);
}

void CColorCut::SetSwatchGeometry(int left, int top, int size) {
  m_swatchLeft = left;
  m_swatchTop = top;
  m_swatchSize = std::max(1, size);
}

int CColorCut::SwatchEnd() const {
  return std::min(m_swatchFirst + m_swatchVisible, static_cast<int>(m_layerColors.size()));
}

void CColorCut::ScrollSwatches(int delta) {
  const int count = static_cast<int>(m_layerColors.size());
  m_swatchFirst = std::clamp(m_swatchFirst + delta, 0, std::max(0, count - m_swatchVisible));
}

RECT CColorCut::SwatchRect(int k) const {
  RECT r;
  r.left = m_swatchLeft + (k + 1) * (m_swatchSize + 3);
  r.top = m_swatchTop;
  r.right = r.left + m_swatchSize;
  r.bottom = r.top + m_swatchSize;
  return r;
}

int CColorCut::SwatchIndexAt(int x, int y) const {
  for (int i = m_swatchFirst; i < SwatchEnd(); ++i) {
    const RECT r = SwatchRect(i - m_swatchFirst);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

CString CColorCut::ColorName(COLORREF c) const {
  ColorPalette palette;
  std::vector<PalInfo> entries = m_doc ? m_doc->OwnFrameBlock().m_palette : std::vector<PalInfo>();
  if (entries.empty()) CChildFrameBlock::FillBuiltInPalette(entries);
  palette.SetPalette(entries);
  return palette.GetColorName(c);
}

bool CColorCut::HoverSwatchAt(int x, int y) {
  const int i = SwatchIndexAt(x, y);
  CString text;
  if (i >= 0)
    text = ColorName(m_layerColors[static_cast<size_t>(i)]);
  else if (!m_selectedColors.empty())
    text = ColorName(m_selectedColors.front());
  if (text == m_colorNameText) return false;
  m_colorNameText = text;
  return true;
}

void CColorCut::ClickSwatch(int x, int y, bool shift) {
  const int i = SwatchIndexAt(x, y);
  if (!shift) {
    m_selectedColors.clear();
    m_currentLayer = -1;
    if (i != -1) m_selectedColors.push_back(m_layerColors[static_cast<size_t>(i)]);
  } else if (i != -1) {
    AddSelectedColor(m_layerColors[static_cast<size_t>(i)]);
  }
  if (i < 0 || i == m_currentLayer) return;
  m_currentLayer = i;
  m_allColors = 0;
  RebuildFromSelection();
}

void CColorCut::RebuildFromSelection() {
  if (!m_open) return;
  RebuildCopies();
  PlaceAgain();
}

void CColorCut::RebuildCopies() {
  if (m_selectedColors.empty()) {
    RefreshLayers(true);
    return;
  }
  SDoc::DeleteListObjects(m_doc->m_elements);
  if (m_selectionOnly) {
    // Only the colours of the objects the panel was opened on: white takes
    // the outlines that were white before the preparation blackened them.
    for (COLORREF c : m_selectedColors) {
      if (c == kWhiteLayer)
        SDoc::CopyGroup(m_selectionList, m_doc->m_elements, kWhiteOutlineKey);
      else
        m_doc->CollectPathsOfColor(m_selectionList, m_doc->m_elements, c, false);
    }
    m_doc->PrepareColorCut();
    return;
  }
  for (size_t k = 0; k < m_selectedColors.size(); ++k)
    m_doc->CollectPathsOfColor(m_doc->m_holdList, m_doc->m_elements, m_selectedColors[k],
                               k + 1 != m_selectedColors.size());
  ClearLayerList();
  for (size_t k = 0; k < m_selectedColors.size(); ++k)
    m_doc->CollectPathsOfColor(m_doc->m_elements, m_layerList, m_selectedColors[k], true);
  m_doc->PrepareColorCut();
}

void CColorCut::PlaceAgain() {
  // New copies: the orientation and the place on the material again.
  m_rotated = m_mirrored = 0;
  ApplyOrientation();
  if (m_hooks.redrawView) m_hooks.redrawView();
}

void CColorCut::OnAllColors() {
  if (!m_open) return;
  m_selectedColors.clear();
  m_layerColors = m_allLayerColors;
  m_allColors = 1;
  m_selectionOnly = 0;
  RefreshLayers(true);
  m_currentLayer = -1;
  PlaceAgain();
}

// ---------------------------------------------------------------------------
// Options

int CColorCut::StartOrientationDefault() const {
  if (m_plotterIndex < 0) return 0;
  const std::string& family = m_plotters[static_cast<size_t>(m_plotterIndex)][16];
  return m_family.isBrontel || Is(family, {"RAVEN", "CREATION", "JSI", "SEIKITECH", "MINICUT", "REDSAIL"}) ? 1 : 0;
}

ExtraOptions CColorCut::LoadOptions() {
  CutEnvironment& env = CutEnv();
  ExtraOptions o;
  const std::string family = m_plotterIndex >= 0 ? m_plotters[static_cast<size_t>(m_plotterIndex)][16] : "";
  m_resolution = env.ProfileInt("Resolution", "Cut Resolution", family == "BRONTEL" ? 1 : 3);
  o.upRollSpeed = env.ProfileInt("Cut", "UproolSpeed", 1);
  o.downRollSpeed = 0;
  o.knifeOffset = m_knifeOffset;
  o.useSpooler = env.ProfileInt("Spooler", "UseSpooler", 0);
  o.panelOverlap = env.ProfileInt("Overlap", "Overlap", 0) / 1000.0;
  o.passes = env.ProfileInt("ROUTER", "NbPasse", 1);
  o.weedDistance = env.ProfileInt("Cut", "Weed", 1500) / 10000.0;
  o.curveResolution = static_cast<int>(m_resolution);
  // The router's depth and lift are not shown in the options: they stay
  // the panel's own (what the panel shows and the cut uses), so that OK
  // keeps them instead of taking back those last stored.
  o.routerDepth = m_zDown;
  o.routerLift = m_zUp;
  o.zStep = env.ProfileInt("ROUTER", "ZStep", 100);
  o.sortByPosition = env.ProfileInt("Cut", "Sort", 0);
  o.panelCutLine = env.ProfileInt("Cut", "CutLinePannel", 0);
  o.moveMaterialToOrigin = env.ProfileInt("Cut", "Save Materiel", 0);
  o.startOrientation = env.ProfileInt("Cut", "StartOrientationCouteau", StartOrientationDefault());
  o.speedControl = env.ProfileInt("Cut", "SpeedControl", 0);
  m_cutLinePanel = o.panelCutLine;
  m_sortByPosition = o.sortByPosition;
  m_moveToOrigin = o.moveMaterialToOrigin;
  return o;
}

void CColorCut::ApplyOptions(const ExtraOptions& o) {
  CutEnvironment& env = CutEnv();
  env.WriteProfileInt("Cut", "Prefeed", 0);
  env.WriteProfileInt("Cut", "UproolSpeed", o.upRollSpeed);
  env.WriteProfileInt("Cut", "DnroolSpeed", o.downRollSpeed);
  m_jobKnifeOffset = m_knifeOffset = o.knifeOffset;
  env.WriteProfileInt("Cut", "Offset", o.knifeOffset);
  env.routerDepth = o.routerDepth;
  env.routerLift = o.routerLift;
  m_weedSpacing = o.weedDistance;
  m_resolution = o.curveResolution;
  env.WriteProfileInt("ROUTER", "NbPasse", std::max(1, o.passes));
  env.WriteProfileInt("Overlap", "Overlap", static_cast<int>(o.panelOverlap * 1000));
  env.WriteProfileInt("ROUTER", "ZStep", o.zStep);
  env.WriteProfileInt("Spooler", "UseSpooler", o.useSpooler);
  env.WriteProfileInt("Cut", "UseSplitPath", 0);
  m_zUp = o.routerLift;
  m_zDown = o.routerDepth;
  env.WriteProfileInt("ROUTER", "ZD", static_cast<int>(o.routerDepth * 1000));
  // A cutter's field holds its count of tracings: the router's lift kept
  // for the next router stays as typed there.
  if (m_isEngraver) env.WriteProfileInt("ROUTER", "ZU", static_cast<int>(o.routerLift * 1000));
  env.WriteProfileInt("Cut", "StartOrientationCouteau", o.startOrientation);
  m_startOrientation = o.startOrientation == 1;
  env.WriteProfileInt("Resolution", "Cut Resolution", static_cast<int>(m_resolution));
  env.WriteProfileInt("Cut", "Sort", o.sortByPosition);
  env.WriteProfileInt("Cut", "CutLinePannel", o.panelCutLine);
  env.WriteProfileInt("Cut", "Save Materiel", o.moveMaterialToOrigin);
  env.WriteProfileInt("Cut", "Weed", static_cast<int>(o.weedDistance * 10000));
  env.WriteProfileInt("Cut", "SpeedControl", o.speedControl);
  m_speedControl = o.speedControl;
  m_sortByPosition = o.sortByPosition;
  m_cutLinePanel = o.panelCutLine;
  m_moveToOrigin = o.moveMaterialToOrigin;
  if (m_open) {
    // The copies are made again from the drawing with the new settings.
    RefreshLayers(true);
    m_selectedColors.clear();
    m_layerColors = m_allLayerColors;
    m_currentLayer = -1;
    m_allColors = 1;
    PlaceAgain();
  }
}

// ---------------------------------------------------------------------------
// Placement, panels and overlay

double InchesInDisplayUnit(double inches) { return inches * UnitsPerInch(CutEnv().unitMode); }

namespace {

CRect Normalised(CRect r) {
  r.NormalizeRect();
  return r;
}

// Where a cutting station puts the corner of its selection on the material
// (document units).
constexpr int kStationCorner = 1250;

}  // namespace

void CColorCut::MoveJobToOrigin(bool enlargeByWeed) {
  if (!m_open || m_doc == nullptr) return;
  m_jobRect = Normalised(m_doc->GetDocumentBounds(false, false));
  if (enlargeByWeed) {
    const int g = static_cast<int>(m_weedSpacing * 10000);
    m_jobRect.InflateRect(g, g);
  }
  int x = m_jobRect.left, y = m_jobRect.top;
  if (!m_useRegistration) x -= 200, y -= 200;
  if (m_family.isJaguar) x -= m_microX, y -= m_microY;
  m_doc->MoveAllElements(x, y, 0, 0, false);
}

void CColorCut::RotateJob() {
  if (!m_open || m_doc == nullptr) return;
  const CRect r = Normalised(m_doc->GetDocumentBounds(false, false));
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  m_doc->SelectAll();
  m_doc->RotateSelection(cx, cy, m_rotated ? -M_PI / 2 : M_PI / 2, 0);
  m_doc->ClearSelection();
  m_jobRect = Normalised(m_doc->GetDocumentBounds(false, false));
  if (m_moveToOrigin) MoveJobToOrigin(m_weed != 0);
  UpdateJobSizeText();
  if (m_hooks.redrawView) m_hooks.redrawView();
}

void CColorCut::MirrorJob() {
  if (!m_open || m_doc == nullptr) return;
  m_doc->SelectAll();
  m_doc->MirrorSelection(8, 0);
  m_doc->ClearSelection();
  m_jobRect = Normalised(m_doc->GetDocumentBounds(false, false));
  UpdateJobSizeText();
  if (m_hooks.redrawView) m_hooks.redrawView();
}

void CColorCut::ApplyOrientation() {
  if (!m_open || m_doc == nullptr) return;
  if (m_mirrored) MirrorJob();
  if (m_rotated) RotateJob();  // by -pi/2: undoes the applied rotation
  m_mirrored = m_rotated = 0;
  if (m_rotate) {
    RotateJob();
    m_rotated = 1;
  }
  if (m_mirror) {
    MirrorJob();
    m_mirrored = 1;
  }
  if (m_moveToOrigin || m_useRegistration) MoveJobToOrigin(!m_useRegistration);
  UpdateJobSizeText();
  if (m_hooks.redrawView) m_hooks.redrawView();
}

void CColorCut::UpdateJobSizeText() {
  if (m_doc == nullptr) return;
  // A cutting station cuts the selection: its size is the job's.
  m_jobRect = Normalised(CutEnv().cutStationMode ? m_doc->GetSelectionBounds(false, 0, false)
                                                 : m_doc->GetDocumentBounds(false, false));
  const double k = UnitsPerInch(CutEnv().unitMode);
  m_jobWidth = m_jobRect.right / 10000.0 * k;
  m_jobHeight = m_jobRect.bottom / 10000.0 * k;
  CString w, h;
  SCalcul::FormatDecimals(w, m_jobWidth, 2);
  SCalcul::FormatDecimals(h, m_jobHeight, 2);
  m_sizeText = std::string(w.GetString()) + "   x   " + h.GetString();
}

int CColorCut::ComputePanels(int& rows, int& columns) {
  rows = columns = 0;
  m_panelCodes.clear();
  if (m_doc == nullptr) return 0;
  if (m_materialWidth < 2) m_materialWidth = InchesInDisplayUnit(12.0);
  const double width = std::max(1.0, m_materialWidth * 10000 / UnitsPerInch(CutEnv().unitMode));
  const double length = m_mediaLength * 10000;
  m_jobRect = Normalised(m_doc->GetDocumentBounds(false, false));
  rows = static_cast<int>(m_jobRect.bottom / width);
  columns = static_cast<int>(m_jobRect.right / length);
  rows = std::max(0, rows);
  columns = std::max(0, columns);
  m_mediaRect = CRect(0, 0, static_cast<int>(std::min(length, 2.0e9)), static_cast<int>(width));
  // A cutting station cuts its selection whole: no panel to choose.
  if ((rows > 0 || columns > 0) && !CutEnv().cutStationMode)
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= columns; ++c) m_panelCodes.push_back(r * 100 + c + 101);
  // Chosen panels that no longer exist are dropped.
  std::erase_if(m_selectedPanels, [this](int code) {
    return std::find(m_panelCodes.begin(), m_panelCodes.end(), code) == m_panelCodes.end();
  });
  m_panelRows = rows;
  m_panelColumns = columns;
  return rows * columns;
}

std::vector<CColorCut::PanelCell> CColorCut::PanelCells() const {
  std::vector<PanelCell> cells;
  if (m_panelRows <= 0 && m_panelColumns <= 0) return cells;
  const int w = m_mediaRect.Width(), h = m_mediaRect.Height();
  for (int r = 0; r <= m_panelRows; ++r)
    for (int c = 0; c <= m_panelColumns; ++c)
      cells.push_back({CRect(c * w, r * h, (c + 1) * w, (r + 1) * h), r * 100 + c + 101});
  return cells;
}

CRect CColorCut::WeedFrame() const {
  if (m_doc == nullptr) return CRect();
  CRect r = Normalised(m_doc->GetDocumentBounds(false, false));
  const int g = static_cast<int>(m_weedSpacing * 10000);
  r.InflateRect(g, g);
  return r;
}

int CColorCut::PanelNeighbours(int code) const {
  auto listed = [this](int c) {
    return std::find(m_panelCodes.begin(), m_panelCodes.end(), c) != m_panelCodes.end();
  };
  return (listed(code + 100) ? 1 : 0) + (listed(code - 100) ? 2 : 0);
}

bool CColorCut::OnSelectionOnly(bool tick) {
  if (!m_open || m_doc == nullptr) return false;
  if (tick) {
    std::vector<SElem*> chosen;
    for (SElem* e : m_doc->m_elements)
      if (!e->m_erased && e->IsSelected()) chosen.push_back(e);
    if (chosen.empty()) {
      m_selectionOnly = 0;
      CutEnv().Message(LoadStringId(kIdsNothingSelected).GetString());
      return false;
    }
    m_allColors = 0;
    SDoc::DeleteListObjects(m_selectionList);
    for (SElem* e : chosen) m_selectionList.push_back(e->Clone());
    SDoc::DeleteListObjects(m_doc->m_elements);
    for (SElem* e : m_selectionList) m_doc->m_elements.push_back(e->Clone());
    m_doc->ClearSelection();
    if (m_moveToOrigin) MoveJobToOrigin(m_weed != 0);
    ReadLayerColors();
    m_selectedColors.clear();
    m_selectionOnly = 1;
  } else {
    SDoc::DeleteListObjects(m_doc->m_elements);
    m_doc->CollectColorCutPaths(LayerList(), m_doc->m_elements, false);
    m_doc->PrepareColorCut();
    m_doc->ClearSelection();
    m_selectionOnly = 0;
    m_rotated = m_mirrored = 0;
    ApplyOrientation();
    ReadLayerColors();
    m_selectedColors.clear();
  }
  m_swatchFirst = 0;
  UpdateJobSizeText();
  if (m_hooks.redrawView) m_hooks.redrawView();
  return true;
}

void CColorCut::SortCutPaths() {
  if (!m_open || m_doc == nullptr) return;
  // Stable: elements with the same left side keep their drawing order.
  std::vector<SElem*> order(m_doc->m_elements.begin(), m_doc->m_elements.end());
  auto left = [](SElem* e) {
    CRect r;
    e->GetBounds(&r, FALSE);
    return std::min(r.left, r.right);
  };
  std::stable_sort(order.begin(), order.end(), [&](SElem* a, SElem* b) { return left(a) < left(b); });
  m_doc->m_elements.clear();
  // A cutting station keeps only the selected copies.
  const bool selectedOnly = CutEnv().cutStationMode;
  for (SElem* e : order) {
    if (selectedOnly && !e->IsSelected()) {
      delete e;
      continue;
    }
    m_doc->m_elements.push_back(e);
  }
}

// ---------------------------------------------------------------------------
// Cut settings and the run

void CColorCut::FillCutInfo(CCutInfo& info) const {
  CutEnvironment& env = CutEnv();
  RECT bounds{};
  if (m_doc) {
    const CRect r = m_doc->GetDocumentBounds(false, false);
    bounds = {r.left, r.top, r.right, r.bottom};
  }
  info.m_jobRect = bounds;
  info.m_weed = m_weed;
  info.m_resolution = m_resolution;
  info.m_materialWidth = m_materialWidth;
  info.m_feedAfterCut = m_feedAfter;
  info.m_weedSpacing = m_weedSpacing;
  info.m_pressure = (m_pressurePos > 5000 || m_pressurePos < 0) ? 100 : m_pressurePos;
  info.m_speed = m_family.invertSpeed ? 8 - m_speedPos : m_speedPos;
  info.m_option = m_toolIndex;
  info.m_passes = std::max(1, env.ProfileInt("ROUTER", "NbPasse", 1));
  info.m_engraving = m_isEngraver ? 1 : 0;
  // Unless "Use depth object" is ticked, the panel's passes and depth
  // replace those of the elements.
  info.m_noDepthObject = m_useDepthObject ? 0 : 1;
  info.m_depth = m_zDown;
  info.m_engraveHeight = m_zUp;
  // A router is told its speeds when its port opens.
  info.m_xySpeed = static_cast<int>(m_xySpeed);
  info.m_zSpeed = m_zSpeed;
  info.m_flag89 = m_isEngraver ? 1 : 0;
  info.m_allColours = 1;  // the element list holds the chosen layers only
  info.m_panel = -1;
}

bool CColorCut::Pump() {
  // The window's events run about every 20 ms while a job is written, and
  // between every piece of a drain.
  const bool draining = m_job != nullptr && m_job->m_draining != 0;
  const auto now = std::chrono::steady_clock::now();
  if (m_hooks.pump && (draining || now - m_lastPump >= std::chrono::milliseconds(20))) {
    m_lastPump = now;
    m_hooks.pump(draining);
  }
  return m_abortRequested;
}

std::unique_ptr<NDecoupe> CColorCut::MakeJob(CCutInfo* info, int adjacentNext) {
  CutEnvironment& env = CutEnv();
  auto job = std::make_unique<NDecoupe>(info, 10000, env.unitMode, m_plotterIndex + 1, adjacentNext, 0);
  job->m_penDownPending = m_startOrientation ? 1 : 0;
  // A Brontel job counts in the cutter's own steps, which its library and
  // the cutter take.
  job->m_brontelResolution = kBrontelStepsPerInch;
  // The knife offset typed on the panel goes to every job, file or cutter.
  job->m_addSpaceGap = m_knifeOffset;
  job->m_pumpMessages = [this] { return Pump(); };
  return job;
}

CColorCut::RunResult CColorCut::RunJob(CCutInfo& info, NDecoupe& job, const std::string& path,
                                       int passes) {
  CutEnvironment& env = CutEnv();
  const int started = path.empty() ? job.BeginJob(&info, 10000, 0) : job.BeginFileJob(path, &info, 10000);
  RunResult result = RunResult::sent;
  if (started == 1) {
    // The rows of a panel job move up by the panel overlap while it is sent.
    int shift = 0;
    if (info.m_panel > 100) {
      const double overlap = env.ProfileInt("Overlap", "Overlap", 0) / 1000.0;
      shift = static_cast<int>((info.m_panel / 100 - 1) * overlap * 10000);
    }
    if (shift > 0) m_doc->MoveAllElements(0, 0, 0, shift, false);
    SDoc::DeleteListObjects(m_cutList);
    // A cutting station sends the whole-material job of its selection only,
    // its corner at (1250, 1250) on the material.
    const bool station = CutEnv().cutStationMode && path.empty() && info.m_panel == -1;
    m_doc->CollectColorCutPaths(m_doc->m_elements, m_cutList, station);
    if (station) {
      const CRect selection = Normalised(m_doc->GetSelectionBounds(false, 0, false));
      m_doc->MoveList(m_cutList, selection.left, selection.top, kStationCorner, kStationCorner);
    }
    if (shift > 0) m_doc->MoveAllElements(0, shift, 0, 0, false);
    for (int pass = 1; pass <= passes && !job.m_abort; ++pass) {
      env.currentPass = pass;
      for (SElem* e : m_cutList) {
        if (job.m_abort || m_abortRequested) break;
        if (!e->m_erased) SendElement(e, &info, &job);
      }
      if (m_abortRequested && !job.m_abort) job.RequestAbort();
    }
    SDoc::DeleteListObjects(m_cutList);
  } else {
    // A cut file that could not be made is said here (the job leaves that
    // to its caller); a cutter that could not be started the job has said.
    if (job.m_fileNotMade) env.Message(job.m_lastError);
    result = RunResult::failed;
  }
  if (m_abortRequested && !job.m_abort) job.RequestAbort();
  job.EndJob(&info, true);
  // Stopped by the user, or by the output failing (a cutter unplugged or
  // switched off, said by the job): neither is a cut done.
  if ((job.m_abort || m_abortRequested) && result == RunResult::sent)
    result = job.m_userAbort || m_abortRequested ? RunResult::aborted : RunResult::failed;
  if (!job.m_lastError.empty()) m_lastError = job.m_lastError;
  return result;
}

CColorCut::RunResult CColorCut::OnOK() {
  // A run while a job is being written sends nothing: the job in progress
  // is neither reused nor deleted.
  if (m_job || m_finishing) return RunResult::busy;
  if (m_plotterIndex < 0) return RunResult::noPlotter;
  m_lastError.clear();
  m_abortRequested = false;
  if (GetElemCutService() == nullptr) InstallElementCut();
  // A Graphtec cutter takes the panel's pressure and speed first.
  SendForceAndSpeed();
  // A job larger than the material is cut panel by panel: the panel to cut
  // is asked for, and with none chosen nothing is cut.
  auto listed = [this](int code) {
    return std::find(m_panelCodes.begin(), m_panelCodes.end(), code) != m_panelCodes.end();
  };
  auto chosen = [this](int code) {
    return std::find(m_selectedPanels.begin(), m_selectedPanels.end(), code) != m_selectedPanels.end();
  };
  if (!m_panelCodes.empty()) {
    SendForceAndSpeed();
    const CRect job = Normalised(m_doc ? m_doc->GetDocumentBounds(false, false) : CRect());
    const int code = m_hooks.choosePanel ? m_hooks.choosePanel(RECT{job.left, job.top, job.right, job.bottom}) : -1;
    if (code != -1 && listed(code) && !chosen(code)) m_selectedPanels.push_back(code);
    if (std::none_of(m_panelCodes.begin(), m_panelCodes.end(), chosen)) {
      CutEnv().Message(LoadStringId(2710).GetString());
      return RunResult::noPanel;
    }
  }
  if (m_sortByPosition) SortCutPaths();
  CutEnvironment& env = CutEnv();
  CCutInfo info;
  FillCutInfo(info);
  // An engraver cuts each path in as many steps down as "# steps:" says;
  // "NbPasse" is the number of times the whole job is sent.
  if (info.m_engraving) {
    const int steps = std::isnan(m_zStep) ? 0 : static_cast<int>(m_zStep);
    info.m_passes = steps > 0 ? steps : 1;
  }
  const int passes = std::max(1, env.ProfileInt("ROUTER", "NbPasse", 1));
  // A cutter whose port is "FILE:" writes every cut to a file, as the
  // panel's "Écrire sur fichier" does.
  const bool toFile =
      m_toFile || IsFilePort(m_plotters[static_cast<size_t>(m_plotterIndex)][25]);
  const int buffered = toFile ? 0 : env.ProfileInt("Spooler", "UseSpooler", 0);
  env.routerLift = m_zUp;
  env.currentPass = 1;
  RunResult result = RunResult::sent;

  // Panel jobs: every chosen panel, in list order, each its own job.
  std::vector<int> panels;
  for (int code : m_panelCodes)
    if (chosen(code)) panels.push_back(code);
  if (!panels.empty()) {
    const int savedFeed = info.m_feedAfterCut;
    for (size_t i = 0; i < panels.size(); ++i) {
      const bool last = i + 1 == panels.size();
      info.m_feedAfterCut = last ? savedFeed : 1;
      const int adjacentNext = !last && panels[i + 1] == panels[i] + 1 ? 1 : 0;
      info.m_panel = panels[i];
      std::string path;
      if (toFile) {
        path = m_hooks.askCutFile ? m_hooks.askCutFile() : std::string();
        if (path.empty()) {
          result = RunResult::cancelled;
          break;
        }
      }
      auto job = MakeJob(&info, adjacentNext);
      m_job = job.get();
      job->m_speedDelay = m_speedControl;
      job->m_panelLines = m_cutLinePanel ? PanelNeighbours(panels[i]) : 0;
      job->m_bufferWholeJob = buffered;
      result = RunJob(info, *job, path, 1);
      m_job = nullptr;
      if (result != RunResult::sent) break;
    }
    info.m_feedAfterCut = savedFeed;
    info.m_panel = -1;
    if (result == RunResult::sent) info.SaveSettings();
    if (result == RunResult::sent) BrontelEndOfJob();
    return result;
  }

  // The whole material in one job. A cutting station cuts its selection:
  // without one there is nothing to send.
  const bool anySelected = m_doc && std::any_of(m_doc->m_elements.begin(), m_doc->m_elements.end(),
                                                [](SElem* e) { return !e->m_erased && e->IsSelected(); });
  if (CutEnv().cutStationMode && !toFile && !anySelected) {
    CutEnv().Message(LoadStringId(kIdsNothingSelected).GetString());
    return RunResult::nothingSelected;
  }
  std::string path;
  if (toFile) {
    path = m_hooks.askCutFile ? m_hooks.askCutFile() : std::string();
    if (path.empty()) return RunResult::cancelled;
  }
  auto job = MakeJob(&info, 0);
  m_job = job.get();
  job->m_speedDelay = m_speedControl;
  // A cutter's count of cuts per path (a count below one still cuts once).
  // On a router or an engraver the same field is the lift, which says
  // nothing of how often to cut: its passes are "# steps:" and "NbPasse".
  job->m_pathRepeat = m_isEngraver ? 1 : std::max(1, static_cast<int>(m_zUp));
  job->m_bufferWholeJob = buffered;
  result = RunJob(info, *job, path, passes);
  if (result == RunResult::sent) info.SaveSettings();
  m_job = nullptr;
  if (result == RunResult::sent) BrontelEndOfJob();
  return result;
}

void CColorCut::Abort() {
  // A Brontel cutter finishing the job: the wait for it stops.
  if (m_finishing) m_abortRequested = true;
  if (!m_job) return;
  m_abortRequested = true;
  m_job->RequestAbort();
}

CColorCut::RunResult CColorCut::SendDirect(const std::string& commands) {
  // A job of the panel is running: it is left whole.
  if (m_job || m_finishing) return RunResult::busy;
  if (m_plotterIndex < 0) return RunResult::noPlotter;
  // The Pro Graphtec cutters take the commands on their USB pipe.
  if (m_family.useGraphtecUsb) {
    if (!m_usbWrite) return RunResult::failed;
    WriteUsb(commands);
    return RunResult::sent;
  }
  m_abortRequested = false;
  CCutInfo info;
  FillCutInfo(info);
  info.m_panel = -1;
  info.m_option = m_toolIndex;
  auto job = MakeJob(&info, 0);
  m_job = job.get();
  job->m_speedDelay = 0;
  job->m_bufferWholeJob = 0;
  const bool started = job->BeginJob(&info, 10000, 0) == 1;
  if (started) job->WriteData(commands, 1);
  job->ClosePort();
  job->m_noOutput = 1;
  job->EndJob(&info, true);
  job->m_noOutput = 0;
  m_lastError = job->m_lastError;
  m_job = nullptr;
  return started ? RunResult::sent : RunResult::failed;
}

CColorCut::RunResult CColorCut::OnTestCut() {
  if (m_job || m_finishing) return RunResult::busy;
  if (m_plotterIndex < 0) return RunResult::noPlotter;
  m_abortRequested = false;
  if (m_family.isBrontel && m_cutportReady) {
    // The Brontel cutter runs the job's length out and back itself.
    const CRect job = Normalised(m_doc ? m_doc->GetDocumentBounds(false, false) : CRect());
    const double length = job.right / 10000.0 * 25.4;
    SendCutportRecord(4, 1, 1, BrontelLibrary().LengthValue(length, 1));
    WaitPumping(1000);
    SendCutportRecord(4, 1, 0, BrontelLibrary().LengthValue(length, 1));
    WaitPumping(2000);
    return RunResult::sent;
  }
  CCutInfo info;
  FillCutInfo(info);
  info.m_option = m_toolIndex;
  info.m_feedAfterCut = 0;
  info.m_panel = m_selectedPanels.empty() ? -1 : 101;
  info.SaveSettings();
  CutEnv().currentPass = 1;
  // A router's tool goes up to the panel's height, as in the cut.
  CutEnv().routerLift = m_zUp;
  auto job = MakeJob(&info, 0);
  m_job = job.get();
  job->m_bufferWholeJob = 0;
  const bool started = job->BeginJob(&info, 10000, 0) == 1;
  if (started) {
    job->UseMoveTemplatesForDraws();
    const BYTE repeat = job->m_repeatMode;
    job->m_repeatMode = 0;
    job->FeedAndReturn(Normalised(m_doc ? m_doc->GetDocumentBounds(false, false) : CRect()));
    job->EndJob(&info, false);
    job->m_repeatMode = repeat;
  }
  m_lastError = job->m_lastError;
  m_job = nullptr;
  return started ? RunResult::sent : RunResult::failed;
}

CColorCut::RunResult CColorCut::OnChar() {
  if (m_job || m_finishing) return RunResult::busy;
  if (m_plotterIndex < 0) return RunResult::noPlotter;
  m_abortRequested = false;
  CCutInfo info;
  FillCutInfo(info);
  info.m_option = m_toolIndex;
  auto job = MakeJob(&info, 0);
  m_job = job.get();
  job->m_bufferWholeJob = 0;
  const bool started = job->BeginJob(&info, 10000, 0) == 1;
  job->EndJob(&info, true);
  m_lastError = job->m_lastError;
  m_job = nullptr;
  return started ? RunResult::sent : RunResult::failed;
}

}  // namespace cutting

// ---------------------------------------------------------------------------
// Direct control: jogs, scroll bars, sliders, feed and pause

namespace cutting {

namespace {

const char kEsc = '\x1B';
const char kEtx = '\x03';
const char* kJogFamilyHead = "IN;LT;SP1;\r\nPU;";
const char* kMinicutStep = ";:H A L0 ECN U V10 U%s U F @ ";

std::string Minicut(const char* step) {
  std::string s = kMinicutStep;
  s.replace(s.find("%s"), 2, step);
  return s;
}

// Start bytes of the Graphtec jog buttons: standard set, Pro set.
struct GraphtecJog {
  char standard;
  const char* pro;
};
GraphtecJog JogBytes(int button) {
  switch (button) {
    case 4844: return {'\x08', "C21;4:"};
    case 4845: return {'\x04', "C21;8:"};
    case 4760: return {'\x01', "C21;1:"};
    case 4847: return {'\x02', "C21;2:"};
    default: return {'\x00', "C21;0:"};
  }
}

const CColorCut::UsbMessages kPlotterUsb{"Plotter usb Error GITKUSBP.DLL not found",
                                         "Plotter usb Error can't find Address", "Plotter usb Error "};

}  // namespace

bool CColorCut::OpenUsb(const UsbMessages& m) {
  m_usbOpen = 0;
  CloseUsb();
  UsbBackend& usb = Usb();
  if (!usb.GraphtecLibraryPresent(m_graphtecDllPath)) {
    CutEnv().Message(m.library);
    return false;
  }
  m_usbWrite = usb.GraphtecOpenUsb(m_graphtecDllPath, 0, 0, 0);
  m_usbRead = usb.GraphtecOpenUsb(m_graphtecDllPath, 0, 1, 0);
  m_usbOpen = 1;
  return true;
}

void CColorCut::CloseUsb() {
  m_usbWrite.reset();
  m_usbRead.reset();
}

int CColorCut::WriteUsb(const std::string& text) {
  std::string t = text;
  if (t.find('!') != std::string::npos) t += kEtx;
  // A write that fails is not reported (the cutter may simply be off).
  if (m_usbWrite) {
    std::string error;
    m_usbWrite->Write(t.data(), t.size(), &error);
  }
  return 1;
}

void CColorCut::SendBracketed(const std::string& commands) {
  CutEnv().WriteProfileInt("Cut", "SkipMini", 1);
  SendDirect(commands);
  CutEnv().WriteProfileInt("Cut", "SkipMini", 0);
}

void CColorCut::JogFamily(int button, int& held) {
  const bool plain = m_family.isSorvicGroup || m_family.isCreativePro || m_family.isDrovast;
  const std::string head = kJogFamilyHead;
  // A step that leaves the button unmarked is taken again at its release:
  // one click moves those arrows two steps. The steps back (and the
  // Redsail step right) mark the button, so that their release only clears
  // the mark.
  switch (button) {
    case 4844:
      if (plain) {
        SendBracketed(head + "PR0,200;");
        m_jogTotalY += 200;
      } else if (m_family.isRedsail) {
        SendBracketed("PU;PR0,200;!PG; ");
        m_jogTotalY += 200;
      } else if (m_family.isMinicut) {
        SendBracketed(Minicut("500,0"));
        m_jogTotalX += 500;
      }
      break;
    case 4845:
      if (plain) {
        // Never below where the head started.
        if (m_jogTotalY < 200) break;
        SendBracketed(head + "PR0,-200;");
        m_jogTotalY -= 200;
        held = 1;
      } else if (m_family.isRedsail) {
        SendBracketed("PU;PR0,-200;!PG; ");
        if (m_jogTotalY - 200 >= 0) m_jogTotalY -= 200;
        held = 1;
      }
      break;
    case 4760:
      if (plain) {
        SendDirect(head + "PR200,0;");
        m_jogTotalX += 200;
      } else if (m_family.isRedsail) {
        SendBracketed("PU-200,0;!PG; ");
        m_jogTotalX -= 200;
        held = 1;
      }
      break;
    case 4847:
      if (plain) {
        if (m_jogTotalX < 200) break;
        SendDirect(head + "PR-200,0;");
        m_jogTotalX -= 200;
      } else if (m_family.isRedsail) {
        SendBracketed("PU200,0;!PG; ");
        m_jogTotalX += 200;
      }
      break;
    default: break;
  }
}

void CColorCut::JogGraphtec(int button, int& held, const UsbMessages& m) {
  // A failed opening still marks the button held, so that the release does
  // not try (and report) a second time.
  held = 1;
  if (!OpenUsb(m)) {
    m_usbOpen = 0;
    return;
  }
  if (!m_usbWrite) {
    CutEnv().Message(m.handle);
    m_usbOpen = 0;
    CloseUsb();
    return;
  }
  const GraphtecJog j = JogBytes(button);
  if (m_family.useGraphtecUsb)
    WriteUsb(std::string{kEsc, '.'} + j.pro);
  else
    WriteUsb(std::string{kEsc, '\0', j.standard});
}

void CColorCut::StopHeadBeforeClosing() {
  // Only a held arrow leaves the connection open: its head is still moving.
  if (!m_usbOpen || !m_usbWrite) return;
  int held = 1;
  StopHeldJog(held);
}

void CColorCut::StopHeldJog(int& held) {
  if (!held || !m_usbOpen) return;
  const GraphtecJog stop = JogBytes(0);
  if (m_family.useGraphtecUsb)
    WriteUsb(std::string{kEsc, '.'} + stop.pro);
  else
    WriteUsb(std::string{kEsc, '\0', stop.standard});
  CloseUsb();
  held = 0;
  m_usbOpen = 0;
}

namespace {
bool IsFamilyCutter(const FamilySetup& f) {
  return f.isSorvicGroup || f.isCreativePro || f.isDrovast || f.isRedsail || f.isMinicut;
}
}  // namespace

#define PAVRINO_JOG(name, button, messages)                     \
  void CColorCut::name(int& held) {                             \
    if (held) {                                                 \
      if (IsFamilyCutter(m_family)) {                           \
        held = 0;                                               \
      } else if (m_usbOpen) {                                   \
        StopHeldJog(held);                                      \
      } else {                                                  \
        held = 0;                                               \
      }                                                         \
      return;                                                   \
    }                                                           \
    if (IsFamilyCutter(m_family))                               \
      JogFamily(button, held);                                  \
    else if (JogAvailable())                                    \
      JogGraphtec(button, held, messages);                      \
  }

PAVRINO_JOG(OnJogPlusY, 4844, kPlotterUsb)
PAVRINO_JOG(OnJogMinusX, 4847, kPlotterUsb)
PAVRINO_JOG(OnJogMinusY, 4845,
            (UsbMessages{"usb Error " + m_graphtecDllPath + "not found", "PLotter usb Error can't find Address",
                         "Plotter usb Error "}))
PAVRINO_JOG(OnJogPlusX, 4760,
            (UsbMessages{"usb Error " + m_graphtecDllPath + "not found", "Plotter usb Error can't find Address",
                         "Plotter usb Error "}))
#undef PAVRINO_JOG

void CColorCut::OnVScroll(int code) {
  if (!m_family.isMinicut) return;
  // Back and forward move the media the opposite ways.
  if (code == kLineBack || code == kPageBack) SendBracketed(Minicut("500,0"));
  if (code == kLineForward || code == kPageForward) SendBracketed(Minicut("-500,0"));
}

void CColorCut::OnHScroll(int code) {
  if (code == kLineBack) {
    if (m_family.isSorvicGroup || m_family.isCreativePro || m_family.isDrovast) {
      SendBracketed("PU0,200;PG; ");
    } else if (m_family.isRedsail) {
      SendBracketed("PU0,200;!PG; ");
    } else if (m_family.isMinicut) {
      SendBracketed(Minicut("0,500"));
    } else {
      if (!OpenUsb({"Graphtec usb Error GITKUSBP.DLL not found", "PLotter usb Error can't find Address", ""})) return;
      WriteUsb(std::string{kEsc, '\0', '\x08'});
      CutEnv().Sleep(500);
      WriteUsb(std::string{kEsc, '\0', '\0'});
      CloseUsb();
    }
  } else if (code == kLineForward && m_family.isMinicut) {
    SendBracketed(Minicut("0,-500"));
  }
}

std::string CColorCut::PressureCommand(int p) const {
  return (m_family.useGraphtecUsb ? "TC3," : "FX") + std::to_string(p) + ",0" + kEtx;
}

std::string CColorCut::SpeedCommand(int s) const {
  if (m_family.useGraphtecUsb) return "TC1," + std::to_string(s * 10) + kEtx;
  return "!" + std::to_string(s) + kEtx;
}

void CColorCut::StoreInMediaRow(int pressure, int speed) {
  if (!MediaChosen()) return;
  MediaSet& row = m_mediaSets[static_cast<size_t>(m_mediaIndex)];
  if (pressure >= 0) row.pressure = pressure;
  if (speed >= 0) row.speed = speed;
}

bool CColorCut::OnUsbPort() const {
  return m_plotterIndex >= 0 && m_plotters[static_cast<size_t>(m_plotterIndex)][25] == "USB";
}

bool CColorCut::JogAvailable() const { return IsFamilyCutter(m_family) || OnUsbPort(); }

void CColorCut::RereadPlotters() {
  // Never under a job being written: it reads its cutter as it was.
  if (m_job || m_finishing) return;
  const std::string& folder = CutEnv().programFolder;
  const int n = GetNbPlotter(folder);
  std::vector<PInformation> read;
  for (int i = 0; i < n; ++i) {
    PInformation record;
    if (GetPlotterInfo(folder, i, &record)) read.push_back(record);
  }
  if (m_plotterIndex < 0 || m_plotterIndex >= PlotterCount()) return;
  const std::string& chosen = m_plotters[static_cast<size_t>(m_plotterIndex)][1];
  const auto at = std::find_if(read.begin(), read.end(), [&chosen](const PInformation& r) { return r[1] == chosen; });
  if (at == read.end()) return;
  const bool wasUsb = OnUsbPort();
  const int index = static_cast<int>(at - read.begin());
  const bool sameModel = (*at)[16] == m_plotters[static_cast<size_t>(m_plotterIndex)][16];
  m_plotters = std::move(read);
  // The cutter is set up again from its record as the set-up left it: its
  // family's controls, resolution, material, media and the place of its
  // head (a head moved by the arrows on the port left is no longer known).
  // A Graphtec arrow still held on the USB connection is stopped first.
  // The roll on it stays too: a width the user typed in the panel is kept,
  // the set-up only changes the cutter's line.
  // The speed and pressure the user set on a cutter with no medium chosen
  // have no row to come back from: they stay as the panel had them, unless
  // the model changed (its family's then).
  StopHeadBeforeClosing();
  const double width = m_materialWidth;
  const int speed = m_speedPos, pressure = m_pressurePos;
  SelectPlotter(index);
  m_materialWidth = width;
  if (sameModel && m_mediaIndex < 0) {
    m_speedPos = speed;
    m_pressurePos = pressure;
  }
  // The cutter just set on USB is told the orientation, as the panel tells
  // it when opened on a USB cutter.
  if (!wasUsb && OnUsbPort() && !m_family.useGraphtecUsb && !m_family.isBrontel && !IsFamilyCutter(m_family))
    ApplyCutterOrientation(m_landscape != 0);
}

void CColorCut::OnPressureReleased(int position) {
  m_pressurePos = position;
  CutEnv().WriteProfileInt("Cut", "PressionGraphtec", position);
  if (IsFamilyCutter(m_family)) {
    m_zStep = position;
  } else if (OnUsbPort() && OpenUsb(kPlotterUsb)) {
    WriteUsb(PressureCommand(position));
    CloseUsb();
  }
  if (MediaChosen()) {
    StoreInMediaRow(position, -1);
    SaveMediaSets();
  } else if (m_plotterIndex >= 0) {
    CutEnv().WriteProfileInt("Cut", CutterSettingKey("Pressure"), position);
  }
}

void CColorCut::OnSpeedReleased(int position) {
  m_speedPos = position;
  m_family.speed = position;
  CutEnv().WriteProfileInt("Cut", "SpeedGraphtec", position);
  if (!IsFamilyCutter(m_family) && OnUsbPort() && OpenUsb(kPlotterUsb)) {
    WriteUsb(SpeedCommand(position));
    CloseUsb();
  }
  if (MediaChosen()) {
    StoreInMediaRow(-1, position);
    SaveMediaSets();
  } else if (m_plotterIndex >= 0) {
    CutEnv().WriteProfileInt("Cut", CutterSettingKey("Speed"), position);
  }
}

void CColorCut::SendForceAndSpeed() {
  // Family cutters, and cutters on a serial line or a print queue, take
  // pressure and speed in the job itself.
  if (IsFamilyCutter(m_family) || !OnUsbPort()) return;
  if (!OpenUsb(kPlotterUsb)) return;
  const int p = m_pressurePos;
  int speed = m_speedPos;
  m_jobKnifeOffset = m_knifeOffset;
  if (!m_family.useGraphtecUsb && speed > 10) speed = 10;
  std::string command = PressureCommand(p);
  WriteUsb(command);
  command += SpeedCommand(speed);
  WriteUsb(command);
  CloseUsb();
  StoreInMediaRow(p, -1);
  // The job tells the cutter the last pressure and speed kept in the
  // settings once more as it starts: they are those sent here, not those of
  // the slider last let go (on another medium, or another cutter).
  CutEnv().WriteProfileInt("Cut", "PressionGraphtec", p);
  CutEnv().WriteProfileInt("Cut", "SpeedGraphtec", speed);
}

void CColorCut::ClampSpeed(int& speed) const {
  if (m_family.isMinicut) {
    if (speed > 8) speed = 5;
  } else if (m_family.isRedsail && !m_family.isSorvicGroup) {
    // unchanged
  } else if (m_family.useGraphtecUsb) {
    if (speed > 40) speed = 5;
  } else if (speed > 10) {
    speed = 5;
  }
}

void CColorCut::ApplyCutterOrientation(bool landscape) {
  m_landscape = landscape ? 1 : 0;
  if (m_family.isDrovast) {
    m_bmpCutter = 61495;
    return;
  }
  if (IsFamilyCutter(m_family)) {
    m_bmpCutter = m_family.isSorvicGroup ? 3792 : m_family.isCreativePro ? 13 : m_family.isRedsail ? 3101 : 0;
    if (m_family.isMinicut) m_bmpCutter = m_family.isMighty ? 4924 : 4966;
    return;
  }
  if (!landscape) m_materialWidth = InchesInDisplayUnit(12.0);
  m_bmpCutter = landscape ? 70 : 4877;
  // A cutter on a serial line or a print queue has no USB connection to be
  // told about.
  if (!OnUsbPort()) return;
  const UsbMessages m{"USB Error GITKUSBP.DLL not found . Please copy this file to the Pavrino Directory",
                      "Plotter usb Error can't find Address", "USB Error Please check your plotter connection  "};
  if (!OpenUsb(m)) return;
  if (!m_usbWrite) {
    CutEnv().Message(m.handle);
    CloseUsb();
    return;
  }
  std::string command;
  if (landscape)
    command = m_family.useGraphtecUsb ? std::string("TC21,0") + kEtx : std::string("FN0") + kEtx;
  else
    command = m_family.useGraphtecUsb ? std::string("TC21,1") + kEtx : std::string("FN1") + kEtx;
  command += kEtx;
  WriteUsb(command);
  CloseUsb();
}

void CColorCut::OnPageFeed() {
  UpdateJobSizeText();
  std::string command;
  if (m_family.isSorvicGroup || m_family.isCreativePro || m_family.isDrovast)
    command = "IN;PU14224,0;PU;PG;";
  else if (m_family.isRedsail)
    command = "IN;PU14224,0;PU;!PG;";
  else if (m_family.isMinicut)
    command = Minicut("14224,0");
  SendBracketed(command);
}

bool CColorCut::TogglePause() {
  m_pauseRequested = !m_pauseRequested;
  if (m_pauseRequested)
    BrontelLibrary().Pause(this);
  else
    BrontelLibrary().Resume(this);
  return m_pauseRequested;
}

void CColorCut::OnPressureEditChange(double value) {
  if (!m_family.isBrontel || !m_cutportReady) return;
  m_zStep = value;
  // Truncated and limited first, so that no value reaches the byte range
  // of the command outside 33..255.
  const double limited = std::isnan(value) ? 1.0 : std::clamp(std::trunc(value), 1.0, 2000.0);
  SendCutportRecord(1, 0, 0, (static_cast<std::int32_t>(limited) + 300) / 9);
}

void CColorCut::SendCutportRecord(int code, int a, int b, std::int32_t value) {
  unsigned char record[8] = {static_cast<unsigned char>(code), static_cast<unsigned char>(a),
                             static_cast<unsigned char>(b), 0, 0, 0, 0, 0};
  std::memcpy(record + 4, &value, sizeof value);
  BrontelLibrary().Command(this, record);
}

void CColorCut::WaitPumping(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    if (m_hooks.pump) m_hooks.pump(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void CColorCut::BrontelEndOfJob() {
  if (!m_family.isBrontel || !m_cutportReady) return;
  Cutport& library = BrontelLibrary();
  m_finishing = true;
  library.EndStrokes();
  // The cutter says when it has drawn the strokes. It is waited for as long
  // as it goes on cutting them (its strokes waiting go down) or stays
  // paused; one that cuts nothing more for the device time limit is given
  // up on, and the user is told. "Annuler" stops the wait.
  const int limitMs = std::max(1000, CutEnv().deviceTimeoutMs);
  const auto limit = std::chrono::milliseconds(limitMs);
  auto start = std::chrono::steady_clock::now();
  std::int32_t waiting = -1;
  int state = -1;
  bool finished = false, gaveUp = false;
  for (;;) {
    if (library.Finished() == 1 && !m_pauseRequested) {
      WaitPumping(1000);
      finished = true;
      break;
    }
    if (!library.Connected()) {
      // The cutter is gone: nothing more to wait for, and it is said.
      CutEnv().Message(CutportText(98964, library));
      m_cutportReady = false;
      break;
    }
    if (m_pauseRequested || library.StrokesWaiting() != waiting || library.State() != state)
      start = std::chrono::steady_clock::now();
    waiting = library.StrokesWaiting();
    state = library.State();
    if (m_abortRequested) break;
    if (std::chrono::steady_clock::now() - start >= limit) {
      gaveUp = true;
      break;
    }
    WaitPumping(100);
  }
  if (gaveUp) {
    // %1: the time limit in seconds.
    std::string text = LoadStringId(m_feedAfter ? 98967 : 98966).GetString();
    const auto at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, std::to_string((limitMs + 500) / 1000));
    CutEnv().Message(text);
  }
  // The media is only fed out under a cutter that is done with it.
  if (m_feedAfter && finished && !m_abortRequested) {
    const CRect job = Normalised(m_doc ? m_doc->GetDocumentBounds(false, false) : CRect());
    const std::int32_t length = library.LengthValue(job.right / 10000.0 * 25.4, 1);
    SendCutportRecord(4, 1, 1, length);
    WaitPumping(1000);
    SendCutportRecord(5, 1, 1, length);
  }
  m_finishing = false;
}

int CColorCut::OnCutportStatus(int wParam, long lParam) {
  if (wParam == 12) m_headSpeed = lParam;
  if (wParam == 14) m_zStep = static_cast<double>(lParam) * 9 - 300;
  return 1;
}

}  // namespace cutting

// ---------------------------------------------------------------------------
// Router and engraving settings

namespace cutting {

namespace {
bool SameDepth(double a, double b) { return std::fabs(a - b) < 1e-9; }
}  // namespace

void CColorCut::ShowRouterControls(bool router) {
  if (CutEnv().cutStationMode) return;
  m_isEngraver = router ? 1 : 0;
  if (!router) return;
  m_zStep = 1.0;
  // The lift typed last time, when there is one.
  const int lift = CutEnv().ProfileInt("ROUTER", "ZU", -1);
  if (lift >= 0) m_zUp = lift / 1000.0;
}

void CColorCut::OnUseDepthObject(bool ticked) {
  m_useDepthObject = ticked ? 1 : 0;
  m_depthLines.clear();
  if (!m_open) return;
  ClearLayerList();
  SDoc::DeleteListObjects(m_doc->m_elements);
  m_doc->CollectColorCutPaths(m_doc->m_holdList, m_doc->m_elements, false);
  m_doc->PrepareColorCut();
  m_layerColors = m_allLayerColors;
  m_selectedColors.clear();
  m_currentLayer = 0;
  if (ticked) {
    // The drawing's depth classes: one line per distinct depth and passes.
    std::vector<Gravure> classes;
    for (SElem* e : m_doc->m_holdList) {
      if (e->m_erased) continue;
      const SEngraveDepth d = e->GetEngraveDepth();
      const bool known = std::any_of(classes.begin(), classes.end(), [&](const Gravure& g) {
        return SameDepth(g.depth, d.depth) && g.passes == d.passes;
      });
      if (!known) classes.push_back({d.depth, d.passes});
    }
    for (const Gravure& g : classes) {
      char line[64];
      std::snprintf(line, sizeof line, "%.2fx%d", g.depth, g.passes);
      m_depthLines.push_back(line);
    }
  }
  PlaceAgain();
}

void CColorCut::OnDepthSelect(int index) {
  if (!m_open || index < 0 || index >= static_cast<int>(m_depthLines.size())) return;
  // The number before the "x": the passes do not filter.
  const double depth = std::atof(m_depthLines[static_cast<size_t>(index)].c_str());
  ClearLayerList();
  SDoc::DeleteListObjects(m_doc->m_elements);
  for (SElem* e : m_doc->m_holdList) {
    if (e->m_erased) continue;
    const double d = std::atof(([&] {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", e->GetEngraveDepth().depth);
      return std::string(text);
    })().c_str());
    if (SameDepth(d, depth)) {
      SElemList one;
      one.push_back(e);
      m_doc->CollectColorCutPaths(one, m_doc->m_elements, false);
    }
  }
  m_doc->PrepareColorCut();
  m_doc->CollectColorCutPaths(m_doc->m_elements, m_layerList, false);
  PlaceAgain();
  UpdateJobSizeText();
}

void CColorCut::OnZDownChange(double zDown) {
  m_zDown = zDown;
  CutEnv().routerDepth = m_zDown;
  // Kept where the options and the next opening read it.
  if (m_isEngraver) CutEnv().WriteProfileInt("ROUTER", "ZD", static_cast<int>(m_zDown * 1000));
}

void CColorCut::OnZUpChange(double zUp) {
  m_zUp = zUp;
  CutEnv().routerLift = m_zUp;
  // A cutter's field is its count of tracings, not a lift.
  if (m_isEngraver) CutEnv().WriteProfileInt("ROUTER", "ZU", static_cast<int>(m_zUp * 1000));
}

bool CColorCut::ApplyBitSize() {
  if (m_bitSize == m_lastBitSize) return false;
  m_bitSize = std::clamp(m_bitSize, 0.0, 0.5);
  m_bitRadius = static_cast<int>(m_bitSize * 10000 / 2);
  m_lastBitSize = m_bitSize;
  if (!m_open) return true;
  RebuildCopies();
  if (m_bitRadius > 0) {
    // The bit cuts beside the drawn line: outer edges widen and the holes in
    // them narrow by its radius; open paths are cut along their line.
    if (!SDoc::s_pathContour || !SDoc::s_pathLiesInside) InstallCutOrderServices();
    m_doc->SortForColorCut(m_doc->GetActiveView(), 1, m_bitRadius, 0);
    // The copies keep only what is cut, without histories.
    for (auto it = m_doc->m_elements.begin(); it != m_doc->m_elements.end();) {
      SElem* e = *it;
      if (e->m_erased) {
        delete e;
        it = m_doc->m_elements.erase(it);
        continue;
      }
      SDoc::DeleteListObjects(e->m_undoList);
      SDoc::DeleteListObjects(e->m_redoList);
      e->m_stepNumber = 0;
      ++it;
    }
    m_doc->ForgetHistoryIndex();
    ClearLayerList();
    m_doc->CollectColorCutPaths(m_doc->m_elements, m_layerList, false);
  }
  PlaceAgain();
  return true;
}

}  // namespace cutting

// ---------------------------------------------------------------------------
// Registration

namespace cutting {

namespace {
// Whole steps towards zero; a value a rounding error short of a whole
// number (7 inches are 3555.9999... twentieths of a millimetre) is that number.
int TowardZero(double v) {
  const double nearest = std::round(v);
  if (std::fabs(v - nearest) < 1e-6) return static_cast<int>(nearest);
  return static_cast<int>(v);
}
}  // namespace

bool FindRegistrationSquares(const SElemList& live, double& width, double& height) {
  constexpr double kSide = 1181.1;        // 3 mm
  constexpr double kGroupTolerance = 59.06;  // 5 % of the side
  constexpr double kTolerance = 40, kEdge = 20;
  auto boundsOf = [](SElem* e) {
    CRect r;
    e->GetBounds(&r, FALSE);
    r.NormalizeRect();
    return r;
  };
  CRect drawing;
  bool any = false;
  for (SElem* e : live) {
    if (e->m_erased) continue;
    const CRect r = boundsOf(e);
    if (!any) drawing = r;
    drawing.UnionRect(drawing, r);
    any = true;
  }
  if (!any) return false;
  auto onEdge = [&](const CRect& r) {
    return std::abs(r.left - drawing.left) <= kEdge || std::abs(r.right - drawing.right) <= kEdge;
  };
  auto square = [](const CRect& r, double tolerance) {
    return std::fabs(r.Width() - kSide) < tolerance && std::fabs(r.Height() - kSide) < tolerance;
  };
  std::vector<CRect> found;
  auto take = [&](const CRect& r) {
    if (found.size() >= 4) return;
    for (const CRect& f : found)
      if (f == r) return;
    found.push_back(r);
  };
  for (SElem* e : live) {
    if (e->m_erased) continue;
    SElemList parts;
    if (e->IsPicture() && e->CollectWeldParts(parts)) {
      for (SElem* p : parts) {
        const CRect r = boundsOf(p);
        if (square(r, kGroupTolerance) && onEdge(r)) take(r);
      }
    } else {
      const CRect r = boundsOf(e);
      if (onEdge(r) && square(r, kTolerance)) take(r);
    }
  }
  if (found.size() < 3) return false;
  CRect all = found[0];
  for (const CRect& r : found) all.UnionRect(all, r);
  width = all.Width();
  height = all.Height();
  if (found.size() == 3) return true;
  // Four: two pairs side by side (the lower edge is the smaller y).
  for (int k = 1; k < 4; ++k) {
    if (found[0].top != found[static_cast<size_t>(k)].top) continue;
    int rest[2], n = 0;
    for (int j = 1; j < 4; ++j)
      if (j != k) rest[n++] = j;
    if (found[static_cast<size_t>(rest[0])].top == found[static_cast<size_t>(rest[1])].top) return true;
  }
  return false;
}

bool CColorCut::GetRegistrationMarks(double& a, double& b) const {
  if (m_doc == nullptr) return false;
  const SElemList& live = m_open ? m_doc->m_holdList : m_doc->m_elements;
  int marks = 0;
  for (SElem* e : live) {
    if (e->m_erased || !e->IsRegistre()) continue;
    auto* mark = dynamic_cast<CRegistre*>(e);
    if (mark == nullptr) continue;
    const double height = mark->m_heightInches * 10000.0, width = mark->m_widthInches * 10000.0;
    if (marks == 0) {
      a = height;
      b = width;
    } else if (a != height || b != width) {
      return false;
    }
    ++marks;
  }
  if (marks == 4) return true;
  double width = 0, height = 0;
  if (marks == 0 && FindRegistrationSquares(live, width, height)) {
    a = height;
    b = width;
    return true;
  }
  return false;
}

std::string CColorCut::AasOriginCommand(double a, double b) {
  const int x = TowardZero(b / 10000.0 * 25.4 * 40);
  const int y = TowardZero(a / 10000.0 * 25.4 * 40);
  return std::string("\x1B.") + "D1;" + std::to_string(x) + ";" + std::to_string(y) + ":";
}

CColorCut::RunResult CColorCut::SendRegistrationOrigin(double a, double b, double microX, double microY) {
  const RunResult r = SendDirect(AasOriginCommand(a, b));
  m_microX = static_cast<int>(microX);
  m_microY = static_cast<int>(microY);
  CutEnv().WriteProfileInt("Cut", "MicroX", m_microX);
  CutEnv().WriteProfileInt("Cut", "MicroY", m_microY);
  if (m_hooks.redrawView) m_hooks.redrawView();
  return r;
}

std::string CColorCut::MarkReadingCommand(double width, double height) const {
  const double k = UnitsPerInch(CutEnv().unitMode);
  // Display unit -> document units -> 1/20 mm, cut towards zero.
  auto twentieths = [k](double v) { return TowardZero(v / k * 25.4 * 20); };
  int w = twentieths(width), h = twentieths(height);
  const std::string etx(1, '\x03');
  if (m_family.useGraphtecUsb) {
    w *= 2;
    h *= 2;
    return "TB99" + etx + "TB55,1" + etx + "TB223," + std::to_string(w) + "," + std::to_string(h) + "," + etx;
  }
  return "TB99" + etx + "TB55,1" + etx + "TB23," + std::to_string(w) + "," + std::to_string(h) + etx;
}

bool CColorCut::ReadGraphtecMarks() {
  // The marks are read by a cutter on USB; one on a serial line or a print
  // queue has no connection to be asked on.
  if (!OnUsbPort()) return false;
  if (!OpenUsb({"Plotter usb Error GITKUSBP.DLL not found", "Plotter usb Error can't find Address", ""})) return false;
  WriteUsb(MarkReadingCommand(m_markWidth, m_markHeight));
  bool warn = false;
  if (!m_family.useGraphtecUsb && m_usbWrite) {
    // The cutter's status: a number, 0 when the marks were read.
    std::string error;
    if (m_usbWrite->Write("V", 1, &error) && m_usbRead) {
      char reply[7] = {};
      size_t got = 0;
      if (m_usbRead->Read(reply, 6, &got, &error) && got > 0) {
        std::string digits;
        for (size_t i = 0; i < got && digits.size() < 5; ++i) {
          const char c = reply[i];
          if ((c >= '0' && c <= '9') || (digits.empty() && (c == '-' || c == '+'))) {
            digits += c;
          } else if (!digits.empty() || (c != ' ' && c != '\r' && c != '\n')) {
            break;
          }
        }
        if (!digits.empty() && digits != "-" && digits != "+") warn = std::atoi(digits.c_str()) != 0;
      }
    }
  }
  CloseUsb();
  return warn;
}

void CColorCut::StoreLaserOffset(int x, int y) {
  m_offsetX = x;
  m_offsetY = y;
  CutEnv().WriteProfileInt("Settings", "OffsetX", x);
  CutEnv().WriteProfileInt("Settings", "OffsetY", y);
}

}  // namespace cutting
