// The text dialogs and commands: the fast text edition with its unit, case,
// find and file tools, and the text commands of a drawing window driven
// through its menu (new and edited text, text on a circle, the text-on-path
// panel, copies).
#include <gtest/gtest.h>

#include <QLabel>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCursor>
#include <cmath>
#include <fstream>

#include "app/shell/app_settings.h"
#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/shell/profile_port.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "app/shell/texts.h"
#include "color/pen_defaults.h"
#include "document/doc.h"
#include "elements/shape.h"
#include "app/testing/gui_support.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/picture.h"
#include "text/text_line.h"
#include "text/text_paths.h"
#include "text/text_settings.h"
#include "text/vlm_font.h"
#include <QtTest/QTest>
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace text_dialogs_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
using namespace pavrino::app::textdlg;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- helpers without windows

TEST(TextDialogUnits, ConversionsGoThroughInchesAndRound) {
  struct Case {
    double value;
    int from, to;
    double expected;
  } cases[] = {
      {1.0, kInch, kCm, 2.54},     {2.54, kCm, kInch, 1.0},     {1.0, kInch, kPoint, 72.0},
      {0.5, kInch, kPica, 3.0},    {1.0, kInch, kPixel, 96.0},  {10.0, kMm, kCm, 1.0},
      {1.0, kCm, kInch, 0.394},    {0.3, kPoint, kPoint, 1.0},  // rounds to 0 points: 0 becomes 1
      {13.0, kPoint, kPica, 1.0},  {100.0, kPixel, kMm, 26.458},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ConvertUnit(c.value, c.from, c.to, 96.0, 3), c.expected) << c.value << " " << c.from << "->" << c.to;
  // cm -> inch -> cm comes back to the height rounded to the decimals.
  EXPECT_DOUBLE_EQ(ConvertUnit(ConvertUnit(5.0, kCm, kInch, 96.0, 3), kInch, kCm, 96.0, 3), 5.001);
  EXPECT_DOUBLE_EQ(ConvertUnit(ConvertUnit(5.0, kCm, kInch, 96.0, 6), kInch, kCm, 96.0, 6), 5.0);
}

