// Every window of the program, in French and in English, read for texts
// that lost their accents on the way to the screen. The program starts with
// its start-up screen and tips; a drawing holding a picture, a filled path
// and a text is opened; then every command that the menus, the bars, the
// tools' context menus and the keys name is run once, with the selection
// that enables it (everything, the picture, the text, the path or nothing).
// Each window a command opens is read, hidden tabs and lists included, and
// so are the windows its buttons open, one level down (each button whose
// text ends with "...", or that names a colour, font, file, folder, printer
// or options window, clicked once; not those that print, send, cut, mail
// or quit, nor the window's answers). Each is answered: modal windows with
// Cancel (the two cutting warnings with Continue, so that the cutting panel
// behind them opens too), message boxes with Cancel or No; windows left
// open are read and closed. Every menu, the context menus, the bars and the
// main window itself are read as well. A text fails when it holds a
// replacement character or UTF-8 read as Windows-1252 ("Ã©", "ï¿½", "Â°"),
// or that the window cuts off for want of room, on the page shown and on
// each page behind a tab: a label, a button, a frame's or a tab's title,
// the number of a spin box, the item a combo box shows (and its longest,
// once chosen), a number or name the window put in a line edit. A column
// title cut off fails when the user cannot widen its column, and is listed
// when they can. In English, a text of a window's own that reads as French
// fails too. Each window read (not the
// main window, nor a menu) must also fit a laptop's screen, as shown and at
// its smallest, and show each of its buttons where the user reaches it; the
// walk runs on such a screen, so that the windows that fit themselves to
// their screen are read as a laptop shows them.
// PAVRINO_WALK_DUMP=1 lists each window read, with its buttons and sizes,
// and each button clicked, on the error output.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "app/shell/application.h"
#include "app/shell/bars.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/shell/menu_data.h"
#include "app/shell/sdoc_document.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "document/doc.h"
#include "fonts/installed_fonts.h"
#include "app/testing/command_entry.h"
#include "app/testing/gui_support.h"
#include "platform/imaging/image_codec.h"
#include "platform/qt_text.h"
#include "platform/utf8.h"
#include "app/testing/square_path.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/tool.h"
#include "view/view_widget.h"
#include "app/testing/window_texts.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace window_texts_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kSelectionTool = 33089;
constexpr CommandId kCloseDrawing = 57602, kCloseAll = 33209;
// Not run: Quit ends the program, Send starts the user's mail program.
const std::set<CommandId> kNotRun = {57665, 33327};
// Warnings that stand before a window: answered Continue, so that the
// window behind them is read too.
const std::set<QString> kGoOn = {"warningPictures", "warningPenSize"};

// The windows known to be larger than a laptop's screen (1366 x 768, less
// the desktop's panel and the window's title: 1366 x 700), left as they are
// for now. Each is named here so that the next one to come by sees it; the
// walk fails when one of them fits again (take it off the list then).
struct KnownFault {
  const char* what;
  bool (*is)(QWidget*);
};
const std::vector<KnownFault> kKnownTooBig = {
    // None at present.
};

// The walk runs on a laptop's screen, as much of it as the desktop's panel
// leaves (1366 x 732): a window that fits itself to its screen has there the
// room it has on a laptop, the window's title taking the rest.
[[maybe_unused]] const bool kOnALaptopsScreen = [] {
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("pavrino_laptop_screen_" + std::to_string(QCoreApplication::applicationPid()) + ".json"))
                               .string();
  std::ofstream(file) << R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": )" << kLaptopRoom.width()
                      << R"(, "height": )" << kLaptopRoom.height() + 32 << R"(}]})";
  static std::string kept = file;
  std::atexit([] { std::remove(kept.c_str()); });
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(file));
  return true;
}();

