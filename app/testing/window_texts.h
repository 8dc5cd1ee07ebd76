// Reading what the program's windows say, for the tests of their texts: the
// texts of a window and its parts, the check for text that was decoded in
// the wrong code page on its way to the screen, and a message service that
// keeps every message box's text and answers it with Cancel or No.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/message.h"
#include "platform/tests/readable_window.h"

namespace pavrino::app::testing {

// One text a window shows, and where.
struct ShownText {
  std::string where;
  QString text;
};

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
inline int Cp1252Byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  const unsigned char b = cp1252::FromUnicode(c);
  return b == '?' ? -1 : b;
}

// Why a text reads as decoded in the wrong code page, or "" when it reads
// right: a replacement character (U+FFFD), or a run of characters that,
// taken back to their Windows-1252 bytes, forms a UTF-8 sequence ("é" read
// as "Ã©", "°" as "Â°", U+FFFD as "ï¿½").
inline std::string MisDecoded(const QString& text) {
  if (text.contains(QChar(0xFFFD))) return "a replacement character";
  const std::u32string s = text.toStdU32String();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const int lead = Cp1252Byte(s[i]);
    const int extra = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
    if (extra == 0 || i + static_cast<std::size_t>(extra) >= s.size()) continue;
    bool utf8 = true;
    for (int k = 1; k <= extra && utf8; ++k) {
      const int b = Cp1252Byte(s[i + static_cast<std::size_t>(k)]);
      utf8 = b >= 0x80 && b <= 0xBF;
    }
    if (!utf8) continue;
    // No overlong forms, surrogates or code points past U+10FFFF.
    const int second = Cp1252Byte(s[i + 1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
      continue;
    return "\"" + QString::fromStdU32String(s.substr(i, static_cast<std::size_t>(extra) + 1)).toStdString() +
           "\" is UTF-8 read as Windows-1252";
  }
  return {};
}

// Whether a text reads as French: a letter with an accent French uses (the
// English tables write "Bézier" as the French do), or one of the French
// words the windows are made of.
inline bool ReadsFrench(const QString& text) {
  static const QRegularExpression accent(QStringLiteral("[àâçèéêëîïôùûœ]"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression word(
      QStringLiteral("\\b(annuler|courbe|coin|transforme|remplace|texte|autre|ajouter|effacer|recherche|"
                     "traduction|longueur|aucun|fond|coupe|moyenne|largeur|tracer|nouvelle|visualiser|toutes|"
                     "polices|caractere|fichier|couleur|fermer|quitter|oui|les|des|une|entre|deux|avec|pour|dans)\\b"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  QString t = text;
  t.replace(QStringLiteral("Bézier"), QStringLiteral("Bezier"));
  return t.contains(accent) || t.contains(word);
}

inline void ReadMenuTexts(QMenu* menu, const std::string& where, std::vector<ShownText>& out) {
  emit menu->aboutToShow();
  out.push_back({where + " menu", menu->title()});
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    for (const QString& t : {a->text(), a->toolTip(), a->statusTip()}) out.push_back({where + " menu entry", t});
    if (a->menu() && a->menu() != menu) ReadMenuTexts(a->menu(), where, out);
  }
}

// Every text a window shows, hidden pages and parts included: titles, tool
// tips, status prompts, labels, buttons, frames, tabs, list and table
// entries with their headers, edit fields, menus and message boxes. The
// lists of the user's own files (the file windows' folders) are left out.
inline void ReadWindowTexts(QWidget* root, const std::string& where, std::vector<ShownText>& out) {
  QList<QWidget*> all = root->findChildren<QWidget*>();
  all.prepend(root);
  auto add = [&](QWidget* w, const QString& text) {
    if (!text.isEmpty()) out.push_back({where + " / " + w->metaObject()->className(), text});
  };
  for (QWidget* w : all) {
    add(w, w->windowTitle());
    add(w, w->toolTip());
    add(w, w->statusTip());
    if (auto* l = qobject_cast<QLabel*>(w)) add(w, l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(w, b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(w, g->title());
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) {
        add(w, t->tabText(i));
        add(w, t->tabToolTip(i));
      }
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < std::min(c->count(), 400); ++i) add(w, c->itemText(i));
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      add(w, e->text());
      add(w, e->placeholderText());
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) add(w, e->toPlainText());
    if (auto* e = qobject_cast<QTextEdit*>(w)) add(w, e->toPlainText());
    if (auto* m = qobject_cast<QMessageBox*>(w)) {
      add(w, m->text());
      add(w, m->informativeText());
      add(w, m->detailedText());
    }
    if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
      const QAbstractItemModel* model = v->model();
      if (model && !qobject_cast<const QFileSystemModel*>(model)) {
        const int rows = std::min(model->rowCount(), 400), columns = std::min(model->columnCount(), 12);
        for (int c = 0; c < columns; ++c) add(w, model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < columns; ++c) {
            const QModelIndex at = model->index(r, c);
            add(w, model->data(at, Qt::DisplayRole).toString());
            add(w, model->data(at, Qt::ToolTipRole).toString());
          }
      }
    }
    for (QAction* a : w->actions()) {
      if (a->isSeparator()) continue;
      for (const QString& t : {a->text(), a->toolTip(), a->statusTip()}) add(w, t);
    }
  }
}

// The texts of a window's labels, buttons and frames that do not fit the
// room the window gives them, each as "class: text (needs n, has m)": the
// user sees them cut off.
inline std::vector<std::string> ClippedTexts(QWidget* root) {
  std::vector<std::string> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    QString text;
    int need = 0;
    if (!w->isVisibleTo(root) || !readable::CutsItsText(w, &text, &need)) continue;
    out.push_back(std::string(w->metaObject()->className()) + ": \"" + text.toStdString() + "\" (needs " +
                  std::to_string(need) + ", has " + std::to_string(w->width()) + ")");
  }
  return out;
}

// The room a window has on a laptop's 1366 x 768 screen, once the desktop's
// panel and the window's own title took theirs.
inline const QSize kLaptopRoom(1366, 700);

// The smallest size a window lets itself be given: its minimum size where
// one is set, else what its layout needs.
inline QSize SmallestSize(QWidget* w) {
  const QSize set = w->minimumSize(), needed = w->minimumSizeHint().expandedTo(QSize(0, 0));
  return {set.width() > 0 ? set.width() : needed.width(), set.height() > 0 ? set.height() : needed.height()};
}

// Why a window does not fit the room (its size as shown, or the smallest
// it lets itself be given, frame and title not counted, is wider or higher),
// as "shown w x h, at least w x h"; "" when it fits. A window shown
// maximised or full screen takes the room the screen gives it: only its
// smallest size counts.
inline std::string TooBigFor(QWidget* w, QSize room = kLaptopRoom) {
  const QSize shown = w->size(), least = SmallestSize(w);
  auto fits = [&](QSize s) { return s.width() <= room.width() && s.height() <= room.height(); };
  const bool screenSized = w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
  if ((screenSized || fits(shown)) && fits(least)) return {};
  return "shown " + std::to_string(shown.width()) + " x " + std::to_string(shown.height()) + ", at least " +
         std::to_string(least.width()) + " x " + std::to_string(least.height());
}

// The buttons of a window the user cannot reach: each visible button that
// some frame of the window cuts, or that lies past the window's edge; a
// button in a scroll area counts as reached when it lies within what the
// area scrolls through. Each as "class \"text\" at x,y w x h". The parts
// of compound controls (a tab bar's arrows, a spin box's) are left out.
inline std::vector<std::string> UnreachableButtons(QWidget* window) {
  std::vector<std::string> out;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(window)) continue;
    bool part = false;
    for (QWidget* p = b->parentWidget(); p && p != window && !part; p = p->parentWidget())
      part = qobject_cast<QAbstractButton*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QTabBar*>(p) ||
             qobject_cast<QAbstractItemView*>(p) || p->inherits("QAbstractSpinBox");
    if (part) continue;
    // Each frame the button lies in shows it whole, up to the window or to
    // the contents of a scroll area.
    auto scrolled = [](QWidget* p) {  // what a scroll area scrolls through
      auto* area = qobject_cast<QScrollArea*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
      return area && area->widget() == p;
    };
    bool cut = false;
    QRect r = b->geometry();
    for (QWidget* p = b->parentWidget(); p && !cut; p = p->parentWidget()) {
      if (!p->rect().adjusted(-1, -1, 1, 1).contains(r)) cut = true;
      if (p == window || scrolled(p)) break;
      r.translate(p->pos());
    }
    if (!cut) continue;
    const QRect at(b->mapTo(window, QPoint(0, 0)), b->size());
    out.push_back(std::string(b->metaObject()->className()) + " \"" + b->text().toStdString() + "\" at " +
                  std::to_string(at.x()) + "," + std::to_string(at.y()) + " " + std::to_string(at.width()) + " x " +
                  std::to_string(at.height()));
  }
  return out;
}

// Message boxes answered as a careful user answers a window test: Cancel
// where offered, else No, else the box's default; each text kept.
class MessageReader : public MessageService {
 public:
  MessageReader() : previous_(SetMessageService(this)) {}
  ~MessageReader() override { SetMessageService(previous_); }
  MessageReader(const MessageReader&) = delete;
  MessageReader& operator=(const MessageReader&) = delete;

  int Show(const CString& text, const CString& caption, UINT type) override {
    shown.push_back({text, caption});
    const std::vector<int> buttons = MessageButtons(type);
    for (int answer : {IDCANCEL, IDNO})
      if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end()) return answer;
    return DefaultMessageAnswer(type);
  }

  struct Shown {
    CString text, caption;
  };
  std::vector<Shown> shown;

 private:
  MessageService* previous_;
};

}  // namespace pavrino::app::testing
