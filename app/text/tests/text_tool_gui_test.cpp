// Lettering typed on the page from the main window: the text tool from its
// tool box button, a click on the drawing, keys and an input-method commit;
// one undo step for the new text, saved and opened again byte for byte.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTextCharFormat>
#include <QImage>
#include <QPalette>
#include <QRadioButton>
#include <QPushButton>
#include <QSpinBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QToolBar>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <fstream>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "app/text/text_on_path.h"
#include "elements/services.h"
#include "path/path.h"
#include "elements/shapes/superpath.h"
#include "elements/shapes/template.h"
#include "document/doc.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/lettering.h"
#include "platform/qt_text.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_tex.h"
#include "view/view.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace text_tool_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kTextToolCommand = 33077;

struct Drawing {
  explicit Drawing(const char* name) : box(name) {
    SetStringLanguage("fr");  // the texts checked are the French table's
    StartOptions o;
    o.newDocument = false;
    o.showTips = false;
    o.maximize = false;
    EXPECT_TRUE(app.InitInstance(o));
    frame = app.MainFrame();
    // The Tools palette floats beside the window, and the window is wider
    // and higher by the drawing's scroll bars: the view keeps the size its
    // reference picture was made at.
    if (auto* palette = qobject_cast<QDockWidget*>(frame->BarWidget(Bar::kToolsPalette))) palette->setFloating(true);
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    frame->resize(frame->size() + QSize(scrollBar, scrollBar));
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
    app.OnNewDrawing();
    QApplication::processEvents();
    child = frame->ActiveChild();
    doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    view = child->DrawingView();
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
    // New lettering in DejaVu Sans, half an inch high.
    UseDejaVuSansLettering(0.5);
  }
  ~Drawing() {
    SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE);
    child->Document().SetModified(false);
    frame->close();
  }
  QAction* ToolBoxButton(CommandId id) {
    frame->Commands().UpdateAll();
    QToolBar* bar = frame->ToolBar(Bar::kToolsPalette);
    if (!bar) return nullptr;
    for (QAction* a : bar->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  QAction* MenuAction(CommandId id) {
    frame->Commands().UpdateAll();
    return FindMenuAction(frame->menuBar(), id);
  }
  void Click(QPoint p) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(view, static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  // Key presses carrying the characters, as a keyboard layout sends them.
  void TypeKeys(const QString& chars) {
    for (QChar c : chars) {
      QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown),
                      Qt::NoModifier, QString(c));
      QApplication::sendEvent(view, &press);
      QKeyEvent release(QEvent::KeyRelease, c.unicode() < 128 ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown),
                        Qt::NoModifier, QString(c));
      QApplication::sendEvent(view, &release);
    }
    QApplication::processEvents();
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(view, &ev);
  }
  void Drag(QPoint a, QPoint b, int steps = 4) {
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) Mouse(QEvent::MouseMove, a + (b - a) * i / steps, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    QApplication::processEvents();
  }
  // Lettering typed with the text tool at a client point, then the
  // selection tool.
  ETextLine* Letter(QPoint at, const char* chars) {
    ToolBoxButton(kTextToolCommand)->trigger();
    Click(at);
    QTest::keyClicks(view, chars);
    ToolBoxButton(33089)->trigger();
    QApplication::processEvents();
    ETextLine* found = nullptr;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased && e->GetTextLine()) found = e->GetTextLine();
    return found;
  }
  // A marquee of the selection tool over the whole view.
  void SelectEverything() {
    ToolBoxButton(33089)->trigger();
    Drag(QPoint(3, 3), QPoint(view->width() - 3, view->height() - 3));
  }
  // A command whose dialog is answered; the window is active again after.
  void Trigger(QAction* a) {
    a->trigger();
    QApplication::processEvents();
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
  }
  std::vector<SElem*> Live() const {
    std::vector<SElem*> out;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased) out.push_back(e);
    return out;
  }
  ETextLine* OnlyText() {
    ETextLine* found = nullptr;
    int live = 0;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased) {
        ++live;
        found = e->GetTextLine();
      }
    return live == 1 ? found : nullptr;
  }
  Sandbox box;
  COstravineApp app;
  CMainFrame* frame = nullptr;
  CChildFrame* child = nullptr;
  SDoc* doc = nullptr;
  SViewWidget* view = nullptr;
};

// Dark pixels of the view's picture inside a device rectangle.
int DarkPixels(const QImage& img, const CRect& r) {
  int n = 0;
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(img.height(), static_cast<int>(r.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(img.width(), static_cast<int>(r.right)); ++x)
      if (qGray(img.pixel(x, y)) < 96) ++n;
  return n;
}

TEST(TextToolWindow, LetteringTypedOnThePageIsOneUndoStepAndSavesAsTyped) {
  Drawing d("text_tool_typing");
  // The tool box button has its picture and its tooltip.
  QAction* button = d.ToolBoxButton(kTextToolCommand);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_TRUE(button->toolTip().contains("Outil texte")) << button->toolTip().toStdString();
  ASSERT_NE(d.MenuAction(kTextToolCommand), nullptr) << "the Text menu offers the tool too";
  const auto empty = d.doc->StoreToBytes();
  const int stepsBefore = d.doc->m_undoStep;

  button->trigger();
  EXPECT_EQ(GetCurrentToolId(), kToolTex);
  EXPECT_TRUE(d.MenuAction(kTextToolCommand)->isChecked());
  d.Click(QPoint(120, 160));
  EXPECT_EQ(d.doc->m_undoStep, stepsBefore) << "a click alone records nothing";
  QTest::keyClicks(d.view, "Ab");
  d.Key(Qt::Key_Return);
  d.TypeKeys(QString::fromUtf8("éèàçœ"));
  // œ once more, composed by an input method.
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("œ"));
  QApplication::sendEvent(d.view, &commit);
  QApplication::processEvents();

  ETextLine* text = d.OnlyText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetString().GetString()), "Ab\r\xE9\xE8\xE0\xE7\x9C\x9C");
  EXPECT_EQ(d.doc->m_undoStep, stepsBefore + 1) << "the new text is one step";
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2438u);
  EXPECT_EQ(std::string(text->Char(0).lf.lfFaceName), "DejaVu Sans");

  // The lettering is inked on the screen where the text lies.
  CRect b;
  text->GetBounds(&b, TRUE);
  CRect dev = d.view->View().DocToDevRect(b.left, b.top, b.right, b.bottom);
  dev.NormalizeRect();
  const QImage shot = d.view->grab().toImage();
  EXPECT_GT(DarkPixels(shot, dev), 100) << "glyphs drawn in the text's box";
  // The second line (the accented letters) is inked as well.
  const CRect line2 = d.view->View().DocToDevRect(text->Char(3).box.left, text->Char(3).box.top,
                                                  text->Char(8).box.right, text->Char(8).box.bottom);
  CRect l2 = line2;
  l2.NormalizeRect();
  EXPECT_GT(DarkPixels(shot, l2), 30);
  const auto typed = d.doc->StoreToBytes();
  EXPECT_NE(typed, empty);
  EXPECT_TRUE(d.doc->IsModified());

  // Ctrl+Z gives the empty drawing back, Ctrl+Y the lettering.
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->m_undoStep, stepsBefore);
  EXPECT_EQ(d.OnlyText(), nullptr);
  EXPECT_EQ(d.doc->StoreToBytes(), empty);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), typed);

  // Saved and opened again: the lettering as typed, and the file reads back
  // to the same bytes each time.
  const fs::path file = d.box.dir / "lettering.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ETextLine* again = nullptr;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased) again = e->GetTextLine();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetString(), text->GetString());
  EXPECT_EQ(again->GetCount(), text->GetCount());
  EXPECT_EQ(std::string(again->Char(4).lf.lfFaceName), "DejaVu Sans");
  const fs::path second = d.box.dir / "lettering2.ovn";
  ASSERT_TRUE(reopened.OnSaveDocument(CString(second.string())));
  SDoc third;
  ASSERT_TRUE(third.OnOpenDocument(CString(second.string())));
  EXPECT_EQ(third.StoreToBytes(), reopened.StoreToBytes());
}

