// A French sign lettered from the main window as a sign maker does it on the
// first day: the text tool, a click, "Café l'été — Noël" and « œ € ç É »
// typed with the keyboard's own keys (Delete and Escape sending the codes
// an X keyboard gives them), the caret moved and letters rubbed out, the
// caret watched on the screen, a double click on the lettering, the font
// changed, saved and opened again, and opened once more where its font is
// missing, in French and in English; and lettered in the program's own
// vector font.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QtTest/QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/testing/editing_window.h"
#include "app/testing/gui_support.h"
#include "document/fonts.h"
#include "fonts/shipped_fonts.h"
#include "app/testing/lettering.h"
#include "app/text/font_chooser.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_tex.h"
#include "tools/tool.h"
#include "view/view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace french_sign_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kTextTool = 33077;
constexpr CommandId kSelectionTool = 33089;
constexpr UINT kUndoInsertion = 2438;
constexpr UINT kUndoTextTransformation = 2702;

// The sign's two lines as the text holds them, in the program's characters.
const std::string kFirstLine = "Caf\xE9 l'\xE9t\xE9 \x97 No\xEBl";
const std::string kSecondLine = "\xAB \x9C \x80 \xE7 \xC9 \xBB";

struct SignWindow : EditingWindow {
  explicit SignWindow(const char* name) : EditingWindow(name) { UseDejaVuSansLettering(0.5); }
  ~SignWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  void Tool(CommandId id) {
    QAction* button = BarButton(Bar::kToolsPalette, id);
    ASSERT_NE(button, nullptr) << id;
    button->trigger();
    QApplication::processEvents();
  }
  // A key as the keyboard sends it: its code and the text it carries.
  void Press(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &release);
    QApplication::processEvents();
  }
  // Letters typed one key each, those of a French keyboard's dead keys and
  // AltGr included.
  void Type(const QString& letters) {
    for (const QChar c : letters)
      Press(c.unicode() < 128 ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown), QString(c));
  }
  // The press, release, double click and release a double click brings.
  void DoubleClick(QPoint p) {
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    QApplication::processEvents();
  }
  // The text tool and Ctrl+F before anything is typed: DejaVu Sans (its
  // regular style) at a size in millimetres for the lettering to come.
  void ChooseLettering(const char* mm) {
    Tool(kTextTool);
    WhenModal<CDlgPolice>([mm](CDlgPolice* d) {
      const QList<QListWidgetItem*> sans = d->FaceList()->findItems("DejaVu Sans", Qt::MatchExactly);
      ASSERT_EQ(sans.size(), 1);
      d->FaceList()->setCurrentItem(sans.front());
      QList<QListWidgetItem*> book = d->StyleList()->findItems("Book", Qt::MatchExactly);
      book += d->StyleList()->findItems("Regular", Qt::MatchExactly);
      ASSERT_FALSE(book.empty());
      d->StyleList()->setCurrentItem(book.front());
      d->SizeEdit()->setText(mm);
      d->accept();
    });
    Key(Qt::Key_F, Qt::ControlModifier);
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
  }
  // The text tool, a click on the paper and the sign's two lines.
  ETextLine* LetterTheSign(QPoint at) {
    Tool(kTextTool);
    Click(at);
    Type(QString::fromUtf8("Café l'été — Noël"));
    Key(Qt::Key_Return);
    Type(QString::fromUtf8("« œ € ç É »"));
    return OnlyText();
  }
  ETextLine* OnlyText() const {
    ETextLine* found = nullptr;
    int n = 0;
    for (SElem* e : Live())
      if (e->GetTextLine()) {
        ++n;
        found = e->GetTextLine();
      }
    return n == 1 ? found : nullptr;
  }
  CRect Bounds(ETextLine* t) const {
    CRect b;
    t->GetBounds(&b, FALSE);
    b.NormalizeRect();
    return b;
  }
  // The view's picture as the screen has it now, nothing repainted first.
  QImage Screen() {
    QApplication::processEvents();
    return view->grab().toImage();
  }
};

std::string Text(ETextLine* t) { return t ? std::string(t->GetString().GetString()) : std::string("(no text)"); }

