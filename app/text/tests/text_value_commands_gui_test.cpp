// The text commands that ask for values, driven from the main window: the
// Text menu and the text tool's context menu open their dialog, the values
// typed change the texts on screen as one undo step, and the drawing saves
// and opens again as changed.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <cmath>
#include <functional>
#include <memory>

#include "app/shell/app_settings.h"
#include "app/shell/bars.h"
#include "app/text/text_commands.h"
#include "app/text/text_value_commands.h"
#include "app/text/text_value_dialogs.h"
#include "app/testing/drawing_window.h"
#include "app/testing/lettering.h"
#include "elements/services.h"
#include "geometry/scalcul.h"
#include "platform/qt_text.h"
#include "platform/profile.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_tex.h"
#include "view/view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace text_value_commands_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// Command ids are matched against the data of the palette's actions, so Letter and the tests
// change tools through the same actions that a click on the tools palette triggers.
constexpr CommandId kTextToolCommand = 33077;
constexpr CommandId kSelectionToolCommand = 33089;

// A drawing window whose new lettering is DejaVu Sans, half an inch high.
struct TextWindow : DrawingWindow {
  explicit TextWindow(const char* name) : DrawingWindow(name) {
    UseDejaVuSansLettering(0.5);
  }
  // The body runs before the DrawingWindow part is destroyed, so view can still be used here.
  // Several tests end with the text tool active, and this puts the selection tool back before the
  // window goes.
  ~TextWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  // Finds a tool by the id in its action's data. UpdateAll comes first because QAction::trigger
  // does nothing on a disabled action. The result is null when the palette is missing or holds no
  // such id, and Letter and the tests trigger it without checking.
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
  // The entry of the text tool's context menu; the menu lives on.
  QAction* ContextAction(CommandId id) {
    // The previous menu is deleted here together with its entries, so an action returned by an
    // earlier call must not be used after the next one. That is why the tests ask for the entry
    // again for nearly every trigger.
    context.reset(frame->BuildContextMenu(2181));
    if (!context) return nullptr;
    // The update comes after the menu is built, so that it can reach the new entries too.
    frame->Commands().UpdateAll();
    for (QAction* a : context->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  // Delivers one mouse event straight to the view. Qt reports no button of its own for a move,
  // only those held, and on a release the left button is no longer among the held ones, which is
  // why Click and Drag pass NoButton there.
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, Qt::NoModifier);
    // sendEvent returns once the view has handled the event and does not take ownership, so an
    // event on the stack is enough.
    QApplication::sendEvent(view, &ev);
  }
  void Click(QPoint p) {
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
  }
  void Drag(QPoint a, QPoint b, int steps = 4) {
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    // The product is formed before the division, so the steps stay even and the last one lands
    // exactly on b. From x 3 to x 103 in four steps the moves go to 28, 53, 78 and 103.
    for (int i = 1; i <= steps; ++i) Mouse(QEvent::MouseMove, a + (b - a) * i / steps, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    QApplication::processEvents();
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(view, static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
  }
  // Lettering typed with the text tool at a client point, then the
  // selection tool.
  ETextLine* Letter(QPoint at, const char* chars) {
    ToolBoxButton(kTextToolCommand)->trigger();
    Click(at);
    QTest::keyClicks(view, chars);
    ToolBoxButton(kSelectionToolCommand)->trigger();
    QApplication::processEvents();
    // The loop has no early exit, so the last text in element order wins. A second call therefore
    // returns the newly typed text and not the earlier one; the tests confirm it by requiring
    // first != second. With no text in the drawing the result is null.
    ETextLine* found = nullptr;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased && e->GetTextLine()) found = e->GetTextLine();
    return found;
  }
  void SelectEverything() {
    ToolBoxButton(kSelectionToolCommand)->trigger();
    // The selection frame starts and ends 3 pixels inside the view's edges, so texts have to lie
    // wholly in view to be caught by it.
    Drag(QPoint(3, 3), QPoint(view->width() - 3, view->height() - 3));
  }
  // A command whose dialog is answered; the window is active again after.
  void Trigger(QAction* a) {
    // The dialog runs inside this call, which returns only when it is closed. The answer must
    // therefore be armed with WhenModal beforehand, or nobody would close the dialog.
    a->trigger();
    QApplication::processEvents();
    // The dialog took the activation and the focus with it. Both go back to the drawing, since the
    // tests next send Ctrl+Z, Ctrl+Y or mouse drags to the view.
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
  }
  // The stored bytes once the view has painted (a text finishes its bounds
  // when it is drawn).
  std::vector<std::uint8_t> Bytes() {
    Picture();
    return doc->StoreToBytes();
  }
  // Takes the document as a parameter so that the same filter serves the live drawing and the
  // reopened one. Both lists come in element order, so equal indexes mean the same text. Erased
  // elements stay in m_elements with a flag and are skipped.
  std::vector<ETextLine*> Texts(SDoc& d) {
    std::vector<ETextLine*> out;
    for (SElem* e : d.m_elements)
      if (!e->m_erased && e->GetTextLine()) out.push_back(e->GetTextLine());
    return out;
  }
  // Owns the menu last built by ContextAction, which keeps the returned entry valid until the next
  // call.
  std::unique_ptr<QMenu> context;
};

// The bounds of an element with left <= right and top <= bottom, so that Width and Height are
// never negative. Document y grows upwards, so after normalising, bottom is the larger y and thus
// the upper edge on the drawing.
CRect Box(SElem* e) {
  CRect r;
  e->GetBounds(&r, FALSE);
  r.NormalizeRect();
  return r;
}

// Integer division drops a half unit: edges at 101 and 200 give 150. The comparisons built on it
// allow for far more than that.
CPoint Centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Ink in the device rectangle of a document box.
int Ink(const QImage& img, SView& view, const CRect& doc) {
  // The change from document to device coordinates can turn the rectangle over, and the loops
  // below would then run zero times, so it is normalised first.
  CRect r = view.DocToDevRect(doc.left, doc.top, doc.right, doc.bottom);
  r.NormalizeRect();
  int n = 0;
  // The rectangle is clipped to the image, because pixel() needs valid coordinates; a box wholly
  // outside counts 0. Only pixels with a grey value under 96 count, which leaves out the light
  // edges of smoothed letters.
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(img.height(), static_cast<int>(r.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(img.width(), static_cast<int>(r.right)); ++x)
      if (qGray(img.pixel(x, y)) < 96) ++n;
  return n;
}

// ---------------------------------------------------------------- rotation

TEST(RotationDialog, ArrowsStepWholeDegreesAndTheCentreAndOkChecksTheRanges) {
  App();
  // The preferences are shared by the whole test program, so the precision is kept here and put
  // back at the end. The checks between are all EXPECT, which do not leave the test early.
  const int precision = Prefs().precision;
  Prefs().precision = 2;
  DRotation dlg;
  dlg.m_angle = 359.5;
  // With two decimals 12.3456 appears as 12,35 and -1.004 as -1: the field uses a decimal comma
  // and drops trailing zeros.
  dlg.m_centreX = 12.3456;
  dlg.m_centreY = -1.004;
  ScopedMessageRecorder messages;
  // Only arms the answer; the body runs while exec() below is blocking, so the locals it captures
  // by reference are still alive.
  WhenModal<DRotation>([&](DRotation* d) {
    // Shown rounded to the display precision.
    EXPECT_EQ(d->XEdit()->text().toStdString(), "12,35");
    EXPECT_EQ(d->YEdit()->text().toStdString(), "-1");
    // The angle's arrows write whole degrees and stop at 360 / -360.
    const struct {
      const char* start;
      bool up;
      int clicks;
      const char* shown;
    } cases[] = {{"359.5", true, 1, "360"}, {"360", true, 3, "360"}, {"10", false, 2, "8"},
                 {"-359", false, 4, "-360"}, {"x", true, 1, "1"}};
    // The rows at 360 and -359 click past the limit: -360 is reached on the first of four clicks
    // and then holds. The "x" row shows that an arrow counts an unreadable text as 0, so one click
    // up gives 1.
    for (const auto& c : cases) {
      d->AngleEdit()->setText(c.start);
      for (int i = 0; i < c.clicks; ++i) (c.up ? d->AngleArrows()->Up() : d->AngleArrows()->Down())->click();
      EXPECT_EQ(d->AngleEdit()->text().toStdString(), c.shown) << c.start;
    }
    // The centre's arrows move it by one display unit the way they point.
    d->XArrows()->Up()->click();
    EXPECT_EQ(d->XEdit()->text().toStdString(), "13,35");
    d->YArrows()->Down()->click();
    d->YArrows()->Down()->click();
    EXPECT_EQ(d->YEdit()->text().toStdString(), "-3");
    // Out of range: refused with the range message, the dialog stays.
    d->AngleEdit()->setText("361");
    d->accept();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(messages.Count(), 1u);
    // The angle is made valid first, so that the second refusal can only come from the centre.
    d->AngleEdit()->setText("-30");
    d->YEdit()->setText("100000");
    d->accept();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(messages.Count(), 2u);
    d->YEdit()->setText("2,5");
    d->accept();
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_angle, -30);
  // The result is read from the field's text, not from the value passed in: 12.3456 was shown as
  // 12,35, the arrow wrote 13,35, and the hidden decimals are gone.
  EXPECT_EQ(dlg.m_centreX, 13.35);
  EXPECT_EQ(dlg.m_centreY, 2.5);
  Prefs().precision = precision;
}

// Three byte snapshots carry the test: plain before any turn, once after the first and twice after
// the second. Undo has to walk back through them and redo has to return to twice, while the step
// counter shows that each command recorded a single step, however many texts it turned.
TEST(TextValueWindow, RotatingTextsIsOneStepAboutOneCentreAndAddsUp) {
  TextWindow d("text_rotate");
  // Room in the view for the turned texts.
  ASSERT_GT(d.view->height(), 600);
  ASSERT_GT(d.view->width(), 700);
  ETextLine* first = d.Letter(QPoint(260, 330), "RO");
  ETextLine* second = d.Letter(QPoint(160, 520), "Hi");
  ASSERT_TRUE(first && second && first != second);
  SView& view = d.view->View();

  // The text tool's context menu offers it; with the text tool on the
  // first text, only that text turns, about the centre of its box.
  QAction* fromContext = d.ContextAction(cmd::kRotateText);
  ASSERT_NE(fromContext, nullptr);
  EXPECT_EQ(fromContext->text().toStdString(), "Rotation");
  d.ToolBoxButton(kTextToolCommand)->trigger();
  // This box serves three ends: its middle, changed to view pixels, is where the click picks the
  // text for the tool; its centre is the expected pivot; and its sides are what the turned box is
  // compared with.
  const CRect box = Box(first);
  CRect dev = view.DocToDevRect(box.left, box.top, box.right, box.bottom);
  dev.NormalizeRect();
  d.Click(QPoint((dev.left + dev.right) / 2, (dev.top + dev.bottom) / 2));
  // Lettering has already marked the drawing as changed. Clearing the mark here means that the
  // IsModified check further down can only be met by the rotation.
  d.doc->SetModified(FALSE);
  const auto plain = d.Bytes();
  const QImage before = d.Picture();
  const int steps = d.doc->m_undoStep;
  const CRect secondBox = Box(second);

  // Cancel: nothing changes.
  WhenModal<DRotation>([](DRotation* dlg) { dlg->reject(); });
  d.Trigger(d.ContextAction(cmd::kRotateText));
  EXPECT_EQ(d.Bytes(), plain);
  EXPECT_EQ(d.doc->m_undoStep, steps);

  // The angle starts at -1 so that the 0 expected below proves the dialog was really opened and
  // read.
  double shownAngle = -1, shownX = 0, shownY = 0;
  WhenModal<DRotation>([&](DRotation* dlg) {
    shownAngle = TypedNumber(dlg->AngleEdit()->text(), nullptr);
    shownX = TypedNumber(dlg->XEdit()->text(), nullptr);
    shownY = TypedNumber(dlg->YEdit()->text(), nullptr);
    dlg->AngleEdit()->setText("90");
    dlg->accept();
  });
  d.Trigger(d.ContextAction(cmd::kRotateText));
  EXPECT_EQ(shownAngle, 0);
  const CPoint c = Centre(box);
  EXPECT_NEAR(shownX, view.ToDisplayUnit(c.x), 0.01);
  EXPECT_NEAR(shownY, view.ToDisplayUnit(c.y), 0.01);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2472u);
  EXPECT_TRUE(d.doc->IsModified()) << "closing asks to save the rotation";
  // A quarter turn about the centre: the box stands up about the same centre.
  const CRect turned = Box(first);
  // Width and height change places, within a tenth of the side plus 20 units: an old height of
  // 1000 allows a turned width from 880 to 1120.
  EXPECT_NEAR(turned.Width(), box.Height(), box.Height() / 10 + 20);
  EXPECT_NEAR(turned.Height(), box.Width(), box.Width() / 10 + 20);
  EXPECT_NEAR(Centre(turned).x, c.x, 40);
  EXPECT_NEAR(Centre(turned).y, c.y, 40);
  // In a turn by angle a at scale s, m00 is s cos a and m10 is s sin a, and hypot gives back s.
  // Only at +90 degrees does m10 equal s; at -90 it would be -s, and at 45 about 0.71 s.
  EXPECT_NEAR(first->Char(0).transform.m10, 1.0 * std::hypot(first->Char(0).transform.m00, first->Char(0).transform.m10),
              1e-6)
      << "anticlockwise, y upwards";
  EXPECT_EQ(Box(second), secondBox) << "the other text is not the tool's";
  const QImage after = d.Picture();
  EXPECT_NE(after, before);
  // Ink where the standing text is now, above its old box.
  const CRect above(turned.left, box.bottom, turned.right, turned.bottom);
  // The strip runs from the old box's upper edge to the turned box's upper edge. It was blank in
  // the earlier picture, so ink found there now belongs to the standing text.
  EXPECT_GT(Ink(after, view, above), 0);
  EXPECT_EQ(Ink(before, view, above), 0);
  const auto once = d.Bytes();

  // Both selected: the dialog shows the first text's 90 degrees and its
  // pivot; OK unchanged turns both by 90 more about that one centre.
  d.SelectEverything();
  // Taken before the command runs, as the start of the swing checked below.
  const CPoint secondCentre = Centre(Box(second));
  WhenModal<DRotation>([&](DRotation* dlg) {
    shownAngle = TypedNumber(dlg->AngleEdit()->text(), nullptr);
    shownX = TypedNumber(dlg->XEdit()->text(), nullptr);
    shownY = TypedNumber(dlg->YEdit()->text(), nullptr);
    dlg->accept();
  });
  QAction* fromMenu = d.MenuAction(cmd::kRotateText);
  ASSERT_NE(fromMenu, nullptr) << "the Text menu offers it";
  ASSERT_TRUE(fromMenu->isEnabled());
  d.Trigger(fromMenu);
  EXPECT_EQ(shownAngle, 90);
  EXPECT_NEAR(shownX, view.ToDisplayUnit(c.x), 0.01);
  EXPECT_NEAR(shownY, view.ToDisplayUnit(c.y), 0.01);
  // The dialog's angle is added to each text's own: 90 + 90 for the first, 0 + 90 for the second,
  // although the 90 shown came from the first text alone.
  EXPECT_EQ(first->m_circleRotation, 180);
  EXPECT_EQ(second->m_circleRotation, 90);
  EXPECT_EQ(d.doc->m_undoStep, steps + 2) << "both texts in one step";
  // Upside down about the same centre; the second one swung about it too.
  EXPECT_NEAR(Centre(Box(first)).x, c.x, 40);
  EXPECT_NEAR(Centre(Box(first)).y, c.y, 40);
  const CPoint swung = Centre(Box(second));
  // A quarter turn anticlockwise takes an offset (x, y) from the pivot to (-y, x). A text 300 left
  // of and 800 below the centre ends up 800 right of and 300 below it.
  EXPECT_NEAR(swung.x - c.x, -(secondCentre.y - c.y), 60);
  EXPECT_NEAR(swung.y - c.y, secondCentre.x - c.x, 60);
  const auto twice = d.Bytes();

  // Undo and redo are compared byte for byte, so a matrix that merely comes close to the old one
  // fails.
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), once);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), plain);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), twice);

  // Saved and opened: the letters where they were turned to.
  const fs::path file = d.box.dir / "turned.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  const auto texts = d.Texts(reopened);
  ASSERT_EQ(texts.size(), 2u);
  const auto live = d.Texts(*d.doc);
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (int k = 0; k < live[i]->GetCount(); ++k) {
      // m00 and m10 are factors and get the tighter tolerance; m02 and m12 are positions in
      // document units, much larger numbers, and may differ by 1e-6.
      EXPECT_NEAR(texts[i]->Char(k).transform.m00, live[i]->Char(k).transform.m00, 1e-9);
      EXPECT_NEAR(texts[i]->Char(k).transform.m10, live[i]->Char(k).transform.m10, 1e-9);
      EXPECT_NEAR(texts[i]->Char(k).transform.m02, live[i]->Char(k).transform.m02, 1e-6);
      EXPECT_NEAR(texts[i]->Char(k).transform.m12, live[i]->Char(k).transform.m12, 1e-6);
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- spacing

TEST(SpacingDialog, ArrowsWriteWholeNumbersAndOkChecksTheRanges) {
  App();
  DTextEspacement dlg;
  dlg.m_characters = 499;
  dlg.m_lines = 120;
  dlg.m_words = 100;
  dlg.m_tab = 12.5f;
  ScopedMessageRecorder messages;
  WhenModal<DTextEspacement>([&](DTextEspacement* d) {
    EXPECT_EQ(d->CharactersEdit()->text().toStdString(), "499");
    EXPECT_EQ(d->TabEdit()->text().toStdString(), "12,5");
    // Starting from 499, the first click reaches the arrows' limit and the second must leave it
    // alone. Typing reaches further than the arrows do: -5000 is accepted below.
    d->CharactersArrows()->Up()->click();
    d->CharactersArrows()->Up()->click();
    EXPECT_EQ(d->CharactersEdit()->text().toStdString(), "500") << "the arrows stop at 500";
    d->LinesArrows()->Down()->click();
    EXPECT_EQ(d->LinesEdit()->text().toStdString(), "119");
    // From 12,5 the arrow writes the whole number 13, not 13,5.
    d->TabArrows()->Up()->click();
    EXPECT_EQ(d->TabEdit()->text().toStdString(), "13");
    // Typed values outside the ranges are refused, one message each.
    const struct {
      QLineEdit* edit;
      const char* typed;
      const char* kept;
    } refused[] = {{d->CharactersEdit(), "5001", "-5000"},
                   {d->LinesEdit(), "-10000", "9999"},
                   {d->WordsEdit(), "3000.5", "-3000"},
                   {d->TabEdit(), "-1", "99999"},
                   {d->LinesEdit(), "1.5", "150"},
                   {d->TabEdit(), "1,2,3", "99999"},
                   {d->TabEdit(), "1.2,3", "99999"},
                   {d->WordsEdit(), "abc", "12.5"}};
    std::size_t count = 0;
    // Each row puts an acceptable value back after its refusal, so the next row's message has one
    // cause only. The last value kept for each field is what the final accept returns: -5000, 150,
    // 12.5 and 99999. The lines field refuses 1.5 although the words field takes 12.5.
    for (const auto& r : refused) {
      r.edit->setText(r.typed);
      d->accept();
      EXPECT_TRUE(d->isVisible()) << r.typed;
      EXPECT_EQ(messages.Count(), ++count) << r.typed;
      r.edit->setText(r.kept);
    }
    d->accept();
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(messages.Count(), 8u);
  EXPECT_EQ(dlg.m_characters, -5000);
  EXPECT_EQ(dlg.m_lines, 150);
  EXPECT_EQ(dlg.m_words, 12.5);
  EXPECT_EQ(dlg.m_tab, 99999.0f);
}

// The mean baseline height of a text's characters on a line.
double LineY(ETextLine* t, int line) {
  double sum = 0;
  int n = 0;
  // Lines count from 1. The first character is exempt from the '\r' test because a line may begin
  // with its own line break; a later '\r' belongs to the next line and ends the loop. A negative
  // start index skips the loop, and the result is then 0.
  for (int k = t->LineStartIndex(line); k >= 0 && k < t->GetCount(); ++k) {
    if (k > t->LineStartIndex(line) && t->Char(k).code == '\r') break;
    // Blanks and control codes, the leading '\r' among them, are left out of the mean.
    if (t->Char(k).code < 33) continue;
    sum += t->Char(k).transform.m12;
    ++n;
  }
  return n ? sum / n : 0;
}

// The first character with this code, or -1. The cast matters where char is signed: codes above
// 127 would otherwise turn negative and never match. The tests use the result directly as an
// index, so they ask only for letters they have typed.
int IndexOf(ETextLine* t, char code) {
  for (int k = 0; k < t->GetCount(); ++k)
    if (t->Char(k).code == static_cast<unsigned char>(code)) return k;
  return -1;
}

TEST(TextValueWindow, SpacingOfTextsIsOneStepAndCancelKeepsTheTextsDone) {
  TextWindow d("text_spacing");
  // Accepting the dialog writes the tab width to the profile, outside the drawing, so the value
  // found here is written back at the end. 5000 is what is read when there is no entry.
  const int tabBefore = static_cast<int>(GetProfileInt("Preference", "TABULATEUR", 5000));
  // Two lines typed with the text tool, then a second text.
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(120, 200));
  QTest::keyClicks(d.view, "A B");
  d.Key(Qt::Key_Return);
  QTest::keyClicks(d.view, "CD");
  d.ToolBoxButton(kSelectionToolCommand)->trigger();
  ETextLine* first = d.Texts(*d.doc).front();
  ETextLine* second = d.Letter(QPoint(120, 450), "E F");
  ASSERT_TRUE(first && second && first != second);
  ASSERT_EQ(first->GetLineCount(), 2);
  SView& view = d.view->View();

  // The text tool on the first text, its context menu's "Espacement".
  d.ToolBoxButton(kTextToolCommand)->trigger();
  CRect b = Box(first);
  CRect dev = view.DocToDevRect(b.left, b.top, b.right, b.bottom);
  dev.NormalizeRect();
  d.Click(QPoint((dev.left + dev.right) / 2, (dev.top + dev.bottom) / 2));
  QAction* spacing = d.ContextAction(cmd::kTextSpacing);
  ASSERT_NE(spacing, nullptr);
  EXPECT_EQ(spacing->text().toStdString(), "Espacement");
  ASSERT_TRUE(spacing->isEnabled());
  d.doc->SetModified(FALSE);
  const auto plain = d.Bytes();
  const QImage before = d.Picture();
  const int steps = d.doc->m_undoStep;
  // The vertical scale times 10000 is one letter height in document units: a scale of 0.05 makes
  // 500. The check of the second line's move rests on this.
  const double line2 = LineY(first, 2), height = first->Char(0).transform.m11 * 10000.0;
  const int iB = IndexOf(first, 'B');
  const double bx = first->Char(iB).transform.m02;
  int shown[3] = {};
  double shownTab = 0;
  WhenModal<DTextEspacement>([&](DTextEspacement* dlg) {
    shown[0] = dlg->CharactersEdit()->text().toInt();
    shown[1] = dlg->WordsEdit()->text().toInt();
    shown[2] = dlg->LinesEdit()->text().toInt();
    shownTab = TypedNumber(dlg->TabEdit()->text(), nullptr);
    dlg->LinesEdit()->setText("220");
    dlg->WordsEdit()->setText("300");
    dlg->TabEdit()->setText("10");
    dlg->accept();
  });
  // The entry fetched above is still valid, because no other context menu has been built since.
  d.Trigger(spacing);
  // The character spacing shown is that of the text's last character, as a percentage rounded to a
  // whole number.
  EXPECT_EQ(shown[0], SCalcul::Round(first->Char(first->GetCount() - 1).letterSpacing * 100));
  EXPECT_EQ(shown[1], 100);
  EXPECT_EQ(shown[2], 120);
  EXPECT_NEAR(shownTab, view.ToDisplayUnit(tabBefore), 0.01);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2702u);
  EXPECT_TRUE(d.doc->IsModified()) << "closing asks to save the spacing";
  // The fields hold percentages and the text holds factors: 220 becomes 2.2 and 300 becomes 3.0.
  // The line spacing was 120 %, so it grows by exactly one letter height, and the second line
  // moves down by that much, which is negative as y grows upwards.
  EXPECT_EQ(first->m_lineSpacing, 2.2);
  EXPECT_EQ(first->m_wordSpacing, 3.0);
  // The second line one more height below; the word after the blank
  // further right.
  EXPECT_NEAR(LineY(first, 2) - line2, -height, height * 0.05);
  EXPECT_GT(first->Char(iB).transform.m02, bx + 100);
  // The field takes display units while the profile stores document units.
  EXPECT_EQ(GetProfileInt("Preference", "TABULATEUR", 0), static_cast<UINT>(view.FromDisplayUnit(10)));
  EXPECT_NE(d.Picture(), before);
  const auto once = d.Bytes();

  // Both selected: a dialog for each; characters at 50 % for the first,
  // Cancel at the second leaves it as it was. One step.
  d.SelectEverything();
  // Holds the number of characters, not bytes.
  const auto secondBytes = second->GetCount();
  const double fx = second->Char(IndexOf(second, 'F')).transform.m02;
  int opened = 0;
  // One command opens the two dialogs in turn. The second answer is armed only after the first
  // dialog has been accepted, so it cannot be spent on the first one; opened proves that both came
  // up.
  WhenModal<DTextEspacement>([&](DTextEspacement* dlg) {
    ++opened;
    dlg->CharactersEdit()->setText("50");
    dlg->accept();
    WhenModal<DTextEspacement>([&](DTextEspacement* next) {
      ++opened;
      next->CharactersEdit()->setText("400");
      next->reject();
    });
  });
  d.Trigger(d.ContextAction(cmd::kTextSpacing));
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);
  // The line breaks are left out of the check; every other character must hold 50 / 100 = 0.5.
  for (int k = 0; k < first->GetCount(); ++k)
    if (first->Char(k).code != '\r') { EXPECT_EQ(first->Char(k).letterSpacing, 0.5) << k; }
  EXPECT_EQ(second->GetCount(), secondBytes);
  // An exact comparison: the 400 typed before Cancel must not reach the text, nor may its
  // positions be computed anew.
  EXPECT_EQ(second->Char(IndexOf(second, 'F')).transform.m02, fx) << "cancelled: untouched";
  const auto twice = d.Bytes();

  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), once);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), plain);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), twice);

  const fs::path file = d.box.dir / "spaced.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  const auto texts = d.Texts(reopened);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->m_lineSpacing, 2.2);
  EXPECT_EQ(texts[0]->m_wordSpacing, 3.0);
  const auto live = d.Texts(*d.doc);
  for (int k = 0; k < live[0]->GetCount(); ++k) {
    EXPECT_NEAR(texts[0]->Char(k).transform.m02, live[0]->Char(k).transform.m02, 1e-6);
    EXPECT_NEAR(texts[0]->Char(k).transform.m12, live[0]->Char(k).transform.m12, 1e-6);
  }
  WriteProfileInt("Preference", "TABULATEUR", tabBefore);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- "Spécification sur le texte"

