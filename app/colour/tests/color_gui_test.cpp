// The colour windows in the real main window with a real drawing: the docked
// palette, swatch clicks reaching the selection after the apply delay with one
// undo step, the pen from a right click, erasing a swatch, loading a palette,
// the pen and brush panel, the read-out, the document's own palette kept in
// the drawing, and printing through the document's colour map.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QKeyEvent>
#include <QListWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <cstdlib>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/colour/color_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "color/pen_defaults.h"
#include "color/pen_styles.h"
#include "color/widgets/color_library_dialog.h"
#include "color/widgets/color_readout_window.h"
#include "color/widgets/color_services.h"
#include "app/colour/palette_window.h"
#include "color/widgets/pen_brush_panel.h"
#include "document/doc.h"
#include "document/services.h"
#include "document/draw_pass.h"
#include "elements/display_settings.h"
#include "app/testing/gui_support.h"
#include "app/testing/delay_watch.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/message.h"
#include "tools/tool.h"
#include "platform/strings.h"
#include "app/testing/square_path.h"
#include "view/selection_attributes.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace color_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// A drawing of two filled squares, written to a file.
std::filesystem::path WriteDrawing(const std::filesystem::path& dir, COLORREF fill = RGB(128, 128, 128)) {
  SDoc doc;
  doc.OnNewDocument();
  doc.AddElement(FilledSquare(10000, 10000, 20000, fill), false);
  doc.AddElement(FilledSquare(50000, 10000, 20000, fill), false);
  const auto path = dir / "squares.ovn";
  EXPECT_TRUE(doc.OnSaveDocument(CString(path.string())));
  return path;
}

SDoc& DrawingOf(CChildFrame* child) { return static_cast<SDocDocument&>(child->Document()).Doc(); }

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent ev(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, mods);
  QApplication::sendEvent(w, &ev);
}

void Click(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Send(w, QEvent::MouseButtonPress, p, b, b, mods);
  Send(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton, mods);
}

