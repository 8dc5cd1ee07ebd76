#include "app/file/file_commands_qt.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "app/file/file_routing.h"
#include "app/file/print_commands.h"
#include "app/shell/app_settings.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "app/shell/profile_port.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "formats/dxf.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/imaging/scanner.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

void Repaint(CChildFrame* child) {
  if (SViewWidget* v = child->DrawingView()) v->RedrawAll();
}

QString Text(UINT id, const char* fallback) {
  const CString t = LoadStringId(id);
  return t.IsEmpty() ? QString::fromUtf8(fallback) : ToQString(t);
}

// The open-path walk of each drawing window.
std::map<CChildFrame*, filecmd::OpenPathWalk>& Walks() {
  static std::map<CChildFrame*, filecmd::OpenPathWalk> walks;
  return walks;
}

}  // namespace

const std::vector<CommandId>& FileCommandIds() {
  using namespace filecmd;
  static const std::vector<CommandId> ids = {kImportAll, kImportDxf,   kImportEps,  kImportPlt,  kImportPrn,
                                             kImportTxt, kImportOvn,   kImportImage, kImportLun, kImportOle,
                                             kImportPoints, kExport,   kScanSelect, kScanAcquire, kFitPrint,
                                             kRefitPrint, kNextOpenPath};
  return ids;
}

void DeclareFileCommands() {
  for (CommandId id : FileCommandIds()) Router().Declare(id);
}

std::filesystem::path UserDocumentsFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!docs.isEmpty() && fs::is_directory(docs.toStdString(), ec)) return docs.toStdString();
  return QDir::homePath().toStdString();
}

std::filesystem::path FileStartFolder(const std::filesystem::path& drawing) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!drawing.empty() && drawing.has_parent_path() && fs::is_directory(drawing.parent_path(), ec))
    return drawing.parent_path();
  const fs::path last = ProgramProfile().GetString("Settings", "DSave", "");
  if (!last.empty() && fs::is_directory(last, ec)) return last;
  return UserDocumentsFolder();
}

void RememberFileFolder(const std::filesystem::path& file) {
  if (file.has_parent_path()) ProgramProfile().WriteString("Settings", "DSave", file.parent_path().string());
}

void ApplyFileCommandSettings() {
  const ProgramFolders& f = Folders();
  filecmd::Folders& folders = filecmd::FileFolders();
  folders.program = f.program.string();
  folders.dxf = f.dxf.string();
  folders.plt = f.plot.string();
  folders.prn = f.prz.string();
  folders.image = f.images.string();
  folders.eps = f.epsImport.string();
  // Exports of a drawing never saved start where the user keeps files.
  folders.exportFolder = FileStartFolder({}).string();
  CDxf::SetProgramFolder(f.program.string());
  CDxf::SetCutResolution(Prefs().cutResolution);
  SetFormatDialogFramePainter([](QPainter& p, const QRect& r, int lines, int style) {
    CDialog3d::PaintFrame(p, r, lines, style);
  });
}