TEST(SpecificationDialog, LineSpacingFollowsTheHeightAndOkChecksTheRanges) {
  App();
  CDLineSpecification dlg;
  dlg.m_horizontal = dlg.m_vertical = 100;
  dlg.m_height = 10;
  dlg.m_length = 40;
  // The two spacing fields describe the same gap: 20 % of the height 10 is 2.
  dlg.m_lineSpacingPercent = 20;
  dlg.m_lineSpacing = 2;
  dlg.m_font = "DejaVuSans.ttf";
  ScopedMessageRecorder messages;
  WhenModal<CDLineSpecification>([&](CDLineSpecification* d) {
    EXPECT_FALSE(d->FontEdit()->isEnabled());
    EXPECT_FALSE(d->FontKindEdit()->isEnabled());
    EXPECT_EQ(d->FontEdit()->text().toStdString(), "DejaVuSans.ttf");
    EXPECT_EQ(d->LineSpacingEdit()->text().toStdString(), "2");
    // Typed, as keys: each field change keeps the other in step.
    const struct {
      QLineEdit* edit;
      const char* typed;
      const char* spacing;
      const char* percent;
    } cases[] = {{d->LineSpacingEdit(), "5", "5", "50"},
                 {d->LineSpacingPercentEdit(), "30", "3", "30"},
                 {d->HeightEdit(), "20", "6", "30"},
                 {d->HeightEdit(), "0", "6", "30"}};
    // The rows build on each other. A spacing of 5 at height 10 is 50 %; 30 % of 10 is 3; at
    // height 20 the percentage holds and the spacing becomes 6. A height of 0 allows no ratio, and
    // both fields stay as they were.
    for (const auto& c : cases) {
      // With the old text selected, the first key replaces it. Real keys are used because
      // QLineEdit emits textEdited for them but not for setText.
      c.edit->selectAll();
      QTest::keyClicks(c.edit, c.typed);
      EXPECT_EQ(d->LineSpacingEdit()->text().toStdString(), c.spacing) << c.typed;
      EXPECT_EQ(d->LineSpacingPercentEdit()->text().toStdString(), c.percent) << c.typed;
    }
    // Out of range: one message each, the dialog stays.
    const struct {
      QLineEdit* edit;
      const char* typed;
      const char* kept;
    } refused[] = {{d->HeightEdit(), "0", "12"}, {d->ItalicEdit(), "61", "-60"},
                   {d->HorizontalEdit(), "0.05", "80"}, {d->LengthEdit(), "100000", "50"}};
    std::size_t count = 0;
    // As in the spacing dialog, each refused value is replaced by a good one before the next row,
    // and those replacements are what the final accept returns.
    for (const auto& r : refused) {
      r.edit->setText(r.typed);
      d->accept();
      EXPECT_TRUE(d->isVisible()) << r.typed;
      EXPECT_EQ(messages.Count(), ++count) << r.typed;
      r.edit->setText(r.kept);
    }
    d->accept();
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_height, 12);
  EXPECT_EQ(dlg.m_italic, -60);
  EXPECT_EQ(dlg.m_horizontal, 80);
  EXPECT_EQ(dlg.m_length, 50);
  EXPECT_EQ(dlg.m_lineSpacingPercent, 30);
}

TEST(TextValueWindow, SpecificationSetsHeightItalicAndLineGapAsOneStep) {
  TextWindow d("text_specification");
  d.ToolBoxButton(kTextToolCommand)->trigger();
  d.Click(QPoint(120, 200));
  QTest::keyClicks(d.view, "Ab");
  d.Key(Qt::Key_Return);
  QTest::keyClicks(d.view, "cd");
  d.ToolBoxButton(kSelectionToolCommand)->trigger();
  ETextLine* text = d.Texts(*d.doc).front();
  ASSERT_NE(text, nullptr);
  SView& view = d.view->View();

  // The click in the middle of the lettering gives the text tool this text to work on, which is
  // what the context menu's command then changes.
  d.ToolBoxButton(kTextToolCommand)->trigger();
  const CRect box = Box(text);
  CRect dev = view.DocToDevRect(box.left, box.top, box.right, box.bottom);
  dev.NormalizeRect();
  d.Click(QPoint((dev.left + dev.right) / 2, (dev.top + dev.bottom) / 2));
  QAction* spec = d.ContextAction(cmd::kTextSpecification);
  ASSERT_NE(spec, nullptr);
  // The literal is split because a hex escape takes every hex digit that follows, and the c of
  // "cification" is one. The two bytes are the UTF-8 form of the accented e.
  EXPECT_EQ(spec->text().toStdString(), "Sp\xC3\xA9" "cification");
  d.doc->SetModified(FALSE);
  const auto plain = d.Bytes();
  const int steps = d.doc->m_undoStep;

  // OK with nothing changed: nothing recorded, nothing changed.
  WhenModal<CDLineSpecification>([](CDLineSpecification* dlg) { dlg->accept(); });
  d.Trigger(d.ContextAction(cmd::kTextSpecification));
  EXPECT_EQ(d.doc->m_undoStep, steps);
  EXPECT_EQ(d.Bytes(), plain);

  double shownHeight = 0, shownLength = 0;
  std::string kind;
  WhenModal<CDLineSpecification>([&](CDLineSpecification* dlg) {
    shownHeight = TypedNumber(dlg->HeightEdit()->text(), nullptr);
    shownLength = TypedNumber(dlg->LengthEdit()->text(), nullptr);
    kind = dlg->FontKindEdit()->text().toStdString();
    // QString::number writes a decimal point although the field shows a comma; the dialog reads
    // both.
    dlg->HeightEdit()->setText(QString::number(shownHeight * 2));
    dlg->ItalicEdit()->setText("15");
    dlg->accept();
  });
  d.Trigger(d.ContextAction(cmd::kTextSpecification));
  EXPECT_EQ(kind, "Police TrueType");
  EXPECT_GT(shownHeight, 0);
  EXPECT_NEAR(shownLength, view.ToDisplayUnit(box.Width()), 0.01);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2702u);
  EXPECT_TRUE(d.doc->IsModified());
  EXPECT_EQ(text->m_slantAngle, 15);
  const CRect bigger = Box(text);
  // The line gap is a factor of the letter height, so doubling the height doubles the whole
  // two-line box and not just its letters.
  EXPECT_NEAR(bigger.Height(), 2.0 * box.Height(), 0.1 * box.Height());
  // Slanted: the letters lean right (an x shear in each character).
  EXPECT_GT(text->Char(0).transform.m01, 0.0);
  const auto once = d.Bytes();

  // The line gap by its percentage: 100 % puts the second line one more
  // height below.
  const double gap = LineY(text, 1) - LineY(text, 2);
  double percent = 0;
  WhenModal<CDLineSpecification>([&](CDLineSpecification* dlg) {
    percent = TypedNumber(dlg->LineSpacingPercentEdit()->text(), nullptr);
    dlg->LineSpacingPercentEdit()->selectAll();
    QTest::keyClicks(dlg->LineSpacingPercentEdit(), QString::number(percent + 100));
    dlg->accept();
  });
  d.Trigger(d.ContextAction(cmd::kTextSpecification));
  // This window counts only the gap beyond one letter height, so the factor is 1 + percent / 100:
  // 20 stands for 1.2, and the 120 typed here for 2.2. The spacing window shows the same 1.2 as
  // 120.
  EXPECT_NEAR(percent, 20, 1e-9);
  EXPECT_NEAR(text->m_lineSpacing, 2.2, 1e-9);
  // Going from 1.2 to 2.2 stretches the distance between the baselines about 1.83 times; the check
  // asks for more than 1.5.
  EXPECT_GT(LineY(text, 1) - LineY(text, 2), gap * 1.5);
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);
  const auto twice = d.Bytes();

  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), once);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), plain);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.Bytes(), twice);

  const fs::path file = d.box.dir / "specified.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  const auto texts = d.Texts(reopened);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(texts[0]->m_lineSpacing, 2.2, 1e-9);
  for (int k = 0; k < text->GetCount(); ++k) {
    // m01 carries the slant, m11 the letter height and m12 the baseline, so the three together
    // show that every change made above was saved.
    EXPECT_NEAR(texts[0]->Char(k).transform.m01, text->Char(k).transform.m01, 1e-9);
    EXPECT_NEAR(texts[0]->Char(k).transform.m11, text->Char(k).transform.m11, 1e-9);
    EXPECT_NEAR(texts[0]->Char(k).transform.m12, text->Char(k).transform.m12, 1e-6);
  }
}