// A window with a drawing open and both squares selected by the selection tool.
struct Drawing {
  explicit Drawing(const std::string& name) : box(name) {
    box.profile.WriteInt("Settings", "SEE_TOOL_P", 1);
    path = WriteDrawing(box.dir);
    app = std::make_unique<COstravineApp>();
    EXPECT_TRUE(app->InitInstance(Quiet()));
    child = app->OpenDocumentFile(path);
    EXPECT_NE(child, nullptr);
    view = child->DrawingView();
    QApplication::processEvents();
    palette = OpenPaletteWindow();
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  ~Drawing() {
    if (child) child->Document().SetModified(false);
    app->MainFrame()->close();
  }
  SDoc& doc() { return DrawingOf(child); }
  EPath* square(int i) {
    int n = 0;
    for (SElem* e : doc().m_elements)
      if (!e->m_erased && n++ == i) return static_cast<EPath*>(e);
    return nullptr;
  }
  QPoint DevOf(int x, int y) {
    const CPoint p = view->View().DocToDev(x, y);
    return QPoint(p.x, p.y);
  }
  // A band drawn by the selection tool around both squares.
  void SelectBoth() {
    const QPoint a = DevOf(5000, 35000), b = DevOf(75000, 5000);
    Send(view, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Send(view, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  }
  QPoint Slot(int k) { return palette->SwatchSlot(k).center(); }

  Sandbox box;
  std::filesystem::path path;
  std::unique_ptr<COstravineApp> app;
  CChildFrame* child = nullptr;
  SViewWidget* view = nullptr;
  CDlgColorSetting* palette = nullptr;
};

}  // namespace

TEST(ColorWindows, PaletteDocksAndASwatchFillsTheSelectionAfterTheDelay) {
  Drawing d("palette_fill");
  ASSERT_NE(d.palette, nullptr) << "a document window opened the palette";
  auto* dock = qobject_cast<QDockWidget*>(d.app->MainFrame()->Panel(kMsgColorPalette));
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(d.app->MainFrame()->dockWidgetArea(dock), Qt::RightDockWidgetArea);
  EXPECT_FALSE(dock->isFloating());
  EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetFloatable);
  EXPECT_EQ(d.palette->Entries().size(), 13u) << "a drawing without a palette: the built-in one";

  d.SelectBoth();
  ASSERT_TRUE(d.square(0)->IsSelected());
  ASSERT_TRUE(d.square(1)->IsSelected());
  const int steps = d.doc().m_undoStep;
  const auto grey = [&] {
    return d.square(0)->GetBrushColor() == RGB(128, 128, 128) && d.square(1)->GetBrushColor() == RGB(128, 128, 128);
  };
  DelayWatch fill(d.palette->ApplyTimer());
  Click(d.palette, d.Slot(3));  // magenta
  Click(d.palette, d.Slot(1));  // red, at once: only this one is applied
  EXPECT_TRUE(d.palette->ApplyTimerRunning());
  EXPECT_TRUE(grey()) << "not at once";
  ASSERT_TRUE(fill.WaitForEnd(grey));
  EXPECT_FALSE(fill.ChangedWhileWaiting()) << "not before the delay runs out";
  EXPECT_GE(fill.EndedAfterMs(), EarliestEnd(200)) << "not before 200 ms";
  EXPECT_EQ(d.square(0)->GetBrushColor(), RGB(255, 0, 0));
  EXPECT_EQ(d.square(1)->GetBrushColor(), RGB(255, 0, 0));
  EXPECT_EQ(d.doc().m_undoStep, steps + 1) << "one undo step for the two clicks";
  // The view shows it: the middle of the first square is red.
  d.view->RedrawAll();
  const QPoint mid = d.DevOf(20000, 20000);
  EXPECT_EQ(d.view->BackBuffer().pixel(mid), qRgb(255, 0, 0));
  // Ctrl+Z in the drawing brings the grey back.
  QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
  QApplication::sendEvent(d.view, &undo);
  EXPECT_EQ(d.square(0)->GetBrushColor(), RGB(128, 128, 128));
  EXPECT_EQ(d.square(1)->GetBrushColor(), RGB(128, 128, 128));

  // A right click on a swatch gives the outline.
  Click(d.palette, d.Slot(8), Qt::RightButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !d.palette->ApplyTimerRunning(); }, 10000));
  EXPECT_EQ(d.square(0)->GetPenColor(), RGB(0, 128, 0));
  EXPECT_EQ(d.square(0)->GetBrushColor(), RGB(128, 128, 128));
}

TEST(ColorWindows, SelectingOneShapeShowsItsColoursInThePalette) {
  Drawing d("palette_show");
  d.square(1)->SetBrushColor(RGB(1, 99, 200), 0);
  const QPoint edge = d.DevOf(50000, 20000);  // on the second square's left edge
  Click(d.view, edge);
  ASSERT_TRUE(d.square(1)->IsSelected());
  EXPECT_EQ(CurrentBrush.lbColor, RGB(1, 99, 200));
  EXPECT_EQ(CurrentPen.lopnColor, RGB(0, 0, 0));
}

