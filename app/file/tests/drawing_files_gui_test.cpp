// A sign maker's first day with drawing files, through the main window in
// French and in English: saved under a new name and over another drawing,
// onto a read-only file, into a folder that is not one and onto a drawing
// open in another window, damaged files opened, modified drawings closed
// and the program quit.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest/QTest>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <vector>

#include "app/file/file_commands_qt.h"
#include "formats/widgets/format_dialogs.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "app/shell/shell_dialogs.h"
#include "app/testing/file_windows.h"
#include "app/testing/gui_support.h"
#include "app/testing/new_drawing.h"
#include "app/testing/square_path.h"
#include "document/doc.h"

namespace drawing_files_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

int LiveElements(CChildFrame* child) {
  int live = 0;
  for (SElem* e : DocOf(child).m_elements) live += !e->m_erased;
  return live;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string Utf8(const CString& s) { return s.ToUtf8(); }

}  // namespace

// The text of a message of the string tables in the program's language,
// its "%s" filled with a file's name, as UTF-8.
std::string TableText(UINT id, const std::string& name = {}) {
  std::string text = Utf8(LoadStringId(id));
  const auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// Files written by this process may not grow past `bytes` while it lives,
// as on a disk that is full (writes past it fail, without a signal).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// What a folder holds besides the files named: left-over temporary files.
std::vector<std::string> OtherFiles(const fs::path& folder, std::initializer_list<std::string> known) {
  std::vector<std::string> others;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

// The questions a file window asks itself (about replacing a file) while
// it lives: counted, and each answered Yes. The program's own messages go
// through the message recorder instead.
class FileWindowQuestionsAnswered : public QObject {
 public:
  FileWindowQuestionsAnswered() { qApp->installEventFilter(this); }
  ~FileWindowQuestionsAnswered() override { qApp->removeEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      if (auto* m = qobject_cast<QMessageBox*>(o)) {
        ++count_;
        QPointer<QMessageBox> box(m);
        QTimer::singleShot(0, m, [box] {
          if (box && box->button(QMessageBox::Yes)) box->button(QMessageBox::Yes)->click();
        });
      }
    }
    return false;
  }

 private:
  int count_ = 0;
};

// File windows coming one after the other, each seen, then answered in turn
// with the names given (an empty one cancels), as NextFileWindow answers one.
void FileWindowsInTurn(std::shared_ptr<std::vector<FileWindowSeen>> seen, std::vector<fs::path> answers) {
  if (answers.empty()) return;
  WhenModal<QFileDialog>([seen, answers](QFileDialog* d) {
    seen->push_back(Look(d));
    const std::vector<fs::path> rest(answers.begin() + 1, answers.end());
    AnswerFileWindow(d, answers.front());
    // The next one is looked for once this one is gone.
    FileWindowsInTurn(seen, rest);
  });
}

// Save As with a name typed without its extension: the drawing of that name
// is replaced only when the user says so; a new name is written with the
// extension, without a question.
TEST(DrawingFiles, SaveAsUnderANameWithoutItsExtensionAsksBeforeReplacingADrawing) {
  struct Case {
    const char* language;
    const char* typed;
    int answer;           // to the question, when one comes
    bool replaced;        // panneau.ovn holds the new drawing
    const char* written;  // the drawing's file after it
  };
  const Case cases[] = {
      {"fr", "panneau", IDNO, false, ""},
      {"fr", "panneau", IDYES, true, "panneau.ovn"},
      {"en", "panneau", IDNO, false, ""},
      {"en", "panneau", IDYES, true, "panneau.ovn"},
      {"fr", "neuf", IDNO, false, "neuf.ovn"},
      {"en", "Enseigne café", IDNO, false, "Enseigne café.ovn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.typed + " " + std::to_string(c.answer));
    LanguageForScope language(c.language);
    Sandbox box("drawing_files_save_as");
    DocumentsFolder documents(box.dir);
    const fs::path existing = box.dir / "panneau.ovn";
    WriteFile(existing, "the drawing already there");
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    CChildFrame* child = NewDrawingWithASquare(f);
    ASSERT_NE(child, nullptr);
    ScopedMessageRecorder rec({c.answer});
    const bool named = std::string(c.typed) == "panneau";
    // After No the file window comes back for another name: cancelled here.
    auto seen = std::make_shared<std::vector<FileWindowSeen>>();
    std::vector<fs::path> answers{box.dir / fs::path(c.typed)};
    if (named && c.answer == IDNO) answers.emplace_back();
    FileWindowsInTurn(seen, answers);
    ChooseIn(f, cmd::kFileSaveAs);
    EXPECT_EQ(seen->size(), answers.size());
    if (named) {
      ASSERT_EQ(rec.Count(), 1u);
      EXPECT_EQ(Utf8(rec.Last().text), TableText(kStrAskReplaceFile, "panneau.ovn"));
      EXPECT_EQ(rec.Last().type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));  // Enter keeps the file
    } else {
      EXPECT_EQ(rec.Count(), 0u);
    }
    EXPECT_EQ(ReadFile(existing) != "the drawing already there", c.replaced);
    if (*c.written) {
      const fs::path file = box.dir / fs::path(c.written);
      EXPECT_TRUE(fs::exists(file));
      EXPECT_EQ(child->Document().Path(), file);
      EXPECT_FALSE(child->Document().IsModified());
      EXPECT_EQ(child->windowTitle().toStdString(), fs::path(c.written).string());
      EXPECT_EQ(f->windowTitle().toStdString(), "Pavrino - [" + fs::path(c.written).string() + "]");
    } else {
      // Still the new drawing of before, unsaved.
      EXPECT_TRUE(child->Document().Path().empty());
      EXPECT_TRUE(child->Document().IsModified());
      EXPECT_EQ(child->windowTitle().toStdString(), "Pav1");
    }
    EXPECT_EQ(LiveElements(child), 1);
    ScopedMessageRecorder quit({IDNO});
    f->close();
  }
}

// Save As onto a drawing already there, typed with or without its ending,
// and Export onto a file already there: one question, the program's own in
// its language (the file window asks nothing), names the file; No brings
// the file window back with that name, so that another can be typed (or the
// first one agreed to after all), and only the file agreed to is written.
TEST(DrawingFiles, NoToReplacingAFileBringsTheFileWindowBackForAnotherName) {
  enum class Command { kSaveAs, kExport };
  struct Case {
    const char* language;
    Command command;
    const char* first;              // typed in the first file window
    const char* second;             // typed when it comes back
    std::vector<int> answers;       // to the replace questions
    const char* written;            // the file written at the end
  };
  const Case cases[] = {
      {"fr", Command::kSaveAs, "panneau", "neuf", {IDNO}, "neuf.ovn"},
      {"en", Command::kSaveAs, "panneau", "neuf", {IDNO}, "neuf.ovn"},
      {"fr", Command::kSaveAs, "panneau.ovn", "Enseigne café", {IDNO}, "Enseigne café.ovn"},
      {"en", Command::kSaveAs, "panneau.ovn", "neuf.ovn", {IDNO}, "neuf.ovn"},
      {"fr", Command::kSaveAs, "panneau", "panneau", {IDNO, IDYES}, "panneau.ovn"},
      {"en", Command::kSaveAs, "panneau.ovn", "panneau.ovn", {IDNO, IDYES}, "panneau.ovn"},
      {"fr", Command::kExport, "panneau.eps", "neuf.eps", {IDNO}, "neuf.eps"},
      {"en", Command::kExport, "panneau.eps", "Enseigne café.eps", {IDNO}, "Enseigne café.eps"},
      {"fr", Command::kExport, "panneau.eps", "panneau.eps", {IDNO, IDYES}, "panneau.eps"},
      {"en", Command::kExport, "panneau.eps", "panneau.eps", {IDNO, IDYES}, "panneau.eps"},
  };
  for (const Case& c : cases) {
    const bool saveAs = c.command == Command::kSaveAs;
    SCOPED_TRACE(std::string(c.language) + (saveAs ? " Save As " : " Export ") + c.first + " then " + c.second);
    LanguageForScope language(c.language);
    Sandbox box("drawing_files_replace_no");
    DocumentsFolder documents(box.dir);
    const fs::path existing = box.dir / (saveAs ? "panneau.ovn" : "panneau.eps");
    WriteFile(existing, "the file already there");
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    CChildFrame* child = NewDrawingWithASquare(f);
    ASSERT_NE(child, nullptr);
    ScopedMessageRecorder rec;
    for (int a : c.answers) rec.Answer(a);
    FileWindowQuestionsAnswered fileWindowQuestions;
    auto seen = std::make_shared<std::vector<FileWindowSeen>>();
    FileWindowsInTurn(seen, {box.dir / fs::path(c.first), box.dir / fs::path(c.second)});
    ChooseIn(f, saveAs ? cmd::kFileSaveAs : static_cast<CommandId>(filecmd::kExport));
    EXPECT_EQ(fileWindowQuestions.Count(), 0) << "the file window asked too";
    ASSERT_EQ(rec.Count(), c.answers.size());
    for (const auto& m : rec.Messages()) {
      EXPECT_EQ(Utf8(m.text), TableText(kStrAskReplaceFile, existing.filename().string()));
      EXPECT_EQ(m.type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));  // Enter keeps the file
    }
    // The file window came back where the name was typed, with that name.
    ASSERT_EQ(seen->size(), 2u) << "No ended the command";
    EXPECT_EQ((*seen)[1].folder, box.dir);
    EXPECT_EQ((*seen)[1].name, existing.filename().string());
    // The type chosen in the list stays chosen.
    EXPECT_EQ((*seen)[1].filter, (*seen)[0].filter);
    const fs::path file = box.dir / fs::path(c.written);
    EXPECT_EQ(ReadFile(existing) != "the file already there", file == existing);
    ASSERT_TRUE(fs::exists(file));
    if (saveAs) {
      EXPECT_EQ(child->Document().Path(), file);
      EXPECT_FALSE(child->Document().IsModified());
      EXPECT_EQ(child->windowTitle().toStdString(), fs::path(c.written).string());
    } else {
      EXPECT_EQ(ReadFile(file).rfind("%!PS", 0), 0u) << "not an EPS file";
      EXPECT_TRUE(child->Document().Path().empty());
    }
    EXPECT_EQ(LiveElements(child), 1);
    ScopedMessageRecorder quit({IDNO});
    f->close();
  }
}

