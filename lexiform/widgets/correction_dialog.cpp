/*
 * Walks through a text and lets the user replace, ignore or add the words the speller rejects.
 * FindNext looks from m_scan for the next such word, puts it in m_word and has ShowCurrent fill
 * the widgets; Replace, Skip and Add deal with it, move m_scan past it and call FindNext again.
 * m_word and m_scan are offsets into m_text, so a change to m_text needs new values for both.
 * Corrections go into m_text at once: Cancel does not undo them, so the caller has to look at the
 * dialog's result before using Text().
 */
#include "lexiform/widgets/correction_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/qt_text.h"
#include "platform/strings.h"

namespace lexiform {

namespace {

QString Tr(UINT id) { return StringIdText(id); }
QString ToQt(const CString& s) { return ToQString(s); }

// Dialog texts.
constexpr UINT kStrTitle = 27902;        // "Orthographe"
constexpr UINT kStrUnknown = 27903;      // "Mot inconnu :"
constexpr UINT kStrReplaceBy = 27904;    // "Remplacer par :"
constexpr UINT kStrSuggestions = 27905;  // "Suggestions :"
constexpr UINT kStrReplace = 27906, kStrReplaceAll = 27907, kStrIgnore = 27908, kStrIgnoreAll = 27909,
               kStrAdd = 27910, kStrOk = 27911, kStrCancel = 27912;
constexpr UINT kStrFinished = 27913;     // "Vérification terminée."
constexpr UINT kStrNoFit = 27914;        // the replacement has a character the text cannot hold

std::string Key(const CString& word) { return word.ToUtf8(); }

// A text of several lines ("\r" between them, as the lettering keeps them)
// shown with its lines, as plain text or as HTML.
QString Lines(const CString& text) {
  QString s = ToQt(text);
  // The pair goes first: if a lone "\r" were replaced before it, "a\r\nb" would become "a\n\nb"
  // and show an empty line.
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}
QString HtmlLines(const CString& text) { return Lines(text).toHtmlEscaped().replace('\n', "<br>"); }

}  // namespace

CorrectionDialog::CorrectionDialog(Speller& speller, const CString& text, QWidget* parent)
    : QDialog(parent), m_speller(speller), m_text(text) {
  setWindowTitle(Tr(kStrTitle));
  setObjectName("CorrectionDialog");
  auto* grid = new QGridLayout(this);
  m_state = new QLabel(this);
  m_state->setObjectName("state");
  m_context = new QTextEdit(this);
  m_context->setObjectName("context");
  m_context->setReadOnly(true);
  m_context->setMaximumHeight(90);
  m_replacement = new QLineEdit(this);
  m_replacement->setObjectName("replacement");
  m_suggestions = new QListWidget(this);
  m_suggestions->setObjectName("suggestions");
  grid->addWidget(m_state, 0, 0, 1, 2);
  grid->addWidget(m_context, 1, 0, 1, 2);
  grid->addWidget(new QLabel(Tr(kStrReplaceBy), this), 2, 0, 1, 2);
  grid->addWidget(m_replacement, 3, 0, 1, 2);
  grid->addWidget(new QLabel(Tr(kStrSuggestions), this), 4, 0, 1, 2);
  grid->addWidget(m_suggestions, 5, 0);
  auto* buttons = new QVBoxLayout;
  auto make = [this, buttons](UINT id, const char* name) {
    auto* b = new QPushButton(Tr(id), this);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default unless told otherwise, and one with the focus would
    // take Return away from the default button that ShowCurrent picks.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  m_replaceButton = make(kStrReplace, "replace");
  m_replaceAllButton = make(kStrReplaceAll, "replaceAll");
  m_ignoreButton = make(kStrIgnore, "ignore");
  m_ignoreAllButton = make(kStrIgnoreAll, "ignoreAll");
  m_addButton = make(kStrAdd, "add");
  buttons->addStretch();
  m_okButton = make(kStrOk, "ok");
  QPushButton* cancel = make(kStrCancel, "cancel");
  grid->addLayout(buttons, 5, 1);
  connect(m_suggestions, &QListWidget::currentTextChanged, m_replacement, &QLineEdit::setText);
  connect(m_suggestions, &QListWidget::itemDoubleClicked, this, [this] { Replace(false); });
  connect(m_replaceButton, &QPushButton::clicked, this, [this] { Replace(false); });
  connect(m_replaceAllButton, &QPushButton::clicked, this, [this] { Replace(true); });
  connect(m_ignoreButton, &QPushButton::clicked, this, [this] { Skip(false); });
  connect(m_ignoreAllButton, &QPushButton::clicked, this, [this] { Skip(true); });
  connect(m_addButton, &QPushButton::clicked, this, [this] { Add(); });
  connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Has to follow the connections: the first suggestion reaches m_replacement only through
  // currentTextChanged.
  FindNext();
}

CString CorrectionDialog::CurrentWord() const {
  return m_word.start < 0 ? CString() : m_text.Mid(m_word.start, m_word.length);
}

void CorrectionDialog::FindNext() {
  m_word = {-1, 0};
  for (bool again = true; again;) {
    again = false;
    for (const WordSpan& w : WordsOf(m_text)) {
      // Words before m_scan are settled. Replacements lie there too, so one that the speller does
      // not know is not offered again.
      if (w.start < m_scan) continue;
      const CString whole = m_text.Mid(w.start, w.length);
      if (m_speller.Check(whole)) continue;
      // After an elided article ("l'", "qu'") only the word itself is wrong,
      // and "Ignore all" and "Replace all" know it by that word alone.
      WordSpan bad = w;
      int apostrophe = whole.Find('\'');
      if (apostrophe < 0) apostrophe = whole.Find('\x92');
      // An apostrophe at index 1 or 2 counts as an article without asking the speller; a longer
      // start, such as "lorsqu'", must be known to it. For "l'maisn" at 10 with length 7 the
      // apostrophe is at 1, so bad is {12, 5}, "maisn".
      if (apostrophe > 0 && (apostrophe <= 2 || m_speller.Check(whole.Left(apostrophe + 1))))
        bad = {w.start + apostrophe + 1, w.length - apostrophe - 1};
      const CString word = m_text.Mid(bad.start, bad.length);
      if (m_ignored.count(Key(word))) continue;
      if (auto it = m_replaceAll.find(Key(word)); it != m_replaceAll.end()) {
        // The spans from WordsOf belong to the text before this change, so the text is split
        // again. With m_scan beyond the replacement, a word replaced by itself cannot be matched
        // over and over.
        m_text = m_text.Left(bad.start) + it->second + m_text.Mid(bad.start + bad.length);
        m_scan = bad.start + it->second.GetLength();
        again = true;  // the words after it moved
        break;
      }
      m_word = bad;
      break;
    }
  }
  ShowCurrent();
}

void CorrectionDialog::ShowCurrent() {
  const bool has = m_word.start >= 0;
  for (QPushButton* b : {m_replaceButton, m_replaceAllButton, m_ignoreButton, m_ignoreAllButton, m_addButton})
    b->setEnabled(has);
  m_suggestions->clear();
  if (!has) {
    m_state->setText(Tr(kStrFinished));
    m_context->setPlainText(Lines(m_text));
    m_replacement->clear();
    m_replaceButton->setDefault(false);
    m_okButton->setDefault(true);
    return;
  }
  // Return, in the field or on the list, replaces the word shown.
  m_okButton->setDefault(false);
  m_replaceButton->setDefault(true);
  const CString word = CurrentWord();
  m_state->setText(Tr(kStrUnknown) + " " + ToQt(word));
  const QString before = HtmlLines(m_text.Left(m_word.start));
  const QString after = HtmlLines(m_text.Mid(m_word.start + m_word.length));
  m_context->setHtml(before + "<b><span style=\"color:#c00000\">" + ToQt(word).toHtmlEscaped() + "</span></b>" + after);
  for (const CString& s : m_speller.Suggest(word)) m_suggestions->addItem(ToQt(s));
  // Selecting the first row copies it to m_replacement; without suggestions the word itself is put
  // there to be edited.
  if (m_suggestions->count() > 0)
    m_suggestions->setCurrentRow(0);
  else
    m_replacement->setText(ToQt(word));
}

// Checks before converting, since m_text is Windows-1252. On failure the message takes the place
// of the unknown word's label, and m_word and the field stay for another try. An empty field is
// accepted and removes the word.
bool CorrectionDialog::TakeReplacement(CString* out) {
  const std::string utf8 = m_replacement->text().toStdString();
  if (!FitsWindows1252(utf8)) {
    m_state->setText(Tr(kStrNoFit));
    return false;
  }
  *out = CString::FromUtf8(utf8);
  return true;
}

// With "maisn" at {12, 5} and "maison" in the field, m_scan becomes 18, right after the new word.
// With all set, FindNext applies the same pair from there on; earlier occurrences stay as they
// are.
void CorrectionDialog::Replace(bool all) {
  if (m_word.start < 0) return;
  CString by;
  if (!TakeReplacement(&by)) return;
  const CString word = CurrentWord();
  if (all) m_replaceAll[Key(word)] = by;
  m_text = m_text.Left(m_word.start) + by + m_text.Mid(m_word.start + m_word.length);
  m_scan = m_word.start + by.GetLength();
  FindNext();
}

void CorrectionDialog::Skip(bool all) {
  if (m_word.start < 0) return;
  if (all) m_ignored.insert(Key(CurrentWord()));
  m_scan = m_word.start + m_word.length;
  FindNext();
}

// Moves past the word whatever the speller does with it. After an elided article only the part
// behind the apostrophe is added.
void CorrectionDialog::Add() {
  if (m_word.start < 0) return;
  m_speller.AddUserWord(CurrentWord());
  m_scan = m_word.start + m_word.length;
  FindNext();
}

}  // namespace lexiform
