// The application object: brings the program up (profile, folders,
// preferences, main window, first document, tip of the day) and down again,
// and takes the commands that exist without a document: File New, File Open,
// Close all, Print set-up, the tip of the day.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/command_router.h"
#include "app/file/file_routing.h"
#include "app/file/recent_files.h"

class QTimer;

namespace pavrino::app {

class CChildFrame;
class CMainFrame;

struct StartOptions {
  bool newDocument = true;  // File New when no file is named
  bool showTips = true;     // tip of the day when the user wants it
  bool maximize = true;
  bool showStartScreen = false;  // the start-up screen when no file is named
  std::vector<std::string> files;
};

class COstravineApp : public QObject, public CommandTarget {
 public:
  COstravineApp();
  ~COstravineApp() override;

  static COstravineApp* Instance();

  bool InitInstance(const StartOptions& options = {});
  int ExitInstance();

  CMainFrame* MainFrame() const { return frame_.get(); }
  bool FirstRun() const { return firstRun_; }
  const RecentFiles& Recent() const { return recent_; }

  void OnNewDrawing();
  void OnOpenDrawing();
  // Every document is closed; modified ones are offered for saving first.
  bool OnCloseAll();
  // Opens a drawing, or imports another kind of file into the active drawing
  // (into a new one when none is open).
  CChildFrame* OpenDocumentFile(const std::filesystem::path& path);
  void OnPrintSetup();
  // The page and printable area from the chosen printer's metrics.
  void ApplyPrinterPage(const PrinterMetrics& metrics);
  void OnTipOfTheDay();
  void ShowTipAtStartup();

  // Document commands.
  bool SaveDocument(CChildFrame* child, bool askName);
  // Keeps "Document.sav" in the user's data folder as a copy of the unsaved
  // drawing (the active one first), so that the work done since the last
  // save is offered back at the next start after the program was killed; with
  // nothing unsaved its own copy is removed. The timer runs it every
  // "Preference" "AutoSave" seconds (default 60; 0 turns it off).
  void WriteRecoveryCopy();
  bool SaveModified(CChildFrame* child);
  bool CloseDocument(CChildFrame* child);

  // Seams for file names and imports (tests, and the view once it exists).
  using FileNameProvider = std::function<std::optional<std::filesystem::path>(bool save)>;
  void SetFileNameProvider(FileNameProvider p) { fileNames_ = std::move(p); }
  using ImportHandler = std::function<bool(CChildFrame*, const std::filesystem::path&)>;
  void SetImportHandler(ImportHandler h) { import_ = std::move(h); }

 private:
  CChildFrame* NewWindow(std::unique_ptr<class ShellDocument> doc);
  // A new drawing on the page last chosen, named by its number ("Pav3").
  CChildFrame* NewNumberedDrawing();
  void InstallDocumentCommands(CChildFrame* child);
  // The file window of Open and Save As, started in the folder of `drawing`
  // (the drawing's own file when it has one: Save As proposes its name).
  std::optional<std::filesystem::path> AskFileName(bool save, const std::filesystem::path& drawing = {});

  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<class QtMessageService> messages_;
  FileNameProvider fileNames_;
  ImportHandler import_;
  RecentFiles recent_;
  bool firstRun_ = true;
  bool started_ = false;
  // Writes the start's settings while the window is first painted.
  std::thread startSettings_;
  QTimer* recoveryTimer_ = nullptr;
  int newDrawings_ = 0;  // made by File New in this run: the next one's number follows
  bool recoveryOffered_ = false;  // the first drawing window of the run has looked for a killed run's work
  bool recoveryWritten_ = false;  // this run wrote "Document.sav"; a copy left by a crash is the view's
  StartOptions options_;
};

}  // namespace pavrino::app
