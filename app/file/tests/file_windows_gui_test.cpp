// The file windows through the main window: where Open, Save As and Export
// start and what they propose, the title an EPS export carries, and what an
// image export covers.
#include <gtest/gtest.h>

#include <memory>

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeView>
#include <QtTest/QTest>
#include <cstdlib>
#include <fstream>

#include "app/file/file_commands_qt.h"
#include "formats/widgets/format_dialogs.h"
#include "app/testing/file_windows.h"
#include "app/testing/new_drawing.h"
#include "app/testing/road_window.h"
#include "app/testing/square_path.h"
#include "app/testing/window_texts.h"
#include "view/window_fit.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// Save As, Open and Export start in the drawing's folder, else the last
// folder used, else the user's documents folder; Export proposes the
// drawing's name with the last export's type.
TEST(FileWindows, OpenSaveAndExportStartWhereTheUserKeepsTheDrawing) {
  Sandbox box("file_windows_folders");
  DocumentsFolder documents(box.dir);
  const fs::path jobs = box.dir / "jobs";
  fs::create_directories(jobs);
  const fs::path sign = jobs / "enseigne.ovn";
  {
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    // No drawing, nothing used yet: the user's documents.
    FileWindowSeen seen;
    NextFileWindow(seen, {});
    ChooseIn(f, cmd::kFileOpen);
    EXPECT_EQ(seen.folder, documents.Path());
    // A new drawing saved into a folder of its own.
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) {
      d->UnitButton(PageUnit::kMm)->click();
      d->accept();
    });
    ChooseIn(f, cmd::kFileNew);
    CChildFrame* child = f->ActiveChild();
    ASSERT_NE(child, nullptr);
    SDoc* doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    doc->AddElement(FilledSquare(10000, 10000, 20000, RGB(200, 0, 0)), true);
    // Export of the drawing never saved: the name its window shows, in the
    // user's documents; cancelled, nothing is written.
    NextFileWindow(seen, {});
    ChooseIn(f, filecmd::kExport);
    EXPECT_EQ(seen.folder, documents.Path());
    EXPECT_EQ(seen.name, child->windowTitle().toStdString() + ".bmp");
    EXPECT_EQ(seen.name, "Pav1.bmp");
    EXPECT_TRUE(fs::is_empty(documents.Path()));
    NextFileWindow(seen, sign);
    ChooseIn(f, cmd::kFileSaveAs);
    EXPECT_EQ(seen.folder, documents.Path());
    ASSERT_TRUE(fs::exists(sign));
    // Save As again proposes the drawing's own name, in its folder.
    NextFileWindow(seen, {});
    ChooseIn(f, cmd::kFileSaveAs);
    EXPECT_EQ(seen.folder, jobs);
    EXPECT_EQ(seen.name, "enseigne.ovn");
    // Open, with the drawing open: its folder.
    NextFileWindow(seen, {});
    ChooseIn(f, cmd::kFileOpen);
    EXPECT_EQ(seen.folder, jobs);
    // Export: the drawing's folder and name, the first time as BMP; after
    // a PNG export, as PNG.
    NextFileWindow(seen, jobs / "enseigne.png", [] { WhenModal<CExportImage>([](CExportImage* o) { o->accept(); }); });
    ChooseIn(f, filecmd::kExport);
    EXPECT_EQ(seen.folder, jobs);
    EXPECT_EQ(seen.name, "enseigne.bmp");
    EXPECT_EQ(seen.filter.rfind("BMP", 0), 0u) << seen.filter;
    EXPECT_TRUE(fs::exists(jobs / "enseigne.png"));
    NextFileWindow(seen, jobs / "enseigne.eps");
    ChooseIn(f, filecmd::kExport);
    EXPECT_EQ(seen.folder, jobs);
    EXPECT_TRUE(seen.name.ends_with(".png")) << seen.name;
    EXPECT_EQ(seen.filter.rfind("PNG", 0), 0u) << seen.filter;
    // The EPS carries the drawing's name as its title.
    const std::string eps = ReadFile(jobs / "enseigne.eps");
    EXPECT_NE(eps.find("%%Title: enseigne\r\n"), std::string::npos) << eps.substr(0, 200);
    // The drawing closed: Open starts where it was saved, and opens it.
    ChooseIn(f, cmd::kFileClose);
    ASSERT_EQ(f->ActiveChild(), nullptr);
    NextFileWindow(seen, sign);
    ChooseIn(f, cmd::kFileOpen);
    EXPECT_EQ(seen.folder, jobs);
    ASSERT_NE(f->ActiveChild(), nullptr);
    EXPECT_EQ(f->ActiveChild()->Document().Path(), sign);
    ChooseIn(f, cmd::kFileClose);
    f->close();
  }
  {
    // The next start remembers the folder.
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    FileWindowSeen seen;
    NextFileWindow(seen, {});
    ChooseIn(app.MainFrame(), cmd::kFileOpen);
    EXPECT_EQ(seen.folder, jobs);
    app.MainFrame()->close();
  }
  {
    // A folder that has gone: the user's documents again.
    fs::remove_all(jobs);
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    FileWindowSeen seen;
    NextFileWindow(seen, {});
    ChooseIn(app.MainFrame(), cmd::kFileOpen);
    EXPECT_EQ(seen.folder, documents.Path());
    app.MainFrame()->close();
  }
}

