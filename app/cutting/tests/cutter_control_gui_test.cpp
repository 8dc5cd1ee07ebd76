// The cutter driven by hand from the cutting panel: the registration of a
// printed sheet (the Jaguar origin and its micro-adjustment, the Graphtec
// mark reading) with the numbers typed as a sign maker types them, on a
// French desktop and on others, in French and in English. What the cutter
// receives is read back from a pseudo-terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/cut_panel_window.h"
#include "app/testing/cutter_line.h"
#include "app/testing/event_beat.h"
#include "app/testing/gui_support.h"
#include "cutting/engine/cut_env.h"
#include "cutting/engine/output_device.h"
#include "cutting/engine/usb_cutters.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/panel_choice_dialog.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/registre.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace cutter_control_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace {


// The Graphtec USB connection of a cutter whose write pipe is the line
// given and whose read pipe answers `reply`.
class LineUsb : public cutting::UsbBackend {
 public:
  struct Pipe : cutting::OutputDevice {
    Pipe(LineUsb* owner, bool reading) : owner_(owner), reading_(reading) {
      std::string error;
      if (!reading) device_ = cutting::OpenCharacterDevice(owner->line, 2000, &error);
    }
    bool Write(const void* data, size_t size, std::string* error) override {
      return device_ && device_->Write(data, size, error);
    }
    bool Read(void* buffer, size_t max, size_t* got, std::string*) override {
      *got = std::min(max, owner_->reply.size());
      std::copy(owner_->reply.begin(), owner_->reply.begin() + static_cast<long>(*got), static_cast<char*>(buffer));
      return reading_ && *got > 0;
    }
    std::string Describe() const override { return "Graphtec USB on a line"; }
    LineUsb* owner_;
    bool reading_;
    std::unique_ptr<cutting::OutputDevice> device_;
  };
  bool GraphtecLibraryPresent(const std::string&) override { return true; }
  std::unique_ptr<cutting::OutputDevice> GraphtecOpenUsb(const std::string&, int, int b, int) override {
    if (unplugged) return nullptr;
    return std::make_unique<Pipe>(this, b == 1);
  }
  std::string line;
  std::string reply = "0";
  bool unplugged = false;
};

// One cutter of the family given on the port given, and a second one
// after it on the same port when its family is given.
void InstallCutter(const char* family, const std::string& port, const char* secondFamily = nullptr) {
  const auto dir = Folders().program / "cutting";
  std::filesystem::create_directories(dir);
  std::ofstream f(dir / "plotters.cfg", std::ios::binary);
  auto model = [&](const char* name, const char* of) {
    f << "[" << name << "]\n1=" << name << "\n10=40\n11=40\n16=" << of << "\n24=10\n25=" << port
      << "\n26=9600\n27=8\n29=1\n30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n";
  };
  model("Cutter", family);
  if (secondFamily) model("Second cutter", secondFamily);
}

// How the cutter of a panel test is plugged in: down its line; on USB, its
// Graphtec USB connection writing down the line; or down the line with a
// Graphtec USB connection there too, that would answer if it were asked.
enum class Plug { line, usb, lineAndUsb };

// A panel test on a cutter: its sandbox, the drawing's window, the line the
// cutter is on, the messages shown from the opening of the panel on, and
// the panel opened on the cutter.
struct PanelOnACutter {
  explicit PanelOnACutter(const char* sandbox) : box(sandbox) {}
  ~PanelOnACutter() {
    if (plug != Plug::line) cutting::SetUsbBackend(nullptr);
  }
  PanelOnACutter(const PanelOnACutter&) = delete;
  PanelOnACutter& operator=(const PanelOnACutter&) = delete;

  // The drawing's window, shown on the screen when asked; a drawing may be
  // put in it before the panel opens.
  void OpenWindow(bool shown = false) { ASSERT_TRUE(w.Open(shown)); }
  // One cutter of `family` installed and plugged in as said, and the panel
  // opened on it from the menu; the messages are answered in turn with
  // `answers`.
  void OpenPanel(const char* family, Plug how = Plug::line, std::initializer_list<int> answers = {}) {
    ASSERT_FALSE(line.path.empty());
    plug = how;
    if (how != Plug::line) {
      auto owned = std::make_unique<LineUsb>();
      owned->line = line.path;
      cutting::SetUsbBackend(std::move(owned));
    }
    InstallCutter(family, how == Plug::usb ? "USB" : line.path, secondFamily);
    messages.emplace(answers);
    panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
  }
  // Both, on an empty drawing.
  void Open(const char* family, Plug how = Plug::line) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    OpenPanel(family, how);
  }
  // The panel closed with its back button, no message having been shown.
  void CloseQuietly() {
    EXPECT_EQ(messages->Count(), 0u) << (messages->Count() ? messages->Last().text.GetString() : "");
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }

  Sandbox box;
  CutPanelWindow w;
  CutterLine line{300};
  std::optional<ScopedMessageRecorder> messages;
  cutting::CColorCutDialog* panel = nullptr;
  Plug plug = Plug::line;
  // The family of a second cutter installed after the first, if any.
  const char* secondFamily = nullptr;
};

// Every medium of the panel's list taken away as the user does it: each
// name emptied and committed takes its row away.
void RemoveEveryMedium(PanelOnACutter& t) {
  QLineEdit* edit = t.panel->mediaCombo->lineEdit();
  ASSERT_NE(edit, nullptr);
  for (int left = t.panel->mediaCombo->count(); left > 0; --left) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(t.panel->mediaCombo->count(), left - 1);
  }
  ASSERT_LT(t.panel->Panel().MediaIndex(), 0);
}

// The cutter of row `index` chosen in the panel's list from the keyboard.
void ChooseCutter(PanelOnACutter& t, int index) {
  QComboBox* list = t.panel->plotterList;
  list->setFocus();
  QTest::keyClick(list, index > list->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
  Flush();
  ASSERT_EQ(list->currentIndex(), index);
  ASSERT_EQ(t.panel->Panel().SelectedPlotter(), index);
}

// A red rectangle from (left, bottom) to (right, top), in a drawing.
void PutRedRectangle(SDoc* doc, int left, int bottom, int right, int top) {
  auto* rectangle = new EPath();
  rectangle->m_points = {{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}};
  rectangle->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  rectangle->m_closed = 1;
  rectangle->SetPenColor(RGB(255, 0, 0), 0);
  rectangle->RecalcBounds(1);
  doc->m_elements.push_back(rectangle);
}

// A red square one inch up and one inch in, two inches wide, in a drawing.
void PutRedSquare(SDoc* doc) { PutRedRectangle(doc, 10000, 10000, 30000, 30000); }

std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

// A number typed into a field as the user types it, then Tab.
void TypeNumber(QAbstractSpinBox* field, const char* text) {
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Tab);
}

// A click on a check box, on its box.
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2)); }

// The desktop's number format for a scope.
struct DesktopLocale {
  explicit DesktopLocale(const char* name) { QLocale::setDefault(QLocale(name)); }
  ~DesktopLocale() { QLocale::setDefault(before); }
  QLocale before;
};

struct Desktop {
  const char* locale;
  const char* language;
};
const Desktop kDesktops[] = {{"fr_FR", "fr"}, {"en_US", "en"}, {"C", "fr"}, {"de_DE", "en"}};

}  // namespace

// The distances between the marks typed with a comma or a point, on a
// French desktop and on others: the cutter is asked to read marks 7.5 by
// 5.25 inches apart (3810 by 2667 twentieths of a millimetre), never 75 by
// 525.
TEST(CutterControl, MarkDistancesTypedWithACommaOrAPointReachTheCutterAsTyped) {
  FrenchAfter french;
  for (const Desktop& d : kDesktops) {
    for (const char* point : {",", "."}) {
      SCOPED_TRACE(std::string(d.locale) + " " + point);
      DesktopLocale desktop(d.locale);
      SetStringLanguage(d.language);
      PanelOnACutter t("cutter_control_marks");
      ASSERT_NO_FATAL_FAILURE(t.Open("GLGRAPHTEC", Plug::usb));
      cutting::CutEnv().unitMode = 1;  // inches
      t.line.Take();
      ASSERT_TRUE(t.panel->markWidth->isVisible());
      TypeNumber(t.panel->markWidth, (std::string("7") + point + "5").c_str());
      TypeNumber(t.panel->markHeight, (std::string("5") + point + "25").c_str());
      EXPECT_DOUBLE_EQ(t.panel->markWidth->value(), 7.5);
      EXPECT_DOUBLE_EQ(t.panel->markHeight->value(), 5.25);
      QTest::mouseClick(t.panel->readMarks, Qt::LeftButton);
      const std::string etx(1, '\x03');
      EXPECT_EQ(Printable(t.line.Take()), Printable("TB99" + etx + "TB55,1" + etx + "TB23,3810,2667" + etx + "V"));
      t.CloseQuietly();
    }
  }
}

