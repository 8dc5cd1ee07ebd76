#include "app/shell/application.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <system_error>

#include "app/shell/app_settings.h"
#include "platform/atomic_write.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "app/path/bez_config_dialog.h"
#include "app/shell/child_frame.h"
#include "app/colour/color_commands.h"
#include "app/shell/document_port.h"
#include "app/shell/error_log.h"
#include "app/file/file_commands_qt.h"
#include "app/bitmap/trace_commands.h"
#include "app/bitmap/vectorization_commands.h"
#include "app/bitmap/image_commands.h"
#include "app/bitmap/photo_cut_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/message_service_qt.h"
#include "app/cutting/cutting_commands.h"
#include "app/effects/distortion_commands.h"
#include "app/draw/dimension_commands.h"
#include "app/draw/effect_tool_commands.h"
#include "app/effects/rotation3d_panel.h"
#include "app/edit/align_commands.h"
#include "app/edit/selection_commands.h"
#include "app/edit/copy_tools_commands.h"
#include "app/bitmap/raster_tool_commands.h"
#include "app/logos/logo_shape_commands.h"
#include "app/bitmap/retouch_commands.h"
#include "app/effects/shadow_page.h"
#include "app/effects/perspective_page.h"
#include "app/display/effect_commands.h"
#include "app/path/offset_commands.h"
#include "app/file/file_progress_window.h"
#include "app/file/png_export_progress.h"
#include "app/text/font_commands.h"
#include "fonts/shipped_fonts.h"
#include "app/edit/transform_commands.h"
#include "app/display/display_toggles.h"
#include "app/settings/preference_commands.h"
#include "app/file/print_commands.h"
#include "app/file/registration_commands.h"
#include "app/bitmap/raster_effect_commands.h"
#include "app/bitmap/kit_effect_commands.h"
#include "app/bitmap/histogram_commands.h"
#include "app/logos/logo_commands.h"
#include "app/draw/precision_sheet.h"
#include "app/settings/guide_dialog.h"
#include "app/help/help_commands.h"
#include "app/help/start_screen.h"
#include "app/shell/profile_port.h"
#include "app/shell/sdoc_document.h"
#include "document/doc.h"
#include "tools/tool_replace.h"
#include "view/view.h"
#include "view/view_widget.h"
#include "cutting/engine/usb_cutters.h"
#include "cutting/engine/plotter_library.h"
#include "app/draw/shape_commands.h"
#include "app/shell/shell_dialogs.h"
#include "app/text/text_commands.h"
#include "app/shell/texts.h"
#include "app/bitmap/tone_commands.h"
#include "app/bitmap/region_commands.h"
#include "app/bitmap/merge_commands.h"
#include "app/logos/music_box.h"
#include "app/bitmap/web_commands.h"
#include "app/bitmap/web_compression_command.h"
#include "app/file/customer_record.h"
#include "app/text/generated_texts.h"
#include "text/text_settings.h"
#include "app/shell/view_service_commands.h"
#include "app/bitmap/web_pictures_command.h"
#include "app/bitmap/bitmap_warp_commands.h"
#include "app/logos/glazmor_commands.h"
#include "app/bitmap/edition_panel.h"
#include "app/colour/color_management_dialog.h"
#include "app/file/mail_command.h"
#include "app/shell/units.h"
#include "app/shell/view_commands.h"
#include "platform/paths.h"
#include "app/shell/qtext.h"
#include "view/window_fit.h"

