// The logo window's presentation and validation modes and its printing
// through the main window: the timed show, the display-time spin, the sounds,
// the print marks and copies, the marked logos printed fitted or at real
// size, and the catalogue of a group.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>

#include "app/testing/typing.h"
#include "app/logos/logo_edit_helpers.h"
#include "app/logos/logo_question.h"
#include "app/logos/music_box.h"
#include "app/file/print_commands.h"
#include "app/testing/logo_edit_support.h"
#include "app/testing/logo_window_fixture.h"
#include "app/shell/qtext.h"
#include "logos/logo_media.h"
#include "platform/message.h"

namespace pavrino::app::testing {
// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace logo_modes_gui_test {
namespace {

namespace fs = std::filesystem;

// A control that does not exist counts as not shown. Visibility also depends on the parents, so
// the window must be open.
bool Shown(CDlgNewLogo& d, int id) { return d.Control(id) && d.Control(id)->isVisible(); }

// A click on the up or down arrow of the display-time spin.
void SpinArrow(CDlgNewLogo& d, bool up) {
  auto* spin = qobject_cast<QSpinBox*>(d.Control(CDlgNewLogo::IDC_DISPLAY_SPIN));
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_NE(spin, nullptr);
  QStyleOptionSpinBox opt;
  // The style option is filled by hand because the spin box's own initStyleOption is protected.
  // With it the style tells where it draws the arrow, so the click lands whatever style is in use.
  opt.initFrom(spin);
  opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
  opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  opt.frame = spin->hasFrame();
  const QRect arrow = spin->style()->subControlRect(QStyle::CC_SpinBox, &opt,
                                                    up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, spin);
  // An empty rectangle has no useful centre, and the click would miss the arrow without a word.
  ASSERT_FALSE(arrow.isEmpty());
  QTest::mouseClick(spin, Qt::LeftButton, {}, arrow.center());
  QApplication::processEvents();
}

// Reads the settings from disk, not from the window, so callers can check what was really saved.
logos::GroupMedia Media(const fs::path& group, int count) {
  logos::GroupMedia m;
  logos::LoadGroupMedia(group, count, &m);
  return m;
}

int PdfPages(const fs::path& pdf) {
  QProcess p;
  p.start("pdfinfo", {QString::fromStdString(pdf.string())});
  // A tool that is not installed, runs over 20 seconds or prints no "Pages:" line gives -1, which
  // equals no expected page count.
  if (!p.waitForFinished(20000)) return -1;
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

// The rectangle of ink of one page of a PDF rendered at 20 pixels an inch,
// and the page's size in pixels.
QRect Ink(const fs::path& pdf, int page, QSize* size) {
  // With -singlefile pdftoppm adds only ".png" to this name, without a page number. The page
  // number put in here keeps the pictures of two pages apart.
  const fs::path out = pdf.parent_path() / ("ink-" + std::to_string(page));
  QProcess p;
  p.start("pdftoppm", {"-r", "20", "-png", "-singlefile", "-f", QString::number(page), "-l", QString::number(page),
                       QString::fromStdString(pdf.string()), QString::fromStdString(out.string())});
  p.waitForFinished(20000);
  // If rendering failed the image is null, the loops below do not run and the rectangle stays
  // empty, which the callers' checks then reject.
  QImage image(QString::fromStdString(out.string() + ".png"));
  if (size) *size = image.size();
  QRect ink;
  // Each pixel darker than grey 200 widens the rectangle by union, so faint edge smoothing is left
  // out. A page of 200 x 250 mm is about 157 x 197 pixels here.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 200) ink |= QRect(x, y, 1, 1);
  return ink;
}

// The print dialog answered with a PDF file of that paper.
struct PrintToFile {
  // The previous hook is kept and put back by the destructor. The new hook holds a pointer to this
  // object, so the object must outlive the printing and stay where it is. With to left at 0 the
  // page range of the request is not touched.
  PrintToFile(const fs::path& pdf, double widthMm, double heightMm, int from = 1, int to = 0) : saved(PrintDialogHook()) {
    PrintDialogHook() = [=, this](QWidget*, bool, PrintRequest& r) {
      ++asked;
      r.setup.pdfFile = pdf.string();
      r.setup.dpi = 100;
      r.setup.paperWidthMm = widthMm;
      r.setup.paperHeightMm = heightMm;
      // Without margins the whole sheet can carry ink, so positions can be compared with the
      // page's edges.
      r.setup.marginMm = 0;
      if (to > 0) {
        r.options.fromPage = from;
        r.options.toPage = to;
      }
      return true;
    };
  }
  ~PrintToFile() { PrintDialogHook() = saved; }
  PrintChooser saved;
  // Number of times the dialog was asked for, whether or not anything was printed afterwards.
  int asked = 0;
};

// A group of one rectangular logo of that size (document units).
fs::path MakeRectangleGroup(LogoWindowFixture& w, const std::string& file, int width, int height) {
  // Five nodes for four corners: the last line returns to the starting point.
  auto* p = new EPath();
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_points = {CPoint(0, 0), CPoint(width, 0), CPoint(width, height), CPoint(0, height), CPoint(0, 0)};
  p->m_closed = 1;
  p->SetPenColor(RGB(0, 0, 0), 0);
  p->SetBrushStyle(0, 0);
  p->SetBrushColor(RGB(0, 0, 0), 0);
  // Bounds are worked out from the inside: the path first, then the logo once it contains the
  // path.
  p->RecalcBounds(1);
  auto* logo = new EPicture(0);
  logo->AddElement(p, nullptr);
  delete p;
  logo->RecalcBounds(1);
  CLogo group;
  group.AppendLogo(logo);
  // The one logo gets its keyword count, 0, in step with the logo list.
  group.InsertKeywordCount(-1, 0);
  const fs::path path = w.pic / file;
  EXPECT_TRUE(group.SaveGroupFile(path, true));
  // The label is the file name itself, so a test opens the group by that name.
  EXPECT_TRUE(logos::WriteGroupLabel(w.pic, CString(file), file.c_str()));
  return path;
}

}  // namespace

TEST(LogoPresentation, FirstPeriodIsLengthenedByALongerSound) {
  // A sound longer than the display time gives its length plus 100 ms: 6.2 s gives 6300 and 1.5 s
  // gives 1600. A shorter one leaves the time alone, and so does 2.0004 s against 2000, which is
  // longer by less than a millisecond.
  struct Case {
    int time;
    double seconds;
    int period;
  } cases[] = {{4000, 6.2, 6300}, {4000, 3.0, 4000}, {4000, 0.0, 4000}, {2000, 2.0004, 2000}, {1000, 1.5, 1600}};
  for (const Case& c : cases) EXPECT_EQ(logo_edit::FirstShowPeriod(c.time, c.seconds), c.period) << c.seconds;
}

TEST(LogoPresentation, TheShowRunsThroughTheLogosAndTheSpinWraps) {
  LogoWindowFixture w("logo_presentation");
  w.MakeThreeGroups();
  const fs::path gamma = w.pic / "SPic3.pic";
  // Values are collected while the window is open and compared after it has closed.
  std::vector<int> ticks;
  bool realTick = false;
  std::vector<int> allTimes, oneTime;
  QString timeText15, timeText1;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
    PressButton(d, CDlgNewLogo::IDC_PRESENTATION);
    EXPECT_EQ(d.m_zoom, 1);
    EXPECT_NE(d.m_presentationTimer, 0);
    EXPECT_TRUE(Shown(d, CDlgNewLogo::IDC_ALL));
    EXPECT_TRUE(d.IsChecked(CDlgNewLogo::IDC_ALL));
    EXPECT_TRUE(Shown(d, CDlgNewLogo::IDC_DISPLAY_SPIN));
    EXPECT_FALSE(Shown(d, CDlgNewLogo::IDC_NEXT_PAGE));
    EXPECT_FALSE(Shown(d, CDlgNewLogo::IDC_DELETE));
    EXPECT_EQ(d.ControlText(CDlgNewLogo::IDC_DISPLAY_TIME), "4");
    ticks.push_back(d.m_zoomLogo);
    // The timer handler is called directly, so four steps need no waiting. From logo 1 they give
    // 2, 3, 1, 2, which shows the return to the first logo after the third.
    for (int i = 0; i < 4; ++i) {
      d.OnTimer(1);
      ticks.push_back(d.m_zoomLogo);
    }
    // One second a logo: the window's own timer moves the show on.
    for (int i = 0; i < 3; ++i) SpinArrow(d, false);
    // Taken after the three clicks have brought 4 seconds down to 1, since the show may move while
    // events are processed.
    const int shown = d.m_zoomLogo;
    // Waiting runs the event loop, without which the window's timer could not fire. The 10 seconds
    // are only an upper limit.
    realTick = QTest::qWaitFor([&] { return d.m_zoomLogo != shown; }, 10000);
    // 1 down gives 15, with "Tous" every logo's time.
    SpinArrow(d, false);
    timeText15 = d.ControlText(CDlgNewLogo::IDC_DISPLAY_TIME);
    // The box shows seconds, the stored times are milliseconds: 15 becomes 15000.
    allTimes = d.m_displayTimes;
    // 15 up gives 1; without "Tous" only the logo shown.
    PressButton(d, CDlgNewLogo::IDC_ALL);
    SpinArrow(d, true);
    timeText1 = d.ControlText(CDlgNewLogo::IDC_DISPLAY_TIME);
    oneTime = d.m_displayTimes;
    // The show keeps running, so the logo is read from the window instead of being assumed. It
    // counts from 1 and the times from 0, hence current - 1 below.
    const int current = d.m_zoomLogo;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(oneTime[i], i == current - 1 ? 1000 : 15000) << i;
    PressButton(d, CDlgNewLogo::IDC_PRESENTATION);  // leaving saves the times
    EXPECT_EQ(d.m_zoom, 0);
    EXPECT_EQ(d.m_zoomLogo, 1);
    EXPECT_TRUE(Shown(d, CDlgNewLogo::IDC_NEXT_PAGE));
    EXPECT_FALSE(Shown(d, CDlgNewLogo::IDC_DISPLAY_SPIN));
  });
  EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3, 1, 2}));
  EXPECT_TRUE(realTick);
  EXPECT_EQ(timeText15, "15");
  EXPECT_EQ(allTimes, (std::vector<int>{15000, 15000, 15000}));
  EXPECT_EQ(timeText1, "1");
  // The file must hold the mixed times, one logo at 1000 and two at 15000, so a save of a single
  // value for the group would be noticed.
  EXPECT_EQ(Media(gamma, 3).displayTimes, oneTime);
}