// The share of the caret's line that is inked on a picture: drawn in XOR
// with white, the caret darkens the paper and the grey around it.
// The caret's line, in device pixels.
std::pair<CPoint, CPoint> CaretLine(SViewWidget* view) {
  const STextCursor* cursor = ActiveTextCursor();
  if (!cursor) return {};
  const int* line = cursor->Line();
  return {view->View().DocToDev(line[0], line[1]), view->View().DocToDev(line[2], line[3])};
}

double InkedAlong(const QImage& shown, CPoint a, CPoint b) {
  const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  if (steps < 2) return 0;
  int inked = 0;
  for (int i = 1; i < steps; ++i) {
    const int x = a.x + (b.x - a.x) * i / steps, y = a.y + (b.y - a.y) * i / steps;
    bool dark = false;
    for (int dx = -1; dx <= 1; ++dx)
      if (x + dx >= 0 && y >= 0 && x + dx < shown.width() && y < shown.height())
        dark = dark || qGray(shown.pixel(x + dx, y)) < 128;
    inked += dark ? 1 : 0;
  }
  return static_cast<double>(inked) / (steps - 1);
}

double CaretInked(SViewWidget* view, const QImage& shown) {
  if (!ActiveTextCursor()) return 0;
  const auto [a, b] = CaretLine(view);
  return InkedAlong(shown, a, b);
}

}  // namespace

// The keys an X keyboard sends with a code of their own: Delete deletes
// the letter after the caret and types nothing, Escape types nothing,
// Backspace rubs out the accented capital before the caret, Tab and Return
// still type. Each case starts from the sign typed anew, the caret before
// the closing guillemet.
TEST(FrenchSignWindow, KeysThatAreNoLettersTypeNothingIntoTheSign) {
  struct Case {
    const char* name;
    int key;
    char code;
    std::string after;  // the second line after the key
  };
  const Case cases[] = {
      {"Delete", Qt::Key_Delete, '\x7F', "\xAB \x9C \x80 \xE7 \xC9\xBB"},
      {"Escape", Qt::Key_Escape, '\x1B', kSecondLine},
      {"Backspace", Qt::Key_Backspace, '\x08', "\xAB \x9C \x80 \xE7 \xC9\xBB"},
      {"Tab", Qt::Key_Tab, '\x09', "\xAB \x9C \x80 \xE7 \xC9 \t\xBB"},
      {"Return", Qt::Key_Return, '\x0D', "\xAB \x9C \x80 \xE7 \xC9 \r\xBB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignWindow w("french_sign_keys");
    ETextLine* t = w.LetterTheSign(QPoint(120, 160));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(Text(t), kFirstLine + "\r" + kSecondLine);
    EXPECT_EQ(w.doc->m_undoLabels.back(), kUndoInsertion);
    // Before the closing guillemet: Delete's case one letter further left,
    // on the space it deletes.
    w.Key(Qt::Key_Left);
    if (c.key == Qt::Key_Delete) w.Key(Qt::Key_Left);
    const int caret = t->m_caret;
    w.Press(c.key, QString(QChar(c.code)));
    EXPECT_EQ(Text(w.OnlyText()), kFirstLine + "\r" + c.after);
    if (c.key == Qt::Key_Delete || c.key == Qt::Key_Escape) {
      EXPECT_EQ(t->m_caret, caret) << "the caret stays";
    }
  }
}

// Moving the caret and deleting letters: after each key the caret is on the
// screen where the text has it, the letters repainted round it included.
// Ctrl+Z then takes the new sign away, and its caret with it.
TEST(FrenchSignWindow, TheCaretStaysOnTheScreenWhileLettersAreRubbedOut) {
  SignWindow w("french_sign_caret");
  ETextLine* t = w.LetterTheSign(QPoint(120, 160));
  ASSERT_NE(t, nullptr);
  struct Step {
    const char* name;
    Qt::Key key;
  };
  const Step steps[] = {{"Left", Qt::Key_Left},   {"Left", Qt::Key_Left},     {"Backspace", Qt::Key_Backspace},
                        {"Delete", Qt::Key_Delete}, {"Home", Qt::Key_Home},   {"Delete", Qt::Key_Delete},
                        {"End", Qt::Key_End},     {"Up", Qt::Key_Up},         {"Right", Qt::Key_Right}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    w.Key(s.key);
    ASSERT_NE(ActiveTextCursor(), nullptr);
    EXPECT_GT(CaretInked(w.view, w.Screen()), 0.8) << "the caret is drawn after " << s.name;
  }
  EXPECT_EQ(Text(t), kFirstLine + "\r \x9C \x80 \xE7 \xBB");
  const auto [a, b] = CaretLine(w.view);
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.OnlyText(), nullptr);
  EXPECT_LT(InkedAlong(w.Screen(), a, b), 0.2) << "no caret left on the bare paper (the page's edge may cross it)";
  EXPECT_EQ(ActiveTextCursor(), nullptr);
}