TEST(TextToolWindow, ACaretMarksTheInsertionPointAndLeavesWithTheTool) {
  Drawing d("text_tool_caret");
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(120, 160));
  QTest::keyClicks(d.view, "Sign");
  ASSERT_NE(ActiveTextCursor(), nullptr);
  const int* line = ActiveTextCursor()->Line();
  const CPoint a = d.view->View().DocToDev(line[0], line[1]);
  const CPoint b = d.view->View().DocToDev(line[2], line[3]);
  EXPECT_EQ(a.x, b.x) << "an upright caret";
  EXPECT_GT(std::abs(a.y - b.y), 5);
  // The caret is drawn: the pixels along it differ from the paper.
  const QImage with = d.view->grab().toImage();
  SetCurrentTool(&d.view->View(), nullptr, kToolSel, TRUE);
  EXPECT_EQ(ActiveTextCursor(), nullptr);
  d.view->View().InvalidateArea(nullptr, TRUE);
  QApplication::processEvents();
  const QImage without = d.view->grab().toImage();
  int differ = 0;
  for (int y = std::min(a.y, b.y) + 1; y < std::max(a.y, b.y); ++y)
    if (with.pixel(a.x, y) != without.pixel(a.x, y)) ++differ;
  EXPECT_GT(differ, 3);
}

TEST(TextToolWindow, PastedTextIsTypedInWindows1252AndTheReplacementsAreCounted) {
  Drawing d("text_tool_paste");
  QGuiApplication::clipboard()->setText(QString::fromUtf8("Café — 10 € ő ł 😀\nfin"));
  // Into the text being typed, at its caret.
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(100, 120));
  QTest::keyClicks(d.view, ">");
  d.Key(Qt::Key_V, Qt::ControlModifier);
  ETextLine* text = d.OnlyText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetString().GetString()), ">Caf\xE9 \x97 10 \x80 o ? ?\rfin");
  EXPECT_EQ(d.frame->statusBar()->currentMessage().toStdString(), "3 caractères remplacés");
  // With the selection tool it becomes a text of its own, one undo step.
  d.ToolBoxButton(33089)->trigger();
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\t  Œuvre\r\n"));
  const int steps = d.doc->m_undoStep;
  d.Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  ETextLine* pasted = d.doc->m_elements.back()->GetTextLine();
  ASSERT_NE(pasted, nullptr);
  EXPECT_NE(pasted, text);
  EXPECT_EQ(std::string(pasted->GetString().GetString()), "\x8Cuvre");
  EXPECT_TRUE(pasted->IsSelected());
  EXPECT_EQ(d.frame->statusBar()->currentMessage().toStdString(), "0 caractères remplacés");
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(pasted->m_erased);
}

TEST(TextToolWindow, WritingOnACircleIsOneStepAndCancelLeavesTheTextWhereItWas) {
  Drawing d("text_on_circle");
  SwitchFillOn(d.frame);  // filled letters and circle, as in the reference picture
  ETextLine* text = d.Letter(QPoint(80, 100), "ROND");
  ASSERT_NE(text, nullptr);
  // A circle drawn with the circle tool of the Draw menu.
  QAction* circleTool = d.MenuAction(33062);
  ASSERT_NE(circleTool, nullptr);
  circleTool->trigger();
  d.Drag(QPoint(300, 200), QPoint(380, 280));
  ASSERT_EQ(d.Live().size(), 2u);
  SElem* circle = d.Live().back();
  ASSERT_TRUE(circle->IsCircle());
  d.ToolBoxButton(33089)->trigger();
  d.SelectEverything();
  const auto straight = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;

  QAction* onCircle = d.MenuAction(cmd::kWriteOnCircle);
  ASSERT_NE(onCircle, nullptr);
  WhenModal<DDEcritureEnCercle>([](DDEcritureEnCercle* dlg) {
    dlg->Placement(3271)->click();
    dlg->accept();
  });
  d.Trigger(onCircle);
  ASSERT_GT(text->m_circleRadius, 0.0);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_TRUE(d.doc->IsModified());
  CRect cb;
  circle->GetBounds(&cb, FALSE);
  EXPECT_NEAR(text->m_circleX, (std::min(cb.left, cb.right) + std::abs(cb.right - cb.left) / 2), 1.0);
  const auto round = d.doc->StoreToBytes();
  EXPECT_NE(round, straight);

  // The view on the circle step, against its reference picture (small
  // differences such as a font's hinting pass).
  {
    const QImage shot = d.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const fs::path out = fs::path(PAVRINO_TEST_OUTPUT) / "text_on_circle.png";
    fs::create_directories(out.parent_path());
    shot.save(QString::fromStdString(out.string()));
    const fs::path reference = fs::path(PAVRINO_SOURCE_DIR) / "app/text/tests/data" / "text_on_circle_reference.png";
    if (qEnvironmentVariableIsSet("PAVRINO_UPDATE_SCREENSHOTS")) {
      ASSERT_TRUE(shot.save(QString::fromStdString(reference.string())));
    }
    const QImage expected =
        QImage(QString::fromStdString(reference.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << reference << " (write it with PAVRINO_UPDATE_SCREENSHOTS=1)";
    ASSERT_EQ(shot.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb p = shot.pixel(x, y), q = expected.pixel(x, y);
        if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                      std::abs(qBlue(p) - qBlue(q))}) > 48)
          ++differing;
      }
    EXPECT_LE(differing, shot.width() * shot.height() / 2000) << "see " << out;
  }

  // Cancel: the text stays on its circle, and no step is left behind.
  WhenModal<DDEcritureEnCercle>([](DDEcritureEnCercle* dlg) { dlg->reject(); });
  d.Trigger(onCircle);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_GT(text->m_circleRadius, 0.0);
  EXPECT_EQ(d.doc->StoreToBytes(), round);
  EXPECT_TRUE(text->IsSelected() && circle->IsSelected());

  // Laid again, inside and below: undo gives it back on the circle as it was.
  WhenModal<DDEcritureEnCercle>([](DDEcritureEnCercle* dlg) {
    dlg->Placement(3273)->click();
    dlg->accept();
  });
  d.Trigger(onCircle);
  const auto below = d.doc->StoreToBytes();
  EXPECT_NE(below, round);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), round);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), straight);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), round);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), below);
}