// An image export writes the whole drawing unless its window is told the
// selection; the selection is left as it was.
TEST(FileWindows, AnImageExportWritesTheWholeDrawingUnlessTheSelectionIsChosen) {
  RoadWindow w("file_windows_scope");
  EPath* left = w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(30000, 30000)));
  EPath* right = w.DrawRectangle(w.Dev(CPoint(120000, 50000)), w.Dev(CPoint(150000, 70000)));
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  ASSERT_NE(left, right);
  const CRect whole = w.Extent(), part = w.Box(right);
  struct Row {
    const char* what;
    bool selectRight;
    bool chooseSelection;
    CRect expected;
  };
  for (const Row& row : {Row{"whole drawing by default", true, false, whole}, Row{"the selection chosen", true, true, part},
                         Row{"nothing selected", false, false, whole}}) {
    SCOPED_TRACE(row.what);
    if (row.selectRight)
      w.ClickOn(CPoint((part.left + part.right) / 2, part.top));  // its lower edge
    else
      w.ClickOnPaper();
    std::vector<SElem*> selected = w.Selected();
    ASSERT_EQ(selected.size(), row.selectRight ? 1u : 0u);
    bool offered = false, wholeFirst = false, selectionOffered = false;
    const fs::path png = w.box.dir / "scope.png";
    fs::remove(png);
    w.ExportAs(png, [&] {
      WhenModal<CExportImage>([&](CExportImage* options) {
        offered = options->findChild<QGroupBox*>("scope")->isVisible();
        wholeFirst = options->WholeDrawingButton()->isChecked();
        selectionOffered = options->SelectionOnlyButton()->isEnabled();
        if (row.chooseSelection) QTest::mouseClick(options->SelectionOnlyButton(), Qt::LeftButton);
        for (QLineEdit* edit : {options->XEdit(), options->BorderXEdit(), options->BorderYEdit()}) {
          edit->selectAll();
          QTest::keyClicks(edit, edit == options->XEdit() ? "100" : "5");
        }
        options->accept();
      });
    });
    EXPECT_TRUE(offered);
    EXPECT_TRUE(wholeFirst);
    EXPECT_EQ(selectionOffered, row.selectRight);
    // The picture's size: the extent at 100 pixels an inch, 5 pixels of
    // border all round; checked by the PNG peer.
    QImage picture(QString::fromStdString(png.string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_NEAR(picture.width(), 10 + row.expected.Width() / 100.0, 1);
    EXPECT_NEAR(picture.height(), 10 + row.expected.Height() / 100.0, 1);
    const int status = std::system(("pngcheck -q '" + png.string() + "' > /dev/null").c_str());
    EXPECT_EQ(status, 0);
    // The selection as it was (with nothing selected, all of it is now, as
    // the export leaves it).
    if (row.selectRight) {
      EXPECT_EQ(w.Selected(), selected);
    } else {
      EXPECT_EQ(w.Selected().size(), w.Live().size());
    }
  }
}

// A resolution below 1 pixel an inch, or a negative border, typed in the
// picture export's window is refused there with the range to keep to, and
// the window stays for the value put right: the picture then comes out at
// that resolution with its whole drawing.
TEST(FileWindows, AnImageExportRefusesAResolutionOrBorderOutOfRange) {
  RoadWindow w("file_windows_resolution");
  EPath* square = w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(30000, 30000)));
  ASSERT_NE(square, nullptr);
  const CRect whole = w.Extent();
  struct Row {
    const char* what;
    QLineEdit* (CExportImage::*edit)() const;
    const char* typed;
    const char* told;
  };
  for (const Row& row : {Row{"no resolution", &CExportImage::XEdit, "0", "Entrez un nombre entier entre 1 et 60000."},
                         Row{"a negative resolution", &CExportImage::YEdit, "-100",
                             "Entrez un nombre entier entre 1 et 60000."},
                         Row{"a negative border", &CExportImage::BorderXEdit, "-5",
                             "Entrez un nombre entier entre 0 et 60000."}}) {
    SCOPED_TRACE(row.what);
    const fs::path png = w.box.dir / "resolution.png";
    fs::remove(png);
    ScopedMessageRecorder messages;
    bool stayed = false;
    std::string told;
    w.ExportAs(png, [&] {
      WhenModal<CExportImage>([&](CExportImage* options) {
        for (QLineEdit* edit : {options->XEdit(), options->YEdit(), options->BorderXEdit(), options->BorderYEdit()}) {
          edit->selectAll();
          QTest::keyClicks(edit, edit == options->XEdit() || edit == options->YEdit() ? "100" : "0");
        }
        QLineEdit* wrong = (options->*row.edit)();
        wrong->selectAll();
        QTest::keyClicks(wrong, row.typed);
        options->accept();
        stayed = options->isVisible() && options->result() != QDialog::Accepted;
        told = messages.Count() == 1 ? messages.Last().text.ToUtf8() : std::string();
        wrong->selectAll();
        QTest::keyClicks(wrong, wrong == options->BorderXEdit() ? "0" : "100");
        options->accept();
      });
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(told, row.told);
    EXPECT_EQ(messages.Count(), 1u);
    QImage picture(QString::fromStdString(png.string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_NEAR(picture.width(), whole.Width() / 100.0, 1);
    EXPECT_NEAR(picture.height(), whole.Height() / 100.0, 1);
  }
}

// A type chosen in the export window's list, then a name typed without its
// ending, as a user does: the file takes the chosen type's ending (and is
// written in that type), not that of the last export; nothing else is
// written beside it.
TEST(FileWindows, AnExportNamedWithoutItsEndingTakesTheTypeChosenInTheList) {
  RoadWindow w("file_windows_typed_ending");
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(30000, 30000))), nullptr);
  const fs::path folder = w.box.dir / "exports";
  fs::create_directories(folder);
  struct Row {
    const char* type;  // the start of the type's label in the list
    const char* file;  // the file written
    const char* holds;  // bytes of its type
  };
  const Row rows[] = {{"PNG", "sign.png", "\x89PNG"}, {"DXF", "sign.dxf", "ENTITIES"}, {"EPS", "sign.eps", "%!PS-Adobe"},
                      {"PLT", "sign.plt", "PD "},      {"OVN 9.0", "level9.ovn", ""},  {"JPG", "sign.jpg", "\xFF\xD8\xFF"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    std::string typed = row.file;
    typed.erase(typed.rfind('.'));
    bool chosen = false;
    WhenModal<QFileDialog>([&](QFileDialog* fd) {
      WhenModal<CExportImage>([](CExportImage* o) { o->accept(); });
      auto* types = fd->findChild<QComboBox*>("fileTypeCombo");
      auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(types, nullptr);
      ASSERT_NE(edit, nullptr);
      // The list walked with the arrow keys to the type.
      types->setFocus();
      for (int i = 0; i < types->count() && !types->currentText().startsWith(row.type); ++i)
        QTest::keyClick(types, types->currentIndex() < types->findText(row.type, Qt::MatchStartsWith) ? Qt::Key_Down
                                                                                                      : Qt::Key_Up);
      chosen = types->currentText().startsWith(row.type);
      for (QAbstractItemView* files : fd->findChildren<QAbstractItemView*>())
        if (files->selectionModel()) files->selectionModel()->clearSelection();
      edit->setText(QString::fromStdString((folder / typed).string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    w.Choose(filecmd::kExport);
    w.Focus();
    EXPECT_TRUE(chosen);
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(folder)) written.push_back(e.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{row.file});
    EXPECT_NE(ReadFile(folder / row.file).find(row.holds), std::string::npos);
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
}

// A name mistyped with an ending no export writes ("enseigne.svg"): the
// message says nothing was written, in the program's language, and the
// next export still proposes the type of the last export written, not the
// mistyped ending; a name then typed without its ending is written in that
// type.
TEST(FileWindows, AnExportToAnUnknownTypeLeavesTheProposedTypeAsItWas) {
  // A documents folder of its own, where the first export starts: the file
  // window proposes "Pav1" there, and a picture of that name left in
  // a shared folder would be chosen again (replacing the name typed) when
  // the folder's listing arrives after the typing.
  std::unique_ptr<DocumentsFolder> documents;
  RoadWindow w("file_windows_unknown_ending",
               [&documents](Sandbox& box) { documents = std::make_unique<DocumentsFolder>(box.dir); });
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(30000, 30000))), nullptr);
  const fs::path folder = w.box.dir / "exports";
  fs::create_directories(folder);
  FileWindowSeen seen;
  NextFileWindow(seen, folder / "enseigne.png", [] { WhenModal<CExportImage>([](CExportImage* o) { o->accept(); }); });
  w.Choose(filecmd::kExport);
  ASSERT_TRUE(fs::exists(folder / "enseigne.png"));
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    ScopedMessageRecorder messages;
    NextFileWindow(seen, folder / "enseigne.svg");
    w.Choose(filecmd::kExport);
    EXPECT_TRUE(seen.name.ends_with(".png")) << seen.name;
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.ToUtf8().find(std::string(language) == "fr" ? "Rien n'a été écrit" : "Nothing was written"),
              std::string::npos)
        << messages.Last().text.ToUtf8();
    EXPECT_FALSE(fs::exists(folder / "enseigne.svg"));
    // The next export: the PNG type again, and "vitrine" typed alone is a
    // PNG picture.
    const fs::path typed = folder / (std::string("vitrine-") + language);
    NextFileWindow(seen, typed, [] { WhenModal<CExportImage>([](CExportImage* o) { o->accept(); }); });
    w.Choose(filecmd::kExport);
    EXPECT_TRUE(seen.name.ends_with(".png")) << seen.name;
    EXPECT_EQ(seen.filter.rfind("PNG", 0), 0u) << seen.filter;
    fs::path written = typed;
    written += ".png";
    EXPECT_TRUE(fs::exists(written));
    EXPECT_EQ(ReadFile(written).rfind("\x89PNG", 0), 0u);
    EXPECT_EQ(messages.Count(), 1u);
  }
}

