/*
 * Wraps one SDoc, owned from construction to destruction, behind the interface the shell's
 * document windows use, so that page, file, title and guide calls end up in the drawing itself.
 * Two free functions tie the drawing code to the program. InstallDocumentServices gives it an
 * error log and installs the raster and format services. ApplyDocumentSettings copies the
 * preferences into globals and the view settings; these are copies, so a changed preference
 * reaches them only when the function runs again.
 */
#include "app/shell/sdoc_document.h"

#include "app/shell/app_settings.h"
#include "app/shell/error_log.h"
#include "app/bitmap/image_commands.h"
#include "app/shell/profile_port.h"
#include "document/doc.h"
#include "geometry/scalcul.h"
#include "document/services.h"
#include "formats/format_services.h"
#include "path/path_settings.h"
#include "raster/raster_settings.h"
#include "view/view.h"

namespace pavrino::app {

// The profile's page values are stored first, so they are in place when OnNewDocument runs.
SDocDocument::SDocDocument() : doc_(std::make_unique<SDoc>()) {
  ProfileStore& p = ProgramProfile();
  doc_->m_pageColor = static_cast<COLORREF>(p.GetInt("Preference", "PageC", 0xFFFFFF));
  doc_->m_pageHeight = p.GetInt("Preference", "PageH", 85000);
  doc_->m_pageWidth = p.GetInt("Preference", "PageW", 110000);
  doc_->m_pageFormat = p.GetInt("Preference", "PageF", 0);
  doc_->OnNewDocument();
}

// Defined here because the header only declares SDoc, and unique_ptr needs the complete type to
// delete it.
SDocDocument::~SDocDocument() = default;

int SDocDocument::PageWidth() const { return doc_->m_pageWidth; }
int SDocDocument::PageHeight() const { return doc_->m_pageHeight; }

void SDocDocument::SetPageSize(int width, int height) {
  doc_->m_pageWidth = width;
  doc_->m_pageHeight = height;
  doc_->SetModified(TRUE);
}

// Unlike SetPageSize, this does not mark the drawing as modified.
void SDocDocument::SetPageFormat(int format) { doc_->m_pageFormat = format; }

bool SDocDocument::Load(const std::filesystem::path& path, std::string& error) {
  // A failed read leaves this object unused: the shell opens no window for it.
  if (!doc_->OnOpenDocument(CString(path.string()))) {
    error = "read";
    return false;
  }
  doc_->SetPathName(CString(path.string()));
  return true;
}

bool SDocDocument::Save(const std::filesystem::path& path, std::string& error) {
  if (!doc_->OnSaveDocument(CString(path.string()))) {
    error = "write";
    return false;
  }
  // Reached only after a successful write, so a failed save under another name does not set that
  // path here.
  doc_->SetPathName(CString(path.string()));
  return true;
}

bool SDocDocument::IsModified() const { return doc_->IsModified() != 0; }
void SDocDocument::SetModified(bool modified) { doc_->SetModifiedFlag(modified ? TRUE : FALSE); }

void SDocDocument::SetNewName(std::string name) {
  // The drawing's own commands (Export) propose it too.
  doc_->SetTitle(CString::FromUtf8(name));
  // Comes last because it moves from the name, which SetTitle has to read first.
  ShellDocument::SetNewName(std::move(name));
}

// Replaces whatever the caller's list held, and returns true even for a drawing without guides.
bool SDocDocument::GetGuides(GuideLines& out) const {
  const CChildFrameBlock& block = doc_->OwnFrameBlock();
  out.Clear();
  for (const auto& g : block.m_vertGuides) out.Add(true, static_cast<COLORREF>(g.color), g.position);
  for (const auto& g : block.m_horzGuides) out.Add(false, static_cast<COLORREF>(g.color), g.position);
  return true;
}

// Replaces both lists whole; the modified flag is left to the caller.
void SDocDocument::SetGuides(const GuideLines& guides) {
  CChildFrameBlock& block = doc_->OwnFrameBlock();
  block.m_vertGuides.clear();
  block.m_horzGuides.clear();
  for (const auto& g : guides.Vertical())
    block.m_vertGuides.push_back({static_cast<std::int32_t>(g.colour), g.position});
  for (const auto& g : guides.Horizontal())
    block.m_horzGuides.push_back({static_cast<std::int32_t>(g.colour), g.position});
}

namespace {
class ShellDocApp : public DocApp {
 public:
  void LogError(const CString& message) override { ErrorLog::LogError(message.GetString()); }
};
}  // namespace

void InstallDocumentServices() {
  // Static, so the pointer given to SetDocApp stays valid after the return.
  static ShellDocApp app;
  SetDocApp(&app);
  InstallRasterServices();
  InstallFormatServices();
}

void ApplyDocumentSettings() {
  const Preferences& p = Prefs();
  g_displayUnit = p.displayUnit;
  g_embedFonts = p.embedding ? 1 : 0;
  g_undoLimit = p.undoLevels;
  g_nbImageUndo = p.imageUndoSteps;
  CutResolution = p.cutResolution;
  ToleranceMovePoint = p.moveTolerance;
  // A reference, so the assignments below change the shared settings directly. A grid spacing of
  // 0.5 inch goes in as 5000 at 10000 per inch.
  ViewSettings& v = GetViewSettings();
  // The profile keeps the grid step in inches; the view works in the display unit.
  v.gridStep = SCalcul::DeviceToUnit(p.gridSpacing * 10000.0, 10000.0, p.displayUnit);
  v.snapGrid = p.snapToGrid ? 1 : 0;
  v.snapMode = p.snapMode;
  v.snapTol = p.snapTolerance;
  v.enableDrag = p.enableDrag ? 1 : 0;
  v.lineMag = p.lineMagnetism ? 1 : 0;
  v.precision = p.precision;
  v.undoDepth = p.undoLevels;
  SmoothingSetting = p.improvedDisplay ? 1 : 0;
  ApplyImageSettings();
}

}  // namespace pavrino::app
