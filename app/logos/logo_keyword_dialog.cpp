/*
 * Runs the keyword search over the logo database and previews the logos found. Typed words,
 * double-clicked keywords and categories become entries of m_criteria; Search queries the
 * recordset with them, fills the result list and selects its first row. OnKeywordSelect then adds
 * that row's word, turns the logo numbers into parallel lists of files and positions, and
 * UpdatePreview draws one of them. Handlers read the controls with UpdateData(true) before using
 * the members and write them back with UpdateData(false). The recordset opens on demand, and
 * OnShowResult leaves the lists for GetResults.
 */
#include "app/logos/logo_keyword_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shell/command_pictures.h"
#include "app/logos/logo_edit_helpers.h"
#include "app/logos/logo_search_options.h"
#include "app/logos/logo_window_util.h"
#include "app/shell/profile_port.h"
#include "logos/db/logo_database.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "platform/gfx/qt_surface.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrCaption = 97320;
constexpr unsigned kStrSearch = 97321;
constexpr unsigned kStrClose = 97322;
constexpr unsigned kStrShowResult = 97323;
constexpr unsigned kStrNewSearch = 97324;
constexpr unsigned kStrSimilar = 97325;
constexpr unsigned kStrOptions = 97326;
constexpr unsigned kStrShow = 97327;
constexpr unsigned kStrAdd = 97328;
constexpr unsigned kStrPrice = 97329;
constexpr unsigned kStrShowPreview = 97330;
constexpr unsigned kStrOr = 97331;
constexpr unsigned kStrKeywordCount = 97332;
constexpr unsigned kStrLogoCount = 97333;
constexpr unsigned kStrNoLogo = 97334;
constexpr unsigned kStrAskAllWords = 97335;
constexpr unsigned kStrSearchFor = 97336;
constexpr unsigned kStrResults = 97337;
constexpr unsigned kStrTipRemove = 97338;
constexpr unsigned kStrTipShow = 97339;
constexpr unsigned kStrTipPrevious = 97340;
constexpr unsigned kStrTipNext = 97341;
constexpr unsigned kStrNothingSelected = 2442;

constexpr int kIconPrevious = 134;
constexpr int kIconShowResult = 136;
constexpr int kIconNext = 3023;
constexpr int kIconWindow = 2294;
// Size of one keyword block. A block shorter than this tells OnInitDialog that the list is
// finished.
constexpr int kRowset = 1000;
// Used twice, as the margin of the frame's layout and as the part taken off the preview image's
// size; the two must agree.
constexpr int kPreviewMargin = 7;

using logo_edit::COf;
using logo_edit::QOf;

CString T(unsigned id) { return LoadStringId(id); }

// The text loaded serves as the format string, so it must hold exactly one integer placeholder.
CString FormatInt(unsigned id, int n) {
  CString s = T(id);
  CString out;
  out.Format(s.GetString(), n);
  return out;
}

CString Upper(CString s) {
  s.MakeUpper();
  return s;
}

// Paths from the database: '\' separated on the machine that made it.
CString Slashes(CString s) {
  s.Replace('\\', '/');
  return s;
}

// "w:\" (or "w:/") marks a group of the collection on the removable medium.
int MediumMarker(const CString& file) {
  // Slashes and case are made uniform first, so one search finds every spelling. The result is the
  // marker's position, or -1 when the file is not on the medium.
  const CString up = Upper(Slashes(file));
  return up.Find("W:/");
}

// A colon anywhere counts as a drive, so "w:/a" and "c:\a" are absolute, as is a leading '/'.
bool IsAbsolute(const CString& file) { return file.Find(':') >= 0 || (!file.IsEmpty() && file[0] == '/'); }

CString FileNamePart(const CString& file) {
  const CString s = Slashes(file);
  const int slash = s.ReverseFind('/');
  return slash < 0 ? s : s.Mid(slash + 1);
}

// Qt key codes of the keys that complete nothing: those that stand below
// '/' among the virtual keys (space, Backspace, Delete, arrows, ...).
bool IsControlKey(int key) { return key <= Qt::Key_Space || key >= 0x01000000; }

// The id becomes the object name, by which Control finds the button. Auto-default is off so that
// Enter stays with the search button. The text appears only when the picture is missing.
QPushButton* PictureButton(int id, int icon, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::number(id));
  const QIcon picture = CommandPicture(icon);
  if (picture.isNull())
    b->setText(text);
  else
    b->setIcon(picture);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

const std::vector<const char*>& CDlgKeyWord::Categories() {
  // The categories are searched as keywords: their texts are the words of
  // the shipped databases (French in every language).
  static const std::vector<const char*> names = {
      "Tous les mots", "Alimentation", "Animal", "Automobile", "Bande décorative", "Bordure", "Camion",
      "Caution", "Chasse et pêche", "Construction", "Contour", "Danger", "Dessin animé", "Électroménager",
      "Électronique", "Étoile", "Fête", "Fleur", "Forme sigle", "Immobilier", "Indication", "International",
      "Loisir", "Marque de commerce", "Militaire", "Modèle d'enseigne", "Musique", "Nature", "Outil",
      "Personnage", "Pinstriping", "Religion", "Restaurant", "Santé", "Sécurité", "Service",
      "Signalisation routière", "Signalisation intérieur", "Signalisation touristique",
      "Signalisation voie cyclable", "Signalisation", "Sports", "Transport", "Travaux", "Vêtement"};
  return names;
}