// A drawing whose folder and name hold letters outside Windows-1252
// (Polish, Cyrillic): saved, saved again, closed and opened under its own
// name, and nothing written under a name with question marks.
TEST(FileWindows, DrawingsNamedInAnyAlphabetSaveAndOpenUnderTheirOwnNames) {
  Sandbox box("file_windows_alphabets");
  DocumentsFolder documents(box.dir);
  const fs::path folder = box.dir / fs::path(u8"Łódź чертежи");
  fs::create_directories(folder);
  const fs::path sign = folder / fs::path(u8"Żółw.ovn");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  CChildFrame* child = NewDrawingWithASquare(f);
  ASSERT_NE(child, nullptr);
  SDoc* doc = &static_cast<SDocDocument&>(child->Document()).Doc();
  FileWindowSeen seen;
  NextFileWindow(seen, sign);
  ChooseIn(f, cmd::kFileSaveAs);
  ASSERT_TRUE(fs::exists(sign));
  EXPECT_EQ(child->Document().Path(), sign);
  EXPECT_NE(child->windowTitle().toStdString().find("Żółw"), std::string::npos) << child->windowTitle().toStdString();
  doc->AddElement(FilledSquare(30000, 10000, 20000, RGB(0, 0, 200)), true);
  ChooseIn(f, cmd::kFileSave);
  ChooseIn(f, cmd::kFileClose);
  ASSERT_EQ(f->ActiveChild(), nullptr);
  NextFileWindow(seen, sign);
  ChooseIn(f, cmd::kFileOpen);
  EXPECT_EQ(seen.folder, folder);
  ASSERT_NE(f->ActiveChild(), nullptr);
  EXPECT_EQ(f->ActiveChild()->Document().Path(), sign);
  SDoc* again = &static_cast<SDocDocument&>(f->ActiveChild()->Document()).Doc();
  int live = 0;
  for (SElem* e : again->m_elements) live += !e->m_erased;
  EXPECT_EQ(live, 2);
  // Exported beside it, under a name of the same letters.
  const fs::path plot = folder / fs::path(u8"Żółw.eps");
  NextFileWindow(seen, plot);
  ChooseIn(f, filecmd::kExport);
  EXPECT_TRUE(fs::exists(plot));
  ChooseIn(f, cmd::kFileClose);
  // The File menu's recent entry names it as it is, and opens it.
  QAction* recent = nullptr;
  for (QAction* top : f->menuBar()->actions())
    if (top->menu()) {
      emit top->menu()->aboutToShow();
      for (QAction* a : top->menu()->actions())
        if (a->text().contains(QString::fromUtf8("Żółw.ovn"))) recent = a;
    }
  ASSERT_NE(recent, nullptr) << "no recent entry for the drawing";
  recent->trigger();
  QApplication::processEvents();
  ASSERT_NE(f->ActiveChild(), nullptr);
  EXPECT_EQ(f->ActiveChild()->Document().Path(), sign);
  for (const auto& entry : fs::recursive_directory_iterator(box.dir))
    EXPECT_EQ(entry.path().string().find('?'), std::string::npos) << entry.path();
  ChooseIn(f, cmd::kFileClose);
  f->close();
}

