// Helpers of the window tests: one QApplication, a private profile and data
// folder per test, and a document that stores its page in a small file.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <memory>
#include <source_location>
#include <sstream>
#include <string>
#include <typeinfo>

#include "app/shell/application.h"
#include "app/shell/document_port.h"
#include "app/shell/profile_port.h"
#include "app/shell/texts.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "tools/tool.h"

namespace pavrino::app::testing {

// Start-up options of the window tests: no new drawing, no tips, no maximised
// window.
inline StartOptions Quiet() {
  StartOptions o;
  o.newDocument = false;
  o.showTips = false;
  o.maximize = false;
  return o;
}

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Offscreen; a test may have chosen its own offscreen screens first.
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen:")) qputenv("QT_QPA_PLATFORM", "offscreen");
    SetStringLanguage("fr");  // the texts checked are the French table's
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The entry of a command in a menu bar, in popups at any depth; each popup
// is announced first, as opening it would, so its entries are up to date.
inline QAction* FindMenuAction(QMenuBar* bar, unsigned id) {
  std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
      if (a->menu()) {
        if (QAction* inner = find(a->menu())) return inner;
      } else if (a->data().toUInt() == id) {
        return a;
      }
    }
    return nullptr;
  };
  for (QAction* top : bar->actions())
    if (top->menu())
      if (QAction* a = find(top->menu())) return a;
  return nullptr;
}

// A drawing file of this test document: "PAGE <width> <height>\n".
class TestDocument : public ShellDocument {
 public:
  TestDocument() {
    ProfileStore& p = ProgramProfile();
    w_ = p.GetInt("Preference", "PageW", 110000);
    h_ = p.GetInt("Preference", "PageH", 85000);
  }
  int PageWidth() const override { return w_; }
  int PageHeight() const override { return h_; }
  void SetPageSize(int w, int h) override {
    w_ = w, h_ = h;
    modified_ = true;
  }
  void SetPageFormat(int) override {}
  bool Load(const std::filesystem::path& path, std::string& error) override {
    std::ifstream in(path);
    std::string tag;
    int w = 0, h = 0;
    if (!(in >> tag >> w >> h) || tag != "PAGE") {
      error = "not a drawing";
      return false;
    }
    w_ = w, h_ = h;
    return true;
  }
  bool Save(const std::filesystem::path& path, std::string& error) override {
    std::ofstream out(path, std::ios::trunc);
    out << "PAGE " << w_ << " " << h_ << "\n";
    if (!out) error = "cannot write";
    return static_cast<bool>(out);
  }
  bool IsModified() const override { return modified_; }
  void SetModified(bool m) override { modified_ = m; }

 private:
  int w_, h_;
  bool modified_ = false;
};

// Gives each test its own profile and data folder and restores them after.
struct Sandbox {
  explicit Sandbox(const std::string& name) {
    App();
    dir = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "app_gui" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    SetUserDataDir(dir / "data");
    SetProfileFolder(dir / "settings");
    SetProgramProfile(&profile);
    // The mouse starts over no window, wherever the last test left it: a
    // test that moves it to the place an earlier test moved it to would move
    // nothing, and the windows would keep the last test's pointer.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QCursor::setPos(desktop.topLeft() - QPoint(1000, 1000));
    QApplication::processEvents();
  }
  ~Sandbox() {
    SetProgramProfile(nullptr);
    SetProfileFolder({});
    SetUserDataDir({});
    SetDocumentFactory(nullptr);
    // The tool stays current from one drawing to the next, as in the
    // program; the next test's program starts, as the program does, with
    // the selection tool.
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  std::filesystem::path dir;
  MemoryProfile profile;
};

// How many tests have ended so far. A dialog watcher belongs to the test
// that set it: once that test is over it stops, so that it never answers a
// later test's dialog nor touches the locals of a test that has returned
// (under load its polls can outlast the test that was waiting for it).
inline unsigned& TestsEnded() {
  static unsigned ended = 0;
  return ended;
}

class TestEndCounter : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { ++TestsEnded(); }
};

inline const bool kTestEndsCounted = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TestEndCounter);
  return true;
}();

// A watch set by WhenModal. Stop() ends it before it has answered: a test
// that checks that a window does not open stops its watch once it has seen
// enough, so that the watch answers no later window of the same kind.
class ModalWatch {
 public:
  ModalWatch() = default;
  explicit ModalWatch(std::shared_ptr<bool> on) : on_(std::move(on)) {}
  void Stop() {
    if (on_) *on_ = false;
  }

 private:
  std::shared_ptr<bool> on_;
};

// How long a watch looks for its window. Generous: on a loaded machine the
// window expected can open behind a slow one; the watch ends as soon as it
// has answered, or when its test is over.
inline constexpr int kModalPatienceMs = 10000;

// How long a window found may stay without the keyboard before the watch
// hands it over all the same, saying why (a window left modal by an earlier
// test standing above it, say). Counted in looks as well as on the clock: on
// a loaded machine the clock runs while the events that give the window the
// keyboard wait.
inline constexpr int kKeyboardPatienceMs = 2000;
inline constexpr int kKeyboardPatienceLooks = 20;

// The name of a class as written in the code (the window's own class, even
// one that declares no meta-object of its own).
inline std::string Demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : type.name();
}

inline std::string ClassOf(const QObject* o) { return o ? Demangled(typeid(*o)) : "none"; }

// Why the user could not type into the window yet; empty once it is the
// active modal window and the keyboard is on it or on one of its controls.
inline std::string WhyNoKeyboard(QWidget* window) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != window) return "the modal window on top is " + ClassOf(modal);
  QWidget* active = QApplication::activeWindow();
  if (active != window) return "the active window is " + ClassOf(active);
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window() != window) return "the keyboard is on " + ClassOf(focus) + " of another window";
  return {};
}