// The micro-adjustment of the Jaguar origin typed with decimals, as a
// comma or a point: 2.7 and -1.2 are kept as 2 and -1, never 27 and -12;
// the origin goes down the line.
TEST(CutterControl, AJaguarMicroAdjustmentTypedWithDecimalsIsKeptAsWholeSteps) {
  FrenchAfter french;
  for (const Desktop& d : kDesktops) {
    for (const char* point : {",", "."}) {
      SCOPED_TRACE(std::string(d.locale) + " " + point);
      DesktopLocale desktop(d.locale);
      SetStringLanguage(d.language);
      PanelOnACutter t("cutter_control_aas");
      ASSERT_NO_FATAL_FAILURE(t.Open("JAGUARIII"));
      cutting::CutEnv().deviceTimeoutMs = 3000;
      t.line.Take();
      ASSERT_TRUE(t.panel->aasButton->isVisible());
      bool shown = false;
      WhenModal<cutting::CCropMark>([&](cutting::CCropMark* dlg) {
        shown = true;
        TypeNumber(dlg->m_microX, (std::string("2") + point + "7").c_str());
        TypeNumber(dlg->m_microY, (std::string("-1") + point + "2").c_str());
        QTest::mouseClick(dlg->okButton, Qt::LeftButton);
      });
      QTest::mouseClick(t.panel->aasButton, Qt::LeftButton);
      EXPECT_TRUE(shown);
      const std::string sent = t.line.Take();
      EXPECT_NE(sent.find("\x1B.D1;0;0:"), std::string::npos) << Printable(sent);
      EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "MicroX", 99), 2);
      EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "MicroY", 99), -1);
      EXPECT_EQ(t.panel->Panel().m_microX, 2);
      EXPECT_EQ(t.panel->Panel().m_microY, -1);
      // The next time the dialog shows the whole steps kept; Cancel sends
      // nothing and keeps them.
      WhenModal<cutting::CCropMark>([&](cutting::CCropMark* dlg) {
        EXPECT_EQ(dlg->m_microX->text(), "2");
        EXPECT_EQ(dlg->m_microY->text(), "-1");
        TypeNumber(dlg->m_microX, "5");
        dlg->reject();
      });
      QTest::mouseClick(t.panel->aasButton, Qt::LeftButton);
      EXPECT_EQ(Printable(t.line.Take()), "");
      EXPECT_EQ(t.panel->Panel().m_microX, 2);
      EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "MicroX", 99), 2);
      t.CloseQuietly();
    }
  }
}