TEST(TextToolWindow, TextsConvertedToPathsAreOneStepEachAndSaveAsPaths) {
  Drawing d("text_to_paths");
  ETextLine* first = d.Letter(QPoint(80, 100), "Oil");
  ETextLine* second = d.Letter(QPoint(80, 220), "T");
  ASSERT_TRUE(first && second && first != second);
  d.SelectEverything();
  const auto texts = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  QAction* convert = d.MenuAction(cmd::kTextToPaths);
  ASSERT_NE(convert, nullptr);
  ASSERT_TRUE(convert->isEnabled());
  convert->trigger();
  QApplication::processEvents();

  // Two steps, one per text; only selected paths are left: O has two
  // contours, i two, l one, T one.
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2496u);
  EXPECT_TRUE(first->m_erased && second->m_erased);
  const auto live = d.Live();
  ASSERT_EQ(live.size(), 6u);
  for (SElem* e : live) {
    EXPECT_TRUE(e->IsPath());
    EXPECT_TRUE(e->IsSelected());
  }
  // In the texts' places, in reading order: the O's outline before its
  // counter, the i, the l, then the T.
  const auto boxOf = [](SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    return b;
  };
  const auto charOf = [&](SElem* e) {
    const CPoint c = boxOf(e).CenterPoint();
    for (int i = 0; i < first->GetCount(); ++i) {
      CRect b(first->Char(i).box);
      b.NormalizeRect();
      if (b.PtInRect(c)) return i;
    }
    CRect t;
    second->GetBounds(&t, FALSE);
    t.NormalizeRect();
    return t.PtInRect(c) ? 10 : -1;
  };
  std::vector<int> order;
  for (SElem* e : live) order.push_back(charOf(e));
  EXPECT_EQ(order, (std::vector<int>{0, 0, 1, 1, 2, 10}));
  EXPECT_EQ(boxOf(live[1]) & boxOf(live[0]), boxOf(live[1])) << "the counter inside the O";
  // The paths lie where the letters were.
  CRect tb, pb;
  first->GetBounds(&tb, FALSE);
  int inside = 0;
  for (SElem* e : live) {
    e->GetBounds(&pb, FALSE);
    if (pb.left >= std::min(tb.left, tb.right) - 50 && pb.right <= std::max(tb.left, tb.right) + 50) ++inside;
  }
  EXPECT_GE(inside, 5);
  const auto paths = d.doc->StoreToBytes();

  // The first undo brings back the last text converted, without its path.
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(second->m_erased);
  EXPECT_TRUE(first->m_erased);
  EXPECT_EQ(d.Live().size(), 6u);  // "Oil" as paths, and the T again
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), texts);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), paths);

  // Saved and opened: six paths and no text.
  const fs::path file = d.box.dir / "paths.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  int livePaths = 0, liveTexts = 0;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased) {
      livePaths += e->IsPath() ? 1 : 0;
      liveTexts += e->IsTextLine() ? 1 : 0;
    }
  EXPECT_EQ(livePaths, 6);
  EXPECT_EQ(liveTexts, 0);
  // The nodes come back where they were.
  std::vector<std::vector<CPoint>> before, after;
  for (SElem* e : live) before.push_back(static_cast<EPath*>(e)->m_points);
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased) after.push_back(static_cast<EPath*>(e)->m_points);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_EQ(reopened.StoreToBytes(), d.doc->StoreToBytes());
}

// ---------------------------------------------------------------- rich text

QString Span(const char* style, const char* text) {
  return QString("<span style=\"%1\">%2</span>").arg(style, text);
}

TEST(RichText, CharacterFormatsBecomeFontRecordsInTwips) {
  App();
  struct Case {
    const char* style;
    LONG height;
    LONG weight;
    int italic, underline, strike;
    COLORREF colour;
  } cases[] = {
      {"font-family:'DejaVu Sans'; font-size:12pt; font-weight:700", 240, 700, 0, 0, 0, 0xFFFFFFFF},
      {"font-family:'DejaVu Sans'; font-size:9pt; font-style:italic; color:#ff0000", 180, 400, 1, 0, 0, RGB(255, 0, 0)},
      {"font-family:'DejaVu Sans'; font-size:20pt; text-decoration:underline; font-weight:600", 400, 400, 0, 1, 0,
       0xFFFFFFFF},
      {"font-family:'DejaVu Sans'; font-size:10.5pt; text-decoration:line-through; color:#0000ff; font-weight:800",
       210, 700, 0, 0, 1, RGB(0, 0, 255)},
  };
  const QColor t = QGuiApplication::palette().color(QPalette::Text);
  const COLORREF paletteText = RGB(t.red(), t.green(), t.blue());
  for (const Case& c : cases) {
    std::vector<StyledChar> out;
    ASSERT_TRUE(ReadRichText("<p>" + Span(c.style, "Sign") + "</p>", out, nullptr)) << c.style;
    ASSERT_EQ(out.size(), 4u) << c.style;
    for (const StyledChar& ch : out) {
      EXPECT_EQ(ch.lf.lfHeight, c.height) << c.style;
      EXPECT_DOUBLE_EQ(ch.height, c.height / 1440.0);
      EXPECT_EQ(ch.lf.lfWeight, c.weight) << c.style;
      EXPECT_EQ(ch.lf.lfItalic, c.italic) << c.style;
      EXPECT_EQ(ch.lf.lfUnderline, c.underline) << c.style;
      EXPECT_EQ(ch.lf.lfStrikeOut, c.strike) << c.style;
      EXPECT_EQ(std::string(ch.lf.lfFaceName), "DejaVu Sans");
      EXPECT_EQ(ch.color, c.colour == 0xFFFFFFFF ? paletteText : c.colour) << c.style;
    }
  }
}

// A face name with an accent reaches the font record in Windows-1252, as the
// installed fonts list it, not as UTF-8 bytes.
TEST(RichText, AccentedFaceNameIsKeptInTheProgramsCharacters) {
  App();
  QTextCharFormat format;
  format.setFontFamilies({QString::fromUtf8("Enseigne Caf\xC3\xA9 Cr\xC3\xA8me")});
  const StyledChar c = RichCharStyle(format, 12.0);
  EXPECT_EQ(std::string(c.lf.lfFaceName), "Enseigne Caf\xE9 Cr\xE8me");
}

TEST(RichText, LinesCharactersAndWhatIsLeftToThePlainPaste) {
  App();
  const char* face = "font-family:'DejaVu Sans'; font-size:12pt";
  struct Case {
    QString html;
    bool taken;
    std::string bytes;
    int replaced;
  } cases[] = {
      {"<p>" + Span(face, "Hello world") + "</p>", true, "Hello world", 0},
      // A short second line keeps its text.
      {"<p>" + Span(face, "Hello") + "</p><p>" + Span(face, "OK") + "</p>", true, "Hello\rOK", 0},
      {"<p>" + Span(face, "Caf&eacute;&nbsp;&#8364;&#x151;&#x1F600;") + "<br/>" + "<span style=\"font-family:'DejaVu Sans'; white-space:pre\">fin\tx</span>" + "</p>", true,
       "Caf\xE9\xA0\x80o?\rfinx", 2},
      // Short first line, or no face: the plain paste does it.
      {"<p>" + Span(face, "AB") + "</p><p>" + Span(face, "Longer") + "</p>", false, "", 0},
      {"<p>Hello world</p>", false, "", 0},
  };
  for (const Case& c : cases) {
    std::vector<StyledChar> out;
    int replaced = -1;
    EXPECT_EQ(ReadRichText(c.html, out, &replaced), c.taken) << c.html.toStdString();
    if (!c.taken) continue;
    std::string bytes;
    for (const StyledChar& ch : out) bytes.push_back(static_cast<char>(ch.code));
    EXPECT_EQ(bytes, c.bytes) << c.html.toStdString();
    EXPECT_EQ(replaced, c.replaced) << c.html.toStdString();
  }
  // A long paragraph breaks after a blank once the next blank lies more
  // than 80 characters past the previous break.
  QString words;
  for (int i = 0; i < 40; ++i) words += "word ";
  std::vector<StyledChar> out;
  ASSERT_TRUE(ReadRichText("<p>" + Span(face, words.trimmed().toUtf8().constData()) + "</p>", out, nullptr));
  std::string bytes;
  for (const StyledChar& ch : out) bytes.push_back(static_cast<char>(ch.code));
  std::vector<std::size_t> breaks;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\r') breaks.push_back(i);
  ASSERT_GE(breaks.size(), 2u) << bytes;
  EXPECT_EQ(bytes[breaks[0] - 1], ' ');
  // The first break comes as soon as the next blank would pass 80.
  EXPECT_LE(breaks[0], 81u);
  EXPECT_GT(breaks[0], 70u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'w'), 40);
}