TEST(TextDialogLines, LinesBecomeTextWithCarriageReturns) {
  struct Case {
    QStringList lines;
    const char* expected;
  } cases[] = {
      {{"AB", "", "C"}, "AB\r\rC"},
      {{"AB", "   "}, "AB"},                // blanks after a line go with its break
      {{"AB  ", "C"}, "AB\rC"},             // trailing blanks of a line are trimmed
      {{"", "A"}, "\rA"},                   // an empty first line adds nothing, the next its break
      {{"A", "", ""}, "A\r\r"},             // empty lines at the end stay
      {{QString::fromUtf8("Café")}, "Caf\xE9"},  // Windows-1252 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(TextFromLines(c.lines), CString(c.expected)) << c.lines.join('|').toStdString();
}

TEST(TextDialogFind, WholeWordsAreBoundedByAnythingButLettersAndDigits) {
  const QString text = "Sign, signs and SIGN\nsign_post sign.";
  struct Case {
    int from;
    const char* search;
    bool matchCase, wholeWord;
    int expected;
  } cases[] = {
      {0, "sign", false, false, 0},    // case ignored
      {0, "sign", true, false, 6},     // case kept
      {0, "sign", false, true, 0},     // at the very start, before a comma
      {1, "sign", false, true, 16},    // "signs" is not the word; before a line break
      {17, "sign", false, true, 31},   // "sign_post" is not the word; before the final full stop
      {33, "sign", false, true, -1},
      {0, "SIGN", true, true, 16},
      {0, "", false, false, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindText(text, c.from, c.search, c.matchCase, c.wholeWord), c.expected) << c.search << " from " << c.from;
}

TEST(TextDialogText, BoxTextTakesBothLineBreaksAndWindows1252) {
  EXPECT_EQ(ToBoxText(CString("A\r\nB\rC")), QString("A\nB\nC"));
  EXPECT_EQ(ToBoxText(CString("\x80 \xE9")), QString::fromUtf8("€ é"));
  EXPECT_EQ(FromBoxText(QString::fromUtf8("€ é")), CString("\x80 \xE9"));
}

// ---------------------------------------------------------------- the fast text dialog

struct FastText : ::testing::Test {
  void SetUp() override {
    Prefs().precision = 3;
    Prefs().displayUnit = kInch;
  }
  void TearDown() override {
    SDlgFastTexte::SetFileAsker(nullptr);
    SDlgFastTexte::SetFontChooser(nullptr);
  }
};

TEST_F(FastText, ShowsTheTextInTheSavedUnitAndConvertsOnUnitChange) {
  Sandbox box("fasttext_units");
  ProgramProfile().WriteInt("Preference", "UnitFont", kCm);
  SDlgFastTexte dlg;
  dlg.m_text = "AB\r\nC";
  dlg.m_height = 1.0;
  dlg.OnInitDialog();
  dlg.show();
  EXPECT_EQ(dlg.Edit()->toPlainText(), QString("AB\nC"));
  EXPECT_EQ(dlg.UnitList()->count(), 6);
  EXPECT_EQ(dlg.UnitList()->currentIndex(), kCm);
  EXPECT_EQ(dlg.HeightEdit()->text(), QString("2,54"));
  // Choosing the unit already shown changes nothing, another converts.
  dlg.UnitList()->setCurrentIndex(kCm);
  dlg.OnUnitCloseUp();
  EXPECT_EQ(dlg.HeightEdit()->text(), QString("2,54"));
  dlg.UnitList()->setCurrentIndex(kPoint);
  dlg.OnUnitCloseUp();
  EXPECT_EQ(dlg.HeightEdit()->text(), QString("72"));
  // A height typed before the unit changes is the one converted.
  dlg.HeightEdit()->setText("36");
  dlg.UnitList()->setCurrentIndex(kInch);
  dlg.OnUnitCloseUp();
  EXPECT_EQ(dlg.HeightEdit()->text(), QString("0,5"));
  dlg.reject();
}

TEST_F(FastText, OkGivesTheTextAlignmentAndHeightAndRemembersTheUnit) {
  Sandbox box("fasttext_ok");
  ProgramProfile().WriteInt("Preference", "UnitFont", kInch);
  // Untouched height: the caller's own value comes back.
  {
    SDlgFastTexte dlg;
    dlg.m_height = 0.123456;
    dlg.OnInitDialog();
    dlg.Edit()->setPlainText("Sign\n\n  Shop  \n   ");
    dlg.AlignButton(2)->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_text, CString("Sign\r\r  Shop"));
    ASSERT_EQ(dlg.m_texts.size(), 1u);
    EXPECT_EQ(dlg.m_texts[0], dlg.m_text);
    EXPECT_EQ(dlg.m_alignments, std::vector<int>{2});
    EXPECT_DOUBLE_EQ(dlg.m_height, 0.123456);
  }
  // Typed height in mm comes back in the program's unit; the unit is remembered.
  {
    SDlgFastTexte dlg;
    dlg.m_height = 1.0;
    dlg.OnInitDialog();
    dlg.UnitList()->setCurrentIndex(kMm);
    dlg.OnUnitCloseUp();
    dlg.HeightEdit()->setText("50,8");
    emit dlg.HeightEdit()->textEdited("50,8");
    dlg.AlignButton(1)->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.m_heightEdited, 1);
    EXPECT_DOUBLE_EQ(dlg.m_height, 2.0);
    EXPECT_EQ(dlg.m_alignments, std::vector<int>{3});
    EXPECT_EQ(ProgramProfile().GetInt("Preference", "UnitFont", -1), kMm);
  }
  // A height of 0 is taken as 0.01 before the conversion.
  {
    SDlgFastTexte dlg;
    dlg.OnInitDialog();
    dlg.UnitList()->setCurrentIndex(kInch);
    dlg.OnUnitCloseUp();
    dlg.HeightEdit()->setText("0");
    emit dlg.HeightEdit()->textEdited("0");
    dlg.accept();
    EXPECT_DOUBLE_EQ(dlg.m_height, 0.01);
  }
}

TEST_F(FastText, CancelKeepsTheCallersValuesAndTheSavedUnit) {
  Sandbox box("fasttext_cancel");
  ProgramProfile().WriteInt("Preference", "UnitFont", kCm);
  LOGFONTA lf{};
  SetFaceName(lf, "DejaVu Sans");
  SDlgFastTexte dlg;
  dlg.m_text = "Keep";
  dlg.m_height = 0.5;
  dlg.m_font = lf;
  dlg.OnInitDialog();
  dlg.UnitList()->setCurrentIndex(kPoint);
  dlg.OnUnitCloseUp();
  dlg.Edit()->setPlainText("Changed");
  dlg.reject();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(dlg.m_text, CString("Keep"));
  EXPECT_TRUE(dlg.m_texts.empty());
  EXPECT_FALSE(dlg.m_font.has_value());
  EXPECT_EQ(ProgramProfile().GetInt("Preference", "UnitFont", -1), kCm);
}

TEST_F(FastText, CaseButtonsChangeOnlyTheSelectionAndKeepIt) {
  Sandbox box("fasttext_case");
  SDlgFastTexte dlg;
  dlg.OnInitDialog();
  dlg.show();
  dlg.Edit()->setPlainText(QString::fromUtf8("façade µm end"));
  QTextCursor c = dlg.Edit()->textCursor();
  c.setPosition(0);
  c.setPosition(9, QTextCursor::KeepAnchor);
  dlg.Edit()->setTextCursor(c);
  dlg.OnUpperCase();
  // µ has no capital in Windows-1252: it stays.
  EXPECT_EQ(dlg.Edit()->toPlainText(), QString::fromUtf8("FAÇADE µM end"));
  EXPECT_EQ(dlg.Edit()->textCursor().selectionStart(), 0);
  EXPECT_EQ(dlg.Edit()->textCursor().selectionEnd(), 9);
  dlg.OnLowerCase();
  EXPECT_EQ(dlg.Edit()->toPlainText(), QString::fromUtf8("façade µm end"));
  // Nothing selected: nothing changes.
  c.clearSelection();
  dlg.Edit()->setTextCursor(c);
  dlg.OnUpperCase();
  EXPECT_EQ(dlg.Edit()->toPlainText(), QString::fromUtf8("façade µm end"));
  dlg.reject();
}