// The export and import windows give the file the name the user chose, with
// its accents (a folder "Clients été", a file "Enseigne café") or in another
// alphabet: each writer and reader opens that very file, and the import
// reads back what the export wrote.
TEST(FileWindows, ExportAndImportKeepAccentedNames) {
  MessageReader messages;
  Sandbox box("file_windows_accents");
  DocumentsFolder documents(box.dir);
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  CChildFrame* child = NewDrawingWithASquare(f);
  ASSERT_NE(child, nullptr);
  SDoc* doc = &static_cast<SDocDocument&>(child->Document()).Doc();
  FileWindowSeen seen;
  for (const char8_t* folderName : {u8"Clients été", u8"Łódź"}) {
    const fs::path folder = box.dir / fs::path(folderName);
    fs::create_directories(folder);
    for (const char8_t* name : {u8"Enseigne café.eps", u8"Enseigne café.dxf", u8"Żółw.plt", u8"Enseigne café.png"}) {
      const fs::path out = folder / fs::path(name);
      SCOPED_TRACE(out.string());
      NextFileWindow(seen, out, [] { WhenModal<CExportImage>([](CExportImage* o) { o->accept(); }); });
      ChooseIn(f, filecmd::kExport);
      EXPECT_TRUE(fs::exists(out));
      EXPECT_GT(fs::exists(out) ? fs::file_size(out) : 0, 0u);
    }
    // Read back through Import: one more group in the drawing.
    const fs::path dxf = folder / fs::path(u8"Enseigne café.dxf");
    const auto live = [&] {
      int n = 0;
      for (SElem* e : doc->m_elements) n += !e->m_erased;
      return n;
    };
    const int before = live();
    NextFileWindow(seen, dxf);
    ChooseIn(f, filecmd::kImportAll);
    EXPECT_EQ(live(), before + 1) << dxf;
  }
  for (const auto& m : messages.shown) ADD_FAILURE() << "told: " << m.text.ToUtf8();
  for (const auto& entry : fs::recursive_directory_iterator(box.dir)) {
    const std::string p = entry.path().string();
    EXPECT_TRUE(p.find('?') == std::string::npos && p.find("\xC3\x83") == std::string::npos) << p;
  }
  child->Document().SetModified(false);
  f->close();
}

