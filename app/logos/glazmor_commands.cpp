/*
 * Carries out the pattern collection's commands on group files in one folder and on a database
 * that lists them. The files hold the patterns together with their keywords, so ImportGlazmorLogos
 * can rebuild the table from them alone; the merge copies files in and then runs that rebuild.
 * Adding a pattern writes a new group file first and its database row second, while inserting
 * looks up a row and loads the file it names. Sending passes the folder to SendNewLogos and
 * follows it in a transfer window. InstallGlazmorCommands ties these functions to a drawing
 * window.
 */
#include "app/logos/glazmor_commands.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/shell/app_settings.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/logos/glazmor_data_dialog.h"
#include "app/logos/logo_edit_helpers.h"
#include "app/shell/main_frame.h"
#include "app/shell/profile_port.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/qtext.h"
#include "app/logos/send_progress_dialog.h"
#include "document/doc.h"
#include "geometry/scalcul.h"
#include "logos/db/glazmor_database.h"
#include "logos/db/glazmor_sender.h"
#include "logos/logo_group.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/picture.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

namespace fs = std::filesystem;

constexpr UINT kStrWorking = 2026;
constexpr UINT kStrNoSuchPattern = 94617, kStrNoServer = 94618, kStrSent = 94619, kStrSendFailed = 94620;
// Some of these texts are format strings, and a translation must keep their arguments:
// kStrErrorInFile takes a path, kStrFilesUpdated and kStrSent a count, kStrSendFailed a count and
// then an error text.
constexpr UINT kStrNoDatabase = 93304, kStrErrorInFile = 93305, kStrFilesUpdated = 93306, kStrNoVehicle = 93307,
               kStrNotAdded = 93308;
// "Glazmor patterns (*.Pic *.pic *.PIC)": the file type the merge opens.
constexpr UINT kStrPatternFiles = 94000;

using logo_edit::COf;
using logo_edit::QOf;

// The regular files of a folder whose names begin and end so (any case), by name.
std::vector<fs::path> FilesOf(const fs::path& folder, const char* head, const char* tail) {
  std::vector<fs::path> out;
  std::error_code ec;
  // A missing or unreadable folder sets ec and gives an empty list; the increment with ec ends the
  // walk on an error instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const CString name = CStringFromPath(it->path().filename());
    if (it->is_regular_file(ec) && logo_edit::StartsWithNoCase(name, head) && SCalcul::EndsWithNoCase(tail, name))
      out.push_back(it->path());
  }
  // Directory order is unspecified, so sorting makes the row order and the merge's numbering
  // repeatable. The order is by characters: "GZPic10.pic" comes before "GZPic2.pic".
  std::sort(out.begin(), out.end());
  return out;
}

// Gives the file's last change time, not the current time; the text is empty when the file does
// not exist.
CString NowText(const fs::path& file) {
  return COf(QFileInfo(QStringFromPath(file)).lastModified().toString("yyyy-MM-dd HH:mm:ss"));
}

// The group file of a database row: a full path, or a name in the pattern folder.
fs::path PatternPath(const CString& file) {
  const fs::path path = PathFromCString(file);
  return path.is_absolute() ? path : GlazmorFolder() / path;
}

// A pattern file as its database row names it: the full path, as the
// database keeps it in program text; the name alone (found again in the
// pattern folder) when the path has letters program text cannot hold.
CString RecordedPatternFile(const fs::path& file) {
  const CString full = CStringFromPath(file);
  return PathFromCString(full) == file ? full : CStringFromPath(file.filename());
}