TEST_F(FastText, FindSelectsEachMatchInTurnThenStartsAgain) {
  Sandbox box("fasttext_find");
  ScopedMessageRecorder rec;
  SDlgFastTexte dlg;
  dlg.OnInitDialog();
  dlg.show();
  dlg.Edit()->setPlainText("sign\nSigns, sign.");
  dlg.Button(3819)->click();
  CDlgFindText* find = dlg.FindDialog();
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  find->SearchEdit()->setText("sign");
  find->WholeWordBox()->setChecked(true);
  auto selected = [&] {
    const QTextCursor c = dlg.Edit()->textCursor();
    return std::make_pair(c.selectionStart(), c.selectionEnd());
  };
  find->NextButton()->click();
  EXPECT_EQ(selected(), std::make_pair(0, 4));  // at the start, before a line break
  find->NextButton()->click();
  EXPECT_EQ(selected(), std::make_pair(12, 16));  // "Signs" skipped, before the full stop
  EXPECT_EQ(rec.Count(), 0u);
  find->NextButton()->click();
  ASSERT_EQ(rec.Count(), 1u);
  EXPECT_EQ(rec.Last().text, LoadStringId(2708));
  EXPECT_EQ(selected(), std::make_pair(0, 0));
  // A second find box replaces the first; OK closes it.
  dlg.Button(3819)->click();
  QPointer<CDlgFindText> second = dlg.FindDialog();
  EXPECT_NE(second.data(), nullptr);
  dlg.accept();
  EXPECT_TRUE(second.isNull());
}

TEST_F(FastText, OpenInsertsTheFileAndSaveWritesTheBox) {
  Sandbox box("fasttext_files");
  ScopedMessageRecorder rec;
  const fs::path in = box.dir / "in.txt", empty = box.dir / "empty.txt", out = box.dir / "out.txt";
  std::ofstream(in, std::ios::binary) << "first\r\nsecond caf\xE9";
  std::ofstream(empty, std::ios::binary).flush();
  QString next;
  SDlgFastTexte::SetFileAsker([&](QWidget*, bool) { return next; });
  SDlgFastTexte dlg;
  dlg.OnInitDialog();
  dlg.show();
  dlg.Edit()->setPlainText("[]");
  QTextCursor c = dlg.Edit()->textCursor();
  c.setPosition(1);
  dlg.Edit()->setTextCursor(c);
  next = QString::fromStdString(in.string());
  dlg.Button(3829)->click();
  EXPECT_EQ(dlg.Edit()->toPlainText(), QString::fromUtf8("[first\nsecond café\n\n]"));
  // An empty file inserts one line break.
  dlg.Edit()->setPlainText("x");
  next = QString::fromStdString(empty.string());
  dlg.Button(3829)->click();
  EXPECT_EQ(dlg.Edit()->toPlainText().count('\n'), 1);
  // A file that cannot be read is said so, and nothing is inserted.
  next = QString::fromStdString((box.dir / "manquée.txt").string());
  dlg.Button(3829)->click();
  ASSERT_EQ(rec.Count(), 1u);
  EXPECT_NE(rec.Last().text.Find(CString::FromUtf8(AppText(kStrCannotReadFile))), -1);
  EXPECT_NE(rec.Last().text.Find(CString::FromUtf8("manquée.txt")), -1);  // the name as the user sees it
  EXPECT_EQ(dlg.Edit()->toPlainText().count('\n'), 1);
  // Save writes the box as Windows-1252 text and puts the caret at the start.
  dlg.Edit()->setPlainText(QString::fromUtf8("Été\nsign"));
  next = QString::fromStdString(out.string());
  dlg.Button(3204)->click();
  std::ifstream r(out, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(r)), {});
  EXPECT_EQ(written, "\xC9t\xE9\nsign");
  EXPECT_EQ(dlg.Edit()->textCursor().position(), 0);
  // A folder cannot be written: said so.
  next = QString::fromStdString(box.dir.string());
  dlg.Button(3204)->click();
  EXPECT_EQ(rec.Count(), 2u);
  // Cancelled file dialogs do nothing.
  next.clear();
  dlg.Button(3829)->click();
  dlg.Button(3204)->click();
  EXPECT_EQ(rec.Count(), 2u);
  dlg.reject();
}