namespace pavrino::app {

namespace fs = std::filesystem;

namespace {
COstravineApp* g_app = nullptr;

// "OK", the button that ends the print set-up.
constexpr unsigned int kStrSetupOk = 90237;

// The commands that write the drawing out as it stands, leaving aside
// themselves the node of a gesture waiting for a click.
bool WritesTheDrawingOut(CommandId id) {
  return id == cmd::kFileSave || id == cmd::kFileSaveAs || id == cmd::kFileSend || id == cmd::kFileSendMail;
}

// A gesture of the current tool still waiting for a click (F3 after its
// first) gives up what it put in the drawing of every window but `except`.
void GiveUpWaitingGestures(CMainFrame& frame, const CChildFrame* except) {
  STool* tool = FindTool(GetCurrentToolId());
  if (!tool) return;
  for (CChildFrame* c : frame.Children())
    if (c != except)
      if (SViewWidget* w = c->DrawingView()) tool->BeforeCommand(&w->View());
}

void Report(const std::string& utf8, UINT type = MB_OK | MB_ICONEXCLAMATION) {
  AfxMessageBox(CString::FromUtf8(utf8), type);
}
// The texts of Qt's own windows that Qt's French catalogue leaves in English
// (the print window's two-sided settings and its hint on page lists, the
// title, a tab and a warning of its printer properties, the file window's
// kinds of drives and folders): taken from the program's string tables, in
// its language.
class QtCatalogueGaps : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char*, int) const override {
    struct Gap {
      const char* context;
      const char* source;
      UINT id;
    };
    static constexpr Gap kGaps[] = {
        {"QPrintSettingsOutput", "Double Sided Printing", 99540},
        {"QPrintSettingsOutput", "Off", 99541},
        {"QPrintSettingsOutput", "Long side binding", 99542},
        {"QPrintSettingsOutput", "Short side binding", 99543},
        {"QPrintSettingsOutput", "Pages", 99544},
        {"QPrintSettingsOutput",
         "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
         "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
         99545},
        {"QAbstractFileIconProvider", "Drive", 99546},
        {"QAbstractFileIconProvider", "Folder", 99547},
        {"QPrintPropertiesDialog", "Printer Properties", 99548},
        {"QPrintPropertiesWidget", "Advanced", 99549},
        {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.", 99550},
    };
    if (!context || !source || GetStringLanguage() == "en") return {};
    for (const Gap& g : kGaps)
      if (std::strcmp(g.context, context) == 0 && std::strcmp(g.source, source) == 0) return QText(g.id);
    return {};
  }
  bool isEmpty() const override { return false; }
};

// Qt's own windows (the standard colour and file dialogs, the buttons of
// message boxes) speak the program's language, when Qt's translations are
// installed; English otherwise, as Qt writes them.
void FollowLanguageInQtWindows() {
  static QtCatalogueGaps* gaps = nullptr;
  if (!gaps) {
    gaps = new QtCatalogueGaps;  // lives for the process; silent in English
    QCoreApplication::installTranslator(gaps);
  }
  static QTranslator* translator = nullptr;
  static std::string loaded;
  const std::string language = GetStringLanguage().GetString();
  if (translator && loaded == language) return;
  if (translator) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
    loaded.clear();
  }
  if (language == "en") return;
  auto* next = new QTranslator;
  if (!next->load(QLocale(QString::fromStdString(language)), "qtbase", "_",
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete next;
    return;
  }
  QCoreApplication::installTranslator(next);
  translator = next;
  loaded = language;
}

// Qt's own file window, where the desktop offers none of its own, opens at a
// size that cuts its columns ("27....KiB", "16 Dec...:53"): as it first
// shows, the list's sizes, kinds and dates take the width of what they show
// (kept up to date as the folder's files come in and when another folder is
// opened), the names the rest, and the window room for them within its
// screen.
class QtFileWindowFitter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType())
      if (auto* dialog = qobject_cast<QFileDialog*>(o)) Fit(dialog);
    return false;
  }

 private:
  static void Fit(QFileDialog* dialog) {
    if (dialog->property("pavrinoFitted").toBool()) return;
    dialog->setProperty("pavrinoFitted", true);
    if (auto* list = dialog->findChild<QTreeView*>("treeView")) {
      QHeaderView* header = list->header();
      header->setStretchLastSection(false);
      header->setSectionResizeMode(QHeaderView::ResizeToContents);
      header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    QSize wanted = dialog->size().expandedTo(QSize(860, 520));
    const QSize room = ScreenRoomOf(dialog);
    if (room.isValid()) wanted = wanted.boundedTo(room);
    if (wanted != dialog->size()) dialog->resize(wanted);
  }
};

void FitQtFileWindows() {
  static QPointer<QtFileWindowFitter> fitter;  // one per application object
  if (fitter) return;
  fitter = new QtFileWindowFitter(qApp);
  qApp->installEventFilter(fitter);
}

// The name of the drawing made `number`th by File New in a run: the short
// name of the drawing type, the second line of its description (string
// 2029), followed by the number ("Pav1", "Pav2", ...); "Untitled" when the
// description names none.
std::string NewDrawingName(int number) {
  const std::string description = AppText(2029);
  const std::size_t first = description.find('\n');
  std::string name;
  if (first != std::string::npos) name = description.substr(first + 1, description.find('\n', first + 1) - first - 1);
  if (name.empty()) return AppText(kStrUntitled);
  return name + std::to_string(number);
}
}  // namespace

COstravineApp::COstravineApp() { g_app = this; }

COstravineApp::~COstravineApp() {
  if (startSettings_.joinable()) startSettings_.join();
  Router().SetChain(nullptr);
  Router().SetBeforeCommand(nullptr);
  UninstallColorCommands();
  ReleaseFontServices();
  if (messages_ && GetMessageService() == messages_.get()) SetMessageService(nullptr);
  frame_.reset();
  if (g_app == this) g_app = nullptr;
}

COstravineApp* COstravineApp::Instance() { return g_app; }