// Stores the selection as the only logo of a new group file of the pattern
// folder, its keywords year, make, model, collection and remark. Returns the
// group's path, empty on failure (nothing is left behind then).
fs::path CreatePatternGroup(SDoc* doc, ElemView* view, const CString& collection,
                           const std::vector<CString>& keywords) {
  const bool user = collection == "User";
  const char* stem = user ? "USpic" : "GZPic";
  const int kind = user ? 2005 : 2003;
  const fs::path folder = GlazmorFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path path;
  // Takes the first free number from 1: with GZPic1.pic and GZPic3.pic present the new file is
  // GZPic2.pic.
  for (int n = 1;; ++n) {
    path = folder / (std::string(stem) + std::to_string(n) + ".pic");
    if (!fs::exists(path, ec)) break;
  }
  auto* logo = new EPicture(0);
  for (SElem* e : doc->m_elements)
    if (!e->m_erased && e->IsSelected()) logo->AddElement(e, view);
  // An empty keyword list is how AddLogoToGlazmorDatabase passes on a missing vehicle. The logo is
  // in no group yet, so it is deleted here, before any file is written.
  if (logo->GetCount() == 0 || keywords.empty()) {
    delete logo;
    return {};
  }
  logo->ComputeBounds();
  CLogo group;
  group.m_kind = kind;
  group.AppendLogo(logo);
  // ImportGlazmorLogos accepts a group only with a first count of at least 3 and at least 4
  // keywords, the fourth being the collection; the five stored here meet both.
  group.InsertKeywordCount(-1, static_cast<int>(keywords.size()));
  group.InsertKeywords(-1, keywords);
  if (!group.SaveGroupFile(path, true)) {
    // A failed save may leave a partial file, which the next rebuild would find and which would
    // take up the number.
    fs::remove(path, ec);
    return {};
  }
  return path;
}

}  // namespace

std::filesystem::path GlazmorFolder() { return logos::GlazmorPatternFolder(Folders().pictures); }

void ImportGlazmorLogos(QWidget* parent) {
  const fs::path folder = GlazmorFolder();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;  // nothing to rebuild from
  // A missing database is only reported; the rebuild goes on.
  if (!fs::exists(folder / logos::kGlazmorDatabaseFile, ec))
    AfxMessageBox(kStrNoDatabase);
  CProgressDlg progress(kStrWorking);
  progress.Create(parent);
  progress.SetRange(0, 90);
  // These eight lists are parallel: entry i of each describes one file. A file must add to all of
  // them or to none.
  std::vector<CString> years, makes, models, files, dates, remarks;
  std::vector<int> positions, kinds;
  int counter = 1;
  bool cancelled = false;
  for (const fs::path& file : FilesOf(folder, "", ".pic")) {
    // An extra step on top of the one per file: the counter starts at 1, so it falls on the third
    // file, the seventh and so on.
    if (++counter % 4 == 0) progress.StepIt();
    if (progress.PollCancel()) {
      cancelled = true;
      break;
    }
    // An empty file, or one whose size cannot be read, gets no row and no message.
    if (fs::file_size(file, ec) == 0 || ec) {
      progress.StepIt();
      if (progress.PollCancel()) break;
      continue;
    }
    std::vector<int> counts;
    std::vector<CString> keywords;
    if (!CLogo::ReadGroupIndex(file, &counts, &keywords)) continue;
    // The fourth keyword names the collection, so the size is checked before it is read. Groups of
    // other kinds are passed over without a message.
    if (keywords.size() < 4) continue;
    const int kind = logos::GlazmorTypeCode(keywords[3]);
    if (kind != 2003 && kind != 2005) continue;
    // The kind is right but the vehicle's three keywords are not all counted, so the user is told
    // the path and the file gets no row.
    if (counts.empty() || counts[0] < 3) {
      CString text;
      text.Format(LoadStringId(kStrErrorInFile).GetString(), CStringFromPath(file).GetString());
      AfxMessageBox(text);
    } else {
      years.push_back(keywords[0]);
      makes.push_back(keywords[1]);
      models.push_back(keywords[2]);
      files.push_back(RecordedPatternFile(file));
      positions.push_back(0);
      kinds.push_back(kind);
      dates.push_back(NowText(file));
      remarks.push_back("Bidon");
    }
    progress.StepIt();
    if (progress.PollCancel()) {
      cancelled = true;
      break;
    }
  }
  (void)cancelled;
  progress.StepIt();
  progress.DestroyWindow();
  // Also after a cancellation: the table then holds the files read so far.
  logos::GlazmorDataBase db(GlazmorFolder());
  db.ReplaceWithNewDatabase(years, makes, models, files, positions, kinds, dates, remarks);
  db.Close();
}