// Web addresses the program opens are kept here instead of going to a
// browser.
class UrlKeeper : public QObject {
  Q_OBJECT
 public:
  UrlKeeper() {
    for (const char* scheme : {"http", "https", "file", "mailto"}) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~UrlKeeper() override {
    for (const char* scheme : {"http", "https", "file", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  Q_INVOKABLE void Open(const QUrl&) {}
};

// The commands the menus, the bars, the context menus and the keys name.
std::set<CommandId> NamedCommands() {
  std::set<CommandId> ids;
  for (const auto& [menu, entries] : ProgramMenus().menus)
    for (CommandId id : MenuCommands(entries)) ids.insert(id);
  for (const auto& [table, keys] : ProgramMenus().accelerators)
    for (const Accelerator& k : keys) ids.insert(k.id);
  for (const BarInfo& bar : BarTable())
    for (unsigned id : bar.buttons)
      if (id != 0) ids.insert(id);
  return ids;
}

class WindowWalk {
 public:
  explicit WindowWalk(const char* language) : language_(language), box(std::string("window_texts_") + language) {
    SetStringLanguage(language);
    watcher_.setInterval(2);
    QObject::connect(&watcher_, &QTimer::timeout, [this] { AnswerModal(); });
    watcher_.start();
  }
  ~WindowWalk() {
    watcher_.stop();
    if (frame) {
      for (CChildFrame* c : frame->Children()) c->Document().SetModified(false);
      frame->close();
    }
    QApplication::processEvents();
    SetStringLanguage("fr");
  }

  // The program started as a user starts it: start-up screen and tips.
  void Start() {
    now_ = "start-up";
    StartOptions o = Quiet();
    o.showStartScreen = true;
    o.showTips = true;
    ASSERT_TRUE(app.InitInstance(o));
    frame = app.MainFrame();
    frame->resize(1200, 860);
    ReadStandingWindows();
    Read(frame, "main window without a drawing");
    ReadMenus();
  }

  // A drawing of a picture (opened as a file), a filled square and a text.
  void OpenDrawing() {
    now_ = "opening the drawing";
    UseDejaVuLettering();
    RasterImage picture;
    picture.SetResolution(20, 20);
    picture.Create(30, 20, 24);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) picture.SetPixelColor(x, y, x < 15 ? RGB(200, 30, 30) : RGB(20, 20, 160));
    const fs::path file = box.dir / "picture.bmp";
    ASSERT_EQ(imaging::SaveImage(file, picture, imaging::ImageFormat::Bmp), imaging::CodecError::None);
    child = app.OpenDocumentFile(file);
    ASSERT_NE(child, nullptr);
    doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    view = child->DrawingView();
    ASSERT_NE(view, nullptr);
    for (SElem* e : doc->m_elements)
      if (!e->m_erased) seeds_.push_back(e);
    ASSERT_EQ(seeds_.size(), 1u) << "the picture";
    seeds_.push_back(FilledSquare(2000, 2000, 4000, RGB(0, 160, 0)));
    auto* text = new ETextLine();
    const LOGFONTA lf = TextSettings().trueTypeFont;
    text->InitText("Ab", 0.5, 3000, 3000, ScreenMeasureDC(), nullptr, TextSettings().fontName, 1, &lf, false);
    text->RecalcBounds(1);
    seeds_.push_back(text);
    for (std::size_t i = 1; i < seeds_.size(); ++i) doc->AddElement(seeds_[i], false);
    for (SElem* e : seeds_) pristine_.emplace_back(e->Clone());
    ReadStandingWindows();
  }

  // Each named command once, with the first selection that enables it.
  void RunEveryCommand() {
    const std::set<CommandId> named = NamedCommands();
    std::vector<CommandId> order(named.begin(), named.end());
    // The drawing closes last (it asks first, and stays: Cancel).
    std::stable_partition(order.begin(), order.end(), [](CommandId id) { return id != kCloseDrawing && id != kCloseAll; });
    const std::vector<std::function<void()>> selections = {
        [this] { Select({0, 1, 2}); }, [this] { Select({0}); }, [this] { Select({2}); }, [this] { Select({1}); },
        [this] { Select({}); }};
    for (CommandId id : order) {
      if (kNotRun.count(id) || !frame->Commands().Has(id)) continue;
      QAction* action = frame->Commands().Action(id);
      bool enabled = false;
      for (const auto& select : selections) {
        Restore();
        select();
        frame->Commands().UpdateAll();
        if ((enabled = action->isEnabled())) break;
      }
      if (!enabled) {
        ++notEnabled;
        continue;
      }
      now_ = "command " + std::to_string(id) + " \"" + action->text().toStdString() + "\"";
      modalsThisStep_ = 0;
      ReadWhatOpens([action] { action->trigger(); });
      Read(frame, now_ + " > main window");
      ++commandsRun;
      if (!frame->ActiveChild()) {
        ADD_FAILURE() << now_ << " closed the drawing";
        return;
      }
    }
  }

  // Every menu (with the drawing), every context menu and every bar.
  void ReadMenus() {
    frame->Commands().UpdateAll();
    for (QAction* top : frame->menuBar()->actions())
      if (top->menu()) ReadMenuTexts(top->menu(), "menu bar", texts);
    for (unsigned menu = 2169; menu <= 2182; ++menu) {
      std::unique_ptr<QMenu> shown(frame->BuildContextMenu(menu));
      if (shown) ReadMenuTexts(shown.get(), "context menu " + std::to_string(menu), texts);
    }
    for (auto* bar : frame->findChildren<QToolBar*>()) Read(bar, "bar " + bar->objectName().toStdString());
  }

  // Each text read that is decoded in the wrong code page, once.
  std::vector<std::string> Faults() const {
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (const ShownText& t : texts) {
      const std::string why = MisDecoded(t.text);
      if (why.empty() || !seen.insert(t.text.toStdString()).second) continue;
      out.push_back(t.where + ": \"" + t.text.toStdString() + "\": " + why);
    }
    for (const auto& m : messages.shown)
      for (const CString& s : {m.text, m.caption}) {
        const QString text = ToQString(s);
        const std::string why = MisDecoded(text);
        if (!why.empty() && seen.insert(text.toStdString()).second)
          out.push_back("message box: \"" + text.toStdString() + "\": " + why);
      }
    return out;
  }

  // The texts of the English walk that read as French: the windows' own
  // words, not the lists of data they show (the cutting media and the logo
  // keywords come in French from their files and databases).
  std::vector<std::string> FrenchTexts() const {
    std::set<std::string> seen;
    std::vector<std::string> out;
    for (const ShownText& t : texts) {
      if (!ReadsFrench(t.text) || !seen.insert(t.text.toStdString()).second) continue;
      const bool data = (t.where.find("\"Cutting control panel\" / QComboBox") != std::string::npos) ||
                        t.where.find("\"Keyword to search\" / QListWidget") != std::string::npos;
      if (!data) out.push_back(t.where + ": \"" + t.text.toStdString() + "\"");
    }
    for (const auto& m : messages.shown)
      for (const CString& s : {m.text, m.caption}) {
        const QString text = ToQString(s);
        if (ReadsFrench(text) && seen.insert(text.toStdString()).second)
          out.push_back("message box: \"" + text.toStdString() + "\"");
      }
    return out;
  }

  // Whether some window showed the text of the id exactly (after '&' and
  // surrounding blanks are taken away).
  bool Showed(UINT id) const {
    const QString wanted = StringIdText(id).remove('&').trimmed();
    for (const ShownText& t : texts)
      if (QString(t.text).remove('&').trimmed() == wanted) return true;
    for (const auto& m : messages.shown)
      if (ToQString(m.text).trimmed() == wanted) return true;
    return false;
  }

  std::string language_;
  Sandbox box;
  UrlKeeper urls;
  MessageReader messages;
  COstravineApp app;
  CMainFrame* frame = nullptr;
  CChildFrame* child = nullptr;
  SDoc* doc = nullptr;
  SViewWidget* view = nullptr;
  std::vector<ShownText> texts;
  std::set<std::string> clipped;  // texts cut off, with their window
  std::set<std::string> fixedColumns;   // column titles cut off that the user cannot widen
  std::set<std::string> narrowColumns;  // column titles cut off that the user can widen
  std::set<std::string> longItems;      // combo boxes too narrow for their longest item
  std::set<std::string> tooBig;       // windows larger than a laptop's screen, with their sizes
  std::set<std::string> unreachable;  // buttons cut off by their window
  std::set<std::string> knownMet;     // the known faults met, still there
  int windowsRead = 0, commandsRun = 0, notEnabled = 0, buttonsClicked = 0;

 private:
  static void UseDejaVuLettering() {
    ENUMLOGFONTEXA style{};
    ASSERT_EQ(fonts::AppFonts().FindInstalledStyle("DejaVu Sans", &style), 1);
    ResetTextSettings();
    TextSettings().fontKind = 1;
    TextSettings().trueTypeFont = style.elfLogFont;
    TextSettings().fontName = "DejaVu Sans";
  }

  void Read(QWidget* w, const std::string& where) {
    ReadWindowTexts(w, where, texts);
    if (w != frame && w->isWindow() && !qobject_cast<QMenu*>(w)) FitsALaptop(w, where.substr(where.rfind(" > ") + 3));
    if (w != frame) {
      const std::string window = where.substr(where.rfind(" > ") + 3);
      const std::size_t before = clipped.size() + fixedColumns.size() + longItems.size();
      for (const std::string& cut : ClippedTexts(w)) clipped.insert(window + " / " + cut);
      // The pages behind the tab shown, each shown in turn as the user shows
      // it, then the tab the window opened on again.
      for (const QPointer<QTabWidget> tabs : w->findChildren<QTabWidget*>()) {
        if (!tabs || !tabs->isVisibleTo(w)) continue;
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count() && tabs; ++page) {
          if (page == shown || !tabs->isTabEnabled(page) || !tabs->isTabVisible(page)) continue;
          tabs->setCurrentIndex(page);
          QApplication::processEvents();
          for (const std::string& cut : ClippedTexts(w))
            clipped.insert(window + " / tab \"" + tabs->tabText(page).toStdString() + "\" / " + cut);
          if (const QString grabs = qEnvironmentVariable("PAVRINO_WALK_GRAB"); !grabs.isEmpty() && !ClippedTexts(w).empty())
            w->grab().save(grabs + "/" + QString::number(++grabbed_) + "_" + QString::fromStdString(language_) + ".png");
        }
        if (tabs) tabs->setCurrentIndex(shown);
      }
      for (const readable::CutColumn& c : readable::CutColumnTitles(w))
        (c.widenable ? narrowColumns : fixedColumns).insert(window + " / " + c.what);
      for (const std::string& item : readable::CutComboItems(w)) longItems.insert(window + " / " + item);
      // PAVRINO_WALK_GRAB=<folder>: a picture of each window that cuts a text off.
      if (const QString grabs = qEnvironmentVariable("PAVRINO_WALK_GRAB");
          !grabs.isEmpty() && clipped.size() + fixedColumns.size() + longItems.size() > before)
        w->grab().save(grabs + "/" + QString::number(++grabbed_) + "_" + QString::fromStdString(language_) + ".png");
    }
    if (qEnvironmentVariableIsSet("PAVRINO_WALK_DUMP") && w != frame) {
      std::string buttons;
      for (auto* b : w->findChildren<QAbstractButton*>())
        if (!b->text().isEmpty() && !qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b)) buttons += "[" + b->text().toStdString() + "] ";
      const QSize least = SmallestSize(w);
      std::fprintf(stderr, "READ %s :: %s:: %d x %d, at least %d x %d\n", where.c_str(), buttons.c_str(), w->width(),
                   w->height(), least.width(), least.height());
    }
  }

  // A window (not the main window, nor a menu) fits a laptop's screen, as
  // shown and at its smallest, and shows every button it has where the
  // user reaches it; the windows known not to fit are kept apart.
  void FitsALaptop(QWidget* w, const std::string& where) {
    const std::string big = TooBigFor(w);
    if (!big.empty()) {
      const auto known = std::find_if(std::begin(kKnownTooBig), std::end(kKnownTooBig),
                                      [w](const KnownFault& k) { return k.is(w); });
      if (known != std::end(kKnownTooBig))
        knownMet.insert(known->what);
      else
        tooBig.insert(where + ": " + big);
    }
    for (const std::string& b : UnreachableButtons(w)) unreachable.insert(where + ": " + b);
  }

  // The modal window up now, read and answered.
  void AnswerModal() {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup && popup->isVisible()) {
      Read(popup, now_ + " > popup");
      popup->close();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      last_ = nullptr;
      return;
    }
    // The window whose buttons are being tried stays up until they all were.
    if (modal == opening_) return;
    if (++modalsThisStep_ > 60) {
      if (modalsThisStep_ == 61) ADD_FAILURE() << now_ << ": windows keep coming (" << modal->metaObject()->className() << ")";
      modal->hide();
      return;
    }
    // The same window still up after its answer (a dialog on the stack
    // may take the address of one gone before: the pointer is watched).
    if (last_ != modal) {
      last_ = modal;
      tries_ = 0;
    }
    const int tries = ++tries_;
    if (tries == 1) {
      const std::string where =
          now_ + " > " + modal->metaObject()->className() + " \"" + modal->windowTitle().toStdString() + "\"";
      Read(modal, where);
      ++windowsRead;
      if (qobject_cast<QDialog*>(modal)) {
        QPointer<QWidget> still = modal;
        ReadOpenedWindows(modal, where);
        // A button may have closed the window itself.
        if (!still || !still->isVisible() || QApplication::activeModalWidget() != still) {
          last_ = nullptr;
          return;
        }
        last_ = still;
        tries_ = 1;
      }
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog) {
      modal->close();
    } else if (tries > 2) {
      dialog->hide();
    } else if (tries > 1) {
      dialog->done(QDialog::Rejected);
    } else if (kGoOn.count(dialog->objectName())) {
      dialog->accept();
    } else {
      dialog->reject();
    }
  }