bool COstravineApp::InitInstance(const StartOptions& options) {
  options_ = options;
  // The toolkit gave the C library the desktop's locale when it started;
  // the program's own numbers (its files, settings, texts and the numbers
  // it shows) are written and read with the decimal point, as in every
  // other session. A French user's typed decimal comma is read by the
  // fields themselves.
  std::setlocale(LC_NUMERIC, "C");
  // Message boxes go to Qt unless something (a test) already answers them.
  if (!GetMessageService()) {
    messages_ = std::make_unique<QtMessageService>();
    SetMessageService(messages_.get());
  }
  ProfileStore& profile = ProgramProfile();
  TellSettingsWritesThatFail(true);
  // The start's settings (the program folder, counters and flags): the
  // settings file replaced once, and a file that cannot be written reported
  // once. They are written on the side once the window is up, while it is
  // first painted.
  auto startBatch = std::make_unique<ProfileWriteBatch>();
  auto endStartBatch = [&startBatch] {
    if (!startBatch) return;
    EndSettingsBatch(*startBatch);
    startBatch.reset();
  };
  auto endStartBatchAside = [this, &startBatch] {
    if (!startBatch) return;
    if (startSettings_.joinable()) startSettings_.join();
    startSettings_ = EndSettingsBatchAside(std::move(startBatch));
  };

  // The program folder is the user's data folder; no program is run from it
  // and the current folder stays as it is.
  const fs::path program = UserDataDir();
  profile.WriteString("Settings", "DirEXE", program.string());
  Folders() = ProgramFolders::Build(program, profile);
  Folders().Create();
  InitLogoCommands();
  ErrorLog::SetFile(program / "Sysop.dat");
  // Files shipped with the program, copied once into the user's folder and
  // from then on the user's: the tips, French and English, and the opening
  // lines of exported DXF drawings (a header that says they are in inches).
  std::error_code ec;
  for (const char* shipped : {"tips.txt", "tips.en.txt", "EnDxf.lst"}) {
    const fs::path from = ProgramDataDir() / shipped;
    if (!fs::exists(program / shipped, ec) && fs::exists(from, ec)) fs::copy_file(from, program / shipped, ec);
  }
  // The USB cutters' device list, found there by the cutting panel.
  cutting::InstallUsbDeviceList(program.string(), ProgramDataDir().string());
  // The cutter models installed with the program, offered by the cutting
  // panel and the cutter set-up.
  cutting::InstallCuttingData(program.string(), ProgramDataDir().string());
  // The standard vector font and its index, which new lettering is written
  // in: without them a new user's first text is in a TrueType face and the
  // font chooser finds no cutting fonts at all.
  fonts::InstallStandardFont(Folders().vlm);

  Preferences& prefs = Prefs();
  prefs.Load(profile);
  LoadCurrentColors();
  FollowLanguageInQtWindows();
  FitQtFileWindows();
  InstallDocumentServices();
  InstallFontServices();
  InstallTextServices();
  CheckStartupFont();
  InstallShapeServices();
  ApplyDocumentSettings();
  firstRun_ = prefs.firstRun;
  // The standard vector font and its index found in the font folder (in any
  // letters) made it the default of new lettering; else a TrueType face is.
  prefs.trueTypeDefault = TextSettings().fontKind != 0;

  // Application commands.
  OnCommand(cmd::kFileNew, [this] { OnNewDrawing(); });
  OnCommand(cmd::kFileOpen, [this] { OnOpenDrawing(); });
  OnCommand(cmd::kFilePrintSetup, [this] { OnPrintSetup(); });
  OnCommand(cmd::kCloseAll, [this] { OnCloseAll(); });
  OnCommand(cmd::kTipStartup, [this] { OnTipOfTheDay(); });
  OnCommand(cmd::kTipOfTheDay, [this] { OnTipOfTheDay(); });
  OnCommand(cmd::kBezierResolution, [this] { EditBezierResolution(frame_.get()); });
  InstallHelpCommands(*this, nullptr);
  recent_.Load(profile);
  OnCommandRange(cmd::kFileMruFirst, cmd::kFileMruFirst + 4, [this](CommandId id) {
    const std::size_t i = id - cmd::kFileMruFirst;
    if (i < recent_.Files().size()) {
      const fs::path file = recent_.Files()[i];
      if (!OpenDocumentFile(file)) {
        recent_.Remove(file);  // gone or unreadable: no longer offered
        recent_.Save(ProgramProfile());
      }
    }
  });
  OnUpdateRange(cmd::kFileMruFirst, cmd::kFileMruFirst + 4, [this](CmdUI& ui) {
    const std::size_t i = ui.id - cmd::kFileMruFirst;
    ui.Enable(i < recent_.Files().size());
    ui.SetText(i < recent_.Files().size() ? recent_.Label(i) : std::string());
  });

  // Commands of drawing windows exist before any window is open.
  ViewCommands::Declare();
  for (CommandId id : {cmd::kInsertImage, cmd::kShowImagesOnScreen, cmd::kExportImagePng}) Router().Declare(id);
  for (CommandId id : TextCommands()) Router().Declare(id);
  for (CommandId id : ShapeCommands()) Router().Declare(id);
  DeclareColorCommands();
  DeclareFileCommands();
  InstallPngExportProgress();
  InstallFileProgressWindow();
  ApplyFileCommandSettings();
  DeclareOffsetCommands();
  for (CommandId id : FontCommands()) Router().Declare(id);
  DeclareCuttingCommands();
  DeclareDistortionCommands();
  DeclarePhotoCutCommands();
  DeclareEffectToolCommands();
  DeclareDimensionCommands();
  DeclareRotation3dCommands();
  DeclareCopyToolCommands();
  DeclareRasterToolCommands();
  DeclareLogoShapeCommands();
  DeclareRetouchCommands();
  DeclareAlignCommands();
  DeclareSelectionCommands();
  DeclareShadowCommands();
  DeclarePerspectiveCommands();
  DeclareEffectCommands();
  DeclareTransformCommands();
  DeclareDisplayToggles();
  DeclarePreferenceCommands();
  DeclareTraceCommands();
  DeclareVectorizationCommands();
  DeclarePrintCommands();
  DeclareRasterEffectCommands();
  DeclareKitEffectCommands();
  DeclareHistogramCommands();
  DeclareLogoCommands();
  DeclarePrecisionCommand();
  InstallGuideDialog();
  DeclareWebCommands();
  DeclareRegistrationCommands();
  Router().Declare(cmd::kRemoveGuideLines);
  DeclareWebCompressionCommand();
  DeclareCustomerRecordCommand();
  DeclareWebPicturesCommand();
  DeclareToneCommands();
  DeclareRegionCommands();
  DeclareMergeCommands();
  DeclareWaveCommands();
  InstallCommentSoundPlayer();
  DeclareWebImageCommands();
  DeclareBitmapWarpCommands();
  DeclareGlazmorCommands();
  DeclareEditionPanelCommand();
  DeclareColorManagementCommand();
  DeclareMailCommand();
  DeclareGeneratedTextCommands();
  DeclareViewServiceCommands();
  frame_ = std::make_unique<CMainFrame>();
  if (!frame_->Create()) {
    endStartBatch();
    // Settings are left alone: they are not what failed.
    Report(AppText(kStrMainWindowFailed), MB_OK | MB_ICONHAND);
    frame_.reset();
    return false;
  }
  InstallColorCommands(frame_.get());
  InstallEditionPanelCommand(frame_.get());
  Router().SetChain([this]() -> std::vector<CommandTarget*> {
    CChildFrame* child = frame_ ? frame_->ActiveChild() : nullptr;
    return {child ? child->ViewTarget() : nullptr, child ? &child->Document() : nullptr, child,
            frame_.get(), this};
  });
  // A key that runs a command while the button is held over a drawing
  // ends the drag first, as letting go would. A gesture still waiting for
  // a click (F3 after its first) is then given up, so that the command
  // finds the drawing as the user drew it: its step never holds what the
  // gesture put in, and the gesture cannot undo the command's change later.
  // Only what writes the drawing out as it stands lets the gesture wait
  // on. Any other command gives it up, those that leave the drawing alone
  // included: a list of those would have to follow every command added,
  // and one forgotten there would bring the node back into a step, while
  // giving an arc up only costs a click.
  Router().SetBeforeCommand([this](CommandId id) {
    if (!frame_) return;
    for (CChildFrame* c : frame_->Children())
      if (SViewWidget* w = c->DrawingView()) w->View().EndDrag();
    if (!WritesTheDrawingOut(id)) GiveUpWaitingGestures(*frame_, nullptr);
  });
  // Another drawing window made the active one (its tab, the Window menu,
  // a click in it): a gesture still waiting for a click in the windows left
  // is given up there, as before a command. The clicks and keys that follow
  // go to the other drawing, where the gesture's path is not.
  frame_->SetChildActivated([this](CChildFrame* active) {
    if (frame_) GiveUpWaitingGestures(*frame_, active);
  });
  frame_->SetCloseGuard([this] {
    for (CChildFrame* c : frame_->Children())
      if (!SaveModified(c)) return false;
    return true;
  });
  frame_->SetChildCloseGuard([this](CChildFrame* c) { return SaveModified(c); });
  frame_->SetDropHandler([this](const std::string& p) { OpenDocumentFile(p); });
  frame_->setAcceptDrops(true);
  frame_->resize(1024, 768);
  if (options.maximize)
    frame_->showMaximized();
  else
    frame_->show();

  RemoveOwnFonts(Folders().vlm);
  ReadCuttingStationSetting();

  // A question at start (a window that waits for the user) does not wait
  // with the start's settings unwritten.
  if (!options.files.empty() || options.showStartScreen || options.newDocument || options.showTips)
    endStartBatchAside();
  // Files named on the command line open; without any, a new drawing.
  if (!options.files.empty()) {
    // The window takes the size the system gives it first (it comes back
    // through the event loop), so that the drawings are laid out and drawn
    // once, at the size they are shown at.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (const auto& f : options.files) OpenDocumentFile(f);
  } else if (options.showStartScreen) {
    // Only without a named file: the screen's choice would drop it.
    OuvertureLogiciel screen(frame_.get());
    CollectionDiscRoot() = OuvertureLogiciel::FindCollectionDisc();
    if (screen.exec() == QDialog::Accepted) {
      if (screen.m_choice == OuvertureLogiciel::kOpen) {
        OnOpenDrawing();
      } else if (options.newDocument) {
        OnNewDrawing();
        // A cutting station goes straight to cutting the new page.
        OpenCuttingStation(frame_.get());
      }
    }
  } else if (options.newDocument) {
    OnNewDrawing();
  }
  if (options.showTips) ShowTipAtStartup();
  const int recoverySeconds = profile.GetInt("Preference", "AutoSave", 60);
  if (recoverySeconds > 0) {
    recoveryTimer_ = new QTimer(this);
    connect(recoveryTimer_, &QTimer::timeout, this, [this] { WriteRecoveryCopy(); });
    recoveryTimer_->start(recoverySeconds * 1000);
  }
  endStartBatchAside();
  started_ = true;
  return true;
}