TEST(TextToolWindow, RichTextPastesWithItsFontsAsOneUndoStep) {
  Drawing d("rich_paste");
  auto* mime = new QMimeData;
  mime->setHtml("<p>" + Span("font-family:'DejaVu Sans'; font-size:12pt; font-weight:700", "Hello ") +
                Span("font-family:'DejaVu Sans'; font-size:24pt; color:#ff0000", "world") + "</p>");
  mime->setText("Hello world");
  QGuiApplication::clipboard()->setMimeData(mime);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  d.Key(Qt::Key_V, Qt::ControlModifier);
  ETextLine* text = d.OnlyText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetString().GetString()), "Hello world");
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_TRUE(text->IsSelected());
  EXPECT_EQ(text->Char(0).lf.lfWeight, 700);
  // 12 points: 240 twips, a sixth of an inch.
  EXPECT_NEAR(ETextLine::GetCharScale(text->Char(0)), 240 / 1440.0, 1e-9);
  EXPECT_EQ(std::string(text->Char(0).lf.lfFaceName), "DejaVu Sans");
  EXPECT_EQ(text->Char(6).lf.lfWeight, 400);
  EXPECT_NEAR(ETextLine::GetCharScale(text->Char(6)), 480 / 1440.0, 1e-9);
  EXPECT_EQ(text->Char(6).fillColor, RGB(255, 0, 0));
  // The 24-point l is twice as wide as the bold 12-point l.
  const double l12 = text->GetRangeWidth(2, 2, ScreenMeasureDC()), l24 = text->GetRangeWidth(9, 9, ScreenMeasureDC());
  ASSERT_GT(l12, 0.0);
  EXPECT_GT(l24 / l12, 1.5);
  EXPECT_EQ(d.frame->statusBar()->currentMessage().toStdString(), "0 caractères remplacés");
  const auto pasted = d.doc->StoreToBytes();
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), pasted);

  // Into the text being typed: at its caret, no new element.
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(100, 300));
  QTest::keyClicks(d.view, ">");
  ETextLine* typed = d.doc->m_elements.back()->GetTextLine();
  ASSERT_NE(typed, nullptr);
  ASSERT_NE(typed, text);
  const std::size_t count = d.Live().size();
  d.Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(d.Live().size(), count);
  EXPECT_EQ(std::string(typed->GetString().GetString()), ">Hello world");
  EXPECT_EQ(typed->Char(1).lf.lfWeight, 700);

  // Saved and opened: the styles stay, and every font is found.
  const fs::path file = d.box.dir / "rich.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  {
    ScopedMessageRecorder messages;
    ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
    for (const auto& m : messages.Messages()) ADD_FAILURE() << m.text.GetString();
  }
  ETextLine* again = nullptr;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased && e->GetTextLine() && e->GetTextLine()->GetString() == CString("Hello world"))
      again = e->GetTextLine();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Char(0).lf.lfWeight, 700);
  EXPECT_NEAR(ETextLine::GetCharScale(again->Char(6)), 480 / 1440.0, 1e-9);
  EXPECT_EQ(again->Char(6).fillColor, RGB(255, 0, 0));
}

}  // namespace

// ---------------------------------------------------------------- text on a path

// The distance from the circle's centre of the middle of a character's
// baseline, in document units.
double BaselineRadius(const CCaractere& c, const CPoint& centre) {
  const Matrice& m = c.transform;
  return std::hypot(m.m02 - centre.x, m.m12 - centre.y);
}

TEST(TextToolWindow, TextLaidOnAPathFromThePanelIsOneStepAndSeparatesAgain) {
  Drawing d("text_on_path");
  ETextLine* text = d.Letter(QPoint(80, 100), "CHEMIN");
  ASSERT_NE(text, nullptr);
  d.MenuAction(33062)->trigger();  // the circle tool
  d.Drag(QPoint(300, 200), QPoint(420, 320));
  ASSERT_EQ(d.Live().size(), 2u);
  SElem* circle = d.Live().back();
  ASSERT_TRUE(circle->IsCircle());
  CRect cb;
  circle->GetBounds(&cb, FALSE);
  cb.NormalizeRect();
  const CPoint centre((cb.left + cb.right) / 2, (cb.top + cb.bottom) / 2);
  const double radius = (cb.bottom - cb.top) / 2.0;
  d.SelectEverything();
  const auto apart = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;

  // Text › "Écrire sur un chemin" opens the panel; its "Haut" lays the text.
  QAction* onPath = d.MenuAction(cmd::kWriteOnPath);
  ASSERT_NE(onPath, nullptr);
  onPath->trigger();
  QApplication::processEvents();
  DEcritureEnCercle* panel = TextOnPathPanel(d.frame);
  ASSERT_NE(panel, nullptr);
  panel->PositionButton(0)->click();
  QApplication::processEvents();
  ASSERT_EQ(d.Live().size(), 1u) << "the text and the circle became one compound path";
  ASSERT_TRUE(d.Live().front()->IsSuperPath());
  auto* compound = static_cast<CSuperPath*>(d.Live().front());
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2740u);
  EXPECT_TRUE(d.doc->IsModified());
  ETextLine* fitted = compound->m_fittedText->GetTextLine();
  ASSERT_EQ(fitted->GetCount(), text->GetCount());
  // Every letter stands on the circle, the word centred on its top.
  double sumX = 0;
  int letters = 0;
  for (int i = 0; i < fitted->GetCount(); ++i) {
    if (!fitted->IsDrawableChar(fitted->Char(i))) continue;
    EXPECT_NEAR(BaselineRadius(fitted->Char(i), centre), radius, radius * 0.03) << i;
    EXPECT_GT(fitted->Char(i).transform.m12, centre.y) << "on the upper half";
    sumX += fitted->Char(i).transform.m02;
    ++letters;
  }
  ASSERT_GT(letters, 4);
  EXPECT_NEAR(sumX / letters, centre.x, radius * 0.15);
  // ... and is painted there: the top of the circle is inked.
  const QImage shot = d.view->grab().toImage();
  CRect top = d.view->View().DocToDevRect(centre.x - static_cast<int>(radius), centre.y + static_cast<int>(radius * 1.6),
                                          centre.x + static_cast<int>(radius), centre.y + static_cast<int>(radius * 0.6));
  top.NormalizeRect();
  EXPECT_GT(DarkPixels(shot, top), 100);
  const auto laid = d.doc->StoreToBytes();

  // The start offset's arrow moves the text along: another step, kept in
  // the text.
  panel->ShiftSpin()->stepUp();
  QApplication::processEvents();
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);
  EXPECT_NEAR(fitted->GetPathPlacement().startOffset, 0.01, 1e-9);
  EXPECT_NEAR(compound->m_sourceText->GetTextLine()->GetPathPlacement().startOffset, 100.0, 1e-6);
  d.view->grab();
  const auto shifted = d.doc->StoreToBytes();
  EXPECT_NE(shifted, laid);

  // Ctrl+Z walks back to the text and the circle apart, Ctrl+Y forth.
  d.frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.frame));
  d.view->setFocus();
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), laid);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), apart);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  d.view->grab();  // the glyphs measured as painted
  EXPECT_EQ(d.doc->StoreToBytes(), shifted);
  // Undo and redo give the compound path its parts anew.
  ASSERT_FALSE(compound->m_erased);
  fitted = compound->m_fittedText->GetTextLine();

  // Saved and opened: the compound path, its placement and its bytes.
  const fs::path file = d.box.dir / "on_path.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  CSuperPath* again = nullptr;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased && e->IsSuperPath()) again = static_cast<CSuperPath*>(e);
  ASSERT_NE(again, nullptr);
  EXPECT_NEAR(again->m_fittedText->GetTextLine()->GetPathPlacement().startOffset, 0.01, 1e-9);
  EXPECT_EQ(again->m_fittedText->GetTextLine()->GetPathPlacement().fitted, 1);
  ETextLine* fittedAgain = again->m_fittedText->GetTextLine();
  ASSERT_EQ(fittedAgain->GetCount(), fitted->GetCount());
  for (int i = 0; i < fitted->GetCount(); ++i) {
    EXPECT_NEAR(fittedAgain->Char(i).transform.m02, fitted->Char(i).transform.m02, 1e-6) << i;
    EXPECT_NEAR(fittedAgain->Char(i).transform.m12, fitted->Char(i).transform.m12, 1e-6) << i;
  }
  const fs::path second = d.box.dir / "on_path2.ovn";
  ASSERT_TRUE(reopened.OnSaveDocument(CString(second.string())));
  SDoc third;
  ASSERT_TRUE(third.OnOpenDocument(CString(second.string())));
  EXPECT_EQ(third.StoreToBytes(), reopened.StoreToBytes());

  // "Sépare texte": a path and a text where the compound was, one step.
  for (SElem* e : d.doc->m_elements)
    if (!e->m_erased) e->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  panel->SeparateButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(TextOnPathPanel(d.frame), nullptr) << "the panel closes";
  const auto parts = d.Live();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_TRUE(compound->m_erased);
  int paths = 0, texts = 0;
  for (SElem* e : parts) {
    paths += e->IsPath() ? 1 : 0;
    if (ETextLine* t = e->IsTextLine() ? e->GetTextLine() : nullptr) {
      ++texts;
      EXPECT_NEAR(BaselineRadius(t->Char(0), centre), radius, radius * 0.03) << "where it was shown";
    }
  }
  EXPECT_EQ(paths, 1);
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(d.doc->m_undoStep, steps + 3);
  d.frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.frame));
  d.view->setFocus();
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), shifted);
}