CDlgKeyWord::CDlgKeyWord(QWidget* parent) : FramedDialog(parent, 3, 7) {
  setObjectName("CDlgKeyWord");
  setWindowTitle(QOf(T(kStrCaption)));
  const QIcon icon = CommandPicture(kIconWindow);
  if (!icon.isNull()) setWindowIcon(icon);
  // -1 means that no logo is ready to be put on the purchase list.
  m_previewItem.m_logo = -1;

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(16, 12, 16, 12);
  // Left column: the keyword, the categories and the keyword list.
  auto* left = new QVBoxLayout;
  auto* editRow = new QHBoxLayout;
  m_edit = new CEditSaAuto(this);
  m_edit->setObjectName(QString::number(kKeyword));
  m_searchButton = new QPushButton(QOf(T(kStrSearch)), this);
  m_searchButton->setObjectName(QString::number(kSearch));
  // Enter in the keyword edit presses this button, which ends in accept and so starts a search.
  m_searchButton->setDefault(true);
  editRow->addWidget(m_edit, 1);
  editRow->addWidget(m_searchButton);
  left->addLayout(editRow);
  m_categories = new QListWidget(this);
  m_categories->setObjectName(QString::number(kCategories));
  m_categories->setMaximumHeight(110);
  left->addWidget(m_categories);
  m_count = new QLabel(this);
  m_count->setObjectName(QString::number(kCount));
  left->addWidget(m_count);
  m_all = new QListWidget(this);
  m_all->setObjectName(QString::number(kAllKeywords));
  // Only the full keyword list sorts itself; the result list keeps the order in which the search
  // returned its words.
  m_all->setSortingEnabled(true);
  m_result = new QListWidget(this);
  m_result->setObjectName(QString::number(kResultKeywords));
  // Both lists share one place in the column, and AttachKeywordList shows one at a time.
  m_result->hide();
  left->addWidget(m_all, 1);
  left->addWidget(m_result, 1);
  auto* searchRow = new QHBoxLayout;
  m_similarBox = new QCheckBox(QOf(T(kStrSimilar)), this);
  m_similarBox->setObjectName(QString::number(kSimilar));
  m_orBox = new QCheckBox(QOf(T(kStrOr)), this);
  m_orBox->setObjectName(QString::number(kOr));
  m_showResultsBox = new QCheckBox(QOf(T(kStrShow)), this);
  m_showResultsBox->setObjectName(QString::number(kShowResults));
  m_showResultsBox->hide();
  searchRow->addWidget(m_similarBox);
  searchRow->addWidget(m_orBox);
  searchRow->addWidget(m_showResultsBox);
  left->addLayout(searchRow);
  auto* buttons = new QHBoxLayout;
  m_removeButton = PictureButton(kRemoveLastWord, kIconPrevious, "<|---", this);
  m_removeButton->setToolTip(QOf(T(kStrTipRemove)));
  m_showResultButton = PictureButton(kShowResult, kIconShowResult, QOf(T(kStrShowResult)), this);
  // PictureButton sets a text only when it has no picture; this button shows its text in both
  // cases.
  m_showResultButton->setText(QOf(T(kStrShowResult)));
  m_showResultButton->setToolTip(QOf(T(kStrTipShow)));
  m_newSearchButton = new QPushButton(QOf(T(kStrNewSearch)), this);
  m_newSearchButton->setObjectName(QString::number(kNewSearch));
  m_newSearchButton->setAutoDefault(false);
  m_optionsButton = new QPushButton(QOf(T(kStrOptions)), this);
  m_optionsButton->setObjectName(QString::number(kOptions));
  m_optionsButton->setAutoDefault(false);
  m_closeButton = new QPushButton(QOf(T(kStrClose)), this);
  m_closeButton->setObjectName(QString::number(kClose));
  m_closeButton->setAutoDefault(false);
  buttons->addWidget(m_removeButton);
  buttons->addWidget(m_showResultButton);
  buttons->addWidget(m_newSearchButton);
  buttons->addWidget(m_optionsButton);
  buttons->addStretch();
  buttons->addWidget(m_closeButton);
  grid->addLayout(left, 0, 0);
  grid->addLayout(buttons, 2, 0, 1, 2);
  m_criteriaLabel = new QLabel(this);
  m_criteriaLabel->setObjectName(QString::number(kCriteria));
  m_criteriaLabel->setWordWrap(true);
  grid->addWidget(m_criteriaLabel, 1, 0, 1, 2);

  // Right column: the preview of the results.
  auto* right = new QVBoxLayout;
  m_offset = new QLabel(this);
  m_offset->setObjectName(QString::number(kPreviewOffset));
  m_offset->hide();
  m_frame = new QGroupBox(this);
  m_frame->setObjectName(QString::number(kPreviewFrame));
  m_frame->setMinimumSize(260, 220);
  auto* framePaint = new QLabel(m_frame);
  // UpdatePreview finds the label by this name.
  framePaint->setObjectName("preview");
  framePaint->setAlignment(Qt::AlignCenter);
  auto* frameLayout = new QVBoxLayout(m_frame);
  frameLayout->setContentsMargins(kPreviewMargin, kPreviewMargin, kPreviewMargin, kPreviewMargin);
  frameLayout->addWidget(framePaint);
  right->addWidget(m_frame, 1);
  m_fileName = new QLabel(this);
  m_fileName->setObjectName(QString::number(kFileName));
  right->addWidget(m_fileName);
  auto* stepRow = new QHBoxLayout;
  m_previousButton = PictureButton(kPrevious, kIconPrevious, "<", this);
  m_previousButton->setToolTip(QOf(T(kStrTipPrevious)));
  m_resultNumber = new QLabel(this);
  m_resultNumber->setObjectName(QString::number(kResultNumber));
  m_resultNumber->setAlignment(Qt::AlignCenter);
  m_nextButton = PictureButton(kNext, kIconNext, ">", this);
  m_nextButton->setToolTip(QOf(T(kStrTipNext)));
  stepRow->addWidget(m_previousButton);
  stepRow->addWidget(m_resultNumber, 1);
  stepRow->addWidget(m_nextButton);
  right->addLayout(stepRow);
  m_priceBox = new QGroupBox(QOf(T(kStrPrice)), this);
  m_priceBox->setObjectName(QString::number(kPrice));
  auto* priceLayout = new QVBoxLayout(m_priceBox);
  m_addBox = new QCheckBox(QOf(T(kStrAdd)), m_priceBox);
  m_addBox->setObjectName(QString::number(kAdd));
  priceLayout->addWidget(m_addBox);
  right->addWidget(m_priceBox);
  m_keywordsLabel = new QLabel(this);
  m_keywordsLabel->setObjectName(QString::number(kLogoKeywords));
  m_keywordsLabel->setWordWrap(true);
  right->addWidget(m_keywordsLabel);
  m_showPreviewBox = new QCheckBox(QOf(T(kStrShowPreview)), this);
  m_showPreviewBox->setObjectName(QString::number(kShowPreview));
  right->addWidget(m_showPreviewBox);
  grid->addLayout(right, 0, 1);
  m_previousButton->hide();
  m_nextButton->hide();

  // textChanged also fires when the program sets the text, so such changes are made with
  // m_settingKeyword raised.
  connect(m_edit, &QLineEdit::textChanged, this, [this] { OnChangeKeyword(); });
  connect(m_searchButton, &QPushButton::clicked, this, [this] { accept(); });
  connect(m_closeButton, &QPushButton::clicked, this, [this] { reject(); });
  connect(m_categories, &QListWidget::currentRowChanged, this, [this] { OnSelectCategory(); });
  // A click on the category already selected counts too (after "Options" it
  // searches again); the last category handled keeps it from searching twice.
  connect(m_categories, &QListWidget::itemClicked, this, [this] { OnSelectCategory(); });
  for (QListWidget* list : {m_all, m_result}) {
    // Both lists are connected for good, and the comparison drops signals of the one not attached
    // at the moment.
    connect(list, &QListWidget::currentRowChanged, this, [this, list] {
      if (list == m_keywordList) OnKeywordSelect();
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem* item) {
      if (list == m_keywordList && item) OnKeywordDoubleClick(item->text());
    });
  }
  connect(m_showResultButton, &QPushButton::clicked, this, [this] { OnShowResult(); });
  connect(m_removeButton, &QPushButton::clicked, this, [this] { OnRemoveLastWord(); });
  connect(m_newSearchButton, &QPushButton::clicked, this, [this] { OnNewSearch(); });
  connect(m_optionsButton, &QPushButton::clicked, this, [this] { OnOptions(); });
  connect(m_previousButton, &QPushButton::clicked, this, [this] { OnPreviousResult(); });
  connect(m_nextButton, &QPushButton::clicked, this, [this] { OnNextResult(); });
  // clicked is not sent by setChecked, so UpdatePreview and StepMarks can tick the box without
  // changing the purchase list.
  connect(m_addBox, &QCheckBox::clicked, this, [this] { OnAddToPurchaseList(); });
  connect(m_showPreviewBox, &QCheckBox::clicked, this, [this] { OnShowPreview(); });
  // "OR" needs no handler: the box is read at each search.
  resize(720, 520);
}