// A target that cannot be written: a drawing whose file was made read-only,
// a read-only drawing chosen in Save As, a folder that has gone (a USB key
// pulled out). One message in the program's language names the file; the
// file already there is intact, no temporary file is left, and the drawing
// stays open with its work, unsaved.
TEST(DrawingFiles, ATargetThatCannotBeWrittenIsToldAndLeftAsItWas) {
  enum class Kind { kReadOnlyOwnFile, kReadOnlyOtherFile, kFolderGone, kDiskFull };
  struct Case {
    const char* language;
    Kind kind;
  };
  const Case cases[] = {{"fr", Kind::kReadOnlyOwnFile},
                        {"en", Kind::kReadOnlyOwnFile},
                        {"fr", Kind::kReadOnlyOtherFile},
                        {"fr", Kind::kFolderGone},
                        {"en", Kind::kFolderGone},
                        {"fr", Kind::kDiskFull},
                        {"en", Kind::kDiskFull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(static_cast<int>(c.kind)));
    LanguageForScope language(c.language);
    Sandbox box("drawing_files_unwritable");
    DocumentsFolder documents(box.dir);
    const fs::path folder = box.dir / "clé USB";
    fs::create_directories(folder);
    const fs::path own = folder / "vitrine.ovn";
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    CChildFrame* child = NewDrawingWithASquare(f);
    ASSERT_NE(child, nullptr);
    FileWindowSeen seen;
    NextFileWindow(seen, own);
    ChooseIn(f, cmd::kFileSaveAs);
    ASSERT_EQ(child->Document().Path(), own);
    const std::string saved = ReadFile(own);
    DocOf(child).AddElement(FilledSquare(40000, 10000, 20000, RGB(0, 0, 200)), true);
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::path target = own;
    std::string before = saved;
    ScopedMessageRecorder rec;
    switch (c.kind) {
      case Kind::kReadOnlyOwnFile:
        fs::permissions(own, readOnly);
        ChooseIn(f, cmd::kFileSave);
        break;
      case Kind::kReadOnlyOtherFile: {
        target = folder / "archive.ovn";
        before = "an archived drawing";
        WriteFile(target, before);
        fs::permissions(target, readOnly);
        // Replacing it is asked once, by the program, and agreed to.
        rec.Answer(IDYES);
        FileWindowQuestionsAnswered fileWindowQuestions;
        NextFileWindow(seen, target);
        ChooseIn(f, cmd::kFileSaveAs);
        EXPECT_EQ(fileWindowQuestions.Count(), 0);
        ASSERT_GE(rec.Count(), 1u);
        EXPECT_EQ(Utf8(rec.Messages().front().text), TableText(kStrAskReplaceFile, "archive.ovn"));
        break;
      }
      case Kind::kFolderGone:
        fs::remove_all(folder);
        ChooseIn(f, cmd::kFileSave);
        break;
      case Kind::kDiskFull: {
        // The disk fills up while the drawing is written: the files of this
        // process may grow no further than a few kilobytes.
        for (int i = 0; i < 300; ++i)
          DocOf(child).AddElement(FilledSquare(1000 * i, 50000, 900, RGB(0, 200, 0)), true);
        FileSizeLimit limit(saved.size() + 2048);
        ChooseIn(f, cmd::kFileSave);
        break;
      }
    }
    ASSERT_EQ(rec.Count(), c.kind == Kind::kReadOnlyOtherFile ? 2u : 1u);
    EXPECT_EQ(Utf8(rec.Last().text), TableText(IDS_FILE_NOT_SAVED, target.string()));
    if (c.kind == Kind::kFolderGone) {
      EXPECT_FALSE(fs::exists(folder));
    } else {
      EXPECT_EQ(ReadFile(target), before);
      if (c.kind != Kind::kDiskFull) {
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, readOnly);
      }
      EXPECT_EQ(OtherFiles(folder, {"vitrine.ovn", "archive.ovn"}), std::vector<std::string>());
    }
    EXPECT_EQ(child->Document().Path(), own);
    EXPECT_TRUE(child->Document().IsModified());
    EXPECT_EQ(LiveElements(child), c.kind == Kind::kDiskFull ? 302 : 2);
    if (c.kind != Kind::kFolderGone) fs::permissions(own, fs::perms::owner_all);
    ScopedMessageRecorder quit({IDNO});
    f->close();
  }
}