TEST(ColorWindows, EraseButtonRemovesASwatchAndLoadAddsOnlyAbsentColours) {
  Drawing d("palette_erase_load");
  auto* erase = static_cast<QToolButton*>(d.palette->Control(kCtlErase));
  ASSERT_TRUE(erase->isVisible());
  erase->click();
  Click(d.palette, d.Slot(0));
  ASSERT_EQ(d.palette->Entries().size(), 12u);
  EXPECT_EQ(DrawingOf(d.child).OwnFrameBlock().m_palette.size(), 12u) << "the drawing keeps the new palette";

  const auto file = d.box.dir / "lib.pal";
  ColorPalette lib;
  lib.m_entries = {MakePalInfo(RGB(255, 0, 0), "Rouge vif"), MakePalInfo(RGB(250, 250, 210), "Crème")};
  ASSERT_EQ(lib.WritePalette(file), PaletteFileError::None);
  ColorServices().choosePaletteFile = [&](QWidget*, bool) -> std::optional<std::filesystem::path> { return file; };
  for (int round = 0; round < 2; ++round) {
    WhenModal<CToolLibrairy>([](CToolLibrairy* dlg) {
      dlg->OnAddAll();
      dlg->accept();
    });
    static_cast<QToolButton*>(d.palette->Control(kCtlLoad))->click();
    EXPECT_EQ(d.palette->Entries().size(), 13u);
  }
  EXPECT_EQ(d.palette->Entries().back().color, RGB(250, 250, 210));

  // The drawing stores its palette: saved, reopened, the window takes it.
  ASSERT_TRUE(DrawingOf(d.child).OnSaveDocument(CString(d.path.string())));
  d.child->Document().SetModified(false);
  Router().Execute(cmd::kCloseAll);
  d.palette->LoadBuiltInPalette();
  d.child = d.app->OpenDocumentFile(d.path);
  ASSERT_NE(d.child, nullptr);
  EXPECT_EQ(OpenPaletteWindow()->Entries().size(), 13u);
  EXPECT_EQ(OpenPaletteWindow()->Entries().back().color, RGB(250, 250, 210));
}

TEST(ColorWindows, PaletteCommandClosesAndTheMainWindowBringsItBack) {
  Drawing d("palette_command");
  CMainFrame* f = d.app->MainFrame();
  ASSERT_TRUE(Router().Execute(cmd::kToggleColorPalette));
  QApplication::processEvents();
  EXPECT_EQ(f->Panel(kMsgColorPalette), nullptr);
  EXPECT_EQ(OpenPaletteWindow(), nullptr);
  EXPECT_EQ(d.box.profile.GetInt("Preference", "ShowColorPalette", -1), 0);
  ASSERT_TRUE(Router().Execute(cmd::kToggleColorPalette));
  ASSERT_NE(OpenPaletteWindow(), nullptr);
  EXPECT_EQ(d.box.profile.GetInt("Preference", "ShowColorPalette", -1), 1);
  // Escape in the palette ends it through the main window.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(OpenPaletteWindow(), &esc);
  QApplication::processEvents();
  EXPECT_EQ(OpenPaletteWindow(), nullptr);
  EXPECT_EQ(d.box.profile.GetInt("Settings", "SEE_TOOL_P", -1), 1) << "its layout is kept";
  // The default bars put it back at the drawing's right edge.
  ASSERT_TRUE(Router().Execute(cmd::kDefaultBars));
  auto* dock = qobject_cast<QDockWidget*>(f->Panel(kMsgColorPalette));
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(f->dockWidgetArea(dock), Qt::RightDockWidgetArea);
  d.palette = nullptr;
}

TEST(ColorWindows, PenPanelAppliesStyleEightAndATypedWidthASecondLater) {
  Drawing d("pen_panel");
  d.SelectBoth();
  ASSERT_TRUE(Router().Execute(cmd::kPenBrush));
  auto* panel = dynamic_cast<CSetupPenBrush*>(d.app->MainFrame()->Panel(kMsgPenBrush));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(Router().Update(cmd::kPenBrush).checked);
  panel->StyleList()->setCurrentRow(3);
  EXPECT_EQ(d.square(0)->GetPenStyle(), 8);
  EXPECT_EQ(d.square(1)->GetPenStyle(), 8);
  const int unit = g_displayUnit;
  g_displayUnit = 1;  // inches
  const auto width = d.square(0)->GetPenWidth();
  ASSERT_NE(width, 2500);
  DelayWatch typed(panel->ApplyTimer());
  panel->WidthEdit()->setText("0.25");
  emit panel->WidthEdit()->textEdited("0.25");
  ASSERT_TRUE(typed.WaitForEnd([&] { return d.square(0)->GetPenWidth() == width; }));
  EXPECT_FALSE(typed.ChangedWhileWaiting());
  EXPECT_GE(typed.EndedAfterMs(), EarliestEnd(1000)) << "not before a second";
  EXPECT_EQ(d.square(0)->GetPenWidth(), 2500) << "0.25 inch, one second after the typing";
  g_displayUnit = unit;
  // The view's command closes it again.
  ASSERT_TRUE(Router().Execute(cmd::kPenBrushToggle));
  EXPECT_EQ(d.app->MainFrame()->Panel(kMsgPenBrush), nullptr);
}