TEST_F(FastText, AFontPickedNamesItsStyleAndSetsTheHeightFromItsSize) {
  Sandbox box("fasttext_font");
  ProgramProfile().WriteInt("Preference", "UnitFont", kPoint);
  std::vector<ENUMLOGFONTEXA> styles;
  FontServices().EnumFontFaces("DejaVu Sans", styles);
  const ENUMLOGFONTEXA* bold = nullptr;
  for (const ENUMLOGFONTEXA& e : styles)
    if (e.elfLogFont.lfWeight == 700 && !e.elfLogFont.lfItalic && FaceNameOf(e.elfLogFont) == "DejaVu Sans") bold = &e;
  ASSERT_NE(bold, nullptr) << "DejaVu Sans Bold is installed by the setup script";
  int asked = 0;
  SDlgFastTexte::SetFontChooser([&](QWidget*, SDlgFastTexte::FontChoice& choice) {
    ++asked;
    EXPECT_EQ(choice.pointTenths, 360);  // the height shown, in tenths of a point
    choice.font = bold->elfLogFont;
    choice.pointTenths = 540;
    choice.colour = RGB(200, 0, 0);
    return true;
  });
  SDlgFastTexte dlg;
  dlg.m_height = 0.5;
  dlg.OnInitDialog();
  dlg.show();
  dlg.Button(3757)->click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(dlg.m_fontChosen, 1);
  EXPECT_EQ(dlg.m_fontName, CString(bold->elfFullName));
  EXPECT_EQ(dlg.m_fontColor, RGB(200, 0, 0));
  EXPECT_EQ(dlg.HeightEdit()->text(), QString("54"));
  EXPECT_EQ(dlg.Edit()->font().bold(), true);
  dlg.accept();
  EXPECT_EQ(FaceNameOf(dlg.m_chosenFont), CString("DejaVu Sans"));
  EXPECT_EQ(dlg.m_chosenFont.lfWeight, 700);
  EXPECT_EQ(dlg.m_chosenFont.lfHeight, -20);
  EXPECT_DOUBLE_EQ(dlg.m_height, 0.75);  // 54 points in inches
}

// ---------------------------------------------------------------- the commands in a window

// A circle as the circle elements answer the text command.
class TestCircle : public EShape {
 public:
  TestCircle(int l, int b, int r, int t) : EShape(l, b, r, t) { RecalcBounds(0); }
  BOOL IsCircle() override { return 1; }
  SElem* Clone() override {
    CRect b;
    GetBounds(&b, FALSE);
    return new TestCircle(b.left, b.top, b.right, b.bottom);
  }
};

struct TextWindow : ::testing::Test {
  void SetUp() override {
    box = std::make_unique<Sandbox>("text_window_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    app = std::make_unique<COstravineApp>();
    ASSERT_TRUE(app->InitInstance(Quiet()));
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) {
      d->UnitButton(PageUnit::kInch)->click();
      d->WidthEdit()->setText("20");
      d->HeightEdit()->setText("10");
      d->accept();
    });
    app->OnNewDrawing();
    child = app->MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    QApplication::processEvents();
    Prefs().precision = 3;
    Prefs().displayUnit = kInch;
    ProgramProfile().WriteInt("Preference", "UnitFont", kInch);
    CurrentBrush.lbStyle = BS_SOLID;
    ResetTextSettings();
    InitTextFontSettings();
  }
  void TearDown() override {
    if (child) child->Document().SetModified(false);
    if (app && app->MainFrame()) app->MainFrame()->close();
    app.reset();
    box.reset();
  }
  std::vector<ETextLine*> Texts() const {
    std::vector<ETextLine*> out;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased && e->IsTextLine()) out.push_back(e->GetTextLine());
    return out;
  }
  ETextLine* AddText(const char* s, int x, int y) {
    auto* t = new ETextLine();
    const LOGFONTA lf = TextSettings().trueTypeFont;
    t->InitText(s, 0.5, x, y, ScreenMeasureDC(), nullptr, TextSettings().fontName, TextSettings().fontKind, &lf,
                false);
    t->Select(TRUE);
    doc->AddElement(t, true);
    return t;
  }
  std::unique_ptr<Sandbox> box;
  std::unique_ptr<COstravineApp> app;
  CChildFrame* child = nullptr;
  SDoc* doc = nullptr;
};