// Damaged files and files of other kinds named .ovn, opened through
// File > Open while a modified drawing is open: one message in the program's
// language, no window, nothing added to the recent files, and the drawing
// open keeps its work.
TEST(DrawingFiles, ADamagedDrawingIsRefusedInTheProgramsLanguageAndCostsNothing) {
  struct Bad {
    const char* name;
    int cut;  // the good drawing's bytes kept; -1: `bytes` instead
    std::string bytes;
    UINT message;
  };
  const Bad bads[] = {
      {"vide.ovn", -1, "", IDS_FILE_DAMAGED},
      {"moitie.ovn", 2, "", IDS_FILE_DAMAGED},
      {"debut.ovn", 20, "", IDS_FILE_DAMAGED},
      {"photo.ovn", -1, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 29),
       IDS_FILE_NOT_COMPATIBLE},
      {"plan.ovn", -1, "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", IDS_FILE_NOT_COMPATIBLE},
      {"bruit.ovn", -1, std::string(64, '\xff'), IDS_FILE_NOT_COMPATIBLE},
  };
  for (const char* lang : {"fr", "en"}) {
    SCOPED_TRACE(lang);
    LanguageForScope language(lang);
    Sandbox box("drawing_files_damaged");
    DocumentsFolder documents(box.dir);
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    CChildFrame* child = NewDrawingWithASquare(f);
    ASSERT_NE(child, nullptr);
    const fs::path good = box.dir / "bon.ovn";
    FileWindowSeen seen;
    NextFileWindow(seen, good);
    ChooseIn(f, cmd::kFileSaveAs);
    const std::string goodBytes = ReadFile(good);
    ASSERT_GT(goodBytes.size(), 40u);
    DocOf(child).AddElement(FilledSquare(40000, 10000, 20000, RGB(0, 0, 200)), true);
    for (const Bad& b : bads) {
      SCOPED_TRACE(b.name);
      const fs::path file = box.dir / b.name;
      WriteFile(file, b.cut < 0 ? b.bytes : goodBytes.substr(0, b.cut == 2 ? goodBytes.size() / 2 : b.cut));
      ScopedMessageRecorder rec;
      NextFileWindow(seen, file);
      ChooseIn(f, cmd::kFileOpen);
      ASSERT_EQ(rec.Count(), 1u);
      const std::string expected = TableText(b.message, file.string());
      EXPECT_EQ(Utf8(rec.Last().text), expected);
      EXPECT_EQ(f->Children().size(), 1u);
      EXPECT_EQ(f->ActiveChild(), child);
      EXPECT_TRUE(child->Document().IsModified());
      EXPECT_EQ(LiveElements(child), 2);
      EXPECT_EQ(app.Recent().Files(), std::vector<fs::path>{good});
      EXPECT_EQ(ReadFile(good), goodBytes);
    }
    ScopedMessageRecorder quit({IDNO});
    f->close();
  }
}

// Modified drawings closed and the program quit by File > Quit: each is
// asked about by name; Cancel keeps every window and every file as they
// were, No loses only the work of the drawing it answers, Yes writes it.
TEST(DrawingFiles, ClosingAndQuittingAskForEachModifiedDrawingAndCancelKeepsAll) {
  for (const char* lang : {"fr", "en"}) {
    SCOPED_TRACE(lang);
    LanguageForScope language(lang);
    Sandbox box("drawing_files_quit");
    DocumentsFolder documents(box.dir);
    const fs::path first = box.dir / "première.ovn";
    const fs::path second = box.dir / "seconde.ovn";
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    FileWindowSeen seen;
    CChildFrame* a = NewDrawingWithASquare(f);
    ASSERT_NE(a, nullptr);
    NextFileWindow(seen, first);
    ChooseIn(f, cmd::kFileSaveAs);
    CChildFrame* b = NewDrawingWithASquare(f);
    ASSERT_NE(b, nullptr);
    NextFileWindow(seen, second);
    ChooseIn(f, cmd::kFileSaveAs);
    const std::string firstBytes = ReadFile(first), secondBytes = ReadFile(second);
    for (CChildFrame* c : {a, b}) DocOf(c).AddElement(FilledSquare(40000, 10000, 20000, RGB(0, 0, 200)), true);
    auto asked = [](const ScopedMessageRecorder& rec, std::size_t i, const fs::path& file) {
      ASSERT_GT(rec.Count(), i);
      EXPECT_EQ(Utf8(rec.Messages()[i].text), TableText(kStrAskSaveModified, file.filename().string()));
    };
    {
      // File > Close of the active drawing, cancelled.
      ScopedMessageRecorder rec({IDCANCEL});
      ChooseIn(f, cmd::kFileClose);
      EXPECT_EQ(rec.Count(), 1u);
      asked(rec, 0, second);
      EXPECT_EQ(f->Children().size(), 2u);
    }
    {
      // The window's own close button, cancelled.
      ScopedMessageRecorder rec({IDCANCEL});
      f->MdiArea()->activeSubWindow()->close();
      QApplication::processEvents();
      EXPECT_EQ(rec.Count(), 1u);
      EXPECT_EQ(f->Children().size(), 2u);
    }
    {
      // Quit: No for the first, Cancel for the second: nothing closes.
      ScopedMessageRecorder rec({IDNO, IDCANCEL});
      ChooseIn(f, cmd::kAppExit);
      ASSERT_EQ(rec.Count(), 2u);
      asked(rec, 0, first);
      asked(rec, 1, second);
      EXPECT_TRUE(f->isVisible());
      EXPECT_EQ(f->Children().size(), 2u);
      for (CChildFrame* c : {a, b}) {
        EXPECT_TRUE(c->Document().IsModified());
        EXPECT_EQ(LiveElements(c), 2);
      }
      EXPECT_EQ(ReadFile(first), firstBytes);
      EXPECT_EQ(ReadFile(second), secondBytes);
    }
    {
      // Quit: Yes for the first, No for the second.
      ScopedMessageRecorder rec({IDYES, IDNO});
      ChooseIn(f, cmd::kAppExit);
      EXPECT_EQ(rec.Count(), 2u);
      EXPECT_FALSE(f->isVisible());
      EXPECT_NE(ReadFile(first), firstBytes);
      EXPECT_EQ(ReadFile(second), secondBytes);
    }
  }
}

