/*
 * Holds two dialogs that work on public members: the caller fills these before the dialog is shown
 * and reads them after OK, while Cancel leaves the caller's values alone. CDlgOptions builds its
 * list from the disk on first show, keeping one path per line, and OK turns the ticks back into
 * paths. CTraduction ties each edit to one text member in a table; showing copies the members into
 * the edits and OK copies them back. Its pairs have the form that the keyword corrections take.
 */
#include "app/logos/logo_search_options.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/shell/command_pictures.h"
#include "app/logos/logo_edit_helpers.h"
#include "platform/file.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrOptions = 97301;
constexpr unsigned kStrGroupBox = 97302;
constexpr unsigned kStrNote = 97303;
constexpr unsigned kStrSelectAll = 97304;
constexpr unsigned kStrSelectNone = 97305;
constexpr unsigned kStrOk = 97307;
constexpr unsigned kStrCancel = 97308;
constexpr unsigned kStrTranslation = 97310;
// First of four consecutive ids, 97311 to 97314, reached by adding the index of the correction.
constexpr unsigned kStrCorrection1 = 97311;
constexpr unsigned kStrChangeTo = 97315;
constexpr unsigned kStrAddKeyword = 97316;
constexpr int kSearchIcon = 2294;

using logo_edit::COf;
using logo_edit::QOf;

// The folder as text without trailing separators (a lone "/" stays).
QString WithoutTrailingSlash(const std::filesystem::path& folder) {
  // "/logos/pic//" becomes "/logos/pic", so that two spellings of one folder compare equal.
  QString text = QStringFromPath(folder);
  while (text.size() > 1 && (text.endsWith('/') || text.endsWith('\\'))) text.chop(1);
  return text;
}

void OkCancelRow(QDialog* d, QVBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(LogoSearchText(kStrOk), d);
  // The object names are control ids as text, which lets CDlgOptions::Button find these two with 1
  // and 2.
  ok->setObjectName("1");
  ok->setDefault(true);
  auto* cancel = new QPushButton(LogoSearchText(kStrCancel), d);
  cancel->setObjectName("2");
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
}

}  // namespace

QString LogoSearchText(unsigned id) { return QOf(LoadStringId(id)); }

// ---------------------------------------------------------------------------
// CDlgOptions

CDlgOptions::CDlgOptions(QWidget* parent) : FramedDialog(parent, 10, 4) {
  setObjectName("CDlgOptions");
  setWindowTitle(LogoSearchText(kStrOptions));
  const QIcon icon = CommandPicture(kSearchIcon);
  if (!icon.isNull()) setWindowIcon(icon);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);
  auto* box = new QGroupBox(LogoSearchText(kStrGroupBox), this);
  auto* inner = new QVBoxLayout(box);
  m_list = new QListWidget(box);
  m_list->setObjectName(QString::number(kList));
  inner->addWidget(m_list);
  auto* buttons = new QHBoxLayout;
  m_all = new QPushButton(LogoSearchText(kStrSelectAll), box);
  m_all->setObjectName(QString::number(kSelectAll));
  m_none = new QPushButton(LogoSearchText(kStrSelectNone), box);
  m_none->setObjectName(QString::number(kSelectNone));
  buttons->addWidget(m_all);
  buttons->addWidget(m_none);
  inner->addLayout(buttons);
  layout->addWidget(box);
  layout->addWidget(new QLabel(LogoSearchText(kStrNote), this));
  OkCancelRow(this, layout);
  connect(m_all, &QPushButton::clicked, this, [this] { OnSelectAll(); });
  connect(m_none, &QPushButton::clicked, this, [this] { OnSelectNone(); });
  resize(360, 380);
}

QPushButton* CDlgOptions::Button(int id) const {
  if (id == kSelectAll) return m_all;
  if (id == kSelectNone) return m_none;
  return findChild<QPushButton*>(QString::number(id));
}

void CDlgOptions::showEvent(QShowEvent* e) {
  // Later shows skip the filling, so the user's ticks survive. A picture folder set after the
  // first show therefore needs a direct call of OnInitDialog.
  if (!m_initialised) OnInitDialog();
  FramedDialog::showEvent(e);
}

void CDlgOptions::OnInitDialog() {
  m_initialised = true;
  m_list->clear();
  m_groupPaths.clear();
  // With no picture folder the list stays empty, without even the line for the folder itself.
  if (m_pictureFolder.empty()) return;
  const std::filesystem::path folder = PathFromQString(WithoutTrailingSlash(m_pictureFolder));
  // No chosen groups means no limit, so each line starts ticked. Otherwise paths are compared
  // without case and without trailing separators.
  auto chosen = [this](const std::filesystem::path& path) {
    if (m_chosenGroups.empty()) return true;
    return std::any_of(m_chosenGroups.begin(), m_chosenGroups.end(), [&](const std::filesystem::path& c) {
      return WithoutTrailingSlash(c).compare(WithoutTrailingSlash(path), Qt::CaseInsensitive) == 0;
    });
  };
  auto addLine = [&](const std::filesystem::path& path, const QString& label) {
    // Path and list line are added together, because accept uses the row number as index into
    // m_groupPaths. Lines added or sorted in only one of the two would pick the wrong folders.
    m_groupPaths.push_back(path);
    // Giving the list as parent already appends the item to it.
    auto* item = new QListWidgetItem(label, m_list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(chosen(path) ? Qt::Checked : Qt::Unchecked);
  };
  // The sub-folders by name, so the list reads the same on every file system.
  std::vector<std::filesystem::path> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kindError;
    if (it->is_directory(kindError)) names.push_back(it->path().filename());
  }
  std::sort(names.begin(), names.end());
  for (const std::filesystem::path& name : names) {
    const QString text = QStringFromPath(name);
    if (text.isEmpty() || text[0] == '.') continue;  // ".", ".." and hidden working folders
    addLine(folder / name, text);
  }
  // The folder itself comes last, after the sorted sub-folders, under a fixed label.
  addLine(folder, QStringLiteral("Pic"));
}

