/*
 * Lets the user pick keywords for a logo by ticking known ones and typing new ones. The
 * constructor merges the words stored in the folder's database with the caller's preset into one
 * sorted, checkable list. Accepting gathers the ticked words first, then the typed ones, into
 * chosen_, which AskLogoKeywords copies back to its caller. Words that differ only in case count
 * as one throughout, and the first spelling met is kept.
 */
#include "app/logos/logo_keyword_pick.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "app/logos/logo_edit_helpers.h"
#include "app/shell/prompt_parts.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "logos/db/logo_database.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrKeywordTitle = 96760;
constexpr unsigned kStrKeywordList = 96761;
constexpr unsigned kStrKeywordNew = 96762;
constexpr int kRowset = 100;

using logo_edit::COf;
using logo_edit::QOf;

bool SameWord(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

bool Contains(const std::vector<CString>& words, const CString& w) {
  return std::any_of(words.begin(), words.end(), [&](const CString& x) { return SameWord(x, w); });
}

}  // namespace

// Commas and semicolons both separate, and blank pieces are dropped: " chat, ;chien" gives "chat"
// and "chien". Inner spaces stay, so a keyword may hold several words. Repeats are kept here;
// accept() removes them.
std::vector<CString> SplitNewKeywords(const CString& text) {
  std::vector<CString> out;
  const QString all = QOf(text);
  for (QString part : all.split(QRegularExpression("[,;]"))) {
    part = part.trimmed();
    if (!part.isEmpty()) out.push_back(COf(part));
  }
  return out;
}

CDlgKeywordPick::CDlgKeywordPick(QWidget* parent, const std::filesystem::path& folder, const std::vector<CString>& preset)
    : FramedDialog(parent) {
  setObjectName("keywordPick131");
  setWindowTitle(QText(kStrKeywordTitle));
  list_ = new QListWidget(this);
  list_->setObjectName("keywords");
  newWords_ = new QLineEdit(this);
  newWords_->setObjectName("newKeywords");

  std::vector<CString> known;
  {
    logos::CRSDKeyWord rs(folder);
    if (rs.IsOpen()) {
      std::vector<CString> batch;
      // A batch shorter than kRowset marks the end: 200 rows take a third fetch that returns 0.
      while (true) {
        batch.clear();
        const int n = rs.Fetch(kRowset, &batch);
        for (const CString& k : batch)
          if (!k.IsEmpty() && !Contains(known, k)) known.push_back(k);
        if (n < kRowset) break;
      }
    }
  }
  // Preset words absent from the database still need a row, or accepting would lose them.
  for (const CString& p : preset)
    if (!p.IsEmpty() && !Contains(known, p)) known.push_back(p);
  std::sort(known.begin(), known.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
  for (const CString& k : known) {
    auto* item = new QListWidgetItem(QOf(k), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Contains(preset, k) ? Qt::Checked : Qt::Unchecked);
  }

  QVBoxLayout* col = PromptColumn(
      this, {new QLabel(QText(kStrKeywordList), this), list_, new QLabel(QText(kStrKeywordNew), this), newWords_,
             OkCancelRow(this)});
  col->setStretchFactor(list_, 1);
}

void CDlgKeywordPick::accept() {
  chosen_.clear();
  for (int i = 0; i < list_->count(); ++i) {
    const QListWidgetItem* item = list_->item(i);
    if (item->checkState() == Qt::Checked) {
      const CString w = COf(item->text());
      if (!Contains(chosen_, w)) chosen_.push_back(w);
    }
  }
  for (const CString& w : SplitNewKeywords(COf(newWords_->text())))
    if (!Contains(chosen_, w)) chosen_.push_back(w);
  FramedDialog::accept();
}

// Returns the number of chosen words. Cancelling also gives 0 and empties the caller's list, so 0
// does not tell a cancel from an empty choice. With a null list, only the count is returned.
int AskLogoKeywords(QWidget* parent, const std::filesystem::path& folder, std::vector<CString>* keywords) {
  std::vector<CString> preset = keywords ? *keywords : std::vector<CString>{};
  CDlgKeywordPick dlg(parent, folder, preset);
  const bool ok = dlg.exec() == QDialog::Accepted;
  if (!keywords) return ok ? static_cast<int>(dlg.Chosen().size()) : 0;
  keywords->clear();
  if (!ok) return 0;
  *keywords = dlg.Chosen();
  return static_cast<int>(keywords->size());
}

}  // namespace pavrino::app