// The letters laid along a path: where each fitted letter stands.
std::vector<CPoint> Origins(ETextLine* t) {
  std::vector<CPoint> out;
  for (int i = 0; i < t->GetCount(); ++i)
    out.emplace_back(static_cast<int>(t->Char(i).transform.m02), static_cast<int>(t->Char(i).transform.m12));
  return out;
}

TEST(TextToolWindow, TypingIntoATextOnAPathLaysItAlongThePathAgain) {
  Drawing d("text_on_path_typing");
  ASSERT_NE(d.Letter(QPoint(80, 100), "CHEMIN"), nullptr);
  d.MenuAction(33062)->trigger();  // the circle tool
  d.Drag(QPoint(300, 200), QPoint(420, 320));
  SElem* circle = d.Live().back();
  ASSERT_TRUE(circle->IsCircle());
  CRect cb;
  circle->GetBounds(&cb, FALSE);
  cb.NormalizeRect();
  const CPoint centre((cb.left + cb.right) / 2, (cb.top + cb.bottom) / 2);
  const double radius = (cb.bottom - cb.top) / 2.0;
  d.SelectEverything();
  d.MenuAction(cmd::kWriteOnPath)->trigger();
  QApplication::processEvents();
  DEcritureEnCercle* panel = TextOnPathPanel(d.frame);
  ASSERT_NE(panel, nullptr);
  panel->PositionButton(0)->click();
  QApplication::processEvents();
  ASSERT_EQ(d.Live().size(), 1u);
  ASSERT_TRUE(d.Live().front()->IsSuperPath());
  auto* compound = static_cast<CSuperPath*>(d.Live().front());
  ETextLine* fitted = compound->m_fittedText->GetTextLine();
  ETextLine* source = compound->m_sourceText->GetTextLine();
  const std::vector<CPoint> laid = Origins(fitted);
  d.frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.frame));
  d.view->setFocus();
  const int steps = d.doc->m_undoStep;

  // The text tool, a click on the third letter where it stands on the circle.
  d.ToolBoxButton(kTextToolCommand)->trigger();
  const CCaractere& e = fitted->Char(2);
  CRect box(e.box);
  box.NormalizeRect();
  const CPoint at = d.view->View().DocToDev((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  d.Click(QPoint(at.x, at.y));
  ASSERT_EQ(d.Live().size(), 1u) << "the click took the text along the path, it made no new text";
  EXPECT_EQ(TextToolObject().EditedText(), fitted);

  // To the end of the text, and an S typed there.
  d.Key(Qt::Key_End, Qt::ControlModifier);
  d.TypeKeys("S");
  EXPECT_EQ(std::string(source->GetString().GetString()), "CHEMINS");
  EXPECT_EQ(std::string(fitted->GetString().GetString()), "CHEMINS");
  for (int i = 0; i < fitted->GetCount(); ++i) {
    if (!fitted->IsDrawableChar(fitted->Char(i))) continue;
    EXPECT_NEAR(BaselineRadius(fitted->Char(i), centre), radius, radius * 0.03) << i;
    EXPECT_GT(fitted->Char(i).transform.m12, centre.y) << i;
  }
  // Still centred on the top: the word moved back by half the new letter.
  EXPECT_LT(fitted->Char(0).transform.m02, laid[0].x);
  EXPECT_GT(fitted->Char(6).transform.m02, fitted->Char(5).transform.m02) << "the S follows the N";
  EXPECT_EQ(fitted->m_caret, 7) << "the caret after the S";
  EXPECT_EQ(d.doc->m_undoStep, steps) << "typing into a text records no step";
  EXPECT_TRUE(d.doc->IsModified());
  // The S is inked on the circle.
  const QImage shot = d.view->grab().toImage();
  CRect sBox(fitted->Char(6).box);
  CRect sDev = d.view->View().DocToDevRect(sBox.left, sBox.top, sBox.right, sBox.bottom);
  sDev.NormalizeRect();
  EXPECT_GT(DarkPixels(shot, sDev), 10);

  // Backspace takes it away again: the letters stand where they were laid.
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
  QApplication::sendEvent(d.view, &back);
  QApplication::processEvents();
  EXPECT_EQ(std::string(fitted->GetString().GetString()), "CHEMIN");
  const std::vector<CPoint> again = Origins(fitted);
  ASSERT_EQ(again.size(), laid.size());
  for (std::size_t i = 0; i < laid.size(); ++i) {
    EXPECT_NEAR(again[i].x, laid[i].x, 2) << i;
    EXPECT_NEAR(again[i].y, laid[i].y, 2) << i;
  }

  // An A typed in the middle, before the E; Delete removes the M.
  d.Key(Qt::Key_Home, Qt::ControlModifier);
  d.Key(Qt::Key_Right);
  d.Key(Qt::Key_Right);
  d.TypeKeys("A");
  EXPECT_EQ(std::string(fitted->GetString().GetString()), "CHAEMIN");
  d.Key(Qt::Key_Right);
  d.Key(Qt::Key_Delete);
  EXPECT_EQ(std::string(source->GetString().GetString()), "CHAEIN");
  EXPECT_EQ(std::string(fitted->GetString().GetString()), "CHAEIN");

  // Saved and opened: the compound path keeps what was typed, on the circle.
  d.ToolBoxButton(33089)->trigger();
  QApplication::processEvents();
  const fs::path file = d.box.dir / "typed_on_path.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  CSuperPath* read = nullptr;
  for (SElem* el : reopened.m_elements)
    if (!el->m_erased && el->IsSuperPath()) read = static_cast<CSuperPath*>(el);
  ASSERT_NE(read, nullptr);
  ETextLine* readFitted = read->m_fittedText->GetTextLine();
  EXPECT_EQ(std::string(readFitted->GetString().GetString()), "CHAEIN");
  EXPECT_EQ(std::string(read->m_sourceText->GetTextLine()->GetString().GetString()), "CHAEIN");
  for (int i = 0; i < readFitted->GetCount(); ++i)
    if (readFitted->IsDrawableChar(readFitted->Char(i))) {
      EXPECT_NEAR(BaselineRadius(readFitted->Char(i), centre), radius, radius * 0.03) << i;
    }
}

// The letters of a fitted text as the screen shows them: the device x of
// each drawable letter's middle, and its device y.
std::vector<CPoint> LettersOnScreen(Drawing& d, ETextLine* t) {
  std::vector<CPoint> out;
  for (int i = 0; i < t->GetCount(); ++i) {
    if (!t->IsDrawableChar(t->Char(i))) continue;
    CRect b(t->Char(i).box);
    b.NormalizeRect();
    out.push_back(d.view->View().DocToDev((b.left + b.right) / 2, (b.top + b.bottom) / 2));
  }
  return out;
}

// "CHEMIN" laid with "Haut" on a straight line drawn with the segment tool:
// on a line longer than the word, the word is centred on the line and reads
// left to right above it, also when the line was drawn leftwards; on a
// shorter line every letter still stands on the line (those before its start
// come round from its end, those past its end from its start), none beyond.
TEST(TextToolWindow, TextOnAStraightLineStaysOnTheLine) {
  struct Case {
    int from, to;  // the line's ends on the screen, at y 300
    bool longer;   // the line is longer than the word
  };
  for (const Case c : {Case{100, 500, true}, Case{500, 100, true}, Case{100, 250, false}}) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    Drawing d("text_on_line");
    ASSERT_NE(d.Letter(QPoint(80, 100), "CHEMIN"), nullptr);
    d.frame->Commands().UpdateAll();
    std::unique_ptr<QMenu> menu(d.frame->BuildContextMenu(2178));
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
      if (a->data().toUInt() == 33063) a->trigger();  // one straight segment
    d.Drag(QPoint(c.from, 300), QPoint(c.to, 300));
    ASSERT_EQ(d.Live().size(), 2u);
    ASSERT_TRUE(d.Live().back()->IsPath());
    d.SelectEverything();
    d.MenuAction(cmd::kWriteOnPath)->trigger();
    QApplication::processEvents();
    DEcritureEnCercle* panel = TextOnPathPanel(d.frame);
    ASSERT_NE(panel, nullptr);
    panel->PositionButton(0)->click();
    QApplication::processEvents();
    ASSERT_EQ(d.Live().size(), 1u);
    ASSERT_TRUE(d.Live().front()->IsSuperPath());
    auto* compound = static_cast<CSuperPath*>(d.Live().front());
    const std::vector<CPoint> letters = LettersOnScreen(d, compound->m_fittedText->GetTextLine());
    ASSERT_EQ(letters.size(), 6u);
    const int left = std::min(c.from, c.to), right = std::max(c.from, c.to);
    double sum = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
      EXPECT_GE(letters[i].x, left - 5) << i << ": before the line's start";
      EXPECT_LE(letters[i].x, right + 5) << i << ": beyond the line's end";
      EXPECT_LT(letters[i].y, 300) << i << ": above the line";
      EXPECT_GT(letters[i].y, 300 - 100) << i;
      if (c.longer && i > 0) {
        EXPECT_GT(letters[i].x, letters[i - 1].x) << i << ": in reading order";
      }
      sum += letters[i].x;
    }
    if (c.longer) {
      EXPECT_NEAR(sum / letters.size(), (left + right) / 2.0, 12) << "centred on the line";
    }
  }
}