TEST(LogoPresentation, TheFirstLogosSoundIsPlayedAndAMissingOneIsNot) {
  LogoWindowFixture w("logo_presentation_sound");
  w.MakeThreeGroups();
  const fs::path gamma = w.pic / "SPic3.pic";
  const fs::path wave = w.box.dir / "fanfare.wav";
  // The last argument counts bytes: 136710 / (11025 x 2 bytes a sample) = 6.2 s.
  MakeWave(wave, 1, 11025, 16, 136710);  // 6.2 s
  const fs::path log = w.box.dir / "played.txt";
  const fs::path player = MakeScript(w.box.dir / "player.sh", "echo \"$@\" >> '" + log.string() + "'");
  SoundPlayer::Instance().SetPrograms(QString::fromStdString(player.string()), {});
  logos::GroupMedia media = Media(gamma, 3);
  // Only the first logo has a sound; the others stay empty.
  media.sounds[0] = CStringFromPath(wave);
  ASSERT_TRUE(logos::SaveGroupMedia(gamma, media));
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
    PressButton(d, CDlgNewLogo::IDC_PRESENTATION);
    // The player is a separate process, so its log appears some time after the button is pressed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(log); }, 10000));
    // Repaints of the logo shown do not start its sound again.
    for (int i = 0; i < 2; ++i) d.Control(CDlgNewLogo::IDC_LOGO_FRAME)->repaint();
    // Gives a wrongly started second player time to write its line before the log is read.
    QTest::qWait(300);
    PressButton(d, CDlgNewLogo::IDC_PRESENTATION);
  });
  // The player object is shared by the whole program, so the script must not stay set for later
  // tests.
  SoundPlayer::Instance().SetPrograms({}, {});
  // Exactly one line: one start, despite the repaints.
  EXPECT_EQ(ReadText(log), "-q -- " + wave.string() + "\n");
}