// "Laser Offset" of a Drovast cutter: the laser's offset from the knife,
// 84 and 10 until the user sets it. OK keeps what was typed; the close box
// keeps what the dialog showed; Esc keeps nothing. Nothing goes to the
// cutter. In French and in English.
TEST(CutterControl, TheDrovastLaserOffsetStartsAtTheLasersOwnAndIsKeptAsConfirmed) {
  FrenchAfter french;
  enum class End { ok, closeBox, escape };
  struct Case {
    const char* language;
    End end;
    int storedX, storedY;  // -1: nothing stored
  };
  const Case cases[] = {{"fr", End::ok, 90, 12},       {"en", End::ok, 90, 12},
                        {"fr", End::closeBox, 84, 10}, {"en", End::closeBox, 84, 10},
                        {"fr", End::escape, -1, -1},   {"en", End::escape, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(static_cast<int>(c.end)));
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_laser");
    ASSERT_NO_FATAL_FAILURE(t.Open("DROVAST"));
    cutting::CutEnv().deviceTimeoutMs = 3000;
    t.line.Take();
    ASSERT_TRUE(t.panel->readMarks->isVisible());
    EXPECT_EQ(t.panel->readMarks->text(), "Laser Offset");
    bool shown = false;
    WhenModal<cutting::OFFSETSETUP>([&](cutting::OFFSETSETUP* dlg) {
      shown = true;
      EXPECT_EQ(dlg->m_offsetX->value(), 84);
      EXPECT_EQ(dlg->m_offsetY->value(), 10);
      TypeNumber(dlg->m_offsetX, "90");
      TypeNumber(dlg->m_offsetY, "12");
      switch (c.end) {
        case End::ok: QTest::mouseClick(dlg->okButton, Qt::LeftButton); break;
        case End::closeBox: dlg->close(); break;
        case End::escape: QTest::keyClick(dlg, Qt::Key_Escape); break;
      }
    });
    QTest::mouseClick(t.panel->readMarks, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(cutting::CutEnv().ProfileInt("Settings", "OffsetX", -1), c.storedX);
    EXPECT_EQ(cutting::CutEnv().ProfileInt("Settings", "OffsetY", -1), c.storedY);
    if (c.end == End::ok) {
      EXPECT_EQ(t.panel->Panel().m_offsetX, 90);
      EXPECT_EQ(t.panel->Panel().m_offsetY, 12);
    }
    EXPECT_EQ(Printable(t.line.Take()), "");
    t.CloseQuietly();
  }
}

// A Jaguar cutter on a drawing printed with its four registration marks,
// 5 by 7 inches apart: the panel asks whether the marks align the job. Yes
// brings up the registration dialog as the panel opens, showing the marks'
// offset; its OK gives the cutter the marks' origin (7 inches across, 5 up,
// in 1/40 mm), its Cancel gives it nothing. No asks nothing more. In French
// and in English.
TEST(CutterControl, AJaguarPanelOpenedOnTheDrawingsMarksGivesTheCutterTheirOrigin) {
  FrenchAfter french;
  struct Case {
    const char* language;
    int answer;
    bool confirmed;
    const char* sent;
  };
  const Case cases[] = {{"fr", IDYES, true, "\x1B.D1;7112;5080:"},
                        {"en", IDYES, true, "\x1B.D1;7112;5080:"},
                        {"fr", IDYES, false, ""},
                        {"en", IDNO, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.answer == IDYES ? " yes" : " no") + (c.confirmed ? " OK" : " Cancel"));
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_aas_open");
    ASSERT_NO_FATAL_FAILURE(t.OpenWindow());
    for (int k = 0; k < 4; ++k) {
      auto* mark = new CRegistre();
      mark->m_heightInches = 5;
      mark->m_widthInches = 7;
      t.w.doc->m_elements.push_back(mark);
    }
    cutting::CutEnv().deviceTimeoutMs = 3000;
    int shown = 0;
    WhenModal<cutting::CCropMark>([&](cutting::CCropMark* dlg) {
      ++shown;
      EXPECT_NEAR(dlg->m_offsetX->value(), 7 * cutting::UnitsPerInch(cutting::CutEnv().unitMode), 0.005);
      EXPECT_NEAR(dlg->m_offsetY->value(), 5 * cutting::UnitsPerInch(cutting::CutEnv().unitMode), 0.005);
      if (c.confirmed)
        QTest::mouseClick(dlg->okButton, Qt::LeftButton);
      else
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    ASSERT_NO_FATAL_FAILURE(t.OpenPanel("JAGUARIII", Plug::line, {c.answer}));
    (void)QTest::qWaitFor([&] { return shown > 0; }, c.answer == IDYES ? 3000 : 500);
    ASSERT_EQ(t.messages->Count(), 1u);
    EXPECT_EQ(t.panel->Panel().m_useRegistration, c.answer == IDYES ? 1 : 0);
    EXPECT_EQ(shown, c.answer == IDYES ? 1 : 0);
    const std::string got = t.line.Take();
    if (*c.sent)
      EXPECT_NE(got.find(c.sent), std::string::npos) << Printable(got);
    else
      EXPECT_EQ(Printable(got), "");
    EXPECT_EQ(t.messages->Count(), 1u) << t.messages->Last().text.GetString();
    QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
    Flush();
  }
}

// A Graphtec cutter on a drawing with its four registration marks, 7 by 5
// inches apart: the panel shows the distances, labelled. A distance the
// user corrects stays as typed when a medium is chosen afterwards, and the
// cutter is asked to read the marks at the distances typed.
TEST(CutterControl, MarkDistancesTypedStayWhenAMediumIsChosen) {
  FrenchAfter french;
  struct Case {
    const char* language;
    const char* width;
    const char* height;
  };
  for (const Case& c : {Case{"fr", "Largeur", "Hauteur"}, Case{"en", "Width", "Height"}}) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_marks_media");
    ASSERT_NO_FATAL_FAILURE(t.OpenWindow());
    for (int k = 0; k < 4; ++k) {
      auto* mark = new CRegistre();
      mark->m_heightInches = 5;
      mark->m_widthInches = 7;
      t.w.doc->m_elements.push_back(mark);
    }
    const int unit = g_displayUnit;
    g_displayUnit = 1;  // inches
    t.OpenPanel("GLGRAPHTEC", Plug::usb);
    g_displayUnit = unit;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    t.line.Take();
    EXPECT_DOUBLE_EQ(t.panel->markWidth->value(), 7.0);
    EXPECT_DOUBLE_EQ(t.panel->markHeight->value(), 5.0);
    // Each field is named beside it.
    for (auto [field, name] : {std::pair{t.panel->markWidth, c.width}, std::pair{t.panel->markHeight, c.height}}) {
      QLabel* label = nullptr;
      for (QLabel* l : t.panel->findChildren<QLabel*>())
        if (l->buddy() == field) label = l;
      if (label == nullptr) {
        ADD_FAILURE() << name << " is not named beside its field";
        continue;
      }
      EXPECT_TRUE(label->isVisible()) << name;
      EXPECT_EQ(label->text().remove('&'), QString::fromUtf8(name));
    }
    TypeNumber(t.panel->markWidth, "7,5");
    ASSERT_GE(t.panel->mediaCombo->count(), 2);
    t.panel->mediaCombo->setFocus();
    QTest::keyClick(t.panel->mediaCombo, t.panel->mediaCombo->currentIndex() > 0 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_DOUBLE_EQ(t.panel->markWidth->value(), 7.5);
    EXPECT_DOUBLE_EQ(t.panel->markHeight->value(), 5.0);
    QTest::mouseClick(t.panel->readMarks, Qt::LeftButton);
    const std::string etx(1, '\x03');
    EXPECT_EQ(Printable(t.line.Take()), Printable("TB99" + etx + "TB55,1" + etx + "TB23,3810,2540" + etx + "V"));
    t.CloseQuietly();
  }
}

// A Graphtec cutter's head moves while an arrow is held. The panel closed
// meanwhile, with Esc or its close box, stops the head before the
// connection goes: the cutter receives the stop after the start, standard
// and Pro command sets alike.
TEST(CutterControl, ClosingThePanelWhileAnArrowIsHeldStopsTheHead) {
  struct Case {
    const char* family;
    bool escape;  // else the close box
    std::string start, stop;
  };
  const std::string pro = "\x1B.";
  const Case cases[] = {
      {"GLGRAPHTEC", true, std::string("\x1B\0\x08", 3), std::string("\x1B\0\0", 3)},
      {"GLGRAPHTEC", false, std::string("\x1B\0\x08", 3), std::string("\x1B\0\0", 3)},
      {"GLGRAPHTECPRO", true, pro + "C21;4:", pro + "C21;0:"},
      {"GLGRAPHTECPRO", false, pro + "C21;4:", pro + "C21;0:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + (c.escape ? " Esc" : " close box"));
    PanelOnACutter t("cutter_control_held");
    ASSERT_NO_FATAL_FAILURE(t.Open(c.family, Plug::usb));
    t.line.Take();
    QTest::mousePress(t.panel->jogPlusY, Qt::LeftButton);
    Flush();
    ASSERT_EQ(t.panel->jogPlusY->m_held, 1);
    EXPECT_EQ(Printable(t.line.Take()), Printable(c.start));
    if (c.escape)
      QTest::keyClick(t.panel, Qt::Key_Escape);
    else
      t.panel->close();
    Flush();
    EXPECT_EQ(t.w.Panel() == nullptr || !t.w.Panel()->isVisible(), true) << "the panel closed";
    EXPECT_EQ(Printable(t.line.Take()), Printable(c.stop));
    EXPECT_EQ(t.messages->Count(), 0u) << (t.messages->Count() ? t.messages->Last().text.GetString() : "");
  }
}

// The cutting panel's own questions and messages come from the string
// tables in the program's language: the Jaguar's question about the
// drawing's registration marks, a panel with no cutter installed, and
// "Sélection seulement" ticked with nothing selected.
TEST(CutterControl, ThePanelsQuestionsAndMessagesAreInTheProgramsLanguage) {
  FrenchAfter french;
  struct Case {
    const char* language;
    const char* marks;  // a part of the registration question
    const char* noCutter;
    const char* nothingSelected;
  };
  const Case cases[] = {
      {"fr", "rep\xC3\xA8res d'alignement", "Aucun d\xC3\xA9" "coupeur de s\xC3\xA9lectionn\xC3\xA9.",
       "Aucune s\xC3\xA9lection!"},
      {"en", "Registration marks", "No plotter selected", "Nothing selected !"},
  };
  auto text = [](const ScopedMessageRecorder& m, size_t i) {
    return i < m.Count() ? m.Messages()[i].text.ToUtf8() : std::string("(none)");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    {
      // A Jaguar cutter on a drawing with its four marks: the question,
      // answered No.
      PanelOnACutter t("cutter_control_lang_marks");
      ASSERT_NO_FATAL_FAILURE(t.OpenWindow());
      for (int k = 0; k < 4; ++k) {
        auto* mark = new CRegistre();
        mark->m_heightInches = 5;
        mark->m_widthInches = 7;
        t.w.doc->m_elements.push_back(mark);
      }
      ASSERT_NO_FATAL_FAILURE(t.OpenPanel("JAGUARIII", Plug::line, {IDNO}));
      ASSERT_EQ(t.messages->Count(), 1u);
      EXPECT_NE(text(*t.messages, 0).find(c.marks), std::string::npos) << text(*t.messages, 0);
      EXPECT_EQ(text(*t.messages, 0), LoadStringIdIn(2183001, c.language).ToUtf8());
      EXPECT_EQ(t.messages->Messages()[0].type & MB_YESNO, static_cast<UINT>(MB_YESNO));
      // "Sélection seulement" with nothing selected.
      Tick(t.panel->selectionOnly);
      Flush();
      EXPECT_FALSE(t.panel->selectionOnly->isChecked());
      EXPECT_EQ(text(*t.messages, 1), c.nothingSelected);
      EXPECT_EQ(text(*t.messages, 1), LoadStringIdIn(2448, c.language).ToUtf8());
      QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
      Flush();
    }
    {
      // No cutter installed: the panel says so.
      Sandbox box("cutter_control_lang_none");
      CutPanelWindow w;
      ASSERT_TRUE(w.Open());
      const auto dir = Folders().program / "cutting";
      std::filesystem::create_directories(dir);
      std::ofstream(dir / "plotters.cfg", std::ios::binary) << "";
      ScopedMessageRecorder messages;
      // The cutter set-up follows, closed unchanged.
      bool setup = false;
      WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
        setup = true;
        dlg->reject();
      });
      w.OpenPanel();
      EXPECT_TRUE(setup);
      ASSERT_GE(messages.Count(), 1u);
      EXPECT_EQ(text(messages, messages.Count() - 1), c.noCutter);
      EXPECT_EQ(text(messages, messages.Count() - 1), LoadStringIdIn(2658, c.language).ToUtf8());
    }
  }
}

// A new user's serial cutter (HP-GL, Roland, GP-GL on a line): its head is
// not moved by the panel's arrows and its marks are not read by "Lecture
// registre", which talk to a Graphtec cutter over USB. They are shown
// unavailable, and a click on them sends nothing and says nothing (each
// click said "Plotter usb Error " and went through the USB library). Set
// on USB from the panel's set-up button, the cutter has them at once. In
// French and in English.
TEST(CutterControl, ASerialCuttersArrowsAndMarkReadingAreUnavailableAndSayNothing) {
  FrenchAfter french;
  struct Case {
    const char* language;
    const char* family;
  };
  const Case cases[] = {{"fr", "HPGL"}, {"en", "HPGL"}, {"fr", "ROLAND"}, {"en", "GRAPHTEC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.family);
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_serial_arrows");
    // A Graphtec USB connection would answer if it were asked.
    ASSERT_NO_FATAL_FAILURE(t.Open(c.family, Plug::lineAndUsb));
    cutting::CutEnv().deviceTimeoutMs = 3000;
    t.line.Take();
    for (cutting::CButtonUp* arrow : {t.panel->jogPlusY, t.panel->jogMinusY, t.panel->jogPlusX, t.panel->jogMinusX}) {
      EXPECT_TRUE(arrow->isVisible());
      EXPECT_FALSE(arrow->isEnabled()) << arrow->objectName().toStdString();
      QTest::mouseClick(arrow, Qt::LeftButton);
      Flush();
      EXPECT_EQ(arrow->m_held, 0);
    }
    EXPECT_FALSE(t.panel->readMarks->isEnabled());
    QTest::mouseClick(t.panel->readMarks, Qt::LeftButton);
    Flush();
    EXPECT_FALSE(t.panel->Panel().UsbOpen());
    EXPECT_EQ(Printable(t.line.Take()), "");
    EXPECT_EQ(t.messages->Count(), 0u) << (t.messages->Count() ? t.messages->Last().text.GetString() : "");

    // The cutter set on USB from the panel's own set-up button: the arrows
    // and the mark reading are there at once.
    bool setUp = false;
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
      const int usb = dlg->port->findData("USB");
      setUp = usb >= 0;
      dlg->port->setCurrentIndex(usb);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(t.panel->plotterSetting, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(setUp);
    // Told the orientation once on USB, as when the panel opens on it.
    EXPECT_EQ(Printable(t.line.Take()), Printable(std::string("FN1\x03\x03")));
    for (cutting::CButtonUp* arrow : {t.panel->jogPlusY, t.panel->jogMinusY, t.panel->jogPlusX, t.panel->jogMinusX})
      EXPECT_TRUE(arrow->isEnabled()) << arrow->objectName().toStdString();
    EXPECT_TRUE(t.panel->readMarks->isEnabled());
    QTest::mousePress(t.panel->jogPlusY, Qt::LeftButton);
    Flush();
    QTest::mouseRelease(t.panel->jogPlusY, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Printable(t.line.Take()), Printable(std::string("\x1B\0\x08\x1B\0\0", 6)));
    QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
    Flush();
  }
}

// A Graphtec cutter on a serial line set on USB from the panel's own set-up
// button is told the orientation ticked at once, as the panel tells a
// cutter it opens on over USB ("FN0" landscape, "FN1" portrait); it was
// told only once the panel was opened again. The Graphtec Pro cutters take
// their orientation from their own window, neither at opening nor then.
TEST(CutterControl, ACutterSetOnUsbFromThePanelIsToldTheOrientationTicked) {
  FrenchAfter french;
  struct Case {
    const char* language;
    const char* family;
    bool landscape;
    std::string expected;
  };
  const Case cases[] = {{"fr", "GRAPHTEC", true, "FN0\x03\x03"},
                        {"en", "GRAPHTEC", false, "FN1\x03\x03"},
                        {"en", "HPGL", true, "FN0\x03\x03"},
                        {"fr", "GLGRAPHTECPRO", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.family + (c.landscape ? " landscape" : " portrait"));
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_usb_orientation");
    ASSERT_NO_FATAL_FAILURE(t.Open(c.family, Plug::lineAndUsb));
    cutting::CutEnv().deviceTimeoutMs = 3000;
    if (t.panel->landscape->isVisible() && t.panel->landscape->isChecked() != c.landscape) Tick(t.panel->landscape);
    Flush();
    EXPECT_EQ(Printable(t.line.Take()), "") << "nothing goes down a serial line at opening";
    bool setUp = false;
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
      const int usb = dlg->port->findData("USB");
      setUp = usb >= 0;
      dlg->port->setCurrentIndex(usb);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(t.panel->plotterSetting, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(setUp);
    EXPECT_EQ(Printable(t.line.Take()), Printable(c.expected));
    // Set up again on the same port: nothing more.
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) { QTest::mouseClick(dlg->okButton, Qt::LeftButton); });
    QTest::mouseClick(t.panel->plotterSetting, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Printable(t.line.Take()), "");
    t.CloseQuietly();
  }
}

// A Graphtec cutter on a serial line: its arrows and "Lecture registre",
// shown unavailable, say why as the mouse rests on them and where the port
// is chosen. Set on USB from the panel's set-up button, the arrows name
// their direction again and the mark reading says nothing more. In French
// and in English.
TEST(CutterControl, TheArrowsAndMarkReadingOfACutterOffUsbSayWhyTheyAreUnavailable) {
  FrenchAfter french;
  struct Case {
    const char* language;
    const char* arrows;
    const char* marks;
    const char* up;  // the up arrow's own tip
  };
  const Case cases[] = {
      {"fr",
       "Les fl\xC3\xA8" "ches ne d\xC3\xA9placent la t\xC3\xAAte que d'un d\xC3\xA9" "coupeur branch\xC3\xA9 en USB. "
       "Choisissez le port USB du d\xC3\xA9" "coupeur par \xC2\xAB Plotter setting \xC2\xBB.",
       "Les rep\xC3\xA8res ne se lisent que par la connexion USB du d\xC3\xA9" "coupeur. "
       "Choisissez le port USB du d\xC3\xA9" "coupeur par \xC2\xAB Plotter setting \xC2\xBB.",
       "D\xC3\xA9placer la t\xC3\xAAte du d\xC3\xA9" "coupeur vers le haut"},
      {"en",
       "The arrows move the head of a cutter connected by USB only. Choose the cutter's USB port with \"Plotter "
       "setting\".",
       "The marks are read over the cutter's USB connection only. Choose the cutter's USB port with \"Plotter "
       "setting\".",
       "Move the cutter head up"},
  };
  // The tip shown as the mouse rests on the control.
  auto tipShown = [](QWidget* control) {
    QToolTip::hideText();
    const QPoint at = control->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &hover);
    const std::string text = QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string("(none)");
    QToolTip::hideText();
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_off_usb_tips");
    ASSERT_NO_FATAL_FAILURE(t.OpenWindow(true));
    ASSERT_NO_FATAL_FAILURE(t.OpenPanel("GLGRAPHTEC", Plug::lineAndUsb));
    for (cutting::CButtonUp* arrow : {t.panel->jogPlusY, t.panel->jogMinusY, t.panel->jogPlusX, t.panel->jogMinusX}) {
      SCOPED_TRACE(arrow->objectName().toStdString());
      ASSERT_FALSE(arrow->isEnabled());
      EXPECT_EQ(arrow->toolTip().toStdString(), c.arrows);
      EXPECT_EQ(tipShown(arrow), c.arrows);
    }
    ASSERT_TRUE(t.panel->readMarks->isVisible());
    ASSERT_FALSE(t.panel->readMarks->isEnabled());
    EXPECT_EQ(t.panel->readMarks->toolTip().toStdString(), c.marks);
    EXPECT_EQ(tipShown(t.panel->readMarks), c.marks);

    // On USB: the arrows' own tips, and none on the mark reading.
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
      dlg->port->setCurrentIndex(dlg->port->findData("USB"));
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(t.panel->plotterSetting, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(t.panel->jogPlusY->isEnabled());
    EXPECT_EQ(t.panel->jogPlusY->toolTip().toStdString(), c.up);
    EXPECT_EQ(t.panel->jogMinusX->toolTip(), StringIdText(cutting::kIdsLabelBase + cutting::kIdcJogMinusX));
    ASSERT_TRUE(t.panel->readMarks->isEnabled());
    EXPECT_EQ(t.panel->readMarks->toolTip(), "");
    EXPECT_EQ(t.messages->Count(), 0u) << (t.messages->Count() ? t.messages->Last().text.GetString() : "");
    t.line.Take();
    QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
    Flush();
  }
}

// The cutting panel opened for the first time chooses the second medium of
// the cutter's list, as the panel has always done when no medium was kept:
// its name shows, and its pressure, speed and knife offset are the panel's.
// The medium the user chooses is the one shown at the next opening. In
// French and in English.
TEST(CutterControl, TheMediaListOpensOnAMediumWhoseSettingsThePanelShows) {
  FrenchAfter french;
  struct Case {
    const char* language;
    const char* second;
    const char* third;
  };
  const Case cases[] = {
      {"fr", "Cartonette Bazzil c\xC3\xB4t\xC3\xA9 relief vers le haut", "Papier d'impression support moyen "},
      {"en", "Card Stock bazzil rough side up weight", "Card Stock medium weight"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_first_media");
    ASSERT_NO_FATAL_FAILURE(t.Open("HPGL"));
    ASSERT_GE(t.panel->mediaCombo->count(), 3);
    EXPECT_EQ(t.panel->mediaCombo->currentIndex(), 1);
    EXPECT_EQ(t.panel->mediaCombo->currentText().toStdString(), c.second);
    // Its settings: speed 1, pressure 30, knife offset 18.
    EXPECT_EQ(t.panel->pressureSlider->value(), 30);
    EXPECT_EQ(t.panel->speedSlider->value(), 1);
    EXPECT_EQ(t.panel->knifeOffset->value(), 18);
    EXPECT_EQ(t.panel->Panel().m_jobKnifeOffset, 18);
    // The third one chosen with the keyboard is there at the next opening.
    t.panel->mediaCombo->setFocus();
    QTest::keyClick(t.panel->mediaCombo, Qt::Key_Down);
    Flush();
    EXPECT_EQ(t.panel->mediaCombo->currentText().toStdString(), c.third);
    QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
    Flush();
    t.panel = t.w.OpenPanel();
    ASSERT_NE(t.panel, nullptr);
    EXPECT_EQ(t.panel->mediaCombo->currentIndex(), 2);
    EXPECT_EQ(t.panel->mediaCombo->currentText().toStdString(), c.third);
    t.CloseQuietly();
  }
}

// Speed and pressure moved from the keyboard or with the mouse wheel are
// kept as a mouse release keeps them: in the medium's row, there at the
// next opening of the panel, at the value the slider showed.
TEST(CutterControl, SlidersMovedFromTheKeyboardOrTheWheelAreKeptInTheMediumsRow) {
  FrenchAfter french;
  struct Way {
    const char* name;
    void (*move)(QSlider* slider, bool up);
  };
  const Way ways[] = {
      {"arrow keys",
       [](QSlider* slider, bool up) {
         slider->setFocus();
         for (int i = 0; i < 2; ++i) QTest::keyClick(slider, up ? Qt::Key_Right : Qt::Key_Left);
       }},
      {"wheel",
       [](QSlider* slider, bool up) {
         // One notch over the slider, away from or towards the user.
         const QPoint at = slider->rect().center();
         QWheelEvent wheel(QPointF(at), QPointF(slider->mapToGlobal(at)), QPoint(), QPoint(0, up ? 120 : -120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(slider, &wheel);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    PanelOnACutter t("cutter_control_sliders_moved");
    ASSERT_NO_FATAL_FAILURE(t.Open("HPGL"));
    ASSERT_GE(t.panel->Panel().MediaIndex(), 0);
    const int medium = t.panel->mediaCombo->currentIndex();
    std::vector<int> moved;
    for (QSlider* slider : {t.panel->speedSlider, t.panel->pressureSlider}) {
      const int opened = slider->value();
      way.move(slider, opened < slider->maximum());
      Flush();
      ASSERT_NE(slider->value(), opened);
      moved.push_back(slider->value());
    }
    QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
    Flush();
    t.panel = t.w.OpenPanel();
    ASSERT_NE(t.panel, nullptr);
    EXPECT_EQ(t.panel->mediaCombo->currentIndex(), medium);
    EXPECT_EQ(t.panel->speedSlider->value(), moved[0]);
    EXPECT_EQ(t.panel->pressureSlider->value(), moved[1]);
    t.CloseQuietly();
  }
}

// A drawing 140 inches wide cut on the ZEPHRA cutter, whose stream holds
// at most 131071 steps: the cut is refused before anything goes down the
// line, and the user is told why in the program's language.
TEST(CutterControl, AJobTooLargeForTheZephraCutterIsRefusedInTheProgramsLanguage) {
  FrenchAfter french;
  struct Case {
    const char* language;
    const char* says;
  };
  const Case cases[] = {
      {"fr", "Le travail est trop grand pour ce d\xC3\xA9" "coupeur (131071 pas au plus)."},
      {"en", "The job is too large for this cutter (at most 131071 steps)."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    Sandbox box("cutter_control_zephra_large");
    CutPanelWindow w;
    ASSERT_TRUE(w.Open());
    // A band 140 inches long and 5 inches high, along the roll.
    PutRedRectangle(w.doc, 10000, 10000, 1410000, 60000);
    // A panel asked for is the first one.
    WhenModal<cutting::GetPannel>([](cutting::GetPannel* dlg) {
      if (dlg->m_list->count() > 0) dlg->m_list->setCurrentRow(0);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    CutterLine line(300);
    ASSERT_FALSE(line.path.empty());
    {
      const auto dir = Folders().program / "cutting";
      std::filesystem::create_directories(dir);
      std::ofstream f(dir / "plotters.cfg", std::ios::binary);
      f << "[ZEPHRA]\n1=ZEPHRA\n10=40\n11=40\n16=ZEPHRA\n24=2000\n25=" << line.path
        << "\n26=9600\n27=8\n29=1\n30=NONE\n40=U%x,%y\n41=D%x,%y\n";
    }
    ScopedMessageRecorder messages;
    cutting::CColorCutDialog* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    cutting::CutEnv().deviceTimeoutMs = 3000;
    line.Take();
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    Flush();
    EXPECT_EQ(Printable(line.Take()), "");
    ASSERT_GE(messages.Count(), 1u);
    EXPECT_EQ(messages.Messages()[0].text.ToUtf8(), c.says);
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
}


// The language changed while the panel is open: a cut to a cutter that is
// not plugged in tells why in the language of the moment, every line of
// it (the port's reason was in the language the panel opened in).
TEST(CutterControl, ACutFailingAfterALanguageChangeSaysWhyInTheNewLanguage) {
  FrenchAfter french;
  struct Case {
    const char* opened;
    const char* then;
    const char* reason;  // a part of the port's line
  };
  const Case cases[] = {{"fr", "en", "this device does not exist on this computer"},
                        {"en", "fr", "ce p\xC3\xA9riph\xC3\xA9rique n'existe pas sur cet ordinateur"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.opened) + " then " + c.then);
    SetStringLanguage(c.opened);
    Sandbox box("cutter_control_language_change");
    CutPanelWindow w;
    ASSERT_TRUE(w.Open());
    PutRedSquare(w.doc);
    InstallCutter("HPGL", "/dev/pavrino-cutter-not-plugged-in");
    ScopedMessageRecorder messages;
    cutting::CColorCutDialog* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    if (panel->toFile->isChecked()) Tick(panel->toFile);
    ASSERT_FALSE(panel->toFile->isChecked());
    SetStringLanguage(c.then);
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    Flush();
    ASSERT_GE(messages.Count(), 1u);
    const std::string said = messages.Messages()[0].text.ToUtf8();
    EXPECT_EQ(said.rfind(LoadStringIdIn(2483, c.then).ToUtf8(), 0), 0u) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_NE(said.find(LoadStringIdIn(98911, c.then).ToUtf8()), std::string::npos) << said;
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
}

// The arrows of each family cutter clicked in turn on its panel, as the
// user clicks them: down first (the head is where it started), up, down,
// right and left. An arrow whose step leaves the button unmarked takes it
// again at the release, so that its click moves the head two steps; the
// steps back go once and never below the start. What the line receives is
// each step's command between the family's start and end strings.
TEST(CutterControl, EachFamilyCuttersArrowClickMovesTheHeadByItsSteps) {
  FrenchAfter french;
  const std::string up = "IN;LT;SP1;\r\nPU;PR0,200;", down = "IN;LT;SP1;\r\nPU;PR0,-200;";
  const std::string right = "IN;LT;SP1;\r\nPU;PR200,0;", left = "IN;LT;SP1;\r\nPU;PR-200,0;";
  struct Click {
    const char* arrow;  // the button's object name
    std::vector<std::string> steps;
    int totalX, totalY;  // the head's distance from the start after the click
  };
  struct Case {
    const char* family;
    const char* language;
    std::vector<Click> clicks;
  };
  const std::vector<Click> plain = {{"jogMinusY", {}, 0, 0},
                                    {"jogPlusY", {up, up}, 0, 400},
                                    {"jogMinusY", {down}, 0, 200},
                                    {"jogPlusX", {right, right}, 400, 200},
                                    {"jogMinusX", {left, left}, 0, 200},
                                    {"jogMinusX", {}, 0, 200}};
  const std::vector<Click> redsail = {{"jogMinusY", {"PU;PR0,-200;!PG; "}, 0, 0},
                                      {"jogPlusY", {"PU;PR0,200;!PG; ", "PU;PR0,200;!PG; "}, 0, 400},
                                      {"jogMinusY", {"PU;PR0,-200;!PG; "}, 0, 200},
                                      {"jogPlusX", {"PU-200,0;!PG; "}, -200, 200},
                                      {"jogMinusX", {"PU200,0;!PG; ", "PU200,0;!PG; "}, 200, 200}};
  // (The other cutters of the driver group print through their print
  // queue, not down a line.)
  const Case cases[] = {
      {"REFINE", "fr", plain}, {"CREATIVEPRO", "en", plain}, {"REDSAIL", "fr", redsail}, {"REDSAIL", "en", redsail}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + c.language);
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_family_arrows");
    ASSERT_NO_FATAL_FAILURE(t.Open(c.family));
    cutting::CutEnv().deviceTimeoutMs = 3000;
    t.line.Take();
    // What the family's start and end put around one command, with the
    // pressure and speed the panel shows.
    t.panel->ReadControls();
    cutting::CutEnv().WriteProfileInt("Cut", "SkipMini", 1);
    t.panel->Panel().SendDirect("");
    cutting::CutEnv().WriteProfileInt("Cut", "SkipMini", 0);
    const std::string frame = t.line.Take();
    for (const Click& click : c.clicks) {
      SCOPED_TRACE(click.arrow);
      cutting::CButtonUp* arrow = nullptr;
      for (cutting::CButtonUp* b : {t.panel->jogPlusY, t.panel->jogMinusY, t.panel->jogPlusX, t.panel->jogMinusX})
        if (b->objectName() == click.arrow) arrow = b;
      ASSERT_NE(arrow, nullptr);
      ASSERT_TRUE(arrow->isVisible());
      ASSERT_TRUE(arrow->isEnabled());
      QTest::mouseClick(arrow, Qt::LeftButton);
      Flush();
      std::string expected;
      for (const std::string& step : click.steps) expected += frame + step;
      EXPECT_EQ(Printable(t.line.Take()), Printable(expected));
      EXPECT_EQ(arrow->m_held, 0) << "the button is let go";
      EXPECT_EQ(t.panel->Panel().m_jogTotalX, click.totalX);
      EXPECT_EQ(t.panel->Panel().m_jogTotalY, click.totalY);
    }
    EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "SkipMini", -1), 0);
    t.CloseQuietly();
  }
}

// The cutter set-up window, once it opens, answered with OK, its port
// changed to `line` first when one is given; `setUp` tells it opened.
void AnswerSetUp(const std::string& line, bool& setUp) {
  WhenModal<cutting::CSetupPlotter>([line, &setUp](cutting::CSetupPlotter* dlg) {
    if (!line.empty()) dlg->port->setEditText(QString::fromStdString(line));
    setUp = true;
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
}

// The cutter set-up window, once it opens, left with Escape; `setUp`
// tells it opened.
void CancelSetUp(bool& setUp) {
  WhenModal<cutting::CSetupPlotter>([&setUp](cutting::CSetupPlotter* dlg) {
    setUp = true;
    QTest::keyClick(dlg, Qt::Key_Escape);
  });
}

// A red square in the drawing of the panel's window, the cutter of
// `family` installed on USB (its USB connection writing down the test's
// line) or on that line itself, and the panel opened on it, its "to file"
// box cleared; the arrow moves the head up on that first line.
void OpenOnARedSquare(PanelOnACutter& t, const char* family, bool fromUsb) {
  ASSERT_NO_FATAL_FAILURE(t.OpenWindow());
  PutRedSquare(t.w.doc);
  ASSERT_NO_FATAL_FAILURE(t.OpenPanel(family, fromUsb ? Plug::usb : Plug::lineAndUsb));
  cutting::CColorCutDialog* panel = t.panel;
  cutting::CutEnv().deviceTimeoutMs = 3000;
  if (panel->toFile->isChecked()) Tick(panel->toFile);
  ASSERT_FALSE(panel->toFile->isChecked());
  t.line.Take();
  ASSERT_TRUE(panel->jogPlusY->isEnabled());
  QTest::mouseClick(panel->jogPlusY, Qt::LeftButton);
  Flush();
  ASSERT_FALSE(t.line.Take().empty()) << "the arrow moves the cutter on its first line";
}

// A cutter moved to another line with the panel's "Plotter setting": a
// Graphtec cutter from USB to a serial line, a Refine cutter from one
// serial line to another. The next cut goes down the line chosen and
// nothing more down the one left; the cutter is set up again for its new
// port: a Graphtec cutter off USB has its arrows unavailable, and the head
// of the cutter on the new line is at its start, so that the down arrow
// does not take it below.
TEST(CutterControl, ACutterMovedToAnotherLineCutsDownItAndIsSetUpForIt) {
  FrenchAfter french;
  struct Case {
    const char* family;
    const char* language;
    bool fromUsb;
    const char* draw;  // how the family's language draws the square
  };
  const Case cases[] = {
      {"GRAPHTEC", "fr", true, "E2032,0,0,2032,-2032,0,0,-2032"}, {"GRAPHTEC", "en", true, "E2032,0,0,2032,-2032,0,0,-2032"},
      {"REFINE", "fr", false, "PD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + c.language);
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_moved_line");
    CutterLine after(300);
    ASSERT_FALSE(after.path.empty());
    ASSERT_NO_FATAL_FAILURE(OpenOnARedSquare(t, c.family, c.fromUsb));
    CutterLine& before = t.line;

    bool setUp = false;
    AnswerSetUp(after.path, setUp);
    QTest::mouseClick(t.panel->plotterSetting, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(setUp);
    EXPECT_EQ(t.panel->Panel().Plotter(t.panel->Panel().SelectedPlotter())[25], after.path);
    EXPECT_EQ(t.panel->Panel().m_jogTotalX, 0);
    EXPECT_EQ(t.panel->Panel().m_jogTotalY, 0);
    if (c.fromUsb) {
      EXPECT_FALSE(t.panel->jogPlusY->isEnabled()) << "a Graphtec cutter off USB has no arrows";
    } else {
      // The head on the new line is at its start: down goes nowhere.
      QTest::mouseClick(t.panel->jogMinusY, Qt::LeftButton);
      Flush();
      EXPECT_EQ(Printable(after.Take()), "");
    }
    QTest::mouseClick(t.panel->cutButton, Qt::LeftButton);
    Flush();
    EXPECT_EQ(t.panel->LastResult(), cutting::CColorCut::RunResult::sent) << t.panel->Panel().LastError();
    const std::string cut = after.Take();
    EXPECT_NE(cut.find(c.draw), std::string::npos) << Printable(cut);
    EXPECT_EQ(Printable(before.Take()), "") << "nothing more down the line left";
    t.CloseQuietly();
  }
}

// The material width typed in the panel outlives "Plotter setting": the
// cutter read again after the set-up, on its line or moved to another one,
// is the same cutter on the same roll. The panels and the panel choice of
// the next cut still take the width typed, not the model's 12 inches.
TEST(CutterControl, TheMaterialWidthTypedStaysAfterPlotterSetting) {
  FrenchAfter french;
  struct Case {
    const char* family;
    const char* language;
    bool moved;  // the set-up puts the cutter on another line
  };
  const Case cases[] = {{"REFINE", "fr", true}, {"REFINE", "en", false}, {"GRAPHTEC", "fr", false},
                        {"GRAPHTEC", "en", true}};
  auto lines = [](const QListWidget* list) {
    std::vector<QString> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text());
    return out;
  };
  // A square 2 inches high whose top is 3 inches up: two rows of panels on
  // a roll 2 inches wide, none on the model's 12 inches.
  const std::vector<QString> twoRows{"101", "201"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + c.language + (c.moved ? " moved" : " kept"));
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_width_kept");
    ASSERT_NO_FATAL_FAILURE(t.OpenWindow());
    PutRedSquare(t.w.doc);
    CutterLine after(300);
    ASSERT_FALSE(after.path.empty());
    ASSERT_NO_FATAL_FAILURE(t.OpenPanel(c.family));
    CutterLine& before = t.line;
    ASSERT_DOUBLE_EQ(t.panel->materialWidth->value(), 12.0) << "the model's width, in inches";
    EXPECT_TRUE(lines(t.panel->panelList).empty());
    t.panel->materialWidth->setFocus();
    t.panel->materialWidth->selectAll();
    QTest::keyClicks(t.panel->materialWidth, "2");
    QTest::keyClick(t.panel->materialWidth, Qt::Key_Tab);
    Flush();
    ASSERT_DOUBLE_EQ(t.panel->materialWidth->value(), 2.0);
    ASSERT_EQ(lines(t.panel->panelList), twoRows);

    bool setUp = false;
    AnswerSetUp(c.moved ? after.path : std::string(), setUp);
    QTest::mouseClick(t.panel->plotterSetting, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(setUp);
    EXPECT_EQ(t.panel->Panel().Plotter(t.panel->Panel().SelectedPlotter())[25], c.moved ? after.path : before.path);
    EXPECT_DOUBLE_EQ(t.panel->materialWidth->value(), 2.0);
    EXPECT_EQ(lines(t.panel->panelList), twoRows);

    // The next cut lays its panels out on the width typed, and its upper
    // panel goes down the cutter's line.
    if (t.panel->toFile->isChecked()) Tick(t.panel->toFile);
    ASSERT_FALSE(t.panel->toFile->isChecked());
    cutting::CutEnv().deviceTimeoutMs = 3000;
    before.Take();
    after.Take();
    bool chosen = false;
    WhenModal<cutting::GetPannel>([&](cutting::GetPannel* dlg) {
      chosen = true;
      EXPECT_DOUBLE_EQ(dlg->heightEdit->value(), 2.0);
      EXPECT_EQ(lines(dlg->m_list), twoRows);
      if (dlg->m_list->count() > 1) dlg->m_list->setCurrentRow(1);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(t.panel->cutButton, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(chosen) << "the cut asks which panels to cut";
    EXPECT_EQ(t.panel->LastResult(), cutting::CColorCut::RunResult::sent) << t.panel->Panel().LastError();
    CutterLine& used = c.moved ? after : before;
    const std::string cut = used.Take();
    EXPECT_NE(cut.find(std::string(c.family) == "REFINE" ? "PD" : "E"), std::string::npos) << Printable(cut);
    if (c.moved) {
      EXPECT_EQ(Printable(before.Take()), "") << "nothing down the line left";
    }
    t.CloseQuietly();
  }
}

// A long cut (a zigzag of 20,000 strokes) sent down a line whose cutter
// reads slowly, with the whole-job buffer off: the panel shows the wait
// cursor while the run lasts ("Annuler" keeps the pointer), the window
// keeps taking its events all along, and "Annuler" stops the sending in
// its middle; the pointer is back afterwards. No wait window shows: there
// is no earlier write left to wait for.
TEST(CutterControl, ALongCutDownASlowLineKeepsThePanelAliveAndAnnulerStopsIt) {
  FrenchAfter french;
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    SetStringLanguage(language);
    PanelOnACutter t("cutter_control_long_cut");
    ASSERT_NO_FATAL_FAILURE(t.OpenWindow());
    auto* zigzag = new EPath();
    for (int i = 0; i <= 20000; ++i) {
      zigzag->m_points.push_back({10000 + i * 2, (i % 2) ? 30000 : 10000});
      zigzag->m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
    }
    zigzag->SetPenColor(RGB(255, 0, 0), 0);
    zigzag->RecalcBounds(1);
    t.w.doc->m_elements.push_back(zigzag);
    cutting::CutEnv().WriteProfileInt("Spooler", "UseSpooler", 0);
    ASSERT_NO_FATAL_FAILURE(t.OpenPanel("HPGL"));
    cutting::CutEnv().deviceTimeoutMs = 20000;
    if (t.panel->toFile->isChecked()) Tick(t.panel->toFile);
    ASSERT_FALSE(t.panel->toFile->isChecked());
    t.line.Take();
    // About 25 kB a second.
    t.line.chunk = 256;
    bool waitCursor = false, pointerOnAnnuler = false, waitWindow = false, settingOffered = true;
    // "Plotter setting" is not offered while the job is written: the cutter
    // would be set up again under the job.
    bool setUpOpened = false;
    ModalWatch setUp = WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
      setUpOpened = true;
      dlg->reject();
    });
    EventBeat beat;
    beat.Measure([&] { QTest::mouseClick(t.panel->cutButton, Qt::LeftButton); },
                 [&](qint64 now, int tick) {
                   if (tick == 20) {
                     waitCursor = t.panel->cursor().shape() == Qt::WaitCursor;
                     pointerOnAnnuler = t.panel->abortButton->cursor().shape() == Qt::ArrowCursor;
                     waitWindow = t.panel->WaitWindow() != nullptr;
                     settingOffered = t.panel->plotterSetting->isEnabled();
                     QTest::mouseClick(t.panel->plotterSetting, Qt::LeftButton);
                   }
                   if (now >= 1500 && t.panel->Panel().RunningJob())
                     QTest::mouseClick(t.panel->abortButton, Qt::LeftButton);
                 });
    EXPECT_EQ(t.panel->LastResult(), cutting::CColorCut::RunResult::aborted) << t.panel->Panel().LastError();
    EXPECT_GE(beat.ticks, 20) << "the window took its events while the cut was sent";
    EXPECT_LT(beat.longestGap, 500) << "the window stood still";
    EXPECT_LT(beat.took, 15000);
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(pointerOnAnnuler);
    EXPECT_FALSE(waitWindow);
    EXPECT_FALSE(settingOffered) << "the cutter's set-up offered under the job";
    EXPECT_FALSE(setUpOpened) << "the cutter's set-up opened under the job";
    setUp.Stop();
    EXPECT_TRUE(t.panel->plotterSetting->isEnabled()) << "offered again after the run";
    EXPECT_NE(t.panel->cursor().shape(), Qt::WaitCursor) << "the pointer is back after the run";
    t.line.chunk = 1 << 16;
    const std::string sent = t.line.Take();
    // Stopped in its middle: far fewer strokes than the 20,000 of the job.
    const size_t strokes = static_cast<size_t>(std::count(sent.begin(), sent.end(), ','));
    EXPECT_GT(strokes, 100u);
    EXPECT_LT(strokes, 20000u);
    QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
    Flush();
  }
}


// The cutters set up again from the program's menu ("Configuration >
// Découpeur") while the cutting panel is open: the panel shows and uses the
// chosen cutter as it is now set up, at once, as after its own "Plotter
// setting" (it kept the port it opened with until it was opened again). A
// Graphtec cutter moved from USB back to a serial line has its arrows
// unavailable (they kept moving the head over USB), and a cut down a line
// that cannot be opened says why; a Refine cutter moved to another line has
// its head at the start there, so that the down arrow does not take it
// below.
TEST(CutterControl, TheCutterSetUpFromTheMenuIsTheOneTheOpenPanelShowsAndUses) {
  FrenchAfter french;
  constexpr CommandId kCutterSetUp = 33006;
  const std::string missing = "/dev/pavrino-cutter-not-plugged-in";
  struct Case {
    const char* family;
    const char* language;
    bool fromUsb;
    bool toMissingLine;  // the new line cannot be opened
    const char* says;    // a part of the cut's message then
  };
  const Case cases[] = {
      {"GRAPHTEC", "fr", true, false, ""},
      {"GRAPHTEC", "en", true, true, "this device does not exist on this computer"},
      {"GRAPHTEC", "fr", true, true, "ce p\xC3\xA9riph\xC3\xA9rique n'existe pas sur cet ordinateur"},
      {"REFINE", "en", false, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + c.language + (c.toMissingLine ? " to a missing line" : ""));
    SetStringLanguage(c.language);
    PanelOnACutter t("cutter_control_menu_setup");
    CutterLine after(300);
    ASSERT_FALSE(after.path.empty());
    ASSERT_NO_FATAL_FAILURE(OpenOnARedSquare(t, c.family, c.fromUsb));
    CutterLine& before = t.line;

    const std::string target = c.toMissingLine ? missing : after.path;
    bool setUp = false;
    AnswerSetUp(target, setUp);
    QAction* entry = CommandEntry(t.w.app.MainFrame(), kCutterSetUp);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    Flush();
    ASSERT_TRUE(setUp);
    EXPECT_EQ(t.panel->Panel().Plotter(t.panel->Panel().SelectedPlotter())[25], target);
    EXPECT_EQ(t.panel->Panel().m_jogTotalY, 0);
    if (c.fromUsb) {
      EXPECT_FALSE(t.panel->jogPlusY->isEnabled()) << "a Graphtec cutter off USB has no arrows";
      EXPECT_EQ(t.panel->jogPlusY->toolTip().toStdString(), StringIdText(98802).toStdString());
      QTest::mouseClick(t.panel->jogPlusY, Qt::LeftButton);
      Flush();
      EXPECT_FALSE(t.panel->Panel().UsbOpen());
      EXPECT_EQ(Printable(before.Take()), "") << "nothing more over USB";
    } else {
      QTest::mouseClick(t.panel->jogMinusY, Qt::LeftButton);
      Flush();
      EXPECT_EQ(Printable(after.Take()), "") << "the head on the new line is at its start";
    }
    QTest::mouseClick(t.panel->cutButton, Qt::LeftButton);
    Flush();
    if (c.toMissingLine) {
      ASSERT_GE(t.messages->Count(), 1u);
      const std::string said = t.messages->Messages()[0].text.ToUtf8();
      EXPECT_NE(said.find(missing), std::string::npos) << said;
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
    } else {
      EXPECT_EQ(t.panel->LastResult(), cutting::CColorCut::RunResult::sent) << t.panel->Panel().LastError();
      const std::string cut = after.Take();
      EXPECT_NE(cut.find(std::string(c.family) == "REFINE" ? "PD" : "E2032,0,0,2032"), std::string::npos)
          << Printable(cut);
      EXPECT_EQ(t.messages->Count(), 0u) << (t.messages->Count() ? t.messages->Last().text.GetString() : "");
    }
    EXPECT_EQ(Printable(before.Take()), "") << "nothing more down the port left";
    QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
    Flush();
  }
}

// The cutter set-up opened from the panel's "Plotter setting" or from the
// menu, then cancelled, or confirmed without changing the cutter, changes
// nothing of the panel: the speed and the pressure the user set on the
// sliders and the knife offset typed stay as they were, on a cutter whose
// media list was emptied (nothing keeps them but the panel and the
// settings) as on a medium moved from the keyboard. Confirmed, the set-up
// used to put a cutter with no medium back to its family's speed and
// pressure.
TEST(CutterControl, ACutterSetUpLeavingTheCutterAsItWasLeavesTheSlidersAsTheyWere) {
  FrenchAfter french;
  constexpr CommandId kCutterSetUp = 33006;
  struct Case {
    const char* name;
    bool noMedia;    // every medium removed from the list first
    bool fromMenu;   // the set-up from the menu, not the panel's button
    bool confirmed;  // OK in the set-up, its port as it was, else Escape
  };
  const Case cases[] = {{"no media, Plotter setting, cancelled", true, false, false},
                        {"no media, menu, cancelled", true, true, false},
                        {"a medium, Plotter setting, cancelled", false, false, false},
                        {"a medium, menu, cancelled", false, true, false},
                        {"no media, Plotter setting, OK", true, false, true},
                        {"no media, menu, OK", true, true, true},
                        {"a medium, Plotter setting, OK", false, false, true},
                        {"a medium, menu, OK", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelOnACutter t("cutter_control_setup_same_cutter");
    ASSERT_NO_FATAL_FAILURE(t.Open("HPGL"));
    if (c.noMedia) {
      ASSERT_NO_FATAL_FAILURE(RemoveEveryMedium(t));
    } else {
      ASSERT_GE(t.panel->Panel().MediaIndex(), 0);
    }
    // The sliders moved away from where they opened: clicked on their far
    // end with no medium to keep them, from the keyboard on a medium.
    for (QSlider* slider : {t.panel->speedSlider, t.panel->pressureSlider}) {
      const int opened = slider->value();
      const bool up = opened < slider->maximum();
      if (c.noMedia) {
        const QPoint end(up ? slider->width() - 3 : 3, slider->height() / 2);
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, end);
        Flush();
      } else {
        slider->setFocus();
        for (int i = 0; i < 3; ++i) QTest::keyClick(slider, up ? Qt::Key_Right : Qt::Key_Left);
      }
      ASSERT_NE(slider->value(), opened);
    }
    // The panel's window taken, as the user's click in it takes it, so that
    // the number typed and left with Tab is finished as the user's is.
    QApplication::setActiveWindow(t.panel);
    TypeNumber(t.panel->knifeOffset, t.panel->knifeOffset->value() == 25 ? "26" : "25");
    Flush();
    const int speed = t.panel->speedSlider->value(), pressure = t.panel->pressureSlider->value();
    const int knife = t.panel->knifeOffset->value();

    bool setUp = false;
    if (c.confirmed)
      AnswerSetUp(std::string(), setUp);
    else
      CancelSetUp(setUp);
    if (c.fromMenu) {
      QAction* entry = CommandEntry(t.w.app.MainFrame(), kCutterSetUp);
      ASSERT_NE(entry, nullptr);
      entry->trigger();
    } else {
      QTest::mouseClick(t.panel->plotterSetting, Qt::LeftButton);
    }
    Flush();
    ASSERT_TRUE(setUp);
    EXPECT_EQ(t.panel->speedSlider->value(), speed);
    EXPECT_EQ(t.panel->pressureSlider->value(), pressure);
    EXPECT_EQ(t.panel->speedValue->text(), QString::number(speed));
    EXPECT_EQ(t.panel->pressureValue->text(), QString::number(pressure));
    EXPECT_EQ(t.panel->knifeOffset->value(), knife);
    t.CloseQuietly();
  }
}

// A knife offset typed with no medium chosen is the panel's own, kept as a
// medium keeps its own: ticking "all colours" afterwards, or closing the
// panel and opening it again, shows it still, and the cut tells the cutter
// that offset. It used to be taken only when the cut read the field, and
// the field went back to the offset before at the first tick.
TEST(CutterControl, AKnifeOffsetTypedWithNoMediumStaysAndIsCut) {
  FrenchAfter french;
  struct Case {
    const char* name;
    bool reopened;  // the panel closed and opened again before the cut
  };
  const Case cases[] = {{"all colours ticked", false}, {"all colours ticked, the panel opened again", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelOnACutter t("cutter_control_no_media_knife");
    ASSERT_NO_FATAL_FAILURE(t.OpenWindow());
    PutRedSquare(t.w.doc);
    ASSERT_NO_FATAL_FAILURE(t.OpenPanel("GLGRAPHTEC", Plug::usb));
    ASSERT_NO_FATAL_FAILURE(RemoveEveryMedium(t));
    const int typed = t.panel->knifeOffset->value() == 25 ? 26 : 25;
    QApplication::setActiveWindow(t.panel);
    TypeNumber(t.panel->knifeOffset, std::to_string(typed).c_str());
    Flush();
    Tick(t.panel->allColours);
    Flush();
    EXPECT_EQ(t.panel->knifeOffset->value(), typed);
    if (c.reopened) {
      QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
      Flush();
      t.panel = t.w.OpenPanel();
      ASSERT_NE(t.panel, nullptr);
      ASSERT_LT(t.panel->Panel().MediaIndex(), 0);
      EXPECT_EQ(t.panel->knifeOffset->value(), typed);
    }
    if (t.panel->toFile->isChecked()) Tick(t.panel->toFile);
    ASSERT_FALSE(t.panel->toFile->isChecked());
    cutting::CutEnv().deviceTimeoutMs = 3000;
    t.line.Take();
    QTest::mouseClick(t.panel->cutButton, Qt::LeftButton);
    Flush();
    EXPECT_EQ(t.panel->LastResult(), cutting::CColorCut::RunResult::sent) << t.panel->Panel().LastError();
    const std::string cut = t.line.Take();
    EXPECT_NE(cut.find("FC" + std::to_string(typed) + "\x03"), std::string::npos) << Printable(cut);
    t.CloseQuietly();
  }
}

// The speed and the pressure set with no medium chosen are the cutter's
// own: the panel shows them again when it opens on that cutter next time,
// and when the cutter is chosen again in its list after another, which
// keeps its own in the meantime. The two cutters are of one family, and so
// share one media list, emptied. They used to come back at their family's
// speed and pressure.
TEST(CutterControl, SpeedAndPressureSetWithNoMediumStayWithTheirCutter) {
  FrenchAfter french;
  struct Case {
    const char* name;
    bool reopened;  // the panel closed and opened again before the cutters are chosen back
  };
  const Case cases[] = {{"the other cutter chosen, then the first again", false},
                        {"the panel opened again, then the other cutter chosen", true}};
  // The sliders moved to an end from the keyboard; what they show then.
  auto move = [](PanelOnACutter& t, Qt::Key key) {
    for (QSlider* slider : {t.panel->speedSlider, t.panel->pressureSlider}) {
      slider->setFocus();
      QTest::keyClick(slider, key);
    }
    Flush();
    return std::pair{t.panel->speedSlider->value(), t.panel->pressureSlider->value()};
  };
  auto shown = [](PanelOnACutter& t) {
    EXPECT_EQ(t.panel->speedValue->text(), QString::number(t.panel->speedSlider->value()));
    EXPECT_EQ(t.panel->pressureValue->text(), QString::number(t.panel->pressureSlider->value()));
    return std::pair{t.panel->speedSlider->value(), t.panel->pressureSlider->value()};
  };
  auto choose = [](PanelOnACutter& t, int index) {
    ASSERT_NO_FATAL_FAILURE(ChooseCutter(t, index));
    ASSERT_LT(t.panel->Panel().MediaIndex(), 0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelOnACutter t("cutter_control_no_media_sliders");
    t.secondFamily = "HPGL";
    ASSERT_NO_FATAL_FAILURE(t.Open("HPGL"));
    ASSERT_EQ(t.panel->plotterList->count(), 2);
    ASSERT_EQ(t.panel->plotterList->currentIndex(), 0);
    ASSERT_NO_FATAL_FAILURE(RemoveEveryMedium(t));
    const auto first = move(t, Qt::Key_End);
    ASSERT_NO_FATAL_FAILURE(choose(t, 1));
    const auto second = move(t, Qt::Key_Home);
    ASSERT_NE(first.first, second.first);
    ASSERT_NE(first.second, second.second);
    if (c.reopened) {
      QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
      Flush();
      t.panel = t.w.OpenPanel();
      ASSERT_NE(t.panel, nullptr);
      ASSERT_EQ(t.panel->plotterList->currentIndex(), 1) << "the cutter chosen last";
      ASSERT_LT(t.panel->Panel().MediaIndex(), 0);
      EXPECT_EQ(shown(t), second);
      ASSERT_NO_FATAL_FAILURE(choose(t, 0));
      EXPECT_EQ(shown(t), first);
    } else {
      ASSERT_NO_FATAL_FAILURE(choose(t, 0));
      EXPECT_EQ(shown(t), first);
      ASSERT_NO_FATAL_FAILURE(choose(t, 1));
      EXPECT_EQ(shown(t), second);
    }
    t.CloseQuietly();
  }
}

// A medium chosen on a Graphtec cutter on USB sets the sliders; a cut then
// leaves the cutter at that medium's pressure and speed, whether or not a
// slider was touched before: the job's own set-up at its start tells the
// cutter the panel's pressure and speed last, not those of whatever slider
// was last let go (on this cutter or another).
TEST(CutterControl, ACutAfterAMediumIsChosenLeavesTheCutterAtThatMediumsPressureAndSpeed) {
  FrenchAfter french;
  struct Case {
    const char* name;
    bool sliderMovedBefore;  // a slider let go on another medium first
  };
  const Case cases[] = {{"a medium chosen, nothing else", false},
                        {"a slider let go on one medium, then another medium chosen", true}};
  // The last number of `command` in the stream (-1 without one).
  auto last = [](const std::string& cut, const std::string& command) {
    const std::size_t at = cut.rfind(command);
    if (at == std::string::npos) return -1;
    return std::atoi(cut.c_str() + at + command.size());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelOnACutter t("cutter_control_medium_force");
    ASSERT_NO_FATAL_FAILURE(t.OpenWindow());
    PutRedSquare(t.w.doc);
    ASSERT_NO_FATAL_FAILURE(t.OpenPanel("GLGRAPHTEC", Plug::usb));
    QComboBox* media = t.panel->mediaCombo;
    ASSERT_GE(media->count(), 3);
    media->setFocus();
    if (c.sliderMovedBefore) {
      QTest::keyClick(media, media->currentIndex() > 0 ? Qt::Key_Up : Qt::Key_Down);
      Flush();
      for (QSlider* slider : {t.panel->pressureSlider, t.panel->speedSlider}) {
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Home);
      }
      Flush();
      media->setFocus();
    }
    // The medium whose pressure and speed differ most from the sliders'.
    const int before = media->currentIndex();
    QTest::keyClick(media, before + 1 < media->count() ? Qt::Key_Down : Qt::Key_Up);
    Flush();
    ASSERT_NE(media->currentIndex(), before);
    const int pressure = t.panel->pressureSlider->value(), speed = t.panel->speedSlider->value();
    if (t.panel->toFile->isChecked()) Tick(t.panel->toFile);
    cutting::CutEnv().deviceTimeoutMs = 3000;
    t.line.Take();
    QTest::mouseClick(t.panel->cutButton, Qt::LeftButton);
    Flush();
    EXPECT_EQ(t.panel->LastResult(), cutting::CColorCut::RunResult::sent) << t.panel->Panel().LastError();
    const std::string cut = t.line.Take();
    EXPECT_EQ(last(cut, "FX"), pressure) << Printable(cut);
    EXPECT_EQ(last(cut, "!"), speed) << Printable(cut);
    t.CloseQuietly();
  }
}

}  // namespace cutter_control_test

namespace cutter_control_test {

// The medium chosen on a cutter is the one it comes back with: choosing
// another on a second cutter, or emptying the second cutter's list, leaves
// the first cutter's choice alone (a medium's row number in one cutter's
// list means another medium, or none, in another's).
TEST(CutterControl, EachCutterComesBackWithTheMediumChosenOnIt) {
  FrenchAfter french;
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    bool emptied;   // every medium of the second cutter's list taken away
    bool reopened;  // the panel closed and opened again on the second cutter
  };
  const Case cases[] = {{"two cutters of one family", "HPGL", "HPGL", false, false},
                        {"two cutters of one family, the panel opened again", "HPGL", "HPGL", false, true},
                        {"another family, whose list is emptied", "GLGRAPHTEC", "HPGL", true, false},
                        {"another family, the panel opened again", "HPGL", "GLGRAPHTEC", false, true}};
  auto pick = [](PanelOnACutter& t, int index) {
    QComboBox* media = t.panel->mediaCombo;
    ASSERT_GT(media->count(), index);
    media->setFocus();
    for (int guard = 0; media->currentIndex() != index && guard < 20; ++guard)
      QTest::keyClick(media, media->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    Flush();
    ASSERT_EQ(media->currentIndex(), index);
    ASSERT_EQ(t.panel->Panel().MediaIndex(), index);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelOnACutter t("cutter_control_media_per_cutter");
    t.secondFamily = c.second;
    ASSERT_NO_FATAL_FAILURE(t.Open(c.first));
    ASSERT_EQ(t.panel->plotterList->count(), 2);
    ASSERT_NO_FATAL_FAILURE(pick(t, 2));
    const int pressure = t.panel->pressureSlider->value(), speed = t.panel->speedSlider->value();
    ASSERT_NO_FATAL_FAILURE(ChooseCutter(t, 1));
    if (c.emptied) {
      ASSERT_NO_FATAL_FAILURE(RemoveEveryMedium(t));
    } else {
      ASSERT_NO_FATAL_FAILURE(pick(t, 0));
    }
    if (c.reopened) {
      QTest::mouseClick(t.panel->backButton, Qt::LeftButton);
      Flush();
      t.panel = t.w.OpenPanel();
      ASSERT_NE(t.panel, nullptr);
      ASSERT_EQ(t.panel->plotterList->currentIndex(), 1) << "the cutter chosen last";
      EXPECT_EQ(t.panel->Panel().MediaIndex(), c.emptied ? -1 : 0);
    }
    ASSERT_NO_FATAL_FAILURE(ChooseCutter(t, 0));
    EXPECT_EQ(t.panel->Panel().MediaIndex(), 2);
    EXPECT_EQ(t.panel->mediaCombo->currentIndex(), 2);
    EXPECT_EQ(t.panel->pressureSlider->value(), pressure);
    EXPECT_EQ(t.panel->speedSlider->value(), speed);
    ASSERT_NO_FATAL_FAILURE(ChooseCutter(t, 1));
    EXPECT_EQ(t.panel->Panel().MediaIndex(), c.emptied ? -1 : 0);
    t.CloseQuietly();
  }
}

}  // namespace cutter_control_test