// A recent drawing deleted meanwhile: the File menu's entry says so in the
// program's language, with its name, and leaves the list.
TEST(DrawingFiles, ARecentDrawingDeletedMeanwhileIsToldAndLeavesTheList) {
  for (const char* lang : {"fr", "en"}) {
    SCOPED_TRACE(lang);
    LanguageForScope language(lang);
    Sandbox box("drawing_files_recent");
    DocumentsFolder documents(box.dir);
    const fs::path kept = box.dir / "gardé.ovn";
    const fs::path gone = box.dir / "effacé.ovn";
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    FileWindowSeen seen;
    for (const fs::path& file : {kept, gone}) {
      ASSERT_NE(NewDrawingWithASquare(f), nullptr);
      NextFileWindow(seen, file);
      ChooseIn(f, cmd::kFileSaveAs);
      ChooseIn(f, cmd::kFileClose);
    }
    ASSERT_EQ(app.Recent().Files(), (std::vector<fs::path>{gone, kept}));
    fs::remove(gone);
    ScopedMessageRecorder rec;
    ChooseIn(f, cmd::kFileMruFirst);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(Utf8(rec.Last().text), TableText(IDS_FILE_MISSING, gone.string()));
    EXPECT_TRUE(f->Children().empty());
    EXPECT_EQ(app.Recent().Files(), std::vector<fs::path>{kept});
    f->Commands().UpdateAll();
    EXPECT_EQ(FindMenuAction(f->menuBar(), cmd::kFileMruFirst)->text().toStdString(), "&1 gardé.ovn");
    // The one left opens.
    ChooseIn(f, cmd::kFileMruFirst);
    ASSERT_NE(f->ActiveChild(), nullptr);
    EXPECT_EQ(f->ActiveChild()->Document().Path(), kept);
    EXPECT_EQ(f->windowTitle().toStdString(), "Pavrino - [gardé.ovn]");
    f->close();
  }
}

// The same drawing opened again, by File > Open, by another spelling of its
// path and from the recent files: the window that has it comes to the
// front with its unsaved work; no second window reads it again.
TEST(DrawingFiles, OpeningADrawingThatIsOpenBringsItsWindowWithItsWork) {
  Sandbox box("drawing_files_twice");
  DocumentsFolder documents(box.dir);
  const fs::path sign = box.dir / "enseigne.ovn";
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  FileWindowSeen seen;
  CChildFrame* child = NewDrawingWithASquare(f);
  ASSERT_NE(child, nullptr);
  NextFileWindow(seen, sign);
  ChooseIn(f, cmd::kFileSaveAs);
  DocOf(child).AddElement(FilledSquare(40000, 10000, 20000, RGB(0, 0, 200)), true);
  CChildFrame* other = NewDrawingWithASquare(f);
  ASSERT_NE(other, nullptr);
  fs::create_directories(box.dir / "sub");
  const fs::path spellings[] = {sign, box.dir / "sub" / ".." / "enseigne.ovn"};
  for (const fs::path& path : spellings) {
    SCOPED_TRACE(path);
    ScopedMessageRecorder rec;
    NextFileWindow(seen, path);
    ChooseIn(f, cmd::kFileOpen);
    EXPECT_EQ(rec.Count(), 0u);
    EXPECT_EQ(f->Children().size(), 2u);
    EXPECT_EQ(f->ActiveChild(), child);
    EXPECT_TRUE(child->Document().IsModified());
    EXPECT_EQ(LiveElements(child), 2);
    f->MdiArea()->setActiveSubWindow(f->MdiArea()->subWindowList().back());
    ASSERT_EQ(f->ActiveChild(), other);
  }
  ChooseIn(f, cmd::kFileMruFirst);
  EXPECT_EQ(f->Children().size(), 2u);
  EXPECT_EQ(f->ActiveChild(), child);
  EXPECT_EQ(LiveElements(child), 2);
  ScopedMessageRecorder quit({IDNO, IDNO});
  f->close();
}