// A press of the text tool on a text frame of a template opens the frame's
// editor over it instead of starting a text; the next press elsewhere
// closes it, and what was typed becomes the frame's text.
TEST(TextToolWindow, APressOnATemplateTextFrameEditsItInPlace) {
  Drawing d("text_template_frame");
  SView& view = d.view->View();
  const CPoint lo = view.DevToDoc(100, 300), hi = view.DevToDoc(300, 200);
  // Its corners in inches.
  auto* frame = new CTemplate(lo.x / 10000.0, lo.y / 10000.0, hi.x / 10000.0, hi.y / 10000.0);
  frame->m_kind = CTemplate::kText;
  frame->m_text = "OLD";
  d.doc->AddElement(frame, false);
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(200, 250));
  auto* editor = d.view->findChild<QPlainTextEdit*>("templateEditor");
  ASSERT_NE(editor, nullptr) << "the frame's editor is open over it";
  EXPECT_EQ(editor->toPlainText(), "OLD");
  EXPECT_EQ(d.Live().size(), 1u) << "no text was started";
  EXPECT_EQ(TextToolObject().EditedText(), nullptr);
  editor->setPlainText("NEW SIGN");

  // A press on the paper: the editor closes into the frame, and a text starts.
  d.Click(QPoint(500, 400));
  QApplication::processEvents();
  EXPECT_EQ(d.view->findChild<QPlainTextEdit*>("templateEditor"), nullptr);
  EXPECT_EQ(std::string(frame->m_text.GetString()), "NEW SIGN");
  EXPECT_TRUE(d.doc->IsModified());
  ASSERT_NE(TextToolObject().EditedText(), nullptr);
  QTest::keyClicks(d.view, "Ab");
  EXPECT_EQ(std::string(TextToolObject().EditedText()->GetString().GetString()), "Ab");

  // Back in the frame, then another tool: the editor closes with the tool.
  d.Click(QPoint(200, 250));
  ASSERT_NE(d.view->findChild<QPlainTextEdit*>("templateEditor"), nullptr);
  d.view->findChild<QPlainTextEdit*>("templateEditor")->setPlainText("LAST");
  d.ToolBoxButton(33089)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(d.view->findChild<QPlainTextEdit*>("templateEditor"), nullptr);
  EXPECT_EQ(std::string(frame->m_text.GetString()), "LAST");
}

// ---------------------------------------------------------------- moving texts

CRect PlainBounds(SElem* e) {
  CRect r;
  e->GetBounds(&r, FALSE);
  r.NormalizeRect();
  return r;
}