  // Does what opens windows (a command, a button), then reads and closes
  // the windows it left standing.
  void ReadWhatOpens(const std::function<void()>& open) {
    std::set<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) before.insert(w);
    open();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ReadStandingWindows(before);
  }

  // Windows shown and not there before: read (with the windows they open)
  // and closed.
  void ReadStandingWindows(const std::set<QWidget*>& before = {}) {
    std::vector<QPointer<QWidget>> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != frame && !before.count(w) && !w->inherits("QTipLabel")) shown.emplace_back(w);
    for (const QPointer<QWidget>& w : shown) {
      if (!w || !w->isVisible()) continue;
      const std::string where = now_ + " > window " + w->metaObject()->className() + " \"" + w->windowTitle().toStdString() + "\"";
      Read(w, where);
      ++windowsRead;
      auto* panel = dynamic_cast<cutting::CColorCutDialog*>(w.data());
      if (panel && !opening_) {
        ReadPanelWindows(panel, where);
      } else {
        ReadOpenedWindows(w, where);
      }
      if (w) w->close();
    }
    QApplication::processEvents();
  }

  // Whether a button opens a window of its own ("Options...", "Couleur…")
  // that the walk may open: not one that prints, sends, cuts, mails or
  // quits, nor an answer of the window.
  static bool OpensAWindow(QAbstractButton* b) {
    if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) return false;
    const QString text = b->text().remove('&').trimmed();
    // The answers of a window (its OK, Cancel, Save or Open) are not tried.
    for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
      if (qobject_cast<QDialogButtonBox*>(p)) return false;
    // Buttons that open a window without saying so by their dots: the
    // colour, font, file, folder and printer windows and the options (a
    // "Search" or "Save" elsewhere searches or keeps settings, and opens
    // nothing).
    static const std::set<QString> undotted = {"Couleur", "Colour", "Police", "Font", "Parcourir", "Browse",
                                               "Propriétés", "Properties", "Options", "Catalogue", "Ouvrir",
                                               "Open", "Ouvrir un fichier image", "Open an image file",
                                               "Rechercher", "Search", "Sauve", "Save"};
    if (undotted.count(text)) return true;
    if (!text.endsWith(QLatin1String("...")) && !text.endsWith(QChar(0x2026))) return false;
    static const QRegularExpression acts(QStringLiteral("imprim|print|envo|send|d[ée]coup|\\bcut|\\bcoupe|mail|quit|"
                                                        "^(ok|cancel|annuler|apply|appliquer|close|fermer)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return !text.contains(acts);
  }

  // The windows a window's buttons open (one level down): each such button
  // clicked once, the windows it opens read and answered (Cancel), those
  // left standing closed.
  void ReadOpenedWindows(QWidget* window, const std::string& where) {
    if (opening_) return;  // one level down, no further
    std::vector<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
      if (b->isVisibleTo(window) && b->isEnabled() && OpensAWindow(b)) buttons.emplace_back(b);
    if (buttons.empty()) return;
    QPointer<QWidget> open = window;
    opening_ = window;
    const std::string was = now_;
    // Answered from a timer of its own: the walk's timer does not fire
    // again while its own answer is still running.
    const bool watching = watcher_.isActive();
    watcher_.stop();
    QTimer answer;
    answer.setInterval(2);
    QObject::connect(&answer, &QTimer::timeout, [this] { AnswerModal(); });
    answer.start();
    for (const QPointer<QAbstractButton>& b : buttons) {
      if (!open || !open->isVisible()) break;
      if (!b || !b->isVisible() || !b->isEnabled()) continue;
      now_ = where + " > [" + b->text().toStdString() + "]";
      ++buttonsClicked;
      if (qEnvironmentVariableIsSet("PAVRINO_WALK_DUMP")) std::fprintf(stderr, "CLICK %s\n", now_.c_str());
      ReadWhatOpens([&b] { b->click(); });
    }
    answer.stop();
    now_ = was;
    opening_ = nullptr;
    last_ = nullptr;
    if (watching) watcher_.start();
  }

  // The windows the cutting panel opens: its options, the cutter set-up, the
  // new medium and the window of the file to cut to (each answered Cancel).
  void ReadPanelWindows(cutting::CColorCutDialog* panel, const std::string& where) {
    const std::string was = now_;
    for (QPushButton* b : {panel->optionsButton, panel->plotterSetting, panel->addMediaButton}) {
      now_ = where + " > " + b->text().toStdString();
      b->click();
      QApplication::processEvents();
    }
    if (!panel->toFile->isChecked()) panel->toFile->click();
    now_ = where + " > " + panel->cutButton->text().toStdString();
    panel->cutButton->click();
    QApplication::processEvents();
    now_ = was;
  }

  // The drawing's three elements live again (a command may have erased,
  // converted or cut them); what commands added is erased.
  void Restore() {
    if (!child || frame->ActiveChild() != child) return;
    SelectionTool();
    bool whole = true;
    for (SElem* e : seeds_)
      if (std::find(doc->m_elements.begin(), doc->m_elements.end(), e) == doc->m_elements.end() || e->m_erased)
        whole = false;
    std::size_t live = 0;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased) ++live;
    if (whole && live == seeds_.size()) return;
    for (SElem* e : doc->m_elements) {
      e->Select(FALSE);
      e->m_erased = 1;
    }
    seeds_.clear();
    for (const auto& p : pristine_) {
      SElem* copy = p->Clone();
      doc->AddElement(copy, false);
      seeds_.push_back(copy);
    }
    doc->RecomputeSelectionKinds(doc->m_elements);
    view->update();
  }

  void SelectionTool() {
    if (GetCurrentToolId() != kToolSel) CommandEntry(frame, kSelectionTool)->trigger();
  }

  void Select(const std::vector<std::size_t>& which) {
    for (SElem* e : doc->m_elements) e->Select(FALSE);
    for (std::size_t i : which) seeds_[i]->Select(TRUE);
    doc->RecomputeSelectionKinds(doc->m_elements);
  }

  std::string now_;
  int grabbed_ = 0;
  QTimer watcher_;
  int modalsThisStep_ = 0;
  QPointer<QWidget> last_;
  int tries_ = 0;
  QPointer<QWidget> opening_;  // the window whose buttons are being tried
  std::vector<SElem*> seeds_;
  std::vector<std::unique_ptr<SElem>> pristine_;
};