TEST(LogoValidation, MarksAndCopiesFollowTheLogoShownAndResetWritesTheDefaults) {
  LogoWindowFixture w("logo_validation");
  w.MakeThreeGroups();
  const fs::path alpha = w.pic / "SPic1.pic";
  logos::GroupMedia media = Media(alpha, 12);
  // Each logo gets a time and a sound of its own, and logo 4 a background, so that the reset has
  // something to undo. Logo 4 starts at the default 4000, the others differ from it.
  for (int i = 0; i < 12; ++i) {
    media.displayTimes[i] = 1000 * (i + 1);
    media.sounds[i] = CString("s" + std::to_string(i) + ".wav");
  }
  media.backgrounds[3].v[0] = 2;
  ASSERT_TRUE(logos::SaveGroupMedia(alpha, media));
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    PressButton(d, CDlgNewLogo::IDC_NEXT_PAGE);
    PressButton(d, CDlgNewLogo::IDC_NEXT_PAGE);
    ASSERT_EQ(d.m_page, 3);
    PressButton(d, CDlgNewLogo::IDC_VALIDATION);
    EXPECT_EQ(d.m_zoom, 1);
    // With four logos a page, page 3 begins at logo 2 x 4 + 1 = 9, and validation opens on the
    // first logo of the page.
    EXPECT_EQ(d.m_zoomLogo, 9);
    for (int id : {CDlgNewLogo::IDC_PRINT_MARK, CDlgNewLogo::IDC_COPIES, CDlgNewLogo::IDC_PRINT,
                   CDlgNewLogo::IDC_RESET, CDlgNewLogo::IDC_SHOW_PRINT_PAGE, CDlgNewLogo::IDC_CENTER_ON_PAGE})
      EXPECT_TRUE(Shown(d, id)) << id;
    for (int id : {CDlgNewLogo::IDC_MENU, CDlgNewLogo::IDC_DELETE, CDlgNewLogo::IDC_ZOOM, CDlgNewLogo::IDC_PRESENTATION})
      EXPECT_FALSE(Shown(d, id)) << id;
    // Marks and copies start afresh: nothing marked, one copy each.
    EXPECT_EQ(d.m_printMarks, std::vector<int>(12, 0));
    EXPECT_EQ(d.m_copies, std::vector<int>(12, 1));
    // Three copies of logo 9.
    auto* copies = qobject_cast<QLineEdit*>(d.Control(CDlgNewLogo::IDC_COPIES));
    // The old text is selected so that typing replaces it; otherwise the 3 would join the 1
    // already there.
    copies->selectAll();
    QTest::keyClicks(copies, "3");
    EXPECT_EQ(d.m_copiesValue, 3);
    PressButton(d, CDlgNewLogo::IDC_PRINT_MARK);
    // Logo 9 is entry 8. Marking it also stores the copies typed for it.
    EXPECT_EQ(d.m_printMarks[8], 1);
    EXPECT_EQ(d.m_copies[8], 3);
    PressButton(d, CDlgNewLogo::IDC_PRINT_MARK);
    EXPECT_EQ(d.m_printMarks[8], 0);
    // Marked a third time, so that the reset below finds a mark to remove.
    PressButton(d, CDlgNewLogo::IDC_PRINT_MARK);
    // Showing the printer page disables printing.
    PressButton(d, CDlgNewLogo::IDC_SHOW_PRINT_PAGE);
    EXPECT_FALSE(d.Control(CDlgNewLogo::IDC_PRINT)->isEnabled());
    PressButton(d, CDlgNewLogo::IDC_SHOW_PRINT_PAGE);
    EXPECT_TRUE(d.Control(CDlgNewLogo::IDC_PRINT)->isEnabled());
    // Reset: no mark, one copy, default times, no background, no sound.
    PressButton(d, CDlgNewLogo::IDC_RESET);
    EXPECT_EQ(d.m_printMarks, std::vector<int>(12, 0));
    EXPECT_EQ(d.m_copies, std::vector<int>(12, 1));
    EXPECT_EQ(d.m_copiesValue, 1);
    EXPECT_EQ(d.ControlText(CDlgNewLogo::IDC_COPIES), "1");
    // Nothing is written before validation ends.
    EXPECT_EQ(Media(alpha, 12).displayTimes[0], 1000);
    // Leaving validation is what writes the reset settings to the file.
    PressButton(d, CDlgNewLogo::IDC_VALIDATION);
    EXPECT_EQ(d.m_zoom, 0);
    EXPECT_EQ(d.m_zoomLogo, 1);
    // The marks last only as long as the validation; they are gone once it ends.
    EXPECT_TRUE(d.m_printMarks.empty());
    EXPECT_TRUE(Shown(d, CDlgNewLogo::IDC_MENU));
    EXPECT_FALSE(Shown(d, CDlgNewLogo::IDC_PRINT_MARK));
  });
  // Read again from disk after the window has closed, so the defaults are checked as saved and not
  // as displayed.
  const logos::GroupMedia after = Media(alpha, 12);
  EXPECT_EQ(after.displayTimes, std::vector<int>(12, 4000));
  for (const CString& s : after.sounds) EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(after.backgrounds[3].v[0], 0);
}