CDlgKeyWord::~CDlgKeyWord() { CloseKeywordRecordset(); }

// Ids other than these two are looked up by object name; the result is null when no widget carries
// the number.
QWidget* CDlgKeyWord::Control(int id) const {
  if (id == kSearch) return m_searchButton;
  if (id == kClose) return m_closeButton;
  return findChild<QWidget*>(QString::number(id));
}

// Files and positions are parallel: entry i of one belongs to entry i of the other. Either pointer
// may be null when that list is not wanted.
void CDlgKeyWord::GetResults(std::vector<CString>* files, std::vector<unsigned>* positions) const {
  if (files) *files = m_resultFiles;
  if (positions) *positions = m_resultPositions;
}

// The lists are filled at the first show only; showing the dialog again keeps its state.
void CDlgKeyWord::showEvent(QShowEvent* e) {
  if (!m_initialised) OnInitDialog();
  FramedDialog::showEvent(e);
}

int CDlgKeyWord::ListCount() const { return m_keywordList ? m_keywordList->count() : 0; }

// With save the controls are read into the members, otherwise the members are written to the
// controls. The "OR" box is not part of this; EnsureKeywordSet reads it.
void CDlgKeyWord::UpdateData(bool save) {
  if (save) {
    m_keyword = COf(m_edit->text());
    m_similar = m_similarBox->isChecked() ? 1 : 0;
    m_showResults = m_showResultsBox->isChecked() ? 1 : 0;
    return;
  }
  // An unchanged text is not set again, because setText would move the cursor and drop the
  // selection. The flag keeps OnChangeKeyword from completing a text the program sets.
  if (COf(m_edit->text()) != m_keyword) {
    m_settingKeyword = true;
    m_edit->setText(QOf(m_keyword));
    m_settingKeyword = false;
  }
  m_count->setText(QOf(m_countText));
  m_criteriaLabel->setText(QOf(m_criteriaText));
  m_keywordsLabel->setText(QOf(m_logoKeywordsText));
  m_similarBox->setChecked(m_similar != 0);
  m_showResultsBox->setChecked(m_showResults != 0);
}