void COstravineApp::WriteRecoveryCopy() {
  if (!frame_) return;
  const fs::path copy = UserDataDir() / "Document.sav";
  std::vector<CChildFrame*> order = frame_->Children();
  if (CChildFrame* active = frame_->ActiveChild())
    std::stable_partition(order.begin(), order.end(), [active](CChildFrame* c) { return c == active; });
  std::error_code ec;
  for (CChildFrame* c : order) {
    auto* doc = dynamic_cast<SDocDocument*>(&c->Document());
    if (!doc || !doc->IsModified()) continue;
    std::vector<std::uint8_t> bytes;
    {
      UnfinishedNodeSetAside aside(doc->Doc());  // as the drawing stands, without a gesture's node
      bytes = doc->Doc().StoreToBytes();
    }
    // Whole or not at all, so a kill while writing leaves the last copy.
    try {
      WriteBytesAtomically(copy, bytes.data(), bytes.size());
      recoveryWritten_ = true;
    } catch (const CFileException&) {
    }
    return;
  }
  // Nothing unsaved: nothing to offer back. A copy an earlier run left stays
  // until a drawing window opens and offers it.
  if (recoveryWritten_) fs::remove(copy, ec);
  recoveryWritten_ = false;
}

int COstravineApp::ExitInstance() {
  if (!started_) return 0;
  started_ = false;
  if (startSettings_.joinable()) startSettings_.join();
  // A normal end: the user answered for every unsaved drawing.
  if (recoveryTimer_) recoveryTimer_->stop();
  std::error_code removeError;
  if (recoveryWritten_) fs::remove(UserDataDir() / "Document.sav", removeError);
  recoveryWritten_ = false;
  // No sound of ours plays on after the program.
  SoundPlayer::Instance().Stop();
  RemoveOwnFonts(Folders().vlm);
  ReadCuttingStationSetting();
  ReleaseFontServices();
  // Leave nothing of ours on the clipboard; another program's content stays.
  if (QClipboard* cb = QGuiApplication::clipboard(); cb && cb->ownsClipboard()) cb->clear();
  {
    // The user's choices of the run: a settings file that cannot be
    // written is reported.
    ProfileWriteBatch batch;
    StoreCurrentColors();
    Prefs().Save(ProgramProfile());
    EndSettingsBatch(batch);
  }
  TellSettingsWritesThatFail(false);
  return 0;
}

