#include "cutting/panel/color_cut.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/element_cut.h"
#include "cutting/engine/ndecoupe.h"
#include "document/doc.h"
#include "path/path.h"

namespace cutting {

namespace {

bool Is(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// One element of the cut list handed to the job: paths through the cut
// service's path cutting, every other element through its own sending.
void SendElement(SElem* e, CCutInfo* info, NDecoupe* job) {
  if (auto* path = dynamic_cast<EPath*>(e)) {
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
  SDoc::DeleteListObjects(m_layerList);
  SDoc::DeleteListObjects(m_cutList);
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
  m_startOrientation = env.ProfileInt("Cut", "StartOrientationCouteau", 1) == 1;
  m_knifeOffset = m_jobKnifeOffset = env.ProfileInt("Cut", "Offset", 0);
  m_speedControl = env.ProfileInt("Cut", "SpeedControl", 0);
  m_sortByPosition = env.ProfileInt("Cut", "Sort", 0);
  m_cutLinePanel = env.ProfileInt("Cut", "CutLinePannel", 0);
  m_moveToOrigin = env.ProfileInt("Cut", "Save Materiel", 0);
  if (m_plotters.empty()) {
    env.Message(env.language == "fr" ? "Aucun découpeur de sélectionné." : "No plotter selected");
    return false;
  }
  SelectPlotter(0);
  return true;
}

void CColorCut::SelectPlotter(int index) {
  if (index < 0 || index >= PlotterCount()) return;
  m_plotterIndex = index;
  const PInformation& s = m_plotters[static_cast<size_t>(index)];
  m_family = SetupForFamily(s);
  m_routerRotate = s[19] == "YES";
  m_isEngraver = s[16] == "GRAVURE";
  const double steps = std::atof(s[10].c_str());
  m_stepsPerMm = steps > 0 ? steps : 40.0;
  m_resolution = static_cast<int>(m_stepsPerMm);
  m_mediaLength = std::max(2.0, std::atof(s[24].c_str()));
  const int width = std::atoi(s[23].c_str());
  m_materialWidth = (width > 48 || width < 1) ? 12.0 : width;
  m_speedPos = m_family.speedPos;
  m_pressurePos = m_family.pressurePos;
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
}

bool CColorCut::OnCancel() {
  if (m_job) return false;
  if (!m_open || m_doc == nullptr) return true;
  CutEnv().WriteProfileInt("Cut", "Avance", m_feedAfter);
  CutEnv().WriteProfileInt("Cut", "UseWeed", m_weed);
  CutEnv().WriteProfileInt("Cut", "Offset", m_knifeOffset);
  SDoc::DeleteListObjects(m_layerList);
  SDoc::DeleteListObjects(m_cutList);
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
  SDoc::DeleteListObjects(m_layerList);
  SDoc::DeleteListObjects(m_cutList);
  m_doc = nullptr;
  m_open = false;
}

// ---------------------------------------------------------------------------
// Layers

void CColorCut::RefreshLayers(bool clearFirst) {
  if (clearFirst) {
    SDoc::DeleteListObjects(m_doc->m_elements);
    SDoc::DeleteListObjects(m_layerList);
  }
  m_doc->CollectColorCutPaths(m_doc->m_holdList, m_doc->m_elements, false);
  m_doc->CollectColorCutPaths(m_doc->m_elements, m_layerList, false);
  m_doc->PrepareColorCut();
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
  SDoc::DeleteListObjects(m_doc->m_elements);
  for (size_t k = 0; k < m_selectedColors.size(); ++k)
    m_doc->CollectPathsOfColor(m_doc->m_holdList, m_doc->m_elements, m_selectedColors[k],
                               k + 1 != m_selectedColors.size());
  SDoc::DeleteListObjects(m_layerList);
  for (size_t k = 0; k < m_selectedColors.size(); ++k)
    m_doc->CollectPathsOfColor(m_doc->m_elements, m_layerList, m_selectedColors[k], true);
  m_doc->PrepareColorCut();
  if (m_hooks.redrawView) m_hooks.redrawView();
}

void CColorCut::OnAllColors() {
  if (!m_open) return;
  m_selectedColors.clear();
  m_layerColors = m_allLayerColors;
  m_allColors = 1;
  RefreshLayers(true);
  m_currentLayer = -1;
  if (m_hooks.redrawView) m_hooks.redrawView();
}

// ---------------------------------------------------------------------------
// Options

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
  o.routerDepth = env.ProfileInt("ROUTER", "ZD", 0) / 1000.0;
  o.routerLift = env.ProfileInt("ROUTER", "ZU", 0) / 1000.0;
  o.zStep = env.ProfileInt("ROUTER", "ZStep", 100);
  o.sortByPosition = env.ProfileInt("Cut", "Sort", 0);
  o.panelCutLine = env.ProfileInt("Cut", "CutLinePannel", 0);
  o.moveMaterialToOrigin = env.ProfileInt("Cut", "Save Materiel", 0);
  const bool orientedFamily =
      m_family.isBrontel || Is(family, {"RAVEN", "CREATION", "JSI", "SEIKITECH", "MINICUT", "REDSAIL"});
  o.startOrientation = env.ProfileInt("Cut", "StartOrientationCouteau", orientedFamily ? 1 : 0);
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
  env.WriteProfileInt("ROUTER", "ZU", static_cast<int>(o.routerLift * 1000));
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
    if (m_hooks.redrawView) m_hooks.redrawView();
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
  info.m_depth = m_zDown;
  info.m_engraveHeight = m_zUp;
  info.m_allColours = 1;  // the element list holds the chosen layers only
  info.m_panel = -1;
}

CColorCut::RunResult CColorCut::OnOK() {
  // A run while a job is being written sends nothing: the job in progress
  // is neither reused nor deleted.
  if (m_job) return RunResult::busy;
  if (m_plotterIndex < 0) return RunResult::noPlotter;
  m_lastError.clear();
  if (GetElemCutService() == nullptr) InstallElementCut();
  CCutInfo info;
  FillCutInfo(info);
  std::string path;
  if (m_toFile) {
    path = m_hooks.askCutFile ? m_hooks.askCutFile() : std::string();
    if (path.empty()) return RunResult::cancelled;
  }
  CutEnvironment& env = CutEnv();
  env.currentPass = 1;
  auto job = std::make_unique<NDecoupe>(&info, 10000, env.unitMode, m_plotterIndex + 1, 0, 0);
  m_job = job.get();
  job->m_speedDelay = m_speedControl;
  // The router lift is also the repeat count of the whole-material job; a
  // lift below one still cuts once.
  env.routerLift = m_zUp;
  job->m_pathRepeat = std::max(1, static_cast<int>(m_zUp));
  job->m_penDownPending = m_startOrientation ? 1 : 0;
  job->m_bufferWholeJob = 0;
  // The knife offset typed on the panel goes to every job, file or cutter.
  job->m_addSpaceGap = m_knifeOffset;
  const int started = m_toFile ? job->BeginFileJob(path, &info, 10000) : job->BeginJob(&info, 10000, 0);
  RunResult result = RunResult::sent;
  if (started == 1) {
    SDoc::DeleteListObjects(m_cutList);
    m_doc->CollectColorCutPaths(m_doc->m_elements, m_cutList, false);
    for (int pass = 1; pass <= info.m_passes && !job->m_abort; ++pass) {
      env.currentPass = pass;
      for (SElem* e : m_cutList) {
        if (job->m_abort) break;
        if (!e->m_erased) SendElement(e, &info, job.get());
      }
    }
    SDoc::DeleteListObjects(m_cutList);
  } else {
    result = RunResult::failed;
  }
  job->EndJob(&info, true);
  if (job->m_abort && result == RunResult::sent) result = RunResult::aborted;
  m_lastError = job->m_lastError;
  if (result == RunResult::sent) info.SaveSettings();
  m_job = nullptr;
  return result;
}

void CColorCut::Abort() {
  if (m_job) m_job->m_abort = 1;
}

}  // namespace cutting