void CDlgKeyWord::OnInitDialog() {
  m_initialised = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_needsRebuild = 0;
  // No category counts as handled yet, so a click on the first one works although FillCategories
  // has already highlighted it.
  m_lastCategory = -1;
  AttachKeywordList(m_all);
  {
    const QSignalBlocker block(m_all);
    m_all->clear();
    logos::CRSDKeyWord keys(m_dbFolder);
    std::vector<CString> block1000;
    int fetched = kRowset;
    // A full block means there may be more: 2300 keywords come as 1000, 1000 and 300, and exactly
    // 2000 need one further, empty fetch.
    while (keys.IsOpen() && fetched == kRowset) {
      block1000.clear();
      fetched = keys.Fetch(kRowset, &block1000);
      for (const CString& k : block1000) m_all->addItem(QOf(Upper(k)));
    }
    m_all->setCurrentRow(-1);
  }
  FillCategories();
  m_countText = FormatInt(kStrKeywordCount, m_all->count());
  // Must reach the hidden check box through UpdateData(false), because OnKeywordSelect reads the
  // value back from the box and queries nothing when it is 0.
  m_showResults = 1;
  UpdateData(false);
  m_removeButton->setEnabled(false);
  const bool preview = ProgramProfile().GetInt("Preference", "Recherche Image Preview", 1) != 0;
  m_showPreviewBox->setChecked(preview);
  m_resultIndex = -1;
  QApplication::restoreOverrideCursor();
  m_edit->setFocus();
}

void CDlgKeyWord::FillCategories() {
  const QSignalBlocker block(m_categories);
  m_categories->clear();
  for (const char* name : Categories()) m_categories->addItem(QString::fromUtf8(name));
  m_categories->setCurrentRow(0);
}

// Moves the highlight without starting a search. Callers set m_lastCategory themselves to match,
// or a later click on the same row would be taken as new.
void CDlgKeyWord::SelectCategory(int index) {
  const QSignalBlocker block(m_categories);
  m_categories->setCurrentRow(index);
}

void CDlgKeyWord::AttachKeywordList(QListWidget* list) {
  if (m_keywordList == list) return;
  if (m_keywordList) m_keywordList->hide();
  m_keywordList = list;
  m_keywordList->show();
}

// The full list is never emptied by a search, so it only has to be shown again. The count text
// changes here only when the lists are actually switched, and the caller writes it to the label.
void CDlgKeyWord::ShowAllKeywords() {
  if (m_keywordList == nullptr) {
    AttachKeywordList(m_all);
  } else if (m_keywordList != m_all) {
    AttachKeywordList(m_all);
    m_countText = FormatInt(kStrKeywordCount, m_all->count());
  }
}

void CDlgKeyWord::FocusKeywordEdit() {
  m_edit->setFocus();
  m_edit->selectAll();
}

// Completes the typed text from the first entry that starts with it. Typing "ca" with "CAMION" in
// the list gives "caMION" with "MION" selected, so the next letter typed replaces the proposed
// end.
void CDlgKeyWord::OnChangeKeyword() {
  if (m_settingKeyword || m_keywordList == nullptr) return;
  // Without this test Backspace would bring the deleted end back at once.
  if (IsControlKey(m_edit->LastKey())) return;
  const QString typed = m_edit->text();
  if (typed.isEmpty()) return;
  for (int i = 0; i < m_keywordList->count(); ++i) {
    const QString entry = m_keywordList->item(i)->text();
    if (!entry.startsWith(typed, Qt::CaseInsensitive)) continue;
    {
      // Unblocked, the row change would run OnKeywordSelect, which queries the database and
      // replaces the text being typed.
      const QSignalBlocker block(m_keywordList);
      m_keywordList->setCurrentRow(i);
    }
    if (entry.size() > typed.size()) {
      m_settingKeyword = true;
      m_edit->setText(typed + entry.mid(typed.size()));
      m_edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(entry.size() - typed.size()));
      m_settingKeyword = false;
    }
    return;
  }
}