CChildFrame* COstravineApp::NewWindow(std::unique_ptr<ShellDocument> doc) {
  const bool fromFile = !doc->Path().empty();
  auto* child = new CChildFrame(std::move(doc), frame_.get());
  InstallDocumentCommands(child);
  // The palette docks before the window is shown: the window opens at the
  // size it keeps.
  ColorWindowOpened(child, fromFile);
  frame_->AddChild(child);
  // The work of a run that was killed is offered to the first drawing window
  // only: a later one would be offered this run's own copy.
  if (SViewWidget* view = child->DrawingView(); view && !recoveryOffered_) {
    recoveryOffered_ = true;
    if (view->View().RecoverLastWork()) {
      child->Document().SetModified(true);
      view->RedrawAll();
    }
  }
  return child;
}

void COstravineApp::InstallDocumentCommands(CChildFrame* child) {
  ShellDocument& doc = child->Document();
  InstallOffsetCommands(child);
  InstallCuttingCommands(child);
  InstallDistortionCommands(child);
  InstallEffectToolCommands(child);
  InstallDimensionCommands(child);
  InstallRotation3dCommands(child);
  InstallCopyToolCommands(child);
  InstallAlignCommands(child);
  InstallSelectionCommands(child);
  InstallShadowCommands(child);
  InstallPerspectiveCommands(child);
  InstallEffectCommands(child);
  InstallTransformCommands(child);
  InstallDisplayToggles(child);
  InstallPreferenceCommands(child);
  InstallPrintCommands(child);
  InstallRegistrationCommands(child);
  InstallPrecisionCommand(child);
  InstallWebCommands(child);
  InstallToneCommands(child);
  InstallRegionCommands(child);
  InstallBitmapWarpCommands(child);
  if (child->DrawingView()) InstallGlazmorCommands(child);
  doc.OnCommand(cmd::kFileSave, [this, child] { SaveDocument(child, false); });
  doc.OnCommand(cmd::kFileSaveAs, [this, child] { SaveDocument(child, true); });
  doc.OnCommand(cmd::kFileClose, [this, child] { CloseDocument(child); });
  InstallImageCommands(child);
  InstallRasterToolCommands(child);
  InstallLogoShapeCommands(child);
  InstallMergeCommands(child);
  InstallWaveCommands(child);
  InstallWebImageCommands(child);
  InstallWebCompressionCommand(child);
  InstallCustomerRecordCommand(child);
  InstallWebPicturesCommand(child);
  InstallColorManagementCommand(child);
  InstallMailCommand(child);
  InstallRetouchCommands(child);
  InstallPhotoCutCommands(child);
  InstallRasterEffectCommands(child);
  InstallKitEffectCommands(child);
  InstallTraceCommands(child);
  InstallVectorizationCommands(child);
  InstallHistogramCommands(child);
  InstallLogoCommands(child);
  if (child->DrawingView()) InstallTextCommands(child);
  if (child->DrawingView()) InstallShapeCommands(child);
  if (child->DrawingView()) InstallFontCommands(child);
  InstallDocumentColorCommands(child);
  InstallFileCommands(child);
  if (child->DrawingView()) InstallGeneratedTextCommands(child);
  if (child->DrawingView()) InstallViewServiceCommands(child);
}