void Walk(const char* language) {
  WindowWalk walk(language);
  walk.Start();
  if (::testing::Test::HasFatalFailure()) return;
  walk.OpenDrawing();
  if (::testing::Test::HasFatalFailure()) return;
  walk.ReadMenus();
  walk.RunEveryCommand();
  for (const std::string& fault : walk.Faults()) ADD_FAILURE() << fault;
  for (const std::string& cut : walk.clipped) ADD_FAILURE() << "Cut off: " << cut;
  for (const std::string& c : walk.fixedColumns) ADD_FAILURE() << "Column cut off, and of a fixed width: " << c;
  for (const std::string& c : walk.narrowColumns) std::fprintf(stderr, "Column to widen: %s\n", c.c_str());
  for (const std::string& c : walk.longItems) ADD_FAILURE() << "Longest item cut off once chosen: " << c;
  for (const std::string& b : walk.unreachable) ADD_FAILURE() << "Out of reach: " << b;
  for (const std::string& big : walk.tooBig) ADD_FAILURE() << "Larger than a laptop's screen: " << big;
  for (const KnownFault& k : kKnownTooBig)
    EXPECT_TRUE(walk.knownMet.count(k.what)) << k.what << " fits a laptop's screen now, or was not met: take it off kKnownTooBig";
  // Qt's print window and its printer properties in French: not even the
  // texts Qt's French catalogue leaves in English.
  if (std::string(language) == "fr")
    for (const char* english : {"Double Sided Printing", "Long side binding", "Short side binding",
                                "Printer Properties", "Advanced", "There are conflicts in some options. Please fix them."})
      for (const ShownText& t : walk.texts)
        if (t.text == QLatin1String(english)) {
          ADD_FAILURE() << t.where << ": \"" << english << "\" in French";
          break;
        }
  // In English no window keeps a French text of its own.
  if (std::string(language) == "en")
    for (const std::string& french : walk.FrenchTexts()) ADD_FAILURE() << "French in English: " << french;
  // The walk went everywhere: the start-up windows, the cutting panel and
  // the warning before it, many windows, most commands.
  EXPECT_GT(walk.commandsRun, 250) << walk.notEnabled << " commands were never enabled";
  EXPECT_GT(walk.windowsRead, 120);
  EXPECT_GE(walk.buttonsClicked, 20) << "buttons opening windows clicked";
  // One level down too: the printer properties, the folder of the cutting
  // fonts, the folder of Picturize's pictures.
  for (UINT id : {2183u, 203529u, 203284u, 3076u, 2021u, 99548u, 2845u, 2164069u})
    EXPECT_TRUE(walk.Showed(id)) << "no window showed " << id << " \"" << StringIdText(id).toStdString() << "\"";
}