// Cap, join, miter limit and hatch set from the pen panel are changes of the
// drawing: each is one undo step, marks the drawing modified, and Undo
// brings back the very bytes of before. A value already held adds no step.
TEST(ColorWindows, LineAttributesOfThePenPanelAreOneUndoStepEach) {
  Drawing d("line_attributes");
  d.SelectBoth();
  ASSERT_TRUE(Router().Execute(cmd::kPenBrush));
  auto* panel = dynamic_cast<CSetupPenBrush*>(d.app->MainFrame()->Panel(kMsgPenBrush));
  ASSERT_NE(panel, nullptr);
  const int cap = PenPanelCap, join = PenPanelJoin;
  const float miter = PenPanelMiterLimit;
  const auto hatch = CurrentBrush.lbHatch;
  const auto brushStyle = CurrentBrush.lbStyle;
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<bool(EPath*)> changed;
    UINT label;  // the undo label's string id
  };
  const std::vector<Case> cases = {
      {"square cap", [&] { panel->CapRadio(IndexOfCap(256))->click(); },
       [](EPath* p) { return p->GetLineCap() == 256; }, IDS_UNDO_PEN_STYLE},
      {"bevel join", [&] { panel->JoinRadio(IndexOfJoin(4096))->click(); },
       [](EPath* p) { return p->GetLineJoin() == 4096; }, IDS_UNDO_PEN_STYLE},
      {"miter limit 7.5",
       [&] {
         panel->MiterEdit()->setText("7.5");
         emit panel->MiterEdit()->textEdited("7.5");
         EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->ApplyTimer()->isActive(); }, 10000));
       },
       [](EPath* p) { return p->GetMiterLimit() == 7.5f; }, IDS_UNDO_PEN_STYLE},
      {"cross hatch", [&] { panel->HatchRadio(3)->click(); },
       [](EPath* p) { return p->GetBrushHatch() == kHatchOfRadio[3]; }, IDS_UNDO_BRUSH_STYLE},
  };
  // The squares are hatched already: the hatch radios are live on the
  // brush page and a hatch click changes only the hatch.
  for (int i = 0; i < 2; ++i) d.square(i)->SetBrushStyle(BS_HATCHED, 0);
  CurrentBrush.lbStyle = BS_HATCHED;
  panel->BrushTypeRadio(1)->setChecked(true);
  panel->Tabs()->setCurrentIndex(1);
  ASSERT_TRUE(panel->HatchRadio(3)->isEnabled());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.doc().SetModified(FALSE);
    const std::vector<std::uint8_t> before = d.doc().StoreToBytes();
    c.act();
    EXPECT_TRUE(c.changed(d.square(0)) && c.changed(d.square(1)));
    EXPECT_TRUE(d.doc().IsModified());
    // The label of the step in the language of the moment.
    EXPECT_EQ(std::string(d.doc().GetUndoMenuText().GetString()), std::string(LoadStringId(c.label).GetString()));
    // The same value again changes nothing and adds no step: one Undo
    // brings back the drawing of before.
    c.act();
    ASSERT_TRUE(Router().Execute(cmd::kEditUndo));
    EXPECT_FALSE(c.changed(d.square(0)) || c.changed(d.square(1)));
    EXPECT_EQ(d.doc().StoreToBytes(), before);
  }
  PenPanelCap = cap, PenPanelJoin = join, PenPanelMiterLimit = miter;
  CurrentBrush.lbHatch = hatch, CurrentBrush.lbStyle = brushStyle;
}