void COstravineApp::OnNewDrawing() {
  if (!frame_) return;
  CloseCuttingPanel(frame_.get());
  std::error_code ec;
  fs::create_directories(Folders().documents, ec);
  ProfileStore& profile = ProgramProfile();
  CNouvelleJob dlg(profile, firstRun_, frame_.get());
  if (dlg.exec() != QDialog::Accepted) return;
  const int unit = profile.GetInt("Preference", "Measure", 1);
  const int before = g_displayUnit;
  Prefs().displayUnit = unit;
  ApplyDocumentSettings();
  // The page window's unit is the program's from now on: the pen width
  // boxes say the same width in it.
  ShowPenWidthsInNewUnit(before);
  const double h = UnitToDevice(dlg.Height(), kUnitsPerInch, unit);
  const double w = UnitToDevice(dlg.Width(), kUnitsPerInch, unit);
  profile.WriteInt("Preference", "PageH", static_cast<int>(std::trunc(h)));
  profile.WriteInt("Preference", "PageW", static_cast<int>(std::trunc(w)));
  NewNumberedDrawing();
}

CChildFrame* COstravineApp::NewNumberedDrawing() {
  auto doc = CreateDocument();
  doc->SetModified(false);
  // Told apart by their number until they are saved: "Pav1", "Pav2", ...
  doc->SetNewName(NewDrawingName(newDrawings_ + 1));
  ++newDrawings_;
  return NewWindow(std::move(doc));
}