// Creates the recordset at first use and reopens it when closed. The "OR" flag is refreshed at
// each call, so a changed box takes effect at the next search.
bool CDlgKeyWord::EnsureKeywordSet() {
  if (m_pKeywordSet == nullptr) m_pKeywordSet = new logos::CRSKeyWord(m_dbFolder);
  if (!m_pKeywordSet->IsOpen()) m_pKeywordSet->Open();
  m_pKeywordSet->m_or = m_orBox->isChecked() ? 1 : 0;
  return m_pKeywordSet->IsOpen();
}

// Can be called repeatedly: the pointer is nulled, and EnsureKeywordSet makes a new recordset when
// one is needed again.
void CDlgKeyWord::CloseKeywordRecordset() {
  if (m_pKeywordSet == nullptr) return;
  if (m_pKeywordSet->IsOpen()) m_pKeywordSet->Close();
  delete m_pKeywordSet;
  m_pKeywordSet = nullptr;
}

// The chosen folders for the database, which limits a search to the group
// files under them. The picture folder itself ("Pic") holds groups of its own
// that no folder prefix names: with it chosen the search goes everywhere.
static std::vector<std::filesystem::path> ChosenFolders(const std::vector<std::filesystem::path>& folders,
                                                        const std::filesystem::path& dbFolder) {
  // Trailing slashes are dropped so that "Pic/" and "Pic" compare equal; a lone "/" is kept.
  auto text = [](const std::filesystem::path& p) {
    QString s = QStringFromPath(p);
    while (s.size() > 1 && s.endsWith('/')) s.chop(1);
    return s;
  };
  const QString base = text(dbFolder);
  for (const std::filesystem::path& f : folders)
    if (text(f).compare(base, Qt::CaseInsensitive) == 0) return {};
  return folders;
}

// Fills the result list from the chosen folders alone or from m_criteria. The folder search
// returns early and leaves selecting a row to OnSelectCategory; the keyword search selects the
// first row itself.
void CDlgKeyWord::Search(bool foldersOnly) {
  UpdateData(true);
  AttachKeywordList(m_result);
  EnsureKeywordSet();
  const std::vector<std::filesystem::path> folders = ChosenFolders(m_folders, m_dbFolder);
  std::vector<CString> words;
  // Signals are blocked while the rows change, so that no half-filled list triggers
  // OnKeywordSelect.
  auto fill = [&] {
    const QSignalBlocker block(m_result);
    m_result->clear();
    for (const CString& w : words) m_result->addItem(QOf(w));
  };
  if (foldersOnly) {
    m_pKeywordSet->SearchFolders(&words, &m_logoNumbers, folders);
    fill();
    m_criteriaText = FormatInt(kStrLogoCount, static_cast<int>(m_logoNumbers.size()));
    UpdateData(false);
    return;
  }
  const int found =
      m_pKeywordSet->SearchKeywords(&words, m_criteria, &m_logoNumbers, m_similar != 0, folders);
  fill();
  if (found != 0) {
    m_removeButton->setEnabled(true);
    UpdateCriteriaText();
  } else {
    {
      const QSignalBlocker block(m_result);
      m_result->clear();
    }
    m_criteriaText = T(kStrNoLogo) + " ";
    for (const CString& w : m_criteria) m_criteriaText += w + "  -  ";
    m_countText = FormatInt(kStrKeywordCount, 0);
    // Remembers the last criterion equal to the text in the edit, so that the word that found
    // nothing can be taken out below. With "CHAT" and "CHIEN" as criteria and "CHIEN" in the edit,
    // typed is 1 and "CHAT" remains for the next attempt.
    int typed = -1;
    for (int i = 0; i < static_cast<int>(m_criteria.size()); ++i)
      if (m_criteria[static_cast<std::size_t>(i)] == m_keyword) typed = i;
    UpdateData(false);
    FocusKeywordEdit();
    // With several words the user is offered a search without any criteria. The nested call cannot
    // ask again, since m_criteria is then empty, and the return skips the erase, whose index would
    // no longer be valid.
    if (m_criteria.size() > 1) {
      if (AfxMessageBox(T(kStrAskAllWords), MB_OKCANCEL) == IDOK) {
        m_criteria.clear();
        SelectCategory(0);
        m_lastCategory = 0;
        Search(false);
        return;
      }
    }
    if (typed >= 0) m_criteria.erase(m_criteria.begin() + typed);
  }
  // An empty list has no row to select, so the old results are dropped here. Otherwise the row is
  // set with signals blocked and OnKeywordSelect is called directly, which makes it run once even
  // if row 0 was already current.
  if (m_keywordList->count() == 0) {
    m_resultFiles.clear();
    m_resultPositions.clear();
    m_resultIndex = -1;
    UpdatePreview();
    update();
  } else {
    {
      const QSignalBlocker block(m_keywordList);
      m_keywordList->setCurrentRow(0);
    }
    OnKeywordSelect();
  }
}

