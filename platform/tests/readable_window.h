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
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <string>
#include <vector>

namespace readable {

// The longest text a field the window fills in itself shows whole (a
// number, a name); a longer one is the user's own, and scrolls.
inline constexpr int kLongestFilledText = 20;

// Whether a widget is a part of a compound control: the field of a spin
// box or of a combo box, the editor of a list's cell, a tab bar's arrows.
inline bool IsPartOfAControl(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<const QAbstractButton*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QTabBar*>(p) ||
        qobject_cast<const QAbstractSpinBox*>(p))
      return true;
  return false;
}

// The room a combo box gives the text of its current item: its edit field
// (beside the arrow), less the item's icon, and a pixel a side where it
// draws its text itself, the two-pixel margins a side of its line edit
// where the user types into it.
inline int ComboTextRoom(const QComboBox* c) {
  QStyleOptionComboBox option;
  option.initFrom(c);
  option.editable = c->isEditable();
  option.frame = c->hasFrame();
  option.currentText = c->currentText();
  option.currentIcon = c->itemIcon(c->currentIndex());
  option.iconSize = c->iconSize();
  option.subControls = QStyle::SC_All;
  const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
  int room = field.width() - (c->isEditable() ? 4 : 2);
  if (!option.currentIcon.isNull()) room -= option.iconSize.width() + 4;
  return room;
}

// The room a line edit gives its text: its contents within its frame and
// text margins, less its two-pixel margins a side.
inline int LineEditTextRoom(const QLineEdit* e) {
  QStyleOptionFrame option;
  option.initFrom(e);
  option.rect = e->rect();
  option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  if (e->isReadOnly()) option.state |= QStyle::State_ReadOnly;
  const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e);
  const QMargins margins = e->textMargins();
  return contents.width() - margins.left() - margins.right() - 4;
}

// The width a text control needs to show its text whole, or -1 for a
// control without one: a label (not wrapped, no picture) and a check box or
// radio button with a text as they size themselves, a push button its text and a
// little room on each side, a frame's title its text and its indents, a bar
// of tabs all its tabs side by side (their titles joined by " | "), a spin
// box the number it shows beside its arrows, a combo box the text of its
// current item beside its arrow, a line edit (not one of a compound
// control) the text it shows when this is short enough to be one the
// window filled in (a number, a name).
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
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    *text = c->currentText();
    if (text->isEmpty()) return -1;
    return c->width() - ComboTextRoom(c) + c->fontMetrics().horizontalAdvance(*text);
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (IsPartOfAControl(e) || e->echoMode() != QLineEdit::Normal) return -1;
    *text = e->displayText();
    if (text->isEmpty() || text->size() > kLongestFilledText) return -1;
    return e->width() - LineEditTextRoom(e) + e->fontMetrics().horizontalAdvance(*text);
  }
  return -1;
}

// The fields that may show their text cut off, each with its reason; the
// reason, or nullptr for any other field. Both are of Qt's own file window
// (the windows that open and save files, and choose folders), which the user
// widens at will:
//  - its folder ("Look in"), the whole path of the user's folder, as long
//    as the user's folders make it, which the box shows with its middle
//    left out ("/home/…/Images"); the list that drops down shows each
//    folder of the path by itself.
//  - its file type, a name followed by its patterns ("Drawing (*.ovn
//    *.rvx)"), when the name is whole: the patterns that are cut off are
//    the ones the list of files shows.
inline const char* AllowedCut(const QWidget* w) {
  auto* c = qobject_cast<const QComboBox*>(w);
  if (!c || !c->parentWidget() || !c->parentWidget()->inherits("QFileDialog")) return nullptr;
  if (c->objectName() == QLatin1String("lookInCombo")) return "the path of the user's folder, in Qt's file window";
  if (c->objectName() == QLatin1String("fileTypeCombo")) {
    const QString text = c->currentText();
    const int patterns = text.lastIndexOf(QLatin1String(" ("));
    if (patterns > 0 && c->fontMetrics().horizontalAdvance(text.left(patterns)) <= ComboTextRoom(c))
      return "the patterns of a file type whose name is whole, in Qt's file window";
  }
  return nullptr;
}

// Whether a visible control shows less of its text than it needs (a few
// pixels of slack; none for a bar of tabs, which shows its scroll arrows
// and hides a title as soon as its tabs are one pixel wider than it), and
// may not.
inline bool CutsItsText(QWidget* w, QString* text, int* needed) {
  *needed = NeededWidth(w, text);
  const int slack = qobject_cast<QTabBar*>(w) ? 0 : 4;
  return *needed >= 0 && w->width() < *needed - slack && !AllowedCut(w);
}

// A column title a list's header cuts off, and whether the user can widen
// the column to read it (a column of fixed width or one stretched to the
// list's width cannot be).
struct CutColumn {
  std::string what;
  bool widenable;
};

// The column titles of the visible lists and tables of a window that their
// header cuts off (a few pixels of slack).
inline std::vector<CutColumn> CutColumnTitles(QWidget* window) {
  std::vector<CutColumn> out;
  for (QHeaderView* h : window->findChildren<QHeaderView*>()) {
    if (h->orientation() != Qt::Horizontal || !h->isVisibleTo(window) || !h->model()) continue;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    int lastShown = -1;
    for (int i = 0; i < h->count(); ++i)
      if (!h->isSectionHidden(h->logicalIndex(i))) lastShown = h->logicalIndex(i);
    for (int i = 0; i < h->count(); ++i) {
      if (h->isSectionHidden(i)) continue;
      const QString title = h->model()->headerData(i, Qt::Horizontal).toString();
      if (title.isEmpty()) continue;
      int needed = h->fontMetrics().horizontalAdvance(title) + 2 * margin;
      if (h->isSortIndicatorShown() && h->sortIndicatorSection() == i)
        needed += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin;
      if (h->sectionSize(i) >= needed - 4) continue;
      // A list of one column stretched to its width keeps it as it is.
      const bool alone = h->stretchLastSection() && i == lastShown && h->count() - h->hiddenSectionCount() == 1;
      const bool widenable = h->sectionResizeMode(i) == QHeaderView::Interactive && !alone;
      out.push_back({"column \"" + title.toStdString() + "\" is " + std::to_string(h->sectionSize(i)) +
                         " px wide, its title needs " + std::to_string(needed),
                     widenable});
    }
  }
  return out;
}

// The combo boxes of a window whose longest item would be cut off once
// chosen (the list that drops down shows it whole), each as "QComboBox
// \"item\" needs n, has m"; not those of Qt's file window (AllowedCut).
inline std::vector<std::string> CutComboItems(QWidget* window) {
  std::vector<std::string> out;
  for (QComboBox* c : window->findChildren<QComboBox*>()) {
    if (!c->isVisibleTo(window) || (c->parentWidget() && c->parentWidget()->inherits("QFileDialog"))) continue;
    const int room = ComboTextRoom(c);
    QString longest;
    int widest = 0;
    for (int i = 0; i < std::min(c->count(), 400); ++i) {
      const int wide = c->fontMetrics().horizontalAdvance(c->itemText(i));
      if (wide > widest) widest = wide, longest = c->itemText(i);
    }
    if (widest > room + 4)
      out.push_back("QComboBox \"" + longest.toStdString() + "\" needs " + std::to_string(c->width() - room + widest) +
                    ", has " + std::to_string(c->width()));
  }
  return out;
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