TEST(TextToolWindow, MovingTextsByTheDialogIsOneStepAndMarksTheDrawing) {
  Drawing d("text_move");
  ETextLine* first = d.Letter(QPoint(80, 100), "MOVE");
  ETextLine* second = d.Letter(QPoint(80, 220), "ME");
  ASSERT_TRUE(first && second && first != second);
  SView& view = d.view->View();

  // The text tool's own text, from its context menu: moved by (1, 2)
  // display units, y upwards.
  d.ToolBoxButton(kTextToolCommand)->trigger();
  const CRect fb = PlainBounds(first);
  CRect fd = d.view->View().DocToDevRect(fb.left, fb.top, fb.right, fb.bottom);
  fd.NormalizeRect();
  d.Click(QPoint((fd.left + fd.right) / 2, (fd.top + fd.bottom) / 2));
  ASSERT_EQ(TargetTexts(view), std::vector<ETextLine*>{first});
  d.doc->SetModified(FALSE);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  std::unique_ptr<QMenu> menu(d.frame->BuildContextMenu(2181));
  ASSERT_NE(menu, nullptr);
  QAction* move = nullptr;
  for (QAction* a : menu->actions())
    if (a->data().toUInt() == cmd::kMoveText) move = a;
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->text().toStdString(), "D\xC3\xA9placer texte");
  double shownX = 0, shownY = 0;
  WhenModal<MoveText>([&](MoveText* dlg) {
    shownX = TypedNumber(dlg->XEdit()->text(), nullptr);
    shownY = TypedNumber(dlg->YEdit()->text(), nullptr);
    EXPECT_TRUE(dlg->AbsoluteButton()->isChecked());
    dlg->RelativeButton()->click();
    dlg->XEdit()->setText("1");
    dlg->YEdit()->setText("2");
    dlg->accept();
  });
  d.Trigger(move);
  EXPECT_NEAR(shownX, view.ToDisplayUnit(fb.left), 0.01);
  EXPECT_NEAR(shownY, view.ToDisplayUnit(fb.top), 0.01);
  const int ux = static_cast<int>(view.FromDisplayUnit(1)), uy = static_cast<int>(view.FromDisplayUnit(2));
  const CRect moved = PlainBounds(first);
  EXPECT_NEAR(moved.left - fb.left, ux, 2);
  EXPECT_NEAR(moved.top - fb.top, uy, 2);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2474u);
  EXPECT_TRUE(d.doc->IsModified()) << "closing asks to save the move";
  const auto once = d.doc->StoreToBytes();

  // Both texts selected, absolute: the first one's lower-left corner lands
  // on the point, the second follows by the same offset; one step.
  d.SelectEverything();
  const CRect f1 = PlainBounds(first), s1 = PlainBounds(second);
  WhenModal<MoveText>([&](MoveText* dlg) {
    dlg->XEdit()->setText("0.5");
    dlg->YEdit()->setText("0.25");
    dlg->accept();
  });
  d.Trigger(d.MenuAction(cmd::kMoveText) ? d.MenuAction(cmd::kMoveText) : move);
  const CRect f2 = PlainBounds(first), s2 = PlainBounds(second);
  EXPECT_NEAR(f2.left, view.FromDisplayUnit(0.5), 2);
  EXPECT_NEAR(f2.top, view.FromDisplayUnit(0.25), 2);
  EXPECT_EQ(s2.left - s1.left, f2.left - f1.left);
  EXPECT_EQ(s2.top - s1.top, f2.top - f1.top);
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);
  const auto twice = d.doc->StoreToBytes();

  // Cancel changes nothing.
  WhenModal<MoveText>([](MoveText* dlg) { dlg->reject(); });
  d.Trigger(move);
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);
  EXPECT_EQ(d.doc->StoreToBytes(), twice);

  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), once);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), twice);

  const fs::path file = d.box.dir / "moved.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  std::vector<CRect> boxes;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased && e->IsTextLine()) boxes.push_back(PlainBounds(e));
  ASSERT_EQ(boxes.size(), 2u);
  // Where they were moved to (the lower-left corners).
  EXPECT_EQ(boxes[0].left, f2.left);
  EXPECT_EQ(boxes[0].top, f2.top);
  EXPECT_EQ(boxes[1].left, s2.left);
  EXPECT_EQ(boxes[1].top, s2.top);
}

// ---------------------------------------------------------------- italic and underline

TEST(TextToolWindow, ItalicAndUnderlineButtonsStyleSelectedTextsOneStepEach) {
  Drawing d("text_styles");
  ETextLine* first = d.Letter(QPoint(80, 100), "Style");
  ETextLine* second = d.Letter(QPoint(80, 220), "Vinyl");
  ASSERT_TRUE(first && second && first != second);
  d.SelectEverything();
  d.frame->Commands().UpdateAll();
  QToolBar* bar = d.frame->ToolBar(Bar::kText);
  ASSERT_NE(bar, nullptr);
  QAction* italic = nullptr;
  QAction* underline = nullptr;
  for (QAction* a : bar->actions()) {
    if (a->data().toUInt() == cmd::kItalic) italic = a;
    if (a->data().toUInt() == cmd::kUnderline) underline = a;
  }
  ASSERT_TRUE(italic && underline);
  EXPECT_FALSE(italic->icon().isNull());
  EXPECT_FALSE(underline->icon().isNull());
  EXPECT_TRUE(italic->toolTip().contains("Italique")) << italic->toolTip().toStdString();
  EXPECT_TRUE(underline->toolTip().contains("Souligner")) << underline->toolTip().toStdString();
  ASSERT_TRUE(italic->isEnabled());
  const auto plain = d.doc->StoreToBytes();
  const QImage before = d.view->grab().toImage();
  const int steps = d.doc->m_undoStep;

  italic->trigger();
  QApplication::processEvents();
  EXPECT_EQ(d.doc->m_undoStep, steps + 2) << "one step per text";
  EXPECT_EQ(d.doc->m_undoLabels.back(), 33302u);
  EXPECT_TRUE(d.doc->IsModified());
  for (ETextLine* t : {first, second})
    for (int i = 0; i < t->GetCount(); ++i)
      if (t->IsDrawableChar(t->Char(i))) { EXPECT_EQ(t->Char(i).lf.lfItalic, 1) << i; }
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(italic->isChecked());
  const QImage slanted = d.view->grab().toImage();
  EXPECT_NE(slanted, before) << "the slanted letters are painted";
  const auto italics = d.doc->StoreToBytes();

  underline->trigger();
  QApplication::processEvents();
  EXPECT_EQ(d.doc->m_undoStep, steps + 4);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 33303u);
  for (int i = 0; i < first->GetCount(); ++i)
    if (first->IsDrawableChar(first->Char(i))) { EXPECT_EQ(first->Char(i).lf.lfUnderline, 1) << i; }
  // The underline is inked below the baseline of the first text.
  CRect fb;
  first->GetBounds(&fb, TRUE);
  CRect dev = d.view->View().DocToDevRect(fb.left, fb.top, fb.right, fb.bottom);
  dev.NormalizeRect();
  dev.InflateRect(0, 6);
  EXPECT_GT(DarkPixels(d.view->grab().toImage(), dev), DarkPixels(slanted, dev));
  const auto underlined = d.doc->StoreToBytes();

  // Undo once takes the underline off the last text only.
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  int lastUnderlined = 0, firstUnderlined = 0;
  for (const CCaractere& c : second->Chars()) lastUnderlined += c.lf.lfUnderline;
  for (const CCaractere& c : first->Chars()) firstUnderlined += c.lf.lfUnderline;
  // Undo replaces the element's contents: take the texts again.
  std::vector<ETextLine*> texts;
  for (SElem* e : d.doc->m_elements)
    if (!e->m_erased && e->GetTextLine()) texts.push_back(e->GetTextLine());
  ASSERT_EQ(texts.size(), 2u);
  lastUnderlined = firstUnderlined = 0;
  for (const CCaractere& c : texts[1]->Chars()) lastUnderlined += c.lf.lfUnderline;
  for (const CCaractere& c : texts[0]->Chars()) firstUnderlined += c.lf.lfUnderline;
  EXPECT_EQ(lastUnderlined, 0);
  EXPECT_GT(firstUnderlined, 0);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), italics);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), plain);
  for (int i = 0; i < 4; ++i) d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), underlined);

  const fs::path file = d.box.dir / "styled.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  int italicChars = 0, underlinedChars = 0;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased && e->GetTextLine())
      for (const CCaractere& c : e->GetTextLine()->Chars()) {
        italicChars += c.lf.lfItalic;
        underlinedChars += c.lf.lfUnderline;
      }
  EXPECT_GE(italicChars, 10);
  EXPECT_GE(underlinedChars, 10);

  // With another tool current the buttons do nothing.
  d.MenuAction(33062)->trigger();
  const int now = d.doc->m_undoStep;
  d.frame->Commands().UpdateAll();
  EXPECT_FALSE(italic->isEnabled());
  OnTextStyle(d.view->View(), true);
  EXPECT_EQ(d.doc->m_undoStep, now);
}