// Needs the result list and m_logoNumbers filled beforehand, as it shows the sizes of both.
// Selecting a keyword later refills m_logoNumbers without rewriting this line.
void CDlgKeyWord::UpdateCriteriaText() {
  CString line = T(kStrSearchFor);
  for (std::size_t i = 0; i < m_criteria.size(); ++i) {
    if (i > 0) line += "  -  ";
    line += m_criteria[i];
  }
  line += ".   ";
  line += T(kStrResults) + " ";
  CString n;
  n.Format("%d", static_cast<int>(m_logoNumbers.size()));
  m_criteriaText = line + n;
  m_countText = FormatInt(kStrKeywordCount, ListCount());
  UpdateData(false);
}

// Overrides the dialog's usual acceptance: it adds the typed word and searches, and the dialog
// stays open. An empty keyword does nothing. Closing with a result goes through done in
// OnShowResult.
void CDlgKeyWord::accept() {
  UpdateData(true);
  if (m_keyword.IsEmpty()) return;
  m_criteria.push_back(m_keyword);
  Search(false);
}

void CDlgKeyWord::OnKeywordDoubleClick(const QString& text) {
  UpdateData(true);
  m_criteria.push_back(COf(text));
  Search(false);
  // Tested after the search, which may have removed the word or cleared all criteria.
  if (!m_criteria.empty()) m_removeButton->setEnabled(true);
}

void CDlgKeyWord::OnSelectCategory() {
  const int index = m_categories->currentRow();
  // One click can arrive as a row change and as an item click; the second finds the index already
  // handled.
  if (index < 0 || index == m_lastCategory) return;
  m_lastCategory = index;
  if (index != 0) {
    UpdateData(true);
    // A category replaces the earlier criteria instead of narrowing them.
    m_criteria = {COf(m_categories->item(index)->text())};
    Search(false);
    if (!m_criteria.empty()) m_removeButton->setEnabled(true);
    return;
  }
  m_criteria.clear();
  m_removeButton->setEnabled(false);
  m_criteriaText.Empty();
  // With folders chosen the keywords must come from a query limited to them; without any, the full
  // list loaded at the start is enough.
  if (!ChosenFolders(m_folders, m_dbFolder).empty())
    Search(true);
  else
    ShowAllKeywords();
  m_countText = FormatInt(kStrKeywordCount, ListCount());
  // Neither branch above has selected a row, so it is done here for both, in the same blocked way
  // as in Search.
  if (ListCount() > 0) {
    {
      const QSignalBlocker block(m_keywordList);
      m_keywordList->setCurrentRow(0);
    }
    OnKeywordSelect();
  }
  UpdateData(false);
}

void CDlgKeyWord::OnRemoveLastWord() {
  // With two words or more the remaining ones are searched again. Removing the only word needs no
  // query: the dialog returns to the full list and the first category.
  if (m_criteria.size() >= 2) {
    UpdateData(true);
    m_criteria.pop_back();
    Search(false);
  } else if (m_criteria.size() == 1) {
    m_criteria.clear();
    m_criteriaText.Empty();
    UpdateData(false);
    SelectCategory(0);
    m_lastCategory = 0;
    ShowAllKeywords();
    // Written out a second time because ShowAllKeywords may have changed the count text.
    UpdateData(false);
    m_removeButton->setEnabled(false);
  }
  FocusKeywordEdit();
}

void CDlgKeyWord::OnNewSearch() {
  ShowAllKeywords();
  m_criteria.clear();
  SelectCategory(0);
  m_lastCategory = 0;
  m_countText = FormatInt(kStrKeywordCount, m_all->count());
  // UpdateData(false) below carries the emptied keyword into the edit.
  m_keyword.Empty();
  m_criteriaText.Empty();
  UpdateData(false);
  m_removeButton->setEnabled(false);
}

void CDlgKeyWord::OnOptions() {
  CDlgOptions options(this);
  options.m_pictureFolder = m_dbFolder;
  options.m_chosenGroups = m_folders;
  if (options.exec() == QDialog::Accepted) {
    m_folders = options.m_chosenGroups;
    // Forgets the category handled last, so that clicking the one already highlighted searches
    // again with the new folders. Cancelling the options keeps both the folders and this mark.
    m_lastCategory = -1;
  }
}

void CDlgKeyWord::OnKeywordSelect() {
  // UpdatePreview may have ended the dialog and closed the recordset; a late selection signal
  // would otherwise open it again.
  if (m_ending) return;
  UpdateData(true);
  if (m_keywordList == nullptr || m_keywordList->currentItem() == nullptr) return;
  const CString word = COf(m_keywordList->currentItem()->text());
  m_keyword = word;
  UpdateData(false);
  if (m_showResults == 0) return;
  // The selected word joins the criteria for this query only and is popped below. With "FLEUR" as
  // criterion and "ROSE" selected, both are queried and "FLEUR" alone remains. A return added in
  // between would leave the word behind.
  m_criteria.push_back(word);
  EnsureKeywordSet();
  const int found = m_pKeywordSet->FindLogoNumbers(m_criteria, &m_logoNumbers, m_similar != 0,
                                                   ChosenFolders(m_folders, m_dbFolder), m_byOptions != 0);
  m_resultFiles.clear();
  m_resultPositions.clear();
  m_resultIndex = -1;
  if (found > 0) {
    logos::CRSLogoDef defs(m_dbFolder);
    // The logo numbers are turned into group files and positions through the definition table,
    // which fills both lists in the same order.
    const std::vector<int> numbers(m_logoNumbers.begin(), m_logoNumbers.end());
    if (defs.QueryByNumbers(numbers, &m_resultPositions, &m_resultFiles) > 0) {
      m_resultIndex = 0;
      m_addBox->setChecked(IsInPurchaseList(m_resultFiles[0], static_cast<int>(m_resultPositions[0])));
    }
  }
  SetResultButtons();
  // Taken off before UpdatePreview, which may close the dialog.
  m_criteria.pop_back();
  UpdatePreview();
}