int ImportMergeGlazmorLogos(QWidget* parent) {
  const fs::path folder = GlazmorFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The next free number after the collection's "GZPIC<n>.Pic" files, so
  // that no pattern already there is overwritten.
  int highest = 0;
  // The comparison ignores case, so files made by CreatePatternGroup as "GZPic<n>.pic" count here
  // too.
  for (const fs::path& f : FilesOf(folder, "GZPIC", ".pic")) {
    const std::string name = CStringFromPath(f.filename()).str();
    // Cuts off the 5 characters of "GZPIC" and the 4 of ".pic": "GZPIC12.Pic" has 11 characters,
    // so substr(5, 2) gives "12". A name without digits there counts as 0.
    highest = std::max(highest, std::atoi(name.substr(5, name.size() - 9).c_str()));
  }
  int next = highest + 1;
  int copies = 0;
  const QString chosen = QFileDialog::getOpenFileName(parent, QString(), QStringFromPath(GlazmorFolder()),
                                                      QText(kStrPatternFiles));
  if (!chosen.isEmpty()) {
    // Only the folder of the chosen file matters: its matching files are all taken, not just the
    // one picked.
    const fs::path from = PathFromQString(chosen).parent_path();
    // The collection's own folder is not merged into itself.
    if (!fs::equivalent(from, folder, ec)) {
      for (const fs::path& source : FilesOf(from, "GZpic", ".pic")) {
        fs::path target;
        // A number is used up even when its name is taken, so the search never returns to an
        // earlier one.
        do {
          target = folder / ("GZPIC" + std::to_string(next++) + ".Pic");
        } while (fs::exists(target, ec));
        fs::copy_file(source, target, fs::copy_options::none, ec);
        ++copies;
      }
    }
  }
  // The rebuild and the closing message come even when no file was chosen; the count is then 0.
  ImportGlazmorLogos(parent);
  CString text;
  text.Format(LoadStringId(kStrFilesUpdated).GetString(), copies);
  AfxMessageBox(text);
  return copies;
}

void AddLogoToGlazmorDatabase(CChildFrame* child, const CString& collection) {
  SDoc* doc = DrawingOf(child);
  if (!doc) return;
  SViewWidget* widget = child->DrawingView();
  std::error_code ec;
  fs::create_directories(Folders().pictures, ec);
  GlazmorData dlg(child, GlazmorFolder());
  dlg.m_collection = collection;
  // GlazmorData refuses OK without a selection but still allows an existing pattern to be
  // inserted.
  dlg.m_nothingSelected = doc->CountSelected() < 1;
  if (dlg.exec() != QDialog::Accepted) return;
  std::vector<CString> keywords;
  // After OK with an incomplete vehicle the keywords stay empty; CreatePatternGroup then fails and
  // kStrNotAdded follows this message. The insert button has already checked the three fields.
  if (dlg.m_year.IsEmpty() || dlg.m_make.IsEmpty() || dlg.m_model.IsEmpty()) {
    AfxMessageBox(kStrNoVehicle);
  } else {
    keywords = {dlg.m_year, dlg.m_make, dlg.m_model, dlg.m_collection,
                dlg.m_remark.IsEmpty() ? CString("-") : dlg.m_remark};
  }
  if (dlg.m_insertExisting) {
    logos::GlazmorDataBase db(GlazmorFolder());
    CString file, date, remark;
    int position = 0, type = 0;
    SElem* pattern = nullptr;
    CLogo group;
    if (db.FindPattern(dlg.m_year, dlg.m_make, dlg.m_model, &file, &position, &date, &remark, &type)) {
      int ok = 0, pages = 0;
      // Database positions count from 0 and the group's logos are asked for from 1, so position 0,
      // as the rebuild writes it, loads logo 1.
      group.CLogoLoad(PatternPath(file), &ok, &pages, position + 1);
      if (ok) pattern = group.GetLogoAt(position + 1);
    }
    db.Close();
    if (!pattern) {
      AfxMessageBox(kStrNoSuchPattern);
      return;
    }
    // The group is local to this block, so the drawing gets its own clone.
    doc->AddElement(pattern->Clone(), true);
    if (widget) widget->RedrawAll();
    return;
  }
  const fs::path path = CreatePatternGroup(doc, widget ? &widget->View() : nullptr, dlg.m_collection, keywords);
  if (path.empty()) {
    AfxMessageBox(kStrNotAdded);
    return;
  }
  // The new pattern can be found at once, before the next rebuild.
  logos::GlazmorRow row;
  // A path that is not empty proves that keywords holds its five entries, because
  // CreatePatternGroup fails on an empty list.
  row.year = keywords[0];
  row.make = keywords[1];
  row.model = keywords[2];
  row.fichier = RecordedPatternFile(path);
  // The collection can be typed freely; any code other than 2005 is stored as 2003, one of the two
  // kinds a rebuild accepts.
  row.type = logos::GlazmorTypeCode(dlg.m_collection) == 2005 ? 2005 : 2003;
  row.dateLogo = NowText(path);
  row.remarque = keywords[4];
  logos::GlazmorDataBase db(GlazmorFolder());
  db.AddRow(row);
}