// ---------------------------------------------------------------- mirror and reset

// "Annule transformation" on upright texts that it laid out already moves
// nothing: the letters stay where the first use put them, the texts' left
// edge and top stay where they were before it, and the drawing is not
// marked changed by letters that did not move.
TEST(TextToolWindow, ResettingTextsAgainLeavesTheirLettersWhereTheyAre) {
  Drawing d("text_reset_again");
  ETextLine* first = d.Letter(QPoint(80, 100), "Bd");
  ETextLine* second = d.Letter(QPoint(80, 220), "pqTy");
  ASSERT_TRUE(first && second && first != second);
  d.SelectEverything();
  const CRect firstBox = PlainBounds(first), secondBox = PlainBounds(second);
  QAction* reset = d.MenuAction(cmd::kResetTextTransformations);
  ASSERT_NE(reset, nullptr);
  auto letters = [](ETextLine* t) {
    std::vector<std::pair<double, double>> v;
    for (const CCaractere& c : t->Chars()) v.emplace_back(c.transform.m02, c.transform.m12);
    return v;
  };
  std::vector<std::pair<double, double>> laid[2];
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    d.frame->Commands().UpdateAll();
    ASSERT_TRUE(reset->isEnabled());
    reset->trigger();
    QApplication::processEvents();
    const CRect a = PlainBounds(first), b = PlainBounds(second);
    EXPECT_EQ(a.left, firstBox.left);
    EXPECT_EQ(a.bottom, firstBox.bottom) << "the top";
    EXPECT_EQ(b.left, secondBox.left);
    EXPECT_EQ(b.bottom, secondBox.bottom) << "the top";
    if (round == 0) {
      laid[0] = letters(first);
      laid[1] = letters(second);
    } else {
      EXPECT_EQ(letters(first), laid[0]);
      EXPECT_EQ(letters(second), laid[1]);
    }
  }
}


TEST(TextToolWindow, MirrorAndResetOfSelectedTextsAreOneStepEach) {
  Drawing d("text_mirror");
  ETextLine* first = d.Letter(QPoint(80, 100), "Bd");
  ETextLine* second = d.Letter(QPoint(80, 220), "pq");
  ASSERT_TRUE(first && second && first != second);
  d.SelectEverything();
  const auto plain = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  std::unique_ptr<QMenu> menu(d.frame->BuildContextMenu(2181));
  ASSERT_NE(menu, nullptr);
  QAction* mirror = nullptr;
  for (QAction* a : menu->actions())
    if (a->data().toUInt() == cmd::kMirrorText) mirror = a;
  ASSERT_NE(mirror, nullptr);
  d.frame->Commands().UpdateAll();
  ASSERT_TRUE(mirror->isEnabled());

  // Mirrored about its own box: the first letter's origin goes to the right
  // and its transform flips horizontally; the box stays where it was.
  const CRect box = PlainBounds(first);
  const double x0 = first->Char(0).transform.m02;
  mirror->trigger();
  QApplication::processEvents();
  EXPECT_EQ(d.doc->m_undoStep, steps + 1) << "both texts in one step";
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2477u);
  EXPECT_TRUE(d.doc->IsModified());
  EXPECT_LT(first->Char(0).transform.m00, 0.0);
  EXPECT_GT(first->Char(0).transform.m02, x0);
  EXPECT_LT(second->Char(0).transform.m00, 0.0);
  const CRect after = PlainBounds(first);
  EXPECT_NEAR(after.left, box.left, 200);
  EXPECT_NEAR(after.right, box.right, 200);
  d.view->grab();
  const auto mirrored = d.doc->StoreToBytes();
  EXPECT_NE(mirrored, plain);

  // "Annule transformation" of the Text menu lays them out again.
  QAction* reset = d.MenuAction(cmd::kResetTextTransformations);
  ASSERT_NE(reset, nullptr);
  ASSERT_TRUE(reset->isEnabled());
  reset->trigger();
  QApplication::processEvents();
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2702u);
  std::vector<ETextLine*> texts;
  for (SElem* e : d.doc->m_elements)
    if (!e->m_erased && e->GetTextLine()) texts.push_back(e->GetTextLine());
  ASSERT_EQ(texts.size(), 2u);
  for (ETextLine* t : texts) EXPECT_GT(t->Char(0).transform.m00, 0.0) << "upright again";
  d.view->grab();
  const auto upright = d.doc->StoreToBytes();

  d.Key(Qt::Key_Z, Qt::ControlModifier);
  d.view->grab();
  EXPECT_EQ(d.doc->StoreToBytes(), mirrored);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  d.view->grab();
  EXPECT_EQ(d.doc->StoreToBytes(), plain);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  d.view->grab();
  EXPECT_EQ(d.doc->StoreToBytes(), upright);

  // Saved mirrored and opened again: still mirrored.
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  const fs::path file = d.box.dir / "mirrored.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  int flipped = 0;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased && e->GetTextLine()) flipped += e->GetTextLine()->Char(0).transform.m00 < 0 ? 1 : 0;
  EXPECT_EQ(flipped, 2);
}

// Where on a path a text is centred, and the wrap past the start of a
// closed path: a square of 1000 units from (0, 0), anticlockwise. The wrap
// amount only brings a distance before the start round from the end; a
// distance before the start without it has no point, and the one given
// stands.
TEST(TextOnPathMeasures, PositionsAndWrapOnAClosedSquare) {
  InstallTextOnPath();
  ElemPathOps* ops = GetElemPathOps();
  ASSERT_NE(ops, nullptr);
  EPath square;
  square.SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                     {CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 1000), CPoint(0, 1000), CPoint(0, 0)});
  square.m_closed = 1;
  EXPECT_NEAR(ops->GetLength(&square), 4000.0, 1e-6);
  struct Case {
    int position;
    double along;
  };
  // 0 top, 1 bottom, 2 left, 3 right: the middle of that side.
  for (const Case c : {Case{0, 2500}, Case{1, 500}, Case{2, 3500}, Case{3, 1500}})
    EXPECT_NEAR(ops->GetSegmentLength(&square, c.position), c.along, 1.0) << c.position;
  struct Point {
    double distance, wrap;
    CPoint at;
    double angle;
  };
  const double pi = 3.141592653589793;
  const CPoint none(-7, -7);
  for (const Point p : {Point{250, 0, CPoint(250, 0), 0.0}, Point{1500, 0, CPoint(1000, 500), pi / 2},
                        Point{-250, 4000, CPoint(0, 250), 3 * pi / 2}, Point{-250, 0, none, -1.0},
                        Point{3900, 0, CPoint(0, 100), 3 * pi / 2}, Point{4250, 4000, CPoint(250, 0), 0.0}}) {
    double angle = -1.0;
    CPoint at = none;
    ops->PointAtDistance(&square, p.distance, &angle, &at, p.wrap);
    EXPECT_EQ(at, p.at) << p.distance << " + " << p.wrap;
    EXPECT_NEAR(angle, p.angle, 1e-9) << p.distance;
  }
}

}  // namespace text_tool_gui_test