// ---------------------------------------------------------------- no number

// Each number field of the text value windows refuses a text that is no
// number ("1,2,3", an emptied field, a word) with the program's "enter a
// number" message in its language; the window stays and keeps its values.
// Both decimal marks are read.
template <class Dialog>
void RefusesWhatIsNoNumber(const char* language, std::function<void(Dialog&)> fill,
                           std::function<std::vector<QLineEdit*>(Dialog*)> fields,
                           std::function<void(const Dialog&)> unchanged) {
  LanguageForScope speaking(language);
  Dialog dlg;
  fill(dlg);
  ScopedMessageRecorder messages;
  // The callback only collects; the checks follow after exec(). Four texts are tried for each
  // field, so an index gives both back: entry 9 is field 9 / 4 = 2 and text 9 % 4 = 1, the emptied
  // one.
  std::vector<std::string> said;
  std::vector<bool> stayed;
  WhenModal<Dialog>([&](Dialog* d) {
    for (QLineEdit* e : fields(d)) {
      const QString kept = e->text();
      for (const char* typed : {"1,2,3", "", "abc", "1.2,3"}) {
        // Typing an empty string sends no keys, so the field is cleared with Backspace first;
        // otherwise the "" case would leave the old number standing.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, typed);
        const std::size_t before = messages.Count();
        d->accept();
        stayed.push_back(d->isVisible());
        // Exactly one new message is required. None, or more than one, is recorded as "(none)" and
        // fails the comparison below.
        said.push_back(messages.Count() == before + 1 ? messages.Last().text.ToUtf8() : std::string("(none)"));
        // The good value goes back before the next try, so that a refusal always comes from the
        // field being tested.
        e->setText(kept);
      }
    }
    d->reject();
  });
  dlg.exec();
  const std::string enterNumber = LoadStringIdIn(90009, language).ToUtf8();
  // If the dialog never opened or fields gave nothing, the loop below would check nothing and
  // pass; this stops that.
  ASSERT_FALSE(said.empty());
  for (std::size_t i = 0; i < said.size(); ++i) {
    EXPECT_TRUE(stayed[i]) << i;
    EXPECT_EQ(said[i], enterNumber) << "field " << i / 4 << ", text " << i % 4;
  }
  unchanged(dlg);
}