// The copies of a logo are read as the copies box reads them, at most 9999
// (the bound of the program's copies boxes): each copy prints a page or more.
TEST(LogoValidation, CopiesKeptForALogoAreReadAsTheCopiesBoxReadsThem) {
  LogoWindowFixture w("logo_validation_copies");
  w.MakeThreeGroups();
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    PressButton(d, CDlgNewLogo::IDC_VALIDATION);
    ASSERT_EQ(d.m_zoomLogo, 1);
    auto* copies = qobject_cast<QLineEdit*>(d.Control(CDlgNewLogo::IDC_COPIES));
    // Leading blanks and text after the number are ignored, and text without a number gives 0.
    // 9999 is kept and 10000 is cut to it; the twelve digits do not fit a 32-bit int, so the bound
    // must hold for overflowing input too.
    const struct {
      const char* typed;
      int expected;
    } cases[] = {{" 7 copies", 7}, {"x", 0}, {"9999", 9999}, {"10000", 9999}, {"123456789012", 9999}};
    for (const auto& c : cases) {
      // The index is taken before moving on, because the next button leads to another logo in this
      // mode. Five cases use logos 1 to 5 of the twelve.
      const std::size_t logo = static_cast<std::size_t>(d.m_zoomLogo - 1);
      copies->selectAll();
      QTest::keyClicks(copies, c.typed);
      EXPECT_EQ(d.m_copiesValue, c.expected) << c.typed;
      PressButton(d, CDlgNewLogo::IDC_NEXT_PAGE);
      // From index 0, logo 1, the window must now show logo 2, hence + 2.
      ASSERT_EQ(static_cast<std::size_t>(d.m_zoomLogo), logo + 2);
      // The copies are looked up for the logo just left, without a print mark on it.
      EXPECT_EQ(d.m_copies[logo], c.expected) << c.typed;
    }
    PressButton(d, CDlgNewLogo::IDC_VALIDATION);
  });
}