TEST_F(TextWindow, TheTextMenuOffersTheTextCommands) {
  QMenu* menu = nullptr;
  for (QAction* a : app->MainFrame()->menuBar()->actions())
    if (a->text() == QString::fromStdString(AppText(91004))) menu = a->menu();
  ASSERT_NE(menu, nullptr);
  std::vector<CommandId> ids;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && !a->menu()) ids.push_back(a->data().toUInt());
  std::vector<CommandId> ours;
  for (CommandId id : ids)
    if (id == cmd::kFastText || id == cmd::kWriteOnCircle || id == cmd::kWriteOnPath) ours.push_back(id);
  EXPECT_EQ(ours, (std::vector<CommandId>{cmd::kFastText, cmd::kWriteOnCircle, cmd::kWriteOnPath}));
  QAction* fast = app->MainFrame()->Commands().Action(cmd::kFastText);
  EXPECT_EQ(fast->shortcut().toString(), QString("Ctrl+T"));
  // The text operations reach the active drawing's document.
  ASSERT_NE(ActiveTextDocument, nullptr);
  EXPECT_EQ(ActiveTextDocument(), doc);
  // A character of several contours becomes a picture group of kind 1.
  std::vector<EPath*> contours;
  for (int size : {4000, 2000}) {
    auto* p = new EPath();
    p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine};
    p->m_points = {CPoint(0, 0), CPoint(size, 0), CPoint(size, size), CPoint(0, 0)};
    p->m_closed = 1;
    p->RecalcBounds(0);
    contours.push_back(p);
  }
  CCaractere style;
  style.fillColor = RGB(0, 0, 200);
  style.brushStyle = BS_SOLID;
  style.penStyle = PS_NULL;
  std::unique_ptr<SElem> group(MakeTextPicture(contours, style));
  auto* picture = dynamic_cast<EPicture*>(group.get());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetKind(), 1);
  EXPECT_EQ(picture->GetCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(picture->GetAt(i)->GetBrushColor(), RGB(0, 0, 200));
  for (EPath* p : contours) delete p;
  // Copying a text needs a selected text.
  EXPECT_FALSE(Router().Update(cmd::kCopyText).enabled);
  AddText("A", 10000, 10000);
  EXPECT_TRUE(Router().Update(cmd::kCopyText).enabled);
}

TEST_F(TextWindow, FastTextMakesANewTextAtTheTopOfThePage) {
  WhenModal<SDlgFastTexte>([](SDlgFastTexte* d) {
    d->Edit()->setPlainText("SIGN\nSHOP");
    d->AlignButton(1)->setChecked(true);  // centred on the page
    d->UnitList()->setCurrentIndex(kInch);
    d->OnUnitCloseUp();
    d->HeightEdit()->setText("1");
    emit d->HeightEdit()->textEdited("1");
    d->accept();
  });
  ASSERT_TRUE(Router().Execute(cmd::kFastText));
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  ETextLine* t = texts[0];
  EXPECT_EQ(t->GetString(), CString("SIGN\rSHOP"));
  EXPECT_EQ(t->GetLineCount(), 2);
  EXPECT_TRUE(t->IsSelected());
  CRect b;
  t->GetBounds(&b, FALSE);
  // Within the page, its top a little under the page top, centred.
  EXPECT_LE(b.bottom, doc->m_pageHeight);
  EXPECT_GT(b.bottom, doc->m_pageHeight - 15000);
  EXPECT_NEAR((b.left + b.right) / 2.0, doc->m_pageWidth / 2.0, 200);
  // One inch high: as high as the same text set directly at one inch.
  ETextLine direct;
  const LOGFONTA lf = TextSettings().trueTypeFont;
  direct.InitText("SIGN\rSHOP", 1.0, 0, 0, ScreenMeasureDC(), nullptr, TextSettings().fontName,
                  TextSettings().fontKind, &lf, true);
  CRect d;
  direct.GetBounds(&d, FALSE);
  EXPECT_NEAR(std::abs(b.bottom - b.top), std::abs(d.bottom - d.top), 2);
  EXPECT_NEAR(std::abs(b.right - b.left), std::abs(d.right - d.left), 2);
  // The current text style is back as it was.
  EXPECT_DOUBLE_EQ(TextSettings().height, 1.0);
  // Undo takes it away again.
  EXPECT_TRUE(Router().Execute(cmd::kEditUndo));
  EXPECT_TRUE(Texts().empty());
}

// A tab after three letters: the next multiple of six columns in a text
// being edited, of five in a new one.
TEST_F(TextWindow, FastTextTabsFillToSixColumnsInAnEditedTextAndFiveInANewOne) {
  struct Case {
    bool edited;
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {{true, "ABC\tD", "ABC   D"}, {false, "ABC\tD", "ABC  D"}};
  for (const Case& c : cases) {
    for (SElem* e : doc->m_elements) e->m_erased = 1;
    if (c.edited) AddText("OLD", 20000, 50000);
    WhenModal<SDlgFastTexte>([&](SDlgFastTexte* d) {
      d->Edit()->setPlainText(c.typed);
      d->accept();
    });
    ASSERT_TRUE(Router().Execute(cmd::kFastText));
    ASSERT_EQ(Texts().size(), 1u) << c.edited;
    EXPECT_EQ(Texts()[0]->GetString(), CString(c.stored)) << c.edited;
  }
}

TEST_F(TextWindow, FastTextEditsTheSelectedText) {
  ETextLine* t = AddText("OLD\rTEXT", 20000, 50000);
  t->RecalcBounds(TRUE);
  QString shown;
  WhenModal<SDlgFastTexte>([&](SDlgFastTexte* d) {
    shown = d->Edit()->toPlainText();
    d->Edit()->setPlainText("NEW\tT\nLONGER LINE");
    d->AlignButton(2)->setChecked(true);  // right
    d->accept();
  });
  ASSERT_TRUE(Router().Execute(cmd::kFastText));
  EXPECT_EQ(shown, QString("OLD\nTEXT"));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], t);
  // The tab fills to six columns.
  EXPECT_EQ(t->GetString(), CString("NEW   T\rLONGER LINE"));
  // Right aligned: both lines end at the same x.
  const CRect l0 = t->GetCharsBounds(0, TRUE, FALSE);
  const CRect l1 = t->GetCharsBounds(t->LineStartIndex(2), TRUE, FALSE);
  EXPECT_NEAR(l0.right, l1.right, 300);
  EXPECT_GT(l0.left, l1.left + 2000);
  // One undo step brings the old text back.
  EXPECT_TRUE(Router().Execute(cmd::kEditUndo));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0]->GetString(), CString("OLD\rTEXT"));
}