// Expects m_resultIndex to stand on the first result, hence the fixed "1" in the text. With fewer
// than two results there is nothing to step through, so buttons and number disappear.
void CDlgKeyWord::SetResultButtons() {
  const int n = static_cast<int>(m_resultFiles.size());
  if (n < 2) {
    m_previousButton->hide();
    m_nextButton->hide();
    m_resultNumber->clear();
    return;
  }
  m_previousButton->show();
  m_nextButton->show();
  m_resultNumber->setText(QString("1 - %1").arg(n));
  m_previousButton->setEnabled(m_resultIndex > 0);
  m_nextButton->setEnabled(m_resultIndex < n - 1);
}

// The index counts from 0 and the text from 1: index 2 of 5 results shows "3 - 5".
void CDlgKeyWord::StepMarks() {
  const int n = static_cast<int>(m_resultFiles.size());
  if (m_resultIndex >= 0 && m_resultIndex < n)
    m_addBox->setChecked(IsInPurchaseList(m_resultFiles[static_cast<std::size_t>(m_resultIndex)],
                                          static_cast<int>(m_resultPositions[static_cast<std::size_t>(m_resultIndex)])));
  else
    m_addBox->setChecked(false);
  m_resultNumber->setText(QString("%1 - %2").arg(m_resultIndex + 1).arg(n));
}

void CDlgKeyWord::OnNextResult() {
  const int n = static_cast<int>(m_resultFiles.size());
  // Stepping stops at the last result instead of wrapping round; the button is disabled on arrival
  // there.
  if (m_resultIndex < n - 1 && n >= 2) {
    ++m_resultIndex;
    m_nextButton->setEnabled(m_resultIndex != n - 1);
    m_previousButton->setEnabled(true);
    StepMarks();
    UpdatePreview();
  }
}

void CDlgKeyWord::OnPreviousResult() {
  const int n = static_cast<int>(m_resultFiles.size());
  if (m_resultIndex > 0 && n >= 2) {
    --m_resultIndex;
    m_previousButton->setEnabled(m_resultIndex != 0);
    m_nextButton->setEnabled(true);
    StepMarks();
    UpdatePreview();
  }
}

// A file on the medium loses everything up to and including its marker: "w:\fleurs\a" becomes
// "fleurs/a" under the medium's folder. Other files are taken relative to the database folder.
std::filesystem::path CDlgKeyWord::ResultGroupPath(const CString& file) const {
  const int marker = MediumMarker(file);
  if (marker >= 0) return logos::GuildmarkMediumFolder() / PathFromCString(Slashes(file).Mid(marker + 3));
  return m_dbFolder / PathFromCString(Slashes(file));
}

// Loads the group of the current result and draws its logo into an image. A successful drawing
// also fills m_previewItem, the entry that the "add" box puts on the purchase list.
void CDlgKeyWord::UpdatePreview() {
  auto* picture = m_frame->findChild<QLabel*>("preview");
  m_preview = QImage();
  const int n = static_cast<int>(m_resultFiles.size());
  // The index is checked against the list because it is -1 while there are no results.
  const bool show = m_keywordList && m_keywordList->currentItem() && n > 0 && m_showPreviewBox->isChecked() &&
                    m_resultIndex >= 0 && m_resultIndex < n;
  if (!show) {
    picture->clear();
    update();
    return;
  }
  const CString file = m_resultFiles[static_cast<std::size_t>(m_resultIndex)];
  const int position = static_cast<int>(m_resultPositions[static_cast<std::size_t>(m_resultIndex)]);
  m_addBox->setChecked(IsInPurchaseList(file, position));
  CLogo group;
  int ok = 0, pages = 0;
  group.CLogoLoad(ResultGroupPath(file), &ok, &pages, position);
  // The frame inside its margins, at least a usable size while the dialog is
  // not laid out yet.
  const QSize size = m_frame->contentsRect().size().expandedTo(QSize(200, 160)) -
                     QSize(2 * kPreviewMargin, 2 * kPreviewMargin);
  // With margins of 7 the image is at least 186 by 146 pixels, so it is never empty.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  double price = 0.0;
  CString name;
  std::vector<CString> keywords;
  // Starts at the value that means the logo is not in its group, so a failed load takes the same
  // way out below.
  int drawn = -2;
  if (ok) {
    // The device context lives only in this block and is destroyed before the image is copied.
    std::unique_ptr<CDC> dc = CreateImageDC(&image);
    drawn = group.DrawLogoPreview(CRect(0, 0, size.width(), size.height()), &price, &name, &keywords,
                                  dc.get(), position, 0);
  }
  m_fileName->setText(QOf(FileNamePart(file)));
  if (drawn == -2 || !ok) {
    // The database names a logo that its group file does not hold: the
    // caller rebuilds the database.
    m_previewItem.m_logo = -1;
    m_needsRebuild = 1;
    // Set before done, so that selection changes during closing are ignored by OnKeywordSelect.
    m_ending = true;
    CloseKeywordRecordset();
    done(QDialog::Rejected);
    return;
  }
  if (drawn == 1) {
    m_priceBox->setTitle(logowin::PriceText(price));
    m_previewItem.m_logo = position;
    // Kept exactly as the database spells it, since RemoveFromPurchaseList compares this text
    // literally.
    m_previewItem.m_groupPath = file;
    m_previewItem.m_logoPrice = price;
    m_previewItem.m_groupPrice = group.m_groupPrice;
    m_previewItem.m_wholeGroup = false;
    m_previewItem.m_listed = false;
    m_previewItem.m_reference = group.GetReference();
    std::vector<CString> words;
    // Positions count from 1 and this call takes an index from 0, so position 3 asks for index 2.
    group.GetLogoKeywords(position - 1, &words);
    m_logoKeywordsText.Empty();
    for (const CString& w : words) m_logoKeywordsText += w + "       ";
    m_keywordsLabel->setText(QOf(m_logoKeywordsText));
    m_preview = image;
    picture->setPixmap(QPixmap::fromImage(image));
  } else {
    picture->clear();
  }
  // These name the first result of the list, not the one being previewed.
  m_firstFile = m_resultFiles[0];
  m_firstPosition = static_cast<int>(m_resultPositions[0]);
  update();
}