void InstallFileCommands(CChildFrame* child) {
  if (!DrawingOf(child)) return;
  using namespace filecmd;
  ShellDocument& doc = child->Document();
  auto import = [child](const char* kind, bool zoomWithPage) {
    return [child, kind, zoomWithPage] {
      SDoc* d = DrawingOf(child);
      SView* v = ViewOf(child);
      if (!d || !v) return;
      QtFileCommandUi ui(child);
      if (ImportWithDialog(*v, *d, ui, kind) && zoomWithPage) v->OnZoomAllWithPage();
      Repaint(child);
    };
  };
  doc.OnCommand(kImportAll, import("ALL", false));
  doc.OnCommand(kImportDxf, import("DXF", false));
  doc.OnCommand(kImportEps, import("EPS", true));
  doc.OnCommand(kImportPlt, import("PLT", true));
  doc.OnCommand(kImportPrn, import("PRN", false));
  doc.OnCommand(kImportTxt, import("TXT", false));
  doc.OnCommand(kImportOvn, import("PavrinoCraft", false));
  doc.OnCommand(kImportImage, import("Image", false));
  doc.OnCommand(kImportLun, import("LUN", false));
  doc.OnCommand(kImportOle, import("PavrinoCraft", false));
  doc.OnCommand(kImportPoints, [child] {
    SDoc* d = DrawingOf(child);
    if (!d) return;
    QtFileCommandUi ui(child);
    if (ImportPoints(ViewOf(child), *d, ui)) Repaint(child);
  });
  doc.OnCommand(kExport, [child] {
    SDoc* d = DrawingOf(child);
    if (!d) return;
    QtFileCommandUi ui(child);
    Export(ViewOf(child), *d, ui);
    Repaint(child);
  });
  doc.OnUpdate(kExport, [child](CmdUI& ui) { ui.Enable(HasLiveElement(DrawingOf(child))); });
  doc.OnCommand(kScanSelect, [child] {
    QtFileCommandUi ui(child);
    ui.ChooseScanner();
  });
  doc.OnCommand(kScanAcquire, [child] {
    SDoc* d = DrawingOf(child);
    if (!d) return;
    QtFileCommandUi ui(child);
    // The first scan of a run asks for the scanner first. Without any, the
    // scan below says so (once); a choice cancelled ends the command, as no
    // scanner window of its own follows to cancel in.
    if (QtFileCommandUi::ChosenScanner().empty() &&
        ui.ChooseScanner(true) == QtFileCommandUi::ScannerChoice::Cancelled)
      return;
    if (Scan(ViewOf(child), *d, QtFileCommandUi::ChosenScanner(), 120, &ui)) Repaint(child);
  });
  doc.OnCommand(kFitPrint, [child] {
    SDoc* d = DrawingOf(child);
    if (!d) return;
    QtFileCommandUi ui(child);
    if (child->MainFrame()) child->MainFrame()->RememberVisibleBars();
    FitPrint(ViewOf(child), *d, ui, false);
  });
  // The fitted print with the measures of every text line and group.
  doc.OnCommand(kRefitPrint, [child] {
    SDoc* d = DrawingOf(child);
    if (!d) return;
    QtFileCommandUi ui(child);
    if (child->MainFrame()) child->MainFrame()->RememberVisibleBars();
    FitPrint(ViewOf(child), *d, ui, true);
  });
  doc.OnUpdate(kRefitPrint, [](CmdUI&) {});
  doc.OnCommand(kNextOpenPath, [child] {
    SDoc* d = DrawingOf(child);
    SView* v = ViewOf(child);
    if (!d || !v) return;
    ShowNextOpenPath(*v, *d, Walks()[child]);
    Repaint(child);
  });
  doc.OnUpdate(kNextOpenPath, [](CmdUI& ui) { ui.Enable(true); });
  QObject::connect(child, &QObject::destroyed, [child] { Walks().erase(child); });
}

namespace {

// Whether two paths name one file: the same file on disk, or, for a file
// that is not there (any more), the same path once ".." and links are
// resolved.
bool NameOneFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  const fs::path ca = fs::weakly_canonical(a, ec);
  if (ec) return false;
  const fs::path cb = fs::weakly_canonical(b, ec);
  return !ec && ca == cb;
}

}  // namespace

CChildFrame* WindowSavingTo(const CChildFrame* self, const std::filesystem::path& path) {
  CMainFrame* frame = self ? self->MainFrame() : nullptr;
  if (!frame || path.empty()) return nullptr;
  for (CChildFrame* c : frame->Children()) {
    const std::filesystem::path& own = c->Document().Path();
    // A drawing made from a picture is saved under a new name, never over
    // the picture: it holds no file.
    if (c == self || own.empty() || RouteForPath(own) != OpenRoute::kDocument) continue;
    if (NameOneFile(own, path)) return c;
  }
  return nullptr;
}

bool RefuseFileOfAnotherWindow(const CChildFrame* self, const std::filesystem::path& path) {
  const CChildFrame* other = WindowSavingTo(self, path);
  if (!other) return false;
  const std::string text = FillText(AppText(kStrDrawingOpenElsewhere), {other->Title().toStdString()});
  AfxMessageBox(CString::FromUtf8(text), MB_OK | MB_ICONEXCLAMATION);
  return true;
}