TEST_F(TextWindow, WritingOnACircleNeedsATextAndACircle) {
  ScopedMessageRecorder rec;
  ETextLine* t = AddText("ROUND", 0, 0);
  ASSERT_TRUE(Router().Execute(cmd::kWriteOnCircle));
  ASSERT_EQ(rec.Count(), 1u);
  EXPECT_EQ(rec.Last().text, LoadStringId(kStrSelectTextAndCircle));
  EXPECT_EQ(t->m_circleRadius, 0.0);

  auto* circle = new TestCircle(40000, 20000, 80000, 60000);  // centre (60000, 40000), radius 20000
  circle->Select(TRUE);
  doc->AddElement(circle, true);
  // Cancel leaves the text straight.
  WhenModal<DDEcritureEnCercle>([](DDEcritureEnCercle* d) { d->reject(); });
  ASSERT_TRUE(Router().Execute(cmd::kWriteOnCircle));
  EXPECT_EQ(t->m_circleRadius, 0.0);
  // Above the circle, outside: the radius box starts at half the circle's width.
  QString radiusShown;
  WhenModal<DDEcritureEnCercle>([&](DDEcritureEnCercle* d) {
    radiusShown = d->RadiusEdit()->text();
    d->Placement(3271)->click();
    d->accept();
  });
  ASSERT_TRUE(Router().Execute(cmd::kWriteOnCircle));
  EXPECT_EQ(radiusShown, QString("2"));
  EXPECT_DOUBLE_EQ(t->m_circleRadius, 20000.0);
  EXPECT_DOUBLE_EQ(t->m_circleX, 60000.0);
  EXPECT_DOUBLE_EQ(t->m_circleY, 40000.0);
  // Every character sits on the circle, over its top half.
  for (int i = 0; i + 1 < t->GetCount(); ++i) {
    double x = 0, y = 0;
    ETextLine::GetCharOrigin(t->Char(i), x, y);
    const double d = std::hypot(x - 60000, y - 40000);
    EXPECT_GE(d, 19999) << i;
    EXPECT_LE(d, 21000) << i;
    EXPECT_GT(y, 40000) << i;
  }
  // Below, inside, upside down: one text height in, the other way round.
  WhenModal<DDEcritureEnCercle>([](DDEcritureEnCercle* d) {
    d->Placement(3273)->click();
    d->accept();
  });
  ASSERT_TRUE(Router().Execute(cmd::kWriteOnCircle));
  EXPECT_LT(t->m_circleRadius, 20000.0);
  EXPECT_GT(t->m_circleRadius, 10000.0);
  EXPECT_EQ(rec.Count(), 1u);
}

// Without one path and one text selected, the panel says what to select in
// the program's language.
TEST_F(TextWindow, TheTextOnPathPanelSaysWhatToSelectInTheProgramsLanguage) {
  FrenchAfter restore;
  ASSERT_TRUE(Router().Execute(cmd::kWriteOnPath));
  DEcritureEnCercle* panel = TextOnPathPanel(app->MainFrame());
  ASSERT_NE(panel, nullptr);
  const struct {
    const char* language;
    int position;
  } cases[] = {{"fr", 2}, {"en", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    ScopedMessageRecorder rec;
    panel->PositionButton(c.position)->click();
    QApplication::processEvents();
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().text, LoadStringIdIn(93314, c.language));
  }
  EXPECT_NE(LoadStringIdIn(93314, "fr"), LoadStringIdIn(93314, "en"));
}