void CDlgOptions::OnSelectAll() {
  for (int i = 0; i < m_list->count(); ++i) m_list->item(i)->setCheckState(Qt::Checked);
}

void CDlgOptions::OnSelectNone() {
  for (int i = 0; i < m_list->count(); ++i) m_list->item(i)->setCheckState(Qt::Unchecked);
}

void CDlgOptions::accept() {
  // The chosen paths come out in reverse list order: with A, B and Pic listed and A and Pic
  // ticked, the result is {Pic, A}. With all three ticked it is emptied, and the next dialog
  // opened with it shows every line ticked again.
  m_chosenGroups.clear();
  for (int i = m_list->count() - 1; i >= 0; --i)
    if (m_list->item(i)->checkState() == Qt::Checked && i < static_cast<int>(m_groupPaths.size()))
      m_chosenGroups.push_back(m_groupPaths[static_cast<std::size_t>(i)]);
  // Every group checked is the same as no limit.
  if (static_cast<int>(m_chosenGroups.size()) >= m_list->count()) m_chosenGroups.clear();
  FramedDialog::accept();
}

// ---------------------------------------------------------------------------
// CTraduction

CTraduction::CTraduction(QWidget* parent) : FramedDialog(parent) {
  setObjectName("CTraduction");
  setWindowTitle(LogoSearchText(kStrTranslation));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);
  // Each entry keeps the address of a member of this dialog, so showEvent and accept can run over
  // the table without naming the nine texts.
  auto makeEdit = [this](int id, CString* text) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    m_fields.push_back({id, text, edit});
    return edit;
  };
  // The data order of the dialog: the words, the replacements, the keyword to add.
  QLineEdit* words[4] = {nullptr, nullptr, nullptr, nullptr};
  // The second word is made before the first, but the array index follows the correction number:
  // words[0] belongs to m_word1.
  words[1] = makeEdit(4398, &m_word2);
  words[0] = makeEdit(4488, &m_word1);
  words[2] = makeEdit(4316, &m_word3);
  words[3] = makeEdit(4318, &m_word4);
  QLineEdit* replacements[4] = {makeEdit(4489, &m_replacement1), makeEdit(4491, &m_replacement2),
                                makeEdit(4493, &m_replacement3), makeEdit(4495, &m_replacement4)};
  QLineEdit* add = makeEdit(4595, &m_keywordToAdd);
  for (int i = 0; i < 4; ++i) {
    auto* box = new QGroupBox(LogoSearchText(kStrCorrection1 + static_cast<unsigned>(i)), this);
    auto* row = new QHBoxLayout(box);
    // The edits were made as children of the dialog, before the boxes existed, and move into their
    // box here.
    words[i]->setParent(box);
    replacements[i]->setParent(box);
    row->addWidget(words[i]);
    row->addWidget(new QLabel(LogoSearchText(kStrChangeTo), box));
    row->addWidget(replacements[i]);
    layout->addWidget(box);
  }
  auto* addBox = new QGroupBox(LogoSearchText(kStrAddKeyword), this);
  auto* addRow = new QHBoxLayout(addBox);
  add->setParent(addBox);
  addRow->addWidget(add);
  layout->addWidget(addBox);
  OkCancelRow(this, layout);
  // Tab order follows the corrections as they read.
  for (int i = 0; i < 4; ++i) {
    // Set explicitly because the order of creation would reach the second word first and all
    // replacements after the words. The chain runs word 1, replacement 1, word 2 and so on to the
    // keyword to add.
    QWidget::setTabOrder(words[i], replacements[i]);
    if (i < 3) QWidget::setTabOrder(replacements[i], words[i + 1]);
  }
  QWidget::setTabOrder(replacements[3], add);
}

// Gives null for an id that is not in the table.
QLineEdit* CTraduction::Edit(int id) const {
  for (const Field& f : m_fields)
    if (f.id == id) return f.edit;
  return nullptr;
}

void CTraduction::showEvent(QShowEvent* e) {
  // Runs at every show, unlike in CDlgOptions: text typed before a Cancel is replaced by the
  // members' values when the dialog is shown again.
  for (Field& f : m_fields) f.edit->setText(QOf(*f.text));
  FramedDialog::showEvent(e);
}

void CTraduction::accept() {
  // The texts are taken as typed; CorrectLogoKeywords later trims the replacements and the keyword
  // to add, but not the words to look for.
  for (Field& f : m_fields) *f.text = COf(f.edit->text());
  FramedDialog::accept();
}

// The order matters, since CorrectLogoKeywords applies the first pair that matches. Unused rows
// are returned as well, and their empty words are ignored there.
std::vector<std::pair<CString, CString>> CTraduction::Corrections() const {
  return {{m_word1, m_replacement1}, {m_word2, m_replacement2}, {m_word3, m_replacement3},
          {m_word4, m_replacement4}};
}

}  // namespace pavrino::app