std::optional<fs::path> COstravineApp::AskFileName(bool save, const fs::path& drawing) {
  if (fileNames_) return fileNames_(save);
  const QString filter = QText(kStrFileFilter) + ";;" + QText(kStrAllFiles);
  // The drawing's folder, else the last one used, else the user's documents.
  const fs::path folder = FileStartFolder(drawing);
  fs::path start = folder;
  if (save && !drawing.empty()) start /= drawing.stem().string() + ".ovn";
  const QString dir = QString::fromStdString(start.string());
  // Replacing a file is asked once the name is checked (ChooseFileToWrite),
  // in the program's language and only once.
  const QString name = save ? QFileDialog::getSaveFileName(frame_.get(), QString(), dir, filter, nullptr,
                                                           QFileDialog::DontConfirmOverwrite)
                            : QFileDialog::getOpenFileName(frame_.get(), QString(), dir, filter);
  if (name.isEmpty()) return std::nullopt;
  return fs::path(name.toStdString());
}

void COstravineApp::OnOpenDrawing() {
  CloseCuttingPanel(frame_.get());
  std::error_code ec;
  fs::create_directories(Folders().documents, ec);
  CChildFrame* active = frame_ ? frame_->ActiveChild() : nullptr;
  if (auto path = AskFileName(false, active ? active->Document().Path() : fs::path())) OpenDocumentFile(*path);
}

CChildFrame* COstravineApp::OpenDocumentFile(const fs::path& path) {
  if (!frame_) return nullptr;
  CloseCuttingPanel(frame_.get());
  const bool picture = OpensAsDrawing(path);  // a .bmp file opens as a drawing of its own
  if (RouteForPath(path) == OpenRoute::kImport && !picture) {
    // With no drawing open, the file comes into a new drawing of its own,
    // on the page last chosen; the drawing goes again when nothing came in.
    CChildFrame* child = frame_->ActiveChild();
    const bool ownDrawing = !child;
    if (ownDrawing) child = NewNumberedDrawing();
    if (!child) return nullptr;
    if (import_)
      import_(child, path);
    else if (!ImportDrawingIntoChild(child, path) && !ImportImageIntoChild(child, path))
      AfxMessageBox(2467, MB_OK | MB_ICONEXCLAMATION);
    if (ownDrawing && !child->Document().IsModified()) CloseDocument(child);
    return nullptr;
  }
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  for (CChildFrame* c : frame_->Children()) {
    if (!c->Document().Path().empty() && fs::weakly_canonical(c->Document().Path(), ec) == canonical) {
      for (QMdiSubWindow* sw : frame_->MdiArea()->subWindowList())
        if (sw->widget() == c) frame_->MdiArea()->setActiveSubWindow(sw);
      return c;
    }
  }
  auto doc = CreateDocument();
  std::string error;
  if (!doc->Load(path, error)) {
    if (!doc->ReportsOwnErrors()) {
      const std::string msg = FillText(AppText(kStrOpenFailed), {path.string(), error});
      ErrorLog::LogError(ToWindows1252(msg));
      Report(msg);
    }
    return nullptr;
  }
  doc->SetPath(path);
  // A drawing made from a picture is new: saving it asks for a name.
  doc->SetModified(picture);
  RememberFileFolder(path);
  recent_.Add(path);
  recent_.Save(ProgramProfile());
  CChildFrame* child = NewWindow(std::move(doc));
  child->Document().GetGuides(child->Guides());
  return child;
}

bool COstravineApp::SaveDocument(CChildFrame* child, bool askName) {
  // The cutting copies are never what is written: the drawing comes back first.
  CloseCuttingPanel(frame_.get());
  // Nor a drawing whose elements a 3-D rotation hides while it is shown: the
  // file would hold them erased.
  EndRotationPreviewOf(child);
  ShellDocument& doc = child->Document();
  fs::path target = doc.Path();
  if (askName || target.empty() || RouteForPath(target) != OpenRoute::kDocument) {
    // A drawing never saved proposes the name its window shows.
    const fs::path proposed = target.empty() ? fs::path(child->Title().toStdString()) : target;
    const auto chosen = ChooseFileToWrite(child, proposed, [this](const fs::path& name) -> std::optional<FileToWrite> {
      const auto given = AskFileName(true, name);
      if (!given) return std::nullopt;
      FileToWrite file{*given};
      const bool typedWithoutEnding = RouteForPath(file.path) != OpenRoute::kDocument;
      if (typedWithoutEnding) file.path += ".ovn";
      // The file window leaves the question about a file already there to
      // ChooseFileToWrite, asked about the file that will really be written
      // (the name typed may have gained its ending). A name given by the
      // seam instead of the file window counts as agreed, except for the
      // ending added, and cannot be asked again.
      file.replaceAgreed = fileNames_ && !typedWithoutEnding;
      file.windowComesBack = !fileNames_;
      return file;
    });
    if (!chosen) return false;
    target = *chosen;
  }
  std::string error;
  doc.SetGuides(child->Guides());
  bool saved = false, setAside = false;
  {
    // The node a replacement by segment or arc put in for a gesture not
    // finished yet is no part of the drawing written.
    std::optional<UnfinishedNodeSetAside> aside;
    if (auto* drawing = dynamic_cast<SDocDocument*>(&doc)) aside.emplace(drawing->Doc());
    setAside = aside && aside->Any();
    saved = doc.Save(target, error);
  }
  // A message shown while it was set aside may have let the drawing paint
  // without it.
  if (setAside && child->DrawingView()) child->DrawingView()->View().InvalidateArea(nullptr, TRUE);
  if (!saved) {
    if (doc.ReportsOwnErrors()) return false;
    const std::string msg = FillText(AppText(kStrSaveFailed), {target.string(), error});
    ErrorLog::LogError(ToWindows1252(msg));
    Report(msg);
    return false;
  }
  doc.SetPath(target);
  doc.SetModified(false);
  RememberFileFolder(target);
  recent_.Add(target);
  recent_.Save(ProgramProfile());
  child->setWindowTitle(child->Title());
  for (QMdiSubWindow* sw : frame_->MdiArea()->subWindowList())
    if (sw->widget() == child) sw->setWindowTitle(child->Title());
  return true;
}