TEST_F(TextWindow, TheTextOnPathPanelOpensOnceAndSendsItsValues) {
  ScopedMessageRecorder rec;
  ASSERT_TRUE(Router().Execute(cmd::kWriteOnPath));
  DEcritureEnCercle* panel = TextOnPathPanel(app->MainFrame());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->PositionButton(0)->isChecked());
  EXPECT_TRUE(panel->DirectionBox()->isChecked());
  ASSERT_TRUE(Router().Execute(cmd::kWriteOnPath));
  EXPECT_EQ(TextOnPathPanel(app->MainFrame()), panel);
  // Without a fitting the panel says what to select.
  panel->PositionButton(2)->click();
  QApplication::processEvents();
  ASSERT_EQ(rec.Count(), 1u);
  EXPECT_EQ(rec.Last().text, LoadStringId(93314));
  // With one, each change sends the values, after the click is handled.
  std::vector<std::tuple<int, int, int, double, double>> sent;
  TextOnPathHandlers().fit = [&](SView&, const DEcritureEnCercle& p) {
    sent.emplace_back(p.m_position, p.m_pathDirection, p.m_inside, p.m_shift, p.m_distance);
    return true;
  };
  panel->PositionButton(3)->click();
  EXPECT_TRUE(sent.empty());
  QApplication::processEvents();
  panel->DirectionBox()->click();
  panel->InsideBox()->click();
  panel->ShiftSpin()->stepBy(5);
  QApplication::processEvents();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], std::make_tuple(3, 1, 0, 0.0, 0.0));
  EXPECT_EQ(sent[3], std::make_tuple(3, 0, 1, 0.05, 0.0));
  EXPECT_EQ(panel->ShiftEdit()->text(), QString("0,05"));
  // Enter in the distance box applies the typed value; elsewhere it closes.
  panel->DistanceEdit()->setFocus();
  panel->m_distanceFocus = 1;
  panel->DistanceEdit()->setText("0.25");
  panel->accept();
  QApplication::processEvents();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_DOUBLE_EQ(std::get<4>(sent[4]), 0.25);
  // Reopened on nothing fitted, the panel is back to its start values.
  ASSERT_TRUE(Router().Execute(cmd::kWriteOnPath));
  EXPECT_TRUE(panel->PositionButton(0)->isChecked());
  EXPECT_EQ(panel->m_pathDirection, 1);
  EXPECT_DOUBLE_EQ(panel->m_shift, 0.0);
  panel->m_shiftFocus = panel->m_distanceFocus = 0;
  panel->accept();
  QApplication::processEvents();
  EXPECT_EQ(TextOnPathPanel(app->MainFrame()), nullptr);
  TextOnPathHandlers() = {};
}

TEST_F(TextWindow, CopiesOfATextGoBelowItAsFarApartAsAsked) {
  ETextLine* t = AddText("COPY", 10000, 60000);
  CRect b;
  t->GetBounds(&b, FALSE);
  WhenModal<CopieTexte>([](CopieTexte* d) {
    EXPECT_EQ(d->CountEdit()->text(), QString("1"));
    // The French window writes the decimal comma and reads it back.
    EXPECT_EQ(d->SpacingEdit()->text(), QString("0,25"));
    d->CountEdit()->setText("2");
    d->SpacingEdit()->setText("0,5");
    d->accept();
  });
  ASSERT_TRUE(Router().Execute(cmd::kCopyText));
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  const int h = b.bottom - b.top;
  std::vector<int> bottoms;
  for (ETextLine* x : texts) {
    CRect r;
    x->GetBounds(&r, FALSE);
    bottoms.push_back(r.top);
    EXPECT_EQ(x->GetString(), CString("COPY"));
  }
  std::sort(bottoms.begin(), bottoms.end());
  EXPECT_EQ(bottoms[2] - bottoms[1], h + 5000);
  EXPECT_EQ(bottoms[1] - bottoms[0], h + 5000);
}

// A text that is no number keeps the copies window open with one "Entrez un
// nombre." and the field as typed: two marks ("1,2,3", "1.2,3") are no
// number, whichever they are. The number typed afterwards, in either mark,
// makes the copies.
TEST_F(TextWindow, CopiesWindowRefusesATextWithTwoDecimalMarks) {
  AddText("COPY", 10000, 60000);
  ScopedMessageRecorder rec;
  struct Case {
    bool count;  // typed in the count, else in the spacing
    const char* typed;
  };
  const Case cases[] = {{false, "1,2,3"}, {false, "1.2,3"}, {false, "1,,2"}, {false, "abc"},
                        {true, "1,2,3"},  {true, "1.2,3"},  {true, ""}};
  int refusals = 0;
  WhenModal<CopieTexte>([&](CopieTexte* d) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.count ? "count " : "spacing ") + c.typed);
      QLineEdit* field = c.count ? d->CountEdit() : d->SpacingEdit();
      const QString kept = field->text();
      field->setText(c.typed);
      rec.Clear();
      d->accept();
      ASSERT_EQ(rec.Count(), 1u);
      EXPECT_EQ(rec.Last().text.ToUtf8(), "Entrez un nombre.");
      EXPECT_TRUE(d->isVisible());
      EXPECT_EQ(field->text(), QString(c.typed));
      ++refusals;
      field->setText(kept);
    }
    d->CountEdit()->setText("1");
    d->SpacingEdit()->setText("0.5");
    rec.Clear();
    d->accept();
    EXPECT_EQ(rec.Count(), 0u);
  });
  ASSERT_TRUE(Router().Execute(cmd::kCopyText));
  EXPECT_EQ(refusals, static_cast<int>(std::size(cases)));
  EXPECT_EQ(Texts().size(), 2u);
}