TEST(ColorWindows, ReadoutOpensOnceAndFollowsTheMouse) {
  Drawing d("readout");
  ASSERT_TRUE(Router().Execute(cmd::kColorReadout));
  ASSERT_TRUE(Router().Execute(cmd::kColorReadout));
  auto* readout = dynamic_cast<CSeeCmyk*>(d.app->MainFrame()->Panel(kMsgColorReadout));
  ASSERT_NE(readout, nullptr);
  d.view->RedrawAll();
  const QPoint inside = d.DevOf(20000, 20000);  // grey fill
  Send(d.view, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(readout->Values(), (ReadoutValues{0, 0, 0, 127}));
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(readout, &esc);
  QApplication::processEvents();
  EXPECT_EQ(d.app->MainFrame()->Panel(kMsgColorReadout), nullptr);
  Send(d.view, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);  // nobody is fed now
}

// The pen panel and the colour code open over the drawing, their frame's
// top-right corner on the drawing's, not at the screen's corner; the pen
// panel comes back where the user last left it.
TEST(ColorWindows, FloatingPanelsOpenOverTheDrawingAndThePenPanelWhereItWasLeft) {
  Drawing d("panels_placed");
  CMainFrame* frame = d.app->MainFrame();
  frame->show();
  QApplication::processEvents();
  const QRect drawing(d.view->mapToGlobal(QPoint(0, 0)), d.view->size());
  ASSERT_NE(drawing.topRight(), QPoint(drawing.width() - 1, 0)) << "the drawing must not start at the screen's corner";
  struct Case {
    const char* name;
    CommandId command;
    unsigned message;
  };
  for (const Case& c : {Case{"pen panel", cmd::kPenBrush, kMsgPenBrush},
                        Case{"colour code", cmd::kColorReadout, kMsgColorReadout}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Router().Execute(c.command));
    QApplication::processEvents();
    QWidget* panel = frame->Panel(c.message);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->frameGeometry().topRight(), drawing.topRight());
  }
  // Moved, closed with Escape, opened again: where it was left.
  QWidget* pen = frame->Panel(kMsgPenBrush);
  pen->move(drawing.left() + 30, drawing.top() + 40);
  const QPoint left = pen->pos();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(pen, &esc);
  QApplication::processEvents();
  ASSERT_EQ(frame->Panel(kMsgPenBrush), nullptr);
  ASSERT_TRUE(Router().Execute(cmd::kPenBrush));
  QApplication::processEvents();
  ASSERT_NE(frame->Panel(kMsgPenBrush), nullptr);
  EXPECT_EQ(frame->Panel(kMsgPenBrush)->pos(), left);
}