bool COstravineApp::SaveModified(CChildFrame* child) {
  CloseCuttingPanel(frame_.get());
  if (!child->Document().IsModified()) return true;
  const std::string msg = FillText(AppText(kStrAskSaveModified), {child->Title().toStdString()});
  switch (AfxMessageBox(CString::FromUtf8(msg), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return SaveDocument(child, false);
    case IDNO: return true;
    default: return false;
  }
}

bool COstravineApp::CloseDocument(CChildFrame* child) {
  if (!SaveModified(child)) return false;
  for (QMdiSubWindow* sw : frame_->MdiArea()->subWindowList()) {
    if (sw->widget() != child) continue;
    sw->removeEventFilter(frame_.get());  // already asked
    sw->close();
    return true;
  }
  return false;
}

bool COstravineApp::OnCloseAll() {
  if (!frame_) return true;
  for (CChildFrame* c : frame_->Children())
    if (!CloseDocument(c)) return false;
  return true;
}

void COstravineApp::OnPrintSetup() {
  // The program's printer: Print, Fit and print and the preview start from
  // what is chosen here.
  QPrinter& printer = ProgramPrinter();
  QPrintDialog dlg(&printer, frame_.get());
  dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
  // A set-up, not a print: the window goes by the command's name, and its
  // button says OK rather than Print.
  const std::string named = AppText(cmd::kFilePrintSetup);
  if (const auto cut = named.find('\n'); cut != std::string::npos)
    dlg.setWindowTitle(QString::fromStdString(named.substr(cut + 1)));
  if (auto* buttons = dlg.findChild<QDialogButtonBox*>())
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QText(kStrSetupOk));
  if (dlg.exec() != QDialog::Accepted) return;
  ProgramPrinterChosen();
  PrinterMetrics m;
  m.logPixelsX = m.logPixelsY = printer.resolution();
  const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
  const QRectF pageMm = printer.pageRect(QPrinter::Millimeter);
  m.physicalWidth = paper.width();
  m.physicalHeight = paper.height();
  m.offsetX = page.x() - paper.x();
  m.offsetY = page.y() - paper.y();
  m.horzSizeMm = static_cast<int>(pageMm.width());
  m.vertSizeMm = static_cast<int>(pageMm.height());
  ApplyPrinterPage(m);
}

void COstravineApp::ApplyPrinterPage(const PrinterMetrics& metrics) {
  const PrinterPage page = ComputePrinterPage(metrics);
  CChildFrame* child = frame_ ? frame_->ActiveChild() : nullptr;
  if (!child) return;
  if (Prefs().pageFollowsPrinter) {
    child->Document().SetPageSize(static_cast<int>(std::trunc(page.physicalWidth)),
                                  static_cast<int>(std::trunc(page.physicalHeight)));
    child->Document().SetPageFormat(0);
  }
  child->SetPrintableArea(PrintableArea(page));
  // The printer page shown on the drawing is the new printer's, where its
  // prints go.
  if (SViewWidget* w = child->DrawingView()) {
    SView& v = w->View();
    v.m_pageTile = PrinterPageQuery() ? PrinterPageQuery()() : PrintableArea(page);
    if (v.m_showPrinterPage) v.InvalidateArea(nullptr, TRUE);
  }
  child->View()->update();
}

void COstravineApp::OnTipOfTheDay() {
  CTipDlg dlg(Folders().program, ProgramProfile(), nullptr);
  dlg.exec();
}

void COstravineApp::ShowTipAtStartup() {
  CTipDlg dlg(Folders().program, ProgramProfile(), nullptr);
  if (dlg.ShowAtStartup()) dlg.exec();
}

}  // namespace pavrino::app