// Save As and Export onto the file of a drawing open in another window,
// by its name, by another spelling of its path, through a link and by the
// name typed without its ending: one message in the program's language
// names the drawing and says to close it first, before any question about
// replacing the file; its file keeps its bytes, both windows keep their
// work, and no two windows ever claim one file. The file window then comes
// back on the name refused, for another one (or Cancel). That drawing's own
// Save As still writes its file, and once it is closed, the same command of
// the other window writes the file.
TEST(DrawingFiles, SavingOrExportingOverADrawingOpenInAnotherWindowIsRefused) {
  enum class Command { kSaveAs, kExport };
  struct Case {
    const char* language;
    Command command;
    const char* typed;  // in the sandbox; "lien.ovn" is a link to the drawing
    const char* then;   // typed when the file window comes back; "": Cancel
  };
  const Case cases[] = {
      {"fr", Command::kSaveAs, "enseigne.ovn", ""},
      {"en", Command::kSaveAs, "enseigne.ovn", "copie.ovn"},
      {"fr", Command::kSaveAs, "sub/../enseigne.ovn", "copie"},
      {"fr", Command::kSaveAs, "lien.ovn", ""},
      {"en", Command::kSaveAs, "enseigne", ""},
      {"fr", Command::kExport, "enseigne.ovn", "copie.ovn"},
      {"en", Command::kExport, "enseigne.ovn", ""},
      {"fr", Command::kExport, "sub/../enseigne.ovn", ""},
      {"fr", Command::kExport, "lien.ovn", "copie.ovn"},
  };
  for (const Case& c : cases) {
    const bool saveAs = c.command == Command::kSaveAs;
    SCOPED_TRACE(std::string(c.language) + (saveAs ? " Save As " : " Export ") + c.typed + " then " + c.then);
    LanguageForScope language(c.language);
    Sandbox box("drawing_files_open_elsewhere");
    DocumentsFolder documents(box.dir);
    const fs::path sign = box.dir / "enseigne.ovn";
    const fs::path copy = box.dir / "copie.ovn";
    fs::create_directories(box.dir / "sub");
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    FileWindowSeen seen;
    CChildFrame* a = NewDrawingWithASquare(f);
    ASSERT_NE(a, nullptr);
    NextFileWindow(seen, sign);
    ChooseIn(f, cmd::kFileSaveAs);
    ASSERT_EQ(a->Document().Path(), sign);
    fs::create_symlink(sign, box.dir / "lien.ovn");
    const std::string signBytes = ReadFile(sign);
    DocOf(a).AddElement(FilledSquare(40000, 10000, 20000, RGB(0, 0, 200)), true);
    CChildFrame* b = NewDrawingWithASquare(f);
    ASSERT_NE(b, nullptr);
    const QString bTitle = b->windowTitle();
    for (int i = 0; i < 2; ++i) DocOf(b).AddElement(FilledSquare(40000 * i, 50000, 9000, RGB(0, 200, 0)), true);
    ASSERT_EQ(f->ActiveChild(), b);
    const fs::path typed = box.dir / fs::path(c.typed);
    const CommandId command = saveAs ? cmd::kFileSaveAs : static_cast<CommandId>(filecmd::kExport);
    // The export is written at the oldest drawing level on offer, "OVN 7.1".
    auto oldestLevel = [] {
      if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        d->selectNameFilter(d->nameFilters().value(11));
    };
    {
      ScopedMessageRecorder rec({IDOK, IDYES});
      FileWindowQuestionsAnswered fileWindowQuestions;
      auto windows = std::make_shared<std::vector<FileWindowSeen>>();
      const fs::path then = *c.then ? box.dir / c.then : fs::path();
      WhenModal<QFileDialog>([windows, saveAs, oldestLevel, typed, then](QFileDialog* d) {
        windows->push_back(Look(d));
        if (!saveAs) oldestLevel();
        AnswerFileWindow(d, typed);
        FileWindowsInTurn(windows, {then});
      });
      ChooseIn(f, command);
      EXPECT_EQ(fileWindowQuestions.Count(), 0) << "the file window asked about replacing";
      ASSERT_GE(rec.Count(), 1u);
      EXPECT_EQ(Utf8(rec.Messages().front().text), TableText(kStrDrawingOpenElsewhere, "enseigne.ovn"));
      EXPECT_EQ(rec.Count(), 1u) << "more than the refusal was said";
      // Back on the name refused, in its folder.
      ASSERT_EQ(windows->size(), 2u) << "the file window did not come back";
      const FileWindowSeen& back = windows->back();
      EXPECT_EQ(fs::weakly_canonical(back.folder), fs::weakly_canonical(box.dir));
      EXPECT_EQ(back.name, fs::path(c.typed).filename().string() + (std::string(c.typed) == "enseigne" ? ".ovn" : ""));
      if (!saveAs) {
        EXPECT_EQ(back.filter.rfind("OVN 7.1", 0), 0u) << back.filter;
      }
    }
    EXPECT_TRUE(ReadFile(sign) == signBytes) << "the drawing's file was written over";
    EXPECT_TRUE(fs::is_symlink(box.dir / "lien.ovn"));
    EXPECT_EQ(f->Children().size(), 2u);
    EXPECT_EQ(f->ActiveChild(), b);
    // The other name, when one was typed, is written; the drawing takes it
    // only by Save As.
    EXPECT_EQ(fs::exists(copy), *c.then != '\0');
    const bool savedAsCopy = saveAs && *c.then;
    EXPECT_EQ(b->Document().Path(), savedAsCopy ? copy : fs::path());
    EXPECT_EQ(b->Document().IsModified(), !savedAsCopy);
    EXPECT_EQ(b->windowTitle().toStdString(), savedAsCopy ? std::string("copie.ovn") : bTitle.toStdString());
    EXPECT_EQ(LiveElements(b), 3);
    EXPECT_EQ(a->Document().Path(), sign);
    EXPECT_TRUE(a->Document().IsModified());
    EXPECT_EQ(LiveElements(a), 2);
    EXPECT_EQ(app.Recent().Files(), savedAsCopy ? (std::vector<fs::path>{copy, sign}) : std::vector<fs::path>{sign});
    // The first drawing's own Save As onto its file is no other window's:
    // it writes its work there.
    f->MdiArea()->setActiveSubWindow(f->MdiArea()->subWindowList().front());
    ASSERT_EQ(f->ActiveChild(), a);
    {
      ScopedMessageRecorder rec({IDYES});
      FileWindowQuestionsAnswered fileWindowQuestions;
      NextFileWindow(seen, sign);
      ChooseIn(f, cmd::kFileSaveAs);
      EXPECT_EQ(fileWindowQuestions.Count(), 0);
      ASSERT_EQ(rec.Count(), 1u);
      EXPECT_EQ(Utf8(rec.Last().text), TableText(kStrAskReplaceFile, "enseigne.ovn"));
    }
    EXPECT_FALSE(a->Document().IsModified());
    EXPECT_TRUE(ReadFile(sign) != signBytes) << "the drawing's own work was not written";
    const std::string savedBytes = ReadFile(sign);
    // Closed, it leaves the file to the other drawing's command, which asks
    // once, in the program's words, before replacing it.
    {
      ScopedMessageRecorder rec;
      ChooseIn(f, cmd::kFileClose);
      EXPECT_EQ(rec.Count(), 0u);
    }
    ASSERT_EQ(f->Children().size(), 1u);
    ASSERT_EQ(f->ActiveChild(), b);
    {
      ScopedMessageRecorder rec({IDYES});
      FileWindowQuestionsAnswered fileWindowQuestions;
      NextFileWindow(seen, typed, [saveAs, oldestLevel] {
        if (!saveAs) oldestLevel();
      });
      ChooseIn(f, command);
      EXPECT_EQ(fileWindowQuestions.Count(), 0);
      ASSERT_EQ(rec.Count(), 1u);
      EXPECT_EQ(Utf8(rec.Last().text), TableText(kStrAskReplaceFile, fs::path(c.typed).filename().string() +
                                                                          (std::string(c.typed) == "enseigne" ? ".ovn" : "")));
    }
    EXPECT_TRUE(ReadFile(sign) != savedBytes) << "the file chosen was not written";
    if (saveAs) {
      EXPECT_FALSE(b->Document().IsModified());
    }
    ScopedMessageRecorder quit({IDNO});
    f->close();
  }
}