TEST(WindowTexts, EveryWindowAndMenuReadsRightInFrench) { Walk("fr"); }

TEST(WindowTexts, EveryWindowAndMenuReadsRightInEnglish) { Walk("en"); }

// The check itself: a window larger than a laptop's screen, as shown or at
// its smallest, is told, and so is a button a frame or the window cuts off;
// a maximised window, a button within what a scroll area scrolls through
// and a window that fits are not.
TEST(WindowTexts, WindowsTooBigForALaptopAndButtonsOutOfReachAreTold) {
  App();
  struct Case {
    const char* what;
    std::function<void(QDialog&)> build;
    bool tooBig, outOfReach;
  };
  auto placed = [](QWidget* parent, QRect at) {
    auto* b = new QPushButton("OK", parent);
    b->setGeometry(at);
  };
  const Case cases[] = {
      {"fits", [&](QDialog& d) { d.resize(600, 500); placed(&d, {10, 460, 80, 30}); }, false, false},
      {"as high as the room", [&](QDialog& d) { d.resize(1366, 700); placed(&d, {10, 660, 80, 30}); }, false, false},
      {"shown too high", [&](QDialog& d) { d.resize(500, 760); }, true, false},
      {"shown too wide", [&](QDialog& d) { d.resize(1400, 500); }, true, false},
      {"too high at its smallest",
       [&](QDialog& d) {
         auto* layout = new QVBoxLayout(&d);
         auto* tall = new QWidget(&d);
         tall->setMinimumSize(300, 720);
         layout->addWidget(tall);
       },
       true, false},
      {"maximised, small at its smallest",
       [&](QDialog& d) {
         d.resize(1366, 768);
         d.setWindowState(Qt::WindowMaximized);
       },
       false, false},
      {"button below the window", [&](QDialog& d) { d.resize(300, 300); placed(&d, {10, 320, 80, 30}); }, false, true},
      {"button past the window's edge", [&](QDialog& d) { d.resize(300, 300); placed(&d, {250, 10, 80, 30}); }, false, true},
      {"button cut by its frame",
       [&](QDialog& d) {
         d.resize(400, 400);
         auto* frame = new QGroupBox("Frame", &d);
         frame->setGeometry(10, 10, 200, 100);
         placed(frame, {10, 90, 80, 30});
       },
       false, true},
      {"button down a scroll area",
       [&](QDialog& d) {
         d.resize(300, 300);
         auto* area = new QScrollArea(&d);
         area->setGeometry(0, 0, 300, 250);
         auto* inside = new QWidget;
         inside->resize(280, 1000);
         placed(inside, {10, 900, 80, 30});
         area->setWidget(inside);
         placed(&d, {10, 260, 80, 30});
       },
       false, false},
  };
  for (const Case& c : cases) {
    QDialog d;
    c.build(d);
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(!TooBigFor(&d).empty(), c.tooBig) << c.what << ": " << TooBigFor(&d);
    EXPECT_EQ(!UnreachableButtons(&d).empty(), c.outOfReach) << c.what;
  }
}

