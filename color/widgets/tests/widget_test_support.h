// Helpers of the colour window tests: one QApplication, a profile in memory,
// a drawing with a view, and the colour services answered by the test.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "color/color_profile.h"
#include "color/palette.h"
#include "color/pen_defaults.h"
#include "color/widgets/color_services.h"
#include "document/doc.h"
#include "path/path.h"
#include "platform/strings.h"
#include "platform/tests/readable_window.h"
#include "tools/tool.h"
#include "view/view_widget.h"

namespace colortest {

// The first call builds the application and later calls return the same object. QApplication keeps
// a reference to argc, so argc and argv are statics that last as long as it does.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "color_widgets_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Qt picks its platform plugin while QApplication is being constructed, so the variable must
    // be set before that; set later, the tests would need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SetStringLanguage("fr");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Integers and strings sit in two maps keyed by section and key, so a value stored with WriteInt
// is not found by GetString, which then returns its default.
class MemoryProfile : public ColorProfile {
 public:
  int GetInt(const char* s, const char* k, int def) override {
    auto it = ints.find({s, k});
    return it == ints.end() ? def : it->second;
  }
  CString GetString(const char* s, const char* k, const char* def) override {
    auto it = strings.find({s, k});
    return it == strings.end() ? CString(def) : it->second;
  }
  void WriteInt(const char* s, const char* k, int v) override { ints[{s, k}] = v; }
  void WriteString(const char* s, const char* k, const CString& v) override { strings[{s, k}] = v; }
  std::map<std::pair<std::string, std::string>, int> ints;
  std::map<std::pair<std::string, std::string>, CString> strings;
};

// A closed square path, lower-left corner at (x, y), red outline, grey fill.
inline EPath* Square(int x, int y, int side) {
  auto* p = new EPath();
  // Five one-point nodes match the five points, the last repeating the first: Square(10, 20, 100)
  // runs (10, 20), (110, 20), (110, 120), (10, 120), (10, 20).
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_points = {CPoint(x, y), CPoint(x + side, y), CPoint(x + side, y + side), CPoint(x, y + side), CPoint(x, y)};
  p->m_closed = 1;
  p->SetPenColor(RGB(255, 0, 0), 0);
  p->SetBrushColor(RGB(128, 128, 128), 0);
  p->SetBrushStyle(0, 0);
  p->RecalcBounds(1);
  return p;
}

// Everything a colour window test needs around it.
struct Sandbox {
  explicit Sandbox(const std::string& name) {
    App();
    dir = std::filesystem::path(PAVRINO_TEST_OUTPUT) / name;
    // Clears what an earlier run left; two sandboxes of one name would share the folder, the
    // second wiping the first's files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SetColorProfile(&profile);
    SetPaletteFolder(dir / "Palette");
    // Pen and brush are program-wide, so they are copied before being cleared and the destructor
    // puts them back.
    savedPen = CurrentPen;
    savedBrush = CurrentBrush;
    CurrentPen = LOGPEN{};
    CurrentBrush = LOGBRUSH{};
    CurrentPen.lopnWidth.x = 30;
    EnsureToolsRegistered();
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    view = std::make_unique<SViewWidget>(&doc, nullptr, false);
    view->resize(400, 300);
    ColorWindowServices& s = ColorServices();
    // Starting from a default set leaves no callback of an earlier test in place; the ones below
    // capture this sandbox.
    s = ColorWindowServices();
    s.activeView = [this] { return &view->View(); };
    s.hasDocumentWindow = [] { return true; };
    s.pushPalette = [this](const std::vector<PalInfo>& p) { pushed = p, ++pushes; };
    s.postClose = [this](unsigned m) { closes.push_back(m); };
    s.askColorName = [this](QWidget*, QString& name) -> std::optional<bool> {
      ++prompts;
      name = typedName;
      return addToDefault;
    };
  }
  // The body runs before the members are destroyed, so the services and the profile are withdrawn
  // while the objects they refer to still exist.
  ~Sandbox() {
    ColorServices() = ColorWindowServices();
    SetColorProfile(nullptr);
    SetPaletteFolder({});
    CurrentPen = savedPen;
    CurrentBrush = savedBrush;
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  EPath* AddSquare(int x, int y, int side, bool selected) {
    EPath* p = Square(x, y, side);
    doc.AddElement(p, false);
    p->Select(selected ? TRUE : FALSE);
    doc.RecomputeSelectionKinds(doc.m_elements);
    return p;
  }
  std::filesystem::path dir;
  MemoryProfile profile;
  SDoc doc;
  // Declared after doc, whose address it is given, so that it is destroyed first.
  std::unique_ptr<SViewWidget> view;
  std::vector<PalInfo> pushed;
  int pushes = 0;
  std::vector<unsigned> closes;
  int prompts = 0;
  QString typedName;
  std::optional<bool> addToDefault = false;
  LOGPEN savedPen{};
  LOGBRUSH savedBrush{};
};

inline void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // sendEvent delivers at once instead of queueing, so the widget has handled the event when Mouse
  // returns and the event can live on the stack.
  QMouseEvent ev(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
  QApplication::sendEvent(w, &ev);
}
inline void Click(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Mouse(w, QEvent::MouseButtonPress, p, button, button, mods);
  Mouse(w, QEvent::MouseButtonRelease, p, button, Qt::NoButton, mods);
}

// Runs fn on the next modal dialog of that type once it is up.
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> fn, int tries = 50) {
  // Call this before the code that opens the dialog, so that the timer fires inside the dialog's
  // own event loop. With 50 tries it looks 51 times, 10 ms apart, for about half a second.
  QTimer::singleShot(10, [fn, tries] {
    if (auto* d = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
      fn(d);
    } else if (tries > 0) {
      WhenModal<Dialog>(fn, tries - 1);
    } else if (auto* other = QApplication::activeModalWidget()) {
      // The wanted dialog did not come up in time; closing the modal window that is open instead
      // lets its blocked caller go on.
      other->close();
    }
  });
}

using readable::UnreadableParts;

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

// Waits for the event loop for ms milliseconds.
inline void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace colortest