// The selection exported at a drawing level over the drawing's own file:
// the file then holds the selection alone, so the drawing counts as
// changed and closing it asks to save it again (it used to close without a
// word, leaving the rest of the drawing lost).
TEST(DrawingFiles, ExportingTheSelectionOverTheDrawingsOwnFileLeavesItToBeSaved) {
  Sandbox box("drawing_files_export_own");
  DocumentsFolder documents(box.dir);
  const fs::path sign = box.dir / "enseigne.ovn";
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  FileWindowSeen seen;
  CChildFrame* a = NewDrawingWithASquare(f);
  ASSERT_NE(a, nullptr);
  SElem* second = FilledSquare(40000, 10000, 20000, RGB(0, 0, 200));
  DocOf(a).AddElement(second, true);
  NextFileWindow(seen, sign);
  ChooseIn(f, cmd::kFileSaveAs);
  ASSERT_EQ(a->Document().Path(), sign);
  ASSERT_FALSE(a->Document().IsModified());
  DocOf(a).ClearSelection();
  second->Select(TRUE);
  DocOf(a).AddSelectionKind(second);
  {
    // Replacing the file is agreed to, when asked.
    ScopedMessageRecorder rec({IDYES});
    FileWindowQuestionsAnswered fileWindowQuestions;
    NextFileWindow(seen, sign);
    ChooseIn(f, static_cast<CommandId>(filecmd::kExport));
    EXPECT_EQ(fileWindowQuestions.Count(), 0);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(Utf8(rec.Last().text), TableText(kStrAskReplaceFile, "enseigne.ovn"));
  }
  EXPECT_TRUE(a->Document().IsModified());
  {
    ScopedMessageRecorder rec({IDCANCEL});
    ChooseIn(f, cmd::kFileClose);
    EXPECT_EQ(rec.Count(), 1u) << "closing did not ask to save";
  }
  EXPECT_EQ(f->Children().size(), 1u);
  EXPECT_EQ(LiveElements(a), 2);
  ScopedMessageRecorder quit({IDNO});
  f->close();
}

// Drawings dropped on the main window from the file manager, a good one and
// a damaged one together: the good one opens, the damaged one is told in
// the program's language, by name, and opens nothing.
TEST(DrawingFiles, DroppedDrawingsOpenAndADamagedOneAmongThemIsTold) {
  for (const char* lang : {"fr", "en"}) {
    SCOPED_TRACE(lang);
    LanguageForScope language(lang);
    Sandbox box("drawing_files_drop");
    DocumentsFolder documents(box.dir);
    const fs::path good = box.dir / "déposé.ovn";
    const fs::path bad = box.dir / "abîmé.ovn";
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    FileWindowSeen seen;
    ASSERT_NE(NewDrawingWithASquare(f), nullptr);
    NextFileWindow(seen, good);
    ChooseIn(f, cmd::kFileSaveAs);
    ChooseIn(f, cmd::kFileClose);
    ASSERT_TRUE(f->Children().empty());
    WriteFile(bad, ReadFile(good).substr(0, 30));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(bad.string())),
                  QUrl::fromLocalFile(QString::fromStdString(good.string()))});
    ScopedMessageRecorder rec;
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f, &drop);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(Utf8(rec.Last().text), TableText(IDS_FILE_DAMAGED, bad.string()));
    ASSERT_EQ(f->Children().size(), 1u);
    EXPECT_EQ(f->ActiveChild()->Document().Path(), good);
    EXPECT_EQ(LiveElements(f->ActiveChild()), 1);
    f->close();
  }
}

// A plan of another program (a DXF, its ending in capitals as CAD programs
// write it) dropped on the main window while no drawing is open, chosen in
// File > Open or named when the program starts: it comes into a new drawing
// of its own, numbered as File > New numbers one, to be saved under a name
// of the user's; a file of a type the program does not read is told and
// leaves no window behind.
TEST(DrawingFiles, APlanOpenedWithNoDrawingOpenComesIntoADrawingOfItsOwn) {
  enum class Way { kDropped, kFileOpen, kNamedAtStart };
  struct Case {
    const char* language;
    Way way;
    const char* file;
  };
  const Case cases[] = {{"fr", Way::kDropped, "PLAN.DXF"},      {"en", Way::kDropped, "PLAN.DXF"},
                        {"fr", Way::kFileOpen, "PLAN.DXF"},     {"fr", Way::kNamedAtStart, "PLAN.DXF"},
                        {"fr", Way::kDropped, "plan.xyz"},      {"en", Way::kFileOpen, "plan.xyz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(static_cast<int>(c.way)) + " " + c.file);
    LanguageForScope language(c.language);
    Sandbox box("drawing_files_plan_alone");
    DocumentsFolder documents(box.dir);
    const fs::path plan = box.dir / c.file;
    // A disc of one inch across, as a CAD program writes it.
    WriteFile(plan, "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n1.0\n20\n1.0\n40\n0.5\n0\nENDSEC\n0\nEOF\n");
    const bool readable = fs::path(c.file).extension() == ".DXF";
    StartOptions options = Quiet();
    if (c.way == Way::kNamedAtStart) options.files = {plan.string()};
    COstravineApp app;
    ScopedMessageRecorder rec;
    ASSERT_TRUE(app.InitInstance(options));
    CMainFrame* f = app.MainFrame();
    if (c.way == Way::kDropped) {
      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(plan.string()))});
      QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(f, &enter);
      QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(f, &drop);
    } else if (c.way == Way::kFileOpen) {
      FileWindowSeen seen;
      NextFileWindow(seen, plan);
      ChooseIn(f, cmd::kFileOpen);
    }
    QApplication::processEvents();
    if (!readable) {
      ASSERT_EQ(rec.Count(), 1u);
      EXPECT_EQ(Utf8(rec.Last().text), TableText(2467));
      EXPECT_TRUE(f->Children().empty());
      f->close();
      continue;
    }
    EXPECT_EQ(rec.Count(), 0u);
    ASSERT_EQ(f->Children().size(), 1u);
    CChildFrame* child = f->ActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(LiveElements(child), 1);
    EXPECT_EQ(child->windowTitle().toStdString(), "Pav1");
    EXPECT_TRUE(child->Document().Path().empty());
    EXPECT_TRUE(child->Document().IsModified());
    // Saved, it is a drawing under the name given; the plan is left as it was.
    FileWindowSeen seen;
    NextFileWindow(seen, box.dir / "plan du client.ovn");
    ChooseIn(f, cmd::kFileSave);
    EXPECT_EQ(child->Document().Path(), box.dir / "plan du client.ovn");
    EXPECT_EQ(app.Recent().Files(), std::vector<fs::path>{box.dir / "plan du client.ovn"});
    EXPECT_NE(ReadFile(plan).find("CIRCLE"), std::string::npos);
    f->close();
  }
}