TEST(LogoPrinting, MarkedLogosPrintFittedAndCentredOneJobEachInTheirCopies) {
  LogoWindowFixture w("logo_print_fit");
  w.MakeThreeGroups();
  // The drawing has an element of its own, which must come back untouched after the logos were
  // printed through the same document.
  SElem* own = LogoWindowFixture::Square(5000, 5000, 10000, RGB(1, 200, 1));
  w.doc->AddElement(own, true);
  const fs::path pdf = w.box.dir / "logos.pdf";
  PrintToFile printer(pdf, 200, 250);
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    PressButton(d, CDlgNewLogo::IDC_NEXT_PAGE);
    PressButton(d, CDlgNewLogo::IDC_VALIDATION);
    // Page 2 begins at logo 5. Logo 6 is marked next, so a mix-up of the first logo shown and the
    // marked one would be seen.
    ASSERT_EQ(d.m_zoomLogo, 5);
    PressButton(d, CDlgNewLogo::IDC_NEXT_PAGE);  // logo 6
    ASSERT_EQ(d.m_zoomLogo, 6);
    auto* copies = qobject_cast<QLineEdit*>(d.Control(CDlgNewLogo::IDC_COPIES));
    copies->selectAll();
    QTest::keyClicks(copies, "2");
    PressButton(d, CDlgNewLogo::IDC_PRINT_MARK);
    PressButton(d, CDlgNewLogo::IDC_CENTER_ON_PAGE);
    PressButton(d, CDlgNewLogo::IDC_PRINT);
  });
  EXPECT_EQ(printer.asked, 1);
  // Each job puts the logo's number in its file name. Logo 5 was shown but not marked, so it has
  // no file.
  EXPECT_FALSE(fs::exists(w.box.dir / "logos-5.pdf"));
  const fs::path six = w.box.dir / "logos-6.pdf";
  ASSERT_TRUE(fs::exists(six));
  EXPECT_EQ(PdfPages(six), 2);
  // A square fitted on a page higher than wide: as wide as the page, centred
  // up and down.
  QSize page;
  // The second page is measured, to see that the second copy is laid out like a first one.
  const QRect ink = Ink(six, 2, &page);
  ASSERT_FALSE(ink.isEmpty());
  // The square may fall a little short of the page's width. The 3 pixels allowed below are 3/20
  // inch, about 4 mm.
  EXPECT_GE(ink.width(), page.width() * 9 / 10);
  EXPECT_NEAR(ink.center().y(), page.height() / 2, 3);
  EXPECT_NEAR(ink.center().x(), page.width() / 2, 3);
  // The drawing has its own element back, and nothing else.
  ASSERT_EQ(w.Live().size(), 1u);
  // The same pointer, not an equal element made again.
  EXPECT_EQ(w.Live().front(), own);
}