// After a watch gave up, the test has failed: every modal window that comes
// up until the test ends is closed, the one waited for, come too late, as
// well as any other, so that no modal loop is left running with nobody to
// answer it.
inline void CloseModalWindowsUntilTestEnds(unsigned test, QPointer<QWidget> lastClosed = nullptr) {
  QTimer::singleShot(20, [test, lastClosed]() mutable {
    if (TestsEnded() != test) return;
    if (QWidget* w = QApplication::activeModalWidget()) {
      if (w != lastClosed)
        std::fprintf(stderr, "WhenModal: closing %s, up after the watch of its test gave up\n", ClassOf(w).c_str());
      lastClosed = w;
      if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
      else
        w->close();
    }
    CloseModalWindowsUntilTestEnds(test, lastClosed);
  });
}

struct WatchPlace {
  std::string file;
  int line;
};

template <class Dialog>
void WatchForModal(std::function<void(Dialog*)> fn, QDeadlineTimer deadline, unsigned test,
                   std::shared_ptr<bool> on, WatchPlace where, QPointer<Dialog> seen = nullptr, int looks = 0,
                   QDeadlineTimer keyboardDeadline = QDeadlineTimer()) {
  QTimer::singleShot(10, [=]() mutable {
    if (!*on) return;                   // stopped by its test
    if (TestsEnded() != test) return;  // its test is over
    Dialog* d = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    if (d == nullptr) {
      // A window left modal by an earlier test can stand above the one expected.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* candidate = dynamic_cast<Dialog*>(w);
        if (candidate && candidate->isVisible() && candidate->isModal()) d = candidate;
      }
    }
    if (d) {
      // Handed over once the user can type into it: until the window has
      // been activated, keys sent to the keyboard's widget go elsewhere.
      if (d != seen) {
        seen = d;
        looks = 0;
        keyboardDeadline = QDeadlineTimer(kKeyboardPatienceMs);
      }
      const std::string why = WhyNoKeyboard(d);
      // On top, but no window active, or another one (a progress window gone
      // left the activation nowhere): the window takes it back, as a desktop
      // gives it back to the modal window; it is handed over once it has it.
      if (!why.empty() && QApplication::activeModalWidget() == d && QApplication::activeWindow() != d)
        d->activateWindow();
      if (why.empty() || (++looks >= kKeyboardPatienceLooks && keyboardDeadline.hasExpired())) {
        if (!why.empty())
          std::fprintf(stderr, "WhenModal: %s handed over without the keyboard: %s\n", Demangled(typeid(Dialog)).c_str(),
                       why.c_str());
        *on = false;
        fn(d);
        return;
      }
    }
    if (!deadline.hasExpired()) {
      WatchForModal<Dialog>(fn, deadline, test, on, where, seen, looks, keyboardDeadline);
      return;
    }
    *on = false;
    QWidget* other = QApplication::activeModalWidget();
    ADD_FAILURE_AT(where.file.c_str(), where.line)
        << "WhenModal: no " << Demangled(typeid(Dialog)) << " came up in time; modal window up: " << ClassOf(other)
        << (other ? " (closed so that the test ends)" : "");
    CloseModalWindowsUntilTestEnds(test);
  });
}

// Runs fn on the next modal dialog once it is up and has the keyboard. The
// watch keeps looking for patienceMs of the clock (not a number of looks,
// which a loaded machine spends faster than the windows open), at most until
// the test that asked ends. A watch that gives up fails its test, and closes
// every modal window that comes up after, until its test ends, so that the
// test fails in seconds instead of hanging.
template <class Dialog>
ModalWatch WhenModal(std::function<void(Dialog*)> fn,
                     std::chrono::milliseconds patience = std::chrono::milliseconds(kModalPatienceMs),
                     std::source_location where = std::source_location::current()) {
  auto on = std::make_shared<bool>(true);
  WatchForModal<Dialog>(std::move(fn), QDeadlineTimer(patience), TestsEnded(), on,
                        WatchPlace{where.file_name(), static_cast<int>(where.line())});
  return ModalWatch(on);
}

// Waits, for at most timeoutMs, until no button of the window is held down:
// Enter presses the default button with a short animation, and its click
// comes once the button is up again (later on a loaded machine).
inline bool ButtonsUp(QWidget* window, int timeoutMs = 10000) {
  QApplication::processEvents();
  return QTest::qWaitFor(
      [window] {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
          if (b->isDown()) return false;
        return true;
      },
      timeoutMs);
}

// French again, the program's own language, when the scope ends, whatever
// language a test set meanwhile.
struct FrenchAfter {
  FrenchAfter() = default;
  FrenchAfter(const FrenchAfter&) = delete;
  FrenchAfter& operator=(const FrenchAfter&) = delete;
  ~FrenchAfter() { SetStringLanguage("fr"); }
};

// The program's language for a scope; French again after it.
struct LanguageForScope : FrenchAfter {
  explicit LanguageForScope(const char* language) { SetStringLanguage(language); }
};

// Records the messages shown while it lives and counts those saying that the
// settings could not be written to the settings file of `folder`.
class SettingsNotWrittenReports {
 public:
  explicit SettingsNotWrittenReports(const std::filesystem::path& folder) {
    std::string text = AppText(kStrSettingsNotWritten);
    const auto at = text.find("%s");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, 2, (folder / "profile.ini").string());
    expected_ = CString::FromUtf8(text);
  }
  int operator()() const {
    int n = 0;
    for (const auto& m : messages_.Messages()) n += m.text == expected_;
    return n;
  }

 private:
  ScopedMessageRecorder messages_;
  CString expected_;
};

}  // namespace pavrino::app::testing