// The check itself: the fields a user reads are told when they cut off
// what they show — a combo box its current item, a line edit a number or
// name the window put in it, a spin box its number — and not when the text
// fits, nor for a long text typed into a line edit (it scrolls), nor twice
// for the line edit inside a spin box or an editable combo box. A column
// title its header cuts off is told, as one the user can widen or not.
TEST(WindowTexts, FieldsThatCutOffWhatTheyShowAreTold) {
  App();
  struct Case {
    const char* what;
    std::function<QWidget*(QDialog&)> build;
    bool cut;
  };
  auto combo = [](QDialog& d, const QString& item, int width, bool editable = false) {
    auto* c = new QComboBox(&d);
    c->setEditable(editable);
    c->addItems({"1", item});
    c->setCurrentIndex(1);
    c->setGeometry(10, 10, width, c->sizeHint().height());
    return c;
  };
  auto edit = [](QDialog& d, const QString& text, int width) {
    auto* e = new QLineEdit(text, &d);
    e->setGeometry(10, 10, width, e->sizeHint().height());
    return e;
  };
  auto spin = [](QDialog& d, int value, int width) {
    auto* s = new QSpinBox(&d);
    s->setRange(0, 100000);
    s->setValue(value);
    s->setGeometry(10, 10, width, s->sizeHint().height());
    return s;
  };
  const Case cases[] = {
      {"combo box at its own width", [&](QDialog& d) { auto* c = combo(d, "Millimètres", 50); c->resize(c->sizeHint()); return c; }, false},
      {"combo box too narrow for its item", [&](QDialog& d) { return combo(d, "Millimètres", 60); }, true},
      {"editable combo box too narrow", [&](QDialog& d) { return combo(d, "123456789", 45, true); }, true},
      {"editable combo box wide enough", [&](QDialog& d) { return combo(d, "12", 90, true); }, false},
      {"number in a wide line edit", [&](QDialog& d) { return edit(d, "1250.5", 80); }, false},
      {"number cut by its line edit", [&](QDialog& d) { return edit(d, "1250.5", 30); }, true},
      {"name cut by its line edit", [&](QDialog& d) { return edit(d, "Logo du client", 50); }, true},
      {"long text typed in, scrolled", [&](QDialog& d) { return edit(d, QString(40, 'x'), 80); }, false},
      {"spin box wide enough", [&](QDialog& d) { return spin(d, 125, 90); }, false},
      {"spin box cutting its number", [&](QDialog& d) { return spin(d, 12500, 40); }, true},
  };
  for (const Case& c : cases) {
    QDialog d;
    d.resize(300, 100);
    QWidget* field = c.build(d);
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(ClippedTexts(&d).size(), c.cut ? 1u : 0u) << c.what << ": " << ::testing::PrintToString(ClippedTexts(&d));
    QString text;
    int needed = 0;
    EXPECT_EQ(readable::CutsItsText(field, &text, &needed), c.cut) << c.what << " needs " << needed;
  }
  // A combo box showing a short item, too narrow for its longest.
  {
    QDialog d;
    d.resize(300, 100);
    QComboBox* c = combo(d, "Millimètres", 60);
    c->setCurrentIndex(0);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(ClippedTexts(&d).empty()) << ::testing::PrintToString(ClippedTexts(&d));
    ASSERT_EQ(readable::CutComboItems(&d).size(), 1u);
    EXPECT_NE(readable::CutComboItems(&d)[0].find("Millimètres"), std::string::npos);
    c->resize(c->sizeHint());
    EXPECT_TRUE(readable::CutComboItems(&d).empty()) << readable::CutComboItems(&d)[0];
  }
  // The list's columns: each 40 px wide, under titles that need more.
  for (const QHeaderView::ResizeMode mode : {QHeaderView::Interactive, QHeaderView::Fixed}) {
    QDialog d;
    d.resize(300, 200);
    auto* list = new QTreeWidget(&d);
    list->setGeometry(0, 0, 300, 200);
    list->setHeaderLabels({"Épaisseur du trait", "Nom"});
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(mode);
    list->header()->resizeSection(0, 40);
    list->header()->resizeSection(1, 80);
    d.show();
    QApplication::processEvents();
    const std::vector<readable::CutColumn> cut = readable::CutColumnTitles(&d);
    ASSERT_EQ(cut.size(), 1u) << mode;
    EXPECT_NE(cut[0].what.find("Épaisseur du trait"), std::string::npos) << cut[0].what;
    EXPECT_EQ(cut[0].widenable, mode == QHeaderView::Interactive);
  }
}