// The colour code's rows, opened from the View menu, are named as each
// language writes a colon: "Cyan :" in French, "Cyan:" in English, in
// CMYK and, after a click on RGB, in RGB.
TEST(ColorWindows, ColourCodeRowsWriteTheColonAsTheirLanguageDoes) {
  struct Row {
    const char* language;
    std::vector<std::string> cmyk, rgb;
  };
  const Row rows[] = {
      {"fr", {"Cyan :", "Magenta :", "Jaune :", "Noir :"}, {"Bleu :", "Rouge :", "Vert :"}},
      {"en", {"Cyan:", "Magenta:", "Yellow:", "Black:"}, {"Blue:", "Red:", "Green:"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    FrenchAfter restore;
    App();  // the application first: it starts in French
    SetStringLanguage(row.language);
    Drawing d(std::string("readout_colon_") + row.language);
    CMainFrame* frame = d.app->MainFrame();
    frame->Commands().UpdateAll();
    QAction* entry = FindMenuAction(frame->menuBar(), cmd::kColorReadout);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QApplication::processEvents();
    auto* readout = dynamic_cast<CSeeCmyk*>(frame->Panel(kMsgColorReadout));
    ASSERT_NE(readout, nullptr);
    for (std::size_t i = 0; i < row.cmyk.size(); ++i) EXPECT_EQ(readout->RowLabel(static_cast<int>(i)).toStdString(), row.cmyk[i]);
    QRadioButton* rgb = nullptr;
    for (QRadioButton* b : readout->findChildren<QRadioButton*>())
      if (b->text() == ColorText(92322)) rgb = b;
    ASSERT_NE(rgb, nullptr);
    rgb->click();
    QApplication::processEvents();
    for (std::size_t i = 0; i < row.rgb.size(); ++i) EXPECT_EQ(readout->RowLabel(static_cast<int>(i)).toStdString(), row.rgb[i]);
    readout->close();
  }
}

// Printing goes through the active drawing's colour map: a red square mapped
// to blue prints blue in the PDF.
TEST(ColorWindows, PrintedColoursPassTheDocumentsColourMap) {
  Drawing d("print_map");
  if (QProcess::execute("gs", {"-v"}) != 0) GTEST_SKIP() << "Ghostscript is not installed";
  for (int i = 0; i < 2; ++i) d.square(i)->SetBrushColor(RGB(255, 0, 0), 0);
  DrawingOf(d.child).OwnFrameBlock().SetColorMapping(RGB(255, 0, 0), RGB(0, 0, 255));
  const auto pdf = d.box.dir / "print.pdf";
  {
    CPrinterDC dc;
    PrinterSetup setup;
    setup.pdfFile = pdf.string();
    setup.dpi = 100;
    setup.paperWidthMm = 254;
    setup.paperHeightMm = 254;
    ASSERT_TRUE(dc.Create(setup));
    dc.StartDoc("map");
    dc.StartPage();
    // Document units to printer dots: 100 dots per inch, y up from the bottom.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(10000, -10000);
    dc.SetViewportExt(100, 100);
    dc.SetViewportOrg(0, 1000);
    PrintingInProgress = true;
    DrawElementsInRect(DrawingOf(d.child), &dc, CRect(0, 0, 100000, 100000));
    PrintingInProgress = false;
    dc.EndPage();
    dc.EndDoc();
  }
  const auto png = d.box.dir / "print.png";
  ASSERT_EQ(QProcess::execute("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r50",
                                     QString::fromStdString("-sOutputFile=" + png.string()),
                                     QString::fromStdString(pdf.string())}),
            0);
  QImage page(QString::fromStdString(png.string()));
  ASSERT_FALSE(page.isNull());
  // The middle of the first square: 2 inches right, 2 up from the bottom.
  const QRgb c = page.pixel(100, page.height() - 100);
  EXPECT_LT(qRed(c), 40);
  EXPECT_GT(qBlue(c), 200);
}

// A document window creates the palette hidden when the user had closed it.
TEST(ColorWindows, PaletteStaysHiddenWhenTheUserClosedIt) {
  Sandbox box("palette_hidden");
  box.profile.WriteInt("Preference", "ShowColorPalette", 0);
  const auto path = WriteDrawing(box.dir);
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CChildFrame* child = app.OpenDocumentFile(path);
  ASSERT_NE(child, nullptr);
  QWidget* dock = app.MainFrame()->Panel(kMsgColorPalette);
  ASSERT_NE(dock, nullptr) << "the window exists for the drawing's palette";
  EXPECT_FALSE(dock->isVisible());
  EXPECT_EQ(box.profile.GetInt("Preference", "ShowColorPalette", -1), 0);
  EXPECT_EQ(OpenPaletteWindow()->Entries().size(), 13u);
  child->Document().SetModified(false);
  app.MainFrame()->close();
}

// Qt's own windows (the colour dialog the gradient editor opens, the file
// dialogs, the buttons of message boxes) speak the program's language.
TEST(ColorWindows, QtStandardDialogsSpeakTheProgramsLanguage) {
  struct Row {
    const char* language;
    bool french;
  };
  for (const Row& row : {Row{"fr", true}, Row{"en", false}}) {
    Sandbox box(std::string("qt_language_") + row.language);
    SetStringLanguage(row.language);
    auto app = std::make_unique<COstravineApp>();
    ASSERT_TRUE(app->InitInstance(Quiet()));
    const QString title = QCoreApplication::translate("QColorDialog", "Select Color");
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    if (row.french) {
      EXPECT_EQ(title, QString::fromUtf8("Sélectionner une couleur"));
      EXPECT_EQ(cancel, "Annuler");
    } else {
      EXPECT_EQ(title, "Select Color");
      EXPECT_EQ(cancel, "Cancel");
    }
    app->MainFrame()->close();
  }
  SetStringLanguage("fr");
}

}  // namespace color_gui_test