std::optional<std::filesystem::path> ChooseFileToWrite(const CChildFrame* self, std::filesystem::path proposed,
                                                       const FileWindowAsk& ask) {
  for (;;) {
    const std::optional<FileToWrite> chosen = ask(proposed);
    if (!chosen || chosen->path.empty()) return std::nullopt;
    const std::filesystem::path& target = chosen->path;
    // Another window's drawing keeps its file: two windows on one file would
    // each save over the other's work. Told before anything is asked about
    // replacing it, which could only be refused afterwards.
    bool again = RefuseFileOfAnotherWindow(self, target);
    std::error_code ec;
    if (!again && !chosen->replaceAgreed && std::filesystem::exists(target, ec)) {
      const std::string question = FillText(AppText(kStrAskReplaceFile), {target.filename().string()});
      // Enter keeps the file: No is the default.
      again = AfxMessageBox(CString::FromUtf8(question), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES;
    }
    if (!again) return target;
    // No is not Cancel: the file window comes back on that name.
    if (!chosen->windowComesBack) return std::nullopt;
    proposed = target;
  }
}

bool ImportDrawingIntoChild(CChildFrame* child, const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kDrawings[] = {".dxf", ".plt", ".dpf", ".lun", ".txt", ".eps", ".ai",
                                          ".ps",  ".prn", ".wmf", ".emf"};
  if (std::find(std::begin(kDrawings), std::end(kDrawings), ext) == std::end(kDrawings)) return false;
  SDoc* d = DrawingOf(child);
  if (!d) return false;
  QtFileCommandUi ui(child);
  int vectorise = 0, ask = 1;
  filecmd::ImportFile(ViewOf(child), *d, ui, path.string(), "", vectorise, ask);
  Repaint(child);
  return true;
}

// ---------------------------------------------------------------------------
// The dialogs

QString QtFileCommandUi::NameFilter(const std::string& label, const std::string& patterns) {
  // Qt reads the patterns from the last parentheses: the label's own ones
  // (which may hold commas) make way for them.
  QString name = QString::fromStdString(label).trimmed();
  const int open = name.lastIndexOf('(');
  if (open > 0 && name.endsWith(')')) name = name.left(open).trimmed();
  QString list = QString::fromStdString(patterns);
  list.replace(';', ' ');
  return name + " (" + list.simplified() + ")";
}

bool QtFileCommandUi::ChooseImportFiles(const filecmd::ImportDialogRequest& request, std::vector<std::string>& files,
                                        int& filterIndex) {
  QFileDialog dialog(parent_, QString::fromStdString(request.title), QString::fromStdString(request.folder));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filters;
  for (const auto& [label, patterns] : request.filters) filters << NameFilter(label, patterns);
  if (filters.isEmpty()) filters << Text(29169, "Files of every kind") + " (*)";
  dialog.setNameFilters(filters);
  if (request.initialIndex > 0 && request.initialIndex <= filters.size())
    dialog.selectNameFilter(filters[request.initialIndex - 1]);
  if (dialog.exec() != QDialog::Accepted) return false;
  for (const QString& f : dialog.selectedFiles()) files.push_back(f.toStdString());
  filterIndex = request.filters.empty() ? 0 : static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return !files.empty();
}

bool QtFileCommandUi::AskVectors() {
  CDlgWmfToVec dlg(parent_);
  return dlg.exec() == QDialog::Accepted;
}

bool QtFileCommandUi::AskHpglOptions(int& keepOrigin, int& resolution) {
  CDlgHpglImport dlg(parent_);
  if (dlg.exec() != QDialog::Accepted) return false;
  keepOrigin = dlg.KeepOrigin();
  resolution = dlg.Resolution();
  return true;
}

namespace {

// The ending that a name typed without one takes with the type of the
// filter (its first pattern, "*.png" giving "png"); empty for "*.*".
QString FilterSuffix(const std::string& patterns) {
  const QString pattern = QString::fromStdString(patterns).section(';', 0, 0);
  const QString suffix = pattern.section('.', -1).trimmed();
  return suffix.contains('*') ? QString() : suffix;
}

}  // namespace

bool QtFileCommandUi::ChooseExportFile(const filecmd::ExportDialogRequest& request, std::string& path,
                                       int& filterIndex) {
  QStringList filters;
  for (const auto& [label, pattern] : request.filters) filters << NameFilter(label, pattern);
  int index = request.initialIndex;
  bool again = false;
  auto ask = [&](const std::filesystem::path& proposed) -> std::optional<FileToWrite> {
    QFileDialog dialog(parent_, QString::fromStdString(request.title),
                       QString::fromStdString(proposed.parent_path().string()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Replacing a file already there is asked by the program once the name
    // is checked, in its own words (ChooseFileToWrite).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    if (index > 0 && index <= filters.size()) dialog.selectNameFilter(filters[index - 1]);
    // Back on a name given before, the type chosen then stays chosen.
    const QString suffix = again && index > 0 && index <= filters.size()
                               ? FilterSuffix(request.filters[static_cast<std::size_t>(index - 1)].second)
                               : QString::fromStdString(request.defaultExtension);
    dialog.setDefaultSuffix(suffix);
    // A name typed without its ending takes the ending of the type chosen in
    // the list, not that of the last export.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request, filters](const QString& chosen) {
      const qsizetype i = filters.indexOf(chosen);
      if (i < 0) return;
      const QString s = FilterSuffix(request.filters[static_cast<std::size_t>(i)].second);
      if (!s.isEmpty()) dialog.setDefaultSuffix(s);
    });
    dialog.selectFile(QString::fromStdString(proposed.filename().string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    again = true;
    return FileToWrite{dialog.selectedFiles().front().toStdString()};
  };
  // The file of a drawing open in another window is not written over: that
  // window would later save over the export, or the export over its work.
  const auto chosen = ChooseFileToWrite(dynamic_cast<const CChildFrame*>(parent_),
                                        std::filesystem::path(request.folder) / request.proposedName, ask);
  if (!chosen) return false;
  path = chosen->string();
  filterIndex = index;
  return true;
}

bool QtFileCommandUi::AskImageOptions(filecmd::ImageOptions& o) {
  CExportImage dlg(o.type, parent_);
  if (o.offerScope) dlg.OfferScope(o.hasSelection);
  if (dlg.exec() != QDialog::Accepted) return false;
  o.selectionOnly = o.offerScope && dlg.m_selectionOnly;
  o.xResolution = dlg.m_xResolution;
  o.yResolution = dlg.m_yResolution;
  o.borderX = dlg.m_borderX;
  o.borderY = dlg.m_borderY;
  o.bitsPerPixel = dlg.m_bitsPerPixel;
  o.compression = dlg.m_compression;
  o.alpha = dlg.m_alpha;
  o.author = dlg.m_author;
  o.rights = dlg.m_rights;
  o.description = dlg.m_description;
  o.title = dlg.m_title;
  return true;
}

bool QtFileCommandUi::AskTransparentColours(const RasterImage& image, COLORREF page, std::vector<COLORREF>& colours) {
  CDlgChoixTransparent dlg(parent_);
  // The export's picture is read where it stands: the dialog ends first.
  dlg.ShowImage(image, page);
  if (dlg.exec() != QDialog::Accepted) return false;
  for (int i = 0; i < dlg.GetCount(); ++i) colours.push_back(dlg.GetColor(i));
  return true;
}

bool QtFileCommandUi::ChoosePrinter(PrinterSetup& setup) {
  QPrinter& printer = ProgramPrinter();
  QPrintDialog dlg(&printer, parent_);
  dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (dlg.exec() != QDialog::Accepted) return false;
  SetupFromPrinter(printer, setup);
  // The job's name in the printer's queue: the drawing's.
  if (auto* child = dynamic_cast<CChildFrame*>(parent_)) setup.documentName = child->Title().toStdString();
  return true;
}

void QtFileCommandUi::PrintFailed(const PrinterSetup& setup) { TellPrintFailed(setup); }
void QtFileCommandUi::EffectsLeftOut() { TellEffectsLeftOut(); }

void QtFileCommandUi::BeginWait() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void QtFileCommandUi::EndWait() { QApplication::restoreOverrideCursor(); }

void QtFileCommandUi::RunWithProgress(unsigned captionId, const std::function<void()>& work,
                                      const std::function<int()>& percent, const std::function<void()>& cancel) {
  // The work runs on a thread of its own while this one goes on with the
  // window's events (repaints, the progress window and its Cancel); the
  // progress window keeps input away from the other windows meanwhile.
  CProgressDlg progress(captionId);
  const bool shown = progress.Create(parent_);
  std::atomic<bool> done{false};
  std::thread worker([&work, &done] {
    work();
    done = true;
  });
  QEventLoop wait;
  QTimer poll;
  bool cancelled = false;
  QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
    if (done) {
      wait.quit();
      return;
    }
    if (!shown) return;
    if (const int p = percent(); p >= 0) progress.SetPos(p);
    if (!cancelled && progress.PollCancel()) {
      cancelled = true;
      cancel();
    }
  });
  poll.start(30);
  if (!done) wait.exec();
  poll.stop();
  worker.join();
  if (shown) progress.DestroyWindow();
}

std::string& QtFileCommandUi::ChosenScanner() {
  static std::string device;
  return device;
}

QtFileCommandUi::ScannerChoice QtFileCommandUi::ChooseScanner(bool quietWhenNone) {
  std::string why;
  const std::vector<scanning::Device> devices = scanning::LocalDevices(&why);
  if (devices.empty()) {
    if (!quietWhenNone) AfxMessageBox(LoadStringId(filecmd::kStrNoScanner), MB_OK);
    return ScannerChoice::NoScanner;
  }
  QStringList labels;
  int current = 0;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    labels << QString::fromStdString(devices[i].label + " (" + devices[i].name + ")");
    if (devices[i].name == ChosenScanner()) current = static_cast<int>(i);
  }
  bool ok = false;
  const QString chosen = QInputDialog::getItem(parent_, Text(29167, "Scanner selection"), Text(29168, "Scanner:"),
                                               labels, current, false, &ok);
  if (!ok) return ScannerChoice::Cancelled;
  ChosenScanner() = devices[static_cast<std::size_t>(labels.indexOf(chosen))].name;
  return ScannerChoice::Chosen;
}

}  // namespace pavrino::app
