// Lettering typed on the page from the main window: the text tool from its
// tool box button, a click on the drawing, keys and an input-method commit;
// one undo step for the new text, saved and opened again byte for byte.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QStatusBar>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QtTest/QTest>
#include <functional>
#include <fstream>

#include "app/application.h"
#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/sdoc_document.h"
#include "app/shell_dialogs.h"
#include "document/doc.h"
#include "gui_support.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_tex.h"
#include "view/view.h"
#include "view/view_widget.h"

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
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
    app.OnNewDrawing();
    QApplication::processEvents();
    child = frame->ActiveChild();
    doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    view = child->DrawingView();
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
    // New lettering in DejaVu Sans, half an inch high, as the installed
    // font list describes it (a description no installed style has is
    // reported as a missing font when the drawing is opened again).
    std::vector<ENUMLOGFONTEXA> styles;
    FontServices().EnumFontFaces("DejaVu Sans", styles);
    const ENUMLOGFONTEXA* regular = nullptr;
    for (const ENUMLOGFONTEXA& e : styles)
      if (e.elfLogFont.lfWeight == 400 && !e.elfLogFont.lfItalic && FaceNameOf(e.elfLogFont) == "DejaVu Sans")
        regular = &e;
    EXPECT_NE(regular, nullptr) << "DejaVu Sans is installed by the setup script";
    CurrentTextSettings& s = TextSettings();
    s.fontKind = 1;
    if (regular) s.trueTypeFont = regular->elfLogFont;
    s.fontName = regular ? CString(regular->elfFullName) : CString("DejaVu Sans");
    s.height = 0.5;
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
      QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? c.toUpper().unicode() : Qt::Key_unknown,
                      Qt::NoModifier, QString(c));
      QApplication::sendEvent(view, &press);
      QKeyEvent release(QEvent::KeyRelease, c.unicode() < 128 ? c.toUpper().unicode() : Qt::Key_unknown,
                        Qt::NoModifier, QString(c));
      QApplication::sendEvent(view, &release);
    }
    QApplication::processEvents();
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

}  // namespace