TEST(TextValueWindows, ATextThatIsNoNumberIsRefusedInTheProgramsLanguage) {
  App();
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    // The dialog type has to be named, because it cannot be deduced from lambdas passed as
    // std::function.
    RefusesWhatIsNoNumber<DRotation>(
        language, [](DRotation& d) { d.m_angle = 30, d.m_centreX = 2, d.m_centreY = 3; },
        [](DRotation* d) { return std::vector<QLineEdit*>{d->AngleEdit(), d->XEdit(), d->YEdit()}; },
        [](const DRotation& d) {
          EXPECT_EQ(d.m_angle, 30);
          EXPECT_EQ(d.m_centreX, 2);
          EXPECT_EQ(d.m_centreY, 3);
        });
    RefusesWhatIsNoNumber<DTextEspacement>(
        language, [](DTextEspacement& d) { d.m_characters = 5, d.m_lines = 6, d.m_words = 7, d.m_tab = 8; },
        [](DTextEspacement* d) {
          return std::vector<QLineEdit*>{d->CharactersEdit(), d->LinesEdit(), d->WordsEdit(), d->TabEdit()};
        },
        [](const DTextEspacement& d) {
          EXPECT_EQ(d.m_characters, 5);
          EXPECT_EQ(d.m_words, 7);
        });
    RefusesWhatIsNoNumber<CDLineSpecification>(
        language,
        [](CDLineSpecification& d) {
          // The values agree with one another, 2 being 20 % of 10, since typing in one of these
          // fields can rewrite another.
          d.m_horizontal = d.m_vertical = 100;
          d.m_height = 10, d.m_length = 40, d.m_lineSpacingPercent = 20, d.m_lineSpacing = 2;
        },
        [](CDLineSpecification* d) {
          return std::vector<QLineEdit*>{d->HorizontalEdit(), d->VerticalEdit(), d->LetterSpacingEdit(),
                                         d->HeightEdit(),     d->ItalicEdit(),   d->LengthEdit(),
                                         d->LineSpacingEdit(), d->LineSpacingPercentEdit()};
        },
        [](const CDLineSpecification& d) { EXPECT_EQ(d.m_height, 10); });
    RefusesWhatIsNoNumber<CEchelleReel>(
        language, [](CEchelleReel& d) { d.m_finalWidth = 12, d.m_selectionWidth = 6; },
        [](CEchelleReel* d) { return std::vector<QLineEdit*>{d->FinalEdit()}; },
        [](const CEchelleReel& d) { EXPECT_EQ(d.m_finalWidth, 12); });
  }
  // If both languages had the same wording, the comparisons above could not tell which language
  // had been used.
  EXPECT_NE(LoadStringIdIn(90009, "fr"), LoadStringIdIn(90009, "en"));
}