namespace {

// The sending shown in the transfer window: the upper bar counts the files,
// the first line names the one going; a stop asked there ends the sending
// before the next file.
class SendProgressWindow : public logos::SendProgress {
 public:
  // Keeps only a reference, so the window must outlive this object.
  explicit SendProgressWindow(CDlgMessage& dlg) : dlg_(dlg) {}
  void Starting(int fileCount) override {
    total_ = fileCount;
    dlg_.ResetBars(false, fileCount);
    dlg_.SetCaption(CString::FromUtf8(QText(send_progress_text::kSendingPatterns).toStdString()));
    dlg_.SetStep(1);
    dlg_.SetRange(fileCount);
    dlg_.SetPos(0);
  }
  void Sending(const CString& name) override {
    dlg_.SetFirstLine(name);
    CString count;
    // Sending comes before Sent has counted the file, hence the + 1: with 2 of 5 files sent the
    // line reads "3 / 5".
    count.Format("%d / %d", done_ + 1, total_);
    dlg_.SetSecondLine(count);
    dlg_.PumpMessages();
  }
  void Sent(const CString&) override {
    ++done_;
    dlg_.StepBoth();
  }
  bool StopRequested() override { return dlg_.PollStop(); }

 private:
  CDlgMessage& dlg_;
  int total_ = 0, done_ = 0;
};

}  // namespace

void SendNewGlazmorLogos(QWidget* parent) {
  const std::string server = ProgramProfile().GetString("Glazmor", "Server", "");
  if (server.empty()) {
    AfxMessageBox(kStrNoServer);
    return;
  }
  // The lambda limits the life of the transfer window, so it is gone before the result message
  // opens.
  const logos::SendResult result = [&] {
    CDlgMessage dlg(parent ? parent->window() : nullptr);
    dlg.Create();
    dlg.PumpMessages();  // shown while the server is reached
    SendProgressWindow progress(dlg);
    logos::CurlTransfer transfer(server, ProgramProfile().GetString("Glazmor", "User", ""),
                                 ProgramProfile().GetString("Glazmor", "Password", ""));
    return logos::SendNewLogos(GlazmorFolder(), transfer, &progress);
  }();
  CString text;
  if (result.ok)
    text.Format(LoadStringId(kStrSent).GetString(), static_cast<int>(result.sent.size()));
  else
    text.Format(LoadStringId(kStrSendFailed).GetString(), static_cast<int>(result.sent.size()),
                result.error.GetString());
  AfxMessageBox(text, result.ok ? MB_OK : (MB_OK | MB_ICONEXCLAMATION));
}

// Declares the same four ids that InstallGlazmorCommands handles; a new command must be added in
// both places.
void DeclareGlazmorCommands() {
  for (CommandId id : {cmd::kGlazmorAddLogo, cmd::kGlazmorUpdateDatabase, cmd::kGlazmorSendLogos,
                       cmd::kGlazmorImportMerge})
    Router().Declare(id);
}

// The handlers keep the bare child pointer and are registered on that same window.
void InstallGlazmorCommands(CChildFrame* child) {
  child->OnCommand(cmd::kGlazmorUpdateDatabase, [child] { ImportGlazmorLogos(child); });
  child->OnCommand(cmd::kGlazmorImportMerge, [child] { ImportMergeGlazmorLogos(child); });
  child->OnCommand(cmd::kGlazmorAddLogo, [child] { AddLogoToGlazmorDatabase(child, "Glazmor"); });
  child->OnCommand(cmd::kGlazmorSendLogos, [child] { SendNewGlazmorLogos(child); });
}

}  // namespace pavrino::app
