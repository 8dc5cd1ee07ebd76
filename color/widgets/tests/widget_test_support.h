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
#include "tools/tool.h"
#include "view/view_widget.h"

namespace colortest {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "color_widgets_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SetStringLanguage("fr");
    return new QApplication(argc, argv);
  }();
  return *app;
}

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
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SetColorProfile(&profile);
    SetPaletteFolder(dir / "Palette");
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
  QTimer::singleShot(10, [fn, tries] {
    if (auto* d = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
      fn(d);
    } else if (tries > 0) {
      WhenModal<Dialog>(fn, tries - 1);
    } else if (auto* other = QApplication::activeModalWidget()) {
      other->close();
    }
  });
}

// The width a text control needs to show its text whole, or -1 for a
// control without one: a label (not wrapped, no picture) and a check box or
// radio button as they size themselves, a push button its text and a
// little room on each side, a frame's title its text and its indents.
inline int NeededWidth(QWidget* w, QString* text) {
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->wordWrap() || !l->pixmap().isNull() || l->text().isEmpty()) return -1;
    *text = l->text();
    return l->sizeHint().width();
  }
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
    *text = static_cast<QAbstractButton*>(w)->text();
    return w->sizeHint().width();
  }
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    *text = b->text().remove('&');
    return text->isEmpty() ? -1 : b->fontMetrics().horizontalAdvance(*text) + 8;
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    *text = g->title();
    return text->isEmpty() ? -1 : g->fontMetrics().horizontalAdvance(*text) + 16;
  }
  return -1;
}

// A control the user sees and works: not a frame, nor a part of a compound
// control (the scroll arrows of a tab bar, the field of a combo box).
inline bool IsControl(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<QAbstractButton*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractScrollArea*>(p))
      return false;
  if (qobject_cast<QGroupBox*>(w)) return false;
  return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractScrollArea*>(w);
}

// What of a window the user cannot read or reach whole: every visible text
// control narrower than its text (a few pixels of slack), every wrapped
// label lower than its lines, every control that leaves the window, and
// every two visible controls over each other. Empty when all is well.
inline std::vector<std::string> UnreadableParts(QWidget* window) {
  std::vector<std::string> faults;
  struct Part {
    QWidget* widget;
    QRect rect;  // in the window
    std::string name;
  };
  std::vector<Part> parts;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    QString text;
    const int needed = NeededWidth(w, &text);
    const std::string name = std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\"";
    if (needed >= 0 && w->width() < needed - 4)
      faults.push_back(name + " is " + std::to_string(w->width()) + " px wide, its text needs " +
                       std::to_string(needed));
    // A wrapped text cut at the bottom.
    if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && l->heightForWidth(l->width()) > l->height() + 2)
      faults.push_back("QLabel \"" + l->text().toStdString() + "\" is " + std::to_string(l->height()) +
                       " px high, its lines need " + std::to_string(l->heightForWidth(l->width())));
    const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
    if (IsControl(w)) {
      if (!window->rect().contains(inWindow)) faults.push_back(name + " leaves the window");
      parts.push_back({w, inWindow, name});
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i)
    for (std::size_t j = i + 1; j < parts.size(); ++j)
      if (parts[i].widget->parentWidget() == parts[j].widget->parentWidget() &&
          parts[i].rect.intersects(parts[j].rect))
        faults.push_back(parts[i].name + " and " + parts[j].name + " overlap");
  return faults;
}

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