// Both decimal marks are read, in either language.
TEST(TextValueWindows, BothDecimalMarksAreRead) {
  App();
  for (const char* language : {"fr", "en"})
    for (const char* typed : {"2,5", "2.5", " 2,5 "}) {
      SCOPED_TRACE(::testing::Message() << language << " " << typed);
      LanguageForScope speaking(language);
      CEchelleReel dlg;
      dlg.m_finalWidth = 12;
      ScopedMessageRecorder messages;
      WhenModal<CEchelleReel>([&](CEchelleReel* d) {
        // The third text also shows that blanks around the number are ignored. 2.5 has an exact
        // binary form, so the result can be compared without a tolerance.
        d->FinalEdit()->setText(typed);
        d->accept();
      });
      EXPECT_EQ(dlg.exec(), QDialog::Accepted);
      EXPECT_EQ(dlg.m_finalWidth, 2.5);
      EXPECT_EQ(messages.Count(), 0u);
    }
}

}  // namespace

// The letter height typed in "Spécification" is the one the window shows
// when opened again, in the display unit and with the decimals the user
// chose: 0,57 inch, 57 mm or 5,7 cm, not a hair under.
TEST(TextValueWindow, TheLetterHeightTypedIsShownAgainAsTyped) {
  struct Case {
    int unit;  // the display unit: 1 inches, 5 millimetres, 0 centimetres
    int precision;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {{1, 4, "0,57", "0,57"}, {1, 3, "1,13", "1,13"}, {5, 3, "57", "57"}, {5, 4, "14,4", "14,4"},
                        {0, 3, "5,7", "5,7"}, {0, 4, "1,13", "1,13"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in unit " + std::to_string(c.unit) + ", " + std::to_string(c.precision) +
                 " decimals");
    TextWindow d("text_height_typed");
    // The unit and decimals of the case, those before once it is done.
    struct Chosen {
      // The members at the end of the struct are initialised before this body runs, so they hold
      // the old unit and precision and not those of the case.
      Chosen(int unit, int decimals) {
        g_displayUnit = unit;
        Prefs().precision = decimals;
      }
      // Runs at the end of every round, and also when an ASSERT leaves the test early, so the next
      // case and later tests find the old settings.
      ~Chosen() {
        g_displayUnit = unitBefore;
        Prefs().precision = decimalsBefore;
      }
      int unitBefore = g_displayUnit, decimalsBefore = Prefs().precision;
    } chosen(c.unit, c.precision);
    ETextLine* text = d.Letter(QPoint(120, 200), "Hx");
    ASSERT_NE(text, nullptr);
    // The text tool on the lettering: its context menu holds the command.
    d.ToolBoxButton(kTextToolCommand)->trigger();
    const CRect box = Box(text);
    CRect dev = d.view->View().DocToDevRect(box.left, box.top, box.right, box.bottom);
    dev.NormalizeRect();
    d.Click(QPoint((dev.left + dev.right) / 2, (dev.top + dev.bottom) / 2));
    ASSERT_NE(d.ContextAction(cmd::kTextSpecification), nullptr);
    WhenModal<CDLineSpecification>([&](CDLineSpecification* dlg) {
      dlg->HeightEdit()->selectAll();
      QTest::keyClicks(dlg->HeightEdit(), c.typed);
      dlg->accept();
    });
    d.Trigger(d.ContextAction(cmd::kTextSpecification));
    // Stays empty if the window does not open a second time, and the comparison then fails. The
    // second opening is cancelled, since it only has to show what the text now holds.
    std::string shown;
    WhenModal<CDLineSpecification>([&](CDLineSpecification* dlg) {
      shown = dlg->HeightEdit()->text().toStdString();
      dlg->reject();
    });
    d.Trigger(d.ContextAction(cmd::kTextSpecification));
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace text_value_commands_gui_test
