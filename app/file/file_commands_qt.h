// The file commands of a drawing window in the program: File > Import and
// its kinds, the point list, Export, the scanner, the fitted print and the
// open-path walk, with their Qt dialogs.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/shell/command_router.h"
#include "view/file_commands.h"

#include <QString>

class QWidget;

namespace pavrino::app {

class CChildFrame;

// The commands' ids, declared at start-up so that their entries and
// buttons are there before a drawing opens.
const std::vector<CommandId>& FileCommandIds();
void DeclareFileCommands();
// Registers the commands on the window's drawing.
void InstallFileCommands(CChildFrame* child);
// Pushes the program's folders and settings into the commands and readers.
void ApplyFileCommandSettings();
// A file of another program's drawing format (DXF, HPGL, LUN, text, EPS,
// AI, PS, PRN, metafiles) named to File Open goes into the window's
// drawing; false for other files.
bool ImportDrawingIntoChild(CChildFrame* child, const std::filesystem::path& path);

// The user's documents folder (XDG_DOCUMENTS_DIR), else the home folder.
std::filesystem::path UserDocumentsFolder();
// The folder a file window starts in: that of the drawing's file, else the
// last folder a drawing was opened from or saved into ("Settings" "DSave"),
// else the user's documents folder; each only when it exists.
std::filesystem::path FileStartFolder(const std::filesystem::path& drawing);
// A drawing was opened from or saved into the file's folder: the next file
// window without a drawing of its own starts there.
void RememberFileFolder(const std::filesystem::path& file);

// The window, other than `self`, whose File > Save writes the file `path`,
// however the path is spelled (".." in it, a link to the file, another
// name of the same file); null when there is none.
CChildFrame* WindowSavingTo(const CChildFrame* self, const std::filesystem::path& path);
// Before `self` writes the file `path`: when another window holds that
// file's drawing, two windows would each save over the other's work, so
// the user is told, in the program's language, that the drawing must be
// closed first; true then, and nothing may be written.
bool RefuseFileOfAnotherWindow(const CChildFrame* self, const std::filesystem::path& path);

// What a file window gave to a command that writes a file.
struct FileToWrite {
  std::filesystem::path path;   // the file to write, with the ending it will have
  bool replaceAgreed = false;   // a file already there may be replaced without a question
  bool windowComesBack = true;  // the name can be asked again
};
// Shows the file window again for the name proposed (the name given before).
using FileWindowAsk = std::function<std::optional<FileToWrite>(const std::filesystem::path& proposed)>;
// The file a command of `self` (Save As, Export) writes, named in the file
// window that `ask` shows, first with `proposed`. The file of a drawing open
// in another window is refused; a file already there is replaced only when
// the user says so, asked once by the program in its own words and naming
// the file. After a refusal or a No the file window comes back with the
// name given, so that another can be chosen. Nothing when the user cancels.
std::optional<std::filesystem::path> ChooseFileToWrite(const CChildFrame* self, std::filesystem::path proposed,
                                                       const FileWindowAsk& ask);

// The dialogs as the program shows them.
class QtFileCommandUi : public filecmd::FileCommandUi {
 public:
  explicit QtFileCommandUi(QWidget* parent) : parent_(parent) {}
  bool ChooseImportFiles(const filecmd::ImportDialogRequest& request, std::vector<std::string>& files,
                         int& filterIndex) override;
  bool AskVectors() override;
  bool AskHpglOptions(int& keepOrigin, int& resolution) override;
  bool ChooseExportFile(const filecmd::ExportDialogRequest& request, std::string& path, int& filterIndex) override;
  bool AskImageOptions(filecmd::ImageOptions& options) override;
  bool AskTransparentColours(const RasterImage& image, COLORREF page, std::vector<COLORREF>& colours) override;
  bool ChoosePrinter(PrinterSetup& setup) override;
  void PrintFailed(const PrinterSetup& setup) override;
  void EffectsLeftOut() override;
  void BeginWait() override;
  void EndWait() override;
  void RunWithProgress(unsigned captionId, const std::function<void()>& work, const std::function<int()>& percent,
                       const std::function<void()>& cancel) override;

  // The scanner chosen by "Sélection du numérisateur" (empty: none yet).
  static std::string& ChosenScanner();
  // The selection dialog: Chosen, Cancelled, or NoScanner when there is
  // none (kStrNoScanner shown unless quietWhenNone).
  enum class ScannerChoice { Chosen, Cancelled, NoScanner };
  ScannerChoice ChooseScanner(bool quietWhenNone = false);

  // Qt's name filter of a label and its patterns ("*.a;*.b").
  static QString NameFilter(const std::string& label, const std::string& patterns);

 private:
  QWidget* parent_;
};

}  // namespace pavrino::app