// A double click of the text tool on the lettering lays it out again at
// the unit size, as the text's own "Transformation sur le texte" does: one
// undo step gives the sign its size and place back. On the bare paper it
// records nothing.
TEST(FrenchSignWindow, ADoubleClickOnTheLetteringIsOneUndoStep) {
  SignWindow w("french_sign_double_click");
  // Fifteen millimetres picked in the font window before anything is typed.
  w.ChooseLettering("15");
  w.Tool(kTextTool);
  w.Click(QPoint(120, 260));
  w.Type(QString::fromUtf8("Café Noël"));
  ETextLine* t = w.OnlyText();
  ASSERT_NE(t, nullptr);
  w.Tool(kSelectionTool);
  const CRect typed = w.Bounds(t);
  EXPECT_NEAR(typed.Height(), 15 / 25.4 * 10000, 1500) << "about 15 mm";
  const int steps = w.doc->m_undoStep;

  // On the bare paper: nothing to keep.
  w.Tool(kTextTool);
  w.DoubleClick(QPoint(600, 450));
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoStep, steps);
  EXPECT_EQ(w.Bounds(t), typed);

  // On the N of Noël.
  const CRect n = t->Char(5).box;
  const CPoint at = w.view->View().DocToDev((n.left + n.right) / 2, (n.top + n.bottom) / 2);
  w.DoubleClick(QPoint(at.x, at.y));
  QApplication::processEvents();
  t = w.OnlyText();
  ASSERT_NE(t, nullptr);
  EXPECT_GT(w.Bounds(t).Height(), typed.Height() * 3 / 2) << "laid out at the unit size";
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  EXPECT_EQ(w.doc->m_undoLabels.back(), kUndoTextTransformation);
  EXPECT_TRUE(w.doc->IsModified());
  const auto after = w.doc->StoreToBytes();
  w.Tool(kSelectionTool);
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  t = w.OnlyText();
  ASSERT_NE(t, nullptr) << "the undo keeps the sign";
  EXPECT_EQ(Text(t), "Caf\xE9 No\xEBl");
  EXPECT_EQ(w.Bounds(t), typed) << "its size and place back";
  EXPECT_EQ(w.doc->m_undoStep, steps);
  w.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.doc->StoreToBytes(), after);
}