TEST(LogoPrinting, ARealSizeLogoIsSpreadOverTilesForEachCopy) {
  LogoWindowFixture w("logo_print_tiles");
  // 200 x 250 mm of paper: a logo 1.5 pages wide and half a page high.
  const int W = static_cast<int>(200 * 10000 / 25.4), H = static_cast<int>(250 * 10000 / 25.4);
  // Document units are 10000 an inch: the paper is 78740 x 98425, so the logo is 118110 x 49212.
  MakeRectangleGroup(w, "Wide.pic", W * 3 / 2, H / 2);
  const fs::path pdf = w.box.dir / "wide.pdf";
  PrintToFile printer(pdf, 200, 250);
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Wide.pic"));
    PressButton(d, CDlgNewLogo::IDC_VALIDATION);
    auto* copies = qobject_cast<QLineEdit*>(d.Control(CDlgNewLogo::IDC_COPIES));
    copies->selectAll();
    QTest::keyClicks(copies, "3");
    PressButton(d, CDlgNewLogo::IDC_PRINT_MARK);
    // Real size applies only while centring on the page is off, so the starting state is checked
    // instead of set.
    ASSERT_FALSE(d.IsChecked(CDlgNewLogo::IDC_CENTER_ON_PAGE));
    PressButton(d, CDlgNewLogo::IDC_PRINT);
  });
  const fs::path one = w.box.dir / "wide-1.pdf";
  ASSERT_TRUE(fs::exists(one));
  // Two tiles side by side for each of three copies: 2 x 3 = 6.
  EXPECT_EQ(PdfPages(one), 6);
  // The first tile is full width over the lower half; the second the left half.
  QSize page;
  // Pages 1 and 2 are the two tiles of the first copy, so the tiles of a copy come together.
  const QRect first = Ink(one, 1, &page), second = Ink(one, 2, nullptr);
  EXPECT_GE(first.width(), page.width() - 3);
  EXPECT_NEAR(first.top(), page.height() / 2, 3);
  EXPECT_NEAR(first.bottom(), page.height() - 1, 3);
  EXPECT_NEAR(second.left(), 0, 3);
  // One and a half pages less the full first tile leaves half a page of width.
  EXPECT_NEAR(second.right(), page.width() / 2, 3);
  EXPECT_NEAR(second.top(), page.height() / 2, 3);
}

TEST(LogoPrinting, NothingMarkedPrintsNothing) {
  LogoWindowFixture w("logo_print_none");
  w.MakeThreeGroups();
  const fs::path pdf = w.box.dir / "none.pdf";
  PrintToFile printer(pdf, 200, 250);
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
    PressButton(d, CDlgNewLogo::IDC_VALIDATION);
    PressButton(d, CDlgNewLogo::IDC_PRINT);
  });
  // The dialog is still asked once; it is the jobs that are missing.
  EXPECT_EQ(printer.asked, 1);
  int files = 0;
  // Counts PDF files of whatever name, because a job's file would carry a logo number and not be
  // none.pdf itself. The comparison adds 0 or 1.
  for (const auto& e : fs::directory_iterator(w.box.dir)) files += e.path().extension() == ".pdf";
  EXPECT_EQ(files, 0);
}

TEST(LogoPrinting, TheCatalogueOfTheSelectedGroupHasTwentyLogosAPage) {
  LogoWindowFixture w("logo_catalogue");
  // 40 logos fill two pages of twenty and the 41st needs a third. Pages 2 to 3 of those three make
  // two; a to of 0 asks for no range.
  struct Case {
    const char* file;
    int logos, from, to, pages;
  } cases[] = {{"Forty.pic", 40, 1, 0, 2}, {"FortyOne.pic", 41, 1, 0, 3}, {"Range.pic", 41, 2, 3, 2}};
  for (const Case& c : cases) w.MakeGroup(c.file, c.file, c.logos);
  for (const Case& c : cases) {
    const fs::path pdf = w.box.dir / (std::string(c.file) + ".pdf");
    // Made anew in each pass: its destructor restores the earlier hook before the next case
    // installs its own.
    PrintToFile printer(pdf, 210, 297, c.from, c.to);
    bool freed = false;
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      QListWidget* list = d.GroupList();
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == c.file) {
          // One click selects the group in the list without opening it, which is what makes the
          // print button give the catalogue.
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
        }
      ASSERT_EQ(d.m_groupFile.str(), c.file);
      PressButton(d, CDlgNewLogo::IDC_PRINT);
      // The window must not hold on to a loaded group once the catalogue is printed.
      freed = d.m_pLogo == nullptr;
    });
    EXPECT_TRUE(freed);
    // The catalogue goes to the chosen file itself, with no logo number added to the name.
    EXPECT_EQ(PdfPages(pdf), c.pages) << c.file;
  }
}