// The check itself: texts decoded in the wrong code page are found, right
// texts in both languages are not.
TEST(WindowTexts, FrenchTextsAreTold) {
  struct Case {
    const char* utf8;
    bool french;
  };
  const Case cases[] = {{"Change to Bézier curves", false},  {"Cancel", false},      {"Non-zero fill", false},
                        {"Annuler", true},                   {"Courbe", true},       {"Transforme sélection", true},
                        {"Réf.", true},                      {"DROP + FOND", true},  {"Bridge largeur", true},
                        {"Attention tracer un segment entre deux chemins", true}};
  for (const Case& c : cases) EXPECT_EQ(ReadsFrench(QString::fromUtf8(c.utf8)), c.french) << c.utf8;
}

TEST(WindowTexts, MisDecodedTextsAreTold) {
  struct Case {
    const char* utf8;
    bool wrong;
  };
  const Case cases[] = {
      {"Panneau de contrôle de découpe", false},
      {"Écrire sur fichier", false},
      {"Distance de débridage: 12°", false},
      {"Œuvre « à l'œil » – 5 €", false},
      {"Ce n'est pas un p\xC3\xAF\xC2\xBF\xC2\xBDriph\xC3\xAF\xC2\xBF\xC2\xBDrique", true},  // "pï¿½riphï¿½rique"
      {"D\xEF\xBF\xBD" "coupeur", true},                                              // U+FFFD
      {"D\xC3\x83\xC2\xA9" "coupeur", true},                                          // "DÃ©coupeur"
      {"90\xC3\x82\xC2\xB0", true},                                                    // "90Â°"
      {"l\xC3\xA2\xE2\x82\xAC\xE2\x84\xA2" "arbre", true},                             // "lâ€™arbre"
  };
  for (const Case& c : cases) EXPECT_EQ(!MisDecoded(QString::fromUtf8(c.utf8)).empty(), c.wrong) << c.utf8;
}

