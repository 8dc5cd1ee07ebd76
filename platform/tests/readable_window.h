// Whether a window shows its texts whole in the program's font, for the
// tests of windows laid out at fixed places: the width each text control
// needs, and what of a window the user cannot read or reach.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <string>
#include <vector>

namespace readable {

// The width a text control needs to show its text whole, or -1 for a
// control without one: a label (not wrapped, no picture) and a check box or
// radio button with a text as they size themselves, a push button its text and a
// little room on each side, a frame's title its text and its indents, a bar
// of tabs all its tabs side by side (their titles joined by " | "), a spin
// box the number it shows beside its arrows.
inline int NeededWidth(QWidget* w, QString* text) {
  if (auto* t = qobject_cast<QTabBar*>(w)) {
    // Tabs on the left or right of their pages stand one under another.
    const bool across = t->shape() == QTabBar::RoundedNorth || t->shape() == QTabBar::RoundedSouth ||
                        t->shape() == QTabBar::TriangularNorth || t->shape() == QTabBar::TriangularSouth;
    if (!across || t->count() == 0) return -1;
    QStringList titles;
    for (int i = 0; i < t->count(); ++i) titles << t->tabText(i);
    *text = titles.join(" | ");
    return t->sizeHint().width();
  }
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->wordWrap() || !l->pixmap().isNull() || l->text().isEmpty()) return -1;
    *text = l->text();
    return l->sizeHint().width();
  }
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
    *text = static_cast<QAbstractButton*>(w)->text();
    return text->isEmpty() ? -1 : w->sizeHint().width();
  }
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    *text = b->text().remove('&');
    return text->isEmpty() ? -1 : b->fontMetrics().horizontalAdvance(*text) + 8;
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    *text = g->title();
    return text->isEmpty() ? -1 : g->fontMetrics().horizontalAdvance(*text) + 16;
  }
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    // The number in the field beside the arrows, and the field's inner
    // margins of two pixels a side.
    *text = s->text();
    if (text->isEmpty()) return -1;
    QStyleOptionSpinBox option;
    option.initFrom(s);
    option.rect = s->rect();
    option.frame = s->hasFrame();
    option.buttonSymbols = s->buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (s->buttonSymbols() != QAbstractSpinBox::NoButtons)
      option.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect field = s->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, s);
    return s->width() - field.width() + s->fontMetrics().horizontalAdvance(*text) + 4;
  }
  return -1;
}

// Whether a visible control shows less of its text than it needs (a few
// pixels of slack; none for a bar of tabs, which shows its scroll arrows
// and hides a title as soon as its tabs are one pixel wider than it).
inline bool CutsItsText(QWidget* w, QString* text, int* needed) {
  *needed = NeededWidth(w, text);
  const int slack = qobject_cast<QTabBar*>(w) ? 0 : 4;
  return *needed >= 0 && w->width() < *needed - slack;
}

// Where a frame draws its title (and its check box, when it has one), in
// the frame; empty for a frame without a title.
inline QRect TitleRect(QGroupBox* g) {
  if (g->title().isEmpty() && !g->isCheckable()) return {};
  // The option the frame paints itself with.
  QStyleOptionGroupBox option;
  option.initFrom(g);
  option.text = g->title();
  option.lineWidth = 1;
  option.midLineWidth = 0;
  option.textAlignment = Qt::Alignment(g->alignment());
  option.subControls = QStyle::SC_GroupBoxFrame;
  if (!g->title().isEmpty()) option.subControls |= QStyle::SC_GroupBoxLabel;
  if (g->isCheckable()) {
    option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.state |= g->isChecked() ? QStyle::State_On : QStyle::State_Off;
  }
  if (g->isFlat()) option.features |= QStyleOptionFrame::Flat;
  QRect title;
  if (!g->title().isEmpty())
    title = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
  if (g->isCheckable())
    title |= g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, g);
  return title;
}

// A control the user sees and works: not a frame, nor a part of a compound
// control (the scroll arrows of a tab bar, the field of a combo box).
inline bool IsControl(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<QAbstractButton*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractScrollArea*>(p) ||
        qobject_cast<QTabBar*>(p))
      return false;
  return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractScrollArea*>(w);
}

// What of a window the user cannot read or reach whole: every visible text
// control narrower than its text, every wrapped label lower than its lines,
// every control that leaves the window, every two visible controls of one
// parent over each other, and every control over a frame's title (one in
// the frame, or placed over it by their common parent). Empty when all is
// well.
inline std::vector<std::string> UnreadableParts(QWidget* window) {
  std::vector<std::string> faults;
  struct Part {
    QWidget* widget;
    QRect rect;  // in the window
    std::string name;
  };
  std::vector<Part> parts;
  struct Title {
    QGroupBox* frame;
    QRect rect;  // in the window
  };
  std::vector<Title> titles;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    QString text;
    int needed = 0;
    const bool cut = CutsItsText(w, &text, &needed);
    const std::string name = std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\"";
    if (cut) faults.push_back(name + " is " + std::to_string(w->width()) + " px wide, its text needs " + std::to_string(needed));
    // A wrapped text cut at the bottom.
    if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && l->heightForWidth(l->width()) > l->height() + 2)
      faults.push_back("QLabel \"" + l->text().toStdString() + "\" is " + std::to_string(l->height()) +
                       " px high, its lines need " + std::to_string(l->heightForWidth(l->width())));
    const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
    if (auto* g = qobject_cast<QGroupBox*>(w); g && g->parentWidget())
      if (const QRect title = TitleRect(g); !title.isEmpty())
        titles.push_back({g, title.translated(inWindow.topLeft())});
    if (IsControl(w)) {
      if (!window->rect().contains(inWindow)) faults.push_back(name + " leaves the window");
      parts.push_back({w, inWindow, name});
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i)
    for (std::size_t j = i + 1; j < parts.size(); ++j)
      if (parts[i].widget->parentWidget() == parts[j].widget->parentWidget() && parts[i].rect.intersects(parts[j].rect))
        faults.push_back(parts[i].name + " and " + parts[j].name + " overlap");
  for (const Title& t : titles)
    for (const Part& p : parts)
      if (t.frame->parentWidget()->isAncestorOf(p.widget) && !p.widget->isAncestorOf(t.frame) &&
          p.rect.intersects(t.rect)) {
        const QRect over = p.rect.intersected(t.rect);
        faults.push_back(p.name + " lies " + std::to_string(over.height()) + " px high over the title of QGroupBox \"" +
                         t.frame->title().toStdString() + "\"");
      }
  return faults;
}

// The same as lines of a test's message ("" when all is well).
inline std::string UnreadableText(QWidget* window) {
  std::string out;
  for (const std::string& f : UnreadableParts(window)) out += "\n  " + f;
  return out;
}

}  // namespace readable