// A drawing kept in a shared folder and opened through a link in the
// user's own: File > Save writes the shared drawing, and the link stays.
TEST(DrawingFiles, ADrawingOpenedThroughALinkIsSavedWhereTheLinkPoints) {
  Sandbox box("drawing_files_link");
  DocumentsFolder documents(box.dir);
  const fs::path shared = box.dir / "atelier" / "vitrine.ovn";
  const fs::path link = documents.Path() / "vitrine.ovn";
  fs::create_directories(shared.parent_path());
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  FileWindowSeen seen;
  ASSERT_NE(NewDrawingWithASquare(f), nullptr);
  NextFileWindow(seen, shared);
  ChooseIn(f, cmd::kFileSaveAs);
  ChooseIn(f, cmd::kFileClose);
  fs::create_symlink(shared, link);
  NextFileWindow(seen, link);
  ChooseIn(f, cmd::kFileOpen);
  CChildFrame* child = f->ActiveChild();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Document().Path(), link);
  DocOf(child).AddElement(FilledSquare(40000, 10000, 20000, RGB(0, 0, 200)), true);
  ChooseIn(f, cmd::kFileSave);
  EXPECT_FALSE(child->Document().IsModified());
  EXPECT_TRUE(fs::is_symlink(link));
  ChooseIn(f, cmd::kFileClose);
  NextFileWindow(seen, shared);
  ChooseIn(f, cmd::kFileOpen);
  ASSERT_NE(f->ActiveChild(), nullptr);
  EXPECT_EQ(LiveElements(f->ActiveChild()), 2);
  f->close();
}

// The Window menu: the menu of the menu bar that holds Cascade.
QMenu* WindowMenu(CMainFrame* f) {
  for (QAction* top : f->menuBar()->actions())
    if (QMenu* m = top->menu())
      for (QAction* a : m->actions())
        if (a->data().toUInt() == cmd::kWindowCascade) return m;
  return nullptr;
}

// The entries of the Window menu after its commands, as it shows them.
std::vector<std::string> WindowEntries(QMenu* menu, QAction** checked = nullptr) {
  emit menu->aboutToShow();
  std::vector<std::string> entries;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || a->data().toUInt() != 0) continue;
    entries.push_back(a->text().toStdString());
    if (checked && a->isChecked()) *checked = a;
  }
  return entries;
}

// The Window menu names each open drawing, as its window does (accents and
// an ampersand as they are), checks the active one, and brings the one
// chosen to the front; the main window's title follows.
TEST(DrawingFiles, TheWindowMenuListsTheOpenDrawingsAndBringsTheOneChosen) {
  for (const char* lang : {"fr", "en"}) {
    SCOPED_TRACE(lang);
    LanguageForScope language(lang);
    Sandbox box("drawing_files_window_menu");
    DocumentsFolder documents(box.dir);
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    FileWindowSeen seen;
    CChildFrame* cafe = NewDrawingWithASquare(f);
    ASSERT_NE(cafe, nullptr);
    NextFileWindow(seen, box.dir / "Café & Thé.ovn");
    ChooseIn(f, cmd::kFileSaveAs);
    CChildFrame* untitled = NewDrawingWithASquare(f);
    ASSERT_NE(untitled, nullptr);
    QMenu* menu = WindowMenu(f);
    ASSERT_NE(menu, nullptr);
    // The second drawing of the run, never saved.
    QAction* checked = nullptr;
    EXPECT_EQ(WindowEntries(menu, &checked), (std::vector<std::string>{"&1 Café && Thé.ovn", "&2 Pav2"}));
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->text().toStdString(), "&2 Pav2");
    // The first chosen: it comes to the front.
    for (QAction* a : menu->actions())
      if (a->text().startsWith("&1 ")) a->trigger();
    QApplication::processEvents();
    EXPECT_EQ(f->ActiveChild(), cafe);
    EXPECT_EQ(f->windowTitle().toStdString(), "Pavrino - [Café & Thé.ovn]");
    checked = nullptr;
    WindowEntries(menu, &checked);
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->text().toStdString(), "&1 Café && Thé.ovn");
    // Closed, a drawing leaves the list; the menu shown again holds each once.
    ChooseIn(f, cmd::kFileClose);
    {
      ScopedMessageRecorder rec({IDNO});
      ChooseIn(f, cmd::kFileClose);
    }
    EXPECT_TRUE(f->Children().empty());
    ASSERT_NE(NewDrawingWithASquare(f), nullptr);
    menu = WindowMenu(f);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(WindowEntries(menu), std::vector<std::string>{"&1 Pav3"});
    EXPECT_EQ(WindowEntries(menu), std::vector<std::string>{"&1 Pav3"});
    ScopedMessageRecorder quit({IDNO});
    f->close();
  }
}