TEST(LogoSounds, TheChooserGivesTheShownLogoOrTheWholeGroupItsSound) {
  LogoWindowFixture w("logo_sounds");
  w.MakeThreeGroups();
  const fs::path gamma = w.pic / "SPic3.pic";
  const fs::path media = w.box.dir / "sons";
  // A folder apart from the fixture's own, so that the remembered folder can be recognised at the
  // end.
  fs::create_directories(media);
  const fs::path bell = media / "bell.wav", horn = media / "horn.wav";
  MakeWave(bell, 1, 8000, 8, 8000);
  MakeWave(horn, 1, 8000, 8, 16000);
  auto choose = [](const fs::path& file) {
    // The answer is prepared before the button is pressed, because the modal box holds up the
    // press until it is accepted. The path is captured by value as the handler runs after this
    // function has returned.
    WhenModal<CMusicBox>([file](CMusicBox* box) {
      auto* edit = qobject_cast<QLineEdit*>(box->ControlById(CMusicBox::kPathEdit));
      edit->selectAll();
      pavrino::app::testing::TypeInto(edit, QString::fromStdString(file.string()));
      // Sets the folder as if the user had browsed there; the window is expected to take it over
      // as its media folder.
      box->m_browseFolder = CStringFromPath(file.parent_path());
      box->accept();
    });
  };
  CString folderAfter;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    // The whole group, from the list.
    QListWidget* list = d.GroupList();
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == "gamma")
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
    choose(horn);
    PressButton(d, CDlgNewLogo::IDC_MUSIC);
    EXPECT_EQ(d.m_oneSoundForGroup, 1);
    // Logo 2 of the group, in zoom view.
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
    // Zoom asks which logo to show, and this answer has to be waiting before the button is
    // pressed.
    WhenModal<Question>([](Question* q) {
      q->Edit()->setText("2");
      q->accept();
    });
    PressButton(d, CDlgNewLogo::IDC_ZOOM);
    ASSERT_EQ(d.m_zoomLogo, 2);
    choose(bell);
    PressButton(d, CDlgNewLogo::IDC_MUSIC);
    // Copied here because the window exists only during this function.
    folderAfter = d.m_mediaFolder;
  });
  const logos::GroupMedia m = Media(gamma, 3);
  ASSERT_EQ(m.sounds.size(), 3u);
  EXPECT_TRUE(m.sounds[0].IsEmpty());
  EXPECT_EQ(m.sounds[1].str(), bell.string());
  EXPECT_TRUE(m.sounds[2].IsEmpty());
  // Choosing a logo's sound ends the group's single sound.
  EXPECT_EQ(m.oneSoundForGroup, 0);
  // The group's path is kept although the flag is off.
  EXPECT_EQ(m.groupSound.str(), horn.string());
  EXPECT_EQ(PathFromCString(folderAfter), media);
}

TEST(LogoGroups, ThePurchaseGroupIsMadeOnceAsAKindOneGroup) {
  LogoWindowFixture w("logo_purchase_group");
  w.MakeThreeGroups();
  const fs::path shop = w.pic / "Aspic7.pic";
  int first = 0, second = 0;
  std::string bytes;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    first = d.EnsurePurchaseGroup(shop);
    // The content between the two calls is kept, to show that the second call leaves an existing
    // group as it is.
    bytes = ReadText(shop);
    second = d.EnsurePurchaseGroup(shop);
  });
  EXPECT_EQ(first, 1);
  // The second call reports the same kind as the first, not a failure because the file exists.
  EXPECT_EQ(second, 1);
  EXPECT_EQ(ReadText(shop), bytes);
  EXPECT_EQ(CLogo::ReadGroupKind(shop), 1);
  EXPECT_EQ(logos::ReadGroupLabel(w.pic, CString("Aspic1.pic"), 0).str(), "Aspic1.pic");
}