// The texts the windows are made of: the string tables are UTF-8 and none
// of their texts holds UTF-8 read as Windows-1252; the tips files are the
// Windows-1252 text their reader takes, and read right.
TEST(WindowTexts, StringTablesAndTipsFilesReadRight) {
  const fs::path data = fs::path(PAVRINO_SOURCE_DIR) / "data";
  auto bytesOf = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  auto ascii = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  int tables = 0;
  for (const auto& entry : fs::directory_iterator(data / "strings")) {
    if (entry.path().extension() != ".tsv") continue;
    ++tables;
    const std::string bytes = bytesOf(entry.path());
    EXPECT_TRUE(ascii(bytes) || IsUtf8BeyondAscii(bytes)) << entry.path() << " is not UTF-8";
    for (const StringTableEntry& e : ParseStringTable(bytes)) {
      const QString text = ToQString(e.text);
      EXPECT_EQ(MisDecoded(text), "") << entry.path().filename() << " " << e.id << " \"" << text.toStdString() << "\"";
    }
  }
  EXPECT_GT(tables, 40);
  for (const char* tips : {"tips.txt", "tips.en.txt"}) {
    const std::string bytes = bytesOf(data / tips);
    ASSERT_FALSE(bytes.empty()) << tips;
    EXPECT_FALSE(IsUtf8BeyondAscii(bytes)) << tips << " holds UTF-8; tips files are Windows-1252";
    EXPECT_EQ(MisDecoded(ToQString(CString(bytes))), "") << tips;
  }
}

}  // namespace

}  // namespace window_texts_gui_test

#include "window_texts_gui_test.moc"