// Uses m_logoNumbers as the last search or keyword selection left it. The dialog is accepted only
// when the definitions yield at least one logo, so files[0] exists; otherwise it is rejected.
void CDlgKeyWord::OnShowResult() {
  if (m_logoNumbers.empty()) {
    CloseKeywordRecordset();
    done(QDialog::Rejected);
    return;
  }
  logos::CRSLogoDef defs(m_dbFolder);
  const std::vector<int> numbers(m_logoNumbers.begin(), m_logoNumbers.end());
  std::vector<unsigned> positions;
  std::vector<CString> files;
  if (defs.QueryByNumbers(numbers, &positions, &files) > 0) {
    m_resultFiles = files;
    m_resultPositions = positions;
    m_firstFile = files[0];
    m_firstPosition = static_cast<int>(positions[0]);
    defs.Close();
    CloseKeywordRecordset();
    done(QDialog::Accepted);
    return;
  }
  defs.Close();
  CloseKeywordRecordset();
  done(QDialog::Rejected);
}

// Reached from the close button and from Escape, so the recordset is closed in both cases.
void CDlgKeyWord::reject() {
  CloseKeywordRecordset();
  FramedDialog::reject();
}

bool CDlgKeyWord::IsInPurchaseList(const CString& file, int position) const {
  // The purchase list keeps its paths as program text.
  const CString dbFolder = CStringFromPath(m_dbFolder);
  // Both sides are brought to full paths with '/' and compared in upper case, so "Fleurs\a" from
  // the database matches an entry stored as a full path under the same folder. Files on the medium
  // keep their "w:/" form.
  const CString full = MediumMarker(file) >= 0 ? Slashes(file) : Slashes(dbFolder + "/" + file);
  for (const SAchatLogo& item : m_purchaseList) {
    const CString path = item.m_groupPath;
    const CString itemFull = IsAbsolute(path) ? Slashes(path) : Slashes(dbFolder + "/" + path);
    if (Upper(itemFull) != Upper(full)) continue;
    // An entry for a whole group covers each logo position in it.
    if (item.m_logo == position || item.m_wholeGroup) return true;
  }
  return false;
}

// Removes the first entry with the same logo and the same path text, and returns at once because
// erase invalidates the iterator.
void CDlgKeyWord::RemoveFromPurchaseList() {
  for (auto it = m_purchaseList.begin(); it != m_purchaseList.end(); ++it) {
    if ((*it).m_logo == m_previewItem.m_logo &&
        (*it).m_groupPath == m_previewItem.m_groupPath) {
      m_purchaseList.erase(it);
      return;
    }
  }
}

void CDlgKeyWord::OnAddToPurchaseList() {
  if (m_keywordList == nullptr || m_keywordList->currentItem() == nullptr) {
    AfxMessageBox(kStrNothingSelected);
    // The click has already ticked the box, so it is cleared again when there is no keyword to act
    // on.
    m_addBox->setChecked(false);
    return;
  }
  // The box already shows its new state here: ticked adds the previewed logo, unticked removes it.
  // Nothing is added while m_previewItem holds no logo.
  if (!m_addBox->isChecked())
    RemoveFromPurchaseList();
  else if (m_previewItem.m_logo != -1)
    m_purchaseList.push_back(m_previewItem);
}

void CDlgKeyWord::OnShowPreview() {
  const bool on = m_showPreviewBox->isChecked();
  // Stored at once, so the choice is found again by the next dialog, which treats a missing value
  // as on.
  ProgramProfile().WriteInt("Preference", "Recherche Image Preview", on ? 1 : 0);
  UpdatePreview();
}

}  // namespace pavrino::app