namespace {

// The file window's list, read once the folder's `files` have come in: each
// row's texts and each column's title whole in its column, the window within
// its screen.
void ExpectColumnsWhole(QFileDialog* d, int files) {
  auto* list = d->findChild<QTreeView*>("treeView");
  ASSERT_NE(list, nullptr);
  QAbstractItemModel* model = list->model();
  (void)QTest::qWaitFor([&] { return model->rowCount(list->rootIndex()) == files; });
  ASSERT_EQ(model->rowCount(list->rootIndex()), files);
  // Each column as wide as the list itself measures its texts and its title
  // (a column narrower than that shows "27....KiB").
  const QHeaderView* header = list->header();
  const QAbstractItemView* view = list;  // its measure of a column, public there
  for (int column = 0; column < model->columnCount(list->rootIndex()); ++column) {
    if (header->isSectionHidden(column)) continue;
    const auto whole = [&] {
      return header->sectionSize(column) >= std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    };
    (void)QTest::qWaitFor(whole, 2000);  // the list widens as it reads the files
    EXPECT_TRUE(whole()) << model->headerData(column, Qt::Horizontal).toString().toStdString() << ": "
                         << header->sectionSize(column) << " px for texts of " << view->sizeHintForColumn(column)
                         << " px and a title of " << header->sectionSizeHint(column) << " px";
  }
  const QSize room = ScreenRoomOf(d);
  EXPECT_LE(d->width(), room.width());
  EXPECT_LE(d->height(), room.height());
}

}  // namespace

// The program's own file window (Qt's, where the desktop offers none) shows
// each file's size, kind and date whole, not cut to "27....KiB" or
// "16 Dec...:53", and the names beside them, within the screen.
TEST(FileWindows, TheFileWindowShowsEachFilesSizeKindAndDateWhole) {
  Sandbox box("file_windows_columns");
  DocumentsFolder documents(box.dir);
  fs::create_directories(documents.Path() / "Clients");
  std::ofstream(documents.Path() / "Enseigne vitrine boulangerie.ovn") << std::string(27000, 'x');
  std::ofstream(documents.Path() / "Lettrage camion.ovn") << std::string(1'250'000, 'x');
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  bool seen = false;
  WhenModal<QFileDialog>([&seen](QFileDialog* d) {
    seen = true;
    ExpectColumnsWhole(d, 3);
    d->reject();
  });
  ChooseIn(f, cmd::kFileOpen);
  EXPECT_TRUE(seen);
  f->close();
}