// The sign's last letters given DejaVu Serif in the font window as one
// undo step, saved and opened again the same; then opened where its font is
// missing: the program's own message in its language, the letters kept in
// the first installed font at their place.
TEST(FrenchSignWindow, TheFontChangedSavedAndOpenedWhereItIsMissing) {
  struct Case {
    const char* language;
    const char* message;
  };
  const Case cases[] = {
      {"fr", "La police n'existe pas sur votre ordinateur.\nPavrino remplace votre police Gone Serif Book par "},
      {"en", "This font is not present in your computer.\nPavrino will replace the Gone Serif Book font by "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    SignWindow w("french_sign_fonts");
    w.ChooseLettering("10");
    ETextLine* t = w.LetterTheSign(QPoint(120, 260));
    ASSERT_NE(t, nullptr);
    // "Noël" dragged over with the text tool, then Ctrl+F.
    const CRect first = t->Char(13).box, last = t->Char(16).box;
    const CPoint from = w.view->View().DocToDev(first.left + 30, (first.top + first.bottom) / 2);
    const CPoint to = w.view->View().DocToDev(last.right + 300, (last.top + last.bottom) / 2);
    w.Drag(QPoint(from.x, from.y), QPoint(to.x, to.y));
    ASSERT_EQ(TextToolObject().FirstSelected(), 13);
    ASSERT_EQ(TextToolObject().LastSelected(), 16);
    const auto before = w.doc->StoreToBytes();
    const int steps = w.doc->m_undoStep;
    QString sample;
    WhenModal<CDlgPolice>([&](CDlgPolice* d) {
      sample = d->TextEdit()->toPlainText();
      const QList<QListWidgetItem*> serif = d->FaceList()->findItems("DejaVu Serif", Qt::MatchExactly);
      ASSERT_EQ(serif.size(), 1);
      d->FaceList()->setCurrentItem(serif.front());
      QList<QListWidgetItem*> book = d->StyleList()->findItems("Book", Qt::MatchExactly);
      book += d->StyleList()->findItems("Regular", Qt::MatchExactly);
      ASSERT_FALSE(book.empty());
      d->StyleList()->setCurrentItem(book.front());
      d->accept();
    });
    w.Key(Qt::Key_F, Qt::ControlModifier);
    w.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.frame));
    w.view->setFocus();
    EXPECT_EQ(sample, QString::fromUtf8("Café l'été — Noël\n« œ € ç É »"));
    t = w.OnlyText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Text(t), kFirstLine + "\r" + kSecondLine);
    for (int i = 0; i < t->GetCount() - 1; ++i) {
      if (t->Char(i).code == kCodeReturn) continue;  // takes the font of the letter before it
      EXPECT_EQ(std::string(t->Char(i).lf.lfFaceName), i >= 13 && i <= 16 ? "DejaVu Serif" : "DejaVu Sans") << i;
    }
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    const auto changed = w.doc->StoreToBytes();
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.doc->StoreToBytes(), before);
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.doc->StoreToBytes(), changed);

    // Saved, closed and opened: the same letters, fonts, size and place.
    const CRect placed = w.Bounds(t);
    const Matrice start = t->Char(0).transform, noel = t->Char(13).transform;
    {
      ScopedMessageRecorder messages;
      w.SaveAndReopen("noel.ovn");
      EXPECT_EQ(messages.Count(), 0u);
    }
    t = w.OnlyText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(w.doc->StoreToBytes(), changed);
    EXPECT_EQ(Text(t), kFirstLine + "\r" + kSecondLine);
    EXPECT_EQ(w.Bounds(t), placed);

    // The serif letters saved under a name this computer has no font of.
    for (int i = 13; i <= 16; ++i) {
      std::strcpy(t->Char(i).lf.lfFaceName, "Gone Serif");
      t->Char(i).fontName = "Gone Serif Book";
    }
    ScopedMessageRecorder messages;
    const auto elsewhere = w.box.dir / "noel_elsewhere.ovn";
    w.app.SetFileNameProvider([elsewhere](bool) { return std::optional<std::filesystem::path>(elsewhere); });
    ASSERT_TRUE(w.app.SaveDocument(w.child, true));
    w.app.CloseDocument(w.child);
    w.child = w.app.OpenDocumentFile(elsewhere);
    ASSERT_NE(w.child, nullptr);
    w.view = w.child->DrawingView();
    w.doc = &static_cast<SDocDocument&>(w.child->Document()).Doc();
    t = w.OnlyText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Text(t), kFirstLine + "\r" + kSecondLine);
    // The first installed font stands in for the missing one.
    const std::string replacement = t->Char(13).fontName.GetString();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(std::string(messages.Last().text.GetString()), c.message + replacement);
    for (int i = 13; i <= 16; ++i) EXPECT_EQ(std::string(t->Char(i).fontName.GetString()), replacement) << i;
    for (int i = 0; i < 13; ++i) EXPECT_EQ(std::string(t->Char(i).lf.lfFaceName), "DejaVu Sans") << i;
    for (const auto& [i, was] : {std::pair<int, Matrice>{0, start}, {13, noel}}) {
      EXPECT_NEAR(t->Char(i).transform.m02, was.m02, 1) << i;
      EXPECT_NEAR(t->Char(i).transform.m12, was.m12, 1) << i;
      EXPECT_NEAR(t->Char(i).transform.m11, was.m11, 1e-9) << i;
    }
  }
}