// New drawings are numbered in the order File New made them, "Pav1",
// "Pav2", ..., in both languages, so that the Window menu, the main
// window's title and the question on closing tell them apart; a number is
// not given again once its drawing is closed. Save As and Export propose
// the drawing's number as the file's name, and the saved drawing goes by
// its file's name.
TEST(DrawingFiles, NewDrawingsAreNumberedSoThatTheirWindowsCanBeToldApart) {
  for (const char* lang : {"fr", "en"}) {
    SCOPED_TRACE(lang);
    LanguageForScope language(lang);
    Sandbox box("drawing_files_numbered");
    DocumentsFolder documents(box.dir);
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    CChildFrame* first = NewDrawingWithASquare(f);
    CChildFrame* second = NewDrawingWithASquare(f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->windowTitle().toStdString(), "Pav1");
    EXPECT_EQ(second->windowTitle().toStdString(), "Pav2");
    EXPECT_EQ(f->windowTitle().toStdString(), "Pavrino - [Pav2]");
    QMenu* menu = WindowMenu(f);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(WindowEntries(menu), (std::vector<std::string>{"&1 Pav1", "&2 Pav2"}));
    // Closing the second asks about it by its number; its number is gone
    // for good.
    {
      ScopedMessageRecorder rec({IDNO});
      ChooseIn(f, cmd::kFileClose);
      ASSERT_EQ(rec.Count(), 1u);
      EXPECT_EQ(Utf8(rec.Last().text), TableText(kStrAskSaveModified, "Pav2"));
    }
    CChildFrame* third = NewDrawingWithASquare(f);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->windowTitle().toStdString(), "Pav3");
    EXPECT_EQ(WindowEntries(menu), (std::vector<std::string>{"&1 Pav1", "&2 Pav3"}));
    // Export and Save As propose its number as the name.
    FileWindowSeen seen;
    NextFileWindow(seen, {});
    ChooseIn(f, filecmd::kExport);
    EXPECT_EQ(seen.name, "Pav3.bmp");
    NextFileWindow(seen, box.dir / "vitrine.ovn");
    ChooseIn(f, cmd::kFileSaveAs);
    EXPECT_EQ(seen.name, "Pav3.ovn");
    EXPECT_EQ(seen.folder, documents.Path());
    EXPECT_EQ(third->windowTitle().toStdString(), "vitrine.ovn");
    EXPECT_EQ(WindowEntries(menu), (std::vector<std::string>{"&1 Pav1", "&2 vitrine.ovn"}));
    EXPECT_EQ(first->windowTitle().toStdString(), "Pav1");
    ScopedMessageRecorder quit({IDNO});
    f->close();
  }
}

}  // namespace drawing_files_test

namespace drawing_files_test {

// The messages shown while it lives, as the recorder keeps them; each
// question is answered Yes, after `onQuestion` has run (a USB key pulled out
// while the question is up).
class QuestionsAnsweredYes : public MessageService {
 public:
  explicit QuestionsAnsweredYes(std::function<void()> onQuestion)
      : onQuestion_(std::move(onQuestion)), previous_(SetMessageService(this)) {}
  ~QuestionsAnsweredYes() override { SetMessageService(previous_); }
  int Show(const CString& text, const CString&, UINT type) override {
    said_.push_back(Utf8(text));
    if ((type & 0xF) != MB_YESNO) return IDOK;
    if (onQuestion_) onQuestion_();
    return IDYES;
  }
  const std::vector<std::string>& Said() const { return said_; }

 private:
  std::function<void()> onQuestion_;
  MessageService* previous_;
  std::vector<std::string> said_;
};

// The file error of the string tables, naming the file and its cause.
std::string FileErrorText(const fs::path& file, UINT cause) {
  std::string text = Utf8(LoadStringId(99602));
  for (const std::string& value : {file.string(), Utf8(LoadStringId(cause))}) {
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
  }
  return text;
}

// Export onto a read-only file, into a folder that has gone while replacing
// the file was asked (a USB key pulled out) and onto a disk that fills up,
// for every type of file it writes, in French and in English: one message
// in the program's language says it was not written (the file and why, for
// the drawing and outline types), the file already there keeps its bytes
// and permissions, no temporary file is left, and the drawing keeps its
// work.
TEST(DrawingFiles, AnExportThatCannotBeWrittenIsToldAndLeavesTheFileAsItWas) {
  enum class Kind { kFileReadOnly, kFolderGone, kDiskFull };
  const char* const endings[] = {"ovn", "eps", "dxf", "plt", "lun", "ai", "bmp", "jpg", "png", "tif", "wmf"};
  for (const char* lang : {"fr", "en"})
    for (Kind kind : {Kind::kFileReadOnly, Kind::kFolderGone, Kind::kDiskFull})
      for (const char* ending : endings) {
        const std::string type = ending;
        SCOPED_TRACE(std::string(lang) + " " + std::to_string(static_cast<int>(kind)) + " " + type);
        LanguageForScope language(lang);
        Sandbox box("drawing_files_export_unwritable");
        DocumentsFolder documents(box.dir);
        const fs::path folder = box.dir / "clé USB";
        fs::create_directories(folder);
        const fs::path target = folder / ("enseigne." + type);
        COstravineApp app;
        ASSERT_TRUE(app.InitInstance(Quiet()));
        CMainFrame* f = app.MainFrame();
        CChildFrame* child = NewDrawingWithASquare(f);
        ASSERT_NE(child, nullptr);
        // Enough to fill more than the room left on the disk.
        for (int i = 0; i < 300; ++i)
          DocOf(child).AddElement(FilledSquare(1000 * i, 50000, 900, RGB(0, 200, 0)), true);
        const std::string good = "a good file already there";
        WriteFile(target, good);
        const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        if (kind == Kind::kFileReadOnly) fs::permissions(target, readOnly);
        const bool image = type == "bmp" || type == "jpg" || type == "png" || type == "tif";
        QuestionsAnsweredYes messages([&] {
          if (kind == Kind::kFolderGone) fs::remove_all(folder);
        });
        FileWindowSeen seen;
        NextFileWindow(seen, target, [image] {
          if (image) WhenModal<CExportImage>([](CExportImage* o) { o->accept(); });
        });
        {
          std::unique_ptr<FileSizeLimit> full;
          if (kind == Kind::kDiskFull) full = std::make_unique<FileSizeLimit>(2048);
          ChooseIn(f, static_cast<CommandId>(filecmd::kExport));
        }
        // Asked about replacing the file, then told once.
        ASSERT_EQ(messages.Said().size(), 2u);
        EXPECT_EQ(messages.Said()[0], TableText(kStrAskReplaceFile, target.filename().string()));
        std::string told;
        if (type == "ovn") {
          told = TableText(IDS_FILE_NOT_SAVED, target.string());
        } else if (image || type == "wmf") {
          told = TableText(filecmd::IDS_OPERATION_FAILED);
        } else {
          const UINT cause = kind == Kind::kFileReadOnly ? 99615 : kind == Kind::kFolderGone ? 99613 : 99623;
          told = FileErrorText(target, cause);
        }
        EXPECT_EQ(messages.Said()[1], told);
        if (kind == Kind::kFolderGone) {
          EXPECT_FALSE(fs::exists(folder));
        } else {
          EXPECT_EQ(ReadFile(target), good);
          if (kind == Kind::kFileReadOnly) {
            EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, readOnly);
          }
          EXPECT_EQ(OtherFiles(folder, {target.filename().string()}), std::vector<std::string>());
        }
        EXPECT_TRUE(child->Document().IsModified());
        EXPECT_EQ(LiveElements(child), 301);
        ScopedMessageRecorder quit({IDNO});
        f->close();
      }
}

}  // namespace drawing_files_test