// A group whose media file cannot be written (a folder stands where the file
// goes; a read-only folder or a full disk does the same): each setting that
// saves it tells the user once, in the program's language, naming the file,
// and the window goes back to what the file still holds (nothing there: the
// default times and no sounds) instead of showing the setting as kept.
TEST(LogoSettings, SettingsThatCannotBeSavedAreToldAndTheWindowShowsWhatIsStored) {
  struct Case {
    const char* name;
    // Drives the window from the group list to the save.
    std::function<void(CDlgNewLogo&, const fs::path& bell)> steps;
  };
  auto choose = [](const fs::path& file) {
    WhenModal<CMusicBox>([file](CMusicBox* box) {
      auto* edit = qobject_cast<QLineEdit*>(box->ControlById(CMusicBox::kPathEdit));
      edit->selectAll();
      pavrino::app::testing::TypeInto(edit, QString::fromStdString(file.string()));
      box->accept();
    });
  };
  const Case cases[] = {
      {"display times, leaving the presentation",
       [](CDlgNewLogo& d, const fs::path&) {
         ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
         PressButton(d, CDlgNewLogo::IDC_PRESENTATION);
         for (int i = 0; i < 3; ++i) SpinArrow(d, false);  // 4 s down to 1 s
         // The changed times must really be in the window before it leaves the mode, or finding
         // 4000 afterwards would prove nothing.
         ASSERT_EQ(d.m_displayTimes, (std::vector<int>{1000, 1000, 1000}));
         PressButton(d, CDlgNewLogo::IDC_PRESENTATION);
       }},
      {"a logo's sound",
       [choose](CDlgNewLogo& d, const fs::path& bell) {
         ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
         WhenModal<Question>([](Question* q) {
           q->Edit()->setText("2");
           q->accept();
         });
         PressButton(d, CDlgNewLogo::IDC_ZOOM);
         ASSERT_EQ(d.m_zoomLogo, 2);
         choose(bell);
         PressButton(d, CDlgNewLogo::IDC_MUSIC);
       }},
      {"the group's sound",
       [choose](CDlgNewLogo& d, const fs::path& bell) {
         QListWidget* list = d.GroupList();
         for (int i = 0; i < list->count(); ++i)
           if (list->item(i)->text() == "gamma")
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
         choose(bell);
         PressButton(d, CDlgNewLogo::IDC_MUSIC);
       }},
      {"leaving the validation",
       [](CDlgNewLogo& d, const fs::path&) {
         ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
         PressButton(d, CDlgNewLogo::IDC_VALIDATION);
         // Nothing was changed in between: leaving the validation saves in any case.
         PressButton(d, CDlgNewLogo::IDC_VALIDATION);
       }},
  };
  for (const char* language : {"fr", "en"}) {
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[k];
      SCOPED_TRACE(std::string(language) + ": " + c.name);
      // Language and case number make the folder's name, so the eight runs do not meet.
      LogoWindowFixture w(("logo_settings_unwritable_" + std::string(language) + std::to_string(k)).c_str());
      w.MakeThreeGroups();
      const fs::path gamma = w.pic / "SPic3.pic";
      const fs::path media = logos::MediaPathFor(gamma);
      // The folder takes the exact place of the media file, so opening that path for writing
      // fails. The entry inside keeps it from being empty, so a plain remove would fail too.
      fs::remove_all(media);
      fs::create_directories(media / "kept");
      const fs::path bell = w.box.dir / "bell.wav";
      MakeWave(bell, 1, 8000, 8, 8000);
      // Set before the text is fetched and the window opened, so both use the same language.
      LanguageForScope scope(language);
      const std::string told = QText(97741).toStdString();
      // Only the words before the path are compared, taken from the program's own text. The check
      // thus follows the language without repeating the sentence here.
      const std::string opening = told.substr(0, told.find("%s"));
      ScopedMessageRecorder messages;
      std::vector<int> times;
      std::vector<CString> sounds;
      CString groupSound;
      // Neither 0 nor 1, so the check at the end passes only if the value was read from the
      // window.
      int oneSound = -1;
      w.OpenLogoWindow([&](CDlgNewLogo& d) {
        c.steps(d, bell);
        times = d.m_displayTimes;
        sounds = d.m_sounds;
        groupSound = d.m_groupSound;
        oneSound = d.m_oneSoundForGroup;
      });
      ASSERT_EQ(messages.Count(), 1u) << "the failure is told once";
      const std::string said = messages.Last().text.ToUtf8();
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // message begins with the opening.
      EXPECT_EQ(said.rfind(opening, 0), 0u) << said;
      EXPECT_NE(said.find(media.string()), std::string::npos) << said;
      // The mask singles out the icon, whatever buttons the message has.
      EXPECT_EQ(messages.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
      // The times tried by the user are gone from the window too; it has gone back to the
      // defaults.
      EXPECT_EQ(times, (std::vector<int>{4000, 4000, 4000}));
      ASSERT_EQ(sounds.size(), 3u);
      for (const CString& s : sounds) EXPECT_TRUE(s.IsEmpty()) << s.str();
      EXPECT_TRUE(groupSound.IsEmpty()) << groupSound.str();
      EXPECT_EQ(oneSound, 0);
      // A failed save must not clear the way for itself by deleting what it finds.
      EXPECT_TRUE(fs::is_directory(media / "kept")) << "what stood there is kept";
    }
  }
}

}  // namespace logo_modes_gui_test
}  // namespace pavrino::app::testing