// The program's standard vector font, picked in the font window as a sign
// maker picks it: the letters of a French sign are its own, each accent
// over (or cedilla under) its letter, and each letter stands clear of the
// next one.
TEST(FrenchSignWindow, TheProgramsVectorFontLettersAFrenchSign) {
  SignWindow w("french_sign_vector");
  // The font folder as an installation leaves it.
  const std::filesystem::path folder = CDocFonts::VectorFontFolder();
  std::filesystem::create_directories(folder);
  for (const char* f : {"Helve.vlm", "Helveind.vlm", "WinFile.NAM"})
    std::filesystem::copy_file(fonts::ShippedFontFolder() / f, folder / f,
                               std::filesystem::copy_options::overwrite_existing);
  w.Tool(kTextTool);
  bool listed = false;
  WhenModal<CDlgPolice>([&](CDlgPolice* d) {
    d->VectorButton()->click();
    const QList<QListWidgetItem*> helve = d->FaceList()->findItems("Helve", Qt::MatchExactly);
    listed = !helve.isEmpty();
    if (listed) d->FaceList()->setCurrentItem(helve.front());
    d->SizeEdit()->setText("20");
    d->accept();
  });
  w.Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(listed);
  w.frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.frame));
  w.view->setFocus();
  w.Tool(kTextTool);
  w.Click(QPoint(60, 300));
  const QString letters = QString::fromUtf8("eéèêëaàâoôuûùEÉcçCÇœ€«»");
  w.Type(letters);
  ETextLine* t = w.OnlyText();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->GetCount(), letters.size() + 1);
  ASSERT_FALSE(t->IsTrueTypeChar(0));
  const auto box = [t](int i) {
    CRect b = t->Char(i).box;
    b.NormalizeRect();
    return b;
  };
  const auto at = [&letters](const char* utf8) { return static_cast<int>(letters.indexOf(QString::fromUtf8(utf8))); };
  struct Mark {
    const char* letter;
    const char* base;
    bool above;  // an accent above, or a cedilla below
  };
  const Mark marks[] = {{"é", "e", true}, {"è", "e", true}, {"ê", "e", true}, {"ë", "e", true}, {"à", "a", true},
                        {"â", "a", true}, {"ô", "o", true}, {"û", "u", true}, {"ù", "u", true}, {"É", "E", true},
                        {"ç", "c", false}, {"Ç", "C", false}};
  for (const Mark& m : marks) {
    const CRect letter = box(at(m.letter)), base = box(at(m.base));
    // Drawing units run upwards: the accent raises the top, the cedilla
    // lowers the bottom; the letter itself is as wide as its base.
    if (m.above) {
      EXPECT_GT(letter.bottom, base.bottom + 500) << m.letter;
      EXPECT_NEAR(letter.top, base.top, 100) << m.letter;
    } else {
      EXPECT_LT(letter.top, base.top - 500) << m.letter;
      EXPECT_NEAR(letter.bottom, base.bottom, 100) << m.letter;
    }
    EXPECT_NEAR(letter.Width(), base.Width(), base.Width() / 5) << m.letter;
  }
  for (const char* sign : {"œ", "€", "«", "»"}) {
    EXPECT_GT(box(at(sign)).Width(), 2000) << sign;
    EXPECT_GT(box(at(sign)).Height(), 2000) << sign;
  }
  for (int i = 0; i + 1 < static_cast<int>(letters.size()); ++i)
    EXPECT_LE(box(i).right, box(i + 1).left + 50) << "letter " << i << " runs into the next one";
}

// The lettering size in the font window shows the decimal mark of the
// program's language, and the window opened again shows the size typed.
TEST(FrenchSignWindow, TheLetteringSizeShowsTheDecimalMarkOfTheLanguage) {
  struct Case {
    const char* language;
    const char* typed;
  };
  for (const Case& c : {Case{"fr", "12,5"}, Case{"en", "12.5"}}) {
    SCOPED_TRACE(c.language);
    LanguageForScope lang(c.language);
    SignWindow w(c.language[0] == 'f' ? "lettering_size_fr" : "lettering_size_en");
    w.Tool(kTextTool);
    WhenModal<CDlgPolice>([&](CDlgPolice* d) {
      d->SizeEdit()->setText(c.typed);
      d->accept();
    });
    w.Key(Qt::Key_F, Qt::ControlModifier);
    w.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.frame));
    w.view->setFocus();
    QString shown;
    WhenModal<CDlgPolice>([&](CDlgPolice* d) {
      shown = d->SizeEdit()->text();
      d->reject();
    });
    w.Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(shown.toStdString(), c.typed);
  }
}

}  // namespace french_sign_walk_gui_test