// The copies window labels its two fields as each language writes a colon:
// "Nombre de copies :" in French, "Number of copies:" in English (it read
// "Number of copies :").
TEST_F(TextWindow, CopiesWindowWritesTheColonAsItsLanguageDoes) {
  AddText("COPY", 10000, 60000);
  struct Case {
    const char* language;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"fr", {"Nombre de copies :", "Espacement entre copies :"}},
      {"en", {"Number of copies:", "Spacing between copies:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    FrenchAfter restore;
    SetStringLanguage(c.language);
    std::vector<std::string> shown;
    WhenModal<CopieTexte>([&](CopieTexte* d) {
      for (QLabel* l : d->findChildren<QLabel*>())
        if (l->isVisibleTo(d)) shown.push_back(l->text().toStdString());
      d->reject();
    });
    ASSERT_TRUE(Router().Execute(cmd::kCopyText));
    EXPECT_EQ(shown, c.labels);
  }
}

TEST_F(TextWindow, ADrawingWithTextIsSavedAndOpenedAgain) {
  ScopedMessageRecorder rec;
  AddText("SAVED\rTEXT", 10000, 40000);
  const fs::path file = box->dir / "text.ovn";
  ASSERT_TRUE(doc->OnSaveDocument(CString(file.string())));
  CChildFrame* reopened = app->OpenDocumentFile(box->dir / "copy.ovn");
  EXPECT_EQ(reopened, nullptr);  // no such file
  EXPECT_EQ(rec.Count(), 1u);
  fs::copy_file(file, box->dir / "copy.ovn");
  reopened = app->OpenDocumentFile(box->dir / "copy.ovn");
  ASSERT_NE(reopened, nullptr);
  SDoc& back = static_cast<SDocDocument&>(reopened->Document()).Doc();
  std::vector<ETextLine*> texts;
  for (SElem* e : back.m_elements)
    if (e->IsTextLine()) texts.push_back(e->GetTextLine());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->GetString(), CString("SAVED\rTEXT"));
  EXPECT_EQ(texts[0]->GetLineCount(), 2);
  EXPECT_EQ(rec.Count(), 1u);
  reopened->Document().SetModified(false);
}

// A vector font of box glyphs for every code, written beside the test.
fs::path WriteBoxFont(const fs::path& folder) {
  const int first = 33, last = 255, count = last - first + 1;
  std::vector<std::int16_t> words = {first, last};
  for (int i = 0; i < count; ++i) words.push_back(9000);
  words.resize(words.size() + 3364, 0);
  std::vector<std::int32_t> index;
  for (int i = 0; i < count; ++i) {
    index.push_back(static_cast<std::int32_t>(words.size()));
    const std::vector<std::int16_t> glyph = {30000, 4064, 5473, 31000, 12000, 5473, 31000, 12000,
                                             17000, 31000, 4064, 17000, 31000, 4064, 5473};
    words.insert(words.end(), glyph.begin(), glyph.end());
  }
  std::ofstream(folder / "Box.vlm", std::ios::binary)
      .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 2));
  std::ofstream(folder / "Boxind.vlm", std::ios::binary)
      .write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size() * 4));
  return folder / "Box.vlm";
}

class AskingServices : public TextFontServices {
 public:
  bool AskMissingVectorFont(const CString& fileName, const CString&, const fs::path&, CString*) override {
    asked.push_back(fileName);
    modalDuringAsk = QApplication::activeModalWidget() != nullptr;
    return false;
  }
  std::vector<CString> asked;
  bool modalDuringAsk = false;
};

TEST_F(TextWindow, AVectorFontMissingWhilePaintingIsAskedForOnceThePaintIsOver) {
  AskingServices services;
  SetFontServices(&services);
  vlm::ResetMissingFontState();
  const fs::path font = WriteBoxFont(box->dir);
  auto* t = new ETextLine();
  const LOGFONTA none{};
  t->InitText("BOX", 1.0, 20000, 50000, ScreenMeasureDC(), nullptr, CString(font.string()), 0, &none, false);
  doc->AddElement(t, true);
  // The font goes away; the glyphs are read again at the next paint, as
  // for a text just read from a file.
  for (CCaractere& c : t->Chars()) c.previewPaths.RemoveAll();
  ETextLine::ReleaseVectorFontTables();
  fs::remove(font);
  fs::remove(box->dir / "Boxind.vlm");
  SViewWidget* view = child->DrawingView();
  view->RedrawAll();
  view->RedrawAll();
  EXPECT_TRUE(services.asked.empty());  // never inside the paint
  (void)QTest::qWaitFor([&] { return !services.asked.empty(); }, 10000);
  ASSERT_EQ(services.asked.size(), 1u);
  EXPECT_EQ(services.asked[0], CString("Box.vlm"));
  // Refused: not asked again at the next paints.
  view->RedrawAll();
  QTest::qWait(250);
  EXPECT_EQ(services.asked.size(), 1u);
  SetFontServices(nullptr);
  vlm::ResetMissingFontState();
}

}  // namespace

}  // namespace text_dialogs_test
